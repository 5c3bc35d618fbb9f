/*
 * Turns the finished frame into a four-byte picture and passes it to the platform presenter.
 * InitDirect3D sets up the presenter and resets the placement to the origin at scale 1; until
 * then, and after ReleaseDirect3D, presenting returns false. Each present fills a staging buffer,
 * submits it with its placement and then publishes the same placement as geometry.
 */
#include "core/presenter_d3d.h"

#include "core/settings.h"
#include "core/system_ini.h"
#include "core/window_proc.h"
#include "platform/presenter.h"

namespace {
bool g_ready = false;
}

void ConvertFrameForPresent(const uint8_t* frame, uint8_t* out, int width, int height) {
  const size_t row_in = size_t(width) * 3;
  for (int y = 0; y < height; ++y) {
    // The last source row becomes the first output row: with 600 rows, y 0 reads row 599. `out`
    // must hold width x height x 4 bytes.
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

int InitDirect3D(int width, int height, int) {
  ReleaseDirect3D();
  bool ok = InitPresenter(width, height);
  PresenterState.Letterbox = 0;
  PresenterState.XOffset = PresenterState.YOffset = 0.0f;
  PresenterState.PictureWidth = float(width);
  PresenterState.PictureHeight = float(height);
  PresenterState.Scale = 1.0f;
  g_ready = true;
  return ok ? 0 : 2;
}

void ReleaseDirect3D() {
  ShutdownPresenter();
  g_ready = false;
}

bool PresentFrameDirect3D(int, const uint8_t* frame) {
  if (!g_ready || !frame) return false;
  uint8_t* staging = AcquireStagingFrame();
  // Without a staging buffer the frame is dropped and no geometry is published.
  if (!staging) return false;
  ConvertFrameForPresent(frame, staging, ScreenWidth, ScreenHeight);
  PresentLayout layout;
  layout.picture_width = ScreenWidth;
  layout.picture_height = ScreenHeight;
  // A windowed width of 800 overrides the stored scale; at 0.78125 a picture 1024 pixels wide
  // spans 800.
  layout.scale = WindowedWidth == 800 ? 0.78125f : PresenterState.Scale;
  layout.x = PresenterState.XOffset;
  layout.y = PresenterState.YOffset;
  SubmitStagingFrame(staging, layout);
  PresentGeometry g;
  g.scale = layout.scale;
  g.offset_x = layout.x;
  g.offset_y = layout.y;
  g.letterbox = PresenterState.Letterbox != 0;
  g.picture_width = ScreenWidth;
  g.picture_height = ScreenHeight;
  PublishPresentGeometry(g);
  return true;
}

bool IsMinimizePending() { return PresenterState.MinimizePending != 0; }
void SetMinimizePending(int value) { PresenterState.MinimizePending = uint8_t(value != 0); }
void ClearDeviceLost() { PresenterState.DeviceLost = 0; }
