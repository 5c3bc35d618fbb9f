/*
 * Loads process-menu blocks from text and checks what hovering, clicking and drawing then do.
 * RunBlock fills ProcessMenuOwner and SpritePart; a hover looks up the mouse point in the owners'
 * areas and places ProcessHighlight, a click follows the hit owner's kind into the script, mode or
 * sound state, and DrawProcessMenu composes the picture in FrameBuffer. All of this is global
 * state, so a block has to be loaded before it is used. The fixture supplies the scene and the
 * scripts that a jump needs.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/system.h"
#include "screens/custom_menu.h"
#include "screens/process_menu.h"
#include "script/script_store.h"
#include "state/display.h"
#include "state/menu_screens.h"
#include "state/modes.h"
#include "state/script_state.h"
#include "state/transitions.h"
#include "tests/scene/scene_fixture.h"
#include "tests/test_util.h"

namespace {

using F = SceneFixture;

// The text becomes block 1. Block 0 creates an owner 0, so running it by mistake would leave a
// kind where the first test expects 0.
bool RunBlock(const std::string& text) {
  const std::string archive = UnmaskedTextArchive({"%CreateProcess(0,9,9,9,9,9,9,9);$", text});
  return LoadProcessMenuDefinitionBytes(archive.data(), archive.size(), 1);
}

// Scripts 0 to 3 exist; 9 does not.
class ProcessMenu : public ::testing::Test {
 protected:
  // Both archives are members because InstallScriptSets gets pointers to their bytes: they outlive
  // the destructor body, which releases the sets.
  ProcessMenu() {
    scripts_ = UnmaskedTextArchive({"%End();", "%End();", "%End();", "%End();"});
    none_ = UnmaskedTextArchive({""});
    InstallScriptSets(scripts_.data(), scripts_.size(), none_.data(), none_.size());
    GameMode = kModeProcessMenu;
  }
  ~ProcessMenu() override { ReleaseScriptSets(); }
  F scene_{1024, 768};
  std::string scripts_, none_;
};

}  // namespace

TEST_F(ProcessMenu, EachKeywordFillsItsOwner) {
  ASSERT_TRUE(RunBlock(
      "%CreateProcess(3,2,10,20,30,40,50,60);%SetMouseArea(1,2,3,4,3);%SetMouseArea(5,6,7,8,3);"
      "%SetSelectAct(11,12,13,14,15,16,3);%SetSelectRoll_File(7,21,22,23,24,25,26,3);"
      "%SetSpriteParts(31,32,33,34,35,36);%SetSpriteParts(41,42,43,44,45,46);"
      "%CreateProcess(4,1,0,0,0,0,0,0);%SetSoundMode(4,12);%SetSelectRoll_Buff(1,2,3,4,5,6,4);"
      "%CreateProcess(5,1,0,0,0,0,0,0);%SetPageMove(5);$"));
  const ProcessMenuOwnerRecord& o = ProcessMenuOwner[3];
  EXPECT_EQ(o.Kind, kProcessJump);
  EXPECT_EQ(o.Param, 2);
  EXPECT_EQ(o.X, 10);
  EXPECT_EQ(o.Height, 40);
  EXPECT_EQ(o.SourceY, 60);
  // Areas fill in call order, and each call names its owner last. Sprite parts name no owner and
  // fill one shared list in the same way.
  EXPECT_EQ(o.Areas[0].Used, 1);
  EXPECT_EQ(o.Areas[0].Height, 4);
  EXPECT_EQ(o.Areas[1].X, 5);
  EXPECT_EQ(o.Areas[2].Used, 0);
  EXPECT_EQ(o.Act.Shown, 1);
  EXPECT_EQ(o.Act.SourceY, 16);
  EXPECT_EQ(o.Rollover.Kind, kRolloverFile);
  EXPECT_EQ(o.Rollover.Picture, 7);
  EXPECT_EQ(o.Rollover.X, 21);
  EXPECT_EQ(o.Rollover.SourceY, 26);
  EXPECT_EQ(SpritePart[0].X, 31);
  EXPECT_EQ(SpritePart[1].SourceY, 46);
  EXPECT_EQ(SpritePart[2].Shown, 0);
  EXPECT_EQ(ProcessMenuOwner[4].Kind, kProcessSoundTest);
  EXPECT_EQ(ProcessMenuOwner[4].Param, 12);
  EXPECT_EQ(ProcessMenuOwner[4].Rollover.Kind, kRolloverBuffer);
  // The buffer form has no leading picture number, so Picture stays 0.
  EXPECT_EQ(ProcessMenuOwner[4].Rollover.Picture, 0);
  EXPECT_EQ(ProcessMenuOwner[5].Kind, kProcessPageMove);
  EXPECT_EQ(ProcessMenuOwner[0].Kind, 0);  // block 0 is not read
  EXPECT_EQ(SoundTestPlaying, -1);
  EXPECT_EQ(ProcessHoverOwner, -1);
}

TEST_F(ProcessMenu, IndicesAtAndPastTheCapacities) {
  // Owner 31 is the last one; keywords for 32 and 40 must be ignored. Each area and part has its
  // own number as X, so 15 in slot 15 shows the order, and a part with X 16 would be the
  // seventeenth.
  std::string text = "%CreateProcess(31,1,0,0,0,0,0,0);%CreateProcess(32,1,0,0,0,0,0,0);";
  for (int i = 0; i < 17; ++i) text += "%SetMouseArea(" + std::to_string(i) + ",0,1,1,31);";
  for (int i = 0; i < 17; ++i) text += "%SetSpriteParts(" + std::to_string(i) + ",0,8,8,0,0);";
  text += "%SetMouseArea(0,0,1,1,32);%SetSelectAct(1,1,1,1,1,1,32);%SetSoundMode(40,1);$";
  ASSERT_TRUE(RunBlock(text));
  EXPECT_EQ(ProcessMenuOwner[31].Kind, kProcessJump);
  EXPECT_EQ(ProcessMenuOwner[31].Areas[15].X, 15);  // the 17th area is ignored
  EXPECT_EQ(SpritePart[15].X, 15);
  for (const MenuPiece& p : SpritePart) EXPECT_NE(p.X, 16);
}

TEST_F(ProcessMenu, FlagModeGatesByBank) {
  // Bank 0 reads FlagTable and bank n reads OmakeTable[n - 1]. Entry 6 is thus set in bank 1
  // through OmakeTable[0][6], but not in bank 0 or 2. An owner whose flag is not set ends with
  // kind 0.
  FlagTable[5] = 1;
  OmakeTable[0][6] = 1;
  OmakeTable[2][7] = 1;
  struct Case {
    int bank, entry;
    int32_t kind;
  } cases[] = {{0, 5, kProcessReplay}, {0, 6, 0},   {1, 6, kProcessReplay}, {3, 7, kProcessReplay},
               {2, 6, 0},              {4, 7, 0},   {0, 100, 0},            {1, 1024, 0}};
  for (const Case& c : cases) {
    ASSERT_TRUE(RunBlock("%CreateProcess(2,1,0,0,0,0,0,0);%SetFlagMode(2," + std::to_string(c.bank) + "," +
                         std::to_string(c.entry) + ");$"));
    EXPECT_EQ(ProcessMenuOwner[2].Kind, c.kind) << c.bank << " " << c.entry;
  }
  // A CreateProcess afterwards makes it a jump again.
  ASSERT_TRUE(RunBlock("%SetFlagMode(2,0,6);%CreateProcess(2,1,0,0,0,0,0,0);$"));
  EXPECT_EQ(ProcessMenuOwner[2].Kind, kProcessJump);
}

TEST_F(ProcessMenu, HitTestsTakeBothEdgesAndTheLowerOwner) {
  ASSERT_TRUE(RunBlock(
      "%CreateProcess(1,1,100,100,40,20,0,0);%SetMouseArea(100,100,40,20,1);"
      "%CreateProcess(2,2,200,200,40,20,0,0);%SetMouseArea(110,110,40,20,2);"
      "%CreateProcess(30,3,0,0,40,20,0,0);%SetMouseArea(0,0,1000,700,30);$"));
  // Points are divided by the scale. (70, 60) becomes (140, 120), the far corner of owner 1 and
  // also inside owner 2, so the lower index wins; (71, 60) becomes (142, 120), which is in owner 2
  // alone. Owner 30's area covers (600, 600), yet (300, 300) must hit nothing.
  MouseScale = 0.5f;
  struct Case {
    int x, y, owner;
  } cases[] = {{50, 50, 1}, {70, 60, 1}, {71, 60, 2}, {75, 65, 2}, {76, 65, -1}, {49, 50, -1}, {300, 300, -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(HoverProcessMenu(c.x, c.y), c.owner >= 0) << c.x << "," << c.y;
    if (c.owner >= 0) {
      EXPECT_EQ(ProcessHoverOwner, c.owner);
      EXPECT_EQ(ProcessHighlight.Shown, 1);
      // The highlight goes to the owner's own rectangle, not to the area that was hit: owner 2 is
      // hovered at 142 but lit at 200.
      EXPECT_EQ(ProcessHighlight.X, ProcessMenuOwner[c.owner].X);
    } else {
      EXPECT_EQ(ProcessHighlight.Shown, 0);
    }
  }
  // On a stretched full screen the scale comes from the desktop's width.
  StretchedFullScreen = 1;
  DesktopSize = {1280, 1024};  // 1280 / 4 * 3 / 768 = 1.25
  // 175 / 1.25 = 140 and 150 / 1.25 = 120 is the far corner of owner 1 again; 124 / 1.25 = 99.2
  // falls short of its edge at 100.
  EXPECT_TRUE(HoverProcessMenu(175, 150));
  EXPECT_FALSE(HoverProcessMenu(124, 124));
}

TEST_F(ProcessMenu, EachClickKindMovesTheScriptAndTheMode) {
  ASSERT_TRUE(RunBlock(
      "%CreateProcess(0,2,0,0,8,8,0,0);%SetMouseArea(0,0,10,10,0);"
      "%CreateProcess(1,3,0,0,8,8,0,0);%SetMouseArea(20,0,10,10,1);%SetPageMove(1);"
      "%CreateProcess(2,1,0,0,8,8,0,0);%SetMouseArea(40,0,10,10,2);%SetFlagMode(2,0,0);"
      "%CreateProcess(3,9,0,0,8,8,0,0);%SetMouseArea(60,0,10,10,3);"
      "%CreateProcess(4,1,0,0,8,8,0,0);%SetMouseArea(80,0,10,10,4);$"));
  FlagTable[0] = 0;
  ProcessMenuOwner[4].Kind = kProcessReplay;
  Rec(kRecBackground).Level = 255;
  std::memset(BackGroundBuffer, 77, F::FrameBytes());
  // A nonzero fill makes the replay's clearing of this buffer visible. The ones and nines in the
  // layer records do the same for their level, id and state, while X must keep its 1.
  std::memset(NextBackGroundBuffer, 5, F::FrameBytes());
  for (int k = kRecCharacterLayer0; k < kRecCharacterLayer0 + 6; ++k) Rec(k) = {1, 1, 1, 1, 1, 1, 9, 9, 9, 9};
  // Each case starts from a count of 5 and a transition of 7, which a successful jump or replay
  // replaces and a missing script must leave.
  auto reset = [] {
    ScriptNumber = 0;
    StatementCount = 5;
    CurrentTransition = 7;
    ScriptRuns = 0;
    GameMode = kModeProcessMenu;
  };

  reset();
  EXPECT_TRUE(ClickProcessMenu(5, 5));  // jump
  EXPECT_EQ(ScriptNumber, 2);
  EXPECT_EQ(StatementCount, 0);
  EXPECT_EQ(CurrentTransition, 0);
  EXPECT_EQ(ScriptRuns, 1);
  EXPECT_EQ(GameMode, kModeProcessMenu);
  EXPECT_NEAR(F::Pixel(BackGroundBuffer, 500, 500), 77, 1);

  reset();
  EXPECT_TRUE(ClickProcessMenu(25, 5));  // page move
  EXPECT_EQ(ScriptNumber, 3);
  EXPECT_EQ(ScriptRuns, 1);
  EXPECT_EQ(GameMode, kModeProcessMenu);

  reset();
  EXPECT_FALSE(ClickProcessMenu(45, 5));  // inert: not tested
  // The click counts as handled although script 9 does not exist, but the script number, the count
  // and the runs stay as they were.
  EXPECT_TRUE(ClickProcessMenu(65, 5));  // a missing script
  EXPECT_EQ(ScriptNumber, 0);
  EXPECT_EQ(StatementCount, 5);
  EXPECT_EQ(ScriptRuns, 0);
  EXPECT_FALSE(ClickProcessMenu(500, 500));

  reset();
  EXPECT_TRUE(ClickProcessMenu(85, 5));  // replay
  EXPECT_EQ(ScriptNumber, 1);
  EXPECT_EQ(StatementCount, 0);
  EXPECT_EQ(GameMode, kModeSystemRun);
  EXPECT_EQ(CurrentTransition, kRecScreenFade);
  EXPECT_EQ(Rec(kRecScreenFade).State, 2);
  EXPECT_EQ(Rec(kRecScreenFade).Rate, 4500);
  EXPECT_EQ(ClickWaitCount, 0);
  EXPECT_EQ(F::Pixel(NextBackGroundBuffer, 3, 3), 0);
  for (int k = kRecCharacterLayer0; k < kRecCharacterLayer0 + 6; ++k) {
    EXPECT_EQ(Rec(k).Level, 0);
    EXPECT_EQ(Rec(k).Id, 0);
    EXPECT_EQ(Rec(k).State, 0);
    EXPECT_EQ(Rec(k).X, 1);
  }
}

TEST_F(ProcessMenu, SoundTestsMoveTheMarkOnlyOnAnotherTrack) {
  ASSERT_TRUE(RunBlock(
      "%CreateProcess(0,0,0,0,8,8,0,0);%SetMouseArea(0,0,10,10,0);%SetSoundMode(0,4);"
      "%SetSelectAct(100,110,16,8,0,0,0);"
      "%CreateProcess(1,0,0,0,8,8,0,0);%SetMouseArea(20,0,10,10,1);%SetSoundMode(1,5);"
      "%SetSelectAct(200,210,16,8,0,0,1);$"));
  // 3 | 4 is 7 and the click leaves 4, so the two low bits are cleared. The second click starts
  // from 1 and must leave it, which shows that the same track does not touch the fade.
  SoundSettings.BgmFadeState = 3 | 4;
  EXPECT_TRUE(ClickProcessMenu(5, 5));
  EXPECT_EQ(SoundTestPlaying, 4);
  EXPECT_EQ(SoundTestMark.X, 100);
  EXPECT_EQ(SoundTestMark.Shown, 1);
  EXPECT_EQ(SoundSettings.BgmFadeState, 4);
  SoundSettings.BgmFadeState = 1;
  EXPECT_TRUE(ClickProcessMenu(5, 5));  // the same track: nothing
  EXPECT_EQ(SoundSettings.BgmFadeState, 1);
  EXPECT_TRUE(ClickProcessMenu(25, 5));
  EXPECT_EQ(SoundTestPlaying, 5);
  EXPECT_EQ(SoundTestMark.X, 200);
}

TEST_F(ProcessMenu, TheComposerDrawsItsLayersClipped) {
  ASSERT_TRUE(RunBlock(
      "%CreateProcess(0,0,16,16,16,8,0,0);%SetMouseArea(0,0,10,10,0);"
      "%SetSelectRoll_File(0,400,400,16,4,0,0,0);"
      "%SetSpriteParts(1000,760,64,64,0,0);%SetSpriteParts(200,200,16,8,0,0);$"));
  Rec(kRecBackground).Level = 255;
  std::memset(BackGroundBuffer, 10, F::FrameBytes());
  // Solid 200 under a full mask against a background of 10 lets each sampled pixel tell whether a
  // part was drawn there.
  std::memset(LayerImage0, 200, F::FrameBytes());
  std::memset(LayerMask0, 255, F::FrameBytes());
  DrawProcessMenu();
  EXPECT_NEAR(F::Pixel(FrameBuffer, 0, 0), 10, 2);
  EXPECT_NEAR(F::Pixel(FrameBuffer, 200, 200), 200, 2);
  EXPECT_NEAR(F::Pixel(FrameBuffer, 1020, 765), 200, 2);  // clipped at the screen's corner
  EXPECT_NEAR(F::Pixel(FrameBuffer, 16, 16), 10, 2);
  // The highlight shows once hovered; the file rollover needs a free space.
  EXPECT_TRUE(HoverProcessMenu(5, 5));
  DrawProcessMenu();
  EXPECT_NEAR(F::Pixel(FrameBuffer, 16, 16), 200, 2);
  EXPECT_NEAR(F::Pixel(FrameBuffer, 400, 400), 10, 2);
  // The screen fade at its level over all of it.
  Rec(kRecScreenFade).State = 2;
  Rec(kRecScreenFade).Level = 255;
  // At full fade level this zeroed buffer must cover even the highlight, taking its pixel from 200
  // to 0.
  std::memset(NextBackGroundBuffer, 0, F::FrameBytes());
  DrawProcessMenu();
  EXPECT_NEAR(F::Pixel(FrameBuffer, 16, 16), 0, 2);
}

// Both readers give the fatal missing-file error without data06.odn, and the file's
// blocks through the game folder otherwise.
TEST_F(ProcessMenu, WithoutTheDefinitionsBothReadersQuit) {
  TempDir dir;
  ScopedWorkingFolder folder(dir.path());
  SetMessageBoxMode(MessageBoxMode::Record);
  TakeRecordedMessageBoxes();
  EXPECT_FALSE(LoadProcessMenuDefinition(1));
  EXPECT_EQ(QuitRequested, 1);
  // Cleared so that the second reader has to raise the flag itself; the two boxes are likewise one
  // from each reader.
  QuitRequested = 0;
  EXPECT_FALSE(LoadCustomMenuDefinition(1));
  EXPECT_EQ(QuitRequested, 1);
  const auto boxes = TakeRecordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "エラーコード[0x17854606]");
  QuitRequested = 0;
}
