// The presenter over the fake device: frame conversion, the layouts of every mode, the
// letterbox, device loss and recovery, and the window procedure's display-mode events.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "core/picture_presenter.h"
#include "core/settings.h"
#include "core/system_ini.h"
#include "core/display_modes.h"
#include "core/shell/render_thread.h"
#include "core/shell/window_events.h"
#include "platform/clock.h"
#include "platform/presenter.h"
#include "platform/window.h"
#include "scene/transition.h"
#include "tests/engine_reset.h"

namespace {
using Bytes = std::vector<uint8_t>;

// The engine reset around each test and the screen size put back; the fake device on.
class PicPresenter : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_w_ = ScreenWidth;
    saved_h_ = ScreenHeight;
    ResetEngineForTest();
    MarkMainThread();
    UseFakePresenter(true);
    Use(1024, 768, 1920, 1080);
  }
  void TearDown() override {
    ReleaseDirect3D();
    UseFakePresenter(false);
    SetDesktopSizeOverride(0, 0);
    ScreenWidth = saved_w_;
    ScreenHeight = saved_h_;
    ResetEngineForTest();
  }
  // A game of w x h on a desktop of dw x dh, windowed, presenter started as at start-up.
  void Use(int w, int h, int dw, int dh) {
    ScreenWidth = w;
    ScreenHeight = h;
    SetDesktopSizeOverride(dw, dh);
    CheckDesktopAspect();
    WindowedWidth = (dw > 1024 && dh > 800) ? 1024 : 800;
    MouseScale = WindowedWidth == 800 ? 0.78125f : 1.0f;
    FullScreen = 0;
    AltTabAllowed = 1;
    StretchedFullScreen = 0;
    MovieState = 0;
    PresenterState = PresenterStateRecord{0, 0, 0, 0, 1, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0, 0, 0, {}};
    ASSERT_EQ(InitDirect3D(w, h, 1), 0);
    FakePresenter().log.clear();
  }
  // One frame through the hand-over; the layout the fake device drew with.
  PresentLayout PresentOne() {
    frame_.assign(size_t(ScreenWidth) * ScreenHeight * 3 + 8, 0x40);
    PresentFrameDirect3D(0, frame_.data());
    PresentPendingFrame();
    return FakePresenter().last_layout;
  }
  bool Logged(const std::string& entry) {
    const auto& log = FakePresenter().log;
    return std::find(log.begin(), log.end(), entry) != log.end();
  }
  int Count(const std::string& entry) {
    const auto& log = FakePresenter().log;
    return int(std::count(log.begin(), log.end(), entry));
  }
  Bytes frame_;

 private:
  int32_t saved_w_ = 0, saved_h_ = 0;
};
}  // namespace

TEST(PicFrameConversion, MatchesTheReference) {
  std::mt19937 rng(5);
  for (int w : {1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 31, 640, 1024}) {
    for (int h : {1, 2, 5}) {
      Bytes frame(size_t(w) * h * 3);  // no spare bytes: the fast path must not read past
      for (auto& b : frame) b = uint8_t(rng());
      Bytes fast(size_t(w) * h * 4 + 16, 0xcc), ref(size_t(w) * h * 4 + 16, 0xcc);
      ConvertFrameForPresent(frame.data(), fast.data(), w, h);
      ConvertFrameForPresentReference(frame.data(), ref.data(), w, h);
      ASSERT_EQ(fast, ref) << w << "x" << h;
      // Top-down: the first output row is the last stored row.
      ASSERT_EQ(ref[0], frame[size_t(h - 1) * w * 3]);
      ASSERT_EQ(ref[3], 255);
    }
  }
}

TEST_F(PicPresenter, LayoutsOfTheModes) {
  const struct {
    const char* name;
    int w, h, dw, dh;
    bool full;
    float scale, x, y;              // the picture
    float movie_scale, mx, my;      // the movie at (100, 50)
    float mouse_scale;
    int backbuffer_w, backbuffer_h;
  } cases[] = {
      // 5:4 desktops: stretched, with the same offset for the picture and the movie.
      {"1024 on 1280x1024", 1024, 768, 1280, 1024, true, 1.25f, 0, 32, 1.25f, 125, 62.5f + 32, 1024.0f / 768, 1280, 1024},
      {"1024 on 1600x1280", 1024, 768, 1600, 1280, true, 1.5625f, 0, 40, 1.5625f, 156.25f, 78.125f + 40, 1280.0f / 768,
       1600, 1280},
      {"1024 on 1920x1080", 1024, 768, 1920, 1080, true, 1.40625f, 240, 0, 1.40625f, 140.625f + 240, 70.3125f, 1.40625f,
       1920, 1080},
      // A small desktop draws everything at 0.78125 into an 800 x 600 back buffer.
      {"1024 windowed on 1024x768", 1024, 768, 1024, 768, false, 0.78125f, 0, 0, 0.78125f, 78.125f, 39.0625f, 0.78125f,
       800, 600},
      {"1024 windowed", 1024, 768, 1920, 1080, false, 1, 0, 0, 1, 100, 50, 1, 1024, 768},
      // 640- and 800-wide games are scaled to the desktop height and centred.
      {"800 on 1920x1080", 800, 600, 1920, 1080, true, 1.8f, 240, 0, 1.8f, 180 + 240, 90, 1.8f, 1920, 1080},
      {"640 on 1280x1024", 640, 480, 1280, 1024, true, 1024.0f / 480, 1280 / 2 - 640 * (1024.0f / 480) / 2, 0,
       1024.0f / 480, 100 * (1024.0f / 480) + float(int(1280 / 2 - 640 * (1024.0f / 480) / 2)), 50 * (1024.0f / 480),
       1024.0f / 480, 1280, 1024},
      {"640 windowed", 640, 480, 1920, 1080, false, 1, 0, 0, 1, 100, 50, 1, 640, 480},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Use(c.w, c.h, c.dw, c.dh);
    if (c.full) {
      FullScreen = 1;
      EnterFullScreen();
    }
    MovieState = 1;
    TransitionTable[14].X = 100;
    TransitionTable[14].Y = 50;
    PresentLayout l = PresentOne();
    EXPECT_FLOAT_EQ(l.scale, c.scale);
    EXPECT_FLOAT_EQ(l.x, float(int(c.x)));
    EXPECT_FLOAT_EQ(l.y, c.y);
    EXPECT_TRUE(l.movie);
    EXPECT_FLOAT_EQ(l.movie_scale, c.movie_scale);
    EXPECT_FLOAT_EQ(l.movie_x, c.mx);
    EXPECT_FLOAT_EQ(l.movie_y, c.my);
    EXPECT_FLOAT_EQ(MouseScale, c.mouse_scale);
    EXPECT_EQ(l.backbuffer_width, c.backbuffer_w);
    EXPECT_EQ(l.backbuffer_height, c.backbuffer_h);
    EXPECT_EQ(StretchedFullScreen, c.full && c.dw / 5 == c.dh / 4);
    // The published geometry is what was drawn.
    PresentGeometry g = ReadPresentGeometry();
    EXPECT_FLOAT_EQ(g.scale, l.scale);
    EXPECT_FLOAT_EQ(g.offset_x, l.x);
    EXPECT_EQ(g.window_width, c.backbuffer_w);
  }
}

TEST_F(PicPresenter, LetterboxStartsFromThePictureEveryTime) {
  for (bool has_720 : {true, false}) {
    SCOPED_TRACE(has_720 ? "with 1280x720" : "without 1280x720");
    Use(800, 600, 1920, 1080);
    FakePresenter().display_modes.clear();
    if (has_720) FakePresenter().display_modes = {{1280, 720}};
    FullScreen = 1;
    PresentOne();  // the first frame sets the render states
    for (int call = 0; call < 2; ++call) {
      SetWindowMode(false, true, 1280.0f, 720.0f);
      EXPECT_FLOAT_EQ(PresenterState.Scale, 1.2f);
      EXPECT_FLOAT_EQ(PresenterState.PictureWidth, 960.0f);
      EXPECT_FLOAT_EQ(PresenterState.XOffset, 160.0f);
      EXPECT_FLOAT_EQ(MouseScale, 1.2f);
    }
    EXPECT_EQ(PresenterState.Letterbox, 1);
    EXPECT_TRUE(Logged(has_720 ? "reset 1280x720 exclusive" : "reset 1280x768 exclusive"));
    EXPECT_FLOAT_EQ(PresenterState.YOffset, has_720 ? 0.0f : 24.0f);
    PresentLayout l = PresentOne();
    EXPECT_FLOAT_EQ(l.scale, 1.2f);
    EXPECT_FLOAT_EQ(l.x, 160.0f);
    EXPECT_TRUE(l.smooth);
    EXPECT_TRUE(l.apply_render_states) << "the letterbox change sets the filtering again";
    EXPECT_FALSE(PresentOne().apply_render_states);
    // Pointer mapping of the letterboxed 800-wide picture.
    int x = 100, y = 100;
    EXPECT_TRUE(WindowToPicturePoint(&x, &y));
    EXPECT_EQ(x, 280);
    EXPECT_EQ(y, has_720 ? 120 : 144);
    // A plain exclusive mode afterwards shows the picture unscaled.
    SetWindowMode(false, false, 800.0f, 600.0f);
    EXPECT_EQ(PresenterState.Letterbox, 0);
    l = PresentOne();
    EXPECT_FLOAT_EQ(l.scale, 1.0f);
    EXPECT_FALSE(l.smooth);
  }
}

// The real-time frame skip: a frame is handed over again after anything that may have
// changed what it shows or what the window shows, and only then.
TEST_F(PicPresenter, AnUnchangedFrameIsHandedOverAgainOnlyAfterAChange) {
  const size_t bytes = size_t(1024) * 768 * 3;
  frame_.assign(bytes, 0x40);
  auto show = [&] {
    const FramePresent p = PrepareFramePresent();
    uint64_t generation = 0;
    ASSERT_TRUE(SubmitFramePresent(frame_.data(), p, &generation));
    NoteFrameShown(frame_.data(), p, generation);
    PresentPendingFrame();
  };
  ForgetShownFrame();
  EXPECT_FALSE(FrameUnchangedSinceShown(frame_.data(), PrepareFramePresent(), false)) << "nothing shown yet";
  show();
  EXPECT_TRUE(FrameUnchangedSinceShown(frame_.data(), PrepareFramePresent(), false));
  EXPECT_TRUE(FrameUnchangedSinceShown(frame_.data(), PrepareFramePresent(), false)) << "the main thread's draw is its own";
  const struct {
    const char* change;
    std::function<FramePresent()> make;  // applies the change, then prepares the next frame
    std::function<void()> undo;
  } cases[] = {
      {"the first byte", [&] { frame_[0] ^= 1; return PrepareFramePresent(); }, [&] { frame_[0] ^= 1; }},
      {"the last byte", [&] { frame_[bytes - 1] ^= 0x80; return PrepareFramePresent(); },
       [&] { frame_[bytes - 1] ^= 0x80; }},
      {"the picture's place",
       [&] {
         FramePresent p = PrepareFramePresent();
         p.layout.y += 1.0f;
         return p;
       },
       [] {}},
      {"render states to set",
       [&] {
         FramePresent p = PrepareFramePresent();
         p.layout.apply_render_states = true;
         return p;
       },
       [] {}},
      {"a movie over the picture",
       [&] {
         FramePresent p = PrepareFramePresent();
         p.layout.movie = true;
         return p;
       },
       [] {}},
      {"the movie mode",
       [&] {
         GameMode = kModeMovie;
         return PrepareFramePresent();
       },
       [] { GameMode = kModeSceneRun; }},
      {"a window event", [&] { NotePresentNeeded(); return PrepareFramePresent(); }, [] {}},
      {"a cleared window", [&] { ClearAndPresent(); return PrepareFramePresent(); }, [] {}},
      {"another frame handed over",
       [&] {
         Bytes other(bytes, 0x11);
         PresentFrameDirect3D(0, other.data());
         PresentPendingFrame();
         return PrepareFramePresent();
       },
       [] {}},
      {"a device made anew",
       [&] {
         MarkDeviceLost();
         EXPECT_TRUE(RecoverLostDevice());
         ClearDeviceLost();
         SetMinimizePending(0);
         PrepareFramePresent();  // the render states of the new device
         return PrepareFramePresent();
       },
       [] {}},
      {"a movie picture", [&] {
         const Bytes bgra(16, 0);
         UpdateMovieTexture(bgra.data(), 2, 2, 8);
         return PrepareFramePresent();
       }, [] {}},
  };
  for (const auto& c : cases) {
    const FramePresent changed = c.make();
    EXPECT_FALSE(FrameUnchangedSinceShown(frame_.data(), changed, GameMode == kModeMovie)) << c.change;
    c.undo();
    show();
    EXPECT_TRUE(FrameUnchangedSinceShown(frame_.data(), PrepareFramePresent(), false)) << "after " << c.change;
  }
}

TEST_F(PicPresenter, RenderStatesFollowEveryCreation) {
  EXPECT_TRUE(PresentOne().apply_render_states);
  EXPECT_FALSE(PresentOne().apply_render_states);
  MarkDeviceLost();
  ASSERT_TRUE(RecoverLostDevice());
  EXPECT_TRUE(PresentOne().apply_render_states);
  EXPECT_FALSE(PresentOne().apply_render_states);
}

TEST_F(PicPresenter, DeviceLossIsMarkedOnceAndRecovered) {
  const uint64_t drawn = FakePresenter().drawn;
  EXPECT_TRUE(MarkDeviceLost());
  EXPECT_TRUE(MarkDeviceLost());
  EXPECT_EQ(PresenterState.DeviceLost, 1);
  EXPECT_TRUE(IsMinimizePending());
  // Frames without a device only mark the loss, which is marked already.
  frame_.assign(size_t(1024) * 768 * 3 + 8, 0);
  EXPECT_FALSE(PresentFrameDirect3D(0, frame_.data()));
  PresentPendingFrame();
  EXPECT_EQ(FakePresenter().drawn, drawn);
  EXPECT_FALSE(HasPresentDevice());
  EXPECT_EQ(Count("release"), 1);
  // Activation recovers: a new windowed device with both textures, then frames again.
  ASSERT_TRUE(RecoverLostDevice());
  EXPECT_TRUE(Logged("create 1024x768 windowed"));
  EXPECT_TRUE(Logged("picture texture 1024x768"));
  EXPECT_TRUE(Logged("movie texture 512x256"));
  ClearDeviceLost();
  SetMinimizePending(0);
  PresentOne();
  EXPECT_EQ(FakePresenter().drawn, drawn + 1);
  // A second loss after the clear is marked again.
  const int releases = Count("release");
  MarkDeviceLost();
  EXPECT_EQ(Count("release"), releases + 1);
}

TEST_F(PicPresenter, RecoveryPathsByResult) {
  const struct {
    const char* name;
    bool full;
    int alt_tab;
    std::vector<DeviceResult> presents;
    DeviceResult test;
    std::vector<std::string> expect;  // entries that must be in the log
    bool device_after;
  } cases[] = {
      {"present fine", false, 1, {DeviceResult::Ok}, DeviceResult::Ok, {"present"}, true},
      {"windowed, resettable", false, 1, {DeviceResult::Lost, DeviceResult::Lost}, DeviceResult::NotReset,
       {"test", "reset 1024x768 windowed", "picture texture 1024x768"}, true},
      {"windowed, not resettable", false, 1, {DeviceResult::Lost, DeviceResult::Lost}, DeviceResult::Lost,
       {"release", "create 1024x768 windowed", "movie texture 512x256"}, true},
      {"full screen, not minimised", true, 1, {DeviceResult::Lost, DeviceResult::Lost}, DeviceResult::Ok,
       {"release"}, false},
      {"full screen, other result", true, 0, {DeviceResult::Lost, DeviceResult::Failed}, DeviceResult::Ok,
       {"picture texture 1024x768", "reset 1024x768 exclusive"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Use(1024, 768, 1920, 1080);
    FullScreen = c.full;
    AltTabAllowed = uint8_t(c.alt_tab);
    FakePresenter().present_results = c.presents;
    FakePresenter().test_result = c.test;
    EXPECT_TRUE(RecoverLostDevice());
    for (const auto& e : c.expect) EXPECT_TRUE(Logged(e)) << e;
    EXPECT_EQ(HasPresentDevice(), c.device_after);
  }
}

TEST_F(PicPresenter, NewDeviceReappliesFullScreen) {
  const struct {
    const char* name;
    int w, h, dw, dh, alt_tab;
    std::vector<std::pair<int, int>> modes;
    const char* expect;
  } cases[] = {
      {"1024 exclusive", 1024, 768, 1920, 1080, 0, {}, "reset 1024x768 exclusive"},
      {"1024 desktop", 1024, 768, 1920, 1080, 1, {}, "reset 1920x1080 windowed"},
      {"800 exclusive", 800, 600, 1920, 1080, 0, {{1280, 720}}, "reset 800x600 exclusive"},
      {"800 wide letterbox", 800, 600, 1920, 1080, 1, {{1280, 720}}, "reset 1280x720 exclusive"},
      {"800 on 4:3", 800, 600, 1600, 1200, 1, {{1280, 720}}, "reset 800x600 exclusive"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakePresenter().display_modes = c.modes;
    Use(c.w, c.h, c.dw, c.dh);
    FullScreen = 1;
    AltTabAllowed = uint8_t(c.alt_tab);
    MarkDeviceLost();
    ASSERT_TRUE(RecoverLostDevice());
    EXPECT_TRUE(Logged(c.expect));
  }
  // 640-wide games get nothing more than the device.
  Use(640, 480, 1920, 1080);
  FullScreen = 1;
  MarkDeviceLost();
  ASSERT_TRUE(RecoverLostDevice());
  EXPECT_FALSE(Logged("reset 640x480 exclusive"));
  EXPECT_TRUE(HasPresentDevice());
}

TEST_F(PicPresenter, FailuresFallBack) {
  // No picture texture of the screen size: 1024 x 1024, and no wide layouts.
  ReleaseDirect3D();
  FakePresenter().fail_picture_texture_size = {1024, 768};
  FakePresenter().display_modes = {{1280, 720}};
  SetDesktopSizeOverride(1920, 1080);
  CheckDesktopAspect();
  EXPECT_EQ(DesktopAspect4x3, 0);
  ASSERT_EQ(InitDirect3D(1024, 768, 1), 0);
  EXPECT_TRUE(Logged("picture texture 1024x1024"));
  EXPECT_EQ(DesktopAspect4x3, 1);
  // No device at all: every frame only marks the loss.
  ReleaseDirect3D();
  FakePresenter() = FakePresenterControl{};
  FakePresenter().fail_create = true;
  PresenterState.DeviceLost = 0;
  EXPECT_EQ(InitDirect3D(1024, 768, 1), 2);
  frame_.assign(size_t(1024) * 768 * 3 + 8, 0);
  EXPECT_FALSE(PresentFrameDirect3D(0, frame_.data()));
  EXPECT_EQ(PresenterState.DeviceLost, 1);
  EXPECT_FALSE(RecoverLostDevice());
  // A device whose resets always fail is made anew once, not again and again.
  FakePresenter() = FakePresenterControl{};
  Use(1024, 768, 1920, 1080);
  FakePresenter().fail_reset = true;
  FullScreen = 1;
  AltTabAllowed = 0;
  SetWindowMode(false, false, 1024.0f, 768.0f);
  EXPECT_LE(Count("create 1024x768 windowed"), 2);
  EXPECT_TRUE(HasPresentDevice());
}

TEST_F(PicPresenter, APresentThatFindsTheDeviceLostIsReported) {
  PresentOne();
  ReleasePresentDevice();  // the device went away under the presenter
  frame_.assign(size_t(1024) * 768 * 3 + 8, 0);
  EXPECT_TRUE(PresentFrameDirect3D(0, frame_.data()));
  PresentPendingFrame();
  EXPECT_EQ(PresenterState.DeviceLost, 0);
  PresentFrameDirect3D(0, frame_.data());
  EXPECT_EQ(PresenterState.DeviceLost, 1);
  EXPECT_TRUE(IsMinimizePending());
}

TEST_F(PicPresenter, WindowEventsOfTheDisplay) {
  // A render-device reset counts as a lost device.
  MainWindowProc({EventType::DeviceReset});
  EXPECT_EQ(PresenterState.DeviceLost, 1);
  // Activation of a full-screen window recovers and clears the loss.
  FullScreen = 1;
  MainWindowProc({EventType::FocusGained});
  EXPECT_EQ(PresenterState.DeviceLost, 0);
  EXPECT_FALSE(IsMinimizePending());
  EXPECT_TRUE(HasPresentDevice());
  MainWindowProc({EventType::FocusLost});
  // The caption double-click enters the desktop-size full screen from the window.
  Use(1024, 768, 1280, 1024);
  AltTabAllowed = 0;
  MainWindowProc({EventType::CaptionDoubleClick});
  EXPECT_EQ(FullScreen, 1);
  EXPECT_EQ(AltTabAllowed, 1);
  EXPECT_TRUE(IsFullScreenPresent());
  EXPECT_EQ(StretchedFullScreen, 1);
  EXPECT_FLOAT_EQ(MouseScale, 1024.0f / 768.0f);
  EXPECT_TRUE(Logged("reset 1280x1024 windowed"));
  FakePresenter().log.clear();
  MainWindowProc({EventType::CaptionDoubleClick});  // already full screen: nothing
  EXPECT_TRUE(FakePresenter().log.empty());
  // Deactivation of a window with a lost device recovers it through activation's restore.
  Use(1024, 768, 1920, 1080);
  AtomicStore(RenderEnabled, uint8_t(1));
  MainWindowProc({EventType::FocusGained});
  MarkDeviceLost();
  KeyUpLatch = 0;
  MainWindowProc({EventType::FocusLost});
  AtomicStore(RenderEnabled, uint8_t(0));
  EXPECT_EQ(PresenterState.DeviceLost, 0);
  EXPECT_TRUE(HasPresentDevice());
  EXPECT_EQ(KeyUpLatch, 1);
}

TEST_F(PicPresenter, WindowProcedureInput) {
  // A click while skipping in the story only stops the skip.
  for (int mode : {0, 1, 5}) {
    GameMode = mode;
    SkipFlag = 1;
    TransitionTable[17].State = 3;
    MainWindowProc({EventType::RightDown, 10, 10});
    EXPECT_EQ(SkipFlag, mode <= 1 ? 0 : 1) << mode;
    EXPECT_EQ(TransitionTable[17].State, mode <= 1 ? 0 : 3) << mode;
  }
  // The close box does nothing while the confirmation box is shown.
  GameMode = kModeConfirm;
  MainWindowProc({EventType::Close});
  EXPECT_EQ(AtomicLoad(QuitRequested), 0);
  KeyUpLatch = 0;
  MainWindowProc({EventType::KeyUp, 0, 0, 0, Key::Enter});
  EXPECT_EQ(KeyUpLatch, 1);
}

TEST(PicDesktop, AspectOfTheDesktop) {
  const struct {
    int w, h;
    uint8_t aspect;
  } cases[] = {{1024, 768, 1}, {1280, 1024, 1}, {1600, 1200, 1}, {1920, 1080, 0}, {1280, 800, 0}, {1366, 768, 0}};
  const DesktopSizeRecord saved = DesktopSize;
  const uint8_t saved_aspect = DesktopAspect4x3;
  for (const auto& c : cases) {
    SetDesktopSizeOverride(c.w, c.h);
    CheckDesktopAspect();
    EXPECT_EQ(DesktopAspect4x3, c.aspect) << c.w << "x" << c.h;
    EXPECT_EQ(GetDesktopWidth(), c.w);
    EXPECT_EQ(GetDesktopHeight(), c.h);
  }
  SetDesktopSizeOverride(0, 0);
  DesktopSize = saved;
  DesktopAspect4x3 = saved_aspect;
}
