// Screen effects, the slideshow, object parts and animation slots of packed games run
// through the headless runner; each frame is checked against the blend arithmetic over
// the frame before it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/blend.h"
#include "core/cpu.h"
#include "platform/png_io.h"
#include "scene/transition.h"
#include "tests/e2e/e2e_util.h"
#include "tests/test_util.h"

namespace {
using Bytes = std::vector<uint8_t>;

constexpr int kW = 640, kH = 480;

// A picture whose pixels all differ from their neighbours' by row and column.
Bytes Patterned(int seed) {
  Bytes rgb(size_t(kW) * kH * 3);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      uint8_t* p = &rgb[(size_t(y) * kW + size_t(x)) * 3];
      p[0] = uint8_t((x * 7 + y * 3 + seed) % 251);
      p[1] = uint8_t((y * 5 + seed * 11) % 241);
      p[2] = uint8_t((x * 3 + seed * 29) % 239);
    }
  return rgb;
}
Bytes Solid(uint8_t r, uint8_t g, uint8_t b) {
  Bytes rgb(size_t(kW) * kH * 3);
  for (size_t i = 0; i < rgb.size(); i += 3) rgb[i] = r, rgb[i + 1] = g, rgb[i + 2] = b;
  return rgb;
}
// The rule picture: a grey ramp from 0 at the left to 255 at the right.
uint8_t RuleAt(int x) { return uint8_t(x * 255 / (kW - 1)); }

Bytes ReadFrame(const std::string& dir, int turn) { return ReadTurnFrameRgb(dir, turn, kW, kH); }

Bytes Blend(Bytes dst, const Bytes& src, int level) {
  BlendSpanReference(dst.data(), src.data(), int(dst.size()), level);
  return dst;
}

// The frame moved right by dx and down by dy; what comes in is black.
Bytes Shifted(const Bytes& f, int dx, int dy) {
  Bytes out(f.size(), 0);
  for (int y = 0; y < kH; ++y) {
    const int sy = y - dy;
    if (sy < 0 || sy >= kH) continue;
    for (int x = 0; x < kW; ++x) {
      const int sx = x - dx;
      if (sx < 0 || sx >= kW) continue;
      std::copy_n(&f[(size_t(sy) * kW + size_t(sx)) * 3], 3, &out[(size_t(y) * kW + size_t(x)) * 3]);
    }
  }
  return out;
}

class EffE2e : public ::testing::Test {
 protected:
  void SetUp() override { ProbeCpu(); }
  // Packs the game (pictures written by the test) with this story and runs it.
  void Run(const std::string& story, int turns) {
    WriteTextFile(src_ / "system.txt", "title = 画面効果\nresolution = 640x480\n");
    std::filesystem::create_directories(src_ / "scripts/system");
    std::filesystem::create_directories(src_ / "scripts/story");
    WriteTextFile(src_ / "scripts/system/0000.txt", "%LoadAdvScript(0);\n");
    WriteTextFile(src_ / "scripts/story/0000.txt", story);
    PackFixture(src_.path(), game_.path());
    auto r = RunProgram({VNRT_RUN_PATH, "--turns", std::to_string(turns), "--frames", frames_.path(), "--every", "1",
                         game_.path()});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err.find("messagebox"), std::string::npos) << r.err;
    for (int t = 1; t <= turns; ++t) {
      frames_of_.push_back(ReadFrame(frames_.path(), t));
      ASSERT_EQ(size_t(kW) * kH * 3, frames_of_.back().size()) << t;
    }
  }
  void Picture(const std::string& folder, int n, const Bytes& rgb) {
    std::filesystem::create_directories(src_ / ("pictures/" + folder));
    ASSERT_TRUE(WritePngRgb(src_ / ("pictures/" + folder + "/" + std::to_string(n) + ".png"), kW, kH, rgb.data()));
  }
  void RgbaPicture(const std::string& folder, int n, int w, int h, const std::vector<uint8_t>& rgba) {
    std::filesystem::create_directories(src_ / ("pictures/" + folder));
    ASSERT_TRUE(WritePngRgba(src_ / ("pictures/" + folder + "/" + std::to_string(n) + ".png"), w, h, rgba.data()));
  }
  void RulePicture() {
    Bytes rule(size_t(kW) * kH * 3);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) std::fill_n(&rule[(size_t(y) * kW + size_t(x)) * 3], 3, RuleAt(x));
    Picture("data07", 0, rule);
  }
  // Frame t, 1-based.
  const Bytes& Frame(int t) const { return frames_of_[size_t(t - 1)]; }
  int Turns() const { return int(frames_of_.size()); }

  TempDir src_, game_, frames_;
  std::vector<Bytes> frames_of_;
};

}  // namespace

TEST_F(EffE2e, ShakesCycleAndTheNegativeIsExact) {
  const Bytes bg = Patterned(1);
  Picture("data00", 0, bg);
  Run("%SetBackGround(0,0);\n%SetWait(150,0);\n%SetEffect(0,1,600);\n%SetWait(100,0);\n%SetEffect(0,2,600);\n"
      "%SetWait(100,0);\n%SetEffect(2,1,600);\n%SetWait(100,0);\n%SetEffect(3,0,300);\n%SetWait(200,0);\n",
      110);
  // What each frame did to the background blended over the frame before it.
  enum Kind { kNone, kDown8, kUp8, kDown16, kUp16, kFour0, kFour1, kFour2, kFour3, kNegative, kOther };
  std::vector<Kind> kinds(size_t(Turns() + 1), kOther);
  for (int t = 2; t <= Turns(); ++t) {
    const Bytes base = Blend(Frame(t - 1), bg, 255);
    const Bytes& f = Frame(t);
    Kind k = kOther;
    if (f == base) {
      k = kNone;
    } else if (f == Shifted(base, 0, 8)) {
      k = kDown8;
    } else if (f == Shifted(base, 0, -8)) {
      k = kUp8;
    } else if (f == Shifted(base, 0, 16)) {
      k = kDown16;
    } else if (f == Shifted(base, 0, -16)) {
      k = kUp16;
    } else {
      // Four-way: 0 up and right, 1 down and right, 2 up and left, 3 down and left.
      const int moves[4][2] = {{8, -8}, {8, 8}, {-8, -8}, {-8, 8}};
      for (int q = 0; q < 4 && k == kOther; ++q)
        if (f == Shifted(base, moves[q][0], moves[q][1])) k = Kind(kFour0 + q);
      if (k == kOther) {
        Bytes negative = base;
        for (uint8_t& v : negative) v = uint8_t(255 - v);
        if (f == negative) k = kNegative;
      }
    }
    kinds[size_t(t)] = k;
  }
  for (int t = 2; t <= Turns(); ++t) ASSERT_NE(kOther, kinds[size_t(t)]) << "turn " << t;
  const auto first = [&](Kind k) {
    for (int t = 2; t <= Turns(); ++t)
      if (kinds[size_t(t)] == k) return t;
    return 0;
  };
  const auto last_of = [&](std::initializer_list<Kind> ks) {
    int last = 0;
    for (int t = 2; t <= Turns(); ++t)
      if (std::find(ks.begin(), ks.end(), kinds[size_t(t)]) != ks.end()) last = t;
    return last;
  };
  // Amplitude 8: down, unmoved, up, unmoved.
  const int v8 = first(kDown8), v8_end = last_of({kDown8, kUp8});
  ASSERT_GT(v8, 0);
  EXPECT_GE(v8_end - v8, 12);
  const Kind cycle8[] = {kDown8, kNone, kUp8, kNone};
  for (int t = v8; t <= v8_end; ++t) EXPECT_EQ(cycle8[(t - v8) % 4], kinds[size_t(t)]) << t;
  // Amplitude 16: down, unmoved, up.
  const int v16 = first(kDown16), v16_end = last_of({kDown16, kUp16});
  ASSERT_GT(v16, v8_end);
  EXPECT_GE(v16_end - v16, 12);
  const Kind cycle16[] = {kDown16, kNone, kUp16};
  for (int t = v16; t <= v16_end; ++t) EXPECT_EQ(cycle16[(t - v16) % 3], kinds[size_t(t)]) << t;
  // Four-way: every frame moved, never twice the same way in a row.
  const int f0 = last_of({kDown16, kUp16}) + 1;
  int four = 0;
  for (int t = f0 + 1; t <= Turns(); ++t) {
    const Kind k = kinds[size_t(t)], before = kinds[size_t(t - 1)];
    if (k >= kFour0 && k <= kFour3) {
      ++four;
      if (before >= kFour0 && before <= kFour3) {
        EXPECT_NE(k, before) << t;
      }
    }
  }
  EXPECT_GE(four, 12);
  // The negative for its duration.
  int negative = 0;
  for (int t = 2; t <= Turns(); ++t) negative += kinds[size_t(t)] == kNegative;
  EXPECT_GE(negative, 6);
  EXPECT_EQ(kNone, kinds[size_t(Turns())]);
}

TEST_F(EffE2e, PatternFadeOfKind8Wipes33FramesThenShowsThePictureWhole) {
  const Bytes bg = Patterned(2), next = Solid(20, 200, 120);
  Picture("data00", 0, bg);
  Picture("data00", 1, next);
  RulePicture();
  Run("%SetBackGround(0,0);\n%SetWait(150,0);\n%EffectFadeOut(1,0,15,4);\n%SetWait(300,0);\n", 70);
  // The mask of wipe k: min(rule - level, 255) where the rule is >= the level.
  const auto wiped = [&](const Bytes& before, int k) {
    Bytes f = Blend(before, bg, 255);
    const int level = 255 - 15 * k;
    Bytes mask(f.size(), 0);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const int rule = RuleAt(x);
        if (rule >= level) std::fill_n(&mask[(size_t(y) * kW + size_t(x)) * 3], 3, uint8_t(std::min(rule - level, 255)));
      }
    BlendSpanMaskedReference(f.data(), next.data(), mask.data(), int(f.size()), 255);
    return f;
  };
  int start = 0;
  for (int t = 2; t <= Turns() && start == 0; ++t)
    if (Frame(t) == wiped(Frame(t - 1), 1)) start = t;
  ASSERT_GT(start, 0);
  ASSERT_LE(start + 34, Turns());
  for (int k = 2; k <= 33; ++k) ASSERT_EQ(Frame(start + k - 1), wiped(Frame(start + k - 2), k)) << "wipe " << k;
  // The 34th: the picture whole through the black screen fade.
  const int t34 = start + 33;
  EXPECT_EQ(Frame(t34), Blend(Blend(Frame(t34 - 1), bg, 255), next, 255));
  EXPECT_EQ(Frame(t34 + 1), Blend(Blend(Frame(t34), bg, 255), next, 255));
}

TEST_F(EffE2e, ASlideOfKind1BringsTheNewPictureInFromTheRight) {
  const Bytes old_picture = Patterned(3), new_picture = Patterned(4);
  Picture("data00", 0, old_picture);
  Picture("data00", 1, new_picture);
  Run("%SetBackGround(0,0);\n%SetWait(150,0);\n%ScrollBackGround(1,0,32);\n%SetWait(300,0);\n", 50);
  // Frame k of the slide: the old picture from column 32k at the left, the new one's first
  // 32k columns at the right, both blended at 255 over the frame before.
  const auto slid = [&](const Bytes& before, int k) {
    Bytes want(before.size());
    const int shown = 32 * k;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const size_t at = (size_t(y) * kW + size_t(x)) * 3;
        const size_t from =
            x < kW - shown ? (size_t(y) * kW + size_t(x + shown)) * 3 : (size_t(y) * kW + size_t(x - (kW - shown))) * 3;
        const Bytes& src = x < kW - shown ? old_picture : new_picture;
        for (int c = 0; c < 3; ++c) want[at + size_t(c)] = BlendStep(before[at + size_t(c)], src[from + size_t(c)], 255);
      }
    return want;
  };
  int start = 0;
  for (int t = 2; t <= Turns() && start == 0; ++t)
    if (Frame(t) == slid(Frame(t - 1), 1)) start = t;
  ASSERT_GT(start, 0);
  ASSERT_LE(start + 20, Turns());
  for (int k = 2; k <= 19; ++k) ASSERT_EQ(Frame(start + k - 1), slid(Frame(start + k - 2), k)) << "frame " << k;
  // The 20th reaches the edge: the new picture whole.
  EXPECT_EQ(Frame(start + 19), Blend(Frame(start + 18), new_picture, 255));
}

TEST_F(EffE2e, ASlideshowCrossFadesAtTheLevelOfItsTurn) {
  const Bytes a = Patterned(5), b = Patterned(6);
  Picture("data00", 0, a);
  Picture("data00", 1, b);
  // Pictures 1 and 0 in turn, a hold of 2000 ms, speed 3 (rate 4500).
  Run("%SetBackGround(0,0);\n%ScreenBackGround(1,2,0,0,3);\n%SetWait(4000,0);\n", 95);
  const auto faded = [&](const Bytes& before, int level) { return Blend(Blend(before, a, 255), b, level); };
  // The change starts at an unknown turn t0; frame t0 + k is at level trunc(33 k x 0.45).
  // The picture is decoded on a thread of its own: the frames match from the turn it is
  // there, at least the last four before the level passes 255.
  int t0 = 0;
  for (int c = 50; c < 80 && t0 == 0; ++c) {
    int k = 16;
    while (k >= 1 && Frame(c + k) == faded(Frame(c + k - 1), LevelAt(33 * k, 4500))) --k;
    if (k <= 12) t0 = c;
  }
  ASSERT_GT(t0, 0) << "no cross-fade of rate 4500 found";
  // Held at 255 once it would pass it.
  EXPECT_EQ(Frame(t0 + 20), faded(Frame(t0 + 19), 255));
}

TEST_F(EffE2e, ObjectPartsAtEachDepthAndALoopingSlot) {
  Picture("data00", 0, Solid(30, 40, 50));
  // The parts sheet (data01 picture 1): four opaque 16 x 8 pieces with red 10, 60, 110, 160.
  std::vector<uint8_t> sheet(size_t(kW) * kH * 4, 0);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 64; ++x) {
      uint8_t* p = &sheet[(size_t(y) * kW + size_t(x)) * 4];
      p[0] = uint8_t(10 + 50 * (x / 16));
      p[3] = 255;
    }
  RgbaPicture("data01", 1, kW, kH, sheet);
  for (int i = 0; i < 3; ++i) {
    std::vector<uint8_t> part(size_t(16) * 8 * 4);
    for (size_t k = 0; k < part.size(); k += 4) part[k] = uint8_t(200 + 10 * i), part[k + 3] = 255;
    RgbaPicture("data05", i, 16, 8, part);
  }
  std::filesystem::create_directories(src_ / "definitions");
  WriteTextFile(src_ / "definitions/0000.txt",
                "Slot frames.\n%SetFrame(300,300,16,8,0,0,100,0);\n%SetFrame(300,300,16,8,16,0,100,1);\n"
                "%SetFrame(300,300,16,8,32,0,100,2);\n%SetFrame(300,300,16,8,48,0,100,3);\n$");
  // A minus sign takes the place of the comma before it.
  Run("%SetBuffer(1);\n%SetBackGround(0,0);\n%LoadAnimeFile(0,0,3);\n%StartAnime(0,1,0);\n"
      "%SetObjParts(0,632-4,16,8,0,0,3,0,0);\n%SetWait(200,0);\n"
      "%SetObjParts(1,100,100,16,8,0,0,0,0,1);\n%SetWait(200,0);\n"
      "%SetObjParts(2,200,100,16,8,0,0,0,0,2);\n%SetWait(200,0);\n"
      "%MoveObjParts(264,100,16,0);\n%EraseObjParts(0);\n%SetWait(300,0);\n",
      90);
  const auto red = [&](int t, int x, int y) { return Frame(t)[(size_t(y) * kW + size_t(x)) * 3]; };
  // Under the parts: the background blended at 255 over the frame before.
  const auto base = [&](int t, int x, int y) { return BlendStep(red(t - 1, x, y), 30, 255); };
  const auto part = [&](int t, int x, int y, uint8_t s, int level) {
    const uint8_t d = base(t, x, y);
    return BlendStep(d, BlendStep(d, s, 255), level);
  };
  // The fade in at speed 3, clipped at the right and top edges: only columns 632-639 and
  // rows 0-3 show.
  int t0 = 0;
  for (int c = 1; c < 40 && t0 == 0; ++c) {
    bool ok = true;
    for (int k = 3; k <= 12 && ok; ++k) ok = red(c + k, 635, 1) == part(c + k, 635, 1, 200, LevelAt(33 * k, 4500));
    if (ok) t0 = c;
  }
  ASSERT_GT(t0, 0) << "no fade of the object part";
  const int shown = t0 + 20;
  EXPECT_EQ(part(shown, 639, 3, 200, 255), red(shown, 639, 3));
  EXPECT_EQ(base(shown, 631, 1), red(shown, 631, 1));
  EXPECT_EQ(base(shown, 635, 4), red(shown, 635, 4));
  // Depths 1 and 2, each at once; then the move of 16 pixels a turn and the erase.
  int depth1 = 0, depth2 = 0, moved = 0, erased = 0;
  for (int t = shown; t <= Turns(); ++t) {
    if (!depth1 && red(t, 104, 102) == part(t, 104, 102, 210, 255)) depth1 = t;
    if (!depth2 && red(t, 204, 102) == part(t, 204, 102, 220, 255)) depth2 = t;
    if (depth2 && !moved && red(t, 250, 102) == part(t, 250, 102, 220, 255)) moved = t;
    if (moved && !erased && red(t, 250, 102) == base(t, 250, 102)) erased = t;
  }
  ASSERT_GT(depth1, 0);
  ASSERT_GT(depth2, depth1);
  EXPECT_EQ(base(depth2, 104, 102), red(depth2, 104, 102));
  ASSERT_GT(moved, depth2);
  // At 16 pixels a turn from 200 the part is at 248 on the third turn; on the fourth it
  // arrives, and the erase of the same turn takes it away.
  EXPECT_EQ(base(moved, 204, 102), red(moved, 204, 102));
  EXPECT_GT(erased, moved);
  EXPECT_EQ(1, erased - moved);
  // The slot loops its four pieces: 0, 1, 2, 3, 0 ...
  std::vector<int> pieces;
  for (int t = 2; t <= Turns(); ++t) {
    int piece = -1;
    for (int k = 0; k < 4; ++k)
      if (red(t, 304, 302) == part(t, 304, 302, uint8_t(10 + 50 * k), 255)) piece = k;
    // Nothing before the slot starts; from then on a piece on every frame.
    if (pieces.empty() && piece < 0) continue;
    ASSERT_GE(piece, 0) << "turn " << t;
    if (pieces.empty() || pieces.back() != piece) pieces.push_back(piece);
  }
  ASSERT_GE(pieces.size(), size_t(10));
  for (size_t i = 0; i < pieces.size(); ++i) EXPECT_EQ(int(i % 4), pieces[i]) << i;
}
