// The packer's sound archives: WAV and tone sources, Ogg entries with their PCM sizes,
// raw PCM archives.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "media/ogg_decoder.h"
#include "media/sound_archive.h"
#include "tests/media/sound_fixture.h"
#include "tools/pack/sound_pack.h"

namespace {
// `samples` holds the channels interleaved. libsndfile counts in frames, one sample for each
// channel, hence the division: 44100 values in stereo are 22050 frames.
void WriteWav(const std::string& path, int rate, int channels, const std::vector<int16_t>& samples) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_TRUE(f);
  sf_writef_short(f, samples.data(), sf_count_t(samples.size() / size_t(channels)));
  sf_close(f);
}

// Reads one entry and decodes it completely. On a failure it records the error and returns no
// bytes, leaving `pcm_size` and `channels` untouched. EXPECT with an early return stands in for
// ASSERT, which needs a function returning void.
std::vector<uint8_t> DecodeEntry(const std::string& archive, int entry, uint32_t* pcm_size, int* channels) {
  FILE* f = std::fopen(archive.c_str(), "rb");
  EXPECT_TRUE(f);
  if (!f) return {};
  SoundArchiveEntry e;
  const bool ok = ReadSoundArchiveEntry(f, entry, &e);
  std::fclose(f);
  EXPECT_TRUE(ok);
  if (!ok) return {};
  *pcm_size = e.pcm_size;
  // The buffer is exactly as large as the entry claims, and the decoder gets the same number as
  // its limit.
  std::vector<uint8_t> pcm(e.pcm_size);
  OggMemoryDecoder d;
  EXPECT_EQ(d.Init(e.block.data(), e.length, e.pcm_size), 1);
  *channels = d.channels();
  // Each step adds decoded bytes to the same buffer until the decoder reports the end.
  while (!d.Step(pcm.data())) {
  }
  // The size stored in the archive must be what the Ogg data really yields.
  EXPECT_EQ(d.written(), e.pcm_size);
  return pcm;
}

// Root mean square over all samples, both channels together. A sine of amplitude A gives A /
// sqrt(2), so 0.5 of full scale comes to about 11585, the level expected below. Empty input gives
// 0.
double Rms16(const std::vector<uint8_t>& pcm) {
  const auto* s = reinterpret_cast<const int16_t*>(pcm.data());
  const size_t n = pcm.size() / 2;
  double sum = 0;
  for (size_t i = 0; i < n; ++i) sum += double(s[i]) * s[i];
  return n ? std::sqrt(sum / double(n)) : 0;
}
}  // namespace

TEST(SndPack, WavAndToneSourcesBecomeOggEntries) {
  TempDir src, out;
  WriteTextFile(src / "system.txt", "title = t\n");
  // A stereo WAV for a mono archive (mixed down) and a mono WAV for the music (doubled).
  PcmSound stereo = MakeTone(0.5, 440, 0.5, 2);
  WriteWav(src / "sounds/ogg/data04.odn/3.wav", 44100, 2, stereo.samples);
  PcmSound mono = MakeTone(1.0, 330, 0.4, 1);
  WriteWav(src / "sounds/ogg/data05.odn/0.wav", 44100, 1, mono.samples);
  WriteTextFile(src / "sounds/ogg/snd/data07.odn/1.tone", "# a voice\nlength 0.6\ntone 0 0.5 0.5 300\n");
  WriteTextFile(src / "sounds/pcm/lines/wind.pcm/0.tone", "noise 0 0.25 0.2\n");
  PackFixture(src.path(), out / "g");
  const std::string g = out / "g";

  uint32_t size = 0;
  int channels = 0;
  std::vector<uint8_t> e = DecodeEntry(g + "/data04.odn", 3, &size, &channels);
  // Half a second at 44100 Hz is 22050 samples of 2 bytes, now in one channel.
  EXPECT_EQ(size, 22050u * 2);
  EXPECT_EQ(channels, 1);
  // The mix-down has to keep the level: adding the sides without halving would raise it.
  EXPECT_NEAR(Rms16(e), 0.5 * 32767 / std::sqrt(2.0), 500);
  // Entries 0..2 of the effect archive are empty.
  FILE* f = std::fopen((g + "/data04.odn").c_str(), "rb");
  SoundArchiveEntry empty;
  // Reading an empty entry still succeeds; only its length of 0 shows that there is no sound.
  ASSERT_TRUE(ReadSoundArchiveEntry(f, 0, &empty));
  EXPECT_EQ(empty.length, 0u);
  std::fclose(f);

  e = DecodeEntry(g + "/data05.odn", 0, &size, &channels);
  // One second with 2 channels of 2 bytes each: 176400 bytes.
  EXPECT_EQ(size, 44100u * 4);
  EXPECT_EQ(channels, 2);
  e = DecodeEntry(g + "/snd/data07.odn", 1, &size, &channels);
  // The tone ends at 0.5 s, so the last 0.1 s is silence.
  EXPECT_EQ(size, 26460u * 2);  // the length line sets 0.6 s
  // The first 40000 bytes are 20000 samples, about 0.45 s, which keeps the silent end out of the
  // level.
  EXPECT_NEAR(Rms16(std::vector<uint8_t>(e.begin(), e.begin() + 40000)), 0.5 * 32767 / std::sqrt(2.0), 500);

  f = std::fopen((g + "/lines/wind.pcm").c_str(), "rb");
  ASSERT_TRUE(f);
  PcmArchiveEntry p;
  ASSERT_TRUE(ReadPcmArchiveEntry(f, 0, 1, 1 << 24, &p));
  std::fclose(f);
  // No length line here: the 0.25 s of noise set the size, 11025 samples of 2 bytes.
  EXPECT_EQ(p.length, 11025u * 2);
  // Noise has no exact level to expect, so this only shows that the entry is not silent. The block
  // is cut to `length` before measuring.
  EXPECT_GT(Rms16(std::vector<uint8_t>(p.block.begin(), p.block.begin() + p.length)), 1000);
}

TEST(SndPack, RefusesBadSources) {
  struct Case {
    const char* file;
    std::string text;
    const char* error;
  } cases[] = {
      {"sounds/ogg/data04.odn/1.tone", "tone 0 1 2.0 440\n", "line 1"},     // amplitude above 1
      {"sounds/ogg/data04.odn/1.tone", "buzz 0 1 0.5\n", "line 1"},          // unknown kind
      {"sounds/ogg/data04.odn/1.wav", "not a wav", "data04.odn/1.wav"},     // garbage
  };
  for (const auto& c : cases) {
    TempDir src, out;
    WriteTextFile(src / "system.txt", "title = t\n");
    WriteTextFile(src / c.file, c.text);
    ProgramResult r = RunProgram({VNRT_PACK_PATH, src.path(), out / "g"});
    EXPECT_NE(r.exit_code, 0) << c.file;
    EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
  }
  // A WAV of another rate.
  TempDir src, out;
  WriteTextFile(src / "system.txt", "title = t\n");
  // Another sample rate is refused, not converted, and the message has to name the rate that is
  // wanted.
  WriteWav(src / "sounds/ogg/data04.odn/0.wav", 22050, 1, std::vector<int16_t>(1000, 5));
  ProgramResult r = RunProgram({VNRT_PACK_PATH, src.path(), out / "g"});
  EXPECT_NE(r.exit_code, 0);
  EXPECT_NE(r.err.find("44100"), std::string::npos) << r.err;
}

TEST(SndPack, ToneSynthesis) {
  PcmSound p;
  std::string error;
  ASSERT_TRUE(SynthesizeTones("length 1\ntone 0.5 0.25 0.5 1000 # a beep\n", 2, &p, &error)) << error;
  ASSERT_EQ(p.samples.size(), 44100u * 2);
  // Index 2 * 1000 is the left sample of frame 1000, about 0.02 s in; the tone starts at 0.5 s.
  EXPECT_EQ(p.samples[2 * 1000], 0);                 // silent before its start
  EXPECT_EQ(p.samples[2 * 30000], p.samples[2 * 30000 + 1]);  // both sides alike
  double peak = 0;
  // Frames 22050 to 33075 are the tone's span, 0.5 s to 0.75 s. At 1000 Hz a cycle has about 44
  // samples, so one of them falls close to the true peak.
  for (size_t i = 22050; i < 33075; ++i) peak = std::max(peak, std::abs(double(p.samples[2 * i])));
  EXPECT_NEAR(peak, 0.5 * 32767, 200);
  EXPECT_FALSE(SynthesizeTones("sweep 0 1 0.5 100\n", 1, &p, &error));  // needs two frequencies
  EXPECT_FALSE(SynthesizeTones("length -1\n", 1, &p, &error));
}
