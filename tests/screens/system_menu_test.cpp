// The system menu: its definition and gates, the entry animations, the plain and pattern
// fades, the composer's places and the clicks.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/system.h"
#include "screens/system_menu.h"
#include "state/input_state.h"
#include "state/modes.h"
#include "state/script_state.h"
#include "state/system_menu.h"
#include "tests/screens/chart_fixture.h"

namespace {

using Scene = MenuScreenScene;

bool RunMenu(const std::string& text) {
  const std::string archive = BlockArchive(text);
  return RunSystemMenuDefinitionBytes(archive.data(), archive.size(), 1);
}

// n present objects of pin 0 (64 x 32), object k at (100 k, 400), labelled k + 1.
std::string Objects(int n) {
  std::string s = "%SetPinObject(0,0,64,32,64,0,0,0);";
  for (int k = 0; k < n; ++k)
    s += "%CreateMenuObject(" + std::to_string(10 + 80 * (k % 12)) + ",400,0," + std::to_string(k + 1) +
         ",0,0,0,0,0,0,0," + std::to_string(k) + ");";
  return s;
}

void StartEntry(int kind) {
  GameMode = kModeSystemMenuEntry;
  Rec(kRecScreenObjects).Id = kind;
  Rec(kRecScreenObjects).Rate = 0;
  AnimateSystemMenu();
}

}  // namespace

TEST(SystemMenu, DroppingObjectsStartInFiveColumnsOfHeights) {
  Scene scene;
  ASSERT_TRUE(RunMenu(Objects(6) + "$"));
  StartEntry(kEntryDrop);
  const int want[] = {-60, -120, -180, -240, -300, -60};
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(SystemMenuObject[k].Y, want[k]) << k;
    EXPECT_EQ(SystemMenuObject[k].State, kSystemMenuObjectDropping);
  }
  int steps = 0;
  while (GameMode == kModeSystemMenuEntry && steps < 100) AnimateSystemMenu(), ++steps;
  EXPECT_EQ(GameMode, kModeSystemMenu);
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(SystemMenuObject[k].Y, 400);
    EXPECT_EQ(SystemMenuObject[k].State, kSystemMenuObjectPresent);
  }
  // 700 / 30 steps, then the stop.
  EXPECT_EQ(steps, 24);
  // A target below the screen stops at the bottom row.
  ASSERT_TRUE(RunMenu("%CreateMenuObject(0,5000,0,1,0,0,0,0,0,0,0,0);$"));
  StartEntry(kEntryDrop);
  for (int i = 0; i < 400 && GameMode == kModeSystemMenuEntry; ++i) AnimateSystemMenu();
  EXPECT_EQ(GameMode, kModeSystemMenu);
  EXPECT_EQ(SystemMenuObject[0].Y, ScreenHeight - 1);
}

TEST(SystemMenu, RisingObjectsMoveThreeAStepOrAll) {
  Scene scene;
  for (int kind : {kEntryRiseThree, kEntryRiseAll}) {
    ASSERT_TRUE(RunMenu(Objects(10) + "$"));
    StartEntry(kind);
    for (int k = 0; k < 10; ++k) {
      EXPECT_EQ(SystemMenuObject[k].Y, 370);
      EXPECT_EQ(SystemMenuObject[k].Alpha, 0);
    }
    AnimateSystemMenu();
    int moved = 0;
    for (int k = 0; k < 10; ++k) moved += SystemMenuObject[k].Y == 377;
    EXPECT_EQ(moved, kind == kEntryRiseThree ? 3 : 10);
    EXPECT_EQ(SystemMenuObject[0].Alpha, 60);
    int steps = 1;
    while (GameMode == kModeSystemMenuEntry && steps < 200) AnimateSystemMenu(), ++steps;
    EXPECT_EQ(GameMode, kModeSystemMenu);
    for (int k = 0; k < 10; ++k) {
      EXPECT_EQ(SystemMenuObject[k].Y, 400);
      EXPECT_EQ(SystemMenuObject[k].Alpha, 255);
    }
  }
  // A kind outside 0-3 places the objects at once, and its fade-in ends in mode 67.
  ASSERT_TRUE(RunMenu(Objects(2) + "$"));
  StartEntry(9);
  EXPECT_EQ(SystemMenuObject[1].Y, 400);
  GameMode = kModeSystemMenuFadeIn;
  Rec(kRecScreenFade).State = 4;
  Rec(kRecScreenFade).Rate = 4500;
  TransitionStartTime = NowMs() - 1000;
  StepSystemMenuFade();
  EXPECT_EQ(GameMode, kModeSystemMenu);
}

TEST(SystemMenu, GatesOfObjectsAndRolls) {
  Scene scene;
  FlagTable[4] = 1;
  OmakeTable[1][8] = 1;
  CountTable[7] = 3;
  const struct {
    const char* gate;  // a5 .. a10
    bool present;
  } cases[] = {{"0,0,0,0,0,0", true},  {"1,4,0,0,0,0", true},  {"1,5,0,0,0,0", false}, {"0,0,2,8,0,0", true},
               {"0,0,1,8,0,0", false}, {"0,0,9,8,0,0", false}, {"0,0,0,0,7,3", true},  {"0,0,0,0,7,2", false},
               {"1,4,2,8,7,3", true},  {"1,400,0,0,0,0", false}, {"0,0,0,0,700,0", false}};
  for (const auto& c : cases) {
    ASSERT_TRUE(RunMenu(std::string("%CreateMenuObject(1,2,0,5,0,") + c.gate + ",3);$"));
    EXPECT_EQ(SystemMenuObject[3].State != 0, c.present) << c.gate;
    // The roll's gate: a3 .. a8, the same conditions.
    ASSERT_TRUE(RunMenu(std::string("%CreateMenuObject(1,2,0,5,0,0,0,0,0,0,0,3);%AddMenuRoll(3,1600,1,") + c.gate +
                        ");$"));
    EXPECT_EQ(SystemMenuRoll[3].Enabled != 0, c.present) << c.gate;
  }
  // An object with neither a label nor a4 is not present; a roll needs a present object.
  ASSERT_TRUE(RunMenu("%CreateMenuObject(1,2,0,0,0,0,0,0,0,0,0,3);%AddMenuRoll(3,1600,1,0,0,0,0,0,0);$"));
  EXPECT_EQ(SystemMenuObject[3].State, 0);
  EXPECT_EQ(SystemMenuRoll[3].Enabled, 0);
  // Indices outside the tables are ignored; End ends the block.
  ASSERT_TRUE(RunMenu(
      "%CreateMenuObject(1,2,0,5,0,0,0,0,0,0,0,64);%SetPinObject(1,1,1,1,1,1,1,12);%CreateSprObject(1,1,8,8,0,0,10);"
      "%CreateValObject(1,1,8,8,0,0,99,10);%AddMenuRoll(64,1,1,0,0,0,0,0,0);%End();%SetMemoryMode();$"));
  EXPECT_EQ(MemoryMode, 0);
  for (const auto& o : SystemMenuObject) EXPECT_EQ(o.State, 0);
  ASSERT_TRUE(RunMenu("%SetMemoryMode();%SetSelectSE(12);%CreateSaveMenu(1,2,3,4,5,6,7,8);$"));
  EXPECT_EQ(MemoryMode, 1);
  EXPECT_EQ(SelectSe, 12);
  EXPECT_EQ(SystemMenuSave.Enabled, 1);
  EXPECT_EQ(SystemMenuSave.Width, 3);
  EXPECT_EQ(SystemMenuSave.HoverSourceY, 8);
}

TEST(SystemMenu, SetFadePatternActsOnlyInAPatternFade) {
  Scene scene;
  Overlay(kOvlPatternFade).State = 77;
  Rec(kRecScreenFade).State = 4;
  ASSERT_TRUE(RunMenu("%SetFadePattern(5,1);$"));
  EXPECT_EQ(Overlay(kOvlPatternFade).State, 77);
  const struct {
    int kind;
    int32_t word;
  } cases[] = {{0, kPatternCut}, {1, kPatternSoft}, {2, kPatternCutAlt}, {3, kPatternSoftAlt}, {4, kPatternReverse},
               {5, kPatternCut}};
  for (const auto& c : cases) {
    Rec(kRecScreenFade).State = kFadePatternBit;
    ScriptRuns = 1;
    ASSERT_TRUE(RunMenu("%SetFadePattern(5," + std::to_string(c.kind) + ");$"));
    EXPECT_EQ(Overlay(kOvlPatternFade).State, c.word) << c.kind;
    EXPECT_EQ(Overlay(kOvlPatternFade).Rate, 5);
    EXPECT_EQ(Overlay(kOvlPatternFade).Level, 0);
    EXPECT_EQ(CurrentTransition, kRecScreenFade);
    EXPECT_EQ(ScriptRuns, 0);
  }
}

TEST(SystemMenu, EachPatternWordStepsTheMaskByTheRule) {
  Scene scene;
  // Rule values 0, 40, 100, 200 in the first four pixels.
  const uint8_t rule[4] = {0, 40, 100, 200};
  struct Case {
    int32_t word, step, start;
    uint8_t want[4];  // the mask after one step
  } cases[] = {
      {kPatternCut, 40, 255, {0, 0, 255, 255}},        // rule <= 40
      {kPatternCutAlt, 40, 255, {0, 0, 255, 255}},
      {kPatternSoft, 50, 255, {205, 205, 255, 255}},   // rule < 50 drops by 50
      {kPatternSoftAlt, 50, 30, {0, 0, 30, 30}},       // not below 0
      {kPatternReverse, 0, 255, {255, 25, 85, 185}},   // level 15: rule >= 15 -> rule - 15
      {0x999, 40, 255, {0, 0, 255, 255}},              // a stale word runs as 0x200
  };
  for (const Case& c : cases) {
    Scene::Fill(RuleMaskBuffer, nullptr, 255, 255, 255);
    Scene::Fill(WorkBuffer, nullptr, uint8_t(c.start), uint8_t(c.start), uint8_t(c.start));
    for (int i = 0; i < 4; ++i) Scene::Pixel(RuleMaskBuffer, i, 0) = rule[i];
    Rec(kRecScreenFade).State = kFadePatternBit;
    Overlay(kOvlPatternFade) = TransitionRecord{};
    Overlay(kOvlPatternFade).State = c.word;
    Overlay(kOvlPatternFade).Rate = c.step;
    StepSystemMenuFade();
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(Scene::Pixel(WorkBuffer, i, 0, 0), c.want[i]) << std::hex << c.word << " pixel " << i;
      EXPECT_EQ(Scene::Pixel(WorkBuffer, i, 0, 2), c.want[i]) << std::hex << c.word << " pixel " << i;
    }
  }
}

// Every pixel of a whole screen of mixed rule and mask bytes (channels unequal) at levels
// inside and outside the byte range, against each word's rule on the pixel's first bytes.
TEST(SystemMenu, PatternStepsOverAWholeScreenFollowTheirRules) {
  for (int width : {800, 1024}) {
    Scene scene(width, width == 800 ? 600 : 768);
    const size_t pixels = size_t(ScreenWidth) * size_t(ScreenHeight);
    struct Case {
      int32_t word, rate, level;  // level: the record's before the step
    } cases[] = {{kPatternCut, 40, 0},      {kPatternCut, 40, 214},   {kPatternCut, 40, 300},
                 {kPatternCut, 7, -20},     {kPatternSoft, 50, 0},    {kPatternSoft, 50, 205},
                 {kPatternSoft, 50, 400},   {kPatternSoftAlt, 255, 0}, {kPatternReverse, 0, 0},
                 {kPatternReverse, 0, 240}, {kPatternReverse, 0, 250}, {kPatternReverse, 0, -40}};
    for (const Case& c : cases) {
      for (size_t i = 0; i < pixels * 3; ++i) {
        RuleMaskBuffer[i] = uint8_t(i * 37 + i / 5);
        WorkBuffer[i] = uint8_t(i * 11 + 3 * (i / 7));
      }
      std::vector<uint8_t> rule(RuleMaskBuffer, RuleMaskBuffer + pixels * 3), mask(WorkBuffer, WorkBuffer + pixels * 3);
      Rec(kRecScreenFade).State = kFadePatternBit;
      Overlay(kOvlPatternFade) = TransitionRecord{};
      Overlay(kOvlPatternFade).State = c.word;
      Overlay(kOvlPatternFade).Rate = c.rate;
      Overlay(kOvlPatternFade).Level = c.level;
      StepSystemMenuFade();
      const int32_t step = std::clamp(c.rate, 1, 255);
      const int32_t level = c.level + (c.word == kPatternReverse ? 15 : step);
      size_t wrong = 0, first = 0;
      for (size_t i = 0; i < pixels; ++i) {
        const int r = rule[3 * i], m = mask[3 * i];
        uint8_t want = uint8_t(m);
        if (c.word == kPatternReverse) want = uint8_t(r >= level ? r - level : m);
        else if (c.word == kPatternSoft || c.word == kPatternSoftAlt)
          want = uint8_t(r < level ? (m > step ? m - step : 0) : m);
        else want = uint8_t(r <= level ? 0 : m);
        for (int k = 0; k < 3; ++k)
          if (WorkBuffer[3 * i + size_t(k)] != want && wrong++ == 0) first = i;
      }
      EXPECT_EQ(wrong, 0u) << width << " word " << std::hex << c.word << std::dec << " level " << level
                           << ", first at pixel " << first;
    }
  }
}

TEST(SystemMenu, PatternFadesEndAndGiveTheMenu) {
  Scene scene;
  const struct {
    int32_t word, step;
    int turns;  // steps until the word becomes the end word
  } cases[] = {{kPatternCut, 64, 4}, {kPatternSoft, 100, 5}, {kPatternSoft, 0, 510}, {kPatternReverse, 0, 17},
               {kPatternCut, 0, 255}};
  for (const auto& c : cases) {
    Scene::ClearRecords();
    GameMode = kModeSystemMenuFadeIn;
    Rec(kRecScreenObjects).Id = kEntryDrop;
    Rec(kRecScreenFade).State = kFadePatternBit;
    Overlay(kOvlPatternFade).State = c.word;
    Overlay(kOvlPatternFade).Rate = c.step;
    int n = 0;
    while (Overlay(kOvlPatternFade).State != kPatternDone && n < 2000) StepSystemMenuFade(), ++n;
    EXPECT_EQ(n, c.turns) << std::hex << c.word << " step " << std::dec << c.step;
    EXPECT_EQ(GameMode, kModeSystemMenuFadeIn);
    StepSystemMenuFade();
    EXPECT_EQ(GameMode, kModeSystemMenuEntry);
    EXPECT_EQ(Rec(kRecScreenFade).State, 0);
    EXPECT_EQ(Overlay(kOvlPatternFade).State, 0);
  }
}

TEST(SystemMenu, TheComposerPlacesObjectsNumbersAndTheFixedPiece) {
  for (int width : {800, 1024}) {
    Scene scene(width, width == 800 ? 600 : 768);
    Scene::Fill(BackGroundBuffer, nullptr, 0, 0, 0);
    Scene::Fill(LayerImage0, LayerMask0, 0, 0, 0, 0);
    // Pin 0: 64 x 32 from (0, 0), red; digits 8 x 8 from (0, 40), digit d blue 20 (d + 1).
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 80; ++x) {
        const bool pin = y < 32 && x < 64, digit = y >= 40;
        if (!pin && !digit) continue;
        uint8_t* p = &LayerImage0[PixelOffset(x, y)];
        if (pin) p[2] = 200;
        else p[0] = uint8_t(20 * (x / 8 + 1));
        for (int c = 0; c < 3; ++c) LayerMask0[PixelOffset(x, y) + size_t(c)] = 255;
      }
    LCountTable[1] = 105;
    ASSERT_TRUE(RunMenu(
        "%SetPinObject(0,0,64,32,0,0,0,0);%CreateMenuObject(100,100,0,0,1,0,0,0,0,0,0,0);"
        "%CreateValObject(300,20,8,8,0,40,1,0);%SetMemoryMode();$"));
    GameMode = kModeSystemMenu;
    AnimateSystemMenu();
    DrawSystemMenu();
    // The unlabelled object is drawn ...
    EXPECT_TRUE(Scene::Near(110, 110, 0, 0, 199)) << width;
    // ... and the number 105: 1 at x, 0 at x + 31, 5 at x + 62 or x + 69.
    EXPECT_NEAR(Scene::Pixel(FrameBuffer, 302, 22), 40, 3) << width;
    EXPECT_NEAR(Scene::Pixel(FrameBuffer, 333, 22), 20, 3) << width;
    EXPECT_NEAR(Scene::Pixel(FrameBuffer, (width == 800 ? 362 : 369) + 2, 22), 120, 3) << width;
    // ... but never chosen.
    ClickSystemMenu(120, 110);
    EXPECT_EQ(GameMode, kModeSystemMenu) << width;
    HoverSystemMenu(120, 110);
    EXPECT_EQ(Rec(kRecHoverHighlight).State, 0);
    // Off the screen's top an object is not drawn; in mode 68 none is.
    SystemMenuObject[0].Y = -1;
    DrawSystemMenu();
    EXPECT_TRUE(Scene::Near(110, 110, 0, 0, 0));
  }
}

TEST(SystemMenu, AChoiceFadesToBlackAndJumpsToItsLabel) {
  Scene scene;
  ASSERT_TRUE(RunMenu(Objects(3) + "$"));
  GameMode = kModeSystemMenu;
  AnimateSystemMenu();
  // The hit area: (x + 3, x + w - 3] by (y, y + h - 11].
  ClickSystemMenu(10 + 80 + 3, 410);
  EXPECT_EQ(GameMode, kModeSystemMenu);
  ClickSystemMenu(10 + 80 + 4, 400 + 21);
  EXPECT_EQ(GameMode, kModeSystemMenuLeaving);
  EXPECT_EQ(ScriptNumber, 2);
  EXPECT_EQ(Rec(kRecScreenFade).State, 2);
  EXPECT_EQ(Rec(kRecScreenFade).Rate, 5500);
  EXPECT_EQ(Rec(kRecHoverHighlight).State, 0);
  // The fade to black ends with the script running.
  TransitionStartTime = NowMs() - 1000;
  StepSystemMenuFade();
  EXPECT_EQ(Rec(kRecScreenFade).State, 1);
  EXPECT_EQ(Rec(kRecScreenFade).Level, 255);
  EXPECT_EQ(ScriptRuns, 1);
  EXPECT_EQ(GetSystemMenuHover(), -1);
}

TEST(SystemMenu, TheSubMenuAndThePictureCloseFirst) {
  for (int width : {800, 1024}) {
    Scene scene(width, width == 800 ? 600 : 768);
    ASSERT_TRUE(RunMenu(Objects(1) + "$"));
    GameMode = kModeSystemMenu;
    AnimateSystemMenu();
    const int sub_x = width == 800 ? 578 : 740, sub_y = width == 800 ? 450 : 580;
    ClickSystemMenu(sub_x, sub_y);
    EXPECT_TRUE(IsSystemSubMenuOpen()) << width;
    // With the sub-menu open a click on an object only closes it.
    ClickSystemMenu(30, 410);
    EXPECT_FALSE(IsSystemSubMenuOpen());
    EXPECT_EQ(GameMode, kModeSystemMenu);
    // The picture area starts the picture; a right click closes it.
    ClickSystemMenu(width == 800 ? 486 : 700, width == 800 ? 466 : 650);
    EXPECT_EQ(MemoryPicture, 1) << width;
    EXPECT_EQ(Rec(kRecHoverHighlight).State, 1);
    DrawSystemMenu();
    DrawSystemMenu();
    EXPECT_EQ(MemoryPictureRows, 161);
    EXPECT_TRUE(CancelSystemMenu());
    EXPECT_EQ(MemoryPicture, 0);
    // Nothing open, not in memory mode: false, nothing changes.
    EXPECT_FALSE(CancelSystemMenu());
    EXPECT_EQ(GameMode, kModeSystemMenu);
    // In memory mode the right click asks for the title.
    MemoryMode = 1;
    EXPECT_TRUE(CancelSystemMenu());
    EXPECT_EQ(GameMode, kModeConfirm);
    TakeRecordedMessageBoxes();
  }
}

TEST(SystemMenu, AMissingDefinitionIsSilent) {
  Scene scene;
  TempDir dir;
  ScopedWorkingFolder cwd(dir.path());
  SystemMenuObject[2].State = 1;
  MemoryMode = 1;
  EXPECT_FALSE(LoadSystemMenuDefinition(3));
  EXPECT_EQ(SystemMenuObject[2].State, 0);
  EXPECT_EQ(MemoryMode, 0);
  EXPECT_EQ(QuitRequested, 0);
  EXPECT_TRUE(TakeRecordedMessageBoxes().empty());
}
