/*
 * Turns the finished 24-bit frame into the 32-bit picture that is presented, works out where
 * picture and movie go, and keeps the presentation device alive. For each frame
 * PrepareFramePresent checks the device and takes the layout, then SubmitFramePresent converts the
 * rows and hands the staging frame over. A mode change goes from SetWindowMode to
 * SetPresentationMode, whose repairs through RecoverLostDevice or RecreateDevice may apply full
 * screen again and so come back to it. PresenterState and MouseScale carry the geometry between
 * these paths, so they must be set before the next layout is computed.
 */
#include "core/picture_presenter.h"

#include <atomic>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VNRT_X86 1
#endif

#include "core/game_state.h"
#include "core/scene_lock.h"
#include "core/settings.h"
#include "core/system_ini.h"
#include "core/display_modes.h"
#include "media/file_movie.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "scene/transition.h"

namespace {
// Which presentation objects exist. The main thread makes and releases them; the render
// thread only tests them (and asks for a release when it finds the device lost).
std::atomic<bool> g_object{false};   // the presentation object (the video system)
std::atomic<bool> g_device{false};
std::atomic<bool> g_sprite{false};
std::atomic<bool> g_picture{false};
std::atomic<bool> g_movie{false};

// This is 800 / 1024: it brings a 1024 x 768 picture to 800 x 600.
constexpr float kSmallDesktopScale = 0.78125f;

PresentParams WindowedParams(int w, int h) {
  PresentParams p;
  p.backbuffer_width = w;
  p.backbuffer_height = h;
  p.windowed = true;
  p.refresh = 0;
  return p;
}

// ComputePresentLayout centres the picture in this size. A switch to full screen replaces it with
// the mode's size, so the way back to a window has to read it again.
void ReadDisplayMode() {
  int w = 0, h = 0;
  GetDesktopSize(&w, &h);
  PresenterState.DisplayWidth = w;
  PresenterState.DisplayHeight = h;
  PresenterState.DisplayRefresh = 0;
}

// The three device attempts of the original are the renderer's own fallbacks here.
bool CreateDevice(const PresentParams& p) {
  // Stored before the attempt because the layout takes the back buffer size from here and
  // RecoverLostDevice resets with the same values.
  PresenterState.Params = p;
  g_device = CreatePresentDevice(p);
  return g_device;
}

bool CreatePictureTextureWithFallback() {
  g_picture = CreatePictureTexture(ScreenWidth, ScreenHeight);
  if (!g_picture) {
    // When a texture of the picture's own size is refused, the desktop is treated as 4:3 from then
    // on, which also rules out the letterbox branch in FinishRecovery.
    SetDesktopAspect4x3();
    g_picture = CreatePictureTexture(1024, 1024);
  }
  AtomicStore(PresenterState.RenderStatesSet, uint8_t(1));
  return g_picture;
}

void ReleaseEverything() {
  ReleasePresentDevice();
  g_picture = g_movie = g_sprite = g_device = false;
  g_object = false;
}

void ReleaseTexturesSpriteDevice() {
  ReleasePictureTexture();
  ReleaseMovieTextureObject();
  ReleasePresentDevice();
  g_picture = g_movie = g_sprite = g_device = false;
}

void SetLetterbox(uint8_t value) {
  // The flag also selects smoothing in the layout, so a change has to send the render states
  // again; setting the same value sends nothing.
  if (PresenterState.Letterbox != value) AtomicStore(PresenterState.RenderStatesSet, uint8_t(1));
  PresenterState.Letterbox = value;
}

void ResetPictureGeometry() {
  SetLetterbox(0);
  PresenterState.XOffset = PresenterState.YOffset = 0.0f;
  PresenterState.PictureWidth = float(ScreenWidth);
  PresenterState.PictureHeight = float(ScreenHeight);
  PresenterState.Scale = 1.0f;
}

// Step 5 of the recovery: the objects of a device, then full screen applied again.
bool FinishRecovery() {
  g_sprite = true;
  // Success here means that a device exists, even without a picture texture; PrepareFramePresent
  // finds the texture missing and marks the device lost.
  if (!CreatePictureTextureWithFallback()) return true;
  CreateMovieTexture(kMovieTextureWidth, kMovieTextureHeight);
  if (!FullScreen) return true;
  if (ScreenWidth == 800) {
    // An 800-wide game on a wide desktop is letterboxed into 1280 x 720 if Alt+Tab is allowed and
    // such a mode exists; otherwise it gets a plain 800 x 600 mode.
    if (AltTabAllowed && !IsDesktopAspect4x3() && FindWideDisplayMode()) {
      PresenterState.XOffset = PresenterState.YOffset = 0.0f;
      PresenterState.PictureWidth = 800.0f;
      PresenterState.PictureHeight = 600.0f;
      PresenterState.Scale = 1.0f;
      SetWindowMode(false, true, 1280.0f, 720.0f);
    } else {
      SetWindowMode(false, false, 800.0f, 600.0f);
    }
  } else if (ScreenWidth == 1024) {
    if (AltTabAllowed) EnterFullScreenNoTopmost();
    else SetWindowMode(false, false, 1024.0f, 768.0f);
  }
  return true;
}

#ifdef VNRT_X86
// `next` is the source row converted after this one: it is fetched meanwhile (the rows
// are read from the last to the first, which the hardware prefetcher does not follow).
__attribute__((target("ssse3"))) void ConvertRowSsse3(const uint8_t* src, const uint8_t* next, uint8_t* dst,
                                                       int width) {
  const __m128i shuffle = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  const __m128i alpha = _mm_set1_epi32(int(0xff000000u));
  int x = 0;
  // 16-byte loads of which 12 bytes are used: stop while a load would leave the row.
  // The staging frame is not read again on this thread: stream it past the caches.
  if ((reinterpret_cast<uintptr_t>(dst) & 15) == 0) {
    // At x = width - 6 the load ends 2 bytes before the end of the row; one pixel further on it
    // would pass it.
    for (; x + 6 <= width; x += 4) {
      // Once per 16 pixels is enough: that is 48 bytes, less than a 64-byte cache line, so no line
      // is passed over.
      if ((x & 15) == 0) _mm_prefetch(reinterpret_cast<const char*>(next + 3 * x), _MM_HINT_T0);
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 3 * x));
      v = _mm_or_si128(_mm_shuffle_epi8(v, shuffle), alpha);
      _mm_stream_si128(reinterpret_cast<__m128i*>(dst + 4 * x), v);
    }
  }
  for (; x + 6 <= width; x += 4) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 3 * x));
    v = _mm_or_si128(_mm_shuffle_epi8(v, shuffle), alpha);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 4 * x), v);
  }
  // The loops leave 2 to 5 pixels for this tail in a row of 6 or more; a narrower row is done here
  // altogether.
  for (; x < width; ++x) {
    dst[4 * x + 0] = src[3 * x + 0];
    dst[4 * x + 1] = src[3 * x + 1];
    dst[4 * x + 2] = src[3 * x + 2];
    dst[4 * x + 3] = 255;
  }
}
#endif

// Four pixels from three words.
void ConvertRowWords(const uint8_t* src, uint8_t* dst, int width) {
  int x = 0;
  for (; x + 4 <= width; x += 4) {
    uint32_t w0, w1, w2;
    std::memcpy(&w0, src + 3 * x, 4);
    std::memcpy(&w1, src + 3 * x + 4, 4);
    std::memcpy(&w2, src + 3 * x + 8, 4);
    const uint32_t p[4] = {w0 | 0xff000000u, (w0 >> 24) | (w1 << 8) | 0xff000000u,
                           (w1 >> 16) | (w2 << 16) | 0xff000000u, (w2 >> 8) | 0xff000000u};
    std::memcpy(dst + 4 * x, p, 16);
  }
  for (; x < width; ++x) {
    dst[4 * x + 0] = src[3 * x + 0];
    dst[4 * x + 1] = src[3 * x + 1];
    dst[4 * x + 2] = src[3 * x + 2];
    dst[4 * x + 3] = 255;
  }
}

bool HasSsse3() {
#ifdef VNRT_X86
  // The processor is asked once and the answer is kept for all later frames.
  static const bool has = __builtin_cpu_supports("ssse3");
  return has;
#else
  return false;
#endif
}
}  // namespace

// The plain byte-by-byte form of the conversion: ConvertFrameForPresent has to give the same
// output by its faster routes.
void ConvertFrameForPresentReference(const uint8_t* frame, uint8_t* out, int width, int height) {
  const size_t row_in = size_t(width) * 3;
  for (int y = 0; y < height; ++y) {
    // The frame is stored from the bottom row up and the output from the top down, so for a height
    // of 600 output row 0 comes from row 599.
    const uint8_t* src = frame + size_t(height - 1 - y) * row_in;
    uint8_t* dst = out + size_t(y) * width * 4;
    for (int x = 0; x < width; ++x) {
      dst[4 * x + 0] = src[3 * x + 0];
      dst[4 * x + 1] = src[3 * x + 1];
      dst[4 * x + 2] = src[3 * x + 2];
      dst[4 * x + 3] = 255;
    }
  }
}

void ConvertFrameForPresent(const uint8_t* frame, uint8_t* out, int width, int height) {
  const size_t row_in = size_t(width) * 3;
  const bool ssse3 = HasSsse3();
  for (int y = 0; y < height; ++y) {
    const uint8_t* src = frame + size_t(height - 1 - y) * row_in;
    uint8_t* dst = out + size_t(y) * width * 4;
#ifdef VNRT_X86
    if (ssse3) {
      // The final output row has no row after it, so it names itself; stepping back again would
      // point before the frame.
      ConvertRowSsse3(src, y + 1 < height ? src - row_in : src, dst, width);
      continue;
    }
#endif
    (void)ssse3;
    ConvertRowWords(src, dst, width);
  }
#ifdef VNRT_X86
  // The streamed stores are visible to the thread that takes the frame over.
  if (ssse3) _mm_sfence();
#endif
}

PresentLayout ComputePresentLayout() {
  PresentLayout l;
  const int W = ScreenWidth, H = ScreenHeight;
  const int sw = PresenterState.DisplayWidth, sh = PresenterState.DisplayHeight;
  // Height of a 4:3 area across the full width. The division comes first and drops the remainder:
  // 1280 gives 960, and 1366 gives 1023.
  const int rows43 = sw / 4 * 3;
  l.picture_width = W;
  l.picture_height = H;
  l.backbuffer_width = PresenterState.Params.backbuffer_width;
  l.backbuffer_height = PresenterState.Params.backbuffer_height;
  l.smooth = PresenterState.Letterbox != 0;
  // Desktop-size full screen of a 640- or 800-wide game: the picture scaled to the
  // desktop height and centred (the pointer uses the same scale).
  const bool fitted = W != 1024 && FullScreen && PresenterState.FullScreenPresent && H > 0;
  if (W == 1024 && FullScreen && StretchedFullScreen) {
    // On a 1280 x 1024 display the scale is 960 / 768 = 1.25 and the picture starts at y 32, which
    // leaves equal bars above and below.
    l.scale = float(rows43) / 768.0f;
    l.x = 0.0f;
    l.y = float((sh - rows43) / 2);
  } else if (W == 1024 && FullScreen) {
    l.scale = MouseScale;
    l.x = float(int((float(sw) - MouseScale * float(W)) / 2.0f));
    l.y = PresenterState.YOffset;
  } else if (fitted) {
    // An 800 x 600 picture on 1920 x 1080 gets the scale 1.8 and is 1440 wide, so it starts at x
    // 240. The cast keeps the edge on a whole pixel.
    l.scale = float(sh) / float(H);
    l.x = float(int((float(sw) - l.scale * float(W)) / 2.0f));
    l.y = 0.0f;
  } else if (WindowedWidth == 800) {
    l.scale = kSmallDesktopScale;
    l.x = PresenterState.XOffset;
    l.y = PresenterState.YOffset;
  } else {
    l.scale = PresenterState.Scale;
    l.x = PresenterState.XOffset;
    l.y = PresenterState.YOffset;
  }
  l.movie = (AtomicLoad(MovieState) & 1) != 0;
  float mx = float(Rec(kRecMovie).X), my = float(Rec(kRecMovie).Y);
  int wx = 0, wy = 0;
  // Asked only while bit 0 of MovieState is clear, so a movie playing in the texture takes
  // precedence.
  if (!l.movie && WindowMoviePlace(&wx, &wy)) {
    // The window player stands where its window would.
    l.movie = true;
    mx = float(wx);
    my = float(wy);
  }
  if (l.movie) {
    // Side margin of a centred 1024-wide picture, used only in full screen with Alt+Tab allowed;
    // elsewhere the movie gets no margin from it.
    const float c = (FullScreen && AltTabAllowed) ? float(int((float(sw) - MouseScale * 1024.0f) / 2.0f)) : 0.0f;
    if (fitted) {
      // The movie goes through the same scale and offset as the picture, so it keeps its place in
      // it: with the scale 1.8 and x 240, a movie at (100, 50) lands at (420, 90).
      l.movie_scale = l.scale;
      l.movie_x = l.scale * mx + l.x;
      l.movie_y = l.scale * my + l.y;
    } else if (!FullScreen && WindowedWidth == 800) {
      l.movie_scale = kSmallDesktopScale;
      l.movie_x = kSmallDesktopScale * mx + c;
      l.movie_y = kSmallDesktopScale * my;
    } else if (StretchedFullScreen) {
      const float s = float(rows43) / 768.0f;
      l.movie_scale = s;
      l.movie_x = s * mx;
      l.movie_y = s * my + float((sh - rows43) / 2);
    } else {
      l.movie_scale = MouseScale;
      l.movie_x = MouseScale * mx + c;
      l.movie_y = MouseScale * my;
    }
  }
  return l;
}

// Begins with a full release, so it may be called again on a running device. Returns 0 on success,
// 2 when no device could be made and 4 when the picture texture failed.
int InitDirect3D(int width, int height, int windowed) {
  ReleaseDirect3D();
  // The video system is the presentation object; it exists whenever the program runs.
  g_object = true;
  ReadDisplayMode();
  PresentParams p = WindowedParams(WindowedWidth == 800 ? 800 : width, WindowedWidth == 800 ? 600 : height);
  p.windowed = windowed != 0;
  if (!CreateDevice(p)) {
    ReleaseEverything();
    return 2;
  }
  g_sprite = true;
  if (!CreatePictureTextureWithFallback()) return 4;
  CreateMovieTexture(kMovieTextureWidth, kMovieTextureHeight);
  // These buffers have the size of the picture, which is what SubmitFramePresent writes into them,
  // so a change of ScreenWidth or ScreenHeight needs them made anew.
  CreateStagingFrames(ScreenWidth, ScreenHeight);
  ResetPictureGeometry();
  CheckWideModeSupport();
  return 0;
}

void ReleaseDirect3D() {
  ReleaseStagingFrames();
  ReleaseEverything();
  AtomicStore(PresenterState.DeviceLost, uint8_t(0));
}

void ReleaseDeviceObjects() {
  // The flags go down first, so a frame prepared from now on is refused. Only the main thread
  // releases the device itself; another thread leaves a request.
  g_picture = g_movie = g_sprite = g_device = false;
  if (IsMainThread()) ReleasePresentDevice();
  else RequestPresentDeviceRelease();
}

void CreateMovieTexture(int width, int height) {
  ReleaseMovieTextureObject();
  // If this fails, PrepareFramePresent refuses the frame even when no movie is playing, because it
  // wants all three objects.
  g_movie = CreateMovieTextureObject(width, height);
}

FramePresent PrepareFramePresent() {
  FramePresent p;
  // A loss reported by the presenting side is taken here; the frame is dropped, but the caller
  // still gets true.
  if (TakePresentLostReport()) {
    MarkDeviceLost();
    p.result = true;
    return p;
  }
  if (!g_device || !g_picture || !g_movie) {
    MarkDeviceLost();
    return p;
  }
  p.submit = true;
  p.layout = ComputePresentLayout();
  // The render states follow every creation and every change of the letterbox flag.
  if (AtomicLoad(PresenterState.RenderStatesSet)) {
    p.layout.apply_render_states = true;
    // The request is used up here, so a frame that is then not handed over must raise it again, as
    // SubmitFramePresent does when it gets no staging buffer.
    AtomicStore(PresenterState.RenderStatesSet, uint8_t(0));
  }
  PresentGeometry& g = p.geometry;
  g.scale = p.layout.scale;
  g.offset_x = p.layout.x;
  g.offset_y = p.layout.y;
  g.letterbox = PresenterState.Letterbox != 0;
  g.window_width = p.layout.backbuffer_width;
  g.window_height = p.layout.backbuffer_height;
  g.picture_width = ScreenWidth;
  g.picture_height = ScreenHeight;
  return p;
}

bool SubmitFramePresent(const uint8_t* frame, const FramePresent& p, uint64_t* generation) {
  if (!p.submit) return p.result;
  uint8_t* staging = AcquireStagingFrame();
  if (!staging) {
    // The render states wait for the next frame that is handed over.
    if (p.layout.apply_render_states) AtomicStore(PresenterState.RenderStatesSet, uint8_t(1));
    return false;
  }
  ConvertFrameForPresent(frame, staging, ScreenWidth, ScreenHeight);
  const uint64_t handed = SubmitStagingFrame(staging, p.layout);
  if (generation) *generation = handed;
  // Published only after the hand-over, so a refused frame leaves the previous geometry in force.
  PublishPresentGeometry(p.geometry);
  return true;
}

bool PresentFrameDirect3D(int, const uint8_t* frame) {
  if (!frame) return false;
  return SubmitFramePresent(frame, PrepareFramePresent());
}

void ClearAndPresent() { ClearAndPresentDevice(); }

void SetPresentationMode(int width, int height, bool windowed) {
  ClearAndPresent();
  PresentParams p;
  if (windowed) {
    if (!FullScreen && WindowedWidth == 800) {
      width = 800;
      height = 600;
    }
    p = WindowedParams(width, height);
    if (!PresenterState.FullScreenPresent) SetGameWindowBorderless(false);
    ResetPictureGeometry();
    ReadDisplayMode();
  } else {
    if (PresenterState.Letterbox) {
      if (HasDisplayMode(1280, 720)) {
        PresenterState.YOffset = 0.0f;
      } else {
        height = 768;
        // With 768 rows in place of 720, half of the 48 spare rows goes above the picture.
        PresenterState.YOffset = 24.0f;
      }
    }
    p.backbuffer_width = width;
    p.backbuffer_height = height;
    p.windowed = false;
    p.refresh = 60;
    SetGameWindowBorderless(true);
    // The emulated mode switch: what the picture is placed in.
    PresenterState.DisplayWidth = width;
    PresenterState.DisplayHeight = height;
    PresenterState.DisplayRefresh = 60;
  }
  PresenterState.Params = p;
  g_sprite = false;
  // Recovery and re-creation apply full screen again, which comes back here: a device
  // that keeps failing is given up after one round instead of recursing without end.
  static int depth = 0;
  // The destructor lowers the count on every way out, so the next outside call starts at depth 1
  // and may repair again.
  struct Depth {
    Depth() { ++depth; }
    ~Depth() { --depth; }
  } in_mode;
  const bool may_repair = depth <= 1;
  if (g_device) {
    // A trial present finds a loss before any reset is tried. If the reset fails, it is repeated
    // once when the device says it can be reset; otherwise the device is made anew.
    if (PresentDeviceOnce() == DeviceResult::Lost) {
      if (may_repair) RecoverLostDevice();
    } else if (!ResetPresentDevice(p)) {
      if (TestPresentDevice() == DeviceResult::NotReset) {
        if (!ResetPresentDevice(p) && may_repair) RecreateDevice();
      } else if (may_repair) {
        RecreateDevice();
      }
    }
    // A reset gives empty textures back: the render states go with them.
    AtomicStore(PresenterState.RenderStatesSet, uint8_t(1));
  }
  g_sprite = g_device.load();
  if (windowed && !PresenterState.FullScreenPresent) {
    SetGameWindowCoversDesktop(false);
    SetGameWindowBorderless(false);
  }
  RestoreGameWindow();
}

void SetWindowMode(bool windowed, bool letterbox, float width, float height) {
  if (windowed) {
    SetPresentationMode(int(width), int(height), true);
    SetGameWindowClientSize(int(width), int(height));
    // Comes after the mode change, which has already cleared the letterbox.
    PresenterState.XOffset = PresenterState.YOffset = 0.0f;
    MouseScale = 1.0f;
  } else if (letterbox) {
    // From the picture's own size every time, so a second call keeps the scale.
    const float scale = height / float(ScreenHeight);
    PresenterState.Scale = scale;
    PresenterState.PictureHeight = height;
    PresenterState.PictureWidth = float(int(float(ScreenWidth) * scale));
    // Must be set before SetPresentationMode, which reads the flag to choose between 720 and 768
    // rows.
    SetLetterbox(1);
    PresenterState.XOffset = (width - PresenterState.PictureWidth) / 2.0f;
    MouseScale = scale;
    SetPresentationMode(int(width), int(height), false);
  } else {
    // A plain exclusive mode shows the picture unscaled, whatever was letterboxed before.
    ResetPictureGeometry();
    SetPresentationMode(int(width), int(height), false);
    MouseScale = 1.0f;
  }
}

bool RecreateDevice() {
  ShowGameWindow();
  ReleaseEverything();
  g_object = true;
  // The new device starts windowed, and full screen is applied on top once the textures exist.
  // That step comes back through SetPresentationMode, whose depth count ends the circle.
  if (!CreateDevice(WindowedParams(ScreenWidth, ScreenHeight))) {
    ReleaseEverything();
    return false;
  }
  g_sprite = true;
  if (!CreatePictureTextureWithFallback()) return true;
  CreateMovieTexture(kMovieTextureWidth, kMovieTextureHeight);
  if (FullScreen) {
    if (AltTabAllowed) EnterFullScreenNoTopmost();
    else SetWindowMode(false, false, float(ScreenWidth), float(ScreenHeight));
  }
  return true;
}

bool RecoverLostDevice() {
  // Without a device there is nothing to test or reset, so one is made from the start.
  if (!g_device || !HasPresentDevice()) {
    ShowGameWindow();
    ReleaseEverything();
    g_object = true;
    const bool small = WindowedWidth == 800;
    if (!CreateDevice(WindowedParams(small ? 800 : ScreenWidth, small ? 600 : ScreenHeight))) {
      ReleaseEverything();
      return false;
    }
    return FinishRecovery();
  }
  if (PresentDeviceOnce() == DeviceResult::Ok) return true;
  // A single failed present is not believed: only a second one that reports a loss leads to the
  // repairs below.
  const DeviceResult again = PresentDeviceOnce();
  if (again == DeviceResult::Lost) {
    // A minimised full-screen game is not repaired now. The loss is noted, a running movie is
    // stopped, and RestoreAfterActivate deals with the flag later.
    if (FullScreen && IsGameWindowMinimized()) {
      AtomicStore(PresenterState.DeviceLost, uint8_t(1));
      if (AtomicLoad(MovieState) != 0) {
        StopFileMovie();
        AtomicStore(MovieState, int32_t(0));
      }
      MinimizeGameWindow();
      return true;
    }
    if (FullScreen) {
      // All objects are dropped here and none are made; the next PrepareFramePresent then finds no
      // device and marks it lost.
      ReleaseEverything();
      RestoreGameWindow();
      return true;
    }
    // In a window a device that can be reset keeps its last parameters; in any other state it is
    // released and created again.
    if (TestPresentDevice() == DeviceResult::NotReset) {
      if (!ResetPresentDevice(PresenterState.Params)) CheckDesktopAspect();
      return FinishRecovery();
    }
    ShowGameWindow();
    ReleaseTexturesSpriteDevice();
    if (!CreateDevice(WindowedParams(ScreenWidth, ScreenHeight))) {
      ReleaseEverything();
      return false;
    }
    return FinishRecovery();
  }
  if (FullScreen) return FinishRecovery();
  return true;
}

bool RestoreAfterActivate() {
  if (AtomicLoad(PresenterState.DeviceLost)) {
    // In full screen the recovery is not tried and the window is minimised; in a window it is
    // minimised only if the recovery fails. Either way the flag is cleared afterwards.
    if (FullScreen || !RecoverLostDevice()) MinimizeGameWindow();
    AtomicStore(PresenterState.DeviceLost, uint8_t(0));
  }
  return false;
}

bool MarkDeviceLost() {
  // Only the first report acts, so repeated failing frames do not release twice. The render path
  // may call this: the minimising is left as a pending flag and not done here.
  if (AtomicLoad(PresenterState.DeviceLost) == 0) {
    ReleaseDeviceObjects();
    AtomicStore(PresenterState.DeviceLost, uint8_t(1));
    AtomicStore(PresenterState.MinimizePending, uint8_t(1));
  }
  return true;
}

bool TestDevice() { return TestPresentDevice() == DeviceResult::Ok; }

bool FindWideDisplayMode() {
  // 1280 x 768 counts only for the 800-wide game, where SetPresentationMode centres the 720 rows
  // in it.
  return HasDisplayMode(1280, 720) || (ScreenWidth == 800 && HasDisplayMode(1280, 768));
}

void CheckWideModeSupport() {
  // Without a usable wide mode the desktop is treated as 4:3, so no later step tries to letterbox.
  if (!IsDesktopAspect4x3() && !FindWideDisplayMode()) SetDesktopAspect4x3();
}

bool WindowToPicturePoint(int* x, int* y) {
  if (!PresenterState.Letterbox) return true;
  const float xo = PresenterState.XOffset, yo = PresenterState.YOffset;
  if (ScreenWidth != 800) {
    if (float(*x) < xo || float(*x) > 1280.0f - xo || float(*y) < yo || float(*y) > yo + float(ScreenHeight))
      return false;
    return true;
  }
  *x = int(xo + float(*x) * PresenterState.Scale);
  *y = int(yo + float(*y) * PresenterState.Scale);
  return true;
}

bool IsMinimizePending() { return AtomicLoad(PresenterState.MinimizePending) != 0; }
void SetMinimizePending(int value) { AtomicStore(PresenterState.MinimizePending, uint8_t(value != 0)); }
void ClearDeviceLost() { AtomicStore(PresenterState.DeviceLost, uint8_t(0)); }
bool IsFullScreenPresent() { return PresenterState.FullScreenPresent != 0; }
void ClearFullScreenPresent() { PresenterState.FullScreenPresent = 0; }
void ResetScreenScale() {
  StretchedFullScreen = 0;
  MouseScale = 1.0f;
}
void EndMovieMode() {
  // The movie state is cleared before ScriptRuns is set, so whoever sees the script running again
  // finds no movie active.
  AtomicStore(MovieState, int32_t(0));
  AtomicStore(ScriptRuns, uint8_t(1));
}
int32_t GetMovieFlags() { return AtomicLoad(MovieState); }
