// The composite layers, the slot movement and tracks, the base and face characters and
// the run-length archives.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/blend.h"
#include "core/game_state.h"
#include "core/image_archive.h"
#include "core/screen_buffers.h"
#include "platform/clock.h"
#include "platform/system.h"
#include "scene/characters.h"
#include "scene/rle_archive.h"
#include "scene/transition.h"
#include "tests/scene/scene_fixture.h"
#include "tests/test_util.h"

namespace {

class SceneCharacters : public ::testing::Test {
 protected:
  SceneCharacters() : scene_(1024, 768), read_(ArchiveReadBufferSize()) { ArchiveReadBuffer = read_.data(); }
  ~SceneCharacters() override {
    ResetEngineForTest();
    ArchiveReadBuffer = nullptr;
  }
  SceneFixture scene_;
  std::vector<uint8_t> read_;
};

// One row of the movement table: the slot record and its target before, the frames run,
// and what they hold after.
struct MoveCase {
  int32_t state;
  TransitionRecord r, m;
  int frames;
  int32_t x, y, width, height, source_x, source_y, r_state, m_state;
  bool finished;
};

TEST_F(SceneCharacters, MovementStatesStepAndFinish) {
  // R: X, Y, Width, Height, SourceX, SourceY, Level, Id, State; M likewise, Rate = step.
  const MoveCase cases[] = {
      // Grows from the right edge of the picture, then slides right to the target.
      {1, {0, 5, 100, 7, 0, 50, 255, 1, 1, 0}, {30, 5, 60, 7, 40, 50, 255, 0, 1, 16}, 3, 0, 5, 52, 7, 40, 50, 1, 2,
       false},
      {2, {16, 5, 60, 7, 40, 50, 255, 1, 1, 0}, {30, 5, 60, 7, 40, 50, 255, 0, 2, 16}, 1, 30, 5, 60, 7, 40, 50, 1, 0,
       true},
      {4, {10, 0, 0, 0, 40, 0, 255, 1, 1, 0}, {}, 1, 0, 0, 0, 0, 40, 0, 1, 8, false},
      {8, {0, 0, 0, 0, 10, 0, 255, 1, 1, 0}, {}, 1, 0, 0, 16, 0, -6, 0, 0, 0, true},
      {16, {800, 0, 0, 0, 0, 0, 255, 1, 1, 0}, {600, 0, 0, 0, 40, 0, 255, 0, 16, 0}, 3, 752, 0, 0, 0, 40, 0, 1, 32,
       false},
      {32, {610, 0, 0, 0, 40, 0, 255, 1, 1, 0}, {600, 0, 3, 4, 40, 9, 255, 0, 32, 0}, 1, 600, 0, 3, 4, 40, 9, 1, 0,
       true},
      // At the right screen edge it is held there, then shrinks out.
      {64, {1000, 0, 0, 0, 40, 0, 255, 1, 1, 0}, {}, 1, 984, 0, 0, 0, 40, 0, 1, 128, false},
      {128, {1000, 0, 0, 0, 20, 0, 255, 1, 1, 0}, {}, 2, 1032, 0, 0, 0, -12, 0, 0, 0, true},
      {256, {0, 600, 0, 0, 0, 0, 255, 1, 1, 0}, {0, 500, 0, 0, 0, 20, 255, 0, 256, 16}, 2, 0, 500, 0, 0, 0, 20, 1, 0,
       true},
      {1024, {0, 500, 0, 0, 0, 10, 255, 1, 1, 0}, {}, 1, 0, 516, 0, 0, 0, -6, 0, 0, true},
      {4096, {0, 0, 0, 600, 0, 0, 255, 1, 0x8000, 0}, {0, 0, 0, 0, 0, 20, 255, 0, 4096, 16}, 2, 0, 0, 0, 0, 0, 20, 1,
       0, true},
      {0x4000, {0, 0, 0, 0, 0, 10, 255, 1, 0x8000, 0}, {}, 1, 0, 0, 0, 16, 0, -6, 0, 0, true},
      // Any other state does nothing.
      {3, {1, 2, 3, 4, 5, 6, 255, 1, 1, 0}, {}, 4, 1, 2, 3, 4, 5, 6, 1, 3, false},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.state);
    SceneFixture::ClearRecords();
    TransitionRecord& r = Rec(kRecCharacterSlot1);
    TransitionRecord& m = Overlay(kOvlMoveTarget0 + 1);
    r = c.r;
    m = c.m;
    m.State = c.state;
    m.Rate = 16;
    CurrentTransition = kCharacterMoveTransition;
    for (int i = 0; i < c.frames; ++i) MoveCharacterLayers();
    EXPECT_EQ(r.X, c.x);
    EXPECT_EQ(r.Y, c.y);
    EXPECT_EQ(r.Width, c.width);
    EXPECT_EQ(r.Height, c.height);
    EXPECT_EQ(r.SourceX, c.source_x);
    EXPECT_EQ(r.SourceY, c.source_y);
    EXPECT_EQ(r.State, c.r_state);
    EXPECT_EQ(m.State, c.m_state);
    EXPECT_EQ(CurrentTransition, c.finished ? 0 : kCharacterMoveTransition);
    EXPECT_EQ(ScriptRuns, c.finished ? 1 : 0);
  }
}

TEST_F(SceneCharacters, ZeroedDelayTableStartsTheNextBlinkOnTheFrameAfter) {
  ASSERT_TRUE(AllocCharacterLayers());
  TransitionRecord& layer = Rec(kRecCharacterLayer0 + 1);
  TransitionRecord& face = Rec(kRecCharacterFace0 + 1);
  layer.State = 1;
  face.State = 1;
  face.Level = 2;  // frames a blink image
  face.Rate = 3;   // images a blink
  BlinkCounters[1] = BlinkCounterRecord{63, 0, 0, 0, 0};
  std::vector<int32_t> states;
  for (int frame = 0; frame < 12; ++frame) {
    DrawCharacterLayers(FrameBuffer);
    states.push_back(BlinkCounters[1].BlinkState);
  }
  // Waiting one frame, then 2 images of 2 frames; the next blink starts the frame after.
  EXPECT_EQ(states, (std::vector<int32_t>{1, 1, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1}));
  EXPECT_EQ(BlinkCounters[1].Phase, 2);
  // A layer fading in (State 2) counts nothing.
  layer.State = 2;
  const BlinkCounterRecord before = BlinkCounters[1];
  DrawCharacterLayers(FrameBuffer);
  EXPECT_EQ(std::memcmp(&before, &BlinkCounters[1], sizeof before), 0);
}

TEST_F(SceneCharacters, BodyDrawsThroughTheBiasedBlendAtLevelPlusOne) {
  ASSERT_TRUE(AllocCharacterLayers());
  auto& b = CharacterLayerBuffers;
  const size_t bytes = SceneFixture::FrameBytes();
  SceneFixture::Pattern(b.BodyColor[0], bytes, 7, 3);
  SceneFixture::Pattern(b.BodyAlpha[0], bytes, 13, 1);
  SceneFixture::Pattern(FrameBuffer, bytes, 5, 9);
  std::vector<uint8_t> expect(FrameBuffer, FrameBuffer + bytes);
  TransitionRecord& layer = Rec(kRecCharacterLayer0);
  layer = TransitionRecord{100, 50, 16, 8, 64, 3, 120, 1, 1, 0};
  ASSERT_TRUE(DrawCharacterLayers(FrameBuffer));
  for (int r = 0; r < 3; ++r)
    BlendSpanMaskedBiasedReference(expect.data() + PixelOffset(100, 50 + r), b.BodyColor[0] + PixelOffset(16, 8 + r),
                                   b.BodyAlpha[0] + PixelOffset(16, 8 + r), 64 * 3, 121);
  EXPECT_EQ(std::memcmp(expect.data(), FrameBuffer, bytes), 0);
  // Level 0 draws nothing; a piece past the screen is cut at its edges.
  layer.Level = 0;
  DrawCharacterLayers(FrameBuffer);
  EXPECT_EQ(std::memcmp(expect.data(), FrameBuffer, bytes), 0);
  layer = TransitionRecord{1000, 766, 0, 0, 64, 40, 255, 1, 1, 0};
  DrawCharacterLayers(FrameBuffer);
  FreeCharacterLayers();
  EXPECT_FALSE(DrawCharacterLayers(FrameBuffer));
}

TEST_F(SceneCharacters, BodyCrossFadeAtRate1593) {
  ASSERT_TRUE(AllocCharacterLayers());
  TransitionRecord& layer = Rec(kRecCharacterLayer0 + 2);
  TransitionRecord& work = Rec(kRecWorkBody);
  TransitionRecord& work_face = Rec(kRecWorkFace);
  layer.State = 1;
  layer.Level = 255;
  work = TransitionRecord{4, 5, 6, 7, 8, 9, 0, 77, 2, 1593};
  work_face = TransitionRecord{1, 2, 3, 4, 5, 6, 0, 2, 0x10, 0};
  TransitionStartTime = NowMs();
  struct Step {
    int ms;
    int32_t work_level, layer_level;
  };
  // t = trunc(ms x 0.1593): 100 -> 15, 900 -> 143, 1601 -> 255, 2404 -> 382.
  for (const Step s : {Step{100, 15, 255}, Step{900, 143, 240}, Step{1601, 255, 128}, Step{2404, 255, 1}}) {
    SetVirtualClock(TransitionStartTime + uint32_t(s.ms));
    StepCharacterCrossFades();
    EXPECT_EQ(work.Level, s.work_level) << s.ms;
    EXPECT_EQ(layer.Level, s.layer_level) << s.ms;
  }
  // t = 385 (2417 ms): the new body and face take the layer.
  SetVirtualClock(TransitionStartTime + 2417);
  StepCharacterCrossFades();
  EXPECT_EQ(work.State, 0);
  EXPECT_EQ(work_face.State, 0);
  EXPECT_EQ(layer.State, 1);
  EXPECT_EQ(layer.Level, 255);
  EXPECT_EQ(layer.X, 4);
  EXPECT_EQ(layer.SourceY, 9);
  EXPECT_EQ(Rec(kRecCharacterFace0 + 2).State, 1);
  EXPECT_EQ(Rec(kRecCharacterFace0 + 2).X, 1);
  EXPECT_EQ(ScriptRuns, 1);
}

TEST_F(SceneCharacters, FaceOnlyChangeEndsAt256) {
  ASSERT_TRUE(AllocCharacterLayers());
  TransitionRecord& work_face = Rec(kRecWorkFace);
  work_face = TransitionRecord{1, 2, 3, 4, 5, 6, 0, kRecCharacterFace0 + 1, 2 | 0x10, 2800};
  TransitionStartTime = NowMs();
  SetVirtualClock(TransitionStartTime + 500);
  StepCharacterCrossFades();
  EXPECT_EQ(work_face.Level, 140);
  SetVirtualClock(TransitionStartTime + 915);
  StepCharacterCrossFades();
  EXPECT_EQ(work_face.State, 0);
  EXPECT_EQ(Rec(kRecCharacterFace0 + 1).State, 1);
  EXPECT_EQ(Rec(kRecCharacterFace0 + 1).SourceY, 6);
  EXPECT_EQ(ScriptRuns, 1);
}

TEST_F(SceneCharacters, OncePlayedTrackOfThreeFramesAndTwoTicksEndsOnTheSixthFrame) {
  TransitionRecord& slot = Rec(kRecCharacterSlot0);
  slot.State = 0x2000;
  slot.Rate = 0;
  for (int f = 0; f < 3; ++f) {
    const int32_t args[9] = {5 + f, f, 2, 10 * f, 1, 2, 3, 4, 5};
    SetCharaAnimeFrame(0, args);
  }
  SetCharaAnimeFrameCount(3, 0);
  for (int frame = 1; frame <= 6; ++frame) {
    EXPECT_EQ(ScriptRuns, 0) << frame;
    StepCharaAnime(slot, 0, nullptr, nullptr);
    if (frame == 5) {
      EXPECT_EQ(slot.X, 20);
    }
  }
  EXPECT_EQ(ScriptRuns, 1);
  EXPECT_EQ(slot.State, 0x60000);
  EXPECT_EQ(CharaAnimeCurrentFrame[0].Image, 7);
  // A loop wraps to frame 0; a click sets the last frame.
  slot.State = 0x4000;
  slot.Rate = 2;
  StepCharaAnime(slot, 0, nullptr, nullptr);
  StepCharaAnime(slot, 0, nullptr, nullptr);
  EXPECT_EQ(slot.Rate, 0);
  GetCharaAnimeLastFrame(0, kRecCharacterSlot0);
  EXPECT_EQ(slot.Rate, 2);
  // Out-of-range tracks, frames and counts change nothing.
  const int32_t bad[9] = {1, 128, 2, 0, 0, 0, 0, 0, 0};
  SetCharaAnimeFrame(0, bad);
  SetCharaAnimeFrame(3, bad);
  SetCharaAnimeFrameCount(129, 0);
  EXPECT_EQ(CharaAnimeTrack[0].FrameCount, 3);
}

TEST_F(SceneCharacters, TrackStateIs48BytesInTrackOrder) {
  for (int t = 0; t < 3; ++t) CharaAnimeTrack[t] = CharaAnimeTrackRecord{t + 1, 3, 4 * t, -t, {}};
  std::FILE* f = std::tmpfile();
  ASSERT_TRUE(f);
  ASSERT_TRUE(SaveCharaAnimeState(f));
  EXPECT_EQ(std::ftell(f), 48);
  int32_t words[12];
  std::rewind(f);
  ASSERT_EQ(std::fread(words, 1, 48, f), 48u);
  EXPECT_EQ(words[4], 2);
  EXPECT_EQ(words[10], 8);
  for (auto& t : CharaAnimeTrack) t = CharaAnimeTrackRecord{};
  std::rewind(f);
  ASSERT_TRUE(LoadCharaAnimeState(f));
  EXPECT_EQ(CharaAnimeTrack[2].Spare, -2);
  EXPECT_EQ(CharaAnimeTrack[1].TicksPerFrame, 4);
  EXPECT_FALSE(LoadCharaAnimeState(f));  // at its end: short
  std::fclose(f);
}

TEST_F(SceneCharacters, RandomizeBlinkTakesBit0x10) {
  EXPECT_FALSE(RandomizeBlink());
  ASSERT_TRUE(AllocCharacterLayers());
  Rec(kRecCharacterLayer0).State = 0x11;
  EXPECT_TRUE(RandomizeBlink());
  EXPECT_EQ(Rec(kRecCharacterLayer0).State, 1);
  EXPECT_GE(Rec(kRecCharacterFace0).State, 0);
  EXPECT_LT(Rec(kRecCharacterFace0).State, 60);
}

// A run-length archive: its index of `entries` + 1 records, then the entries.
std::string RleArchive(const std::vector<std::string>& entries, bool capitals = false) {
  std::string index, body;
  size_t offset = 16 * (entries.size() + 1);
  auto record = [&](size_t o) {
    char digits[9];
    std::snprintf(digits, sizeof digits, capitals ? "%08zX" : "%08zx", o);
    index += std::string(8, ' ') + digits;
  };
  for (const std::string& e : entries) {
    record(offset);
    offset += e.size();
    body += e;
  }
  record(offset);
  return index + body;
}

std::string RunBytes(uint8_t b, uint8_t g, uint8_t r, uint8_t a) { return std::string{char(b), char(g), char(r), char(a)}; }

TEST_F(SceneCharacters, RleArchiveEntries) {
  // Group: bit 0 a run of 0x0100 + 1 pixels, bit 1 one pixel.
  const std::string long_run = std::string{char(0x01)} + RunBytes(1, 2, 3, 200) + std::string("\x01\x00", 2) + RunBytes(9, 8, 7, 6);
  const std::string archive = RleArchive({RunBytes(0, 0, 0, 0), long_run});
  const auto* file = reinterpret_cast<const uint8_t*>(archive.data());
  std::vector<uint8_t> colour(300 * 3, 0xAA), alpha(300 * 3, 0xAA);
  EXPECT_EQ(DecodeRleArchiveEntry(file, archive.size(), 1, colour.data(), alpha.data(), 300), 258u);
  EXPECT_EQ(colour[256 * 3 + 2], 3);
  EXPECT_EQ(alpha[256 * 3 + 1], 200);
  EXPECT_EQ(colour[257 * 3], 9);
  EXPECT_EQ(alpha[257 * 3 + 2], 6);
  // The entry ended early: the rest stays zero.
  EXPECT_EQ(colour[258 * 3], 0);
  EXPECT_EQ(alpha[299 * 3 + 2], 0);
  // Entries past the index or the file, and a negative one, leave zeros.
  for (int entry : {2, 7, -1}) {
    std::fill(colour.begin(), colour.end(), 0xAA);
    EXPECT_EQ(DecodeRleArchiveEntry(file, archive.size(), entry, colour.data(), alpha.data(), 300), 0u);
    EXPECT_EQ(colour[0], 0);
  }
  // Capital hex digits give other offsets: entry 1 (at 0x30 + 5) is not found there.
  const std::string caps = RleArchive({std::string(10, '\0'), long_run}, true);
  const uint8_t digits[8] = {'0', '0', '0', '0', '0', '0', '2', 'A'};
  EXPECT_EQ(HexDirectoryOffset(digits), 49u);
  DecodeRleArchiveEntry(reinterpret_cast<const uint8_t*>(caps.data()), caps.size(), 1, colour.data(), alpha.data(),
                        300);
  EXPECT_NE(colour[256 * 3 + 2], 3);
}

TEST_F(SceneCharacters, RleArchiveFilesAndBaseFaceCharacters) {
  TempDir dir;
  ScopedWorkingFolder in(dir.path());
  // An 8 x 3 base of grey with full alpha, and an 8 x 1 face of white at half alpha.
  const std::string base = std::string{char(0x01)} + RunBytes(50, 50, 50, 255) + std::string{char(0), char(23)};
  const std::string face = std::string{char(0x01)} + RunBytes(250, 250, 250, 128) + std::string{char(0), char(7)};
  WriteTextFile(dir / "chara.odn", RleArchive({base, face}));
  EnableBaseFaceCharacters();
  ASSERT_TRUE(LoadBaseFaceCharacter(0, 1, 8, 3, "CHARA.ODN"));
  ASSERT_TRUE(LoadBaseFaceCharacter(1, 5, 8, 1, "chara.odn"));
  ComposeFaceOnBase(1, 0, 1);
  const BaseFaceEntryRecord& e = BaseFaceTable[1];
  ASSERT_EQ(e.Width, 8);
  // Face row 0 onto base row 1 from the top (buffer row 1); the alpha stays.
  uint8_t expect[24];
  std::memset(expect, 50, sizeof expect);
  uint8_t f[24], m[24];
  std::memset(f, 250, sizeof f);
  std::memset(m, 128, sizeof m);
  BlendSpanMaskedReference(expect, f, m, 24, 255);
  EXPECT_EQ(std::memcmp(e.Color + 24, expect, 24), 0);
  EXPECT_EQ(e.Color[0], 50);
  EXPECT_EQ(e.Alpha[24], 255);
  // A base of height 3 draws 2 rows, at screen rows Y + 1 and Y + 2.
  TransitionRecord& r = Rec(kRecCharacterLayer0 + 1);
  r.State = 1;
  r.Level = 255;
  r.X = 16;
  r.Y = 100;
  std::memset(FrameBuffer, 0, SceneFixture::FrameBytes());
  EXPECT_TRUE(DrawBaseFaceCharacters(FrameBuffer));
  EXPECT_EQ(SceneFixture::Pixel(FrameBuffer, 16, 100), 0);
  uint8_t row0[24] = {}, row1[24] = {};
  BlendSpanMaskedReference(row0, e.Color + 48, e.Alpha + 48, 24, 255);
  BlendSpanMaskedReference(row1, e.Color + 24, e.Alpha + 24, 24, 255);
  EXPECT_EQ(SceneFixture::Pixel(FrameBuffer, 16, 101), row0[0]);
  EXPECT_EQ(SceneFixture::Pixel(FrameBuffer, 16, 102), row1[0]);
  EXPECT_EQ(SceneFixture::Pixel(FrameBuffer, 16, 103), 0);
  // Sizes outside 1..4096 load nothing; a missing archive is the fatal error.
  ASSERT_TRUE(LoadBaseFaceCharacter(0, 2, 0, 3, "chara.odn"));
  ASSERT_TRUE(LoadBaseFaceCharacter(0, 2, 4097, 3, "chara.odn"));
  EXPECT_EQ(BaseFaceTable[2].Color, nullptr);
  LoadBaseFaceCharacter(0, 2, 8, 8, "nothing.odn");
  EXPECT_EQ(QuitRequested, 1);
  const auto boxes = TakeRecordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "エラーコード[0x18569501]");
}

}  // namespace
