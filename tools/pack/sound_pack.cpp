// Sound archives for the game folder and its snd subfolder.
#include "tools/pack/sound_pack.h"

#include <dirent.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

namespace {
constexpr int kRate = 44100;
constexpr float kQuality = 0.1f;

// Fixed width with leading zeros, so 80 becomes "00000050". The record sizes in the archive
// builders count on exactly eight characters.
std::string Hex8(uint32_t v) {
  char b[16];
  std::snprintf(b, sizeof b, "%08x", unsigned(v));
  return b;
}

bool IsDir(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Sorted because readdir gives no fixed order; messages and archives then come out in the same
// order on every machine. A folder that cannot be opened gives an empty list.
std::vector<std::string> ListDir(const std::string& p) {
  std::vector<std::string> names;
  if (DIR* d = opendir(p.c_str())) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') names.push_back(e->d_name);
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Archive folders below `root`: a folder whose name ends in an extension (has a '.')
// is an archive; others are path components.
void FindArchives(const std::string& root, const std::string& rel, std::vector<std::string>* out) {
  // Plain files at this level are passed over. A folder with a dot in its name is taken as an
  // archive and not searched further, so "snd/data00.odn" is found through the plain folder "snd".
  for (const auto& n : ListDir(root + (rel.empty() ? "" : "/" + rel))) {
    const std::string r = rel.empty() ? n : rel + "/" + n;
    if (!IsDir(root + "/" + r)) continue;
    if (n.find('.') != std::string::npos) out->push_back(r);
    else FindArchives(root, r, out);
  }
}

// Splits "0012.wav" into 12 and "wav". The outputs are set only on success.
bool ParseEntryNumber(const std::string& name, int* n, std::string* ext) {
  size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return false;
  for (size_t i = 0; i < dot; ++i)
    if (name[i] < '0' || name[i] > '9') return false;
  // At most five digits, which bounds the entry count that PackSounds allocates from the highest
  // number.
  if (dot > 5) return false;
  *n = std::stoi(name.substr(0, dot));
  *ext = name.substr(dot + 1);
  return true;
}

bool LoadSource(PackContext& ctx, const std::string& path, const std::string& ext, int channels, PcmSound* pcm) {
  std::string error;
  bool ok;
  if (ext == "tone") {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    // When the file does not open, the synthesizer is not called and error stays empty, so the
    // message below falls back to "cannot read".
    ok = in && SynthesizeTones(s.str(), channels, pcm, &error);
  } else {
    ok = ReadSoundSource(path, channels, pcm, &error);
  }
  if (!ok) return ctx.Fail(path + ": " + (error.empty() ? "cannot read" : error));
  return true;
}

bool WriteArchive(PackContext& ctx, const std::string& rel, const std::string& bytes) {
  // Make the folders of the archive's path.
  std::string dir = ctx.out;
  // Creates the folders from the top down. For "snd/data00.odn" only "snd" is made; the part after
  // the last slash is the file itself.
  size_t start = 0;
  for (size_t slash; (slash = rel.find('/', start)) != std::string::npos; start = slash + 1) {
    dir += "/" + rel.substr(start, slash - start);
    if (!EnsureFolder(dir)) return ctx.Fail("cannot create " + dir);
  }
  if (!WriteBytes(ctx.out + "/" + rel, bytes)) return ctx.Fail("cannot write " + rel);
  return true;
}

// A linear congruential generator modulo 2^32. The shift drops the low bits, which repeat after
// short periods in such generators.
uint32_t NoiseNext(uint32_t* s) {
  *s = *s * 1664525u + 1013904223u;
  return *s >> 8;
}
}  // namespace

// Expects samples at kRate, since that rate goes into the stream. The libvorbis objects depend on
// each other, so they are set up as info, comment, DSP state, block and cleared in the reverse
// order.
bool EncodeOggVorbis(const PcmSound& pcm, float quality, std::string* out, size_t comment_padding) {
  out->clear();
  const int ch = pcm.channels;
  if (ch != 1 && ch != 2) return false;
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, ch, kRate, quality) != 0) {
    vorbis_info_clear(&vi);
    return false;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_comment_add_tag(&vc, "ENCODER", "vnrt-pack");
  if (comment_padding) vorbis_comment_add_tag(&vc, "PADDING", std::string(comment_padding, 'x').c_str());
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  // The fixed serial number keeps the output the same from run to run.
  ogg_stream_init(&os, 0x766e7274);
  ogg_packet header, comm, code;
  vorbis_analysis_headerout(&vd, &vc, &header, &comm, &code);
  // Vorbis needs its three headers first and in this order. Flushing them before any audio goes in
  // makes the audio start on a fresh page.
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comm);
  ogg_stream_packetin(&os, &code);
  ogg_page og;
  auto put_page = [&] {
    out->append(reinterpret_cast<const char*>(og.header), size_t(og.header_len));
    out->append(reinterpret_cast<const char*>(og.body), size_t(og.body_len));
  };
  while (ogg_stream_flush(&os, &og) != 0) put_page();

  const size_t frames = pcm.samples.size() / size_t(ch);
  size_t at = 0;
  bool eos = false;
  while (!eos) {
    // Feeds at most 1024 frames at a time. Once all are written n is 0, and that empty write tells
    // the encoder that the stream ends; an empty sound gets there at once.
    const size_t n = std::min<size_t>(1024, frames - at);
    if (n == 0) {
      vorbis_analysis_wrote(&vd, 0);
    } else {
      // The encoder wants one float array per channel, while samples are interleaved. Dividing by
      // 32768 maps them to -1 up to just below 1.
      float** buf = vorbis_analysis_buffer(&vd, int(n));
      for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < ch; ++c) buf[c][i] = float(pcm.samples[(at + i) * size_t(ch) + size_t(c)]) / 32768.f;
      vorbis_analysis_wrote(&vd, int(n));
      at += n;
    }
    // A chunk may complete no block, one or several, so blocks, packets and pages are each drained
    // in a loop before more input goes in.
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet op;
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        // Hands out a page when enough data has gathered or the stream has ended. The page with
        // the end flag sets eos, the only way out of the outer loop.
        while (!eos && ogg_stream_pageout(&os, &og) != 0) {
          put_page();
          if (ogg_page_eos(&og)) eos = true;
        }
      }
    }
  }
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return true;
}

std::string BuildSoundArchive(const std::vector<SoundArchiveSource>& entries) {
  std::string index = "VNRTSND0";
  const size_t records = entries.size() + 1;
  // Offsets count from the start of the file: 8 bytes of signature, then 24 characters per record.
  // Two entries need three records, so the first stream starts at 8 + 72 = 80; if it is 100 bytes
  // long, the second starts at 180.
  uint64_t offset = 8 + 24 * records;
  for (const auto& e : entries) {
    index += Hex8(uint32_t(offset)) + Hex8(e.pcm_size) + "00000000";
    offset += e.ogg.size();
  }
  // The extra record holds the end of the last stream, so the length of each entry is the next
  // offset minus its own. An empty entry shares its offset with the next record.
  index += Hex8(uint32_t(offset)) + Hex8(0) + "00000000";
  for (const auto& e : entries) index += e.ogg;
  return index;
}

std::string BuildPcmArchive(const std::vector<std::string>& entries) {
  std::string index = "VNRTPCM0";
  const size_t records = entries.size() + 1;
  // Same scheme with 16-character records, as no PCM size is stored: one entry starts at 8 + 32 =
  // 40.
  uint64_t offset = 8 + 16 * records;
  for (const auto& e : entries) {
    index += Hex8(uint32_t(offset)) + "00000000";
    offset += e.size();
  }
  index += Hex8(uint32_t(offset)) + "00000000";
  for (const auto& e : entries) index += e;
  return index;
}

bool ReadSoundSource(const std::string& path, int channels, PcmSound* out, std::string* error) {
  // Must be zeroed: libsndfile reads the format field when it opens a file for reading.
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f) {
    *error = sf_strerror(nullptr);
    return false;
  }
  // There is no resampling, so another rate is refused; it would play at the wrong speed.
  if (info.samplerate != kRate || info.channels < 1 || info.channels > 2) {
    sf_close(f);
    *error = "a sound source must be 44100 Hz, mono or stereo";
    return false;
  }
  std::vector<int16_t> in(size_t(info.frames) * size_t(info.channels));
  const sf_count_t got = sf_readf_short(f, in.data(), info.frames);
  sf_close(f);
  // Fewer frames than the header promises may arrive; the rest of the buffer is cut off.
  in.resize(size_t(got) * size_t(info.channels));
  out->channels = channels;
  out->samples.clear();
  const size_t frames = size_t(got);
  out->samples.reserve(frames * size_t(channels));
  for (size_t i = 0; i < frames; ++i) {
    if (info.channels == channels) {
      for (int c = 0; c < channels; ++c) out->samples.push_back(in[i * size_t(channels) + size_t(c)]);
    } else if (channels == 2) {
      // Mono to stereo: the sample goes to both sides.
      out->samples.push_back(in[i]);
      out->samples.push_back(in[i]);
    } else {
      // Stereo to mono takes the mean. The sum needs 32 bits: 30000 + 30000 does not fit in 16,
      // though the mean does.
      out->samples.push_back(int16_t((int32_t(in[2 * i]) + int32_t(in[2 * i + 1])) / 2));
    }
  }
  return true;
}

bool SynthesizeTones(const std::string& text, int channels, PcmSound* out, std::string* error) {
  std::istringstream lines(text);
  std::string line;
  double length = 0;
  std::vector<double> mix;
  // Starts from the same seed on each call, so a description gives the same noise every time.
  uint32_t noise = 12345;
  int line_no = 0;
  // Only ever grows the buffer. "length" is thus a minimum: with "length 2" and a tone that ends
  // at 3 seconds, the sound lasts 3.
  auto ensure = [&](double end) {
    const size_t n = size_t(std::ceil(end * kRate));
    if (mix.size() < n) mix.resize(n, 0.0);
  };
  while (std::getline(lines, line)) {
    ++line_no;
    if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::istringstream s(line);
    std::string what;
    if (!(s >> what)) continue;
    auto bad = [&] {
      *error = "line " + std::to_string(line_no) + ": cannot read \"" + line + "\"";
      return false;
    };
    if (what == "length") {
      // The limit of 600 seconds, here and for the end of each tone, bounds the memory a
      // description can ask for.
      if (!(s >> length) || length < 0 || length > 600) return bad();
      ensure(length);
      continue;
    }
    double start, dur, amp;
    if (!(s >> start >> dur >> amp) || start < 0 || dur <= 0 || start + dur > 600 || amp < 0 || amp > 1)
      return bad();
    std::vector<double> freqs;
    double f;
    while (s >> f) freqs.push_back(f);
    if ((what == "tone" && freqs.empty()) || (what == "sweep" && freqs.size() != 2)) return bad();
    if (what != "tone" && what != "noise" && what != "sweep") return bad();
    ensure(start + dur);
    const size_t a = size_t(start * kRate), n = size_t(dur * kRate);
    // Fades in and out over 10 ms (441 samples) to avoid clicks. A shorter sound of 200 samples
    // gets two ramps of 100 that meet in the middle.
    const double ramp = std::min(0.01 * kRate, n / 2.0);
    double phase = 0;
    for (size_t i = 0; i < n && a + i < mix.size(); ++i) {
      const double t = double(i) / kRate;
      double env = 1.0;
      if (i < ramp) env = i / ramp;
      if (n - i < ramp) env = (n - i) / ramp;
      double v = 0;
      if (what == "tone") {
        for (double fr : freqs) v += std::sin(2 * M_PI * fr * t);
        // The mean of the sines stays within -1 to 1, so the amplitude is an upper limit for any
        // number of frequencies.
        v /= double(freqs.size());
      } else if (what == "sweep") {
        const double fr = freqs[0] + (freqs[1] - freqs[0]) * (t / dur);
        // Adds up the phase sample by sample; the frequency changes all the time, and the wave has
        // to continue without jumps.
        phase += 2 * M_PI * fr / kRate;
        v = std::sin(phase);
      } else {
        // Maps 0..65535 to -1 up to just below 1.
        v = double(NoiseNext(&noise) & 0xFFFF) / 32768.0 - 1.0;
      }
      // Adds to what is there, so overlapping lines are mixed.
      mix[a + i] += amp * env * v;
    }
  }
  ensure(length);
  out->channels = channels;
  out->samples.clear();
  out->samples.reserve(mix.size() * size_t(channels));
  for (double v : mix) {
    // Overlapping lines can pass full scale: 0.8 + 0.8 gives about 52427, which is clamped to
    // 32767.
    const int16_t s = int16_t(std::clamp(std::lround(v * 32767.0), -32768L, 32767L));
    for (int c = 0; c < channels; ++c) out->samples.push_back(s);
  }
  return true;
}

bool PackSounds(PackContext& ctx) {
  const std::string root = ctx.src + "/sounds";
  if (!IsDir(root)) return true;
  bool ok = true;
  for (const char* kind : {"ogg", "pcm"}) {
    const bool is_ogg = std::string(kind) == "ogg";
    const std::string base = root + "/" + kind;
    std::vector<std::string> archives;
    FindArchives(base, "", &archives);
    for (const auto& rel : archives) {
      std::string lower = rel;
      for (auto& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
      // Compares the whole relative path, so "snd/data05.odn" is mono. The lower-case copy serves
      // only the comparisons; the file is written under the folder's own spelling.
      const int channels = is_ogg && lower == "data05.odn" ? 2 : 1;
      if (lower == "data05.odn" && (IsDir(ctx.src + "/pictures/data05") || IsDir(ctx.src + "/frames"))) {
        // One file: the music, or the pictures and frames.
        ok = ctx.Fail("data05.odn holds either the music (sounds/ogg/data05.odn) or pictures/data05 and frames");
        continue;
      }
      std::map<int, std::string> files;
      for (const auto& name : ListDir(base + "/" + rel)) {
        int n;
        std::string ext;
        if (!ParseEntryNumber(name, &n, &ext) || (ext != "wav" && ext != "tone")) {
          ctx.Warn(base + "/" + rel + "/" + name + ": not an entry (N.wav or N.tone), skipped");
          continue;
        }
        // "1.wav" and "01.tone" are the same entry. The first in sorted order is kept and the
        // error is recorded.
        if (files.count(n)) {
          ok = ctx.Fail(base + "/" + rel + ": two sources for entry " + std::to_string(n));
          continue;
        }
        files[n] = name;
      }
      if (files.empty()) continue;
      // The highest number sets the count: sources 0 and 3 give four entries, with 1 and 2 empty.
      const int count = files.rbegin()->first + 1;
      std::vector<SoundArchiveSource> oggs(static_cast<size_t>(count));
      std::vector<std::string> raws(static_cast<size_t>(count));
      bool archive_ok = true;
      for (const auto& [n, name] : files) {
        PcmSound pcm;
        const std::string path = base + "/" + rel + "/" + name;
        if (!LoadSource(ctx, path, name.substr(name.rfind('.') + 1), channels, &pcm)) {
          // Goes on with the other sources so that one run reports them all, but the archive is
          // not written.
          archive_ok = ok = false;
          continue;
        }
        if (is_ogg) {
          if (!EncodeOggVorbis(pcm, kQuality, &oggs[size_t(n)].ogg)) {
            archive_ok = ok = ctx.Fail(path + ": the Vorbis encoder refused it");
            continue;
          }
          oggs[size_t(n)].pcm_size = pcm.PcmBytes();
        } else {
          std::string& raw = raws[size_t(n)];
          raw.resize(pcm.samples.size() * 2);
          for (size_t i = 0; i < pcm.samples.size(); ++i) {
            // Low byte first whatever the host's byte order: -2 is 0xFFFE and is stored as FE FF.
            raw[2 * i] = char(uint16_t(pcm.samples[i]) & 0xFF);
            raw[2 * i + 1] = char(uint16_t(pcm.samples[i]) >> 8);
          }
        }
      }
      if (!archive_ok) continue;
      // The write stands before "&& ok", so an earlier failed archive does not stop this one from
      // being written.
      ok = WriteArchive(ctx, rel, is_ogg ? BuildSoundArchive(oggs) : BuildPcmArchive(raws)) && ok;
    }
  }
  return ok;
}
