// Pictures from the packer's sources to the window, and the headless runner in every
// display mode.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "core/image_archive.h"
#include "core/picture_presenter.h"
#include "core/screen_buffers.h"
#include "core/settings.h"
#include "core/system_ini.h"
#include "core/display_modes.h"
#include "core/shell/window_events.h"
#include "platform/png_io.h"
#include "platform/presenter.h"
#include "platform/window.h"
#include "tests/e2e/e2e_util.h"
#include "tests/test_util.h"
#include "tools/pack/picture_pack.h"

namespace {
using Bytes = std::vector<uint8_t>;
// The packed demo in the build tree; its data/System.odn serves the windowed runs further down.
const std::string kDemo = std::string(VNRT_BINARY_DIR) + "/demo-game";
const std::string kDemoSources = std::string(VNRT_SOURCE_DIR) + "/demo";


// A 640 x 480 picture with colour in every channel and sharp edges.
Bytes TestPicture(int w, int h) {
  Bytes rgb(size_t(w) * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &rgb[(size_t(y) * w + x) * 3];
      // Red runs from 0 at the left edge to 255 at the right, green likewise from top to bottom,
      // so a mirrored or shifted picture shows up. Both sides must be at least 2, or the division
      // is by zero.
      p[0] = uint8_t(x * 255 / (w - 1));
      p[1] = uint8_t(y * 255 / (h - 1));
      // Squares of 40 pixels: (40, 0) gives 1 and blue 230, (40, 40) gives 2 and blue 20.
      p[2] = ((x / 40 + y / 40) % 2) ? 230 : 20;
    }
  return rgb;
}
}  // namespace

TEST(PicEndToEnd, APackedPictureReachesTheWindow) {
  TempDir src, out;
  WriteTextFile(src / "system.txt", "title = 絵のテスト\nresolution = 640x480\n");
  std::filesystem::create_directories(src / "pictures/data00");
  std::filesystem::create_directories(src / "pictures/data01");
  const Bytes rgb = TestPicture(640, 480);
  ASSERT_TRUE(WritePngRgb(src / "pictures/data00/0002.png", 640, 480, rgb.data()));
  std::filesystem::copy_file(kDemoSources + "/pictures/data01/0.png", src / "pictures/data01/0.png");
  PackFixture(src.path(), out.path());
  ASSERT_TRUE(std::filesystem::exists(out / "Data00.odn"));

  const int saved_w = ScreenWidth, saved_h = ScreenHeight;
  uint8_t* const saved_bg = BackGroundBuffer;
  uint8_t* const saved_read = ArchiveReadBuffer;
  ScreenWidth = 640;
  ScreenHeight = 480;
  Bytes background(ScreenBufferSize(), 0), read_buffer(ArchiveReadBufferSize());
  BackGroundBuffer = background.data();
  ArchiveReadBuffer = read_buffer.data();
  {
    // The loaders get only numbers, no path, so the archives are found from the working folder.
    ScopedWorkingFolder cwd(out.path());
    // The archive picture lands in the background buffer in its stored order.
    ASSERT_TRUE(LoadRgbImage(BackGroundBuffer, 0, 2));
    Bytes stored;
    int w = 0, h = 0;
    ASSERT_TRUE(ReadPngStored(src / "pictures/data00/0002.png", 3, &stored, &w, &h));
    // Only the picture's own bytes are compared; what the buffer may hold beyond them is not
    // looked at.
    EXPECT_EQ(0, std::memcmp(background.data(), stored.data(), stored.size()));
    // The picture with alpha: its colour and its mask.
    Bytes colour(1024 * 768 * 3), mask(1024 * 768 * 3), rgba;
    LoadRgbaImage(0, colour.data(), mask.data(), 1024, 768);
    ASSERT_TRUE(ReadPngStored(src / "pictures/data01/0.png", 4, &rgba, &w, &h));
    // A step of 997 pixels samples the sheet instead of walking it: at 1024 x 768 that makes 789
    // pixels, in changing columns.
    for (size_t i = 0; i < size_t(w) * h; i += 997) {
      ASSERT_EQ(colour[3 * i], rgba[4 * i]) << i;
      // The mask has three bytes a pixel too; its third is held against the alpha byte.
      ASSERT_EQ(mask[3 * i + 2], rgba[4 * i + 3]) << i;
    }
  }

  // Through the presenter into a real (dummy-driver) window.
  ASSERT_TRUE(InitVideo());
  ASSERT_TRUE(CreateGameWindow("picture", 640, 480));
  ShowGameWindow();
  SetDesktopSizeOverride(1920, 1080);
  CheckDesktopAspect();
  const int32_t saved_windowed = WindowedWidth;
  WindowedWidth = 1024;
  ASSERT_EQ(InitDirect3D(640, 480, 1), 0);
  // Capture goes on before the frame is handed over, and the result is taken only after the
  // pending frame has been presented.
  SetPresentCapture(true);
  ASSERT_TRUE(PresentFrameDirect3D(0, BackGroundBuffer));
  ASSERT_TRUE(PresentPendingFrame());
  Bytes shown;
  int sw = 0, sh = 0;
  ASSERT_TRUE(TakeCapturedFrame(&shown, &sw, &sh));
  // A render-device reset loses the device; activation makes it anew and frames go on.
  NotePresentDeviceReset();
  EXPECT_EQ(TestPresentDevice(), DeviceResult::NotReset);
  // The event is handed straight to the window procedure, so the test does not depend on a real
  // one arriving in the queue.
  MainWindowProc({EventType::DeviceReset});
  EXPECT_EQ(PresenterState.DeviceLost, 1);
  EXPECT_FALSE(HasPresentDevice());
  EXPECT_TRUE(RecoverLostDevice());
  ClearDeviceLost();
  SetMinimizePending(0);
  EXPECT_TRUE(HasPresentDevice());
  ASSERT_TRUE(PresentFrameDirect3D(0, BackGroundBuffer));
  ASSERT_TRUE(PresentPendingFrame());
  Bytes again;
  ASSERT_TRUE(TakeCapturedFrame(&again, &sw, &sh));
  // The background buffer was not touched in between, so a difference could only come from the
  // device made anew.
  EXPECT_EQ(again, shown);
  SetPresentCapture(false);
  // Torn down in the reverse order of the setup: device, window, video.
  ReleaseDirect3D();
  DestroyGameWindow();
  ShutdownVideo();
  SetDesktopSizeOverride(0, 0);
  WindowedWidth = saved_windowed;
  ScreenWidth = saved_w;
  ScreenHeight = saved_h;
  // The two vectors end with this test, so the globals must stop pointing into them.
  BackGroundBuffer = saved_bg;
  ArchiveReadBuffer = saved_read;

  // Checked only now because a failed ASSERT leaves the test at once, and by here the globals are
  // back. It must still precede the loop, which indexes rows of 640 pixels.
  ASSERT_EQ(sw, 640);
  ASSERT_EQ(sh, 480);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      const uint8_t* s = &shown[(size_t(y) * 640 + x) * 4];  // B, G, R, A in memory
      const uint8_t* p = &rgb[(size_t(y) * 640 + x) * 3];    // R, G, B, top-down
      // Both pictures are top-down, so no row is flipped; only red and blue change places.
      ASSERT_TRUE(s[2] == p[0] && s[1] == p[1] && s[0] == p[2]) << x << "," << y;
    }
}

TEST(PicEndToEnd, TheRunnerPresentsInEveryDisplayMode) {
  // The demo game with its settings file made for full screen.
  TempDir settings_src, settings_out, game;
  CopyDemoGame(game.path());
  std::filesystem::copy_file(kDemoSources + "/system.txt", settings_src / "system.txt");
  WriteTextFile(settings_src / "settings.txt", "full_screen = 1\nalt_tab_allowed = 1\n");
  PackFixture(settings_src.path(), settings_out.path());
  const struct {
    const char* desktop;
    bool full;
  } runs[] = {{"1024x768", false}, {"1920x1080", false}, {"1280x1024", true}, {"1920x1080", true}};
  for (const auto& run : runs) {
    SCOPED_TRACE(std::string(run.desktop) + (run.full ? " full screen" : " windowed"));
    // Each run starts from one of the two settings files, whatever the run before left there.
    // Without overwrite_existing, copy_file fails once the target exists.
    std::filesystem::copy_file(run.full ? settings_out / "data/System.odn" : kDemo + "/data/System.odn",
                               game / "data/System.odn", std::filesystem::copy_options::overwrite_existing);
    // A new folder for each run, so a frame left by an earlier mode cannot satisfy the check
    // below.
    TempDir frames;
    auto r = RunProgram({VNRT_RUN_PATH, "--turns", "4", "--desktop", run.desktop, "--frames", frames.path(),
                         "--every", "2", game.path()});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // Shows that the runner used up its turns and did not end early for another reason.
    EXPECT_EQ(LastLine(r.out), "vnrt-run: turn limit 4 reached");
    EXPECT_TRUE(std::filesystem::exists(frames / "frame-000004.png"));
  }
}

TEST(PicPacker, RefusesPicturesItCannotStore) {
  TempDir src, out;
  WriteTextFile(src / "system.txt", "title = t\nresolution = 640x480\n");
  std::filesystem::create_directories(src / "pictures/data00");
  // Not the screen size.
  const Bytes small = TestPicture(64, 48);
  ASSERT_TRUE(WritePngRgb(src / "pictures/data00/0.png", 64, 48, small.data()));
  auto r = RunProgram({VNRT_PACK_PATH, src.path(), out.path()});
  EXPECT_NE(r.exit_code, 0);
  // The message is checked as well as the exit code, so a refusal for some other reason does not
  // pass.
  EXPECT_NE(r.err.find("screen size"), std::string::npos) << r.err;
  // Taken away so that the next refusal can only come from mixing pictures and frames.
  std::filesystem::remove(src / "pictures/data00/0.png");
  // data05.odn cannot hold pictures and frames at once.
  std::filesystem::create_directories(src / "pictures/data05");
  std::filesystem::create_directories(src / "frames");
  ASSERT_TRUE(WritePngRgb(src / "pictures/data05/0.png", 64, 48, small.data()));
  const Bytes frame = TestPicture(640, 480);
  ASSERT_TRUE(WritePngRgb(src / "frames/0.png", 640, 480, frame.data()));
  r = RunProgram({VNRT_PACK_PATH, src.path(), out.path()});
  EXPECT_NE(r.exit_code, 0);
  EXPECT_NE(r.err.find("not both"), std::string::npos) << r.err;
  // Frames alone are stored raw, one after the other.
  std::filesystem::remove_all(src / "pictures/data05");
  ASSERT_TRUE(WritePngRgb(src / "frames/1.png", 640, 480, frame.data()));
  PackFixture(src.path(), out.path());
  // Two frames of 921600 bytes make exactly 1843200, which leaves no room for a header.
  EXPECT_EQ(std::filesystem::file_size(out / "data05.odn"), 2u * 640 * 480 * 3);
}

TEST(PicPacker, RunLengthCodeNeverExceedsTheReadersBuffer) {
  // Noise with alpha takes 4.125 bytes a pixel (a flag byte for every eight pixels).
  const int w = 640, h = 480;
  Bytes rgba(size_t(w) * h * 4);
  uint32_t v = 1;
  for (auto& b : rgba) {
    // A fixed seed and unsigned wrap-around give the same noise in each run; the first byte is
    // 198. Bits 16 to 23 are used because the low bits of such a generator repeat quickly.
    v = v * 1103515245u + 12345u;
    b = uint8_t(v >> 16);
  }
  Bytes code = EncodeGroupRle(rgba.data(), size_t(w) * h, 4);
  // 307200 pixels: 1228800 bytes of data and 38400 flag bytes, 1267200 in all. Equality means that
  // no run was found to shorten.
  EXPECT_EQ(code.size(), size_t(w) * h * 4 + size_t(w) * h / 8);
  // A larger noise picture is more than the reader's buffer holds: refused.
  TempDir src, out;
  WriteTextFile(src / "system.txt", "title = t\nresolution = 640x480\n");
  std::filesystem::create_directories(src / "pictures/data08");
  // A PNG of 1000 x 600 noise (opaque: the alpha byte is still stored).
  const int pw = 1000, ph = 600;
  // If no pixels repeat, 600000 of them need 2400000 bytes and 75000 flag bytes.
  Bytes big(size_t(pw) * ph * 3);
  for (auto& b : big) {
    v = v * 1103515245u + 12345u;
    b = uint8_t(v >> 16);
  }
  ASSERT_TRUE(WritePngRgb(src / "pictures/data08/0.png", pw, ph, big.data()));
  auto r = RunProgram({VNRT_PACK_PATH, src.path(), out.path()});
  EXPECT_NE(r.exit_code, 0);
  EXPECT_NE(r.err.find("reader's buffer"), std::string::npos) << r.err;
}

TEST(PicEndToEnd, AnExclusiveModeShowsItsBackBufferOverTheDesktop) {
  const int saved_w = ScreenWidth, saved_h = ScreenHeight;
  const uint8_t saved_full = FullScreen;
  const int32_t saved_windowed = WindowedWidth;
  ScreenWidth = 640;
  ScreenHeight = 480;
  WindowedWidth = 1024;
  ASSERT_TRUE(InitVideo());
  ASSERT_TRUE(CreateGameWindow("exclusive", 640, 480));
  ShowGameWindow();
  // Exactly twice the 640 x 480 mode each way, so the scale is a whole 2 and pixels can be
  // compared without blending.
  SetDesktopSizeOverride(1280, 960);
  CheckDesktopAspect();
  ASSERT_EQ(InitDirect3D(640, 480, 1), 0);
  // The emulated 640 x 480 mode: a window over the 1280 x 960 desktop showing a 640 x 480
  // back buffer, so every picture pixel covers 2 x 2 screen pixels.
  FullScreen = 1;
  SetWindowMode(false, false, 640.0f, 480.0f);
  PlatformEvent ev;
  // The queue is emptied before the client size is read; the events themselves are not used.
  while (PollEvent(&ev)) {
  }
  int cw = 0, ch = 0;
  GetGameWindowClientSize(&cw, &ch);
  EXPECT_EQ(cw, 1280);
  EXPECT_EQ(ch, 960);
  Bytes frame(size_t(640) * 480 * 3 + 8);
  // The bytes run 0, 4, 8, 13 and so on, wrapping at 256. Neighbouring pixels differ by 13 or 14
  // and neighbouring rows by 54 or 55 (modulo 256), so a shift or a missed flip is caught.
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = uint8_t(i * 31 / 7);
  SetPresentCapture(true);
  ASSERT_TRUE(PresentFrameDirect3D(0, frame.data()));
  ASSERT_TRUE(PresentPendingFrame());
  Bytes shown;
  int sw = 0, sh = 0;
  // Kept in a variable and asserted after the teardown, so a failed capture still releases the
  // window and restores the globals.
  const bool captured = TakeCapturedFrame(&shown, &sw, &sh);
  SetPresentCapture(false);
  // Read while the device still exists.
  const PresentGeometry g = ReadPresentGeometry();
  ReleaseDirect3D();
  DestroyGameWindow();
  ShutdownVideo();
  SetDesktopSizeOverride(0, 0);
  ScreenWidth = saved_w;
  ScreenHeight = saved_h;
  FullScreen = saved_full;
  WindowedWidth = saved_windowed;
  ASSERT_TRUE(captured);
  // The presenter goes by the mode's 640 x 480 although the window's client area is 1280 x 960.
  EXPECT_EQ(g.window_width, 640);
  EXPECT_EQ(g.window_height, 480);
  ASSERT_EQ(sw, 1280);
  ASSERT_EQ(sh, 960);
  for (int y = 0; y < 480; y += 7)
    for (int x = 0; x < 640; x += 5) {
      const uint8_t* p = &frame[(size_t(479 - y) * 640 + x) * 3];  // stored bottom-up
      for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) {
          // Picture pixel (5, 7) covers screen columns 10 and 11 in rows 14 and 15.
          const uint8_t* s = &shown[(size_t(2 * y + dy) * 1280 + 2 * x + dx) * 4];
          // No swap of red and blue here: the frame's bytes are already in the order of the
          // capture.
          ASSERT_TRUE(s[0] == p[0] && s[1] == p[1] && s[2] == p[2]) << x << "," << y;
        }
    }
}
