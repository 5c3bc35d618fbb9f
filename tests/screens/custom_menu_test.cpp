/*
 * Runs hand-made menu definitions from memory and checks the records they fill, then the hover,
 * the clicks and the drawing that read those records. The definition, the pointer calls and the
 * composer share global tables and picture buffers, so a test first runs a block and then calls
 * the others in the order a player would. Colours are told apart by flat fills: 10 for the
 * background, 90 or 200 for what is drawn on it. The fixture supplies the scripts that an area can
 * jump to.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "screens/custom_menu.h"
#include "script/script_store.h"
#include "state/display.h"
#include "state/menu_screens.h"
#include "state/modes.h"
#include "state/parts.h"
#include "state/script_state.h"
#include "state/transitions.h"
#include "tests/scene/scene_fixture.h"
#include "tests/test_util.h"

namespace {

using F = SceneFixture;

// Block 0 would give area 0 the label 1, so a label of 0 there proves that only block 1 was read.
bool RunBlock(const std::string& text) {
  const std::string archive = UnmaskedTextArchive({"%CreateMenuArea(1,1,1,1,1,0);$", text});
  return LoadCustomMenuDefinitionBytes(archive.data(), archive.size(), 1);
}

// Scripts 0 to 3 exist.
class CustomMenu : public ::testing::Test {
 protected:
  // The archives are members so that their bytes stay valid until ReleaseScriptSets runs in the
  // destructor.
  CustomMenu() : parts_(ScreenBufferSize(), 0), parts_mask_(ScreenBufferSize(), 0) {
    scripts_ = UnmaskedTextArchive({"%End();", "%End();", "%End();", "%End();"});
    none_ = UnmaskedTextArchive({""});
    InstallScriptSets(scripts_.data(), scripts_.size(), none_.data(), none_.size());
    PartsImage = parts_.data();
    PartsMask = parts_mask_.data();
  }
  // The body runs before the members are destroyed, so the script sets and the two pointers are
  // let go while their buffers still exist.
  ~CustomMenu() override {
    ReleaseScriptSets();
    PartsImage = PartsMask = nullptr;
  }
  // Declared first because members are built in this order: the scene has to exist before
  // ScreenBufferSize() sizes the two buffers below.
  F scene_{1024, 768};
  std::vector<uint8_t> parts_, parts_mask_;
  std::string scripts_, none_;
};

}  // namespace

TEST_F(CustomMenu, EachKeywordFillsItsRecord) {
  // A leftover entry that loading the definition must clear.
  MenuButtonTable[3].Kind = 1;
  OmakeTable[0][4] = 1;
  // In the conditions the first number turns the check on, the second picks the table (1 is
  // OmakeTable[0]), the third is the entry and the last is the area. Area 5 checks entry 4, which
  // is set; area 6 checks entry 5, which is not; area 7 has no check and its 9,9 is ignored.
  ASSERT_TRUE(RunBlock(
      "%CreateMenuArea(10,20,30,40,2,5);%SetMenuRoll(1,2,3,4,5,6,5);%SetSprite(7,8,16,9,11,12,5);"
      "%SetMenuConditions(1,1,4,5);%CreateMenuArea(1,1,1,1,3,6);%SetMenuConditions(1,1,5,6);"
      "%CreateMenuArea(1,1,1,1,3,7);%SetMenuConditions(0,9,9,7);%SetSprConditions(1,1,4,5);"
      "%SetMenuSave(1,2,3,4,5,6);%SetMenuLoad(7,8,9,10,11,12);%SetMenuExit(13,14,15,16,17,18);"
      "%CreateMenuArea(1,1,1,1,3,64);%SetMenuRoll(1,1,1,1,1,1,64);$"));
  EXPECT_EQ(GameMode, kModeCustomMenu);
  EXPECT_EQ(CustomMenuBlock, 1);
  EXPECT_EQ(MenuButtonTable[3].Kind, 0);
  const CustomMenuAreaRecord& a = CustomMenuArea[5];
  EXPECT_EQ(a.X, 10);
  EXPECT_EQ(a.Height, 40);
  EXPECT_EQ(a.Label, 2);
  EXPECT_EQ(a.Visible, 1);
  EXPECT_EQ(a.Roll.Shown, 1);
  EXPECT_EQ(a.Roll.SourceY, 6);
  // SetSprite lists source, size and place, while SetMenuRoll lists place, size and source.
  EXPECT_EQ(a.Sprite.SourceX, 7);
  EXPECT_EQ(a.Sprite.Width, 16);
  EXPECT_EQ(a.Sprite.Y, 12);
  EXPECT_EQ(a.SpriteVisible, 1);
  EXPECT_EQ(CustomMenuArea[6].Visible, 0);
  EXPECT_EQ(CustomMenuArea[7].Visible, 1);
  EXPECT_EQ(CustomMenuArea[0].Label, 0);  // block 0 is not read
  EXPECT_EQ(CustomMenuSave.X, 1);
  EXPECT_EQ(CustomMenuLoad.SourceY, 12);
  EXPECT_EQ(CustomMenuExit.Shown, 1);
  EXPECT_EQ(CustomMenuExit.Height, 16);
}

TEST_F(CustomMenu, SetCustomMenuClearsAndBakesShownSprites) {
  // Fills an area and the save button so that the next definition has something to clear.
  ASSERT_TRUE(RunBlock("%CreateMenuArea(1,1,1,1,3,2);%SetMenuSave(1,2,3,4,5,6);$"));
  std::memset(PartsImage, 90, F::FrameBytes());
  std::memset(PartsMask, 255, F::FrameBytes());
  std::memset(BackGroundBuffer, 10, F::FrameBytes());
  // Picture numbers not in the archives leave the pictures as they are.
  FlagTable[3] = 1;
  const std::string text =
      "%SetCustomMenu(5,6,7);%SetSprite(0,0,16,4,100,100,1);%SetSprConditions(1,0,3,1);"
      "%SetSprite(0,0,16,4,200,200,2);%SetSprConditions(1,0,4,2);$";
  const std::string archive = UnmaskedTextArchive({"$", text});
  LoadCustomMenuDefinitionBytes(archive.data(), archive.size(), 1);
  EXPECT_EQ(CustomMenuArea[2].Label, 0);
  EXPECT_EQ(CustomMenuSave.Shown, 0);
  EXPECT_EQ(Rec(kRecBackground).Id, 5);
  EXPECT_EQ(Rec(kRecBackgroundChange).Id, 7);
  // Flag 3 is set, so sprite 1 is copied from the parts picture (90); flag 4 is not, so the
  // background (10) stays at sprite 2.
  EXPECT_NEAR(F::Pixel(BackGroundBuffer, 100, 100), 90, 2);
  EXPECT_NEAR(F::Pixel(BackGroundBuffer, 200, 200), 10, 2);
}

TEST_F(CustomMenu, HitEdgesHoverAndSounds) {
  ASSERT_TRUE(RunBlock(
      "%CreateMenuArea(100,100,40,20,2,0);%SetMenuConditions(0,0,0,0);%SetMenuRoll(100,100,16,8,5,6,0);"
      "%CreateMenuArea(200,100,40,20,3,1);%SetMenuConditions(0,0,0,1);"
      "%CreateMenuArea(300,100,40,20,3,2);"
      "%SetMenuSave(100,300,40,20,1,1);%SetMenuExit(100,400,40,20,2,2);$"));
  // An area at x 100 with width 40 takes 101 to 140: the left edge is out and the right one in.
  // The bottom edge differs between buttons: save at 300 still takes 320, exit at 400 stops at
  // 419. Area 2 was given no conditions and does not react.
  struct Case {
    int x, y;
    int32_t hover;
  } cases[] = {{100, 110, -1}, {101, 110, 0}, {140, 120, 0}, {141, 120, -1}, {220, 110, 1},
               {320, 110, -1}, {120, 320, kCustomHoverSave}, {120, 420, -1}, {120, 419, kCustomHoverExit}};
  for (const Case& c : cases) {
    HoverCustomMenu(c.x, c.y);
    EXPECT_EQ(CustomMenuHover, c.hover) << c.x << "," << c.y;
  }
  HoverCustomMenu(120, 110);
  // The highlight record stores the roll's numbers under other field names, so code that reads it
  // has to follow this layout.
  EXPECT_EQ(Rec(kRecHoverHighlight).Level, 1);
  EXPECT_EQ(Rec(kRecHoverHighlight).Width, 5);    // source x
  EXPECT_EQ(Rec(kRecHoverHighlight).SourceX, 16);  // width
  HoverCustomMenu(320, 110);
  EXPECT_EQ(Rec(kRecHoverHighlight).Level, 0);
  // While the screen fade runs nothing reacts.
  Rec(kRecScreenFade).State = 4;
  HoverCustomMenu(120, 110);
  EXPECT_EQ(CustomMenuHover, -1);
  ClickCustomMenu(120, 110);
  EXPECT_EQ(GameMode, kModeCustomMenu);
}

TEST_F(CustomMenu, AreaClicksJumpBeforeTheButtons) {
  ASSERT_TRUE(RunBlock(
      "%CreateMenuArea(100,100,40,20,2,0);%SetMenuConditions(0,0,0,0);%SetMenuRoll(100,100,16,8,0,0,0);"
      "%CreateMenuArea(200,100,40,20,9,1);%SetMenuConditions(0,0,0,1);"
      "%SetMenuSave(100,100,60,30,1,1);$"));
  std::memset(BackGroundBuffer, 10, F::FrameBytes());
  std::memset(LayerImage0, 200, F::FrameBytes());
  std::memset(LayerMask0, 255, F::FrameBytes());
  StatementCount = MessageIndex = 5;
  // The save button covers the area as well as a strip around it; (150,125) lies in that strip.
  ClickCustomMenu(150, 125);  // the save button beside the area
  EXPECT_EQ(GameMode, kModeSaveMenu);
  GameMode = kModeCustomMenu;
  ClickCustomMenu(210, 110);  // a missing script: nothing
  EXPECT_EQ(GameMode, kModeCustomMenu);
  EXPECT_EQ(StatementCount, 5);
  // Inside both the area and the save button, and the area wins: script 2 starts and the counters
  // set to 5 return to 0.
  ClickCustomMenu(120, 110);
  EXPECT_EQ(GameMode, kModeSceneRun);
  EXPECT_EQ(ScriptNumber, 2);
  EXPECT_EQ(StatementCount, 0);
  EXPECT_EQ(MessageIndex, 0);
  EXPECT_EQ(ScriptRuns, 1);
  EXPECT_NEAR(F::Pixel(BackGroundBuffer, 100, 100), 200, 2);  // the roll look baked in
  // The roll is 16 x 8 from (100,100), so this point lies outside it and keeps the background.
  EXPECT_NEAR(F::Pixel(BackGroundBuffer, 120, 110), 10, 2);
}

TEST_F(CustomMenu, TheComposerCopiesTheBackgroundAndTheHighlight) {
  // The 64 x 64 roll at (1000,760) runs past the 1024 x 768 screen, so drawing it must clip on the
  // right and at the bottom.
  ASSERT_TRUE(RunBlock("%CreateMenuArea(0,0,40,20,2,0);%SetMenuConditions(0,0,0,0);"
                       "%SetMenuRoll(1000,760,64,64,0,0,0);$"));
  std::memset(BackGroundBuffer, 10, F::FrameBytes());
  std::memset(LayerImage0, 200, F::FrameBytes());
  std::memset(LayerMask0, 255, F::FrameBytes());
  DrawCustomMenu();
  EXPECT_NEAR(F::Pixel(FrameBuffer, 1020, 765), 10, 2);
  HoverCustomMenu(10, 10);
  DrawCustomMenu();
  EXPECT_NEAR(F::Pixel(FrameBuffer, 1020, 765), 200, 2);
  EXPECT_NEAR(F::Pixel(FrameBuffer, 10, 10), 10, 2);
  Rec(kRecScreenFade).State = 4;
  // Level 255 is full cover, so the background's 10 turns to black.
  Rec(kRecScreenFade).Level = 255;
  DrawCustomMenu();
  EXPECT_NEAR(F::Pixel(FrameBuffer, 10, 10), 0, 2);
}
