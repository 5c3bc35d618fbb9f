// The save and load screen: its blocks, hover and click, the slot actions and its
// composer, over a copy of the demo game with screen blocks of the test's own.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "input/confirm_box.h"
#include "input/save_files.h"
#include "input/save_stream.h"
#include "platform/files.h"
#include "scene/message_font.h"
#include "scene/message_text.h"
#include "screens/save_menu.h"
#include "state/save_state.h"
#include "state/script_state.h"
#include "tests/input/save_fixture.h"
#include "tests/scene/scene_fixture.h"
#include "tests/test_util.h"

namespace {
constexpr int kSaveBlock = 8, kLoadBlock = 9, kPageBlock = 10;

// Block 8 the save screen, 9 the load screen (without page button or decoration), 10 a
// second page of rows.
void WriteScreenBlocks(const std::string& game) {
  TempDir src, out;
  WriteTextFile(src / "system.txt", "title = t\nresolution = 1024x768\n");
  std::filesystem::create_directories(src / "definitions");
  WriteTextFile(src / "definitions/0008.txt",
                "save\n%SetSaveSysState(1,41,0,0,1024,768,0,0,0);\n%SetLoadMenu(80,120,0,0);\n"
                "%SetLoadMenu(80,160,1,1);\n%SetLoadMenu(80,200,2,2);\n%ChangeMode(1,900,700,64,20,0,400);\n"
                "%SetPageButton(800,700,64,20,64,400,10,30);\n%CloseSaveSystem(960,720,48,20,128,400);\n"
                "%SetObject(0,0,64,24,0,0,3);\n%UpDataMenu(5,10,10,64,20,0,0);\n"
                "%SetLoadMenu(1,1,1,14);\n%SetObject(1,1,8,8,0,0,88);\n%SetPageButton(1,1,8,8,0,0,10,128);\n$\n");
  WriteTextFile(src / "definitions/0009.txt",
                "load\n%SetSaveSysState(1,41,0,0,1024,768,0,0,0);\n%SetLoadMenu(80,120,0,0);\n"
                "%SetLoadMenu(80,160,1,1);\n%SetLoadMenu(80,200,2,2);\n%ChangeMode(0,900,700,64,20,0,400);\n"
                "%CloseSaveSystem(960,720,48,20,128,400);\n$\n");
  WriteTextFile(src / "definitions/0010.txt",
                "page 2\n%SetLoadMenu(80,120,14,0);\n%SetLoadMenu(80,160,15,1);\n%SetLoadMenu(80,200,16,2);\n$\n");
  PackFixture(src.path(), out.path());
  std::filesystem::copy_file(out / "data06.odn", game + "/data06.odn",
                             std::filesystem::copy_options::overwrite_existing);
}

class SaveMenuTest : public testing::Test {
 protected:
  explicit SaveMenuTest(int width = 1024, int height = 768) : scene_(width, height) {
    WriteScreenBlocks(GetWorkingFolder());
    SetupSaveMenu(kSaveBlock, kLoadBlock);
    CreateMessageFont();
  }
  ~SaveMenuTest() override {
    DestroyMessageFont();
    FreeSaveMenu();
  }

  // Opens a screen as the commands do, from the story.
  void Open(bool save) {
    ASSERT_TRUE(LoadSaveMenuDefinition(save ? kSaveBlock : kLoadBlock, kModeStory));
    GameMode = save ? kModeSaveMenu : kModeLoadMenu;
  }
  SaveGameFolder game_{2, 20};
  SceneFixture scene_;
};

// The centre of an item.
void Centre(int i, int* x, int* y) {
  *x = SaveMenuItems[i].X + SaveMenuItems[i].Width / 2;
  *y = SaveMenuItems[i].Y + SaveMenuItems[i].Height / 2;
}

TEST_F(SaveMenuTest, BlocksFillTheirItemsAndItemsOfOtherBlocksStay) {
  Open(true);
  EXPECT_EQ(SaveMenuItems[0].Kind, kSaveItemOpaqueHeader);
  EXPECT_EQ(SaveMenuItems[0].Width, 1024);
  const SaveMenuItem& row = SaveMenuItems[2];
  EXPECT_EQ((std::vector<int32_t>{row.X, row.Y, row.Width, row.Height, row.SourceX, row.SourceY, row.Kind, row.Value}),
            (std::vector<int32_t>{80, 160, 435, 20, 400, 0, kSaveItemEmptySlot, 1}));
  EXPECT_EQ(SaveMenuItems[kSaveMenuSwitch].Kind, kSaveItemToLoad);
  EXPECT_EQ(SaveMenuItems[kSaveMenuSwitch].Value, kLoadBlock);
  EXPECT_EQ(SaveMenuItems[30].Kind, kSaveItemPage);
  EXPECT_EQ(SaveMenuItems[30].Value, kPageBlock);
  EXPECT_EQ(SaveMenuItems[43].Kind, kSaveItemDecoration);
  EXPECT_EQ(SaveMenuItems[kSaveMenuUpdate].Value, 5);
  EXPECT_EQ(SaveMenuItems[kSaveMenuClose].Kind, kSaveItemClose);
  // Row 14, decoration 88 and item 128 are out of the table: nothing else was written.
  EXPECT_EQ(SaveMenuItems[15].Width, 0);
  for (int i = 0; i < kSaveMenuItemCount; ++i)
    if (i != 0 && !(i >= 1 && i <= 3) && i != 20 && i != 21 && i != 30 && i != 43 && i != 127) {
      EXPECT_EQ(SaveMenuItems[i].Kind, 0) << i;
    }
  // The switch to the load screen keeps the save block's page button and decoration.
  int x = 0, y = 0;
  Centre(kSaveMenuSwitch, &x, &y);
  ClickSaveMenu(x, y);
  EXPECT_EQ(GameMode, kModeLoadMenu);
  EXPECT_EQ(SaveMenuItems[kSaveMenuSwitch].Kind, kSaveItemToSave);
  EXPECT_EQ(SaveMenuItems[30].Kind, kSaveItemPage);
  EXPECT_EQ(SaveMenuItems[43].Kind, kSaveItemDecoration);
  // The page button reads its block with the current mode; the opener stays the story.
  Centre(30, &x, &y);
  ClickSaveMenu(x, y);
  EXPECT_EQ(SaveMenuItems[1].Value, 14);
  EXPECT_EQ(GameMode, kModeLoadMenu);
  Centre(kSaveMenuClose, &x, &y);
  ClickSaveMenu(x, y);
  EXPECT_EQ(GameMode, kModeStory);
}

TEST_F(SaveMenuTest, OnlyStoryModesAndSomeScreensBecomeTheOpener) {
  const struct {
    int32_t opener;
    int32_t kept;
  } cases[] = {{kModeStory, kModeStory}, {kModeChoice2, kModeChoice2}, {kModeTempMovie, kModeTempMovie},
               {kModeChart, kModeChart}, {kModeCustomSelect, kModeCustomSelect},
               {kModeCustomMenu, kModeCustomMenu}, {kModeSystemMenu, kModeSystemMenu},
               {kModeSaveMenu, kModeStory}, {kModeLoadMenu, kModeStory}, {kModeOption, kModeStory},
               {kModeConfirm, kModeStory}, {kModeBacklog, kModeStory}};
  for (const auto& c : cases) {
    SaveMenu.OpenerMode = kModeStory;
    ASSERT_TRUE(LoadSaveMenuDefinition(kSaveBlock, c.opener));
    EXPECT_EQ(SaveMenu.OpenerMode, c.kept) << c.opener;
  }
}

TEST_F(SaveMenuTest, AnEmptyRowLightsOnTheSaveScreenOnlyAndAUsedRowShowsItsPreview) {
  Open(false);
  int x = 0, y = 0;
  Centre(2, &x, &y);
  SaveMenu.HoveredItem = -1;
  HoverSaveMenu(x, y);
  EXPECT_EQ(Rec(kRecHoverHighlight).State, 0);
  EXPECT_EQ(SaveMenu.HoveredItem, -1);
  ClickSaveMenu(x, y);
  EXPECT_EQ(GameMode, kModeLoadMenu);  // an empty row cannot be chosen
  EXPECT_EQ(ConfirmBoxKind, 0);
  Open(true);
  HoverSaveMenu(x, y);
  const TransitionRecord& h = Rec(kRecHoverHighlight);
  EXPECT_EQ(h.State, 1);
  EXPECT_EQ((std::vector<int32_t>{h.X, h.Y, h.Width, h.Height, h.SourceX, h.SourceY}),
            (std::vector<int32_t>{77, 156, 584, 540, 440, 32}));
  EXPECT_EQ(h.Id, 0);
  EXPECT_EQ(SaveMenu.HoveredItem, 2);
  // A used row: its preview label is laid out into the screen's own layers.
  ASSERT_TRUE(SaveGameToSlot(1));
  Open(false);
  HoverSaveMenu(x, y);
  EXPECT_EQ(Rec(kRecHoverHighlight).State, 1);
  EXPECT_EQ(Rec(kRecHoverHighlight).Id, 2);
  EXPECT_GT(Rec(kRecText).SourceY, 0);
  const SaveMenuBuffers b = GetSaveMenuBuffers();
  size_t covered = 0;
  for (size_t i = 0; i < size_t(880) * 128 * 3; ++i) covered += b.label_mask[i] != 0;
  EXPECT_GT(covered, 0u);
  // The page button lights the cell below its own at 1024.
  Open(true);
  Centre(30, &x, &y);
  HoverSaveMenu(x, y);
  EXPECT_EQ(Rec(kRecHoverHighlight).Width, 64);
  EXPECT_EQ(Rec(kRecHoverHighlight).Height, 420);
}

TEST_F(SaveMenuTest, SavingTurnsTheRowsCaptionIntoTheTitleAndTheLoadScreenCanChooseIt) {
  Open(true);
  std::strcpy(SaveTitle, "\x82\x60\x82\x61");  // "ＡＢ"
  SaveToSlotFromMenu(3);
  EXPECT_EQ(GameMode, kModeSaveMenu);
  EXPECT_EQ(SaveMenuItems[3].Kind, kSaveItemUsedSlot);
  EXPECT_EQ(Rec(kRecHoverHighlight).State, 1);
  EXPECT_EQ(std::filesystem::file_size(GetWorkingFolder() + "/data/save02.odn"), kSlotFileSize);
  EXPECT_EQ(std::string(PreparedSlots[2], 4), "\x82\x60\x82\x61");
  const SaveMenuBuffers b = GetSaveMenuBuffers();
  const uint8_t* strip = b.captions + size_t(2) * 32 * 880 * 3;
  size_t covered = 0;
  for (size_t i = 0; i < size_t(32) * 880 * 3; ++i) covered += strip[i] != 0;
  EXPECT_GT(covered, 0u);
  // The load screen reads the row as used and asks before loading it.
  Open(false);
  EXPECT_EQ(SaveMenuItems[3].Kind, kSaveItemUsedSlot);
  int x = 0, y = 0;
  Centre(3, &x, &y);
  ClickSaveMenu(x, y);
  EXPECT_EQ(ConfirmBoxKind, kConfirmLoadSlot);
  EXPECT_EQ(ConfirmBox.Value, 3);
  ConfirmBoxKind = 0;
  GameMode = kModeLoadMenu;
  LoadFromSlotFromMenu(3);
  EXPECT_EQ(GameMode, kModeSystemRun);
  EXPECT_EQ(LoadTargetSlot, 2);
  EXPECT_EQ(CurrentTransition, kRecScreenFade);
  EXPECT_EQ(Rec(kRecScreenFade).State, 0x40000000);
  EXPECT_EQ(Rec(kRecScreenFade).Rate, 2000);
}

// Files that a load would refuse list as empty rows, and a row whose file went since it was
// read loads nothing.
TEST_F(SaveMenuTest, DamagedSlotFilesListAsEmptyRows) {
  ASSERT_TRUE(SaveGameToSlot(0));
  std::vector<uint8_t> good;
  ASSERT_TRUE(ReadWholeFile(SlotFileName(0), &good));
  const std::string path = GetWorkingFolder() + "/data/save00.odn";
  const std::vector<std::vector<uint8_t>> bad = {
      std::vector<uint8_t>(good.begin(), good.end() - 1), [&] { auto v = good; v.push_back(0); return v; }(),
      std::vector<uint8_t>(good.size(), 0)};
  for (const auto& bytes : bad) {
    ASSERT_TRUE(WriteFileAtomic(SlotFileName(0), bytes.data(), bytes.size()));
    Open(false);
    EXPECT_EQ(SaveMenuItems[1].Kind, kSaveItemEmptySlot) << bytes.size();
  }
  ASSERT_TRUE(WriteFileAtomic(SlotFileName(0), good.data(), good.size()));
  Open(false);
  EXPECT_EQ(SaveMenuItems[1].Kind, kSaveItemUsedSlot);
  std::filesystem::remove(path);
  LoadFromSlotFromMenu(1);
  EXPECT_EQ(GameMode, kModeLoadMenu);
  EXPECT_EQ(SaveMenuItems[1].Kind, kSaveItemEmptySlot);
  EXPECT_EQ(CurrentTransition, 0);
}

// Closing gives the opener back with the page-wait cursor on a complete story page.
TEST_F(SaveMenuTest, ClosingGivesTheOpenerBack) {
  Open(true);
  ClickWaitCount = 1;
  SkipFlag = 1;
  CancelSaveMenu();
  EXPECT_EQ(GameMode, kModeStory);
  EXPECT_EQ(SkipFlag, 0);
  EXPECT_EQ(Rec(kRecHoverHighlight).State, 1);
  EXPECT_EQ(Rec(kRecHoverHighlight).Height, 32);
  ASSERT_TRUE(LoadSaveMenuDefinition(kSaveBlock, kModeChoice));
  GameMode = kModeSaveMenu;
  CancelSaveMenu();
  EXPECT_EQ(GameMode, kModeChoice);
  EXPECT_EQ(Rec(kRecHoverHighlight).State, 0);
}

// The slot numbers in digits of the parts picture, per width: the tens digit from 10 on,
// the single digit 5 pixels to the left (fixed at 1024).
class SaveMenuDigits : public testing::TestWithParam<int> {};

TEST_P(SaveMenuDigits, DigitsComeFromTheirCellsAtTheirPlaces) {
  const int w = GetParam(), h = w == 640 ? 480 : w == 800 ? 600 : 768;
  SaveGameFolder game(2, 20);
  SceneFixture scene(w, h);
  SetupSaveMenu(kSaveBlock, kLoadBlock);
  SaveMenuBuffers b = GetSaveMenuBuffers();
  // Digit d's cell is of grey 20 d + 40, fully covered; the rest of the picture is clear.
  const int cw = w == 1024 ? 24 : 16, ch = w == 1024 ? 25 : 16;
  const int sx = w == 640 ? 480 : w == 800 ? 640 : 784, sy = w == 640 ? 42 : w == 800 ? 584 : 743;
  for (int d = 0; d < 10; ++d)
    for (int r = 0; r < ch; ++r)
      for (int c = 0; c < cw; ++c) {
        const size_t at = PixelOffset(sx + cw * d + c, sy + r);
        std::memset(b.parts + at, 20 * d + 40, 3);
        std::memset(b.parts_mask + at, 255, 3);
      }
  const int units_alone = w == 640 ? 21 : w == 800 ? 25 : 47, units_after = w == 640 ? 26 : w == 800 ? 30 : 47;
  const int tens_x = w == 640 ? 12 : w == 800 ? 16 : 30, dy = w == 640 ? 1 : w == 800 ? 4 : -3;
  for (int value : {0, 8, 9, 11, 98}) {
    std::memset(SaveMenuItems, 0, sizeof SaveMenuItems);
    SaveMenuItems[1] = SaveMenuItem{300, 100, 288, 20, 400, 0, {}, kSaveItemEmptySlot, value};
    std::memset(FrameBuffer, 0, SceneFixture::FrameBytes());
    DrawSaveMenu();
    const int n = value + 1, tens = n / 10, units = n % 10;
    auto grey = [&](int x, int y) { return int(FrameBuffer[PixelOffset(x, y)]); };
    auto want = [](int d) { return (20 * d + 40) * 255 / 256; };
    const int ux = tens ? units_after : units_alone;
    EXPECT_NEAR(grey(ux + 8, 100 + dy + 8), want(units), 2) << w << " " << value;
    if (tens) {
      EXPECT_NEAR(grey(tens_x + 2, 100 + dy + 8), want(tens), 2) << w << " " << value;
    } else {
      EXPECT_EQ(grey(tens_x + 2, 100 + dy + 8), 0) << w << " " << value;
    }
  }
  FreeSaveMenu();
}
INSTANTIATE_TEST_SUITE_P(Widths, SaveMenuDigits, testing::Values(640, 800, 1024));

// At 1024 the label is built into the screen's own 880 x 128 layer, and the preview shows
// the slot's thumbnail at (683, 146).
TEST_F(SaveMenuTest, At1024ThePreviewShowsTheThumbnailAndTheLabel) {
  ASSERT_TRUE(SaveGameToSlot(1));
  Open(false);
  int x = 0, y = 0;
  Centre(2, &x, &y);
  HoverSaveMenu(x, y);
  std::vector<uint8_t> thumb;
  ASSERT_TRUE(ReadWholeFile(SlotFileName(1), &thumb));
  SaveMenuItems[kSaveMenuHeader].Kind = 0;  // no background under the preview
  std::memset(FrameBuffer, 0, SceneFixture::FrameBytes());
  DrawSaveMenu();
  std::vector<uint8_t> row(256 * 3);
  std::memcpy(row.data(), FrameBuffer + PixelOffset(683, 146 + 191), row.size());
  // The thumbnail's first stored row (bottom-up) is the lowest on the screen.
  for (size_t i = 0; i < row.size(); ++i) ASSERT_NEAR(row[i], thumb[kThumbnailOffset + i] * 255 / 256, 1) << i;
}
}  // namespace
