// The packer's picture-sequence movies read back by the runtime's reader.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "media/jpeg_movie.h"
#include "platform/png_io.h"
#include "state/system_info.h"
#include "tests/engine_reset.h"
#include "tests/test_util.h"
#include "tools/pack/movie_pack.h"

namespace {
using Bytes = std::vector<uint8_t>;
// The refusal test relies on this being the same size as the resolution line in each system.txt:
// its 320 x 240 picture must be the odd one out.
constexpr int kW = 640, kH = 480;

// Makes the missing folders of `path` first, so a test can name a deep path at once. One flat
// colour passes through JPEG coding almost unchanged, which is why the readers below can compare
// single bytes with a tolerance of 8.
void WriteFlatPng(const std::string& path, int w, int h, uint8_t r, uint8_t g, uint8_t b) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  Bytes rgb(size_t(w) * h * 3);
  for (size_t i = 0; i < rgb.size(); i += 3) rgb[i] = r, rgb[i + 1] = g, rgb[i + 2] = b;
  ASSERT_TRUE(WritePngRgb(path, w, h, rgb.data()));
}

TEST(MoviePack, SequencesOfPngFramesReadBackInOrder) {
  ResetEngineForTest();
  TempDir src, out;
  WriteTextFile(src / "system.txt", "title = t\nresolution = 640x480\n");
  // Frame k has its strong value in channel k alone, so frames out of order or swapped channels
  // fail the comparison.
  const uint8_t colours[3][3] = {{250, 0, 0}, {0, 250, 0}, {0, 0, 250}};
  for (int k = 0; k < 3; ++k)
    WriteFlatPng(src / ("movies/jpeg/loop.jpm/0/000" + std::to_string(k) + ".png"), kW, kH, colours[k][0],
                 colours[k][1], colours[k][2]);
  WriteFlatPng(src / "movies/jpeg/loop.jpm/1/0000.png", kW, kH, 200, 200, 0);
  const std::string game = PackFixture(src.path(), out / "g");
  // The screen size is global state shared with other tests, so it is put back at the end.
  const int saved_w = ScreenWidth, saved_h = ScreenHeight;
  ScreenWidth = kW;
  ScreenHeight = kH;
  {
    ScopedWorkingFolder folder(game);
    Bytes dst(size_t(kW) * kH * 3 + 8);
    ASSERT_TRUE(OpenJpegMovie(0, "loop.jpm"));
    EXPECT_EQ(GetJpegMovieLastFrame(), 2);
    // 16 bytes come before the first sequence, 196 are its fixed part, and each of its three
    // frames adds 6: 230 in all.
    EXPECT_EQ(GetJpegMovieState().FirstFrame, 16 + 196 + 18);
    for (int k = 0; k < 3; ++k) {
      // The decoder returns the frame to show next and wraps at the end: frames 0, 1, 2 give 1, 2,
      // 0.
      EXPECT_EQ(DecodeJpegMovieFrame(dst.data(), k), (k + 1) % 3);
      // Stored blue, green, red: the picture's red at byte 2.
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(dst[size_t(kW) * 100 * 3 + 2 - c], colours[k][c], 8) << k;
    }
    // Sequence 1 is opened without closing sequence 0 first. It has a single frame, so its last
    // frame and its next frame are both 0.
    ASSERT_TRUE(OpenJpegMovie(1, "loop.jpm"));
    EXPECT_EQ(GetJpegMovieLastFrame(), 0);
    EXPECT_EQ(DecodeJpegMovieFrame(dst.data(), 0), 0);
    EXPECT_NEAR(dst[0], 0, 8);
    EXPECT_NEAR(dst[1], 200, 8);
    EXPECT_NEAR(dst[2], 200, 8);
    CloseJpegMovie();
  }
  ScreenWidth = saved_w;
  ScreenHeight = saved_h;
}

TEST(MoviePack, TheIndexMatchesTheMaskedLayout) {
  const Bytes a(10, 1), b(300, 2), c(5, 3);
  const Bytes m = BuildJpegMovie({{a, b}, {c}});
  const std::string text(m.begin(), m.end());
  // Sequence 0 at 16, sequence 1 at 16 + 196 + 12 + 310 = 534 = 0x216.
  EXPECT_EQ(text.substr(0, 16), "3d3d3d2d3d3d3f2b");
  EXPECT_EQ(text.substr(16 + 192, 4 + 12), "3d3c" "3d3d37" "3d3c11");
  // The second sequence repeats the layout: four characters at 192, then six for its single frame.
  EXPECT_EQ(text.substr(534 + 192, 4 + 6), "3d3d" "3d3d38");
  // After offset 534 come 196 fixed bytes, one six-byte entry and the 5 bytes of frame c: 741 in
  // all.
  EXPECT_EQ(m.size(), size_t(534 + 196 + 6 + 5));
}

TEST(MoviePack, RefusesFramesTheReaderCannotShow) {
  struct Case {
    const char* what;
    void (*make)(const TempDir& src);
    const char* error;
  } cases[] = {
      {"another size",
       [](const TempDir& s) { WriteFlatPng(s / "movies/jpeg/m.jpm/0/0000.png", 320, 240, 1, 2, 3); },
       "is not the screen size"},
      {"a frame missing",
       [](const TempDir& s) {
         // Frames 0 and 2 leave a gap at 1, which must be refused and not closed up by
         // renumbering.
         WriteFlatPng(s / "movies/jpeg/m.jpm/0/0000.png", kW, kH, 1, 2, 3);
         WriteFlatPng(s / "movies/jpeg/m.jpm/0/0002.png", kW, kH, 1, 2, 3);
       },
       "frame 1 is missing"},
      {"a sequence missing",
       [](const TempDir& s) { WriteFlatPng(s / "movies/jpeg/m.jpm/1/0000.png", kW, kH, 1, 2, 3); },
       "sequence 0 is missing"},
  };
  for (const Case& c : cases) {
    // New folders for each case keep one case's pictures out of the next.
    TempDir src, out;
    WriteTextFile(src / "system.txt", "title = t\nresolution = 640x480\n");
    c.make(src);
    ProgramResult r = RunProgram({VNRT_PACK_PATH, src.path(), out / "g"});
    EXPECT_NE(r.exit_code, 0) << c.what;
    EXPECT_NE(r.err.find(c.error), std::string::npos) << c.what << ": " << r.err;
  }
}
}  // namespace
