// The countdown of a timed choice heard through the headless runner: one tick a count.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/png_io.h"
#include "tests/test_util.h"

namespace {
namespace fs = std::filesystem;
const std::string kDemoSources = std::string(VNRT_SOURCE_DIR) + "/demo";

std::vector<int16_t> ReadWav(const std::string& path, SF_INFO* info) {
  *info = {};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, info);
  if (!f) return {};
  std::vector<int16_t> s(size_t(info->frames) * size_t(info->channels));
  sf_readf_short(f, s.data(), info->frames);
  sf_close(f);
  return s;
}
}  // namespace

TEST(CountdownAudio, ATimedChoiceTicksOncePerCount) {
  TempDir src, game, out;
  WriteTextFile(src / "system.txt", "title = Countdown\nresolution = 1024x768\n");
  fs::create_directories(src / "pictures/data00");
  fs::create_directories(src / "pictures/data01");
  std::vector<uint8_t> rgb(size_t(1024) * 768 * 3, 80);
  ASSERT_TRUE(WritePngRgb(src / "pictures/data00/0.png", 1024, 768, rgb.data()));
  for (const char* p : {"0040.png", "0041.png"})
    fs::copy_file(kDemoSources + "/pictures/data01/" + p, src / "pictures/data01" + "/" + p);
  // The effects archive of the demo (entry 13 the tick); no music.
  fs::create_directories(src / "sounds/ogg");
  fs::copy(kDemoSources + "/sounds/ogg/data04.odn", src / "sounds/ogg/data04.odn", fs::copy_options::recursive);
  fs::create_directories(src / "definitions");
  fs::copy_file(kDemoSources + "/definitions/0000.txt", src / "definitions/0000.txt");
  WriteTextFile(src / "scripts/system/0000.txt", "%LoadAdvScript(0);");
  // Buttons that count down one count every 6 frames (198 ms), longer than the tick.
  WriteTextFile(src / "scripts/story/0000.txt",
                "%SetMode(0);%SetBackGround(0,0);%SetBuffer(41);%SetWindowEx(40,0,0);\n"
                "%SetSelectTM(2,6,0,0,0,0,0,\"A\",\"B\");\n# %SkipScript(1);\n# %Game_END(1);\n");
  PackFixture(src.path(), game.path());
  const std::string wav = out / "heard.wav";
  auto r = RunProgram({VNRT_RUN_PATH, "--turns", "400", "--audio", wav, game.path()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err.find("messagebox"), std::string::npos) << r.err;
  SF_INFO info;
  const std::vector<int16_t> s = ReadWav(wav, &info);
  ASSERT_GT(info.frames, 44100);
  // Loudness of 5 ms windows of the first channel; a tick is a run of loud windows.
  const size_t window = 220, channels = size_t(info.channels);
  std::vector<double> rms;
  for (size_t at = 0; at + window <= size_t(info.frames); at += window) {
    double sum = 0;
    for (size_t k = 0; k < window; ++k) sum += double(s[(at + k) * channels]) * s[(at + k) * channels];
    rms.push_back(std::sqrt(sum / window));
  }
  double loudest = 0;
  for (double v : rms) loudest = std::max(loudest, v);
  ASSERT_GT(loudest, 100.0);
  std::vector<size_t> starts;
  bool on = false;
  for (size_t i = 0; i < rms.size(); ++i) {
    const bool loud = rms[i] > loudest * 0.2;
    if (loud && !on) starts.push_back(i);
    on = loud;
  }
  // Counts 30 down to 0: 31 ticks, one every 198 ms; the choice that the run-out takes
  // may sound once more after them.
  // Counts 30 down to 0: 31 ticks. The first sounds as the bar starts counting, the
  // others one every 198 ms; the branch the run-out takes may sound once, well after.
  ASSERT_GE(starts.size(), 31u);
  ASSERT_LE(starts.size(), 32u);
  for (size_t i = 2; i < 31; ++i) {
    const double ms = double(starts[i] - starts[i - 1]) * 5;
    EXPECT_NEAR(ms, 198, 10) << i;
  }
  EXPECT_GT(starts[1] - starts[0], 30u);
  if (starts.size() == 32) {
    EXPECT_GT(double(starts[31] - starts[30]) * 5, 400);
  }
}
