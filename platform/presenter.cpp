#include "platform/presenter.h"

#include <SDL.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/clock.h"

void* GameWindowHandle();

namespace {
constexpr int kStagingCount = 3;

enum class Slot { Free, Filling, Pending, Showing };

struct Staging {
  std::vector<uint8_t> pixels;
  Slot state = Slot::Free;
  PresentLayout layout;
  uint64_t serial = 0;
};

std::mutex g_lock;
std::condition_variable g_cv;
Staging g_staging[kStagingCount];
int g_width = 0, g_height = 0;
uint64_t g_serial = 0;
std::atomic<uint64_t> g_presented{0};

SDL_Renderer* g_renderer = nullptr;
SDL_Texture* g_texture = nullptr;
SDL_Texture* g_movie = nullptr;
bool g_smooth = false;
std::vector<uint8_t> g_movie_pixels;
bool g_movie_dirty = false;

std::mutex g_geometry_lock;
PresentGeometry g_geometry;

void Draw(Staging& s) {
  if (!g_renderer || !g_texture) return;
  const PresentLayout& l = s.layout;
  if (l.smooth != g_smooth) {
    g_smooth = l.smooth;
    SDL_SetTextureScaleMode(g_texture, g_smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  }
  SDL_UpdateTexture(g_texture, nullptr, s.pixels.data(), g_width * 4);
  if (l.backbuffer_width > 0 && l.backbuffer_height > 0)
    SDL_RenderSetLogicalSize(g_renderer, l.backbuffer_width, l.backbuffer_height);
  else
    SDL_RenderSetLogicalSize(g_renderer, 0, 0);
  SDL_SetRenderDrawColor(g_renderer, 0, 0, 0, 255);
  SDL_RenderClear(g_renderer);
  SDL_FRect dst{l.x, l.y, l.picture_width * l.scale, l.picture_height * l.scale};
  SDL_Rect src{0, 0, l.picture_width, l.picture_height};
  SDL_RenderCopyF(g_renderer, g_texture, &src, &dst);
  if (l.movie && g_movie) {
    std::lock_guard<std::mutex> guard(g_lock);
    if (g_movie_dirty) {
      SDL_UpdateTexture(g_movie, nullptr, g_movie_pixels.data(), kMovieTextureWidth * 4);
      g_movie_dirty = false;
    }
  }
  if (l.movie && g_movie) {
    SDL_Rect msrc{0, 0, 320, 240};
    SDL_FRect mdst{l.movie_x, l.movie_y, 320 * l.movie_scale, 240 * l.movie_scale};
    SDL_RenderCopyF(g_renderer, g_movie, &msrc, &mdst);
  }
  SDL_RenderPresent(g_renderer);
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

bool InitPresenter(int width, int height) {
  ShutdownPresenter();
  {
    std::lock_guard<std::mutex> guard(g_lock);
    g_width = width;
    g_height = height;
    for (auto& s : g_staging) {
      s.pixels.assign(size_t(width) * height * 4, 0);
      s.state = Slot::Free;
    }
    g_movie_pixels.assign(size_t(kMovieTextureWidth) * kMovieTextureHeight * 4, 0);
  }
  auto* window = static_cast<SDL_Window*>(GameWindowHandle());
  if (!window) return false;
  g_renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
  if (!g_renderer) g_renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!g_renderer) return false;
  g_texture = SDL_CreateTexture(g_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
  g_movie = SDL_CreateTexture(g_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kMovieTextureWidth,
                              kMovieTextureHeight);
  g_smooth = false;
  if (g_texture) SDL_SetTextureScaleMode(g_texture, SDL_ScaleModeNearest);
  return g_texture != nullptr;
}

void ShutdownPresenter() {
  if (g_texture) SDL_DestroyTexture(g_texture);
  if (g_movie) SDL_DestroyTexture(g_movie);
  if (g_renderer) SDL_DestroyRenderer(g_renderer);
  g_texture = g_movie = nullptr;
  g_renderer = nullptr;
}

bool HasPresenter() { return g_renderer != nullptr; }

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

void SubmitStagingFrame(uint8_t* frame, const PresentLayout& layout) {
  {
    std::lock_guard<std::mutex> guard(g_lock);
    for (auto& s : g_staging) {
      if (s.pixels.data() == frame) {
        s.state = Slot::Pending;
        s.layout = layout;
        s.serial = ++g_serial;
      }
    }
  }
  g_cv.notify_all();
}

void ReleaseStagingFrame(uint8_t* frame) {
  std::lock_guard<std::mutex> guard(g_lock);
  for (auto& s : g_staging)
    if (s.pixels.data() == frame) s.state = Slot::Free;
}

bool PresentPendingFrame() {
  Staging* newest = nullptr;
  {
    std::lock_guard<std::mutex> guard(g_lock);
    for (auto& s : g_staging)
      if (s.state == Slot::Pending && (!newest || s.serial > newest->serial)) newest = &s;
    if (!newest) return false;
    for (auto& s : g_staging)
      if (s.state == Slot::Pending && &s != newest) s.state = Slot::Free;
    newest->state = Slot::Showing;
  }
  Draw(*newest);
  {
    std::lock_guard<std::mutex> guard(g_lock);
    newest->state = Slot::Free;
  }
  g_presented.fetch_add(1);
  return true;
}

void WaitAndPresent(uint32_t deadline_ms, bool until_frame) {
  for (;;) {
    if (PresentPendingFrame() && until_frame) return;
    int32_t left = int32_t(deadline_ms - NowMs());
    if (left <= 0) return;
    if (IsVirtualClock()) {
      if (until_frame) {
        std::unique_lock<std::mutex> lock(g_lock);
        g_cv.wait_for(lock, std::chrono::milliseconds(5));
        continue;
      }
      SleepMs(left);
      return;
    }
    std::unique_lock<std::mutex> lock(g_lock);
    bool pending = false;
    for (auto& s : g_staging) pending |= s.state == Slot::Pending;
    if (!pending) g_cv.wait_for(lock, std::chrono::milliseconds(left));
  }
}

void UpdateMovieTexture(const uint8_t* bgra, int width, int height, int pitch) {
  std::lock_guard<std::mutex> guard(g_lock);
  if (g_movie_pixels.empty()) return;
  width = std::min(width, kMovieTextureWidth);
  height = std::min(height, kMovieTextureHeight);
  for (int y = 0; y < height; ++y)
    std::memcpy(&g_movie_pixels[size_t(y) * kMovieTextureWidth * 4], bgra + size_t(y) * pitch, size_t(width) * 4);
  g_movie_dirty = true;
}

uint64_t PresentedFrameCount() { return g_presented.load(); }

void ClearWindowBlack() {
  if (!g_renderer) return;
  SDL_SetRenderDrawColor(g_renderer, 0, 0, 0, 255);
  SDL_RenderClear(g_renderer);
  SDL_RenderPresent(g_renderer);
}
