/*
 * Turns folders of numbered PNG frames with optional sound into encoded movies, written either as
 * single files under snd or joined into masked archives. PackMovieFiles walks the two source trees
 * and hands each movie folder to PackMovieFolder, which gathers settings, pictures and sound into
 * one MovieSources and passes it to EncodeMovie. For archives the resulting byte vectors go to
 * BuildMovieArchive in entry order. Errors are collected in the shared PackContext, and an empty
 * vector tells the caller that a folder failed.
 */
#include "tools/pack/movie_file_pack.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "core/format_keys.h"
#include "media/movie_archive.h"
#include "platform/png_io.h"
#include "tools/pack/movie_encode.h"
#include "tools/pack/pack.h"
#include "tools/pack/sound_pack.h"

namespace fs = std::filesystem;

namespace {
// Eight lowercase hex digits without a terminator; the ninth char of the buffer only takes the NUL
// of snprintf. The mask is XORed in, so the same XOR gives the value back.
void PutField(std::vector<uint8_t>* out, uint32_t value) {
  char text[9];
  std::snprintf(text, sizeof text, "%08x", unsigned(value ^ kMovieArchiveMask));
  out->insert(out->end(), text, text + 8);
}

// Six digits at most keep the later std::stoi within int, so it cannot throw.
bool NumberedName(const std::string& stem) {
  return !stem.empty() && stem.size() <= 6 && stem.find_first_not_of("0123456789") == std::string::npos;
}
}  // namespace

// No positions are stored: a reader adds up the sizes. Two entries of 1000 and 500 bytes have a
// header of 8 + 2 × 8 = 24 bytes, so the first starts at 24 and the second at 1024.
std::vector<uint8_t> BuildMovieArchive(const std::vector<std::vector<uint8_t>>& entries) {
  std::vector<uint8_t> out;
  PutField(&out, uint32_t(entries.size()));
  for (const auto& e : entries) PutField(&out, uint32_t(e.size()));
  for (const auto& e : entries) {
    // An index rather than a pointer, because the insert may move the buffer. The scrambling then
    // works in place on the copy and leaves the caller's entry as it was.
    const size_t at = out.size();
    out.insert(out.end(), e.begin(), e.end());
    ScrambleMovieEntry(out.data() + at, e.size());
  }
  return out;
}

std::vector<uint8_t> PackMovieFolder(PackContext& ctx, const std::string& dir) {
  MovieSources src;
  std::string container = "mpeg";
  // Without a movie.txt the loop ends at once and the defaults stay: rate 25, container mpeg.
  std::ifstream settings(dir + "/movie.txt");
  std::string line;
  while (std::getline(settings, line)) {
    std::istringstream s(line);
    std::string key;
    if (!(s >> key) || key[0] == '#') continue;
    // A word that is no number, as in "rate abc", sets the rate to 0, which the range check below
    // rejects.
    if (key == "rate") s >> src.rate;
    else if (key == "container") s >> container;
    else ctx.Warn(dir + "/movie.txt: \"" + key + "\" is not known, ignored");
  }
  if (src.rate < 1 || src.rate > 60) {
    ctx.Fail(dir + "/movie.txt: the rate must be 1 to 60");
    return {};
  }
  // The map puts the frames in numeric order, 2 before 10, whatever order the directory gives them
  // in.
  std::map<int, std::string> frames;
  std::error_code e;
  for (const auto& entry : fs::directory_iterator(dir, e)) {
    const std::string stem = entry.path().stem().string();
    if (entry.path().extension() == ".png" && NumberedName(stem)) frames[std::stoi(stem)] = entry.path().string();
  }
  // expect has already moved on when the message is built, hence the - 1: with frames 0, 1 and 3,
  // the 3 is compared with 2 and the message names 2.png.
  int expect = 0;
  for (const auto& [n, path] : frames) {
    if (n != expect++) {
      ctx.Fail(dir + ": frame " + std::to_string(expect - 1) + ".png is missing");
      return {};
    }
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    if (!ReadPngRgba(path, &w, &h, &rgba)) {
      ctx.Fail(path + ": not a PNG picture");
      return {};
    }
    // The first frame sets the movie's size, and the later ones are held to it.
    if (src.rgba.empty()) {
      src.width = w;
      src.height = h;
    } else if (w != src.width || h != src.height) {
      ctx.Fail(path + ": every frame must have the first frame's size");
      return {};
    }
    src.rgba.push_back(std::move(rgba));
  }
  if (src.rgba.empty()) {
    ctx.Fail(dir + ": no frames 0.png, 1.png, ...");
    return {};
  }
  // sound.wav wins over sound.tone; both are read as two channels, the interleaved form that
  // MovieSources wants. With neither, the samples stay empty and the movie has no sound.
  PcmSound pcm;
  std::string error;
  if (fs::exists(dir + "/sound.wav")) {
    if (!ReadSoundSource(dir + "/sound.wav", 2, &pcm, &error)) {
      ctx.Fail(dir + "/sound.wav: " + error);
      return {};
    }
  } else if (fs::exists(dir + "/sound.tone")) {
    std::ifstream t(dir + "/sound.tone");
    std::stringstream text;
    text << t.rdbuf();
    if (!SynthesizeTones(text.str(), 2, &pcm, &error)) {
      ctx.Fail(dir + "/sound.tone: " + error);
      return {};
    }
  }
  src.stereo = std::move(pcm.samples);
  std::vector<uint8_t> movie = EncodeMovie(src, container, &error);
  if (movie.empty()) ctx.Fail(dir + ": " + error);
  return movie;
}

bool PackMovieFiles(PackContext& ctx) {
  bool ok = true;
  std::error_code e;
  const fs::path files = fs::path(ctx.src) / "movies" / "files";
  if (fs::is_directory(files, e)) {
    for (const auto& entry : fs::directory_iterator(files, e)) {
      if (!entry.is_directory(e)) continue;
      // A folder that fails is skipped and the rest still run, so one pass reports the errors of
      // all of them.
      std::vector<uint8_t> movie = PackMovieFolder(ctx, entry.path().string());
      if (movie.empty()) {
        ok = false;
        continue;
      }
      const fs::path out = fs::path(ctx.out) / "snd" / entry.path().filename();
      fs::create_directories(out.parent_path(), e);
      std::ofstream f(out, std::ios::binary);
      f.write(reinterpret_cast<const char*>(movie.data()), std::streamsize(movie.size()));
      if (!f) ok = ctx.Fail(out.string() + ": cannot be written");
    }
  }
  const fs::path archives = fs::path(ctx.src) / "movies" / "archives";
  if (fs::is_directory(archives, e)) {
    for (const auto& archive : fs::directory_iterator(archives, e)) {
      if (!archive.is_directory(e)) continue;
      std::map<int, std::string> sources;
      for (const auto& entry : fs::directory_iterator(archive.path(), e)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_directory(e) && NumberedName(name)) sources[std::stoi(name)] = entry.path().string();
        else ctx.Warn(entry.path().string() + ": not a numbered entry folder, ignored");
      }
      std::vector<std::vector<uint8_t>> entries;
      int expect = 0;
      for (const auto& [n, dir] : sources) {
        if (n != expect++) {
          ok = ctx.Fail(archive.path().string() + ": entry " + std::to_string(expect - 1) + " is missing");
          break;
        }
        entries.push_back(PackMovieFolder(ctx, dir));
        // The failed entry keeps its empty place so that the entries after it are still tried. The
        // false result makes PackGame throw the whole output away.
        if (entries.back().empty()) ok = false;
      }
      if (entries.size() > size_t(kMovieArchiveMaxEntries)) {
        ok = ctx.Fail(archive.path().string() + ": at most 64 entries");
        continue;
      }
      const std::vector<uint8_t> bytes = BuildMovieArchive(entries);
      const fs::path out = fs::path(ctx.out) / archive.path().filename();
      std::ofstream f(out, std::ios::binary);
      f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
      if (!f) ok = ctx.Fail(out.string() + ": cannot be written");
    }
  }
  return ok;
}
