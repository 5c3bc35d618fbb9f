// The backlog screen in a packed fixture game through the headless runner: seven voiced
// pages, the wheel opens it, its rows, icons and knob, an icon click plays that voice
// again, and the right click closes it.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/png_io.h"
#include "tests/e2e/e2e_util.h"
#include "tests/test_util.h"

namespace {
namespace fs = std::filesystem;

const std::string kDemoSources = std::string(VNRT_SOURCE_DIR) + "/demo";
constexpr int kW = 1024, kH = 768;

void WriteBoxes(const std::string& path, const std::vector<std::array<int, 7>>& boxes, int w = kW, int h = kH) {
  std::vector<uint8_t> rgba(size_t(w) * h * 4, 0);
  for (const auto& b : boxes)
    for (int y = b[1]; y < b[1] + b[3]; ++y)
      for (int x = b[0]; x < b[0] + b[2]; ++x) {
        uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
        p[0] = uint8_t(b[4]);
        p[1] = uint8_t(b[5]);
        p[2] = uint8_t(b[6]);
        p[3] = 255;
      }
  ASSERT_TRUE(WritePngRgba(path, w, h, rgba.data()));
}

bool Magenta(const uint8_t* p) { return p[0] > 200 && p[1] < 60 && p[2] > 200; }
bool White(const uint8_t* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; }

}  // namespace

TEST(BacklogE2e, TheWheelOpensItAndAnIconReplaysItsVoice) {
  TempDir src, out, frames;
  WriteTextFile(src / "system.txt", "title = Backlog\nresolution = 1024x768\n");
  WriteTextFile(src / "settings.txt", "full_log = 1\n");
  fs::create_directories(src / "pictures/data00");
  fs::create_directories(src / "pictures/data01");
  std::vector<uint8_t> rgb(size_t(kW) * kH * 3, 40);
  ASSERT_TRUE(WritePngRgb(src / "pictures/data00/0.png", kW, kH, rgb.data()));
  for (const char* p : {"0040.png", "0042.png"})
    fs::copy_file(kDemoSources + "/pictures/data01/" + p, src / "pictures/data01" + "/" + p);
  // The parts sheet: the voice icon magenta, the knob yellow.
  WriteBoxes(src / "pictures/data01/0041.png", {{68, 337, 32, 32, 250, 20, 250}, {0, 406, 24, 68, 250, 250, 20}});
  // The backlog's picture: a dark band over the top of the screen.
  WriteBoxes(src / "pictures/data01/0050.png", {{0, 0, 1024, 20, 10, 10, 120}});
  fs::create_directories(src / "definitions");
  fs::copy_file(kDemoSources + "/definitions/0000.txt", src / "definitions/0000.txt");
  WriteTextFile(src / "sounds/ogg/data05.odn/0.tone", "length 0.5\n");
  std::string pages;
  for (int k = 1; k <= 7; ++k) {
    WriteTextFile(src / ("sounds/ogg/snd/data00.odn/" + std::to_string(k) + ".tone"),
                  "tone 0 0.3 0.5 " + std::to_string(300 + 50 * k) + "\n");
    pages += "%SetCV(" + std::to_string(k) + ",0,0);\n%SetMessage(255,255,255,\"あいう" + std::to_string(k) +
             "\");\n%MoveAll(1,0);\n";
  }
  WriteTextFile(src / "scripts/system/0000.txt", "%LoadAdvScript(0);");
  WriteTextFile(src / "scripts/story/0000.txt",
                "%SetMode(0);%SetBackGround(0,0);%SetBuffer(41);%LoadNameTemplate(42);"
                "%SetWindowColor(20,30,80,200);%SetWindowEx(40,0,0);%SetFullLogMode(50,0,0,0,0);\n" +
                    pages + "%SetFlag(0);\n");
  const std::string game = PackFixture(src.path(), out / "game");
  std::string input;
  for (int k = 1; k < 7; ++k) input += std::to_string(20 * k - 1) + " move 500 300\n" +
                                       std::to_string(20 * k) + " click 500 300\n";
  // Open, then the icon of slot 0 (record 1: the sixth page), then close and go on.
  input += "160 wheel 1\n179 move 140 670\n180 click 140 670\n200 rclick 140 670\n219 move 500 300\n220 click 500 300\n";
  WriteTextFile(out / "input.txt", input);
  auto r = RunProgram({VNRT_RUN_PATH, "--turns", "240", "--input", out / "input.txt", "--audio", out / "heard.wav",
                       "--frames", frames.path(), "--every", "5", game});
  ASSERT_EQ(r.exit_code, 0) << r.err;

  const FramePicture open = ReadTurnFrame(frames.path(), 175);
  // Glyphs in each of the five rows, an icon beside each, the band of the picture.
  for (int i = 0; i < 5; ++i) {
    EXPECT_GT(open.Count(175, 644 - 150 * i, 300, 676 - 150 * i, White), 10) << "row " << i;
    EXPECT_TRUE(Magenta(open.At(140, 670 - 150 * i))) << "icon " << i;
  }
  EXPECT_LT(open.At(500, 10)[0], 30);
  // Six messages: the knob.
  EXPECT_GT(open.Count(861, 94, 885, 700, [](const uint8_t* p) { return p[0] > 200 && p[1] > 200 && p[2] < 60; }),
            24 * 30);

  // The voices: silent before the icon click, heard after it.
  const WavSound s = ReadWavFile(out / "heard.wav");
  ASSERT_EQ(s.channels, 2);
  EXPECT_LT(WindowRms(s, 0, 165 * 0.033, 178 * 0.033), 2.0);
  EXPECT_GT(WindowRms(s, 0, 181 * 0.033, 188 * 0.033), 500.0);

  // Closed by the right click: the game screen again.
  const FramePicture closed = ReadTurnFrame(frames.path(), 215);
  EXPECT_FALSE(Magenta(closed.At(140, 670)));
}

// At 800 x 600 the screen opens with no rows: the snapshot and the veil only.
TEST(BacklogE2e, AtEightHundredItOpensWithoutRows) {
  TempDir src, out, frames;
  WriteTextFile(src / "system.txt", "title = Backlog\nresolution = 800x600\n");
  WriteTextFile(src / "settings.txt", "full_log = 1\n");
  fs::create_directories(src / "pictures/data00");
  fs::create_directories(src / "pictures/data01");
  std::vector<uint8_t> rgb(size_t(800) * 600 * 3, 40);
  ASSERT_TRUE(WritePngRgb(src / "pictures/data00/0.png", 800, 600, rgb.data()));
  WriteBoxes(src / "pictures/data01/0041.png", {{68, 337, 32, 32, 250, 20, 250}}, 800, 600);
  WriteBoxes(src / "pictures/data01/0050.png", {{0, 0, 800, 20, 10, 10, 120}}, 800, 600);
  WriteTextFile(src / "sounds/ogg/data05.odn/0.tone", "length 0.5\n");
  WriteTextFile(src / "sounds/ogg/snd/data00.odn/1.tone", "tone 0 0.3 0.5 400\n");
  WriteTextFile(src / "scripts/system/0000.txt", "%LoadAdvScript(0);");
  WriteTextFile(src / "scripts/story/0000.txt",
                "%SetMode(0);%SetBackGround(0,0);%SetBuffer(41);%SetFullLogMode(50,0,0,0,0);\n"
                "%SetCV(1,0,0);\n%SetMessage(255,255,255,\"あいう\");\n%MoveAll(1,0);\n"
                "%SetMessage(255,255,255,\"えお\");\n%MoveAll(1,0);\n%SetFlag(0);\n");
  const std::string game = PackFixture(src.path(), out / "game");
  WriteTextFile(out / "input.txt", "29 move 400 300\n30 click 400 300\n60 wheel 1\n69 move 110 520\n70 click 110 520\n");
  auto r = RunProgram({VNRT_RUN_PATH, "--turns", "80", "--input", out / "input.txt", "--frames", frames.path(),
                       "--every", "40", game});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const FramePicture open = ReadTurnFrame(frames.path(), 80);
  ASSERT_EQ(open.w, 800);
  EXPECT_LT(open.At(400, 10)[0], 30);
  EXPECT_EQ(open.Count(0, 0, 800, 600, Magenta), 0);
}
