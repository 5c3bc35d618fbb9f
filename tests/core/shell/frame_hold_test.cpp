/*
 * Checks when a composed frame is kept and when it is composed again, with a virtual clock in
 * place of real waiting. Tests bring the scene to rest, change something or move the clock, then
 * ask for another frame and look at whether it was composed. Frames run on a short-lived thread
 * under the scene lock, so a test must not hold that lock when it asks for one.
 */
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "core/compositor.h"
#include "core/scene_lock.h"
#include "core/shell/frame_hold.h"
#include "core/shell/window_events.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "scene/message_cells.h"
#include "state/game_state.h"
#include "state/modes.h"
#include "state/scene_changes.h"
#include "state/scene_state.h"
#include "state/transitions.h"
#include "tests/scene/scene_fixture.h"

namespace {

class FrameHold : public ::testing::Test {
 protected:
  SceneFixture scene{640, 480};

  void SetUp() override {
    SceneFixture::Pattern(BackGroundBuffer, SceneFixture::FrameBytes(), 7, 3);
    GameMode = kModeStory;
    Rec(kRecBackground).State = 1;
    Rec(kRecBackground).Level = 255;
    // The kept frame outlives a test, so it is forgotten here and in TearDown; otherwise a first
    // frame could be held because of an earlier test.
    ForgetComposedFrame();
  }
  void TearDown() override { ForgetComposedFrame(); }

  // One frame on a thread marked as the render thread; true when it composed.
  static bool Frame() {
    bool composed = false;
    std::thread render([&] {
      MarkRenderThread();
      SceneLockGuard lock;
      composed = ComposeUnlessFrameHolds(NowMs());
    });
    render.join();
    return composed;
  }
  // Composes until the frame holds (it takes two compositions from one start).
  static void Settle() {
    // Allows at most four compositions, 33 ms apart; the loop ends early on the first frame that
    // is kept, and the clock does not move after it.
    for (int i = 0; i < 4 && Frame(); ++i) AdvanceVirtualClock(33);
    ASSERT_FALSE(Frame()) << "the frame never settled";
  }
};

TEST_F(FrameHold, AFrameIsKeptOnceTwoCompositionsAgreeAndComposedAgainAfterASecond) {
  EXPECT_TRUE(Frame());
  AdvanceVirtualClock(33);
  EXPECT_TRUE(Frame()) << "the second composition checks that the first one settled";
  AdvanceVirtualClock(33);
  EXPECT_FALSE(Frame());
  AdvanceVirtualClock(900);
  EXPECT_FALSE(Frame());
  // The last composition was at 33 ms and the clock is now at 966, less than a second later; this
  // step makes the gap 1033 ms.
  AdvanceVirtualClock(100);
  EXPECT_TRUE(Frame()) << "a second has passed";
}

TEST_F(FrameHold, EveryKindOfChangeIsComposed) {
  struct Case {
    const char* change;
    std::function<void()> apply;
  };
  const Case cases[] = {
      {"a record's level", [] { Rec(kRecBackground).Level = 128; }},
      {"a record's place", [] { Rec(kRecWindow).X += 3; }},
      {"a record's state", [] { Rec(kRecNamePlate).State = 1; }},
      {"an overlay record", [] { Overlay(kOvlFreeParts).Level = 9; }},
      {"a text cell revealed", [] { Rec(kRecText).Rate += 1; }},
      {"a cell's text", [] { MessageCellText[0] = 'A'; }},
      {"the mode", [] { GameMode = kModeWindowHidden; }},
      {"a menu hover", [] { Rec(kRecHoverHighlight).X = 40; }},
      {"a statement run", [] { NoteStatementRun(); }},
      {"a picture written behind the records", [] { NoteSceneChange(); }},
      {"a frame composed on the logic side", [] { ComposeSceneFrame(); }},
      {"a pointer event", [] {
         PlatformEvent ev{};
         ev.type = EventType::MouseMove;
         ev.x = 10;
         ev.y = 10;
         // Released when the lambda returns; held any longer, it would block the thread in Frame()
         // and the join with it.
         SceneLockGuard lock;
         MainWindowProc(ev);
       }},
  };
  for (const Case& c : cases) {
    Settle();
    c.apply();
    AdvanceVirtualClock(33);
    EXPECT_TRUE(Frame()) << c.change;
    AdvanceVirtualClock(33);
  }
}

// The page-wait icon steps every 100 ms: the frame is kept until its next step only.
TEST_F(FrameHold, AnIconDrawnFromTheClockIsComposedOnItsNextStep) {
  Rec(kRecWindow).State = 1;
  Rec(kRecHoverHighlight).State = 1;
  Rec(kRecHoverHighlight).Id = int32_t(NowMs());
  ClickWaitCount = 1;
  Settle();
  const int32_t into_step = int32_t(NowMs() - uint32_t(Rec(kRecHoverHighlight).Id)) % 100;
  // Lands on the last millisecond of the step: with 66 ms gone, 33 more make 99, and one more
  // starts the next step.
  AdvanceVirtualClock(uint32_t(99 - into_step));
  EXPECT_FALSE(Frame()) << "still the same step";
  AdvanceVirtualClock(1);
  EXPECT_TRUE(Frame()) << "the next step";
}

// A layer that reads the clock itself (the timed choice's marker) is composed every frame.
TEST_F(FrameHold, ALayerReadingTheClockIsComposedEveryFrame) {
  Settle();
  // Set only after Settle, which needs a frame that holds. Five frames take 165 ms, so the
  // one-second refresh cannot be what composes them.
  ChoiceTimeLimit.Flags = 1;
  ChoiceTimeLimit.Digit = 6;
  ChoiceTimeLimit.StartTime = NowMs();
  for (int i = 0; i < 5; ++i) {
    AdvanceVirtualClock(33);
    EXPECT_TRUE(Frame()) << i;
  }
}

}  // namespace
