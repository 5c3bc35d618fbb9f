// The save stream: hand-made byte images of both layouts read field by field, writer
// round trips, the pair form and the files the reader refuses.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/format_keys.h"
#include "input/save_stream.h"
#include "state/game_state.h"
#include "state/message.h"
#include "state/script_state.h"
#include "tests/scene/scene_fixture.h"

namespace {
// A byte image built from the layout's table of offsets, not by the writer.
class HandImage {
 public:
  explicit HandImage(bool slot) : slot_(slot), bytes_(slot ? 160830 : 13358, 0) {
    // Every masked field holds its mask, so an unset field reads as zero.
    Fill(0, 1, SaveMaskA);
    Fill(1, 100, SaveMaskA);
    Fill(101, 100, SaveMaskB);
    Fill(201, 1, SaveMaskA);
    Fill(204, 1, SaveMaskA);
    Fill(205, 30, SaveMaskA);
    Fill(237, 1, SaveMaskC);
    Fill(10950, 3, SaveMaskC);
    Fill(10955, 1, SaveMaskC);
    Fill(10957, 1, SaveMaskA);
    Fill(Tail(158430), 50, SaveMaskA);
    for (int w = 0; w < 6; ++w) Word(Tail(158850) + 4 * size_t(w), SaveMaskC);
  }
  // The slot offset of a field behind the thumbnail, moved for the quick layout.
  size_t Tail(size_t slot_offset) const { return slot_ ? slot_offset : slot_offset - 147472; }
  void Fill(size_t at, size_t n, uint8_t v) { std::memset(bytes_.data() + at, v, n); }
  void Byte(size_t at, uint8_t v) { bytes_[at] = v; }
  void Word(size_t at, int32_t v) { std::memcpy(bytes_.data() + at, &v, 4); }
  std::vector<uint8_t>& bytes() { return bytes_; }

 private:
  bool slot_;
  std::vector<uint8_t> bytes_;
};

class SaveStream : public testing::Test {
 protected:
  SceneFixture scene_{1024, 768};
};

TEST_F(SaveStream, HandMadeImagesReadFieldByField) {
  for (bool slot : {true, false}) {
    SCOPED_TRACE(slot ? "slot" : "quick");
    HandImage h(slot);
    h.Byte(0, 9 ^ SaveMaskA);
    h.Byte(1 + 7, 1 ^ SaveMaskA);
    h.Byte(101 + 3, 42 ^ SaveMaskB);
    h.Byte(201, 12 ^ SaveMaskA);
    h.Byte(202, 1);
    h.Byte(203, 45);  // 300
    h.Byte(205, 'T' ^ SaveMaskA);
    h.Byte(235, 0);
    h.Byte(236, 3);
    h.Byte(237, 5 ^ SaveMaskC);
    h.Word(238 + 28, 1);      // record 5's Id
    h.Word(278 + 32, 0x2000);  // record 3's State
    h.Word(398, 77);           // ButtonList[0].Value
    h.Byte(398 + 4, 1);
    h.Word(462 + 12, 2);       // AnimeObject 0 mode
    h.Word(6342 + 48 + 36, 9);  // MenuButtonTable[1].Value
    h.Word(8646 + 32, 4);      // ScreenObjectTable[0].Kind
    h.Byte(10950, 4 ^ SaveMaskC);
    h.Byte(10951, 2 ^ SaveMaskC);
    h.Byte(10952, 6 ^ SaveMaskC);
    h.Byte(10953, 0);
    h.Byte(10954, 17);
    h.Byte(10955, 33 ^ SaveMaskC);
    h.Byte(10956, 1);
    h.Byte(10957, (10 * 2 + 1) ^ SaveMaskA);
    if (slot) {
      const uint16_t date[8] = {2026, 12, 6, 19, 8, 30, 15, 250};
      std::memcpy(h.bytes().data() + 10958, date, 16);
      h.Byte(10974, 0xAB);  // thumbnail, skipped by the reader
    }
    h.Byte(h.Tail(158430), 'S' ^ SaveMaskA);
    h.Byte(h.Tail(158480), 0);
    h.Byte(h.Tail(158481), 12);
    h.Word(h.Tail(158482) + 8, 5);         // TempMovieRecord.KeptCount
    h.Byte(h.Tail(158526), 2);             // MovieBackgroundRecord.Kind
    h.Word(h.Tail(158526) + 96, 0x1234);   // its Sequence
    h.Word(h.Tail(158626) + 16 + 4, 7);    // track 1's frame count
    h.Word(h.Tail(158674) + 44, 3);        // RandomSeList.Count
    h.Word(h.Tail(158730) + 28, 11);       // record 23's Id
    h.Word(h.Tail(158770) + 32, 1);        // overlay 11's State
    h.Word(h.Tail(158810), 175);           // record 6's X
    h.Word(h.Tail(158850), 40 ^ SaveMaskC);  // overlay 2's X, masked
    h.Word(h.Tail(158850) + 28, 8);        // its Id, plain
    h.Word(h.Tail(158890) + 36, 21);       // MenuAnimeTable[0].Value
    h.Word(h.Tail(158938) + 40 + 28, 14);  // record 41's Id
    h.Word(h.Tail(159178) + 4, 2);         // blink frame count of layer 1
    h.Word(h.Tail(159214) + 8, 1);         // blink state of layer 2
    h.Byte(h.Tail(159238) + 64, 9);        // BlinkDelayTable[1][0]
    h.Word(h.Tail(159430), 63);            // blink phase of layer 0
    h.Word(h.Tail(159442), 1);             // font override
    h.Word(h.Tail(159442) + 8, 200);
    h.Word(h.Tail(159454) + 20, 6);        // background voice entry of slot 0
    h.Byte(h.Tail(159454) + 60, 'v');
    h.Word(h.Tail(159454) + 1356, 1);      // background voice 0 playing

    SaveImage s;
    ASSERT_TRUE(DecodeSaveImage(h.bytes().data(), h.bytes().size(), slot, &s));
    EXPECT_EQ(s.Mode, 9);
    EXPECT_EQ(s.Flags[7], 1);
    EXPECT_EQ(s.Flags[6], 0);
    EXPECT_EQ(s.Counts[3], 42);
    EXPECT_EQ(s.ScriptLow, 12);
    EXPECT_EQ(s.StatementCount, 300);
    EXPECT_EQ(s.ShortTitle[0], 'T');
    EXPECT_EQ(s.Background, 3);
    EXPECT_EQ(s.PartsSheet, 5);
    EXPECT_EQ(s.Window.Id, 1);
    EXPECT_EQ(s.Slot0.State, 0x2000);
    EXPECT_EQ(s.Buttons[0].Value, 77);
    EXPECT_EQ(s.Buttons[0].State, 1);
    EXPECT_EQ(s.Anime[0].Mode, 2);
    EXPECT_EQ(s.MenuButtons[1].Value, 9);
    EXPECT_EQ(s.ScreenObjects[0].Kind, 4);
    EXPECT_EQ(s.Bgm, 4);
    EXPECT_EQ(s.NamePlate, 2);
    EXPECT_EQ(s.AnimeSlotsId, 6);
    EXPECT_EQ(s.MessageIndex, 17);
    EXPECT_EQ(s.Voice, 33);
    EXPECT_EQ(s.VoiceFlag, 1);
    EXPECT_EQ(s.Bar, 21);
    if (slot) {
      EXPECT_EQ(s.Date.Year, 2026);
      EXPECT_EQ(s.Date.Day, 19);
      EXPECT_EQ(s.Date.Milliseconds, 250);
    }
    EXPECT_EQ(s.Title[0], 'S');
    EXPECT_EQ(s.ScriptNumber, 12);
    EXPECT_EQ(s.TempMovie.KeptCount, 5);
    EXPECT_EQ(s.MovieBackground.Kind, 2);
    EXPECT_EQ(s.MovieBackground.Sequence, 0x1234);
    EXPECT_EQ(s.AnimeHeads[1][1], 7);
    EXPECT_EQ(s.RandomSe.Count, 3);
    EXPECT_EQ(s.ObjectPart.Id, 11);
    EXPECT_EQ(s.CustomWindow.State, 1);
    EXPECT_EQ(s.Text.X, 175);
    EXPECT_EQ(s.FreeParts.X, 40);
    EXPECT_EQ(s.FreeParts.Id, 8);
    EXPECT_EQ(s.MenuAnime0.Value, 21);
    EXPECT_EQ(s.Layers[1].Id, 14);
    EXPECT_EQ(s.BlinkFrames[1], 2);
    EXPECT_EQ(s.BlinkStates[2], 1);
    EXPECT_EQ(s.BlinkDelays64[1][0], 9);
    EXPECT_EQ(s.BlinkPhases[0], 63);
    EXPECT_EQ(s.FontPosition[0], 1);
    EXPECT_EQ(s.FontPosition[2], 200);
    EXPECT_EQ(s.BackgroundSounds.BgcvEntry[0], 6);
    EXPECT_EQ(s.BackgroundSounds.BgcvFile[0][0], 'v');
    EXPECT_EQ(s.BackgroundSounds.BgcvPlaying[0], 1);
    // The writer gives the same bytes back (the thumbnail is the writer's own).
    std::vector<uint8_t> thumb(kThumbnailBytes, 0);
    thumb[0] = 0xAB;
    EXPECT_EQ(EncodeSaveImage(s, slot ? thumb.data() : nullptr), h.bytes());
  }
}

TEST_F(SaveStream, SizesAndTheTitleOffset) {
  SaveImage s;
  CaptureSaveImage(&s);
  std::vector<uint8_t> thumb(kThumbnailBytes, 0);
  const std::vector<uint8_t> slot = EncodeSaveImage(s, thumb.data());
  const std::vector<uint8_t> quick = EncodeSaveImage(s, nullptr);
  EXPECT_EQ(slot.size(), 160830u);
  EXPECT_EQ(quick.size(), 13358u);
  std::strcpy(SaveTitle, "Chapter");
  CaptureSaveImage(&s);
  for (const std::vector<uint8_t>& b : {EncodeSaveImage(s, thumb.data()), EncodeSaveImage(s, nullptr)})
    EXPECT_EQ(b[205] ^ SaveMaskA, 'C');
}

TEST_F(SaveStream, PairForm) {
  struct Case {
    int32_t value;
    uint8_t first, second;
    int32_t read_back;
  } cases[] = {{0, 0, 0, 0}, {300, 1, 45, 300}, {65279, 255, 254, 65279}};
  for (const Case& c : cases) {
    uint8_t b[2];
    EncodePair(c.value, b);
    EXPECT_EQ(b[0], c.first) << c.value;
    EXPECT_EQ(b[1], c.second) << c.value;
    EXPECT_EQ(DecodePair(b), c.read_back) << c.value;
  }
  // A value that does not fit is kept in range on writing: -1 as 0, 70000 as 65279.
  for (auto [value, expect] : {std::pair{-1, 0}, std::pair{70000, 65279}}) {
    StatementCount = value;
    SaveImage s;
    CaptureSaveImage(&s);
    const std::vector<uint8_t> b = EncodeSaveImage(s, nullptr);
    EXPECT_EQ(DecodePair(&b[202]), expect) << value;
  }
  // A negative background is 0xFF and its magnitude, read back as itself.
  Rec(kRecBackground).Id = -5;
  SaveImage s;
  CaptureSaveImage(&s);
  std::vector<uint8_t> b = EncodeSaveImage(s, nullptr);
  EXPECT_EQ(b[235], 0xFF);
  EXPECT_EQ(b[236], 5);
  ASSERT_TRUE(DecodeSaveImage(b.data(), b.size(), false, &s));
  EXPECT_EQ(s.Background, -5);
}

TEST_F(SaveStream, RoundTripOfTheLiveState) {
  GameMode = kModeWindowHidden;
  PreviousGameMode = kModeStory;
  FlagTable[3] = 1;
  CountTable[99] = 200;
  ScriptNumber = 300;
  StatementCount = 1234;
  MessageIndex = 9;
  Rec(kRecBackground).Id = 2;
  Rec(kRecWindowOption).State = 1;
  Rec(kRecWindow).State = 1;
  Overlay(kOvlFreeParts) = TransitionRecord{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  MessageHistory[0].VoiceNumber = 12;
  Rec(kRecButtonBar).Id = 20;
  Rec(kRecButtonBar).State = 1;
  SaveImage s;
  CaptureSaveImage(&s);
  EXPECT_EQ(s.Mode, kModeStory);  // the mode under the hidden window
  EXPECT_EQ(s.Window.State, 0x11);
  EXPECT_EQ(Rec(kRecWindow).State, 1);
  EXPECT_EQ(s.Bar, 41);
  EXPECT_EQ(s.VoiceFlag, 0);  // mode 5 is not the story
  for (bool slot : {true, false}) {
    std::vector<uint8_t> thumb(kThumbnailBytes, 7);
    const std::vector<uint8_t> b = EncodeSaveImage(s, slot ? thumb.data() : nullptr);
    SaveImage r;
    ASSERT_TRUE(DecodeSaveImage(b.data(), b.size(), slot, &r));
    if (!slot) r.Date = s.Date;
    EXPECT_EQ(0, std::memcmp(&r, &s, sizeof s));
  }
  // The fake point replaces the count and the movie sequence in the file only.
  FakePoint = FakePointRecord{77, 1, 0x99};
  MovieBackgroundRecord.Sequence = 5;
  CaptureSaveImage(&s);
  EXPECT_EQ(s.StatementCount, 77);
  EXPECT_EQ(s.MovieBackground.Sequence, 0x99);
  EXPECT_EQ(MovieBackgroundRecord.Sequence, 5);
}

TEST_F(SaveStream, TwoSavesOfOneStateAreIdentical) {
  ScriptNumber = 4;
  SaveImage a, b;
  CaptureSaveImage(&a);
  CaptureSaveImage(&b);
  EXPECT_EQ(EncodeSaveImage(a, nullptr), EncodeSaveImage(b, nullptr));
}

// Files of the wrong size and fields out of range are refused; texts are terminated.
TEST_F(SaveStream, BadFiles) {
  SaveImage good;
  CaptureSaveImage(&good);
  good.Mode = kModeStory;
  const std::vector<uint8_t> bytes = EncodeSaveImage(good, nullptr);
  SaveImage s;
  for (size_t size : {size_t(0), size_t(13357), size_t(13359), size_t(160830)})
    EXPECT_FALSE(DecodeSaveImage(std::vector<uint8_t>(size, 0).data(), size, false, &s)) << size;
  // Zero-filled: the mode byte reads as the mask itself, which is no mode.
  std::vector<uint8_t> zeros(13358, 0);
  ASSERT_TRUE(DecodeSaveImage(zeros.data(), zeros.size(), false, &s));
  EXPECT_NE(CheckSaveImage(&s), "");
  ASSERT_TRUE(DecodeSaveImage(bytes.data(), bytes.size(), false, &s));
  EXPECT_EQ(CheckSaveImage(&s), "");
  struct Case {
    const char* what;
    void (*spoil)(SaveImage&);
  } cases[] = {
      {"mode 70", [](SaveImage& i) { i.Mode = kModeConfirm; }},
      {"mode 200", [](SaveImage& i) { i.Mode = 200; }},
      {"animation frame", [](SaveImage& i) { i.Anime[2].Current = 32; }},
      {"last animation frame", [](SaveImage& i) { i.Anime[0].LastIndex = -1; }},
      {"track frames", [](SaveImage& i) { i.AnimeHeads[0][1] = 129; }},
      {"track frame of a slot", [](SaveImage& i) { i.Slot1.State = 0x2000; i.Slot1.Rate = 128; }},
      {"blink phase", [](SaveImage& i) { i.BlinkPhases[1] = 64; }},
      {"clip count", [](SaveImage& i) { i.MovieBackground.Kind = 2; i.MovieBackground.ClipCount[1] = 11; }},
      {"random effects", [](SaveImage& i) { i.RandomSe.Count = 11; }},
      {"name plate", [](SaveImage& i) { i.NamePlate = 200; }},
      {"object part", [](SaveImage& i) { i.ObjectPart.Id = 1; i.ObjectPart.Width = 2000; i.ObjectPart.Height = 10; }},
      {"free part", [](SaveImage& i) { i.FreeParts = TransitionRecord{0, 0, 10, 10, 5000, 10, 0, 3, 1, 0}; }},
      {"definition block", [](SaveImage& i) { i.CustomWindow.Id = -3; }},
  };
  for (const Case& c : cases) {
    SaveImage spoilt = good;
    c.spoil(spoilt);
    EXPECT_NE(CheckSaveImage(&spoilt), "") << c.what;
  }
  // Unterminated texts get their terminator; a lone lead byte at the end goes.
  SaveImage t = good;
  std::memset(t.Title, 'a', sizeof t.Title);
  t.Title[10] = char(0x82);
  std::memset(t.Title + 11, 0, sizeof t.Title - 11);
  std::memset(t.MovieBackground.FileName, 'b', sizeof t.MovieBackground.FileName);
  EXPECT_EQ(CheckSaveImage(&t), "");
  EXPECT_EQ(std::strlen(t.Title), 10u);
  EXPECT_EQ(std::strlen(t.MovieBackground.FileName), sizeof t.MovieBackground.FileName - 1);
}
}  // namespace
