// Presentation of composed frames. The render thread converts a frame into a staging
// buffer (32-bit B, G, R, 255, rows top-down) and submits it; the main thread uploads
// and presents it. A small fixed set of staging buffers; nothing is allocated per frame.
#pragma once
#include <cstdint>

// How a frame is drawn into the window (back-buffer pixels).
struct PresentLayout {
  int picture_width = 0, picture_height = 0;  // size of the staging frame
  float scale = 1.0f;                         // sprite scale of the picture
  float x = 0.0f, y = 0.0f;                   // sprite translation
  bool smooth = false;                        // linear filtering (letterboxed modes)
  int backbuffer_width = 0, backbuffer_height = 0;  // 0: the window's client size
  bool movie = false;                         // draw the movie texture over the picture
  float movie_scale = 1.0f, movie_x = 0.0f, movie_y = 0.0f;
};

// The geometry really used, published for pointer mapping (any thread).
struct PresentGeometry {
  float scale = 1.0f;
  float offset_x = 0.0f, offset_y = 0.0f;
  bool letterbox = false;
  int window_width = 0, window_height = 0;
  int picture_width = 0, picture_height = 0;
};
void PublishPresentGeometry(const PresentGeometry& g);
PresentGeometry ReadPresentGeometry();

constexpr int kMovieTextureWidth = 512;
constexpr int kMovieTextureHeight = 256;

// Main thread. Creates the renderer for the game window and staging buffers for frames
// of width × height. False when no renderer can be made (frames are then dropped).
bool InitPresenter(int width, int height);
void ShutdownPresenter();
bool HasPresenter();

// Render thread: a free staging buffer (width × height × 4 bytes), or nullptr when all are busy.
uint8_t* AcquireStagingFrame();
// Render thread: hands a filled buffer to the main thread.
void SubmitStagingFrame(uint8_t* frame, const PresentLayout& layout);
// Render thread: gives back a buffer without presenting it.
void ReleaseStagingFrame(uint8_t* frame);

// Main thread: presents the newest submitted frame, if any. True when one was shown.
bool PresentPendingFrame();
// Main thread: waits until `deadline_ms` on the clock (or a frame arrives when
// `until_frame`), presenting frames as they come.
void WaitAndPresent(uint32_t deadline_ms, bool until_frame);

// The movie texture (kMovieTextureWidth × kMovieTextureHeight, B, G, R, A, top-down).
void UpdateMovieTexture(const uint8_t* bgra, int width, int height, int pitch);

// Test double: counts presents instead of drawing when no window exists.
uint64_t PresentedFrameCount();
// Main thread: clears the window to black and shows it.
void ClearWindowBlack();
