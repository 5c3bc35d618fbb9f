// The system commands' conditions and the keyboard poll's latch, repeat counts and keys.
#include <gtest/gtest.h>

#include "screens/option_screen.h"
#include "tests/input/input_fixture.h"

namespace {
class InpCommands : public testing::Test {
 protected:
  InputScene scene_;
};
class InpKeys : public testing::Test {
 protected:
  // Polls `turns` times; the number of polls in which the page took a click.
  static int PollCountingClicks(int turns) {
    int clicks = 0;
    for (int i = 0; i < turns; ++i) {
      const int32_t before = ClickWaitCount;
      PollKeyboard();
      if (ClickWaitCount != before) ++clicks;
    }
    return clicks;
  }
  InputScene scene_;
};

// Every condition under which the older-message command does nothing.
TEST_F(InpCommands, HistoryOlderRefusals) {
  struct Case {
    const char* what;
    void (*setup)();
  };
  const Case cases[] = {
      {"ctrl held", [] { InputScene::Key(Key::Ctrl, true); }},
      {"view mode", [] { GameMode = 23; }},
      {"text record off", [] { TransitionTable[6].State = 0; }},
      {"script-timed movie", [] { MovieState = 0x1000; TempMovieRecord.StepTick = 3; }},
      {"oldest kept message", [] { HistoryCursor = 133; InputScene::SetText(134, "x"); }},
      {"no older text", [] { MessageHistory[1] = MessageRecord{}; }},
      {"page still revealed in the story", [] { ClickWaitCount = 0; }},
      {"another mode", [] { GameMode = 2; }},
  };
  for (const Case& c : cases) {
    InputScene::Reset();
    InputScene::ShowWindowAndBar();
    InputScene::SetText(1, "old");
    c.setup();
    const int32_t mode = GameMode, cursor = HistoryCursor;
    DoSystemCommand(nullptr, kCommandHistoryOlder);
    EXPECT_EQ(GameMode, mode) << c.what;
    EXPECT_EQ(HistoryCursor, cursor) << c.what;
  }
  // The movie allows it once its step tick is 255; Ctrl away from the window does not count.
  InputScene::Reset();
  InputScene::ShowWindowAndBar();
  InputScene::SetText(1, "old");
  MovieState = 0x1000;
  TempMovieRecord.StepTick = 255;
  InputScene::Key(Key::Ctrl, true);
  SetFocusOverride(0);
  SkipFlag = 1;
  DoSystemCommand(nullptr, kCommandHistoryOlder);
  EXPECT_EQ(GameMode, 6);
  EXPECT_EQ(HistoryCursor, 1);
  EXPECT_EQ(SkipFlag, 0);
  EXPECT_EQ(TransitionTable[7].Id, int32_t(NowMs()));
}

// In a choice the history is entered on the second step (record 1 is the last page).
TEST_F(InpCommands, HistoryFromAChoice) {
  InputScene::ShowWindowAndBar(0);
  GameMode = 10;
  for (int i = 1; i <= 3; ++i) InputScene::SetText(i, "page");
  DoSystemCommand(nullptr, kCommandHistoryOlder);
  EXPECT_EQ(GameMode, 10);
  EXPECT_EQ(HistoryCursor, 1);
  DoSystemCommand(nullptr, kCommandHistoryOlder);
  EXPECT_EQ(GameMode, 6);
  EXPECT_EQ(PreviousGameMode, 10);
  EXPECT_EQ(HistoryCursor, 2);
  DoSystemCommand(nullptr, kCommandHistoryOlder);
  EXPECT_EQ(HistoryCursor, 3);
  // Newer: one entry a command; back on record 1 the history ends and the cursor stays 1.
  DoSystemCommand(nullptr, kCommandHistoryNewer);
  EXPECT_EQ(GameMode, 6);
  EXPECT_EQ(HistoryCursor, 2);
  DoSystemCommand(nullptr, kCommandHistoryNewer);
  EXPECT_EQ(GameMode, 10);
  EXPECT_EQ(HistoryCursor, 1);
}

TEST_F(InpCommands, HistoryNewerInTheStory) {
  InputScene::ShowWindowAndBar(2);
  InputScene::SetText(1, "old");
  // A click at (-1, -1) in a window; the page advance itself in full screen with Alt+Tab.
  DoSystemCommand(nullptr, kCommandHistoryNewer);
  EXPECT_EQ(ClickWaitCount, 1);
  FullScreen = 1;
  ClickWaitCount = 3;
  DoSystemCommand(nullptr, kCommandHistoryNewer);
  EXPECT_EQ(ClickWaitCount, 0);
  EXPECT_EQ(ScriptRuns, 1);
  // The live record's cell widths are laid out again when the history comes back to it.
  FullScreen = 0;
  InputScene::ShowWindowAndBar(1);
  InputScene::SetText(0, "live");
  MessageHistory[0].LayoutKind = 1;
  MessageHistory[0].CellLines[3] = 9;
  DoSystemCommand(nullptr, kCommandHistoryOlder);
  ASSERT_EQ(GameMode, 6);
  DoSystemCommand(nullptr, kCommandHistoryNewer);
  EXPECT_EQ(GameMode, 0);
  EXPECT_EQ(HistoryCursor, 0);
  EXPECT_EQ(MessageHistory[0].CellLines[3], 0);
}

TEST_F(InpCommands, TitleQuitAndSoundSettings) {
  InputScene::ShowWindowAndBar();
  CurrentTransition = 6;
  DoSystemCommand(nullptr, kCommandTitle);
  EXPECT_EQ(ConfirmBoxKind, 0);
  for (int32_t mode : {51, 52}) {
    ConfirmBoxKind = 0;
    GameMode = mode;
    DoSystemCommand(nullptr, kCommandTitle);
    EXPECT_EQ(ConfirmBoxKind, 1) << mode;
  }
  GameMode = 40;
  CurrentTransition = 0;
  ConfirmBoxKind = 0;
  DoSystemCommand(nullptr, kCommandTitle);
  EXPECT_EQ(ConfirmBoxKind, 0);
  GameMode = 0;
  MenubarShown = 1;
  DoSystemCommand(nullptr, kCommandTitle);
  EXPECT_EQ(ConfirmBoxKind, 5);
  EXPECT_EQ(GameMode, kModeConfirm);
  // A second question is not asked over the box.
  DoSystemCommand(nullptr, kCommandQuit);
  EXPECT_EQ(ConfirmBoxKind, 5);
  GameMode = 0;
  DoSystemCommand(nullptr, kCommandQuit);
  EXPECT_EQ(ConfirmBoxKind, 2);
  QuitRequested = 0;
  SkipFlag = 1;
  TransitionTable[17].State = 1;
  DoSystemCommand(nullptr, kCommandSoundSettings);
  EXPECT_EQ(SkipFlag, 0);
  EXPECT_EQ(TransitionTable[17].State, 0);
  // Unknown ids do nothing.
  EXPECT_TRUE(DoSystemCommand(nullptr, 40003));
}

TEST_F(InpCommands, OptionScreenEntry) {
  for (int32_t mode : {24, 25, 50, 51, 52}) {
    InputScene::Reset();
    GameMode = mode;
    ScriptRuns = 1;
    DoSystemCommand(nullptr, kCommandOption);
    EXPECT_EQ(GameMode, mode);
    EXPECT_EQ(ScriptRuns, 1);
  }
  InputScene::Reset();
  InputScene::ShowWindowAndBar();
  GameMode = 9;
  ScriptRuns = 1;
  CurrentTransition = 6;
  HistoryCursor = 1;
  // Nothing before SetOptionSetup.
  DoSystemCommand(nullptr, kCommandOption);
  EXPECT_EQ(GameMode, 9);
  EXPECT_EQ(ScriptRuns, 1);
  RequestOptionScreen(0);
  DoSystemCommand(nullptr, kCommandOption);
  EXPECT_EQ(GameMode, 50);
  EXPECT_EQ(ScriptRuns, 0);
  EXPECT_EQ(CurrentTransition, 0);
  EXPECT_EQ(OptionReturn.Mode, 9);
  EXPECT_EQ(OptionReturn.Transition, 6);
  EXPECT_EQ(OptionReturn.ScriptRuns, 1);
  EXPECT_EQ(OptionReturn.HistoryCursor, 1);
}

TEST_F(InpCommands, SaveAndLoadScreenEntry) {
  struct Case {
    int32_t mode;
    int32_t clicks;
    uint8_t menubar;
    int32_t background_state;
    bool opens;
  };
  const Case cases[] = {
      {0, 1, 0, 0, true},   {0, 0, 0, 0, false}, {1, 1, 0, 0, false}, {9, 0, 0, 0, true},
      {28, 0, 0, 0, true},  {63, 0, 0, 0, true}, {64, 0, 0, 0, true}, {67, 0, 0, 0, true},
      {40, 0, 0, 0, true},  {40, 0, 0, 1, false}, {0, 1, 1, 0, false}, {5, 1, 0, 0, false},
      {22, 1, 0, 0, false},
  };
  for (bool save : {true, false}) {
    for (const Case& c : cases) {
      InputScene::Reset();
      GameMode = c.mode;
      ClickWaitCount = c.clicks;
      MenubarShown = c.menubar;
      TransitionTable[1].State = c.background_state;
      TransitionTable[7].State = 1;
      SkipFlag = 1;
      AutoFlag = 1;
      DoSystemCommand(nullptr, save ? kCommandSaveScreen : kCommandLoadScreen);
      SCOPED_TRACE(testing::Message() << "mode " << c.mode << " clicks " << c.clicks << " save " << save);
      EXPECT_EQ(SkipFlag, 0);  // a running skip is stopped in any case
      if (c.opens) {
        EXPECT_EQ(GameMode, save ? 51 : 52);
        EXPECT_EQ(TransitionTable[7].State, 0);
      } else {
        EXPECT_EQ(GameMode, c.mode);
        EXPECT_EQ(AutoFlag, 1);
      }
    }
  }
}

TEST_F(InpKeys, EnterRepeatsEveryEightTurns) {
  InputScene::ShowWindowAndBar(100);
  // From rest the first press waits out the initial count of 4.
  InputScene::Key(Key::Enter, true);
  EXPECT_EQ(PollCountingClicks(3), 0);
  EXPECT_EQ(PollCountingClicks(1), 1);
  EXPECT_EQ(PollCountingClicks(7), 0);
  EXPECT_EQ(PollCountingClicks(1), 1);
  EXPECT_EQ(PollCountingClicks(16), 2);
  // Released for a turn, the next press acts at once.
  InputScene::Key(Key::Enter, false);
  PollKeyboard();
  InputScene::Key(Key::Enter, true);
  EXPECT_EQ(PollCountingClicks(1), 1);
  // Left also clears the count.
  InputScene::Key(Key::Enter, false);
  InputScene::Key(Key::Left, true);
  PollKeyboard();
  InputScene::Key(Key::Left, false);
  InputScene::Key(Key::Enter, true);
  EXPECT_EQ(PollCountingClicks(1), 1);
  // Enter while skipping only stops the skip.
  InputScene::Key(Key::Enter, false);
  PollKeyboard();
  SkipFlag = 1;
  InputScene::Key(Key::Enter, true);
  EXPECT_EQ(PollCountingClicks(1), 0);
  EXPECT_EQ(SkipFlag, 0);
  // Outside the story Enter needs a key release in between.
  InputScene::Key(Key::Enter, false);
  PollKeyboard();
  GameMode = 5;
  PreviousGameMode = 0;
  KeyUpLatch = 0;
  InputScene::Key(Key::Enter, true);
  PollKeyboard();
  EXPECT_EQ(GameMode, 5);
  KeyUpLatch = 1;
  EnterRepeatCount = 0;
  PollKeyboard();
  EXPECT_EQ(GameMode, 0);
  EXPECT_EQ(KeyUpLatch, 0);
}

TEST_F(InpKeys, CtrlClicksEveryTurnOverReadText) {
  InputScene::ShowWindowAndBar(100);
  InputScene::Key(Key::Ctrl, true);
  EXPECT_EQ(PollCountingClicks(5), 5);
  // Read-only skipping: an unread page of the story set is not clicked through.
  SkipReadOnly = 1;
  AdvSetActive = 1;
  EXPECT_EQ(PollCountingClicks(3), 0);
  ReadMarkTable[0] = 1;
  EXPECT_EQ(PollCountingClicks(1), 1);
  // Other modes: 21 only while the telop word is 0; 9 never.
  GameMode = 9;
  EXPECT_EQ(PollCountingClicks(2), 0);
  // Away from the window nothing is read at all.
  GameMode = 0;
  SetFocusOverride(0);
  EXPECT_EQ(PollCountingClicks(2), 0);
}

TEST_F(InpKeys, SpaceHidesOnceUntilAllKeysAreReleased) {
  InputScene::ShowWindowAndBar(1);
  InputScene::Key(Key::Space, true);
  PollKeyboard();
  EXPECT_EQ(GameMode, 5);
  PollKeyboard();
  PollKeyboard();
  EXPECT_EQ(GameMode, 5);
  InputScene::Key(Key::Space, false);
  PollKeyboard();
  EXPECT_EQ(KeysReleased, 1);
  InputScene::Key(Key::Space, true);
  PollKeyboard();
  EXPECT_EQ(GameMode, 0);
  // With skip running: the skip stops and the window hides.
  InputScene::Key(Key::Space, false);
  PollKeyboard();
  SkipFlag = 1;
  InputScene::Key(Key::Space, true);
  PollKeyboard();
  EXPECT_EQ(SkipFlag, 0);
  EXPECT_EQ(GameMode, 5);
}

TEST_F(InpKeys, PageKeysStepTheHistoryAndEscAsksToQuit) {
  InputScene::ShowWindowAndBar(1);
  InputScene::SetText(1, "one");
  InputScene::SetText(2, "two");
  InputScene::Key(Key::PageUp, true);
  PollKeyboard();
  PollKeyboard();  // held: no second step
  EXPECT_EQ(GameMode, 6);
  EXPECT_EQ(HistoryCursor, 1);
  InputScene::Key(Key::PageUp, false);
  PollKeyboard();
  InputScene::Key(Key::PageUp, true);
  PollKeyboard();
  EXPECT_EQ(HistoryCursor, 2);
  InputScene::Key(Key::PageUp, false);
  PollKeyboard();
  InputScene::Key(Key::PageDown, true);
  PollKeyboard();
  EXPECT_EQ(HistoryCursor, 1);
  InputScene::Key(Key::PageDown, false);
  PollKeyboard();
  InputScene::Key(Key::Escape, true);
  ChoiceKeyIndex = 2;
  PollKeyboard();
  EXPECT_EQ(ConfirmBoxKind, 2);
  EXPECT_EQ(ChoiceKeyIndex, -1);
  QuitRequested = 0;
  // The box open: Esc does nothing more.
  ConfirmBoxKind = 0;
  GameMode = 70;
  PollKeyboard();
  EXPECT_EQ(ConfirmBoxKind, 0);
}

TEST_F(InpKeys, ChoiceCursorOnTextRows) {
  GameMode = 10;  // three options
  InputScene::Key(Key::Down, true);
  PollKeyboard();
  EXPECT_EQ(ChoiceKeyIndex, 1);
  int x = 0, y = 0;
  GetPointerPosition(&x, &y);
  EXPECT_EQ(x, 264);
  EXPECT_EQ(y, 424);
  EXPECT_EQ(CursorPosition.Y, 424);
  auto press = [](::Key key) {
    InputScene::Key(Key::Up, false);
    InputScene::Key(Key::Down, false);
    PollKeyboard();
    InputScene::Key(key, true);
    PollKeyboard();
  };
  press(Key::Down);
  EXPECT_EQ(ChoiceKeyIndex, 2);
  press(Key::Down);  // the last option: nothing
  EXPECT_EQ(ChoiceKeyIndex, 2);
  press(Key::Up);
  press(Key::Up);
  press(Key::Up);  // at the first: nothing
  EXPECT_EQ(ChoiceKeyIndex, 0);
  GetPointerPosition(&x, &y);
  EXPECT_EQ(y, 400);
}

TEST_F(InpKeys, ChoiceCursorOnButtonsAndWiderRows) {
  InputScene scene(800, 600);
  GameMode = 9;
  TransitionTable[22].State = 1;
  ScreenObjectTable[0].Y = 200;
  ScreenObjectTable[1].Y = 300;
  MouseScale = 0.5f;
  InputScene::Key(Key::Up, true);
  PollKeyboard();
  int x = 0, y = 0;
  GetPointerPosition(&x, &y);
  EXPECT_EQ(ChoiceKeyIndex, 0);
  EXPECT_EQ(x, 200);
  EXPECT_EQ(y, 105);
  InputScene::Key(Key::Up, false);
  PollKeyboard();
  InputScene::Key(Key::Down, true);
  PollKeyboard();
  GetPointerPosition(&x, &y);
  EXPECT_EQ(ChoiceKeyIndex, 1);
  EXPECT_EQ(y, 155);
  // Text rows at 800 wide: the centres of the pointer's rows.
  TransitionTable[22].State = 0;
  ChoiceKeyIndex = -1;
  MouseScale = 1.0f;
  InputScene::Key(Key::Down, false);
  PollKeyboard();
  InputScene::Key(Key::Down, true);
  PollKeyboard();
  GetPointerPosition(&x, &y);
  EXPECT_EQ(y, 504 + 32);
}
}  // namespace
