/*
 * Sets up games for the headless runner, runs them and measures what they leave behind. A test
 * packs or copies a game, passes input lines to the runner, then reads the written frames or
 * captured sound back into plain structs to compare. Reading and measuring are separate steps, so
 * an unreadable file travels on as an empty value that the measuring functions turn into -1, 0 or
 * an empty vector. No state is kept between calls; everything passes through the folders the
 * caller names.
 */
#include "tests/e2e/e2e_util.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/png_io.h"
#include "tests/test_util.h"

void WriteFlatPicture(const std::string& path, int w, int h, RgbColour c) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::vector<uint8_t> rgb(size_t(w) * h * 3);
  for (size_t i = 0; i < rgb.size(); i += 3) rgb[i] = uint8_t(c.r), rgb[i + 1] = uint8_t(c.g), rgb[i + 2] = uint8_t(c.b);
  // A failed assertion returns from this helper only, so the calling test carries on.
  ASSERT_TRUE(WritePngRgb(path, w, h, rgb.data()));
}

bool NearColour(const uint8_t* p, RgbColour c, int tolerance) {
  return std::abs(p[0] - c.r) <= tolerance && std::abs(p[1] - c.g) <= tolerance && std::abs(p[2] - c.b) <= tolerance;
}

std::string LastLine(const std::string& out) {
  std::string t = out;
  while (!t.empty() && t.back() == '\n') t.pop_back();
  // "a\nb\n\n" gives "b"; text without a line break comes back whole.
  const size_t nl = t.rfind('\n');
  return nl == std::string::npos ? t : t.substr(nl + 1);
}

std::string FramePath(const std::string& dir, int turn) {
  char name[32];
  // Turn 20 gives "/frame-000020.png"; more than six digits are printed in full and still fit the
  // buffer.
  std::snprintf(name, sizeof name, "/frame-%06d.png", turn);
  return dir + name;
}

// At checks no bounds, so the rectangle must lie inside the picture.
int FramePicture::Count(int x0, int y0, int x1, int y1, const std::function<bool(const uint8_t*)>& match) const {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += match(At(x, y)) ? 1 : 0;
  return n;
}

FramePicture ReadFramePng(const std::string& path) {
  FramePicture f;
  if (!ReadPngRgba(path, &f.w, &f.h, &f.rgba)) {
    // ASSERT macros need a void function, so the failure is added by hand and a fresh picture
    // drops anything half read.
    ADD_FAILURE() << "cannot read " << path;
    return FramePicture{};
  }
  return f;
}

FramePicture ReadTurnFrame(const std::string& dir, int turn) { return ReadFramePng(FramePath(dir, turn)); }

WavSound ReadWavFile(const std::string& path) {
  WavSound w;
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f) return w;
  w.channels = info.channels;
  w.rate = info.samplerate;
  w.frames = info.frames;
  w.samples.resize(size_t(info.frames) * size_t(info.channels));
  // The count is in frames, not samples, hence the buffer of frames times channels.
  sf_readf_short(f, w.samples.data(), info.frames);
  sf_close(f);
  return w;
}

double WindowRms(const WavSound& s, int side, double from, double to) {
  const size_t frames = s.samples.size() / 2;
  const size_t a = size_t(std::max(0.0, from) * 44100), b = std::min(frames, size_t(std::max(0.0, to) * 44100));
  if (b <= a) return 0;
  double sum = 0;
  for (size_t i = a; i < b; ++i) {
    const double v = s.samples[2 * i + size_t(side)];
    sum += v * v;
  }
  return std::sqrt(sum / double(b - a));
}

std::vector<uint8_t> ReadTurnFrameRgb(const std::string& dir, int turn, int w, int h) {
  const FramePicture f = ReadTurnFrame(dir, turn);
  std::vector<uint8_t> rgb;
  if (f.w != w || f.h != h) return rgb;
  rgb.reserve(size_t(f.w) * size_t(f.h) * 3);
  for (size_t i = 0; i < f.rgba.size(); i += 4) rgb.insert(rgb.end(), {f.rgba[i], f.rgba[i + 1], f.rgba[i + 2]});
  return rgb;
}

int MaxFrameDifference(const FramePicture& a, const FramePicture& b) {
  // Two unreadable frames are both 0 x 0, so the empty check keeps them from counting as
  // identical.
  if (a.w != b.w || a.h != b.h || a.rgba.empty()) return -1;
  int most = 0;
  for (size_t i = 0; i < a.rgba.size(); ++i) most = std::max(most, std::abs(int(a.rgba[i]) - int(b.rgba[i])));
  return most;
}

int ClosestTurnFrame(const std::string& dir, int from, int to, const FramePicture& want) {
  // One above the largest channel difference, so a result of 256 means no frame could be compared.
  int best = 256;
  for (int t = from; t <= to; ++t) {
    const int d = MaxFrameDifference(ReadTurnFrame(dir, t), want);
    if (d >= 0) best = std::min(best, d);
  }
  return best;
}

void CopyDemoAtItsFirstPage(const std::string& to, const std::string& system_lines,
                  const std::vector<std::pair<int, std::string>>& definitions) {
  // The whole demo goes in first; later only the repacked archives overwrite their counterparts.
  CopyDemoGame(to);
  TempDir src, out;
  const std::string demo = std::string(VNRT_SOURCE_DIR) + "/demo";
  std::filesystem::create_directories(src / "scripts/system");
  std::filesystem::create_directories(src / "scripts/story");
  std::filesystem::copy_file(demo + "/system.txt", src / "system.txt");
  for (const auto& e : std::filesystem::directory_iterator(demo + "/scripts/system"))
    std::filesystem::copy_file(e.path(), src / ("scripts/system/" + e.path().filename().string()));
  for (const auto& e : std::filesystem::directory_iterator(demo + "/scripts/story"))
    if (e.path().filename() != "0000.txt")
      std::filesystem::copy_file(e.path(), src / ("scripts/story/" + e.path().filename().string()));
  WriteTextFile(src / "scripts/system/0000.txt",
                "%SetTitle(\"夢見る街の物語\");\n" + system_lines + "%LoadAdvScript(0);\n");
  const std::string story = ReadTextFile(demo + "/scripts/story/0000.txt");
  // The text from the first marker up to the second is dropped. Both sentences must stay in the
  // demo's story, in this order; if one is missing, the function stops with the unmodified demo in
  // place.
  const size_t cut = story.find("The backgrounds change on their own"), kept = story.find("The message window:");
  ASSERT_NE(cut, std::string::npos);
  ASSERT_NE(kept, std::string::npos);
  WriteTextFile(src / "scripts/story/0000.txt", story.substr(0, cut) + story.substr(kept));
  std::vector<const char*> archives = {"data02.odn", "data03.odn"};
  if (!definitions.empty()) {
    std::filesystem::copy(demo + "/definitions", src / "definitions");
    // Block 3 is written as definitions/0003.txt, over the demo's copy if there is one.
    for (const auto& [block, text] : definitions) {
      char name[32];
      std::snprintf(name, sizeof name, "definitions/%04d.txt", block);
      WriteTextFile(src / name, text);
    }
    archives.push_back("data06.odn");
  }
  PackFixture(src.path(), out.path());
  for (const char* archive : archives)
    std::filesystem::copy_file(out / archive, std::string(to) + "/" + archive,
                               std::filesystem::copy_options::overwrite_existing);
}

bool UnlockedInFlagFile(const std::vector<uint8_t>& flags, int e) {
  // Entry 10 is bit 2 of byte 65539, unmasked with byte 65541.
  const size_t at = 65536 + size_t(e / 8) * 3;
  return at + 2 < flags.size() && ((flags[at] ^ flags[at + 2]) >> (e % 8)) & 1;
}

ProgramResult RunGameWithInput(const std::string& game, const std::string& input_file, const std::string& input,
                               const std::vector<std::string>& extra) {
  WriteTextFile(input_file, input);
  std::vector<std::string> argv = {VNRT_RUN_PATH, "--input", input_file};
  argv.insert(argv.end(), extra.begin(), extra.end());
  // The game folder goes last, after the extra options.
  argv.push_back(game);
  return RunProgram(argv);
}

std::string MoveLine(int turn, const char* at) { return std::to_string(turn) + " move " + at + "\n"; }
// Takes three turns: 30 gives a move at 30, the click at 31 and the move away at 32.
std::string ClickLines(int turn, const char* at) {
  return MoveLine(turn, at) + std::to_string(turn + 1) + " click " + at + "\n" + MoveLine(turn + 2, "10 10");
}
