// The confirmation box: opening over a frozen frame, the layout per width, hover and
// keys, and the records and mode after Yes, No and the right button for each kind.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/blend.h"
#include "input/confirm_box.h"
#include "input/disc_folder.h"
#include "input/save_files.h"
#include "platform/files.h"
#include "platform/system.h"
#include "platform/window.h"
#include "screens/change_menu.h"
#include "script/script_store.h"
#include "state/change_menu.h"
#include "state/save_state.h"
#include "state/script_state.h"
#include "tests/input/save_fixture.h"
#include "tests/scene/scene_fixture.h"
#include "tests/test_util.h"

namespace {
// Declares the scene before the sheet, so the scene buffers exist before the sheet is sized and
// are destroyed after it.
class BoxScene {
 public:
  // The order matters: the sheet is sized from the screen the scene has set up, and the frame is
  // composed last, so that FrameBuffer already holds a story picture when a test opens the box.
  BoxScene(int width, int height) : scene_(width, height) {
    sheet_.assign(ScreenBufferSize(), 0);
    // The uint8_t cast wraps the pattern at 256, and neighbouring bytes differ by 7, so a paste
    // shifted sideways by a few pixels shows up in the comparisons.
    for (size_t i = 0; i < sheet_.size(); ++i) sheet_[i] = uint8_t(i * 7 + 3);
    ConfirmSheetBuffer = sheet_.data();
    CreateConfirmBoxBuffers();
    SceneFixture::Pattern(BackGroundBuffer, SceneFixture::FrameBytes(), 1, 5);
    ComposeFrameOfMode(kModeStory);
  }
  // The global points into this object's vector, so it is cleared before the vector goes away;
  // otherwise it would dangle into the next test.
  ~BoxScene() {
    FreeConfirmBoxBuffers();
    ConfirmSheetBuffer = nullptr;
  }
  SceneFixture scene_;
  std::vector<uint8_t> sheet_;
};

// Rows (from the top) of two pictures equal over a piece.
bool SameRows(const uint8_t* a, int ax, int ay, const uint8_t* b, int bx, int by, int w, int h) {
  // The piece may be narrower than the picture, so each row is compared separately, with three
  // bytes per pixel.
  for (int r = 0; r < h; ++r)
    if (std::memcmp(a + PixelOffset(ax, ay + r), b + PixelOffset(bx, by + r), size_t(w) * 3) != 0) return false;
  return true;
}

// The sheet piece as a paste at full strength gives it over `under`.
std::vector<uint8_t> Pasted(const uint8_t* under, const uint8_t* sheet, int sx, int sy, int w, int x, int y) {
  // Works on a copy of the row, so `under` stays usable for later expectations.
  std::vector<uint8_t> row(under + PixelOffset(x, y), under + PixelOffset(x, y) + size_t(w) * 3);
  BlendSpanReference(row.data(), sheet + PixelOffset(sx, sy), w * 3, 255);
  return row;
}

TEST(ConfirmBox, OpeningAt1024FreezesTheFrameAndPastesPanelAndQuestion) {
  BoxScene box(1024, 768);
  // A copy is needed because DrawConfirmBox later overwrites FrameBuffer with the box's picture.
  std::vector<uint8_t> before(FrameBuffer, FrameBuffer + SceneFixture::FrameBytes());
  // Level 200 is the marker followed through the test: it moves into SavedHighlight on opening and
  // returns to the record on No.
  Rec(kRecHoverHighlight) = TransitionRecord{1, 2, 3, 4, 5, 6, 200, 8, 1, 10};
  ASSERT_TRUE(OpenConfirmBox(kConfirmLoadSlot, 6));
  EXPECT_EQ(GameMode, kModeConfirm);
  EXPECT_EQ(ConfirmBoxKind, kConfirmLoadSlot);
  EXPECT_EQ(ConfirmBox.Value, 6);
  EXPECT_EQ(ConfirmBoxReturnMode, kModeStory);
  EXPECT_EQ(ConfirmBox.HoveredButton, -1);
  EXPECT_EQ(ConfirmBox.SavedHighlight.Level, 200);
  EXPECT_EQ(0, std::memcmp(ConfirmBoxPlainCopy, before.data(), before.size()));
  // Outside the panel the picture is the frame; the panel row 0 and the question row 4.
  EXPECT_TRUE(SameRows(ConfirmBoxPicture, 0, 0, before.data(), 0, 0, 1024, 322));
  // The panel is 123 rows high and starts at row 322, so the first untouched row below it is 322 +
  // 123 = 445.
  EXPECT_TRUE(SameRows(ConfirmBoxPicture, 0, 445, before.data(), 0, 445, 1024, 768 - 445));
  // Sheet row 100 lands on screen row 322 + 100 = 422. The question ends at row 367, so only the
  // panel paste is seen here.
  EXPECT_EQ(Pasted(before.data(), box.sheet_.data(), 0, 100, 1024, 0, 422),
            std::vector<uint8_t>(ConfirmBoxPicture + PixelOffset(0, 422), ConfirmBoxPicture + PixelOffset(0, 422) + 1024 * 3));
  std::vector<uint8_t> panel(ConfirmBoxPicture, ConfirmBoxPicture + SceneFixture::FrameBytes());
  // The question row over the panel.
  for (int r = 0; r < 30; ++r) {
    const int y = 338 + r;
    std::vector<uint8_t> under(before.begin(), before.end());
    std::vector<uint8_t> expect(360 * 3);
    // Starts from the untouched frame and blends in the box's own order, panel first and question
    // second. The question covers 360 pixels from x 332.
    std::memcpy(expect.data(), under.data() + PixelOffset(332, y), expect.size());
    BlendSpanReference(expect.data(), box.sheet_.data() + PixelOffset(332, y - 322), 360 * 3, 255);
    // The questions follow the 123 panel rows in the sheet, 30 rows each, so question 4 starts at
    // 123 + 120 = 243. For r = 0, screen row 338 takes panel row 16 and then sheet row 243.
    BlendSpanReference(expect.data(), box.sheet_.data() + PixelOffset(0, 123 + 30 * 4 + r), 360 * 3, 255);
    ASSERT_EQ(0, std::memcmp(expect.data(), ConfirmBoxPicture + PixelOffset(332, y), expect.size())) << r;
  }
  // The composer shows the picture; a second opening is ignored.
  DrawConfirmBox();
  EXPECT_EQ(0, std::memcmp(FrameBuffer, ConfirmBoxPicture, SceneFixture::FrameBytes()));
  OpenConfirmBox(kConfirmQuit, 0);
  EXPECT_EQ(ConfirmBoxKind, kConfirmLoadSlot);
  // No: the mode and the highlight come back.
  ClickConfirmBox(600, 400);
  EXPECT_EQ(GameMode, kModeStory);
  EXPECT_EQ(ConfirmBoxKind, 0);
  EXPECT_EQ(Rec(kRecHoverHighlight).Level, 200);
  // The saved copy is emptied once it has been given back.
  EXPECT_EQ(ConfirmBox.SavedHighlight.Level, 0);
  // Nothing in the full-screen movie.
  GameMode = kModeMovie;
  OpenConfirmBox(kConfirmQuit, 0);
  EXPECT_EQ(GameMode, kModeMovie);
  EXPECT_EQ(ConfirmBoxKind, 0);
}

TEST(ConfirmBox, At640NothingIsPastedAndTheButtonsAnswerAtThe1024Places) {
  BoxScene box(640, 480);
  OpenConfirmBox(kConfirmQuit, 0);
  EXPECT_EQ(0, std::memcmp(ConfirmBoxPicture, ConfirmBoxPlainCopy, SceneFixture::FrameBytes()));
  // The point lies inside the 640x480 screen and also inside the Yes area of the 1024 layout,
  // which still applies though no panel is drawn.
  ClickConfirmBox(300, 395);
  EXPECT_EQ(AtomicLoad(QuitRequested), 1);
  // The flag is global and outlives the scene, so it is lowered again for the tests that follow.
  AtomicStore(QuitRequested, int32_t(0));
}

TEST(ConfirmBox, HoverLightsExactlyTheButtonAndKeysMoveThePointer) {
  BoxScene box(800, 600);
  OpenConfirmBox(kConfirmTitle, 0);
  HoverConfirmBox(300, 310);
  // Taken by value, so these checks keep the first button's record even after the next hover
  // rewrites it.
  const TransitionRecord h = Rec(kRecHoverHighlight);
  EXPECT_EQ(h.State, 1);
  EXPECT_EQ(h.X, 232);
  EXPECT_EQ(h.Y, 305);
  EXPECT_EQ(h.Height, 24);
  EXPECT_EQ(h.SourceY, 96);
  EXPECT_EQ(ConfirmBox.HoveredButton, 0);
  HoverConfirmBox(450, 310);
  EXPECT_EQ(ConfirmBox.HoveredButton, 1);
  // The cells are 128 pixels wide and lie side by side in the sheet, so button 1 starts at source
  // x 128.
  EXPECT_EQ(Rec(kRecHoverHighlight).SourceX, 128);
  DrawConfirmBox();
  // The lit cell covers rows 305-328 only.
  EXPECT_TRUE(SameRows(FrameBuffer, 0, 0, ConfirmBoxPicture, 0, 0, 800, 305));
  EXPECT_TRUE(SameRows(FrameBuffer, 0, 329, ConfirmBoxPicture, 0, 329, 800, 600 - 329));
  // The first and last lit rows, 305 and 305 + 24 - 1 = 328, must both differ from the plain
  // picture, which pins the height of the cell from inside.
  EXPECT_FALSE(SameRows(FrameBuffer, 440, 305, ConfirmBoxPicture, 440, 305, 128, 1));
  EXPECT_FALSE(SameRows(FrameBuffer, 440, 328, ConfirmBoxPicture, 440, 328, 128, 1));
  HoverConfirmBox(10, 10);
  EXPECT_EQ(Rec(kRecHoverHighlight).State, 0);
  EXPECT_EQ(ConfirmBox.HoveredButton, -1);
  MoveCursorToConfirmButton(1);
  int x = 0, y = 0;
  GetPointerPosition(&x, &y);
  // The pointer lands inside button 1, which spans x 440-567 and y 305-328.
  EXPECT_EQ(x, 503);
  EXPECT_EQ(y, 320);
  // The right button: back, and the hover of the story runs.
  CancelConfirmBox();
  EXPECT_EQ(GameMode, kModeStory);
}

TEST(ConfirmBox, TitleQuitAndDiscKinds) {
  BoxScene box(1024, 768);
  struct Case {
    const char* what;
    int kind;
    uint8_t special;
    // The first fade state has the top bit set, which does not fit a positive int32_t, hence the
    // cast in the table.
    int32_t mode_after, fade_state, transition;
  } cases[] = {
      {"title", kConfirmTitle, 0, kModeSystemRun, int32_t(0x80000000u), kRecScreenFade},
      {"title at once", kConfirmTitleAtOnce, 0, kModeSystemRun, 0x4000, kRecScreenFade},
      {"title at once, special bar", kConfirmTitleAtOnce, 1, kModeSystemRun, 0x4000, kRecScreenFade},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this, a fade left by the case before could satisfy the checks of the next one.
    SceneFixture::ClearRecords();
    // Must be set before the box opens, because the opening turns kConfirmTitleAtOnce into
    // kConfirmTitleSpecial.
    ConfirmBox.SpecialMenubar = c.special;
    Rec(kRecText).State = 1;
    ChangeMenuSetUp = 1;  // a set-up change menu, shown
    ChangeMenuSetup.OwnFlag = 20;
    ShowChangeMenu(1);
    OpenConfirmBox(c.kind, 0);
    if (c.special) {
      EXPECT_EQ(ConfirmBoxKind, kConfirmTitleSpecial);
    }
    ClickConfirmBox(350, 400);
    EXPECT_EQ(GameMode, c.mode_after);
    EXPECT_EQ(Rec(kRecScreenFade).State, c.fade_state);
    EXPECT_EQ(Rec(kRecScreenFade).Rate, 4500);
    EXPECT_EQ(CurrentTransition, c.transition);
    EXPECT_EQ(Rec(kRecText).State, 0);
    // The click only starts the fade; the script has not run yet.
    EXPECT_EQ(ScriptRuns, 0);
    EXPECT_EQ(ConfirmBoxKind, 0);
    // The title return hides it; the title-at-once kinds leave it.
    EXPECT_EQ(IsChangeMenuShown(), c.kind != kConfirmTitle);
    // With OwnFlag 20, the shown state is read at FlagTable[21], and it must agree with
    // IsChangeMenuShown.
    EXPECT_EQ(FlagTable[21], c.kind != kConfirmTitle ? 1 : 0);
  }
  // The disc folder: a failed retry keeps the box; a found disc closes it.
  SceneFixture::ClearRecords();
  RecordShellOpens(true);
  const std::vector<VolumeInfo> none;
  const std::vector<VolumeInfo> disc = {{"/media/disc", "BRIMWELL", true}};
  // The override takes the address of a local list, so it is reset to null before the test
  // returns.
  SetVolumesOverride(&none);
  EXPECT_FALSE(OpenDiscFolder("extra"));
  EXPECT_EQ(GameMode, kModeConfirm);
  ClickConfirmBox(350, 400);
  EXPECT_EQ(GameMode, kModeConfirm);
  SetVolumesOverride(&disc);
  ClickConfirmBox(350, 400);
  EXPECT_EQ(GameMode, kModeStory);
  // The opened path is the volume's root, the folder name and a closing slash. The failed attempts
  // have recorded nothing.
  EXPECT_EQ(TakeRecordedShellOpens(), std::vector<std::string>{"/media/disc/extra/"});
  SetVolumesOverride(nullptr);
  RecordShellOpens(false);
}

class ConfirmLoads : public testing::Test {
 protected:
  // Members are built in order, so the scene is ready before the save folder, and the folder is
  // torn down first.
  BoxScene box_{1024, 768};
  SaveGameFolder game_{2, 20};
};

TEST_F(ConfirmLoads, QuickLoadAndSlotListLoadStartTheirFadesOnlyForAGoodFile) {
  // No quick save: Yes closes as No does.
  OpenConfirmBox(kConfirmQuickLoad, 0);
  ClickConfirmBox(350, 400);
  EXPECT_EQ(GameMode, kModeStory);
  EXPECT_EQ(CurrentTransition, 0);
  ScriptNumber = 1;
  StatementCount = 5;
  ASSERT_TRUE(SaveGameToFile(kQuickSaveFile));
  Rec(kRecQuickSaveMessage).Id = 1;
  OpenConfirmBox(kConfirmQuickLoad, 0);
  ClickConfirmBox(350, 400);
  EXPECT_EQ(GameMode, kModeSystemRun);
  // A quick load runs its transition on the quick-save message record, while the slot list below
  // uses the screen fade record.
  EXPECT_EQ(CurrentTransition, kRecQuickSaveMessage);
  EXPECT_EQ(Rec(kRecQuickSaveMessage).State, 0x40000000);
  EXPECT_EQ(Rec(kRecScreenFade).Rate, 5000);
  EXPECT_EQ(ConfirmBoxKind, 0);
  // The slot list: the row's value names the slot.
  SceneFixture::ClearRecords();
  // The box is given row 2, not a slot; the row's Value turns that into slot 4, which
  // LoadTargetSlot must show at the end.
  MenuButtonTable[2].Value = 4;
  GameMode = kModeSlotList;
  OpenConfirmBox(kConfirmLoadListSlot, 2);
  ClickConfirmBox(350, 400);
  EXPECT_EQ(GameMode, kModeSlotList);  // slot 4 was never saved
  ASSERT_TRUE(SaveGameToSlot(4));
  GameMode = kModeSlotList;
  OpenConfirmBox(kConfirmLoadListSlot, 2);
  ClickConfirmBox(350, 400);
  EXPECT_EQ(GameMode, kModeSystemRun);
  EXPECT_EQ(LoadTargetSlot, 4);
  EXPECT_EQ(Rec(kRecScreenFade).State, 0x40000000);
  EXPECT_EQ(CurrentTransition, kRecScreenFade);
}
}  // namespace
