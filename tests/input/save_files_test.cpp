// The save files on disk: the restore's rewinds by mode, slot and quick files written and
// read back, refused files, the thumbnail filter and the slot labels.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/format_keys.h"
#include "core/image_archive.h"
#include "core/post_effects.h"
#include "input/save_files.h"
#include "input/save_stream.h"
#include "platform/files.h"
#include "platform/local_date.h"
#include "platform/system.h"
#include "script/script_store.h"
#include "screens/change_menu.h"
#include "state/change_menu.h"
#include "state/message.h"
#include "state/save_state.h"
#include "state/script_state.h"
#include "tests/input/save_fixture.h"
#include "tests/scene/scene_fixture.h"
#include "tests/test_util.h"

namespace {
class SaveFiles : public testing::Test {
 protected:
  SaveFiles() {
    parts_.assign(PictureBufferSize(), 0);
    parts_mask_.assign(PictureBufferSize(), 0);
    dib_.assign(ScreenBufferSize(), 0);
    PartsImage = parts_.data();
    PartsMask = parts_mask_.data();
    DibBits = dib_.data();
  }
  ~SaveFiles() override {
    PartsImage = PartsMask = DibBits = nullptr;
  }
  // The cursor as a jump to script n and a skip of k statements leaves it.
  static const char* CursorAfter(int n, int k) {
    JumpToScript(n);
    SkipStatements(k);
    return ScriptCursor;
  }

  SceneFixture scene_{1024, 768};
  SaveGameFolder game_{2, 30};
  std::vector<uint8_t> parts_, parts_mask_, dib_;
};

TEST_F(SaveFiles, RewindsByMode) {
  struct Case {
    const char* what;
    int32_t mode, background;
    uint8_t voice_flag;
    int32_t expect_count;
  } cases[] = {
      {"story", kModeStory, 0, 0, 8},              // 10 - 1 - 1
      {"story with voice", kModeStory, 0, 1, 6},   // 10 - 1 - (1 + 2)
      {"choice", kModeChoice, 0, 0, 9},            // 10 - 1
      {"button mode", kModeButtons, 0, 0, 8},
      {"movie loop", kModeTempMovie, 0, 0, 3},     // the kept position
      {"negative background", kModeStory, -2, 0, 2},  // 8 - 6
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SceneFixture::ClearRecords();
    SaveImage s;
    CaptureSaveImage(&s);
    s.Mode = uint8_t(c.mode);
    s.ScriptNumber = 1;
    s.StatementCount = 10;
    s.Background = c.background;
    s.VoiceFlag = c.voice_flag;
    s.TempMovie.KeptScript = 1;
    s.TempMovie.KeptCount = 3;
    ASSERT_EQ(CheckSaveImage(&s), "");
    RestoreSaveImage(s, true);
    EXPECT_EQ(StatementCount, c.expect_count);
    const char* cursor = ScriptCursor;
    EXPECT_EQ(cursor, CursorAfter(1, c.expect_count));
    EXPECT_EQ(MessageHistory[0].VoiceNumber, 0);
    EXPECT_EQ(PreviousGameMode, c.mode);
  }
  // Never below 0.
  SceneFixture::ClearRecords();
  SaveImage s;
  CaptureSaveImage(&s);
  s.ScriptNumber = 1;
  s.StatementCount = 1;
  s.VoiceFlag = 1;
  RestoreSaveImage(s, false);
  EXPECT_EQ(StatementCount, 0);
  // A stored 5 loads as the story.
  s.Mode = kModeWindowHidden;
  RestoreSaveImage(s, false);
  EXPECT_EQ(PreviousGameMode, kModeStory);
}

TEST_F(SaveFiles, SlotAndQuickFilesRoundTrip) {
  const LocalDate fixed{2026, 3, 4, 7, 9, 5, 2, 0};
  SetFixedLocalDate(&fixed);
  FlagTable[5] = 1;
  CountTable[2] = 9;
  ScriptNumber = 1;
  StatementCount = 12;
  Rec(kRecBackground).Id = 1;
  std::strcpy(SaveTitle, "Title");
  ASSERT_TRUE(SaveGameToSlot(3));
  EXPECT_EQ(FileSize("data\\save03.odn"), 160830);
  EXPECT_EQ(SlotTimeTable[3].Month, 3);
  ASSERT_TRUE(SaveGameToFile(kQuickSaveFile));
  EXPECT_EQ(FileSize("data\\save99.odn"), 13358);
  // Two saves of one state are identical.
  std::vector<uint8_t> first, second;
  ASSERT_TRUE(ReadWholeFile(kQuickSaveFile, &first));
  ASSERT_TRUE(SaveGameToFile(kQuickSaveFile));
  ASSERT_TRUE(ReadWholeFile(kQuickSaveFile, &second));
  EXPECT_EQ(first, second);

  SceneFixture::ClearRecords();
  SlotTimeTable[3] = LocalDate{};
  ReadSaveSlotDate(3);
  EXPECT_EQ(SlotTimeTable[3].Day, 7);
  EXPECT_EQ(SlotTimeTable[3].Hour, 9);
  ASSERT_TRUE(LoadGameFromSlot(3));
  EXPECT_EQ(FlagTable[5], 1);
  EXPECT_EQ(CountTable[2], 9);
  EXPECT_EQ(ScriptNumber, 1);
  EXPECT_STREQ(SaveTitle, "Title");
  SceneFixture::ClearRecords();
  ASSERT_TRUE(LoadGameFromFile(kQuickSaveFile));
  EXPECT_EQ(FlagTable[5], 1);

  // Thumbnails: the slot's, or black and false.
  EXPECT_TRUE(LoadSlotThumbnail(3));
  EXPECT_EQ(PartsMask[0], 0xFF);
  std::memset(PartsImage, 7, kThumbnailBytes);
  EXPECT_FALSE(LoadSlotThumbnail(4));
  EXPECT_EQ(PartsImage[0], 0);
  EXPECT_EQ(PartsImage[kThumbnailBytes - 1], 0);
  // A missing slot leaves its date.
  SlotTimeTable[4].Day = 21;
  ReadSaveSlotDate(4);
  EXPECT_EQ(SlotTimeTable[4].Day, 21);
  SetFixedLocalDate(nullptr);
}

// A load gives the free space its buffers and picture again, as the saved record says,
// even where the game that loads has not made the space yet.
TEST_F(SaveFiles, ALoadMakesTheFreeSpaceAndItsPictureAgain) {
  std::vector<uint8_t> read(ArchiveReadBufferSize());
  ArchiveReadBuffer = read.data();
  FreePartPictures();
  TransitionRecord& space = Overlay(kOvlFreeParts);
  space = {};
  space.State = 1;
  space.Id = 0;
  space.SourceX = 160;
  space.SourceY = 48;
  SaveImage s;
  CaptureSaveImage(&s);
  FreePartPictures();
  space = {};
  ASSERT_EQ(FreeSpaceImage, nullptr);
  RestoreSaveImage(s, true);
  ASSERT_NE(FreeSpaceImage, nullptr);
  ASSERT_NE(FreeSpaceMask, nullptr);
  EXPECT_EQ(FreeSpaceWidth, 160);
  EXPECT_EQ(FreeSpaceHeight, 48);
  bool drawn = false;
  for (int i = 0; i < 160 * 48 * 3 && !drawn; ++i) drawn = FreeSpaceMask[i] != 0;
  EXPECT_TRUE(drawn) << "the part's picture is loaded into the space";
  FreePartPictures();
  ArchiveReadBuffer = nullptr;
}

TEST_F(SaveFiles, RefusedFilesChangeNothing) {
  ScriptNumber = 1;
  StatementCount = 12;
  ASSERT_TRUE(SaveGameToFile(kQuickSaveFile));
  std::vector<uint8_t> good;
  ASSERT_TRUE(ReadWholeFile(kQuickSaveFile, &good));
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"short", std::vector<uint8_t>(good.begin(), good.end() - 1)},
      {"long", [&] { auto b = good; b.push_back(0); return b; }()},
      {"zeros", std::vector<uint8_t>(good.size(), 0)},
      {"mode", [&] { auto b = good; b[0] = uint8_t(kModeConfirm ^ SaveMaskA); return b; }()},
      {"script", [&] { auto b = good; b[11008] = 10; return b; }()},
      {"blink phase", [&] { auto b = good; b[11958] = 64; return b; }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(WriteFileAtomic(kQuickSaveFile, c.bytes.data(), c.bytes.size()));
    ScriptNumber = 0;
    StatementCount = 5;
    FlagTable[1] = 1;
    EXPECT_FALSE(CheckQuickSaveFile());
    EXPECT_FALSE(LoadGameFromFile(kQuickSaveFile));
    EXPECT_EQ(StatementCount, 5);
    EXPECT_EQ(FlagTable[1], 1);
  }
  EXPECT_FALSE(LoadGameFromFile("data\\missing.odn"));
  for (int slot : {-1, 99, 1000}) {
    EXPECT_FALSE(SaveGameToSlot(slot)) << slot;
    EXPECT_FALSE(LoadGameFromSlot(slot)) << slot;
    EXPECT_EQ(SlotFileName(slot), "") << slot;
  }
  EXPECT_FALSE(LoadGameFromSlot(0));  // never saved
}

TEST_F(SaveFiles, SlotLabels) {
  SlotTimeTable[1] = LocalDate{2026, 3, 0, 7, 9, 5, 2, 0};
  EXPECT_EQ(SlotLabelText(1),
            "/s\x82\x52\x8c\x8e/s\x82\x56\x93\xfa/r/s/s\x82\x4f\x82\x58\x81\x46\x82\x4f\x82\x54\x81\x46\x82\x4f\x82\x51");
  SlotTimeTable[2] = LocalDate{2026, 12, 0, 25, 23, 59, 58, 0};
  EXPECT_EQ(SlotLabelText(2),
            "\x82\x50\x82\x51\x8c\x8e\x82\x51\x82\x54\x93\xfa/r/s/s\x82\x51\x82\x52\x81\x46\x82\x54\x82\x58\x81\x46\x82"
            "\x54\x82\x57");
  // A damaged date shows dashes.
  SlotTimeTable[5] = LocalDate{2026, 13, 0, 1, 0, 0, 0, 0};
  EXPECT_EQ(SlotLabelText(5).substr(0, 4), "\x81\x7c\x81\x7c");
  // The label fills at most its layers and brings the thumbnail.
  std::vector<uint8_t> colour(1000, 0), mask(GlyphBufferSize(), 0);
  SaveMenuFontColor[0] = 10;
  BuildSlotLabel(2, colour.data(), mask.data(), colour.size());
  EXPECT_EQ(colour[0], 10);
  EXPECT_EQ(colour[996], 10);
  EXPECT_EQ(colour[999], 0);
}

// The filter as its rule reads, one pixel at a time.
void ReferenceThumbnail(const std::vector<uint8_t>& dib, int w, std::vector<uint8_t>* out) {
  const auto at = [&](int row, int col, int c) { return unsigned(dib[(size_t(row) * w + col) * 3 + c]); };
  for (int r = 0; r < 192; ++r)
    for (int col = 0; col < 256; ++col)
      for (int c = 0; c < 3; ++c) {
        unsigned sum = 0, v = 0;
        if (w == 640) {
          const int y0 = 5 * (r / 2) + 2 * (r % 2), x0 = 5 * (col / 2) + 2 * (col % 2);
          for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) sum += at(y0 + j, x0 + i, c);
          v = sum / 9;
        } else if (w == 800) {
          for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) sum += at(3 * r + j, 3 * col + 16 + i, c);
          v = sum / 9;
        } else {
          for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 4; ++i) sum += at(4 * r + j, 4 * col + i, c);
          v = sum >> 4;
        }
        (*out)[(size_t(r) * 256 + col) * 3 + c] = uint8_t(v);
      }
}

// Every width, with and without the AVX2 steps, against the rule on noise and on the
// brightest frame.
TEST(SaveThumbnail, FiltersAgreeWithTheRule) {
  const int32_t sw = ScreenWidth, sh = ScreenHeight;
  uint32_t seed = 7;
  for (auto [w, h] : {std::pair{640, 480}, std::pair{800, 600}, std::pair{1024, 768}}) {
    ScreenWidth = w;
    ScreenHeight = h;
    for (bool bright : {false, true}) {
      std::vector<uint8_t> dib(size_t(w) * h * 3, 255);
      if (!bright)
        for (uint8_t& b : dib) b = uint8_t((seed = seed * 1103515245u + 12345u) >> 24);
      std::vector<uint8_t> want(kThumbnailBytes), got(kThumbnailBytes);
      ReferenceThumbnail(dib, w, &want);
      for (bool avx2 : {true, false}) {
        SetThumbnailAvx2Allowed(avx2);
        WriteThumbnail(dib.data(), got.data());
        EXPECT_EQ(got, want) << w << (bright ? " bright" : " noise") << (avx2 ? "" : " without AVX2");
      }
    }
  }
  SetThumbnailAvx2Allowed(true);
  ScreenWidth = sw;
  ScreenHeight = sh;
}

// Which source pixels each width's filter takes.
TEST(SaveThumbnail, FiltersByWidth) {
  struct Case {
    int w, h;
    int x, y;          // a source pixel (stored row y)
    int tr, tc;        // the thumbnail pixel it lands in, -1: none
    uint8_t value;     // that pixel's value from a source pixel of 255
  } cases[] = {
      {1024, 768, 0, 0, 0, 0, 255 / 16},
      {1024, 768, 1023, 767, 191, 255, 255 / 16},
      {800, 600, 16, 0, 0, 0, 255 / 9},
      {800, 600, 15, 0, -1, -1, 0},
      {800, 600, 784, 0, -1, -1, 0},
      {800, 600, 100, 576, -1, -1, 0},
      {800, 600, 783, 575, 191, 255, 255 / 9},
      {640, 480, 0, 0, 0, 0, 255 / 9},
      {640, 480, 4, 4, 1, 1, 255 / 9},  // the last column and row of a block
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " " + std::to_string(c.x) + "," + std::to_string(c.y));
    const int32_t sw = ScreenWidth, sh = ScreenHeight;
    ScreenWidth = c.w;
    ScreenHeight = c.h;
    std::vector<uint8_t> dib(size_t(c.w) * c.h * 3, 0), thumb(kThumbnailBytes, 1);
    dib[(size_t(c.y) * c.w + c.x) * 3 + 1] = 255;
    WriteThumbnail(dib.data(), thumb.data());
    size_t lit = 0;
    for (size_t i = 0; i < thumb.size(); ++i) lit += thumb[i] != 0;
    if (c.tr < 0) {
      EXPECT_EQ(lit, 0u);
    } else {
      EXPECT_EQ(thumb[(size_t(c.tr) * 256 + c.tc) * 3 + 1], c.value);
      EXPECT_EQ(lit, 1u);
    }
    ScreenWidth = sw;
    ScreenHeight = sh;
  }
  // At 640 the middle row and column of a block count for two thumbnail pixels.
  ScreenWidth = 640;
  ScreenHeight = 480;
  std::vector<uint8_t> dib(640 * 480 * 3, 0), thumb(kThumbnailBytes, 0);
  dib[(size_t(2) * 640 + 2) * 3] = 90;
  WriteThumbnail(dib.data(), thumb.data());
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c) EXPECT_EQ(thumb[(size_t(r) * 256 + c) * 3], 10) << r << c;
  // A gradient: each value is the mean of its block.
  ScreenWidth = 1024;
  ScreenHeight = 768;
  std::vector<uint8_t> g(1024 * 768 * 3);
  for (size_t i = 0; i < g.size(); ++i) g[i] = uint8_t((i / 3) % 1024 / 4);
  WriteThumbnail(g.data(), thumb.data());
  EXPECT_EQ(thumb[(size_t(10) * 256 + 100) * 3], 100);
  ScreenWidth = 640;
  ScreenHeight = 480;
}
}  // namespace

namespace {
// A set-up change menu: one toggle button on bank 1 entry 10, own flags 20 and 21,
// background group 3 by the button's flag, character 12 by it too.
void ChangeMenuInForce() {
  ChangeMenuSetUp = 1;
  ChangeMenuSetup = ChangeMenuSetupRecord{800, 600, 200, 100, 1, 0, 1, 10, 20};
  BackgroundVariant[3][0] = {{0, 0, 0, 0, 0}, 1, 1};
  BackgroundVariant[3][1] = {{1, 0, 0, 0, 0}, 2, 1};
  CharaVariant[12] = {0, 30, 31, 1};
}
}  // namespace

TEST_F(SaveFiles, ALoadShowsTheChangeMenuByItsFlagWithItsVariants) {
  // A variant background: it comes back for the flags in force at the load.
  ChangeMenuInForce();
  ShowChangeMenu(1);
  Rec(kRecBackground).Id = 3;
  EXPECT_EQ(SelectBackgroundVariant(3), 1);
  ASSERT_TRUE(SaveGameToFile(kQuickSaveFile));
  OmakeTable[1][10] = 1;  // the click after the save
  ShowChangeMenu(0);
  BackgroundPictureShown = -1;
  ASSERT_TRUE(LoadGameFromFile(kQuickSaveFile));
  EXPECT_TRUE(IsChangeMenuShown());
  EXPECT_EQ(ChangeMenuCurrentGroup, 3);
  EXPECT_EQ(BackgroundPictureShown, 2);
  // A plain background: the characters of the layers come back by their variants.
  SceneFixture::ClearRecords();
  ChangeMenuInForce();
  ShowChangeMenu(0);
  ClearBackgroundVariant();
  Rec(kRecCharacterLayer0).Id = 12;
  ASSERT_TRUE(SaveGameToFile(kQuickSaveFile));
  ShowChangeMenu(1);
  ASSERT_TRUE(LoadGameFromFile(kQuickSaveFile));
  EXPECT_FALSE(IsChangeMenuShown());
  EXPECT_EQ(Rec(kRecCharacterLayer0).Id, 12);
  EXPECT_EQ(CharaRequest[0].Used, 1);
  EXPECT_EQ(CharaRequest[0].Character, 12);
  // Without a set-up the menu is left alone.
  SceneFixture::ClearRecords();
  FlagTable[21] = 1;
  ASSERT_TRUE(SaveGameToFile(kQuickSaveFile));
  ASSERT_TRUE(LoadGameFromFile(kQuickSaveFile));
  EXPECT_FALSE(IsChangeMenuShown());
  EXPECT_FALSE(IsChangeMenuSetUp());
}
