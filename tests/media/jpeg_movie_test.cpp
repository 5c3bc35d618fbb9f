// The picture-sequence reader against hand-made files: the masked index, the frame
// indices, the bottom-up rows and the damaged files and frames it refuses or skips.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "media/jpeg_movie.h"
#include "state/system_info.h"
#include "tests/engine_reset.h"
#include "tests/media/jpeg_movie_fixture.h"
#include "tests/test_util.h"

namespace {
using Bytes = std::vector<uint8_t>;

constexpr int kW = 640, kH = 480;
constexpr size_t kPadded = 0x4000;

Bytes Padded(Bytes frame) {
  EXPECT_LE(frame.size(), kPadded);
  frame.resize(kPadded, 0);
  return frame;
}
void Append(Bytes* out, const std::string& text) { out->insert(out->end(), text.begin(), text.end()); }
void Append(Bytes* out, const Bytes& bytes) { out->insert(out->end(), bytes.begin(), bytes.end()); }

// Two sequences, every frame padded to 0x4000 bytes; the masks applied by hand:
// positions ^ 0x3d3d3d3d, counts ^ 0x3d3d, sizes ^ 0x3d3d3d.
// Sequence 0 at 16: red, green. Sequence 1 at 16 + 196 + 12 + 2 * 0x4000 = 0x80e0: blue.
Bytes HandMadeMovie() {
  Bytes m;
  Append(&m, "3d3d3d2d" "3d3dbddd");
  Append(&m, Bytes(192, 0));
  Append(&m, "3d3c" "3d7d3d" "3d7d3d");
  Append(&m, Padded(FlatTestJpeg(kW, kH, 0, 0, 255)));
  Append(&m, Padded(FlatTestJpeg(kW, kH, 0, 255, 0)));
  EXPECT_EQ(m.size(), 0x80e0u);
  Append(&m, Bytes(192, 0));
  Append(&m, "3d3d" "3d7d3d");
  Append(&m, Padded(FlatTestJpeg(kW, kH, 255, 0, 0)));
  return m;
}

// One sequence of the given frames (sizes masked with the same hand-applied mask).
Bytes OneSequence(const std::vector<Bytes>& frames, const std::string& count) {
  Bytes m;
  Append(&m, "3d3d3d35");  // 8
  Append(&m, Bytes(192, 0));
  Append(&m, count);
  for (const Bytes& f : frames) {
    char size[7];
    std::snprintf(size, sizeof size, "%06x", unsigned(f.size()) ^ 0x3d3d3du);
    Append(&m, std::string(size));
  }
  for (const Bytes& f : frames) Append(&m, f);
  return m;
}

class JpegMovie : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetEngineForTest();
    saved_w_ = ScreenWidth;
    saved_h_ = ScreenHeight;
    ScreenWidth = kW;
    ScreenHeight = kH;
    dst_.assign(size_t(kW) * kH * 3 + 8, 7);
  }
  void TearDown() override {
    CloseJpegMovie();
    ScreenWidth = saved_w_;
    ScreenHeight = saved_h_;
  }
  void Write(const std::string& name, const Bytes& bytes) { WriteBytesFile(dir_ / name, bytes); }
  // The stored blue, green, red of screen pixel (x, y).
  const uint8_t* Pixel(int x, int y) const { return &dst_[(size_t(kH - 1 - y) * kW + size_t(x)) * 3]; }
  bool Near(int x, int y, int b, int g, int r) const {
    const uint8_t* p = Pixel(x, y);
    return std::abs(p[0] - b) <= 8 && std::abs(p[1] - g) <= 8 && std::abs(p[2] - r) <= 8;
  }
  bool Untouched() const {
    for (uint8_t v : dst_)
      if (v != 7) return false;
    return true;
  }

  TempDir dir_;
  ScopedWorkingFolder folder_{dir_.path()};
  Bytes dst_;
  int saved_w_ = 0, saved_h_ = 0;
};

TEST_F(JpegMovie, TheHandMadeIndexOpensBothSequencesOfOneFile) {
  Write("m.jpm", HandMadeMovie());
  ASSERT_TRUE(OpenJpegMovie(0, "m.jpm"));
  EXPECT_EQ(GetJpegMovieLastFrame(), 1);
  EXPECT_EQ(GetJpegMovieState().FirstFrame, 224);
  EXPECT_EQ(DecodeJpegMovieFrame(dst_.data(), 0), 1);
  EXPECT_TRUE(Near(0, 0, 0, 0, 255));  // red stays red
  EXPECT_TRUE(Near(kW - 1, kH - 1, 0, 0, 255));
  EXPECT_EQ(DecodeJpegMovieFrame(dst_.data(), 1), 0);
  EXPECT_TRUE(Near(kW / 2, kH / 2, 0, 255, 0));
  // Sequence 1 reads its position at offset 8 of the same (rewound) file.
  std::FILE* file = GetJpegMovieState().File;
  ASSERT_TRUE(OpenJpegMovie(1, "m.jpm"));
  EXPECT_EQ(GetJpegMovieState().File, file);
  EXPECT_EQ(GetJpegMovieLastFrame(), 0);
  EXPECT_EQ(GetJpegMovieState().FirstFrame, 0x80e0 + 196 + 6);
  EXPECT_EQ(DecodeJpegMovieFrame(dst_.data(), 0), 0);
  EXPECT_TRUE(Near(10, 10, 255, 0, 0));
}

TEST_F(JpegMovie, TheNextIndexWrapsAtTheLastFrame) {
  Write("m.jpm", HandMadeMovie());
  struct Case {
    int sequence, k, next;
  } cases[] = {
      {0, 0, 1}, {0, 1, 0},  // k < N gives k + 1, frame N gives 0
      {1, 0, 0}, {1, 0, 0},  // N = 0 gives 0 always
      {0, 5, 1}, {0, -3, 1},  // outside the sequence: from frame 0 again
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(OpenJpegMovie(c.sequence, "m.jpm"));
    EXPECT_EQ(DecodeJpegMovieFrame(dst_.data(), c.k), c.next) << c.sequence << " " << c.k;
  }
  // A closed movie gives 0 and writes nothing.
  CloseJpegMovie();
  dst_.assign(dst_.size(), 7);
  EXPECT_EQ(DecodeJpegMovieFrame(dst_.data(), 0), 0);
  EXPECT_EQ(GetJpegMovieLastFrame(), 0);
  EXPECT_TRUE(Untouched());
}

TEST_F(JpegMovie, AnotherFileNameOpensThatFile) {
  Write("a.jpm", HandMadeMovie());
  Write("b.jpm", OneSequence({FlatTestJpeg(kW, kH, 30, 60, 90)}, "3d3d"));
  ASSERT_TRUE(OpenJpegMovie(0, "a.jpm"));
  ASSERT_TRUE(OpenJpegMovie(0, "b.jpm"));
  EXPECT_STREQ(GetJpegMovieState().FileName, "b.jpm");
  EXPECT_EQ(DecodeJpegMovieFrame(dst_.data(), 0), 0);
  EXPECT_TRUE(Near(5, 5, 30, 60, 90));
}

void TopBandWhite(int, int y, uint8_t* bgr) { bgr[0] = bgr[1] = bgr[2] = y < 16 ? 255 : 0; }

TEST_F(JpegMovie, TheTopRowLandsAtTheLastRowOfTheBuffer) {
  ScreenWidth = 1024;
  ScreenHeight = 768;
  dst_.assign(size_t(1024) * 768 * 3 + 8, 7);
  Write("m.jpm", OneSequence({EncodeTestJpeg(1024, 768, TopBandWhite)}, "3d3d"));
  ASSERT_TRUE(OpenJpegMovie(0, "m.jpm"));
  EXPECT_EQ(DecodeJpegMovieFrame(dst_.data(), 0), 0);
  // Row stride 3072: the top row starts at 767 x 3072.
  EXPECT_GT(dst_[2356224], 240);
  EXPECT_GT(dst_[2356224 + 3071], 240);
  EXPECT_LT(dst_[2356224 - 16 * 3072], 16);
  EXPECT_LT(dst_[0], 16);
  EXPECT_EQ(dst_[1024 * 768 * 3], 7);  // the spare bytes
}

TEST_F(JpegMovie, DamagedFilesDoNotOpen) {
  const Bytes good = OneSequence({FlatTestJpeg(kW, kH, 0, 0, 255)}, "3d3d");
  auto with = [&](size_t at, const std::string& text) {
    Bytes b = good;
    for (size_t i = 0; i < text.size(); ++i) b[at + i] = uint8_t(text[i]);
    return b;
  };
  struct Case {
    const char* what;
    Bytes bytes;
    int sequence;
  } cases[] = {
      {"truncated in the position table", Bytes(good.begin(), good.begin() + 5), 0},
      {"truncated in the sizes", Bytes(good.begin(), good.begin() + 8 + 192 + 4 + 3), 0},
      {"truncated in the frame", Bytes(good.begin(), good.end() - 10), 0},
      {"a position past the end", with(0, "3d3dfd35"), 0},
      {"a non-hex digit in the position", with(3, "g"), 0},
      {"an uppercase digit in the count", with(200, "3D3D"), 0},
      {"a non-hex digit in a size", with(205, "z"), 0},
      {"1024 frames", with(200, "393d"), 0},
      {"a sequence past the table", good, 3},
      {"a negative sequence", good, -1},
      {"a frame size past the end", with(204, "3c3d3d"), 0},
  };
  for (const Case& c : cases) {
    Write("m.jpm", c.bytes);
    ASSERT_TRUE(OpenJpegMovie(0, "other-name-first.jpm") == false);
    EXPECT_FALSE(OpenJpegMovie(c.sequence, "m.jpm")) << c.what;
    EXPECT_FALSE(GetJpegMovieState().Open) << c.what;
    EXPECT_EQ(GetJpegMovieState().File, nullptr) << c.what;
    EXPECT_EQ(DecodeJpegMovieFrame(dst_.data(), 0), 0) << c.what;
    EXPECT_TRUE(Untouched()) << c.what;
  }
  EXPECT_FALSE(OpenJpegMovie(0, "missing.jpm"));
  // An open movie whose next open fails is closed.
  Write("m.jpm", good);
  ASSERT_TRUE(OpenJpegMovie(0, "m.jpm"));
  EXPECT_FALSE(OpenJpegMovie(2, "m.jpm"));
  EXPECT_FALSE(GetJpegMovieState().Open);
}

void Stripes(int x, int, uint8_t* bgr) { bgr[0] = bgr[1] = bgr[2] = uint8_t(x); }

TEST_F(JpegMovie, DamagedFramesAreSkippedWithTheNextIndex) {
  Bytes garbage(3000);
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = uint8_t(i * 37 + 11);
  Bytes cut = FlatTestJpeg(kW, kH, 0, 0, 255);
  cut.resize(cut.size() / 3);
  const std::vector<Bytes> frames = {
      garbage,
      FlatTestJpeg(kW + 8, kH, 0, 0, 255),        // wider than the screen
      FlatTestJpeg(kW, kH + 8, 0, 0, 255),        // taller
      EncodeTestJpeg(kW, kH, Stripes, 1),         // grey
      EncodeTestJpeg(kW, kH, Stripes, 4),         // CMYK
      Bytes{0xff, 0xd8, 0xff},                    // a start and nothing more
  };
  // The count: 6 frames, N = 5 -> 5 ^ 0x3d3d = 0x3d38.
  Write("m.jpm", OneSequence(frames, "3d38"));
  ASSERT_TRUE(OpenJpegMovie(0, "m.jpm"));
  for (int k = 0; k < 6; ++k) {
    dst_.assign(dst_.size(), 7);
    EXPECT_EQ(DecodeJpegMovieFrame(dst_.data(), k), (k + 1) % 6) << k;
    if (k >= 1 && k <= 4) {
      EXPECT_TRUE(Untouched()) << k;
    }
  }
  // A frame cut short is decoded as far as it goes, and the movie goes on.
  Write("c.jpm", OneSequence({cut, FlatTestJpeg(kW, kH, 0, 255, 0)}, "3d3c"));
  ASSERT_TRUE(OpenJpegMovie(0, "c.jpm"));
  EXPECT_EQ(DecodeJpegMovieFrame(dst_.data(), 0), 1);
  EXPECT_EQ(DecodeJpegMovieFrame(dst_.data(), 1), 0);
  EXPECT_TRUE(Near(1, 1, 0, 255, 0));
  // A smaller frame lines up from the buffer's start with its own stride.
  Write("s.jpm", OneSequence({FlatTestJpeg(320, 240, 0, 255, 0)}, "3d3d"));
  dst_.assign(dst_.size(), 7);
  ASSERT_TRUE(OpenJpegMovie(0, "s.jpm"));
  EXPECT_EQ(DecodeJpegMovieFrame(dst_.data(), 0), 0);
  EXPECT_NEAR(dst_[239 * 960 + 1], 255, 8);
  EXPECT_EQ(dst_[240 * 960], 7);
}
}  // namespace
