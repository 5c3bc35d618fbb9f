/*
 * Takes decoded 24-bit frames and writes them to the background picture in copy mode, or else to
 * the movie texture surface. SetMediaType must run first, as it sets the size, stride and surface
 * that DoRenderSample works with. For 32-bit textures each row goes through
 * ConvertMovieRowToA8R8G8B8, which uses SSSE3 where the processor has it; 16-bit pixels are packed
 * in DoRenderSample itself.
 */
#include "media/texture_renderer.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VNRT_X86 1
#endif

#include "media/file_movie.h"
#include "platform/presenter.h"
#include "state/atomic.h"
#include "state/game_state.h"
#include "state/screen_buffers.h"
#include "state/system_info.h"
#include "state/scene_changes.h"

namespace {
void ConvertRowPlain(const uint8_t* s, uint8_t* d, int w) {
  for (int x = 0; x < w; ++x) {
    d[4 * x] = s[3 * x];
    d[4 * x + 1] = s[3 * x + 1];
    d[4 * x + 2] = s[3 * x + 2];
    d[4 * x + 3] = 0xff;
  }
}

#ifdef VNRT_X86
// Four pixels a step from 16-byte loads; the last pixels (whose load would pass the row)
// go the plain way.
__attribute__((target("ssse3"))) void ConvertRowSsse3(const uint8_t* s, uint8_t* d, int w) {
  // Spreads twelve bytes over four pixels. An index of -1 writes 0 into the fourth byte, which the
  // OR with `alpha` then turns into 255.
  const __m128i shuffle = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  const __m128i alpha = _mm_set1_epi32(int(0xff000000u));
  int x = 0;
  // Sixteen pixels from three loads of exactly their 48 bytes.
  for (; x + 16 <= w; x += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 3 * x));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 3 * x + 16));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 3 * x + 32));
    __m128i* out = reinterpret_cast<__m128i*>(d + 4 * x);
    _mm_storeu_si128(out, _mm_or_si128(_mm_shuffle_epi8(a, shuffle), alpha));
    // Four pixels take twelve bytes, so the groups straddle the loads: this one is bytes 12 to 27
    // across a and b, the next 24 to 39 across b and c, and the last 36 to 47 from c alone.
    _mm_storeu_si128(out + 1, _mm_or_si128(_mm_shuffle_epi8(_mm_alignr_epi8(b, a, 12), shuffle), alpha));
    _mm_storeu_si128(out + 2, _mm_or_si128(_mm_shuffle_epi8(_mm_alignr_epi8(c, b, 8), shuffle), alpha));
    _mm_storeu_si128(out + 3, _mm_or_si128(_mm_shuffle_epi8(_mm_srli_si128(c, 4), shuffle), alpha));
  }
  // Each step uses 12 bytes but loads 16, more than five pixels, so six must be left. At width 10
  // it runs at x = 0 and 4, and the last two pixels go the plain way.
  for (; x + 6 <= w; x += 4) {
    const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 3 * x));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * x), _mm_or_si128(_mm_shuffle_epi8(in, shuffle), alpha));
  }
  ConvertRowPlain(s + 3 * x, d + 4 * x, w - x);
}
const bool kHasSsse3 = __builtin_cpu_supports("ssse3");
#endif
}  // namespace

void ConvertMovieRowToA8R8G8B8(const uint8_t* src, uint8_t* dst, int width) {
#ifdef VNRT_X86
  if (kHasSsse3) return ConvertRowSsse3(src, dst, width);
#endif
  ConvertRowPlain(src, dst, width);
}

void ConvertMovieRowToA8R8G8B8Reference(const uint8_t* src, uint8_t* dst, int width) {
  ConvertRowPlain(src, dst, width);
}

HRESULT CTextureRenderer::CheckMediaType(const MovieMediaType& type) const {
  if (!type.video_info) return E_INVALIDARG;
  return type.video && type.rgb24 ? S_OK : E_FAIL;
}

HRESULT CTextureRenderer::SetMediaType(const MovieMediaType& type, int texture_format, bool texture) {
  width_ = type.width;
  height_ = type.height < 0 ? -type.height : type.height;
  // Rows are padded to a multiple of four bytes: width 322 has 966 bytes of pixels and a stride of
  // 968.
  stride_ = (width_ * 3 + 3) & ~3;
  // Without a texture only the size and stride are kept, which is all that copy mode needs.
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
  // Refuses a sample shorter than stride times height, since the copies below read that far
  // without further checks.
  if (!sample || size_t(stride_) * height_ > bytes) return E_FAIL;
  if (MovieWatchState.CopyMode) {
    // Only a frame of the screen's size has rows that match the background's.
    if (width_ != ScreenWidth || height_ != ScreenHeight || !BackGroundBuffer) return S_OK;
    const size_t row = size_t(width_) * 3;
    // Without padding the whole frame is one copy; otherwise each row is copied without its
    // padding. The row order stays that of the sample.
    if (size_t(stride_) == row) {
      std::memcpy(BackGroundBuffer, sample, row * height_);
    } else {
      for (int y = 0; y < height_; ++y) std::memcpy(BackGroundBuffer + row * y, sample + size_t(stride_) * y, row);
    }
    NoteSceneChange();
    return S_OK;
  }
  if (surface_.bytes.empty()) return E_FAIL;
  // A larger frame is cut, not scaled: of 300 rows the first 256 of the sample are used, which are
  // the lower part of the picture.
  const int w = std::min(width_, kMovieTextureWidth), h = std::min(height_, kMovieTextureHeight);
  // Source row r is the picture's row h - 1 - r from the top.
  for (int r = 0; r < h; ++r) {
    const uint8_t* s = sample + size_t(stride_) * r;
    uint8_t* d = surface_.bytes.data() + size_t(surface_.pitch) * (h - 1 - r);
    if (format_ == kTextureFormatA8R8G8B8) {
      ConvertMovieRowToA8R8G8B8(s, d, w);
    } else {
      for (int x = 0; x < w; ++x) {
        // Keeps the top five bits of each colour and sets the alpha bit. B, G, R of 8, 16, 255
        // become 0xFC41, stored low byte first.
        const uint16_t v = uint16_t(0x8000 | (s[3 * x + 2] >> 3) << 10 | (s[3 * x + 1] >> 3) << 5 | (s[3 * x] >> 3));
        d[2 * x] = uint8_t(v);
        d[2 * x + 1] = uint8_t(v >> 8);
      }
    }
  }
  if (format_ == kTextureFormatA8R8G8B8) UpdateMovieTexture(surface_.bytes.data(), w, h, surface_.pitch);
  return S_OK;
}
