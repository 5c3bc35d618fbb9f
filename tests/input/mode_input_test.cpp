// The pointer in the choices, the in-story menus, the slot list, the waits and the
// temporary movie's control bar.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "screens/option_screen.h"
#include "input/mode_input.h"
#include "media/sound_device.h"
#include "platform/audio.h"
#include "state/choice.h"
#include "state/movie.h"
#include "state/scene_state.h"
#include "state/view_mode.h"
#include "tests/input/input_fixture.h"
#include "tests/media/sound_fixture.h"

namespace {

// Script 0 holds the branches of a choice; scripts 1 to 12 exist for the jumps.
void InstallBranches() {
  static const std::string archive = [] {
    std::vector<std::string> e{"%SetSelect(); # b1 # b2 # b3 # b4 # after"};
    for (int i = 1; i <= 12; ++i) e.push_back("script" + std::to_string(i) + ";");
    return UnmaskedTextArchive(e);
  }();
  InstallScriptSets(archive.data(), archive.size(), archive.data(), archive.size());
  JumpToScript(0);
}
// The branch the cursor stands in front of: 1 to 4, 5 after the last, 0 before the first.
int BranchAhead() {
  for (int b = 1; b <= 4; ++b) {
    const std::string mark = " b" + std::to_string(b);
    if (std::strncmp(ScriptCursor, mark.c_str(), mark.size()) == 0) return b;
  }
  return std::strncmp(ScriptCursor, " after", 6) == 0 ? 5 : 0;
}
bool CursorAt(int script) { return std::strncmp(ScriptCursor, ("script" + std::to_string(script)).c_str(), 7) == 0; }

void Move(int x, int y) {
  WarpPointer(x, y);
  OnMouseMove();
}

const TransitionRecord& Highlight() { return Rec(kRecHoverHighlight); }

// A text choice of `options` rows in `mode`, with or without the choice window.
void StartChoice(int32_t mode, bool window) {
  InputScene::Reset();
  InstallBranches();
  GameMode = mode;
  if (window) {
    Rec(kRecChoiceButtons).State = 1;
    for (int i = 0; i < kChoiceButtonCount; ++i)
      ScreenObjectTable[i] = PartRecord{76, 100 + 80 * i, 664, 48, 76 + i, 48, 0, 0, 1, 0, 0, 0};
  }
}

struct Screen {
  int w, h;
};
constexpr Screen kScreens[] = {{640, 480}, {800, 600}, {1024, 768}};

// The rows light and take clicks in the areas of each width; the highlight's fields are
// place, source cell, size.
TEST(InpChoiceRows, AreasAndHighlightsByWidth) {
  struct Case {
    int w;
    int32_t mode;
    bool window;
    int x, y;
    int lit;  // -1 none
    int32_t hx, hy, hsx, hsy, hw, hh;
    int chosen;  // branch taken by a click at the point (0 none)
  };
  const Case cases[] = {
      // 640: raw rows of 24 from 392; lit to 415 + 24i, clicked only below it.
      {640, 10, false, 300, 393, 0, 0, 394, 0, 320, 640, 24, 1},
      {640, 10, false, 300, 415, 0, 0, 394, 0, 320, 640, 24, 0},
      {640, 10, false, 300, 415 + 24, 1, 0, 418, 0, 320, 640, 24, 0},
      {640, 10, false, 300, 414 + 48, 2, 0, 442, 0, 320, 640, 24, 3},
      {640, 10, false, 59, 400, -1, 0, 0, 0, 0, 0, 0, 0},
      {640, 10, false, 586, 400, 0, 0, 394, 0, 320, 640, 24, 1},
      {640, 9, false, 300, 400 + 48, -1, 0, 0, 0, 0, 0, 0, 0},
      // 640 replay rows are lit 4 higher; the window changes nothing at 640.
      {640, 33, false, 300, 389, 0, 0, 394, 0, 320, 640, 24, 0},
      {640, 33, true, 300, 400, 0, 0, 394, 0, 320, 640, 24, 1},
      // 800 and 1024 without the window: rows of 32 from 488, strict.
      {800, 11, false, 100, 489, 0, 0, 488, 0, 0, 800, 32, 1},
      {800, 11, false, 100, 488, -1, 0, 0, 0, 0, 0, 0, 0},
      {800, 11, false, 100, 584 + 1, 3, 0, 584, 0, 0, 800, 32, 4},
      {800, 11, false, 33, 500, -1, 0, 0, 0, 0, 0, 0, 0},
      {1024, 11, false, 500, 600, 3, 0, 584, 0, 0, 1024, 32, 4},
      {1024, 9, false, 500, 600, -1, 0, 0, 0, 0, 0, 0, 0},
      // A replayed text choice is chosen at its row too.
      {1024, 34, false, 500, 530, 1, 0, 520, 0, 0, 1024, 32, 2},
      // With the window: the buttons (strict), the highlight from the button's source x.
      {800, 11, true, 300, 190, 1, 76, 180, 77, 0, 664, 48, 2},
      {1024, 35, true, 300, 340, -1, 0, 0, 0, 0, 0, 0, 0},
      {1024, 35, true, 300, 341, 3, 76, 340, 79, 0, 664, 48, 4},
      {1024, 11, true, 500, 600, -1, 0, 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " mode " << c.mode << " window " << c.window << " at " << c.x << ","
                                    << c.y);
    InputScene scene(c.w, c.w * 3 / 4);
    StartChoice(c.mode, c.window);
    Move(c.x, c.y);
    if (c.lit < 0) {
      EXPECT_EQ(Highlight().State, 0);
      EXPECT_EQ(HoveredButton, -1);
    } else {
      EXPECT_EQ(HoveredButton, c.lit);
      const TransitionRecord& h = Highlight();
      EXPECT_EQ(h.State, 1);
      EXPECT_EQ(h.Level, 255);
      EXPECT_EQ((std::vector<int32_t>{h.X, h.Y, h.Width, h.Height, h.SourceX, h.SourceY}),
                (std::vector<int32_t>{c.hx, c.hy, c.hsx, c.hsy, c.hw, c.hh}));
    }
    OnLeftClick(c.x, c.y);
    if (c.chosen == 0) {
      EXPECT_EQ(GameMode, c.mode);
      EXPECT_EQ(BranchAhead(), 0);
    } else {
      EXPECT_EQ(GameMode, IsReplayChoiceMode(c.mode) ? kModeReplay : kModeStory);
      EXPECT_EQ(BranchAhead(), c.chosen);
      EXPECT_EQ(ScriptRuns, 1);
    }
  }
}

TEST(InpChoiceRows, ATextRowEndsTheChoiceAndShowsTheSkipCell) {
  for (const Screen sc : kScreens) {
    SCOPED_TRACE(sc.w);
    InputScene scene(sc.w, sc.h);
    StartChoice(kModeChoice2, false);
    InputScene::ShowWindowAndBar(0);
    Rec(kRecButtonBar).Height = 60;
    Rec(kRecChoiceButtons).State = 0;
    ChoiceTimeLimit.Flags = 1;
    SkipFlag = 1;
    Rec(kRecQuickSaveMessage).State = 1;
    const int y = sc.w == 640 ? 400 : 500;
    OnLeftClick(300, y);
    EXPECT_EQ(GameMode, kModeStory);
    EXPECT_EQ(ChoiceTimeLimit.Flags, 0);
    EXPECT_EQ(Rec(kRecButtonBar).Width, 28);
    const TransitionRecord& skip = Rec(kRecButtonHighlight);
    const int dx = sc.w == 800 ? 136 : 0, dy = sc.w == 800 ? 102 : 0;
    EXPECT_EQ((std::vector<int32_t>{skip.X, skip.Y, skip.Width, skip.Height, skip.SourceX, skip.SourceY, skip.State}),
              (std::vector<int32_t>{552 + dx, 353 + dy, 136, 60, 24, 24, 1}));
    // Layout type 2: source x 28 only while the quick-save buttons work, never at 640.
    StartChoice(kModeChoice2, false);
    InputScene::ShowWindowAndBar(0);
    Rec(kRecButtonBar).Id = 2;
    Rec(kRecButtonBar).Width = 5;
    Rec(kRecQuickSaveMessage).State = 1;
    OnLeftClick(300, y);
    EXPECT_EQ(Rec(kRecButtonBar).Width, sc.w == 640 ? 0 : 28);
  }
}

TEST(InpChoiceRows, AnimatedButtonsLeaveBeforeTheBranch) {
  InputScene scene(1024, 768);
  StartChoice(kModeChoice3, true);
  Rec(kRecChoiceButtons).Level = kChoiceKindSlideIn;
  ScreenObjectTable[kObjChoiceBar].Kind = kChoiceBarCounting;
  PendingName = {7, 1};
  OnLeftClick(300, 200);  // button 1
  const TransitionRecord& r = Rec(kRecChoiceButtons);
  EXPECT_EQ(GameMode, kModeChoiceBuild);
  EXPECT_EQ(PreviousGameMode, kModeChoice3);
  EXPECT_EQ((std::vector<int32_t>{r.Id, r.Level, r.Rate, r.State}),
            (std::vector<int32_t>{2, kChoiceKindLeaving, 0, kChoiceAnimating}));
  EXPECT_EQ(CurrentTransition, kRecChoiceButtons);
  EXPECT_EQ(BranchAhead(), 2);
  EXPECT_EQ(ScreenObjectTable[0].Kind, kChoiceButtonLeaving);
  EXPECT_EQ(ScreenObjectTable[kObjChoiceBar].Kind, 0);
  EXPECT_EQ(MessageHistory[1].NameIndex, 7);
  EXPECT_EQ(PendingName.Set, 0);
  EXPECT_EQ(ScriptRuns, 0);
  // Static buttons take the branch at once and clear the objects.
  StartChoice(kModeChoice3, true);
  OnLeftClick(300, 200);
  EXPECT_EQ(GameMode, kModeStory);
  EXPECT_EQ(BranchAhead(), 2);
  EXPECT_EQ(ScreenObjectTable[0].Kind, 0);
  EXPECT_EQ(Rec(kRecChoiceButtons).State, 0);
}

TEST(InpChoiceRows, TheSingleButton) {
  InputScene scene(800, 600);
  // Without the window: the scaled row in 28, the raw row in 29; the script just goes on.
  for (int32_t mode : {kModeSingleChoice, kModeSingleChoiceReduced}) {
    StartChoice(mode, false);
    MouseScale = 0.5f;
    Move(100, 250);
    EXPECT_EQ(Highlight().State, 1);
    EXPECT_EQ(Highlight().Y, 488);
    OnLeftClick(100, 250);
    EXPECT_EQ(GameMode, mode == kModeSingleChoice ? kModeStory : mode) << mode;
    EXPECT_EQ(BranchAhead(), 0);
    OnLeftClick(100, 500);
    EXPECT_EQ(GameMode, kModeStory) << mode;
    EXPECT_EQ(ScriptRuns, 1);
    MouseScale = 1.0f;
  }
  // With the window: the button leaves as kind 33.
  StartChoice(kModeSingleChoiceReduced, true);
  Move(300, 120);
  EXPECT_EQ((std::vector<int32_t>{Highlight().X, Highlight().Y, Highlight().Width, Highlight().SourceX}),
            (std::vector<int32_t>{76, 100, 76, 664}));
  OnLeftClick(300, 120);
  const TransitionRecord& r = Rec(kRecChoiceButtons);
  EXPECT_EQ(GameMode, kModeChoiceBuild);
  EXPECT_EQ(PreviousGameMode, kModeSingleChoiceReduced);
  EXPECT_EQ((std::vector<int32_t>{r.Id, r.Level, r.Rate, r.State}),
            (std::vector<int32_t>{0, kChoiceKindSingleOut, 0, kChoiceAnimating}));
  EXPECT_EQ(ScreenObjectTable[0].Kind, kChoiceButtonLeaving);
}

// Down moves the pointer onto the next row and Enter clicks there: the row's branch.
TEST(InpChoiceRows, KeysPickTheRowThePointerIsMovedTo) {
  for (const Screen sc : kScreens) {
    SCOPED_TRACE(sc.w);
    InputScene scene(sc.w, sc.h);
    StartChoice(kModeChoice3, false);
    InputScene::Key(Key::Down, true);
    PollKeyboard();
    InputScene::Key(Key::Down, false);
    PollKeyboard();
    InputScene::Key(Key::Down, true);
    PollKeyboard();
    InputScene::Key(Key::Down, false);
    KeyUpLatch = 1;
    EnterRepeatCount = 0;
    InputScene::Key(Key::Enter, true);
    PollKeyboard();
    InputScene::Key(Key::Enter, false);
    EXPECT_EQ(GameMode, kModeStory);
    EXPECT_EQ(BranchAhead(), 3);
  }
}

// The bar buttons act before the rows in 9-11 and 28 and after them in 33-35; a button
// that acts chooses nothing.
TEST(InpChoiceRows, BarButtonsByFamily) {
  InputScene scene(800, 600);
  auto setup = [](int32_t mode) {
    StartChoice(mode, false);
    InputScene::ShowWindowAndBar(0);
    InputScene::SetButton(kLayoutErase, 100, 490, 40, 20);  // over row 0
    InputScene::SetButton(kLayoutSkip, 200, 560, 40, 20);
    InputScene::SetButton(kLayoutSave, 300, 560, 40, 20);
    InputScene::SetButton(kLayoutQuickLoad, 400, 560, 40, 20);
  };
  setup(kModeChoice);
  OnLeftClick(110, 495);
  EXPECT_EQ(GameMode, kModeWindowHidden);
  EXPECT_EQ(PreviousGameMode, kModeChoice);
  EXPECT_EQ(BranchAhead(), 0);
  setup(kModeReplayChoice);
  OnLeftClick(110, 495);
  EXPECT_EQ(GameMode, kModeReplay);
  EXPECT_EQ(BranchAhead(), 1);
  // SKIP toggles skip and clears auto; SAVE is not offered in 29.
  setup(kModeSingleChoiceReduced);
  AutoFlag = 1;
  OnLeftClick(210, 565);
  EXPECT_EQ(SkipFlag, 1);
  EXPECT_EQ(AutoFlag, 0);
  Rec(kRecQuickSaveNotice).State = 1;
  OnLeftClick(310, 565);
  EXPECT_EQ(Rec(kRecQuickSaveNotice).State, 1);
  // QLOAD asks first, only with a quick save and the buttons enabled.
  setup(kModeChoice);
  Rec(kRecQuickSaveMessage).State = 1;
  QuickSavePresent = 1;
  OnLeftClick(410, 565);
  EXPECT_EQ(ConfirmBoxKind, 24);
  // In 28 SKIP's vertical test takes the unscaled pointer.
  setup(kModeSingleChoice);
  MouseScale = 0.5f;
  OnLeftClick(105, 565);
  EXPECT_EQ(SkipFlag, 1);
  MouseScale = 1.0f;
}

// A sound fixture for the hover sounds of rows and menus.
class InpModeSound : public SoundFixture {
 protected:
  void SetUp() override {
    SoundFixture::SetUp();
    InputScene::UseInputValues();
    InstallBranches();
    SystemSeBuffers[0] = CreateSoundBuffer(1, 44100);
  }
  void TearDown() override {
    InputScene::Reset();
    SoundFixture::TearDown();
  }
  bool MoveAndHear(int x, int y) {
    SystemSeBuffers[0]->Stop();
    Move(x, y);
    return SystemSeBuffers[0]->GetStatus() & kSoundPlaying;
  }
  InputScene scene_{800, 600};
};

TEST_F(InpModeSound, RowsSoundOncePerRowAndNotAfterABarHover) {
  GameMode = kModeChoice2;
  InputScene::ShowWindowAndBar(0);
  InputScene::SetButton(kLayoutAuto, 600, 300, 40, 20);
  EXPECT_TRUE(MoveAndHear(100, 500));
  EXPECT_FALSE(MoveAndHear(120, 505));
  EXPECT_TRUE(MoveAndHear(120, 530));
  EXPECT_TRUE(MoveAndHear(610, 305));
  EXPECT_EQ(HoveredButton, 100 + kLayoutAuto);
  EXPECT_FALSE(MoveAndHear(612, 306));
  EXPECT_TRUE(MoveAndHear(120, 530));
  EXPECT_FALSE(MoveAndHear(10, 10));
  EXPECT_EQ(HoveredButton, -1);
}

TEST_F(InpModeSound, ASecondHoverOnAMenuButtonKeepsItsSoundAndAnimation) {
  GameMode = kModeMenu;
  MenuButtonTable[3] = PartRecord{100, 100, 50, 20, 0, 0, 200, 40, 1, 5, 0, 0};
  MenuAnimeTable[2] = PartRecord{10, 20, 30, 40, 50, 60, 0, 0, 1, 9, 3, 777};
  MenuAnimeTable[4] = PartRecord{0, 0, 0, 0, 0, 0, 0, 0, 16, 8, 3, 555};
  EXPECT_TRUE(MoveAndHear(110, 110));
  const TransitionRecord& p = Rec(kRecMenuAnimePlayer);
  EXPECT_EQ((std::vector<int32_t>{p.X, p.Y, p.Width, p.Height, p.SourceX, p.SourceY, p.Id, p.Rate, p.State}),
            (std::vector<int32_t>{10, 20, 50, 60, 30, 40, 9, 777, 1}));
  EXPECT_EQ((std::vector<int32_t>{Highlight().X, Highlight().Width, Highlight().SourceX, Highlight().State}),
            (std::vector<int32_t>{100, 200, 50, 1}));
  Rec(kRecMenuAnimePlayer).Level = 99;
  EXPECT_FALSE(MoveAndHear(120, 112));
  EXPECT_EQ(p.Level, 99);
  // A locked kind-2 button lights nothing and stops the animation.
  MenuButtonTable[3].Kind = 2;
  MenuButtonTable[3].Extra1 = 1;
  MenuButtonTable[3].Extra2 = 4;
  EXPECT_FALSE(MoveAndHear(120, 112));
  EXPECT_EQ(Highlight().State, 0);
  EXPECT_EQ(p.State, 0);
  OmakeTable[1][4] = 1;
  EXPECT_TRUE(MoveAndHear(120, 112));
}

TEST(InpMenus, AClickJumpsIntoModeNineteenWithItsAnimation) {
  InputScene scene(800, 600);
  InstallBranches();
  GameMode = kModeMenuAlt;
  MenuButtonTable[25] = PartRecord{100, 100, 50, 20, 0, 0, 0, 0, 2, 4, 0, 0};
  MenuAnimeTable[30] = PartRecord{1, 2, 3, 4, 5, 6, 0, 0, 16, 8, 25, 555};
  ScriptRuns = 0;
  // Locked: nothing happens.
  OnLeftClick(110, 110);
  EXPECT_EQ(GameMode, kModeMenuAlt);
  OmakeTable[0][0] = 1;
  Move(110, 110);  // records 24-27 never light
  EXPECT_EQ(Highlight().State, 0);
  OnLeftClick(110, 110);
  EXPECT_EQ(GameMode, kModeMenuChosen);
  EXPECT_TRUE(CursorAt(4));
  EXPECT_EQ(ScriptNumber, 4);
  EXPECT_EQ(Highlight().State, 1);
  EXPECT_EQ(Rec(kRecMenuAnimePlayer).State, 16);
  EXPECT_EQ(ScriptRuns, 0);
  // A jump to a script that does not exist changes nothing.
  GameMode = kModeMenu;
  MenuButtonTable[25].Value = 400;
  OnLeftClick(110, 110);
  EXPECT_EQ(GameMode, kModeMenu);
  EXPECT_EQ(ScriptNumber, 4);
  // The right click goes to record 31's script in the scene run.
  OnRightClick(5, 5);
  EXPECT_EQ(GameMode, kModeMenu);
  MenuButtonTable[kMenuRightClickRecord] = PartRecord{0, 0, 0, 0, 0, 0, 0, 0, 1, 6, 0, 0};
  OnRightClick(5, 5);
  EXPECT_EQ(GameMode, kModeSceneRun);
  EXPECT_TRUE(CursorAt(6));
  EXPECT_EQ(ScriptRuns, 1);
}

TEST(InpMenus, GatesOpenClosedAndOutOfRange) {
  struct Case {
    int32_t mode;
    int32_t kind, extra1, extra2;
    uint8_t flag, count;
    bool lit, open;  // the hover lights any record whose gate is open; the click wants a kind too
  };
  const Case cases[] = {
      {kModeFlagMenu, 1, 3, 0, 1, 0, true, true},      {kModeFlagMenu, 1, 3, 0, 0, 0, false, false},
      {kModeFlagMenuAlt, 1, 3, 0, 1, 0, true, true},   {kModeFlagMenu, 2, 3, 0, 1, 0, true, false},
      {kModeFlagMenu, 1, 100, 0, 1, 0, false, false},  {kModeFlagMenu, 1, -1, 0, 1, 0, false, false},
      {kModeCountMenu, 2, 3, 4, 0, 5, true, true},     {kModeCountMenu, 2, 3, 5, 0, 5, false, false},
      {kModeCountMenu, 0, 3, 4, 0, 5, true, false},    {kModeCountMenu, 1, 100, 0, 0, 5, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " kind " << c.kind << " gate " << c.extra1);
    InputScene scene(800, 600);
    InstallBranches();
    GameMode = c.mode;
    MenuButtonTable[2] = PartRecord{100, 100, 50, 20, 0, 0, 0, 0, c.kind, 3, c.extra1, c.extra2};
    FlagTable[3] = c.flag;
    CountTable[3] = c.count;
    Move(110, 110);
    EXPECT_EQ(Highlight().State, c.lit ? 1 : 0);
    OnLeftClick(110, 110);
    EXPECT_EQ(GameMode, c.open ? kModeSceneRun : c.mode);
    EXPECT_EQ(CursorAt(3), c.open);
  }
}

TEST(InpMenus, TheUnlockMenuFadesIntoItsEntries) {
  InputScene scene(800, 600);
  InstallBranches();
  GameMode = kModeOmakeMenu;
  ScriptNumber = 9;
  MenuButtonTable[1] = PartRecord{100, 100, 50, 20, 0, 0, 0, 0, 2, 5, 2, 10};
  MenuButtonTable[2] = PartRecord{100, 200, 50, 20, 0, 0, 0, 0, 0x22 | 0x10, 7, 2, 11};
  MenuButtonTable[kMenuRightClickRecord] = PartRecord{300, 300, 50, 20, 0, 0, 0, 0, 1, 8, 0, 0};
  OmakeTable[2][10] = 1;
  OmakeTable[2][11] = 1;
  // Nothing reacts while the count is 0.
  Move(110, 110);
  OnLeftClick(110, 110);
  OnRightClick(0, 0);
  EXPECT_EQ(Highlight().State, 0);
  EXPECT_EQ(ScriptNumber, 9);
  ClickWaitCount = 1;
  Move(310, 310);
  EXPECT_EQ(HoveredButton, kMenuRightClickRecord);
  OnLeftClick(110, 110);
  EXPECT_EQ(GameMode, kModeOmakeMenu);
  EXPECT_TRUE(CursorAt(5));
  EXPECT_EQ(LoadTargetSlot, 9);
  EXPECT_EQ(ScriptNumber, 5);
  EXPECT_EQ(Rec(kRecScreenFade).State, 0x400000);
  EXPECT_EQ(Rec(kRecScreenFade).Rate, 6200);
  EXPECT_EQ(CurrentTransition, kRecScreenFade);
  EXPECT_EQ(ScriptRuns, 0);
  EXPECT_EQ(ClickWaitCount, 0);
  // Kind bit 0x10: at once, no fade.
  ClickWaitCount = 1;
  Rec(kRecScreenFade).State = 0;
  OnLeftClick(110, 210);
  EXPECT_TRUE(CursorAt(7));
  EXPECT_EQ(ScriptRuns, 1);
  EXPECT_EQ(Rec(kRecScreenFade).State, 0);
  EXPECT_EQ(LoadTargetSlot, 5);
  // The right click: record 31's fade, the highlight off, LoadTargetSlot kept.
  ClickWaitCount = 2;
  OnRightClick(0, 0);
  EXPECT_TRUE(CursorAt(8));
  EXPECT_EQ(Rec(kRecScreenFade).State, 0x200000);
  EXPECT_EQ(Highlight().State, 0);
  EXPECT_EQ(LoadTargetSlot, 5);
}

TEST(InpSlotList, RowsLightByWidthAndOpenTheBox) {
  struct Case {
    Screen sc;
    int32_t hx, hy, hsx, hsy, hw, hh;
  };
  const Case cases[] = {{{1024, 768}, 97, 196, 584, 540, 440, 32},
                        {{800, 600}, 96, 196, 240, 520, 440, 32},
                        {{640, 480}, 100, 198, 320, 0, 288, 21}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sc.w);
    InputScene scene(c.sc.w, c.sc.h);
    GameMode = kModeSlotList;
    MenuButtonTable[5] = PartRecord{100, 200, 300, 24, 0, 0, 0, 0, 1, 5, 0, 1};
    MenuButtonTable[6] = PartRecord{100, 230, 300, 24, 0, 0, 0, 0, 1, 6, 0, 0};  // not a row
    Move(150, 210);
    const TransitionRecord& h = Highlight();
    EXPECT_EQ((std::vector<int32_t>{h.X, h.Y, h.Width, h.Height, h.SourceX, h.SourceY, h.State, h.Id, h.Rate}),
              (std::vector<int32_t>{c.hx, c.hy, c.hsx, c.hsy, c.hw, c.hh, 1, 5, 5}));
    EXPECT_EQ(HoveredButton, 5);
    Move(150, 240);
    EXPECT_EQ(h.Id, 20);
    EXPECT_EQ(h.State, 0);
    EXPECT_EQ(HoveredButton, -1);
    OnLeftClick(150, 240);
    EXPECT_EQ(ConfirmBoxKind, 0);
    OnLeftClick(150, 210);
    EXPECT_EQ(ConfirmBoxKind, 4);
  }
}

// A free back record (slot list) or right-click record (mode 17) is no button: the pointer
// at the screen's corner, where their empty rectangles lie, lights nothing.
TEST(InpSlotList, FreeRecordsTakeNoHoverAtTheCorner) {
  InputScene scene(800, 600);
  for (int32_t mode : {kModeSlotList, kModeOmakeMenu}) {
    SCOPED_TRACE(mode);
    GameMode = mode;
    ClickWaitCount = 1;
    HoveredButton = -1;
    Move(0, 0);
    EXPECT_EQ(HoveredButton, -1);
    EXPECT_EQ(Highlight().State, 0);
  }
}

TEST(InpSlotList, PageButtonsAndLeaving) {
  InputScene scene(800, 600);
  InstallBranches();
  GameMode = kModeSlotList;
  MenuButtonTable[16] = PartRecord{500, 500, 40, 20, 0, 0, 0, 0, 2, 12, 0, 0};
  MenuButtonTable[17] = PartRecord{600, 500, 40, 20, 0, 0, 0, 0, 1, 3, 0, 0};
  MenuButtonTable[kMenuRightClickRecord] = PartRecord{0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 0, 0};
  Move(510, 505);
  EXPECT_EQ(MenuButtonTable[16].SourceX, 40);
  EXPECT_EQ(HoveredButton, 16);
  Move(10, 10);
  EXPECT_EQ(MenuButtonTable[16].SourceX, 0);
  EXPECT_EQ(HoveredButton, -1);
  // A page button clears the table and runs the next page's block; the mode stays.
  MenuButtonTable[3] = PartRecord{1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 0, 1};
  OnLeftClick(510, 505);
  EXPECT_EQ(GameMode, kModeSlotList);
  EXPECT_EQ(MenuButtonTable[3].Kind, 0);
  // A leave button goes behind the fade.
  MenuButtonTable[17] = PartRecord{600, 500, 40, 20, 0, 0, 0, 0, 1, 3, 0, 0};
  OnLeftClick(610, 505);
  EXPECT_EQ(GameMode, kModeSlotListLeaving);
  EXPECT_TRUE(CursorAt(3));
  EXPECT_EQ(Rec(kRecScreenFade).State, 0x100000);
  EXPECT_EQ(CurrentTransition, kRecScreenFade);
  // So does the right click with record 31.
  GameMode = kModeSlotList;
  MenuButtonTable[kMenuRightClickRecord] = PartRecord{0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 0, 0};
  OnRightClick(0, 0);
  EXPECT_EQ(GameMode, kModeSlotListLeaving);
  EXPECT_TRUE(CursorAt(2));
}

TEST(InpWaits, CountsAndEnds) {
  InputScene scene(800, 600);
  InstallBranches();
  // Mode 8: two clicks, the second resumes the reveal.
  GameMode = kModeSystemRun;
  PreviousGameMode = kModeStory;
  ClickWaitCount = 2;
  OnLeftClick(1, 1);
  EXPECT_EQ(GameMode, kModeSystemRun);
  OnLeftClick(1, 1);
  EXPECT_EQ(GameMode, kModeStory);
  EXPECT_EQ(Rec(kRecText).State, 0x40);
  // Mode 27 (SetWait with two clicks): the second click ends it; without clicks, none does.
  GameMode = kModeWait;
  PreviousGameMode = kModeStory;
  CurrentTransition = kRecTimedEffect;
  Rec(kRecTimedEffect).State = 0x10000000;
  ClickWaitCount = 2;
  ScriptRuns = 0;
  OnLeftClick(1, 1);
  EXPECT_EQ(GameMode, kModeWait);
  EXPECT_EQ(ScriptRuns, 0);
  OnLeftClick(1, 1);
  EXPECT_EQ(GameMode, kModeStory);
  EXPECT_EQ(Rec(kRecTimedEffect).State, 0);
  EXPECT_EQ(CurrentTransition, 0);
  EXPECT_EQ(ScriptRuns, 1);
  GameMode = kModeWait;
  ScriptRuns = 0;
  OnLeftClick(1, 1);
  EXPECT_EQ(GameMode, kModeWait);
  EXPECT_EQ(ClickWaitCount, 0);
  // Modes 24 and 25 count either button.
  for (int32_t mode : {kModeClickWait, kModeMoviePreview}) {
    GameMode = mode;
    ClickWaitCount = 2;
    ScriptRuns = 0;
    RenderEnabled = 0;
    CurrentTransition = 12;
    OnRightClick(1, 1);
    EXPECT_EQ(ScriptRuns, 0);
    OnLeftClick(1, 1);
    EXPECT_EQ(ScriptRuns, 1) << mode;
    EXPECT_EQ(mode == kModeClickWait ? CurrentTransition : int32_t(RenderEnabled),
              mode == kModeClickWait ? 0 : 1);
    OnRightClick(1, 1);
    EXPECT_EQ(ClickWaitCount, 0);
  }
  // Mode 21: a click ends the telop's wait and lets the line be cut short after it.
  GameMode = kModeChoiceBuild;
  Rec(kRecTelop).Width = 1;
  ClickWaitCount = 1;
  ScriptRuns = 0;
  OnLeftClick(1, 1);
  EXPECT_EQ(ClickWaitCount, 0);
  EXPECT_EQ(Rec(kRecTelop).Width, 0);
  EXPECT_EQ(ScriptRuns, 1);
  // Mode 32: the right click jumps to script 11 with record 31's number.
  GameMode = kModeMenuLinkWait;
  MenuButtonTable[kMenuRightClickRecord].Value = 44;
  OnRightClick(1, 1);
  EXPECT_EQ(GameMode, kModeMenuLinkJump);
  EXPECT_TRUE(CursorAt(11));
  EXPECT_EQ(ScriptNumber, 44);
  EXPECT_EQ(CurrentTransition, kRecScreenFade);
}

TEST(InpWaits, TheViewModeByClickWheelAndRightClick) {
  InputScene scene(800, 600);
  InstallBranches();
  GameMode = kModeView;
  ViewModeState.ViewOn = 1;
  ViewModeState.UnlockedViews = 1;
  ClickWaitCount = 2;
  ScriptRuns = 0;
  OnLeftClick(1, 1);
  EXPECT_EQ(ScriptRuns, 0);
  OnWheelAdvance();
  EXPECT_EQ(ScriptRuns, 1);
  EXPECT_EQ(ClickWaitCount, 0);
  // Nothing counts below 0 and nothing is pending: the wheel does nothing.
  ScriptRuns = 0;
  OnWheelAdvance();
  EXPECT_EQ(ScriptRuns, 0);
  // The right click leaves for mode 8 behind the fade, back to LoadTargetSlot.
  OnRightClick(1, 1);
  EXPECT_EQ(GameMode, kModeView);
  ViewSkipPending = 1;
  LoadTargetSlot = 3;
  NextBackGroundBuffer[10] = 9;
  OnRightClick(1, 1);
  EXPECT_EQ(GameMode, kModeSystemRun);
  EXPECT_TRUE(CursorAt(3));
  EXPECT_EQ(ScriptNumber, 3);
  EXPECT_EQ(NextBackGroundBuffer[10], 0);
  EXPECT_EQ(Rec(kRecScreenFade).State, 2);
  EXPECT_EQ(CurrentTransition, kRecScreenFade);
}

TEST(InpMovieBar, TheBarFollowsThePointerAndItsButtonsToggle) {
  InputScene scene(800, 600);
  InstallBranches();
  GameMode = kModeTempMovie;
  ScreenObjectTable[0] = PartRecord{0, 500, 800, 100, 0, 0, 0, 0, 1, 0, 0, 0};
  MenuButtonTable[0] = PartRecord{100, 520, 40, 40, 0, 0, 7, 8, 2, 0, 0, 0};  // repeat off
  MenuButtonTable[1] = PartRecord{200, 520, 40, 40, 0, 0, 7, 8, 4, 0, 0, 0};  // repeat on
  MenuButtonTable[2] = PartRecord{300, 520, 40, 40, 0, 0, 7, 8, 1, 4, 0, 0};  // back to script 4
  MenuButtonTable[3] = PartRecord{400, 520, 40, 40, 0, 0, 7, 8, 256, 0, 0, 0};
  const TransitionRecord& bar = Rec(kRecMovieControlBar);
  Move(10, 10);
  EXPECT_EQ(bar.State, 0);
  OnLeftClick(110, 530);
  EXPECT_EQ(MovieRepeat, 1);
  Move(110, 530);
  EXPECT_EQ(bar.State, 1);
  EXPECT_EQ(bar.Level, 255);
  EXPECT_EQ(Highlight().State, 1);
  Move(210, 530);  // repeat is on: the on button stays dark
  EXPECT_EQ(Highlight().State, 0);
  TempMovieRecord.LoopsDone = 3;
  OnLeftClick(110, 530);
  EXPECT_EQ(MovieRepeat, 0);
  EXPECT_EQ(TempMovieRecord.LoopsDone, 0);
  OnLeftClick(210, 530);
  EXPECT_EQ(MovieRepeat, 1);
  MovieHideMenu = 1;
  Move(10, 10);
  EXPECT_EQ(bar.State, 1);
  // The jump keeps only the kept script and count of the movie record.
  TempMovieRecord.Active = 1;
  TempMovieRecord.KeptScript = 6;
  TempMovieRecord.KeptCount = 2;
  OnLeftClick(310, 530);
  EXPECT_TRUE(CursorAt(4));
  EXPECT_EQ(ScriptNumber, 4);
  EXPECT_EQ(TempMovieRecord.Active, 0);
  EXPECT_EQ(TempMovieRecord.KeptScript, 6);
  EXPECT_EQ(Rec(kRecBackground).State, 1);
  // The option screen opens only once it is set up, and gives the movie back.
  OnLeftClick(410, 530);
  EXPECT_EQ(GameMode, kModeTempMovie);
  OptionScreenSetUp = 1;
  Rec(kRecTimedEffect).State = 1;
  Rec(kRecTimedEffect).Level = int32_t(NowMs() + 500);
  OnLeftClick(410, 530);
  EXPECT_EQ(GameMode, kModeOption);
  EXPECT_EQ(OptionReturn.Mode, kModeTempMovie);
  EXPECT_EQ(Rec(kRecTimedEffect).Level, 500);
  EXPECT_EQ(Rec(kRecTimedEffect).Rate, 1);
  EXPECT_EQ(bar.State, 0);
  CancelOptionScreen();  // no return button: the screen stays
  EXPECT_EQ(GameMode, kModeOption);
  MovieHideMenu = 0;
}

}  // namespace
