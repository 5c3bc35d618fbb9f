// The frame update of a turn, the click that finishes a text, and the two resets.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/baked_objects.h"
#include "core/game_state.h"
#include "core/settings.h"
#include "media/file_movie.h"
#include "platform/clock.h"
#include "scene/frame_update.h"
#include "scene/message_text.h"
#include "scene/transition.h"
#include "screens/screen_tables.h"
#include "script/flow_commands.h"
#include "script/script_store.h"
#include "script/variables.h"
#include "state/movie.h"
#include "tests/input/input_fixture.h"

namespace {

// Each test puts the globals straight into the situation it needs and calls UpdateScene once per
// turn, moving the virtual clock between calls. The scene member is constructed before SetUp, so
// ScriptRuns is set after the engine reset and not wiped by it.
class UpdFrame : public ::testing::Test {
 protected:
  // The input scene has reset the engine; the script runs.
  void SetUp() override { ScriptRuns = 1; }
  // Runs after a failed assertion too, so script sets installed by a test do not reach the next
  // one.
  void TearDown() override { ReleaseScriptSets(); }
  // A fade in of the background that has run to its end.
  static void FinishedFadeIn() {
    // The start time lies 5000 ms back, so the next update finds the fade complete; ScriptRuns is
    // 0 so that its end can be seen restarting the script.
    TransitionTable[1].State = 2;
    TransitionTable[1].Rate = 6200;
    CurrentTransition = 1;
    TransitionStartTime = NowMs() - 5000;
    ScriptRuns = 0;
  }
  // A complete page in auto mode whose delay has passed.
  static void AutoPageDue() {
    AutoFlag = 1;
    ClickWaitCount = 1;
    AutoDelay = 5;
    // The delay began 1000 ms ago and is only 5 ms long; a page that goes on is recognised by
    // AutoDelay falling to 0.
    SoundSettings.AutoDelayStart = NowMs() - 1000;
  }
  InputScene scene_;
};

TEST_F(UpdFrame, TheConfirmationBoxStopsEverythingButInput) {
  FinishedFadeIn();
  GameMode = kModeConfirm;
  UpdateScene();
  // The finished fade is held back, not lost: the same record ends on the first update after the
  // box has closed.
  EXPECT_EQ(2, TransitionTable[1].State);
  EXPECT_EQ(1, CurrentTransition);
  GameMode = 0;
  UpdateScene();
  EXPECT_EQ(1, TransitionTable[1].State);
  EXPECT_EQ(0, CurrentTransition);
  EXPECT_EQ(1, ScriptRuns);
}

TEST_F(UpdFrame, AutoModeWaitsForTheTurnTheDelayAndTheVoice) {
  AutoPageDue();
  // A transition that ends this turn leaves the rest of the update out.
  FinishedFadeIn();
  UpdateScene();
  EXPECT_EQ(5, AutoDelay);
  // The voice's wait end is still ahead.
  SoundSettings.AutoWaitEnd = NowMs() + 500;
  UpdateScene();
  EXPECT_EQ(5, AutoDelay);
  // With this off, the voice end that is still 500 ms ahead no longer matters.
  AutoWaitVoice = 0;
  UpdateScene();
  EXPECT_EQ(0, AutoDelay);
  AutoPageDue();
  AutoWaitVoice = 1;
  // Goes past the voice end set 500 ms ahead, so the page advances although waiting for the voice
  // is on again.
  AdvanceVirtualClock(600);
  UpdateScene();
  EXPECT_EQ(0, AutoDelay);
  // The delay itself.
  AutoPageDue();
  // Only 1000 of these 5000 ms have passed.
  AutoDelay = 5000;
  UpdateScene();
  EXPECT_EQ(5000, AutoDelay);
}

TEST_F(UpdFrame, ATimedOutChoiceTakesTheLastBranch) {
  struct Case {
    int32_t mode, back_to;
    // The number of # marks the cursor must have passed, which depends on the choice mode.
    size_t past;
  } cases[] = {{9, 0, 3}, {10, 0, 4}, {11, 0, 5}, {34, 1, 4}};
  // Marks and letters alternate, so the n-th mark is at offset 2n - 2 and the place behind it at
  // 2n - 1. For n = 4 the cursor stands at 7, on the d.
  const std::string script = "#a#b#c#d#e#f";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    std::string dir = "0000000000000000" "00000000ffffffff";
    std::string sys = dir + script;
    InstallScriptSets(sys.data(), sys.size(), sys.data(), sys.size());
    JumpToScript(0);
    const char* base = ScriptCursor;
    GameMode = c.mode;
    // The start lies 1000 ms back, just beyond the 999 next to it, so the choice has run out.
    ChoiceTimeLimit = {1, NowMs() - 1000, 999, 5};
    UpdateScene();
    EXPECT_EQ(c.back_to, GameMode);
    EXPECT_EQ(2, ChoiceTimeLimit.Flags);
    EXPECT_EQ(0, ChoiceTimeLimit.Digit);
    // Just past the c + 1-th marker.
    EXPECT_EQ(2 * c.past - 1, size_t(ScriptCursor - base));
    ReleaseScriptSets();
  }
  // The last second is counted on the digit; at 9 the script goes on.
  ScriptRuns = 0;
  ChoiceTimeLimit = {2, NowMs() - 350, 999, 0};
  UpdateScene();
  // The digit counts tenths of a second: 350 ms give 3, and 950 ms after the next clock step give
  // 9.
  EXPECT_EQ(3, ChoiceTimeLimit.Digit);
  EXPECT_EQ(0, ScriptRuns);
  AdvanceVirtualClock(600);
  UpdateScene();
  EXPECT_EQ(0, ChoiceTimeLimit.Flags);
  EXPECT_EQ(1, ScriptRuns);
  // Not yet run out.
  GameMode = 10;
  // The same record as in the cases above, but started now, so nothing may change.
  ChoiceTimeLimit = {1, NowMs(), 999, 5};
  UpdateScene();
  EXPECT_EQ(10, GameMode);
  EXPECT_EQ(1, ChoiceTimeLimit.Flags);
}

TEST_F(UpdFrame, TimedMovieWaits) {
  MovieState = 4;
  MovieEndTime = NowMs() + 100;
  // Once the end time has passed, each update takes one wait off; the movie stays in state 4 until
  // the second update, which also restarts the script.
  ClickWaitCount = 2;
  ScriptRuns = 0;
  UpdateScene();
  EXPECT_EQ(2, ClickWaitCount);
  AdvanceVirtualClock(200);
  UpdateScene();
  EXPECT_EQ(1, ClickWaitCount);
  EXPECT_EQ(4, MovieState);
  UpdateScene();
  EXPECT_EQ(0, MovieState);
  EXPECT_EQ(1, ScriptRuns);
}

TEST_F(UpdFrame, AnEndedFileMovieEndsOnlyTheWaitItStarted) {
  // No movie is loaded: it has ended.
  for (uint8_t waits : {uint8_t(1), uint8_t(0)}) {
    MovieState = 1;
    MovieWaitsForEnd = waits;
    ScriptRuns = 0;
    UpdateScene();
    EXPECT_EQ(0, MovieState) << int(waits);
    // The loop value doubles as the expected result: the script restarts only when it was waiting
    // for the movie.
    EXPECT_EQ(waits, ScriptRuns) << int(waits);
  }
}

TEST_F(UpdFrame, APartsEffectEndsWhenEveryObjectShows) {
  GameMode = kModePartsEffect;
  TransitionTable[9].State = 1;
  TransitionTable[9].Rate = 2;
  ScriptRuns = 0;
  ScreenObjectTable[0].Kind = 1;
  // One object that is not yet at Kind 1 is enough to keep the effect running.
  ScreenObjectTable[1].Kind = 4;
  UpdateScene();
  EXPECT_EQ(kModePartsEffect, GameMode);
  ScreenObjectTable[1].Kind = 1;
  ScreenObjectTable[1].X = 33;
  UpdateScene();
  EXPECT_EQ(kModeSystemRun, GameMode);
  EXPECT_EQ(0, TransitionTable[9].State);
  EXPECT_EQ(1, ScriptRuns);
  // At the end the objects move to the baked table and their screen slots are cleared; the 33
  // shows that the content went along.
  EXPECT_EQ(33, BakedObjectTable[1].X);
  EXPECT_EQ(0, ScreenObjectTable[1].Kind);
}

TEST_F(UpdFrame, AClickFinishesTheTextReveal) {
  TransitionRecord& text = TransitionTable[6];
  text.State = 0x40;
  text.SourceY = 17;
  CurrentTransition = 6;
  ScriptRuns = 0;
  EXPECT_TRUE(FinishTextOnClick());
  EXPECT_EQ(1, text.State);
  // Rate jumps to SourceY, so the whole text counts as shown.
  EXPECT_EQ(17, text.Rate);
  EXPECT_EQ(1, text.Width);
  EXPECT_EQ(0, CurrentTransition);
  EXPECT_EQ(1, ScriptRuns);
  // A window text effect (record 31): it ends without planting the synchronous-effect mark.
  OverlayTransitionTable[31].State = 0;
  TransitionTable[31].State = 0x80;
  text.Rate = 9;
  CurrentTransition = 6;
  ScriptRuns = 0;
  FinishTextOnClick();
  // Here the text record ends empty, at 0, and record 31 takes the finished state 1 in its place.
  EXPECT_EQ(0, text.State);
  EXPECT_EQ(0, text.Rate);
  EXPECT_EQ(1, TransitionTable[31].State);
  EXPECT_EQ(0, OverlayTransitionTable[31].State);
  EXPECT_EQ(0, CurrentTransition);
  EXPECT_EQ(1, ScriptRuns);
}

TEST_F(UpdFrame, ResetAndRelease) {
  // Both resets start from the same used state, so the differences below come from the functions
  // alone.
  auto dirty = [] {
    FlagTable[3] = 1;
    CountTable[4] = 9;
    AutoFlag = SkipFlag = 1;
    ScriptRuns = 0;
    GameMode = 12;
    CurrentTransition = 5;
    ClickWaitCount = 3;
    PreviousGameMode = 4;
    BlindsMode = 2;
    MessageHistory[0].VoiceNumber = 7;
    SetMessageText(&MessageHistory[2], "abc");
    ScreenObjectTable[3].Kind = 1;
    MenuButtonTable[5].X = 3;
    TransitionTable[19].State = 6;
    TransitionTable[28].State = 6;
  };
  dirty();
  ResetGameState();
  EXPECT_EQ(0, FlagTable[3]);
  EXPECT_EQ(0, CountTable[4]);
  EXPECT_EQ(0, AutoFlag);
  EXPECT_EQ(0, SkipFlag);
  EXPECT_EQ(1, ScriptRuns);
  EXPECT_EQ(kModeSceneRun, GameMode);
  EXPECT_EQ(0, CurrentTransition);
  EXPECT_EQ(0, ClickWaitCount);
  EXPECT_EQ(0, PreviousGameMode);
  EXPECT_EQ(0, BlindsMode);
  EXPECT_EQ(0, MessageHistory[0].VoiceNumber);
  EXPECT_EQ(0, MessageHistory[2].Text[0]);
  EXPECT_EQ(0, ScreenObjectTable[3].Kind);
  EXPECT_EQ(0, MenuButtonTable[5].X);
  EXPECT_EQ(0, TransitionTable[19].State);
  EXPECT_EQ(0, TransitionTable[28].State);

  dirty();
  ReleaseGameState();
  // Releasing keeps flags, counters, the auto and skip switches, the history and record 28, but
  // clears screen objects and record 19 and sets mode and script run as the full reset does.
  EXPECT_EQ(1, FlagTable[3]);
  EXPECT_EQ(9, CountTable[4]);
  EXPECT_EQ(1, AutoFlag);
  EXPECT_EQ(1, SkipFlag);
  EXPECT_EQ('a', MessageHistory[2].Text[0]);
  EXPECT_EQ(6, TransitionTable[28].State);
  EXPECT_EQ(kModeSceneRun, GameMode);
  EXPECT_EQ(1, ScriptRuns);
  EXPECT_EQ(0, TransitionTable[19].State);
  EXPECT_EQ(0, ScreenObjectTable[3].Kind);
  // Put back by hand, since the release kept these values and later tests would see them.
  FlagTable[3] = 0;
  CountTable[4] = 0;
  AutoFlag = SkipFlag = 0;
}

}  // namespace
