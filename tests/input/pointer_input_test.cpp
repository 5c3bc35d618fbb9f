// Pointer input: the dispatch by mode, the page advance, the bar buttons, the history,
// the click guard, the hover sound and the full-screen mapping.
#include <gtest/gtest.h>

#include <vector>

#include "core/display_modes.h"
#include "core/shell/window_events.h"
#include "media/sound_device.h"
#include "media/sound_dispatcher.h"
#include "platform/audio.h"
#include "platform/system.h"
#include "platform/files.h"
#include "input/confirm_box.h"
#include "tests/test_util.h"
#include "tests/input/input_fixture.h"
#include "tests/media/sound_fixture.h"

namespace {
class InpPointer : public testing::Test {
 protected:
  InputScene scene_;
};

// Left and right clicks by mode, on a complete page away from every button.
TEST_F(InpPointer, ClicksByMode) {
  struct Case {
    int32_t mode;
    bool right;
    uint8_t skip, autoflag;
    int32_t expect_mode;
    uint8_t expect_skip, expect_auto;
    int32_t expect_clicks;  // ClickWaitCount afterwards (starts at 2)
  };
  const Case cases[] = {
      // The story: a left click counts the page down; a right click leaves skip or auto,
      // else hides the window.
      {0, false, 0, 0, 0, 0, 0, 1},
      {1, false, 0, 0, 1, 0, 0, 1},
      {22, false, 0, 0, 22, 0, 0, 1},
      {0, true, 0, 1, 0, 0, 0, 2},
      {0, true, 1, 0, 0, 0, 0, 2},
      {0, true, 0, 0, 5, 0, 0, 2},
      {1, true, 0, 0, 5, 0, 0, 2},
      {12, true, 0, 0, 5, 0, 0, 2},
      {13, true, 0, 1, 13, 0, 0, 2},
      {12, false, 0, 0, 12, 0, 0, 2},
      {22, true, 0, 0, 22, 0, 0, 2},
      // The choice modes: a right click leaves skip (auto stays), else hides.
      {9, true, 1, 1, 9, 0, 1, 2},
      {10, true, 0, 0, 5, 0, 0, 2},
      {35, true, 0, 0, 5, 0, 0, 2},
      // Modes that ignore both buttons.
      {7, false, 0, 0, 7, 0, 0, 2},
      {7, true, 0, 0, 7, 0, 0, 2},
      {18, false, 0, 0, 18, 0, 0, 2},
      {58, true, 0, 0, 58, 0, 0, 2},
  };
  for (const Case& c : cases) {
    InputScene::Reset();
    InputScene::ShowWindowAndBar(2);
    GameMode = c.mode;
    SkipFlag = c.skip;
    AutoFlag = c.autoflag;
    if (c.right) OnRightClick(300, 100);
    else OnLeftClick(300, 100);
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << (c.right ? " right" : " left"));
    EXPECT_EQ(GameMode, c.expect_mode);
    EXPECT_EQ(SkipFlag, c.expect_skip);
    EXPECT_EQ(AutoFlag, c.expect_auto);
    EXPECT_EQ(ClickWaitCount, c.expect_clicks);
    if (c.expect_mode == 5) {
      EXPECT_EQ(PreviousGameMode, c.mode);
    }
  }
}

TEST_F(InpPointer, TheHiddenWindowComesBackWithEitherButton) {
  for (bool right : {false, true}) {
    InputScene::ShowWindowAndBar();
    GameMode = 5;
    PreviousGameMode = 9;
    if (right) OnRightClick(1, 1);
    else OnLeftClick(1, 1);
    EXPECT_EQ(GameMode, 9);
  }
  // The window is not hidden while the page is still revealed or the window is away.
  InputScene::ShowWindowAndBar(0);
  GameMode = 0;
  OnRightClick(1, 1);
  EXPECT_EQ(GameMode, 0);
  ClickWaitCount = 1;
  TransitionTable[5].State = 0;
  OnRightClick(1, 1);
  EXPECT_EQ(GameMode, 0);
}

// The wheel runs the history commands through the window procedure.
TEST_F(InpPointer, WheelStepsThroughTheHistory) {
  InputScene::ShowWindowAndBar();
  InputScene::SetText(0, "now");
  InputScene::SetText(1, "before");
  InputScene::SetText(2, "long ago");
  PlatformEvent wheel;
  wheel.type = EventType::Wheel;
  wheel.wheel = 1;
  MainWindowProc(wheel);
  EXPECT_EQ(GameMode, 6);
  EXPECT_EQ(PreviousGameMode, 0);
  EXPECT_EQ(HistoryCursor, 1);
  MainWindowProc(wheel);
  EXPECT_EQ(HistoryCursor, 2);
  MainWindowProc(wheel);  // record 3 is empty
  EXPECT_EQ(HistoryCursor, 2);
  wheel.wheel = -1;
  MainWindowProc(wheel);
  EXPECT_EQ(GameMode, 6);
  EXPECT_EQ(HistoryCursor, 1);
  MainWindowProc(wheel);
  EXPECT_EQ(GameMode, 0);
  EXPECT_EQ(HistoryCursor, 0);
  // A turn towards the user on the live page is a click.
  MainWindowProc(wheel);
  EXPECT_EQ(ClickWaitCount, 0);
  EXPECT_EQ(ScriptRuns, 1);
  // A horizontal-only turn does nothing; in view mode neither command runs.
  wheel.wheel = 0;
  InputScene::ShowWindowAndBar();
  MainWindowProc(wheel);
  EXPECT_EQ(ClickWaitCount, 1);
  GameMode = 23;
  wheel.wheel = 1;
  MainWindowProc(wheel);
  EXPECT_EQ(GameMode, 23);
  EXPECT_EQ(HistoryCursor, 0);
}

TEST_F(InpPointer, APageWantsItsClicksThenAdvances) {
  InputScene::ShowWindowAndBar(3);
  AdvSetActive = 1;
  ScriptNumber = 4;
  MessageIndex = 7;
  PendingStatementCount = 12;
  TransitionTable[7].State = 1;
  InputScene::SetText(0, "page one");
  InputScene::SetText(1, "older");
  MessageHistory[0].VoiceNumber = 3;
  OnLeftClick(300, 100);
  OnLeftClick(300, 100);
  EXPECT_EQ(ClickWaitCount, 1);
  EXPECT_EQ(ScriptRuns, 0);
  EXPECT_STREQ(MessageHistory[1].Text, "older");
  OnLeftClick(300, 100);
  EXPECT_EQ(ClickWaitCount, 0);
  EXPECT_EQ(ScriptRuns, 1);
  EXPECT_EQ(ReadMarkTable[4 * 1024 + 7], 1);
  EXPECT_EQ(MessageIndex, 8);
  EXPECT_STREQ(MessageHistory[1].Text, "page one");
  EXPECT_EQ(MessageHistory[1].VoiceNumber, 3);
  EXPECT_STREQ(MessageHistory[2].Text, "older");
  EXPECT_EQ(MessageHistory[0].Text[0], 0);
  EXPECT_EQ(MessageHistory[0].VoiceNumber, 0);
  EXPECT_EQ(TransitionTable[7].State, 0);
  EXPECT_EQ(StatementCount, 12);
  EXPECT_EQ(PendingStatementCount, 0);
  EXPECT_EQ(TransitionTable[6].State, 1);
}

TEST_F(InpPointer, AdvanceEdges) {
  // Outside the read-mark table nothing is marked; the index still moves on.
  InputScene::ShowWindowAndBar(1);
  AdvSetActive = 1;
  ScriptNumber = 512;
  MessageIndex = 5;
  AdvanceMessage();
  EXPECT_EQ(MessageIndex, 6);
  for (uint8_t b : ReadMarkTable) ASSERT_EQ(b, 0);
  ScriptNumber = 0;
  MessageIndex = 1024;
  ClickWaitCount = 1;
  AdvanceMessage();
  EXPECT_EQ(MessageIndex, 1025);
  for (uint8_t b : ReadMarkTable) ASSERT_EQ(b, 0);
  // The system set marks nothing; an empty page does not shift the history.
  AdvSetActive = 0;
  MessageIndex = 3;
  InputScene::SetText(1, "kept");
  ClickWaitCount = 1;
  AdvanceMessage();
  EXPECT_EQ(MessageIndex, 3);
  EXPECT_STREQ(MessageHistory[1].Text, "kept");
  // A page whose third byte is "~" hides the text record.
  InputScene::SetText(0, "ab~c");
  ClickWaitCount = 1;
  AdvanceMessage();
  EXPECT_EQ(TransitionTable[6].State, 0);
  EXPECT_STREQ(MessageHistory[1].Text, "ab~c");
  // While the page is revealed the advance only finishes the reveal.
  ClickWaitCount = 0;
  CurrentTransition = 6;
  TransitionTable[6].State = 0x40;
  TransitionTable[6].SourceY = 9;
  ScriptRuns = 0;
  AdvanceMessage();
  EXPECT_EQ(TransitionTable[6].State, 1);
  EXPECT_EQ(TransitionTable[6].Rate, 9);
  EXPECT_EQ(ScriptRuns, 1);
  EXPECT_EQ(CurrentTransition, 0);
  // Only the story modes advance.
  GameMode = 9;
  ClickWaitCount = 1;
  AdvanceMessage();
  EXPECT_EQ(ClickWaitCount, 1);
}

TEST_F(InpPointer, SkipDuringTheRevealFinishesItAndToggles) {
  InputScene::ShowWindowAndBar(0);
  InputScene::SetButton(kLayoutSkip, 560, 440, 64, 20);
  CurrentTransition = 6;
  TransitionTable[6].State = 0x40;
  OnLeftClick(570, 450);
  EXPECT_EQ(SkipFlag, 1);
  EXPECT_EQ(TransitionTable[6].State, 1);
  EXPECT_EQ(CurrentTransition, 0);
}

TEST_F(InpPointer, BarButtonsOnACompletePage) {
  InputScene::ShowWindowAndBar(1);
  InputScene::SetButton(kLayoutErase, 600, 400, 24, 20);
  InputScene::SetButton(kLayoutAuto, 560, 420, 64, 20);
  InputScene::SetButton(kLayoutSkip, 560, 440, 64, 20);
  InputScene::SetButton(kLayoutSave, 400, 460, 72, 20);
  InputScene::SetButton(kLayoutSideLock, 10, 10, 20, 20);
  // ERASE hides the window.
  OnLeftClick(610, 410);
  EXPECT_EQ(GameMode, 5);
  OnLeftClick(610, 410);
  EXPECT_EQ(GameMode, 0);
  // AUTO switches auto mode on and clicks the page through.
  OnLeftClick(570, 430);
  EXPECT_EQ(AutoFlag, 1);
  EXPECT_EQ(ClickWaitCount, 0);
  EXPECT_EQ(ScriptRuns, 1);
  // SKIP on an unread page is refused with the read-only setting.
  ClickWaitCount = 1;
  SkipReadOnly = 1;
  AdvSetActive = 1;
  OnLeftClick(570, 450);
  EXPECT_EQ(SkipFlag, 0);
  EXPECT_EQ(ClickWaitCount, 1);
  ReadMarkTable[0] = 1;
  OnLeftClick(570, 450);
  EXPECT_EQ(SkipFlag, 1);
  EXPECT_EQ(AutoFlag, 0);
  EXPECT_EQ(ClickWaitCount, 0);
  SkipFlag = 0;
  // SAVE opens the save screen (this game has no screen blocks: the missing-file error);
  // its right click gives the page back.
  ClickWaitCount = 1;
  OnLeftClick(410, 470);
  EXPECT_EQ(GameMode, 51);
  QuitRequested = 0;
  OnRightClick(410, 470);
  EXPECT_EQ(GameMode, 0);
  // The side-menu lock toggles its last field (raw coordinates).
  OnLeftClick(15, 15);
  EXPECT_EQ(WindowLayout[kLayoutSideLock].Extra2, 1);
  OnLeftClick(15, 15);
  EXPECT_EQ(WindowLayout[kLayoutSideLock].Extra2, 0);
  // The window icon toggles ModeFlag.
  WindowIconRecord = TransitionRecord{100, 100, 0, 0, 30, 30, 255, 0, 1, 0};
  OnLeftClick(110, 110);
  EXPECT_EQ(ModeFlag, 0);
  EXPECT_EQ(WindowIconRecord.Rate, 0);
  OnLeftClick(110, 110);
  EXPECT_EQ(ModeFlag, 1);
  EXPECT_EQ(WindowIconRecord.Rate, 30);
  // While the system is locked a button does nothing and the click is used up.
  SystemLocked = 1;
  OnLeftClick(610, 410);
  EXPECT_EQ(GameMode, 0);
  EXPECT_EQ(ClickWaitCount, 1);
}

TEST_F(InpPointer, QuickSaveButtonsAndTheChart) {
  InputScene::ShowWindowAndBar(1);
  InputScene::SetButton(kLayoutQuickSave, 560, 380, 64, 20);
  InputScene::SetButton(kLayoutQuickLoad, 560, 400, 64, 20);
  // Without the quick-save switch the buttons are page clicks.
  OnLeftClick(570, 410);
  EXPECT_EQ(ClickWaitCount, 0);
  TransitionTable[25].State = 1;
  ClickWaitCount = 1;
  OnLeftClick(570, 410);  // QLOAD without a quick save: nothing
  EXPECT_EQ(ConfirmBoxKind, 0);
  EXPECT_EQ(ClickWaitCount, 0);
  // QSAVE into a game folder without a data folder fails and changes nothing.
  TempDir game;
  const std::string cwd = GetWorkingFolder();
  ASSERT_TRUE(SetWorkingFolder(game.path()));
  ClickWaitCount = 1;
  OnLeftClick(570, 390);
  EXPECT_EQ(QuickSavePresent, 0);
  EXPECT_EQ(TransitionTable[25].Id, 0);
  EXPECT_EQ(TransitionTable[26].State, 0);
  ASSERT_TRUE(MakeDirectory("data"));
  ClickWaitCount = 1;
  OnLeftClick(570, 390);
  EXPECT_TRUE(FileExists("data\\save99.odn"));
  EXPECT_EQ(QuickSavePresent, 1);
  EXPECT_EQ(TransitionTable[25].Id, 1);
  EXPECT_EQ(TransitionTable[26].State, 1);
  EXPECT_EQ(TransitionTable[26].Level, 255);
  OnLeftClick(570, 410);
  EXPECT_EQ(ConfirmBoxKind, 24);
  EXPECT_EQ(GameMode, kModeConfirm);
  EXPECT_EQ(ClickWaitCount, 1);
  CancelConfirmBox();
  EXPECT_EQ(GameMode, kModeStory);
  EXPECT_EQ(ConfirmBoxKind, 0);
  ASSERT_TRUE(SetWorkingFolder(cwd));
  // The chart button: scene into the background and the fade into mode 58.
  WindowLayout[13].Kind = 1;
  TransitionTable[18] = TransitionRecord{300, 440, 0, 0, 72, 20, 0, 0, 1, 0};
  std::vector<uint8_t> mask(SceneFixture::FrameBytes(), 7);
  PartsMask = mask.data();
  OnLeftClick(310, 450);
  EXPECT_EQ(GameMode, 58);
  EXPECT_EQ(ConfirmBoxReturnMode, 0);
  EXPECT_EQ(TransitionTable[10].State, 2);
  EXPECT_EQ(TransitionTable[10].Rate, 9500);
  EXPECT_EQ(mask[0], 0);
  EXPECT_EQ(mask.back(), 0);
  PartsMask = nullptr;
}

// The hover sound plays once for each button entered.
class InpHoverSound : public SoundFixture {
 protected:
  void SetUp() override {
    // The sound fixture has reset the engine and taken the built-in settings.
    SoundFixture::SetUp();
    InputScene::UseInputValues();
    SystemSeBuffers[0] = CreateSoundBuffer(1, 44100);
    InputScene::ShowWindowAndBar(1);
    InputScene::SetButton(kLayoutAuto, 560, 420, 64, 20);
    InputScene::SetButton(kLayoutSkip, 560, 440, 64, 20);
  }
  void TearDown() override {
    InputScene::Reset();
    SoundFixture::TearDown();
  }
  // Moves the pointer and reports whether the hover sound started.
  bool MoveAndHear(int x, int y) {
    SystemSeBuffers[0]->Stop();
    WarpPointer(x, y);
    OnMouseMove();
    return SystemSeBuffers[0]->GetStatus() & kSoundPlaying;
  }
  InputScene scene_;
};

TEST_F(InpHoverSound, OncePerEnteredButton) {
  EXPECT_TRUE(MoveAndHear(570, 425));
  EXPECT_EQ(HoveredButton, 100 + kLayoutAuto);
  EXPECT_EQ(TransitionTable[17].State, 1);
  EXPECT_EQ(TransitionTable[17].X, 560);
  EXPECT_EQ(TransitionTable[17].Width, kLayoutAuto * 10);
  EXPECT_EQ(TransitionTable[17].SourceX, 64);
  EXPECT_FALSE(MoveAndHear(580, 430));
  EXPECT_TRUE(MoveAndHear(580, 445));
  EXPECT_FALSE(MoveAndHear(580, 445));
  EXPECT_FALSE(MoveAndHear(100, 100));
  EXPECT_EQ(HoveredButton, -1);
  EXPECT_EQ(TransitionTable[17].State, 0);
  EXPECT_TRUE(MoveAndHear(580, 445));
  EXPECT_EQ(CursorPosition.X, 580);
  EXPECT_EQ(CursorPosition.Y, 445);
  // Auto and skip need a complete page in the story.
  ClickWaitCount = 0;
  EXPECT_FALSE(MoveAndHear(570, 425));
  EXPECT_EQ(TransitionTable[17].State, 0);
  // Nothing is lit while skipping or while the system is locked.
  ClickWaitCount = 1;
  SkipFlag = 1;
  EXPECT_FALSE(MoveAndHear(570, 425));
  SkipFlag = 0;
  SystemLocked = 1;
  EXPECT_FALSE(MoveAndHear(570, 425));
}

// The voice of the record on view is replayed; music is never started.
TEST_F(InpHoverSound, VoiceReplay) {
  InputScene::SetButton(kLayoutVoice, 600, 400, 24, 20);
  MessageHistory[0].VoiceNumber = 2;
  MessageHistory[0].VoiceChannel = 3;
  OnLeftClick(610, 410);
  ASSERT_TRUE(VoiceBuffer);
  EXPECT_EQ(VoiceBuffer->GetStatus(), kSoundPlaying);
  EXPECT_FALSE(BgmBuffer);
  EXPECT_EQ(ClickWaitCount, 1);
  // Locked: nothing, and the voice is not stopped.
  SystemLocked = 1;
  VoiceBuffer->Stop();
  VoiceBuffer->Play(false);
  ReplayHistoryVoice();
  EXPECT_EQ(VoiceBuffer->GetStatus(), kSoundPlaying);
  SystemLocked = 0;
  // A record without a voice: nothing.
  MessageHistory[0].VoiceNumber = 0;
  ReplayHistoryVoice();
  EXPECT_EQ(VoiceBuffer->GetStatus(), kSoundPlaying);
  // A page advance stops the voice unless it is kept.
  VoiceContinue = 0;
  PageEndFlags = 1;
  AdvanceMessage();
  EXPECT_EQ(VoiceBuffer->GetStatus(), kSoundPlaying);
  EXPECT_EQ(PageEndFlags, 0);
  ClickWaitCount = 1;
  AdvanceMessage();
  EXPECT_FALSE(VoiceBuffer);
}

TEST_F(InpPointer, ClickGuardLastsTwoHundredMillisecondsInclusive) {
  InputScene::ShowWindowAndBar(5);
  const uint32_t t0 = NowMs();
  ArmClickGuard();
  OnLeftClick(300, 100);
  SetVirtualClock(t0 + 200);
  OnLeftClick(300, 100);
  EXPECT_EQ(ClickWaitCount, 5);
  // Skip mode lets a click through while the guard runs.
  SkipFlag = 1;
  OnLeftClick(300, 100);
  EXPECT_EQ(ClickWaitCount, 4);
  SkipFlag = 0;
  SetVirtualClock(t0 + 201);
  OnLeftClick(300, 100);
  EXPECT_EQ(ClickWaitCount, 3);
  EXPECT_EQ(ClickGuard, 0u);
  // A guard across the clock's wrap still ends.
  SetVirtualClock(0xFFFFFF00u);
  ArmClickGuard();
  EXPECT_FALSE(CheckClickGuard());
  SetVirtualClock(0xFFFFFF00u + 201);
  EXPECT_TRUE(CheckClickGuard());
}

TEST_F(InpPointer, HistoryByClicks) {
  InputScene::ShowWindowAndBar(1);
  InputScene::SetText(0, "live");
  InputScene::SetText(1, "old");
  MessageHistory[0].Color[0] = 9;
  TransitionTable[8].SourceX = 120;
  TransitionTable[8].SourceY = 30;
  MessageHistory[0].NameIndex = 7;
  LayerImage0[0] = 42;
  DoSystemCommand(nullptr, kCommandHistoryOlder);
  ASSERT_EQ(GameMode, 6);
  EXPECT_EQ(GlyphBuffer[0], 115);
  EXPECT_EQ(GlyphBuffer[2], 253);
  EXPECT_EQ(NextBackGroundBuffer[0], 42);
  LayerImage0[0] = 1;
  // A left click off the voice area leaves the history.
  OnLeftClick(10, 10);
  EXPECT_EQ(GameMode, 0);
  EXPECT_EQ(HistoryCursor, 0);
  EXPECT_EQ(GlyphBuffer[0], 9);
  EXPECT_EQ(LayerImage0[0], 42);
  EXPECT_EQ(TransitionTable[6].Level, 255);
  EXPECT_GT(TransitionTable[6].Rate, 0);
  EXPECT_EQ(TransitionTable[6].Rate, TransitionTable[6].SourceY);
  EXPECT_EQ(TransitionTable[8].Width, 2 * 120);
  EXPECT_EQ(TransitionTable[8].Height, 1 * 30);
  // After a choice the cursor stays on record 1 (the live choice text is not history).
  GameMode = 6;
  PreviousGameMode = 10;
  HistoryCursor = 3;
  OnRightClick(10, 10);
  EXPECT_EQ(GameMode, 10);
  EXPECT_EQ(HistoryCursor, 1);
}

TEST_F(InpPointer, HistoryVoiceAreaAt800) {
  InputScene scene(800, 600);
  InputScene::ShowWindowAndBar(1);
  GameMode = 6;
  PreviousGameMode = 0;
  HistoryCursor = 1;
  InputScene::SetText(1, "old");
  MessageHistory[1].VoiceNumber = 4;
  WarpPointer(750, 460);
  OnMouseMove();
  EXPECT_EQ(TransitionTable[17].State, 1);
  EXPECT_EQ(TransitionTable[17].X, 743);
  EXPECT_EQ(TransitionTable[17].Width, 206);
  EXPECT_EQ(TransitionTable[17].SourceX, 24);
  // A click there replays the voice (nothing while locked) and stays in the history.
  SystemLocked = 1;
  OnLeftClick(750, 460);
  EXPECT_EQ(GameMode, 6);
  WarpPointer(700, 460);
  OnMouseMove();
  EXPECT_EQ(TransitionTable[17].State, 0);
  MessageHistory[1].VoiceNumber = 0;
  WarpPointer(750, 460);
  OnMouseMove();
  EXPECT_EQ(TransitionTable[17].State, 0);
}

// Full screen: the presenter's geometry maps the window point onto the picture.
TEST_F(InpPointer, FullScreenPointsFollowThePresentedPicture) {
  InputScene scene(1024, 768);
  InputScene::ShowWindowAndBar(1);
  InputScene::SetButton(kLayoutAuto, 900, 700, 64, 20);
  FullScreen = 1;
  Direct3DPresent = 1;
  PresentGeometry g;
  g.scale = 1080.0f / 768.0f;
  g.offset_x = 240.0f;
  g.offset_y = 0.0f;
  g.window_width = 1920;
  g.window_height = 1080;
  PublishPresentGeometry(g);
  EXPECT_FLOAT_EQ(PointerScale(), 1080.0f / 768.0f);
  // AUTO at logical (910, 705) is at window (240 + 910 * s, 705 * s).
  const int wx = int(240 + 910 * g.scale), wy = int(705 * g.scale);
  OnLeftClick(wx, wy);
  EXPECT_EQ(AutoFlag, 1);
  // The left edge of the window lies beside the picture: a page click.
  AutoFlag = 0;
  ClickWaitCount = 2;
  OnLeftClick(100, 10);
  EXPECT_EQ(GameMode, 0);
  EXPECT_EQ(ClickWaitCount, 1);
  // The simulated click lands on the picture's (0, 0): the ERASE button there.
  InputScene::SetButton(kLayoutErase, 0, 0, 24, 24);
  SimulateClick();
  EXPECT_EQ(GameMode, 5);
  // In a window the same points are not moved.
  FullScreen = 0;
  GameMode = 0;
  SimulateClick();
  EXPECT_EQ(GameMode, 5);
}
}  // namespace
