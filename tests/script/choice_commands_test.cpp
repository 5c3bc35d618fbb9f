/*
 * Each test calls a choice or telop command directly with hand-built arguments, then reads the
 * shared globals it leaves: the game mode, the message history, the transition records and the
 * button table. A command that finishes its work leaves ScriptRuns at 1 or returns CommandDone,
 * while one that starts an effect leaves a record in a running state. The tests then play the
 * engine's loop themselves, moving the virtual clock and calling the step function until that
 * state ends. Most start values are set by hand before the call, since the outcome depends on the
 * mode the command is called from.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/scene_lock.h"
#include "platform/text.h"
#include "scene/choice_window.h"
#include "scene/screen_effects.h"
#include "script/commands.h"
#include "script/statement_tokenizer.h"
#include "state/choice.h"
#include "state/display.h"
#include "state/input_state.h"
#include "state/parts.h"
#include "state/scene_state.h"
#include "state/script_state.h"
#include "tests/scene/scene_fixture.h"
#include "tests/test_util.h"

namespace {

// The zeroed struct keeps the copied texts terminated, because strncpy stops one byte short of the
// slot. Surplus numbers and texts are dropped. The name stays "SetSelect" whichever command is
// called.
ScriptArgs Args(std::vector<int32_t> ints, std::vector<std::string> texts = {}) {
  ScriptArgs a{};
  std::strcpy(a.name, "SetSelect");
  for (size_t i = 0; i < ints.size() && i < kScriptIntSlots; ++i) a.a[i] = ints[i];
  for (size_t k = 0; k < texts.size() && k < kScriptTextSlots; ++k)
    std::strncpy(a.s[k], texts[k].c_str(), kScriptTextSize - 1);
  return a;
}

// TearDown checks after each test that the logic lock count is back at 0, so a command that
// returns early without releasing its lock fails here.
class ChoiceCommands : public ::testing::Test {
 protected:
  // The height follows the width at 4:3: 1024 gives 768 and 800 gives 600.
  explicit ChoiceCommands(int width = 1024) : scene_(width, width * 3 / 4) {}
  void TearDown() override { EXPECT_EQ(GetLogicLockCount(), 0); }
  SceneFixture scene_;
};
class ChoiceCommands800 : public ChoiceCommands {
 protected:
  ChoiceCommands800() : ChoiceCommands(800) {}
};

// The choice buttons take the table's entries from index 0, in the order of their texts.
const PartRecord& B(int i) { return ScreenObjectTable[i]; }

}  // namespace

TEST_F(ChoiceCommands, TextChoicesJoinTheirTextsAndTakeTheModeOfTheirCount) {
  struct Case {
    int32_t from;
    std::vector<std::string> texts;
    int32_t mode;
    const char* joined;
  };
  // The texts are joined with "/r". The last case passes six texts but only four are joined, and
  // the mode is that of four choices. A replay has its own mode for two texts.
  const Case cases[] = {
      {kModeStory, {"aa", "bb", "cc"}, kModeChoice2, "aa/rbb/rcc"},
      {kModeReplay, {"aa", "bb"}, kModeReplayChoice, "aa/rbb"},
      {kModeStory, {"a", "b", "c", "d", "e", "f"}, kModeChoice3, "a/rb/rc/rd"},
  };
  for (const Case& c : cases) {
    GameMode = c.from;
    EXPECT_EQ(Cmd_SetSelect(Args({}, c.texts)), CommandHalt);
    EXPECT_EQ(GameMode, c.mode);
    EXPECT_EQ(PreviousGameMode, c.from);
    EXPECT_STREQ(MessageHistory[0].Text, c.joined);
    EXPECT_EQ(MessageHistory[0].Color[0], 255);
    EXPECT_EQ(Rec(kRecText).X, 128);
    EXPECT_EQ(Rec(kRecText).State, 1);
    // Rate counts the cells shown and SourceY the cells in the line, so equal values mean the
    // whole line is visible at once.
    EXPECT_EQ(Rec(kRecText).Rate, Rec(kRecText).SourceY);
    EXPECT_EQ(ScriptRuns, 0);
  }
}

TEST_F(ChoiceCommands, ChoicesWithTooFewTextsAreNotShownAndTheScriptGoesOn) {
  // These four need at least two texts. With fewer they must leave both GameMode and ScriptRuns
  // alone, or the script would stop at a choice nobody can answer.
  for (auto cmd : {Cmd_SetSelect, Cmd_SetSelectPlusPlus, Cmd_SetSelectEx, Cmd_SetSelectTM}) {
    GameMode = kModeStory;
    ScriptRuns = 1;
    EXPECT_EQ(cmd(Args({}, {"only"})), CommandDone);
    EXPECT_EQ(cmd(Args({}, {})), CommandDone);
    EXPECT_EQ(GameMode, kModeStory);
    EXPECT_EQ(ScriptRuns, 1);
  }
  // One text is enough for the single button, so only the empty list is tried here.
  EXPECT_EQ(Cmd_SetSelectSingle(Args({}, {})), CommandDone);
  EXPECT_EQ(Cmd_SetSelectCst(Args({}, {})), CommandDone);
  EXPECT_EQ(GameMode, kModeStory);
}

TEST_F(ChoiceCommands, LongTextsAreCutOnACharacterInsideTheJoinedText) {
  const std::string kanji = Sjis("あ");
  // The loop stops at 298 bytes, which is 149 two-byte characters, and the "x" makes 299.
  // Everything the cut can reach is two bytes wide, so an even length proves that no character was
  // split.
  std::string t299;
  while (t299.size() + 2 <= 299) t299 += kanji;
  t299 += "x";
  GameMode = kModeStory;
  Cmd_SetSelect(Args({}, {t299, t299}));
  const size_t n = std::strlen(MessageHistory[0].Text);
  EXPECT_LE(n, 255u);
  EXPECT_EQ(n % 2, 0u);  // no half of a two-byte character at the end
  EXPECT_EQ(GameMode, kModeChoice);
}

TEST_F(ChoiceCommands, TheTimedTextChoicePushesTheLogAndStartsItsLimit) {
  GameMode = kModeStory;
  std::strcpy(MessageHistory[0].Text, "page");
  EXPECT_EQ(Cmd_SetSelectPlusPlus(Args({0, 0, 0, 3000}, {"a", "b"})), CommandDone);
  EXPECT_STREQ(MessageHistory[1].Text, "page");
  EXPECT_STREQ(MessageHistory[0].Text, "a/rb");
  EXPECT_EQ(ChoiceTimeLimit.Flags, 1);
  EXPECT_EQ(ChoiceTimeLimit.LimitMs, 3000);
  EXPECT_EQ(ChoiceTimeLimit.Digit, 6);
  // This equality relies on the clock standing still between the command and the check.
  EXPECT_EQ(ChoiceTimeLimit.StartTime, NowMs());
  EXPECT_EQ(KeyUpLatch, 0);
}

TEST_F(ChoiceCommands800, KindZeroAt800IsLaidOutAtOnce) {
  GameMode = kModeStory;
  EXPECT_EQ(Cmd_SetSelectEx(Args({0}, {"a", "b", "c", "d"})), CommandHalt);
  // The buttons stand 78 apart from 128, and the choice mode is set by the command itself, with no
  // transition to step.
  const int32_t ys[] = {128, 206, 284, 362};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(B(i).Y, ys[i]);
    EXPECT_EQ(B(i).X, 76);
    EXPECT_EQ(B(i).Kind, 1);
  }
  EXPECT_EQ(GameMode, kModeChoice3);
  EXPECT_EQ(CurrentTransition, 0);
  EXPECT_EQ(Rec(kRecChoiceButtons).State, 1);
}

TEST_F(ChoiceCommands800, ButtonLooksFollowTheirFlagsAndTablesOutsideCountAsUnset) {
  FlagTable[3] = 1;
  OmakeTable[1][7] = 1;
  struct Case {
    int (*cmd)(const ScriptArgs&);
    std::vector<int32_t> ints;
    int32_t looks[2];
  };
  // For SetSelectExPlus the second number picks the table and the next two the entry for each
  // button: 0 reads FlagTable, 2 reads OmakeTable[1], and 5 is outside, so both entries count as
  // unset. A set entry gives SourceY 96, an unset one 48. SetSelectTM has these numbers one place
  // later, after its time.
  const Case cases[] = {
      {Cmd_SetSelectExPlus, {0, 0, 3, 4}, {96, 48}},
      {Cmd_SetSelectExPlus, {0, 2, 0, 7}, {48, 96}},
      {Cmd_SetSelectExPlus, {0, 5, 3, 3}, {48, 48}},
      {Cmd_SetSelectEx, {0, 0, 3, 3}, {48, 48}},
      {Cmd_SetSelectExM, {0, 0, 0, 0}, {96, 96}},
      {Cmd_SetSelectTM, {0, 10, 0, 4, 3}, {48, 96}},
  };
  for (const Case& c : cases) {
    GameMode = kModeStory;
    c.cmd(Args(c.ints, {"a", "b"}));
    EXPECT_EQ(B(0).SourceY, c.looks[0]);
    EXPECT_EQ(B(1).SourceY, c.looks[1]);
  }
}

TEST_F(ChoiceCommands, TheCountdownChoiceBuildsItsBar) {
  GameMode = kModeStory;
  EXPECT_EQ(Cmd_SetSelectTM(Args({2, 3}, {"a", "b"})), CommandHalt);
  const PartRecord& bar = B(kObjChoiceBar);
  EXPECT_EQ(bar.Kind, kChoiceBarCounting);
  EXPECT_EQ(bar.Y, 400);
  EXPECT_EQ(bar.Width, 800);
  EXPECT_EQ(bar.SourceY, 340);
  EXPECT_EQ(bar.Extra2, 3);
  EXPECT_EQ(bar.AltSourceY, kChoiceCountdownStart);
  EXPECT_EQ(B(kObjChoiceBarFrame).SourceY, 372);
  EXPECT_EQ(B(kObjChoiceBarFrame).Height, 0);
  EXPECT_EQ(B(kObjChoiceBarFrame).Kind, 0);
  // The countdown's start value goes into both the bar's AltSourceY and LastHoveredChoice.
  EXPECT_EQ(LastHoveredChoice, kChoiceCountdownStart);
  // A sliding choice waits in the build mode, with the buttons' record as the current transition
  // and the kind kept in its Level.
  EXPECT_EQ(GameMode, kModeChoiceBuild);
  EXPECT_EQ(CurrentTransition, kRecChoiceButtons);
  EXPECT_EQ(Rec(kRecChoiceButtons).Level, kChoiceKindSlideIn);
  EXPECT_EQ(B(1).Width, -120);
}

TEST_F(ChoiceCommands, UnknownKindsActAsTheStaticKind) {
  GameMode = kModeStory;
  // Kind 9 goes straight to kModeChoice, without the build mode or a transition.
  Cmd_SetSelectEx(Args({9}, {"a", "b"}));
  EXPECT_EQ(GameMode, kModeChoice);
  EXPECT_EQ(B(0).Y, 233);
  EXPECT_EQ(B(1).Y, 340);
  EXPECT_EQ(CurrentTransition, 0);
}

TEST_F(ChoiceCommands, TheSingleButtonEntersAndSettles) {
  GameMode = kModeStory;
  EXPECT_EQ(Cmd_SetSelectSingle(Args({}, {"one"})), CommandHalt);
  EXPECT_EQ(GameMode, kModeChoiceBuild);
  // The limit of 40 turns makes an entrance that never settles fail the checks below instead of
  // hanging the test.
  for (int turn = 0; turn < 40 && CurrentTransition != 0; ++turn) StepChoiceButtons();
  EXPECT_EQ(GameMode, kModeSingleChoice);
  EXPECT_EQ(B(0).X, 76);
  EXPECT_EQ(B(0).Width, 576);
  EXPECT_EQ(Rec(kRecChoiceButtons).Rate, 1);
}

TEST_F(ChoiceCommands, TelopLinesRevealAndCountsAreBounded) {
  std::string ninety;
  for (int i = 0; i < 90; ++i) ninety += Sjis("あ");
  ninety.resize(std::min<size_t>(ninety.size(), kScriptTextSize - 1));
  // 299 bytes: 149 two-byte cells and a half.
  EXPECT_EQ(Cmd_SetTelopMessage(Args({255, 255, 255, 100, 200, 24, 32, 0}, {ninety})), CommandDone);
  EXPECT_EQ(Rec(kRecText).SourceY, 78);
  EXPECT_EQ(Rec(kRecText).State, 1);
  EXPECT_EQ(Rec(kRecText).Rate, 78);
  EXPECT_EQ(ScriptRuns, 1);
  EXPECT_EQ(CurrentTransition, 0);

  struct Case {
    int32_t reveal;
    int32_t width;
    int32_t state;
  };
  // Reveals 1 and 2 have widths of their own, 3 and 6. Values without a case, such as 8 and -1,
  // get 12, the same as 3. Reveal 6 uses another state and no width. All of them hold the script
  // until the effect ends, unlike reveal 0 above.
  for (const Case& c : {Case{1, 3, 0x40}, Case{2, 6, 0x40}, Case{3, 12, 0x40}, Case{8, 12, 0x40},
                        Case{-1, 12, 0x40}, Case{6, 0, 0x200}}) {
    Cmd_SetTelopMessage(Args({0, 0, 0, 0, 0, 0, 0, c.reveal}, {"ab"}));
    EXPECT_EQ(Rec(kRecText).Width, c.width) << c.reveal;
    EXPECT_EQ(Rec(kRecText).State, c.state) << c.reveal;
    EXPECT_EQ(ScriptRuns, 0) << c.reveal;
  }
  EXPECT_EQ(Rec(kRecTelop).Rate, 75);
}

TEST_F(ChoiceCommands, EraseTelopMessageCases) {
  // Speed 0: the line and the telop record at once.
  Rec(kRecTelop).State = 1;
  Rec(kRecText).State = 1;
  EXPECT_EQ(Cmd_EraseTelopMessage(Args({0, 1})), CommandDone);
  EXPECT_EQ(Rec(kRecTelop).State, 0);
  EXPECT_EQ(Rec(kRecText).State, 0);
  // Ctrl down and no option: the line at once, the telop stays.
  Rec(kRecTelop).State = 1;
  // Both records are set again before each call, since the call before may have cleared them.
  Rec(kRecText).State = 1;
  HoldCtrl(true);
  EXPECT_EQ(Cmd_EraseTelopMessage(Args({2, 1, 0})), CommandHalt);
  HoldCtrl(false);
  EXPECT_EQ(Rec(kRecTelop).State, 1);
  EXPECT_EQ(Rec(kRecText).State, 0);
  EXPECT_EQ(ScriptRuns, 1);
  // An unknown effect takes the line away at once too.
  Rec(kRecTelop).State = 1;
  Rec(kRecText).State = 1;
  EXPECT_EQ(Cmd_EraseTelopMessage(Args({2, 7})), CommandDone);
  EXPECT_EQ(Rec(kRecText).State, 0);
}

TEST_F(ChoiceCommands, TypedAwayLineVanishesAtThirtyMsACell) {
  Cmd_SetTelopMessage(Args({255, 255, 255, 100, 200, 24, 32, 0}, {"abcdefgh"}));
  const int n = Rec(kRecText).SourceY;
  ASSERT_EQ(n, 4);
  Rec(kRecTelop).State = 1;
  Cmd_EraseTelopMessage(Args({1, 1, 1}));
  EXPECT_EQ(Rec(kRecTelop).State, 0x20);
  // Rate is whole cells by integer division: 33, 66 and 99 ms give 1, 2 and 3. The fourth turn
  // reaches 132 ms and so 4, the line's full count, which removes the line and returns the telop
  // from 0x20 to its shown state.
  for (int turn = 1; turn <= 3; ++turn) {
    AdvanceVirtualClock(33);
    StepWindowTextEffects();
    EXPECT_EQ(Rec(kRecText).Rate, turn * 33 / 30) << turn;
  }
  AdvanceVirtualClock(33);
  StepWindowTextEffects();
  EXPECT_EQ(Rec(kRecText).State, 0);
  EXPECT_EQ(Rec(kRecTelop).State, 1);
  EXPECT_EQ(ScriptRuns, 1);
}

TEST_F(ChoiceCommands, TheTelopPictureFadesToItsLevelAndOut) {
  EXPECT_EQ(Cmd_SetTelopMode(Args({0, 200, 1})), CommandHalt);
  EXPECT_EQ(GameMode, kModeChoiceBuild);
  EXPECT_EQ(SystemLocked, 1);
  EXPECT_EQ(Rec(kRecTelop).Rate, 1593);
  int turns = 0;
  // Each turn adds about 5.26, so 38 turns reach 199.8 and the 39th would pass 200; the level is
  // held at the target.
  while (Rec(kRecTelop).State == 2 && turns < 100) {
    AdvanceVirtualClock(33);
    StepWindowTextEffects();
    ++turns;
  }
  EXPECT_EQ(Rec(kRecTelop).Level, 200);
  EXPECT_EQ(ScriptRuns, 1);
  EXPECT_EQ(turns, 39);  // 33 ms a turn at 0.1593 a ms passes 200 on the 39th
  EXPECT_EQ(Cmd_EndTelopMode(Args({kModeStory, 3})), CommandHalt);
  // The mode changes at once, while the picture is still fading out in state 4.
  EXPECT_EQ(GameMode, kModeStory);
  int level = Rec(kRecTelop).Level;
  // The turn count carries on from 39, so the fade-out has at most 261 turns. The level may stay
  // equal between turns but must not rise.
  while (Rec(kRecTelop).State == 4 && turns < 300) {
    AdvanceVirtualClock(33);
    StepWindowTextEffects();
    EXPECT_LE(Rec(kRecTelop).Level, level);
    level = Rec(kRecTelop).Level;
    ++turns;
  }
  EXPECT_EQ(Rec(kRecTelop).State, 0);
  EXPECT_EQ(Rec(kRecTelop).Level, 0);
}
