// The key guard's decisions, the caption bar's hover, watcher and boxes, and the way
// back from full screen to the window.
#include <gtest/gtest.h>

#include "core/keyboard_hook.h"
#include "platform/clock.h"
#include "state/system_info.h"
#include "tests/input/input_fixture.h"

namespace {
// The scene is 1024 x 768 while the desktop is overridden to 1920 x 1080, so box positions are
// worked out from desktop column 1919. The override and the key guard outlive a test body, so the
// destructor takes both back, also when a failed ASSERT has left the body early.
class CaptionBar : public testing::Test {
 protected:
  CaptionBar() : scene_(1024, 768) { SetDesktopSizeOverride(1920, 1080); }
  ~CaptionBar() override {
    SetDesktopSizeOverride(0, 0);
    RemoveKeyboardHook();
  }
  // A key event through the platform's pump; whether it changed the key state.
  static bool Delivered(Key key, uint8_t mods = 0) {
    PlatformEvent ev{};
    ev.type = EventType::KeyDown;
    ev.key = key;
    ev.mods = mods;
    InjectEvent(ev);
    PlatformEvent got;
    bool seen = false;
    while (PollEvent(&got))
      if (got.type == EventType::KeyDown && got.key == key) seen = true;
    // Both halves are needed: a key already held from before would pass IsKeyDown even if this
    // event had been swallowed.
    return seen && IsKeyDown(key);
  }
  // The pointer at (x, y) and the mouse-move handler's hover call.
  static void Hover(int x, int y) {
    WarpPointer(x, y);
    UpdateCaptionBarHover(0, y);
  }
  // The first hover starts the wait and the second, one millisecond past it, shows the bar. The
  // ASSERT returns only from this helper, so the calling test goes on even when the bar did not
  // come up.
  static void RaiseBar() {
    FullScreen = 1;
    Hover(500, 5);
    AdvanceVirtualClock(kCaptionHoverMs + 1);
    Hover(500, 5);
    ASSERT_EQ(CaptionBarState.BarShown, 1);
  }
  InputScene scene_;
};

TEST_F(CaptionBar, KeyDecisions) {
  struct Case {
    const char* what;
    uint8_t full_screen, alt_tab_allowed;
    Key held;  // Key::Count: none
    Key key;
    uint8_t mods;
    bool passes;
  };
  const Case cases[] = {
      {"alt+tab, full screen, refused", 1, 0, Key::Alt, Key::Tab, kModAlt, false},
      {"alt+tab, full screen, allowed", 1, 1, Key::Alt, Key::Tab, kModAlt, true},
      {"tab alone, full screen", 1, 0, Key::Count, Key::Tab, 0, true},
      {"alt+tab in a window", 0, 0, Key::Alt, Key::Tab, kModAlt, true},
      {"ctrl+esc, full screen", 1, 1, Key::Ctrl, Key::Escape, kModCtrl, false},
      {"alt+esc, full screen", 1, 1, Key::Alt, Key::Escape, kModAlt, false},
      {"esc alone, full screen", 1, 1, Key::Count, Key::Escape, 0, true},
      {"ctrl+esc in a window", 0, 1, Key::Ctrl, Key::Escape, kModCtrl, true},
      {"super+l in a window, no guard", 0, 1, Key::Super, Key::L, kModSuper, true},
      {"l alone in a window", 0, 1, Key::Count, Key::L, 0, true},
      {"super+l, full screen", 1, 1, Key::Super, Key::L, kModSuper, true},
      {"an unknown key's neighbour", 1, 0, Key::Count, Key::F5, kModAlt, true},
  };
  for (const Case& c : cases) {
    InputScene::Reset();
    FullScreen = c.full_screen;
    AltTabAllowed = c.alt_tab_allowed;
    InstallKeyboardHook();
    // The held key goes through the pump first and must pass by itself, even where the pair is
    // refused. For alt+esc in full screen, Alt arrives without modifiers and passes, then Escape
    // arrives with kModAlt and is swallowed.
    if (c.held != Key::Count) {
      ASSERT_TRUE(Delivered(c.held)) << c.what;
    }
    EXPECT_EQ(Delivered(c.key, c.mods), c.passes) << c.what;
    // A release always passes, so no key stays held.
    if (c.held != Key::Count) PressKey(c.held, false);
    PressKey(c.key, false);
    EXPECT_FALSE(IsKeyDown(c.key)) << c.what;
    RemoveKeyboardHook();
  }
  // Without the guard installed every key passes.
  InputScene::Reset();
  FullScreen = 1;
  AltTabAllowed = 0;
  EXPECT_TRUE(Delivered(Key::Escape, kModAlt));
}

TEST_F(CaptionBar, WinLockGuardStopsTheMovie) {
  InstallKeyboardHook();
  // The flag is set after the install because installing clears it, as the second half of the test
  // shows.
  SetWinLockGuard(1);
  MovieState = 1;
  ASSERT_TRUE(Delivered(Key::Super));
  EXPECT_FALSE(Delivered(Key::L, kModSuper));
  EXPECT_EQ(MovieState, 0);
  // Each activation clears the guard.
  PressKey(Key::Super, false);
  InstallKeyboardHook();
  EXPECT_EQ(WinLockGuard, 0);
  MovieState = 1;
  ASSERT_TRUE(Delivered(Key::Super));
  EXPECT_TRUE(Delivered(Key::L, kModSuper));
  EXPECT_EQ(MovieState, 1);
}

TEST_F(CaptionBar, HoverOnTheClock) {
  FullScreen = 1;
  Hover(500, 5);
  EXPECT_EQ(CaptionBarState.BarShown, 0);
  AdvanceVirtualClock(kCaptionHoverMs);
  Hover(500, 5);
  EXPECT_EQ(CaptionBarState.BarShown, 0) << "600 ms is not yet past the deadline";
  // The wait must be exceeded, not just reached: the hover 600 ms after the first finds no bar,
  // the one at 633 ms shows it.
  AdvanceVirtualClock(33);
  Hover(500, 5);
  EXPECT_EQ(CaptionBarState.BarShown, 1);
  EXPECT_TRUE(HasPresentStrip());
  // Inside the strip the bar stays; below it the bar goes.
  Hover(500, kCaptionHeight);
  EXPECT_EQ(CaptionBarState.BarShown, 1);
  // The hover still counts row kCaptionHeight as inside, while a press on that same row already
  // belongs to the game (see BoxesByMode), so the two limits differ by one row.
  Hover(500, kCaptionHeight + 1);
  EXPECT_EQ(CaptionBarState.BarShown, 0);
  EXPECT_FALSE(HasPresentStrip());
  EXPECT_EQ(CaptionBarState.HoverStart, 0u);
  // A short visit starts again from nothing.
  Hover(500, 5);
  // The two steps add up to 700 ms since the first hover, more than the 600 ms wait, so the bar
  // would appear at the end if the visit to row 300 had not dropped the count.
  AdvanceVirtualClock(300);
  Hover(500, 300);
  AdvanceVirtualClock(400);
  Hover(500, 5);
  EXPECT_EQ(CaptionBarState.BarShown, 0);
}

TEST_F(CaptionBar, WatcherChecksEvery500Ms) {
  RaiseBar();
  // No hover call follows this move, so only the watcher can notice that the pointer has left the
  // strip.
  WarpPointer(500, 400);
  AdvanceVirtualClock(kCaptionWatchMs - 1);
  WatchCaptionBar();
  EXPECT_EQ(CaptionBarState.BarShown, 1);
  AdvanceVirtualClock(1);
  WatchCaptionBar();
  EXPECT_EQ(CaptionBarState.BarShown, 0);
  EXPECT_EQ(CaptionBarState.WatcherRunning, 0);
  EXPECT_FALSE(HasPresentStrip());
}

TEST_F(CaptionBar, BoxesByMode) {
  struct Case {
    const char* what;
    int x;  // desktop pixels, in the strip
    int32_t mode;
    int32_t confirm_kind;  // what the quit question leaves in ConfirmBoxKind
    uint8_t full_screen_after;
  };
  // Boxes are counted leftwards from column 1919: close, restore, minimise. Each x lies 5 pixels
  // in from its box's right edge, so close is pressed at 1914.
  const Case cases[] = {
      {"close opens the quit question", 1919 - 5, kModeStory, 2, 1},
      {"close in the confirmation box", 1919 - 5, kModeConfirm, 0, 1},
      {"minimise", 1919 - 2 * kCaptionBoxWidth - 5, kModeStory, 0, 1},
      {"restore", 1919 - kCaptionBoxWidth - 5, kModeStory, 0, 0},
      {"the caption itself", 400, kModeStory, 0, 1},
  };
  for (const Case& c : cases) {
    InputScene::Reset();
    RaiseBar();
    GameMode = c.mode;
    ConfirmBoxKind = 0;
    EXPECT_TRUE(CaptionBarPress(c.x, 10, 1)) << c.what;
    EXPECT_EQ(ConfirmBoxKind, c.confirm_kind) << c.what;
    EXPECT_EQ(FullScreen, c.full_screen_after) << c.what;
    QuitRequested = 0;
  }
  // Below the strip, or with no bar, a press is the game's.
  InputScene::Reset();
  RaiseBar();
  EXPECT_FALSE(CaptionBarPress(500, kCaptionHeight, 1));
  RemoveCaptionBar();
  EXPECT_FALSE(CaptionBarPress(1919 - 5, 10, 1));
  // A double click on the caption goes back to the window.
  RaiseBar();
  EXPECT_TRUE(CaptionBarPress(400, 10, 2));
  EXPECT_EQ(FullScreen, 0);
}

TEST_F(CaptionBar, BackToTheWindow) {
  struct Case {
    int32_t windowed_width;
    uint8_t stretched;
    float scale;
  };
  // The expected scale is the windowed width over the scene's 1024 pixels, 800 / 1024 = 0.78125,
  // whether or not full screen was stretched.
  const Case cases[] = {{1024, 0, 1.0f}, {1024, 1, 1.0f}, {800, 0, 0.78125f}, {800, 1, 0.78125f}};
  for (const Case& c : cases) {
    InputScene::Reset();
    RaiseBar();
    WindowedWidth = c.windowed_width;
    StretchedFullScreen = c.stretched;
    MouseScale = 1.40625f;
    PresenterState.FullScreenPresent = 1;
    CaptionBarDlgProc(CaptionCommand::Restore);
    EXPECT_EQ(FullScreen, 0);
    EXPECT_EQ(PresenterState.FullScreenPresent, 0);
    EXPECT_EQ(StretchedFullScreen, 0);
    EXPECT_FLOAT_EQ(MouseScale, c.scale) << c.windowed_width;
    EXPECT_EQ(CaptionBarState.BarShown, 0);
    EXPECT_FALSE(IsModeSwitching());
  }
  // Outside full screen the restore box does nothing.
  InputScene::Reset();
  MouseScale = 0.5f;
  CaptionBarDlgProc(CaptionCommand::Restore);
  EXPECT_FLOAT_EQ(MouseScale, 0.5f);
}

TEST_F(CaptionBar, DeactivationRemovesTheBar) {
  RaiseBar();
  // A deactivation that arrives while BeingCreated is set leaves the bar up; the same call with
  // the flag clear removes the bar and its present strip.
  CaptionBarState.BeingCreated = 1;
  CloseCaptionBarOnDeactivate();
  EXPECT_EQ(CaptionBarState.BarShown, 1);
  CaptionBarState.BeingCreated = 0;
  CloseCaptionBarOnDeactivate();
  EXPECT_EQ(CaptionBarState.BarShown, 0);
  EXPECT_FALSE(HasPresentStrip());
}
}  // namespace
