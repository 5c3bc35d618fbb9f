/*
 * Hands finished pictures from the code that fills them to an SDL renderer. A frame is acquired,
 * filled and submitted with its layout; presenting takes the newest submitted one, uploads it to
 * the picture texture and draws it with the movie and strip on top. A mutex guards the frame slots
 * and movie pixels, while a generation counter tells a submitter whether anything has disturbed
 * the window since. The device must exist before its textures. A fake mode replaces SDL with
 * flags, a log and scripted results.
 */
#include "platform/presenter.h"

#include <SDL.h>
#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/clock.h"
#include "platform/window.h"

namespace {
constexpr int kStagingCount = 3;

// A slot goes Free, Filling (owned by whoever acquired it), Pending (submitted), Showing (being
// drawn) and back to Free. Showing keeps AcquireStagingFrame from handing out pixels that Draw is
// reading without the lock.
enum class Slot { Free, Filling, Pending, Showing };

// A staging frame's memory: aligned to a huge page and asked to be backed by huge pages,
// so that the render thread's conversion pass does not stall on page walks.
class FrameMemory {
 public:
  FrameMemory() = default;
  FrameMemory(const FrameMemory&) = delete;
  FrameMemory& operator=(const FrameMemory&) = delete;
  ~FrameMemory() { Release(); }
  uint8_t* data() const { return data_; }
  size_t size() const { return size_; }
  void Assign(size_t size) {
    Release();
    constexpr size_t kHugePage = size_t(2) << 20;
    // aligned_alloc wants a size that is a multiple of the alignment. A 1024x768 frame is 3145728
    // bytes, which rounds up to two huge pages, 4194304 bytes.
    const size_t rounded = (size + kHugePage - 1) / kHugePage * kHugePage;
    data_ = static_cast<uint8_t*>(std::aligned_alloc(kHugePage, rounded));
    if (!data_) return;
    // The advice comes before the memset, whose writes are what bring fresh pages in.
    madvise(data_, rounded, MADV_HUGEPAGE);
    std::memset(data_, 0, size);
    size_ = size;
  }
  void Release() {
    std::free(data_);
    data_ = nullptr;
    size_ = 0;
  }

 private:
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

struct Staging {
  FrameMemory pixels;
  Slot state = Slot::Free;
  PresentLayout layout;
  // Order of submission, from g_serial: the highest pending serial is shown, the lowest is the
  // first to be reused.
  uint64_t serial = 0;
};

// Guards the slot states, the serials and the movie pixels. Pixels of a Filling or Showing slot
// are used outside it, since the state already reserves them.
std::mutex g_lock;
std::condition_variable g_cv;
Staging g_staging[kStagingCount];
int g_width = 0, g_height = 0;
uint64_t g_serial = 0;
std::atomic<uint64_t> g_presented{0};
// Bumped by everything after which the window may not show the last frame handed over.
std::atomic<uint64_t> g_generation{1};
void BumpGeneration() { g_generation.fetch_add(1, std::memory_order_acq_rel); }

SDL_Renderer* g_renderer = nullptr;
SDL_Texture* g_texture = nullptr;
int g_texture_w = 0, g_texture_h = 0;
SDL_Texture* g_movie = nullptr;
int g_movie_w = 0, g_movie_h = 0;
int g_scale_mode = -1;  // the texture's filtering as set (-1: not yet)
PresentParams g_params;
std::vector<uint8_t> g_movie_pixels;
bool g_movie_dirty = false;
PresentLayout g_last_layout;  // what the picture texture holds and how it was drawn
bool g_has_last = false;

// The first flag is consumed by ServiceReleaseRequest. The second blocks drawing until the device
// is reset or destroyed. The third is set by a failed Draw and read once through
// TakePresentLostReport.
std::atomic<bool> g_release_requested{false};
std::atomic<bool> g_reset_pending{false};
std::atomic<bool> g_lost_report{false};

bool g_fake = false;
FakePresenterControl g_fake_control;
bool g_fake_device = false, g_fake_texture = false, g_fake_movie = false;

bool g_capture = false;
std::vector<uint8_t> g_captured;
int g_captured_w = 0, g_captured_h = 0;
bool g_has_capture = false;

// The strip over the top rows (main thread only).
std::vector<uint8_t> g_strip;
int g_strip_w = 0, g_strip_h = 0;
SDL_Texture* g_strip_texture = nullptr;
bool g_strip_dirty = false;

// A separate lock lets geometry be copied as a whole without waiting for work done under g_lock.
std::mutex g_geometry_lock;
PresentGeometry g_geometry;

void Log(const std::string& s) { g_fake_control.log.push_back(s); }

std::string Size(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }

// The strip is marked dirty because its pixels survive in g_strip and must be uploaded again to
// the next texture. The texture sizes are left alone, as ResetPresentDevice needs them.
void DestroyTextures() {
  if (g_texture) SDL_DestroyTexture(g_texture);
  if (g_movie) SDL_DestroyTexture(g_movie);
  if (g_strip_texture) SDL_DestroyTexture(g_strip_texture);
  g_texture = g_movie = g_strip_texture = nullptr;
  g_strip_dirty = true;
  g_has_last = false;
  g_scale_mode = -1;
}

void DestroyDevice() {
  BumpGeneration();
  // Textures belong to their renderer, so they go first.
  DestroyTextures();
  if (g_renderer) SDL_DestroyRenderer(g_renderer);
  g_renderer = nullptr;
  g_reset_pending = false;
}

// A release asked for by another thread happens before anything else touches the device.
void ServiceReleaseRequest() {
  // The exchange tests and clears in one step, so one request causes one release.
  if (!g_release_requested.exchange(false)) return;
  BumpGeneration();
  if (g_fake) {
    Log("release");
    g_fake_device = g_fake_texture = g_fake_movie = false;
    return;
  }
  DestroyDevice();
}

// An OpenGL renderer over a software rasteriser (no graphics hardware, or a virtual display).
bool RastersOnProcessor(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  // Comparing six characters also accepts the OpenGL ES drivers, whose names begin the same way.
  if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || SDL_strncmp(info.name, "opengl", 6) != 0)
    return false;
  using GetString = const unsigned char* (*)(unsigned int);
  auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (!get_string) return false;
  constexpr unsigned int kGlRenderer = 0x1F01;
  const char* name = reinterpret_cast<const char*>(get_string(kGlRenderer));
  if (!name) return false;
  for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"})
    if (SDL_strstr(name, soft)) return true;
  return false;
}

void ApplyParams(const PresentParams& p) {
  g_params = p;
  if (!p.windowed) SetGameWindowCoversDesktop(true);
  // With a logical size set, drawing coordinates are in back buffer pixels and SDL scales them to
  // the window.
  if (g_renderer && p.backbuffer_width > 0 && p.backbuffer_height > 0)
    SDL_RenderSetLogicalSize(g_renderer, p.backbuffer_width, p.backbuffer_height);
}

// ARGB8888 is a 32-bit value, so on a little-endian machine its bytes lie as blue, green, red,
// alpha, the order of the bgra buffers passed in below.
SDL_Texture* MakeTexture(int w, int h) {
  if (!g_renderer || w <= 0 || h <= 0) return nullptr;
  return SDL_CreateTexture(g_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
}

void Capture() {
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(g_renderer, &w, &h) != 0 || w <= 0 || h <= 0) return;
  g_captured.resize(size_t(w) * h * 4);
  SDL_Rect all{0, 0, w, h};
  // The logical size is switched off so that the rectangle means real output pixels, then put back
  // after the read.
  SDL_RenderSetLogicalSize(g_renderer, 0, 0);
  if (SDL_RenderReadPixels(g_renderer, &all, SDL_PIXELFORMAT_ARGB8888, g_captured.data(), w * 4) == 0) {
    g_captured_w = w;
    g_captured_h = h;
    g_has_capture = true;
  }
  if (g_params.backbuffer_width > 0)
    SDL_RenderSetLogicalSize(g_renderer, g_params.backbuffer_width, g_params.backbuffer_height);
}

// Draws the picture texture (and the movie) with a layout and presents. False when the
// device cannot present.
bool Render(const PresentLayout& l) {
  if (!g_renderer || !g_texture || g_reset_pending) return false;
  const int mode = l.smooth ? 1 : 0;
  // A g_scale_mode of -1 equals neither 0 nor 1, so the first draw after a texture is made sets
  // the filtering whatever the layout asks.
  if (l.apply_render_states || mode != g_scale_mode) {
    SDL_SetTextureScaleMode(g_texture, l.smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    if (g_movie) SDL_SetTextureScaleMode(g_movie, l.smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    g_scale_mode = mode;
  }
  if (l.backbuffer_width > 0 && l.backbuffer_height > 0)
    SDL_RenderSetLogicalSize(g_renderer, l.backbuffer_width, l.backbuffer_height);
  SDL_SetRenderDrawColor(g_renderer, 0, 0, 0, 255);
  bool ok = SDL_RenderClear(g_renderer) == 0;
  // The picture keeps its proportions: 640x480 at scale 1.5 covers 960x720 from (x, y).
  SDL_FRect dst{l.x, l.y, l.picture_width * l.scale, l.picture_height * l.scale};
  SDL_Rect src{0, 0, l.picture_width, l.picture_height};
  // The copy stands before "&& ok" so that it runs even if the clear failed. Only these two calls
  // decide the result; a movie or strip that fails to draw does not count as a lost device.
  ok = SDL_RenderCopyF(g_renderer, g_texture, &src, &dst) == 0 && ok;
  if (l.movie && g_movie) {
    {
      // UpdateMovieTexture may be writing these pixels, so the upload and the clearing of the flag
      // happen under the lock together.
      std::lock_guard<std::mutex> guard(g_lock);
      if (g_movie_dirty && !g_movie_pixels.empty()) {
        SDL_UpdateTexture(g_movie, nullptr, g_movie_pixels.data(), kMovieTextureWidth * 4);
        g_movie_dirty = false;
      }
    }
    SDL_Rect msrc{0, 0, 320, 240};
    SDL_FRect mdst{l.movie_x, l.movie_y, 320 * l.movie_scale, 240 * l.movie_scale};
    SDL_RenderCopyF(g_renderer, g_movie, &msrc, &mdst);
  }
  // Drawn last, so it covers the picture and the movie, at one strip pixel to one back buffer
  // pixel. Its texture is made here on demand, which also restores it after the device was
  // rebuilt.
  if (!g_strip.empty()) {
    if (!g_strip_texture) {
      g_strip_texture = SDL_CreateTexture(g_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, g_strip_w,
                                          g_strip_h);
      g_strip_dirty = true;
    }
    if (g_strip_texture && g_strip_dirty) {
      SDL_UpdateTexture(g_strip_texture, nullptr, g_strip.data(), g_strip_w * 4);
      g_strip_dirty = false;
    }
    if (g_strip_texture) {
      SDL_FRect sdst{0.0f, 0.0f, float(g_strip_w), float(g_strip_h)};
      SDL_RenderCopyF(g_renderer, g_strip_texture, nullptr, &sdst);
    }
  }
  // Must come before the present, after which the back buffer's contents are no longer defined.
  if (g_capture) Capture();
  SDL_RenderPresent(g_renderer);
  return ok;
}

void Draw(Staging& s) {
  if (g_fake) {
    if (!g_fake_device || !g_fake_texture) {
      g_lost_report = true;
      return;
    }
    g_fake_control.last_layout = s.layout;
    g_fake_control.strip_width = g_strip_w;
    g_fake_control.strip_height = g_strip_h;
    ++g_fake_control.drawn;
    if (g_capture) {
      g_captured.assign(s.pixels.data(), s.pixels.data() + s.pixels.size());
      g_captured_w = g_width;
      g_captured_h = g_height;
      g_has_capture = true;
    }
    return;
  }
  if (!g_renderer || !g_texture) return;
  const PresentLayout& l = s.layout;
  // The upload is cut to what both the staging frame and the texture hold, but rows still step by
  // the full staging width: a 640x480 picture in an 800x600 frame copies 640 pixels a row and
  // advances 3200 bytes.
  const int w = std::min(l.picture_width, g_width), h = std::min(l.picture_height, g_height);
  SDL_Rect area{0, 0, std::min(w, g_texture_w), std::min(h, g_texture_h)};
  SDL_UpdateTexture(g_texture, &area, s.pixels.data(), g_width * 4);
  // Kept so that PresentDeviceOnce can redraw from the texture after the staging slot has been
  // reused.
  g_last_layout = l;
  g_has_last = true;
  if (!Render(l)) g_lost_report = true;
}
}  // namespace

void PublishPresentGeometry(const PresentGeometry& g) {
  std::lock_guard<std::mutex> guard(g_geometry_lock);
  g_geometry = g;
}

PresentGeometry ReadPresentGeometry() {
  std::lock_guard<std::mutex> guard(g_geometry_lock);
  return g_geometry;
}

bool CreateStagingFrames(int width, int height) {
  std::lock_guard<std::mutex> guard(g_lock);
  if (width <= 0 || height <= 0) return false;
  // Memory is allocated again only when the size changes; otherwise the frames are just marked
  // free. A width of 0 makes AcquireStagingFrame return null.
  if (g_width != width || g_height != height) {
    g_width = width;
    g_height = height;
    for (auto& s : g_staging) {
      s.pixels.Assign(size_t(width) * height * 4);
      if (!s.pixels.data()) g_width = g_height = 0;  // no frames without memory
    }
  }
  for (auto& s : g_staging) s.state = Slot::Free;
  if (g_movie_pixels.empty()) g_movie_pixels.assign(size_t(kMovieTextureWidth) * kMovieTextureHeight * 4, 0);
  return true;
}

void ReleaseStagingFrames() {
  std::lock_guard<std::mutex> guard(g_lock);
  for (auto& s : g_staging) {
    s.pixels.Release();
    s.state = Slot::Free;
  }
  g_width = g_height = 0;
}

bool CreatePresentDevice(const PresentParams& params) {
  // An old request is served before the new device is made; left standing, it would destroy that
  // device at the next call.
  ServiceReleaseRequest();
  BumpGeneration();
  if (g_fake) {
    Log("create " + Size(params.backbuffer_width, params.backbuffer_height) +
        (params.windowed ? " windowed" : " exclusive"));
    g_params = params;
    g_fake_device = !g_fake_control.fail_create;
    return g_fake_device;
  }
  DestroyDevice();
  auto* window = static_cast<SDL_Window*>(GameWindowHandle());
  if (!window) return false;
  // Hardware, then software. A "hardware" renderer that rasterises on the processor
  // costs far more than the software one drawing straight into the window.
  g_renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
  if (g_renderer && RastersOnProcessor(g_renderer)) {
    SDL_DestroyRenderer(g_renderer);
    g_renderer = nullptr;
    // Keeps SDL from putting the software renderer's window surface back on top of a 3D driver.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  if (!g_renderer) g_renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!g_renderer) return false;
  ApplyParams(params);
  return true;
}

bool ResetPresentDevice(const PresentParams& params) {
  ServiceReleaseRequest();
  BumpGeneration();
  if (g_fake) {
    Log("reset " + Size(params.backbuffer_width, params.backbuffer_height) +
        (params.windowed ? " windowed" : " exclusive"));
    if (!g_fake_device || g_fake_control.fail_reset) return false;
    g_params = params;
    return true;
  }
  if (!g_renderer) return false;
  // The textures lose their contents: make them anew at their sizes.
  const bool had_picture = g_texture != nullptr, had_movie = g_movie != nullptr;
  // Also forgets the last layout, so PresentDeviceOnce shows black until another frame is drawn.
  DestroyTextures();
  g_reset_pending = false;
  ApplyParams(params);
  if (had_picture) g_texture = MakeTexture(g_texture_w, g_texture_h);
  if (had_movie) g_movie = MakeTexture(g_movie_w, g_movie_h);
  // Succeeds only if each texture that existed before has been made again.
  return (!had_picture || g_texture) && (!had_movie || g_movie);
}

void ReleasePresentDevice() {
  // The release happens now, so a waiting request is dropped rather than left to hit the next
  // device.
  g_release_requested = false;
  BumpGeneration();
  if (g_fake) {
    Log("release");
    g_fake_device = g_fake_texture = g_fake_movie = false;
    return;
  }
  DestroyDevice();
}

bool HasPresentDevice() {
  ServiceReleaseRequest();
  return g_fake ? g_fake_device : g_renderer != nullptr;
}

bool CreatePictureTexture(int width, int height) {
  ServiceReleaseRequest();
  BumpGeneration();
  if (g_fake) {
    Log("picture texture " + Size(width, height));
    g_fake_texture = g_fake_device && !g_fake_control.fail_picture_texture &&
                     std::make_pair(width, height) != g_fake_control.fail_picture_texture_size;
    return g_fake_texture;
  }
  ReleasePictureTexture();
  g_texture = MakeTexture(width, height);
  if (!g_texture) return false;
  g_texture_w = width;
  g_texture_h = height;
  // Makes the next Render set the filtering again, on the movie texture too.
  g_scale_mode = -1;
  SDL_SetTextureScaleMode(g_texture, SDL_ScaleModeNearest);
  return true;
}

void ReleasePictureTexture() {
  BumpGeneration();
  if (g_fake) {
    if (g_fake_texture) Log("release picture texture");
    g_fake_texture = false;
    return;
  }
  if (g_texture) SDL_DestroyTexture(g_texture);
  g_texture = nullptr;
  g_has_last = false;
}

bool CreateMovieTextureObject(int width, int height) {
  ServiceReleaseRequest();
  if (g_fake) {
    Log("movie texture " + Size(width, height));
    g_fake_movie = g_fake_device;
    return g_fake_movie;
  }
  ReleaseMovieTextureObject();
  g_movie = MakeTexture(width, height);
  if (!g_movie) return false;
  g_movie_w = width;
  g_movie_h = height;
  std::lock_guard<std::mutex> guard(g_lock);
  // The pixels kept in g_movie_pixels are uploaded to the new texture at the next draw that shows
  // the movie.
  g_movie_dirty = true;
  return true;
}

void ReleaseMovieTextureObject() {
  if (g_fake) {
    g_fake_movie = false;
    return;
  }
  if (g_movie) SDL_DestroyTexture(g_movie);
  g_movie = nullptr;
}

// Repeats the last drawn picture, or presents black when there is none. Render presents by itself,
// hence the two separate branches. The fake hands out its scripted results from the front, then Ok
// once they run out.
DeviceResult PresentDeviceOnce() {
  ServiceReleaseRequest();
  BumpGeneration();
  if (g_fake) {
    Log("present");
    if (!g_fake_device) return DeviceResult::Lost;
    if (g_fake_control.present_results.empty()) return DeviceResult::Ok;
    DeviceResult r = g_fake_control.present_results.front();
    g_fake_control.present_results.erase(g_fake_control.present_results.begin());
    return r;
  }
  if (!g_renderer || g_reset_pending) return DeviceResult::Lost;
  if (g_has_last && g_texture) {
    if (!Render(g_last_layout)) return DeviceResult::Lost;
  } else {
    SDL_SetRenderDrawColor(g_renderer, 0, 0, 0, 255);
    SDL_RenderClear(g_renderer);
    SDL_RenderPresent(g_renderer);
  }
  return DeviceResult::Ok;
}

DeviceResult TestPresentDevice() {
  ServiceReleaseRequest();
  if (g_fake) {
    Log("test");
    return g_fake_device ? g_fake_control.test_result : DeviceResult::Lost;
  }
  if (!g_renderer) return DeviceResult::Lost;
  // NotReset means that the renderer still exists but ResetPresentDevice has to be called before
  // it draws again.
  return g_reset_pending ? DeviceResult::NotReset : DeviceResult::Ok;
}

void ClearAndPresentDevice() {
  ServiceReleaseRequest();
  BumpGeneration();
  if (g_fake) {
    Log("clear");
    return;
  }
  if (!g_renderer || g_reset_pending) return;
  SDL_SetRenderDrawColor(g_renderer, 0, 0, 0, 255);
  SDL_RenderClear(g_renderer);
  SDL_RenderPresent(g_renderer);
}

// Looks at the first display only and ignores refresh rates. If SDL cannot list the modes, the
// count is negative, the loop does not run and the answer is false.
bool HasDisplayMode(int width, int height) {
  if (g_fake) {
    for (auto& m : g_fake_control.display_modes)
      if (m.first == width && m.second == height) return true;
    return false;
  }
  const int n = SDL_GetNumDisplayModes(0);
  for (int i = 0; i < n; ++i) {
    SDL_DisplayMode m;
    if (SDL_GetDisplayMode(0, i, &m) == 0 && m.w == width && m.h == height) return true;
  }
  return false;
}

// Only sets a flag, so no SDL call is made on the caller's thread. The device goes when the
// presenting side next calls ServiceReleaseRequest, for instance through PresentPendingFrame.
void RequestPresentDeviceRelease() { g_release_requested = true; }
void NotePresentDeviceReset() {
  g_reset_pending = true;
  BumpGeneration();
}
void NotePresentNeeded() { BumpGeneration(); }
uint64_t PresentGeneration() { return g_generation.load(std::memory_order_acquire); }
bool TakePresentLostReport() { return g_lost_report.exchange(false); }

// The device comes before the textures, which cannot be made without it. The movie texture's
// result is ignored: Render leaves the movie out when it is missing.
bool InitPresenter(int width, int height) {
  ShutdownPresenter();
  CreateStagingFrames(width, height);
  PresentParams p;
  p.backbuffer_width = width;
  p.backbuffer_height = height;
  if (!CreatePresentDevice(p)) return false;
  CreateMovieTextureObject(kMovieTextureWidth, kMovieTextureHeight);
  return CreatePictureTexture(width, height);
}

// Staging frames stay allocated; ReleaseStagingFrames frees those.
void ShutdownPresenter() {
  g_release_requested = false;
  BumpGeneration();
  if (g_fake) {
    g_fake_device = g_fake_texture = g_fake_movie = false;
    return;
  }
  DestroyDevice();
}

bool HasPresenter() { return HasPresentDevice(); }

// The caller owns the returned pixels until it passes them to SubmitStagingFrame or
// ReleaseStagingFrame. Null means there are no frames, or each slot is being filled or shown.
uint8_t* AcquireStagingFrame() {
  std::lock_guard<std::mutex> guard(g_lock);
  if (g_width == 0) return nullptr;
  for (auto& s : g_staging) {
    if (s.state == Slot::Free) {
      s.state = Slot::Filling;
      return s.pixels.data();
    }
  }
  // All busy: reuse the oldest pending frame, which would be dropped anyway.
  Staging* oldest = nullptr;
  for (auto& s : g_staging)
    if (s.state == Slot::Pending && (!oldest || s.serial < oldest->serial)) oldest = &s;
  if (oldest) {
    oldest->state = Slot::Filling;
    return oldest->pixels.data();
  }
  return nullptr;
}

// Returns the generation made by this very submission. While PresentGeneration still gives the
// same number, nothing later has disturbed the frame: if this returns 8 and the device is then
// presented again, the counter reads 9.
uint64_t SubmitStagingFrame(uint8_t* frame, const PresentLayout& layout) {
  uint64_t generation;
  {
    std::lock_guard<std::mutex> guard(g_lock);
    generation = g_generation.fetch_add(1, std::memory_order_acq_rel) + 1;
    for (auto& s : g_staging) {
      if (s.pixels.data() == frame) {
        s.state = Slot::Pending;
        s.layout = layout;
        s.serial = ++g_serial;
      }
    }
  }
  g_cv.notify_all();
  return generation;
}

// Gives a frame back without showing it.
void ReleaseStagingFrame(uint8_t* frame) {
  std::lock_guard<std::mutex> guard(g_lock);
  for (auto& s : g_staging)
    if (s.pixels.data() == frame) s.state = Slot::Free;
}

bool PresentPendingFrame() {
  ServiceReleaseRequest();
  Staging* newest = nullptr;
  {
    std::lock_guard<std::mutex> guard(g_lock);
    for (auto& s : g_staging)
      if (s.state == Slot::Pending && (!newest || s.serial > newest->serial)) newest = &s;
    if (!newest) return false;
    // Older frames are dropped, not queued: with serials 4 and 5 pending, 5 is drawn and 4 becomes
    // free.
    for (auto& s : g_staging)
      if (s.state == Slot::Pending && &s != newest) s.state = Slot::Free;
    newest->state = Slot::Showing;
  }
  // Drawn without the lock, so that other threads can acquire and submit frames meanwhile.
  Draw(*newest);
  {
    std::lock_guard<std::mutex> guard(g_lock);
    newest->state = Slot::Free;
  }
  // Counts frames taken for drawing, including those that Draw could not show.
  g_presented.fetch_add(1);
  return true;
}

// Presents frames as they arrive until the deadline, or until the first one if until_frame is set.
// A frame already pending is presented even when the deadline has passed.
void WaitAndPresent(uint32_t deadline_ms, bool until_frame) {
  for (;;) {
    if (PresentPendingFrame() && until_frame) return;
    // The signed difference survives a wrap of the 32-bit millisecond count: a deadline of 5 at
    // time 4294967291 leaves 10 ms.
    int32_t left = int32_t(deadline_ms - NowMs());
    if (left <= 0) return;
    if (IsVirtualClock()) {
      if (until_frame) {
        std::unique_lock<std::mutex> lock(g_lock);
        // The condition variable waits in real time, so the loop takes short slices and looks at
        // the virtual clock again after each.
        g_cv.wait_for(lock, std::chrono::milliseconds(5));
        continue;
      }
      SleepMs(left);
      return;
    }
    std::unique_lock<std::mutex> lock(g_lock);
    bool pending = false;
    // Checked under the lock that SubmitStagingFrame takes, so a frame submitted between the check
    // and the wait cannot be missed. Spurious wakeups only cause another round.
    for (auto& s : g_staging) pending |= s.state == Slot::Pending;
    if (!pending) g_cv.wait_for(lock, std::chrono::milliseconds(left));
  }
}

void SetPresentStrip(const uint8_t* bgra, int width, int height) {
  // The texture was made at the old strip's size, so a new size needs a new one; with the same
  // size only the pixels are uploaded again.
  if (g_strip_texture && (!bgra || width != g_strip_w || height != g_strip_h)) {
    SDL_DestroyTexture(g_strip_texture);
    g_strip_texture = nullptr;
  }
  if (!bgra || width <= 0 || height <= 0) {
    g_strip.clear();
    g_strip_w = g_strip_h = 0;
    return;
  }
  // The pixels are copied, so the caller may free its buffer at once.
  g_strip.assign(bgra, bgra + size_t(width) * height * 4);
  g_strip_w = width;
  g_strip_h = height;
  g_strip_dirty = true;
}

bool HasPresentStrip() { return !g_strip.empty(); }

// Only copies into g_movie_pixels; the upload waits for Render. Rows are copied one by one because
// the source pitch may differ from the texture's, and anything beyond the texture's size is cut
// off.
void UpdateMovieTexture(const uint8_t* bgra, int width, int height, int pitch) {
  BumpGeneration();
  std::lock_guard<std::mutex> guard(g_lock);
  if (g_movie_pixels.empty() || !bgra) return;
  width = std::clamp(width, 0, kMovieTextureWidth);
  height = std::clamp(height, 0, kMovieTextureHeight);
  for (int y = 0; y < height; ++y)
    std::memcpy(&g_movie_pixels[size_t(y) * kMovieTextureWidth * 4], bgra + size_t(y) * pitch, size_t(width) * 4);
  g_movie_dirty = true;
}

uint64_t PresentedFrameCount() { return g_presented.load(); }

void ClearWindowBlack() { ClearAndPresentDevice(); }

void SetPresentCapture(bool on) {
  g_capture = on;
  g_has_capture = false;
}

// Hands out each captured picture once; when there is none, the outputs stay untouched.
bool TakeCapturedFrame(std::vector<uint8_t>* bgra, int* width, int* height) {
  if (!g_has_capture) return false;
  *bgra = g_captured;
  *width = g_captured_w;
  *height = g_captured_h;
  g_has_capture = false;
  return true;
}

void UseFakePresenter(bool on) {
  if (on == g_fake) return;
  // Shuts down while g_fake still has its old value, so that switching to the fake destroys the
  // real device.
  ShutdownPresenter();
  g_fake = on;
  g_fake_control = FakePresenterControl{};
  g_fake_device = g_fake_texture = g_fake_movie = false;
  g_lost_report = false;
}

FakePresenterControl& FakePresenter() { return g_fake_control; }
