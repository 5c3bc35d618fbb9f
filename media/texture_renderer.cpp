#include "media/texture_renderer.h"

#include <algorithm>
#include <cstring>

#include "media/file_movie.h"
#include "platform/presenter.h"
#include "state/atomic.h"
#include "state/game_state.h"
#include "state/screen_buffers.h"
#include "state/system_info.h"

HRESULT CTextureRenderer::CheckMediaType(const MovieMediaType& type) const {
  if (!type.video_info) return E_INVALIDARG;
  return type.video && type.rgb24 ? S_OK : E_FAIL;
}

HRESULT CTextureRenderer::SetMediaType(const MovieMediaType& type, int texture_format, bool texture) {
  width_ = type.width;
  height_ = type.height < 0 ? -type.height : type.height;
  stride_ = (width_ * 3 + 3) & ~3;
  if (!texture) return S_OK;
  if (texture_format != kTextureFormatA8R8G8B8 && texture_format != kTextureFormatA1R5G5B5)
    return VFW_E_TYPE_NOT_ACCEPTED;
  format_ = texture_format;
  surface_.format = format_;
  surface_.pitch = kMovieTextureWidth * (format_ == kTextureFormatA8R8G8B8 ? 4 : 2);
  surface_.bytes.assign(size_t(surface_.pitch) * kMovieTextureHeight, 0);
  return S_OK;
}

HRESULT CTextureRenderer::DoRenderSample(const uint8_t* sample, size_t bytes) {
  if (AtomicLoad(MovieState) == 0) return S_OK;
  if (!sample || size_t(stride_) * height_ > bytes) return E_FAIL;
  if (MovieWatchState.CopyMode) {
    // Only a frame of the screen's size has rows that match the background's.
    if (width_ != ScreenWidth || height_ != ScreenHeight || !BackGroundBuffer) return S_OK;
    const size_t row = size_t(width_) * 3;
    if (size_t(stride_) == row) {
      std::memcpy(BackGroundBuffer, sample, row * height_);
    } else {
      for (int y = 0; y < height_; ++y) std::memcpy(BackGroundBuffer + row * y, sample + size_t(stride_) * y, row);
    }
    return S_OK;
  }
  if (surface_.bytes.empty()) return E_FAIL;
  const int w = std::min(width_, kMovieTextureWidth), h = std::min(height_, kMovieTextureHeight);
  // Source row r is the picture's row h - 1 - r from the top.
  for (int r = 0; r < h; ++r) {
    const uint8_t* s = sample + size_t(stride_) * r;
    uint8_t* d = surface_.bytes.data() + size_t(surface_.pitch) * (h - 1 - r);
    if (format_ == kTextureFormatA8R8G8B8) {
      for (int x = 0; x < w; ++x) {
        d[4 * x] = s[3 * x];
        d[4 * x + 1] = s[3 * x + 1];
        d[4 * x + 2] = s[3 * x + 2];
        d[4 * x + 3] = 0xff;
      }
    } else {
      for (int x = 0; x < w; ++x) {
        const uint16_t v = uint16_t(0x8000 | (s[3 * x + 2] >> 3) << 10 | (s[3 * x + 1] >> 3) << 5 | (s[3 * x] >> 3));
        d[2 * x] = uint8_t(v);
        d[2 * x + 1] = uint8_t(v >> 8);
      }
    }
  }
  if (format_ == kTextureFormatA8R8G8B8) UpdateMovieTexture(surface_.bytes.data(), w, h, surface_.pitch);
  return S_OK;
}
