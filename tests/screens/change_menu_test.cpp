// The change menu: its definition block, conditions, variants, fade, drawing and clicks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/blend.h"
#include "platform/system.h"
#include "screens/change_menu.h"
#include "state/change_menu.h"
#include "state/display.h"
#include "state/script_state.h"
#include "state/transitions.h"
#include "tests/scene/scene_fixture.h"
#include "tests/test_util.h"

namespace {

// Set-up arguments: area, buttons, bank, base, block, own flag.
struct MenuArgs {
  int32_t x = 800, y = 600, w = 200, h = 100, buttons = 2, bank = 1, base = 10, block = 0, own = 20;
};

class ScrChangeMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    scene_ = std::make_unique<SceneFixture>(1024, 768);
    SetMessageBoxMode(MessageBoxMode::Record);
    // No data06.odn in the working folder: the set-up's own read gives the box.
    cwd_ = std::make_unique<ScopedWorkingFolder>(dir_.path());
  }
  void TearDown() override {
    cwd_.reset();
    scene_.reset();
    TakeRecordedMessageBoxes();
  }
  // Sets the menu up and applies one block to it.
  static void SetUpMenu(const std::string& block, MenuArgs s = {}) {
    const int32_t a[10] = {s.x, s.y, s.w, s.h, s.buttons, s.bank, s.base, s.block, s.own, 0};
    SetupChangeMenu(a);
    TakeRecordedMessageBoxes();
    const std::string archive = UnmaskedTextArchive({block});
    ASSERT_TRUE(ApplyChangeMenuDefinition(archive.data(), archive.size(), 0));
  }
  static uint8_t& Flag(int i) { return OmakeTable[1][10 + i]; }

  TempDir dir_;
  std::unique_ptr<SceneFixture> scene_;
  std::unique_ptr<ScopedWorkingFolder> cwd_;
};

TEST_F(ScrChangeMenu, AMissingDefinitionFileShowsItsBoxAndTheGameGoesOn) {
  const int32_t a[10] = {1, 2, 3, 4, 50, 1, 10, 0, 20, 0};
  EXPECT_TRUE(SetupChangeMenu(a));
  const auto boxes = TakeRecordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "エラーコード[0x99854606]");
  EXPECT_EQ(boxes[0].caption, "ファイルが存在しません。");
  EXPECT_EQ(QuitRequested, 0);
  EXPECT_TRUE(IsChangeMenuSetUp());
  EXPECT_EQ(ChangeMenuSetup.ButtonCount, kChangeMenuButtons);  // held to the table
  EXPECT_EQ(ChangeMenuSetup.X, 1);
  ASSERT_NE(ChangeMenuImage, nullptr);
  EXPECT_EQ(ChangeMenuImage[100], 0);  // cleared when allocated
}

TEST_F(ScrChangeMenu, ConditionsDecideWhetherTheMenuShows) {
  struct Case {
    const char* block;
    int flag7, omake3;
    bool met;
  } cases[] = {
      {"", 0, 0, true},                                  // no SetMenuFlag
      {"%SetMenuFlag(1,7);", 1, 0, true},                // the left-out pairs are kind 0
      {"%SetMenuFlag(1,7);", 0, 0, false},
      {"%SetMenuFlag(1,7,4,3);", 1, 1, true},            // bank 2 entry 3
      {"%SetMenuFlag(1,7,4,3);", 1, 0, false},
      {"%SetMenuFlag(5,0,6,0,7,0);", 1, 1, false},       // three ignored kinds
      {"%SetMenuFlag(5,0,0,0,9,0);", 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.block);
    FlagTable[7] = uint8_t(c.flag7);
    OmakeTable[2][3] = uint8_t(c.omake3);
    SetUpMenu(c.block);
    EXPECT_EQ(ChangeMenuConditionsMet(), c.met);
    EXPECT_EQ(ShowChangeMenu(1), c.met);
    EXPECT_EQ(IsChangeMenuShown(), c.met);
    EXPECT_EQ(FlagTable[21], 1);  // the shown flag keeps the value given
    EXPECT_EQ(GetChangeMenuShownFlag(), 1);
    ShowChangeMenu(0);
    EXPECT_EQ(FlagTable[21], 0);
  }
}

TEST_F(ScrChangeMenu, TheFadeRisesAndFallsByItsSteps) {
  SetUpMenu("%SetMenuButton(800,600,16,8,0,0,0);");
  ShowChangeMenu(1);
  std::vector<int> up, down;
  HoverChangeMenu(850, 650);
  for (int i = 0; i < 12; ++i) {
    DrawChangeMenu(FrameBuffer);
    up.push_back(ChangeMenuLevel);
  }
  HoverChangeMenu(10, 10);
  for (int i = 0; i < 12; ++i) {
    DrawChangeMenu(FrameBuffer);
    down.push_back(ChangeMenuLevel);
  }
  EXPECT_EQ(up, (std::vector<int>{25, 50, 75, 100, 125, 150, 175, 200, 225, 250, 255, 255}));
  EXPECT_EQ(down, (std::vector<int>{230, 205, 180, 155, 130, 105, 80, 55, 30, 5, 0, 0}));
  // A running screen fade keeps the pointer out; a show starts again from 0.
  Rec(kRecScreenFade).State = 2;
  HoverChangeMenu(850, 650);
  EXPECT_EQ(ChangeMenuInside, 0);
  Rec(kRecScreenFade).State = 0;
  HoverChangeMenu(850, 650);
  DrawChangeMenu(FrameBuffer);
  ShowChangeMenu(1);
  EXPECT_EQ(ChangeMenuLevel, 0);
  EXPECT_EQ(ChangeMenuInside, 0);
}

TEST_F(ScrChangeMenu, ButtonsBlendTheirLookByFlagThroughTheMask) {
  SetUpMenu("%SetMenuButton(800,600,16,4,8,20,0);%SetMenuButton(824,600,16,4,40,20,1);",
            MenuArgs{.buttons = 2});
  const size_t bytes = ScreenBufferSize();
  for (size_t i = 0; i < bytes; ++i) {
    ChangeMenuImage[i] = uint8_t(i * 7);
    ChangeMenuMask[i] = uint8_t(i * 13);
  }
  std::vector<uint8_t> frame(FrameBuffer, FrameBuffer + bytes), expect = frame;
  Flag(1) = 1;
  ShowChangeMenu(1);
  ChangeMenuInside = 1;
  DrawChangeMenu(FrameBuffer);  // level 25
  for (int r = 0; r < 4; ++r) {
    const size_t d0 = PixelOffset(800, 600 + r), s0 = PixelOffset(8, 20 + r);
    BlendSpanMasked(expect.data() + d0, ChangeMenuImage + s0, ChangeMenuMask + s0, 48, 25);
    const size_t d1 = PixelOffset(824, 600 + r), s1 = PixelOffset(40, 24 + r);  // set: Height below
    BlendSpanMasked(expect.data() + d1, ChangeMenuImage + s1, ChangeMenuMask + s1, 48, 25);
  }
  EXPECT_TRUE(std::equal(expect.begin(), expect.end(), FrameBuffer));
  // With ButtonCount 0 nothing is drawn; a button off the screen is clipped, not overrun.
  std::copy(frame.begin(), frame.end(), FrameBuffer);
  SetUpMenu("%SetMenuButton(1020,760,64,64,1000,760,0);", MenuArgs{.buttons = 0});
  ChangeMenuInside = 1;
  DrawChangeMenu(FrameBuffer);
  EXPECT_TRUE(std::equal(frame.begin(), frame.end(), FrameBuffer));
  SetUpMenu("", MenuArgs{.buttons = 1});
  ChangeMenuInside = 1;
  DrawChangeMenu(FrameBuffer);
}

TEST_F(ScrChangeMenu, BackgroundVariantsFollowThePatterns) {
  SetUpMenu(
      "%SetChBackGround(30,0,0,0,0,0,4);%SetChBackGround(31,1,0,0,0,1,4);%SetChBackGround(32,9,1,0,0,2,4);"
      "%SetChBackGround(40,1,1,0,0,3,600);",
      MenuArgs{.buttons = 2});
  struct Case {
    int f0, f1, picture;
  } cases[] = {{0, 0, 30}, {1, 0, 31}, {0, 1, 32}, {1, 1, 32}};
  for (const Case& c : cases) {
    Flag(0) = uint8_t(c.f0);
    Flag(1) = uint8_t(c.f1);
    EXPECT_EQ(SelectBackgroundVariant(4), c.picture) << c.f0 << c.f1;
    EXPECT_EQ(FlagTable[20], 1);
    EXPECT_EQ(ChangeMenuCurrentGroup, 4);
  }
  EXPECT_EQ(SelectBackgroundVariant(5), -1);    // no slot defined
  EXPECT_EQ(SelectBackgroundVariant(-3), -1);   // outside the groups
  EXPECT_EQ(SelectBackgroundVariant(600), -1);  // its definition was ignored
  ClearBackgroundVariant();
  EXPECT_EQ(FlagTable[20], 0);
  EXPECT_EQ(ChangeMenuCurrentGroup, 0);
  // ButtonCount 0: the first used slot; a second set-up keeps the records it does not name.
  SetUpMenu("%SetChBackGround(50,1,1,1,1,0,5);", MenuArgs{.buttons = 0});
  EXPECT_EQ(SelectBackgroundVariant(5), 50);
  EXPECT_EQ(SelectBackgroundVariant(4), 30);
}

TEST_F(ScrChangeMenu, BeforeItsSetUpOrWithoutItsFlagsTheMenuWritesNoStoryFlag) {
  FlagTable[0] = 1;
  ClearBackgroundVariant();
  EXPECT_EQ(FlagTable[0], 1);
  SelectBackgroundVariant(3);
  FlagTable[0] = 0;
  SelectBackgroundVariant(3);
  EXPECT_EQ(FlagTable[0], 0);
  SetUpMenu("", MenuArgs{.own = 99});
  FlagTable[99] = 1;
  ClearBackgroundVariant();
  ShowChangeMenu(0);
  EXPECT_EQ(FlagTable[99], 1);
  EXPECT_EQ(GetChangeMenuVariantFlag(), 0);
}

TEST_F(ScrChangeMenu, ToggleCharactersAndClicks) {
  SetUpMenu(
      "%SetMenuButton(800,600,40,20,0,0,0);%SetMenuButton(850,600,40,20,0,0,1);"
      "%SetChCharactor(0,100,101,12);%SetChCharactor(0,200,201,13);%SetChCharactor(1,300,301,14);"
      "%SetChCharactor(7,400,401,15);%SetChCharactor(0,1,2,700);",
      MenuArgs{.buttons = 2});
  ShowChangeMenu(1);
  EXPECT_EQ(SelectCharacterVariant(12, 0), 100);
  EXPECT_EQ(SelectCharacterVariant(13, 1), 200);  // the same button: this request replaces
  EXPECT_EQ(CharaRequest[0].Layer, 1);
  EXPECT_EQ(CharaRequest[0].Character, 13);
  EXPECT_EQ(SelectCharacterVariant(15, 2), 400);  // FlagOffset 7: no request
  EXPECT_EQ(SelectCharacterVariant(99, 2), 99);   // named by no definition
  EXPECT_EQ(SelectCharacterVariant(700, 2), 700);
  EXPECT_EQ(SelectCharacterVariant(-1, 2), -1);
  // A click on button 0 flips its flag and reloads the later request only.
  Rec(kRecCharacterLayer0 + 0).Id = 100;
  Rec(kRecCharacterFace0 + 1).Id = 77;
  EXPECT_TRUE(ClickChangeMenu(810, 610));
  EXPECT_EQ(Flag(0), 1);
  EXPECT_EQ(Rec(kRecCharacterLayer0 + 1).Id, 13);
  EXPECT_EQ(Rec(kRecCharacterFace0 + 1).Id, 77);
  EXPECT_EQ(Rec(kRecCharacterLayer0 + 0).Id, 100);
  EXPECT_EQ(SelectCharacterVariant(12, 0), 101);
  EXPECT_TRUE(ClickChangeMenu(810, 610));
  EXPECT_EQ(Flag(0), 0);
  // Inside the area but on no button, outside the area, during the screen fade: not taken.
  EXPECT_FALSE(ClickChangeMenu(845, 610));
  EXPECT_FALSE(ClickChangeMenu(10, 10));
  Rec(kRecScreenFade).State = 2;
  EXPECT_FALSE(ClickChangeMenu(810, 610));
  EXPECT_EQ(Flag(0), 0);
  Rec(kRecScreenFade).State = 0;
  // A bank outside 0-2 keeps its flags clear and writes none.
  SetUpMenu("", MenuArgs{.buttons = 2, .bank = 3});
  EXPECT_TRUE(ClickChangeMenu(810, 610));
  EXPECT_EQ(Flag(0), 0);
}

TEST_F(ScrChangeMenu, AClickOnTheScaledRightOrBottomEdgeIsTaken) {
  SetUpMenu("%SetMenuButton(800,600,40,20,0,0,0);", MenuArgs{.buttons = 1});
  MouseScale = 0.78125f;
  struct Case {
    int x, y;
    bool taken;
  } cases[] = {{int(840 * 0.78125), int(610 * 0.78125), true},
               {int(820 * 0.78125), int(620 * 0.78125), true},
               {int(840 * 0.78125) + 1, int(610 * 0.78125), false},
               {int(820 * 0.78125), int(620 * 0.78125) + 1, false}};
  for (const Case& c : cases) EXPECT_EQ(ClickChangeMenu(c.x, c.y), c.taken) << c.x << "," << c.y;
}

TEST_F(ScrChangeMenu, RadioCharactersAndClicks) {
  SetUpMenu(
      "%SetButtonType();%SetMenuButton(800,600,40,20,0,0,0);%SetMenuButton(850,600,40,20,0,0,1);"
      "%SetMenuButton(900,600,40,20,0,0,2);%SetChCharactorEx(12,112,212,312,412);",
      MenuArgs{.buttons = 3});
  ShowChangeMenu(1);
  EXPECT_EQ(SelectCharacterVariant(12, 0), 12);  // no flag at 1: its own number
  EXPECT_EQ(SelectCharacterVariant(12, 2), 12);
  EXPECT_EQ(SelectCharacterVariant(12, 5), 12);  // no request entry for layer 5
  EXPECT_EQ(CharaRequest[2].Layer, 2);
  FlagTable[20] = 1;
  BackgroundPictureShown = 55;
  Flag(0) = 1;
  EXPECT_TRUE(ClickChangeMenu(910, 610));
  EXPECT_EQ(Flag(0), 0);
  EXPECT_EQ(Flag(1), 0);
  EXPECT_EQ(Flag(2), 1);
  EXPECT_EQ(Rec(kRecCharacterLayer0 + 0).Id, 12);
  EXPECT_EQ(Rec(kRecCharacterLayer0 + 2).Id, 12);
  EXPECT_EQ(SelectCharacterVariant(12, 0), 212);
  EXPECT_EQ(BackgroundPictureShown, 55);  // the background stays
  ForgetCharacterRequest(2);
  EXPECT_EQ(CharaRequest[2].Used, 0);
  EXPECT_EQ(CharaRequest[0].Used, 1);
}

}  // namespace
