#include "core/blend.h"

#include <immintrin.h>

#include "core/cpu.h"

// The blend arithmetic x + (((y - x) * f) mod 65536 >> 8), taken mod 256, equals
// x + floor((y - x) * f / 256) for every f in 0..256, which stays in 0..255. The plain
// and masked blends use that form; the biased blend keeps the wrapped product, whose
// saturation at 65535 it needs.
// Alpha 256 is an exact copy.

namespace {

inline bool Refused(int count, int* result) {
  if (!CpuHasMmx()) {
    *result = -1;
    return true;
  }
  if (count <= 0 || (count & 7) != 0) {
    *result = -2;
    return true;
  }
  return false;
}

inline uint8_t BiasedStep(uint8_t d, uint8_t s, uint8_t m) {
  uint32_t p = uint16_t((int(s) - int(d)) * m);
  p = p + 96 > 65535 ? 65535 : p + 96;
  return uint8_t(d + (p >> 8));
}

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

// ---- SSE2, 16 bytes a step ----
// x + floor((y - x) * f / 256): (y - x) << 7 times 2f, high half of the signed product.
// f2 holds 2f (0..512).
inline __m128i Lerp16(__m128i x, __m128i y, __m128i f2) {
  return _mm_add_epi16(x, _mm_mulhi_epi16(_mm_slli_epi16(_mm_sub_epi16(y, x), 7), f2));
}

inline __m128i Biased16(__m128i x, __m128i y, __m128i m) {
  const __m128i low = _mm_set1_epi16(0x00ff);
  __m128i p = _mm_adds_epu16(_mm_mullo_epi16(_mm_sub_epi16(y, x), m), _mm_set1_epi16(96));
  return _mm_and_si128(_mm_add_epi16(x, _mm_srli_epi16(p, 8)), low);
}

int PlainSse2(uint8_t* dst, const uint8_t* src, int count, int alpha, int i) {
  const __m128i z = _mm_setzero_si128(), f = _mm_set1_epi16(int16_t(2 * alpha));
  for (; i + 16 <= count; i += 16) {
    __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    __m128i lo = Lerp16(_mm_unpacklo_epi8(d, z), _mm_unpacklo_epi8(s, z), f);
    __m128i hi = Lerp16(_mm_unpackhi_epi8(d, z), _mm_unpackhi_epi8(s, z), f);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(lo, hi));
  }
  return i;
}

int MaskedSse2(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int count, int alpha, int i) {
  const __m128i z = _mm_setzero_si128();
  const __m128i f = _mm_set1_epi16(int16_t(2 * alpha));
  for (; i + 16 <= count; i += 16) {
    __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask + i));
    __m128i dlo = _mm_unpacklo_epi8(d, z), dhi = _mm_unpackhi_epi8(d, z);
    __m128i mlo = _mm_unpacklo_epi8(m, z), mhi = _mm_unpackhi_epi8(m, z);
    __m128i tlo = Lerp16(dlo, _mm_unpacklo_epi8(s, z), _mm_slli_epi16(mlo, 1));
    __m128i thi = Lerp16(dhi, _mm_unpackhi_epi8(s, z), _mm_slli_epi16(mhi, 1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                     _mm_packus_epi16(Lerp16(dlo, tlo, f), Lerp16(dhi, thi, f)));
  }
  return i;
}

// The biased step's result bytes: the high bytes of the products packed back in order
// and added to the destination bytes, wrapping like the per-byte step.
inline __m128i BiasedBytes16(__m128i d, __m128i s, __m128i m) {
  const __m128i z = _mm_setzero_si128(), bias = _mm_set1_epi16(96);
  __m128i plo = _mm_adds_epu16(
      _mm_mullo_epi16(_mm_sub_epi16(_mm_unpacklo_epi8(s, z), _mm_unpacklo_epi8(d, z)), _mm_unpacklo_epi8(m, z)),
      bias);
  __m128i phi = _mm_adds_epu16(
      _mm_mullo_epi16(_mm_sub_epi16(_mm_unpackhi_epi8(s, z), _mm_unpackhi_epi8(d, z)), _mm_unpackhi_epi8(m, z)),
      bias);
  return _mm_add_epi8(d, _mm_packus_epi16(_mm_srli_epi16(plo, 8), _mm_srli_epi16(phi, 8)));
}

int BiasedSse2(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int count, int alpha, int i) {
  if (alpha == 256) {
    // An exact copy of the biased step's result.
    for (; i + 16 <= count; i += 16) {
      __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
      __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
      __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask + i));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), BiasedBytes16(d, s, m));
    }
    return i;
  }
  const __m128i z = _mm_setzero_si128();
  const __m128i f = _mm_set1_epi16(int16_t(2 * alpha));
  for (; i + 16 <= count; i += 16) {
    __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask + i));
    __m128i dlo = _mm_unpacklo_epi8(d, z), dhi = _mm_unpackhi_epi8(d, z);
    __m128i tlo = Biased16(dlo, _mm_unpacklo_epi8(s, z), _mm_unpacklo_epi8(m, z));
    __m128i thi = Biased16(dhi, _mm_unpackhi_epi8(s, z), _mm_unpackhi_epi8(m, z));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                     _mm_packus_epi16(Lerp16(dlo, tlo, f), Lerp16(dhi, thi, f)));
  }
  return i;
}

// ---- AVX2, 32 bytes a step (unpack and pack both work per 128-bit half, so order holds) ----
#define VNRT_AVX2 __attribute__((target("avx2")))

VNRT_AVX2 inline __m256i Lerp32(__m256i x, __m256i y, __m256i f2) {
  return _mm256_add_epi16(x, _mm256_mulhi_epi16(_mm256_slli_epi16(_mm256_sub_epi16(y, x), 7), f2));
}

VNRT_AVX2 inline __m256i Biased32(__m256i x, __m256i y, __m256i m) {
  const __m256i low = _mm256_set1_epi16(0x00ff);
  __m256i p = _mm256_adds_epu16(_mm256_mullo_epi16(_mm256_sub_epi16(y, x), m), _mm256_set1_epi16(96));
  return _mm256_and_si256(_mm256_add_epi16(x, _mm256_srli_epi16(p, 8)), low);
}

VNRT_AVX2 int PlainAvx2(uint8_t* dst, const uint8_t* src, int count, int alpha) {
  const __m256i z = _mm256_setzero_si256();
  const __m256i f = _mm256_set1_epi16(int16_t(2 * alpha));
  int i = 0;
  for (; i + 32 <= count; i += 32) {
    __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
    __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    __m256i lo = Lerp32(_mm256_unpacklo_epi8(d, z), _mm256_unpacklo_epi8(s, z), f);
    __m256i hi = Lerp32(_mm256_unpackhi_epi8(d, z), _mm256_unpackhi_epi8(s, z), f);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_packus_epi16(lo, hi));
  }
  return i;
}

// The masked step of 32 bytes; f holds 2 x alpha.
VNRT_AVX2 inline __m256i MaskedBytes32(__m256i d, __m256i s, __m256i m, __m256i f) {
  const __m256i z = _mm256_setzero_si256();
  __m256i dlo = _mm256_unpacklo_epi8(d, z), dhi = _mm256_unpackhi_epi8(d, z);
  __m256i mlo = _mm256_unpacklo_epi8(m, z), mhi = _mm256_unpackhi_epi8(m, z);
  __m256i tlo = Lerp32(dlo, _mm256_unpacklo_epi8(s, z), _mm256_slli_epi16(mlo, 1));
  __m256i thi = Lerp32(dhi, _mm256_unpackhi_epi8(s, z), _mm256_slli_epi16(mhi, 1));
  return _mm256_packus_epi16(Lerp32(dlo, tlo, f), Lerp32(dhi, thi, f));
}

VNRT_AVX2 int MaskedAvx2(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int count, int alpha) {
  const __m256i f = _mm256_set1_epi16(int16_t(2 * alpha));
  int i = 0;
  for (; i + 32 <= count; i += 32) {
    __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
    __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    __m256i m = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(mask + i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), MaskedBytes32(d, s, m, f));
  }
  return i;
}

// The masked blend of one row, leaving out 32-byte runs with an all-zero mask.
VNRT_AVX2 void MaskedRowAvx2(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int count, int alpha) {
  const __m256i f = _mm256_set1_epi16(int16_t(2 * alpha));
  int i = 0;
  for (; i + 32 <= count; i += 32) {
    __m256i m = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(mask + i));
    if (_mm256_testz_si256(m, m)) continue;
    __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
    __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), MaskedBytes32(d, s, m, f));
  }
  if (i == count) return;
  i = MaskedSse2(dst, src, mask, count, alpha, i);
  for (; i < count; ++i) dst[i] = BlendStep(dst[i], BlendStep(dst[i], src[i], mask[i]), alpha);
}

VNRT_AVX2 void MaskedRowsAvx2(uint8_t* dst, ptrdiff_t dst_pitch, const uint8_t* src, ptrdiff_t src_pitch,
                              const uint8_t* mask, ptrdiff_t mask_pitch, int count, int rows, int alpha) {
  for (ptrdiff_t k = 0; k < rows; ++k)
    MaskedRowAvx2(dst + k * dst_pitch, src + k * src_pitch, mask + k * mask_pitch, count, alpha);
}

VNRT_AVX2 inline __m256i BiasedBytes32(__m256i d, __m256i s, __m256i m) {
  const __m256i z = _mm256_setzero_si256(), bias = _mm256_set1_epi16(96);
  __m256i plo = _mm256_adds_epu16(_mm256_mullo_epi16(_mm256_sub_epi16(_mm256_unpacklo_epi8(s, z),
                                                                      _mm256_unpacklo_epi8(d, z)),
                                                     _mm256_unpacklo_epi8(m, z)),
                                  bias);
  __m256i phi = _mm256_adds_epu16(_mm256_mullo_epi16(_mm256_sub_epi16(_mm256_unpackhi_epi8(s, z),
                                                                      _mm256_unpackhi_epi8(d, z)),
                                                     _mm256_unpackhi_epi8(m, z)),
                                  bias);
  return _mm256_add_epi8(d, _mm256_packus_epi16(_mm256_srli_epi16(plo, 8), _mm256_srli_epi16(phi, 8)));
}

VNRT_AVX2 int BiasedAvx2(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int count, int alpha) {
  int i = 0;
  if (alpha == 256) {
    // An exact copy of the biased step's result.
    for (; i + 32 <= count; i += 32) {
      __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
      __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
      __m256i m = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(mask + i));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), BiasedBytes32(d, s, m));
    }
    return i;
  }
  const __m256i z = _mm256_setzero_si256();
  const __m256i f = _mm256_set1_epi16(int16_t(2 * alpha));
  for (; i + 32 <= count; i += 32) {
    __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
    __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    __m256i m = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(mask + i));
    __m256i dlo = _mm256_unpacklo_epi8(d, z), dhi = _mm256_unpackhi_epi8(d, z);
    __m256i tlo = Biased32(dlo, _mm256_unpacklo_epi8(s, z), _mm256_unpacklo_epi8(m, z));
    __m256i thi = Biased32(dhi, _mm256_unpackhi_epi8(s, z), _mm256_unpackhi_epi8(m, z));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i),
                        _mm256_packus_epi16(Lerp32(dlo, tlo, f), Lerp32(dhi, thi, f)));
  }
  return i;
}

bool g_allow_avx2 = true;

}  // namespace

void SetBlendAvx2Allowed(bool allowed) { g_allow_avx2 = allowed; }

int BlendSpan(uint8_t* dst, const uint8_t* src, int count, int alpha) {
  int r = 0;
  if (Refused(count, &r)) return r;
  int i = (g_allow_avx2 && HasAvx2()) ? PlainAvx2(dst, src, count, alpha) : 0;
  i = PlainSse2(dst, src, count, alpha, i);
  for (; i < count; ++i) dst[i] = BlendStep(dst[i], src[i], alpha);
  return 0;
}

int BlendSpanMasked(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int count, int alpha) {
  int r = 0;
  if (Refused(count, &r)) return r;
  int i = (g_allow_avx2 && HasAvx2()) ? MaskedAvx2(dst, src, mask, count, alpha) : 0;
  i = MaskedSse2(dst, src, mask, count, alpha, i);
  for (; i < count; ++i) dst[i] = BlendStep(dst[i], BlendStep(dst[i], src[i], mask[i]), alpha);
  return 0;
}

int BlendRowsMasked(uint8_t* dst, ptrdiff_t dst_pitch, const uint8_t* src, ptrdiff_t src_pitch, const uint8_t* mask,
                    ptrdiff_t mask_pitch, int count, int rows, int alpha) {
  int r = 0;
  if (Refused(count, &r)) return r;
  if (g_allow_avx2 && HasAvx2()) {
    MaskedRowsAvx2(dst, dst_pitch, src, src_pitch, mask, mask_pitch, count, rows, alpha);
    return 0;
  }
  for (ptrdiff_t k = 0; k < rows; ++k) BlendSpanMasked(dst + k * dst_pitch, src + k * src_pitch, mask + k * mask_pitch, count, alpha);
  return 0;
}

int BlendSpanMaskedBiased(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int count, int alpha) {
  int r = 0;
  if (Refused(count, &r)) return r;
  int i = (g_allow_avx2 && HasAvx2()) ? BiasedAvx2(dst, src, mask, count, alpha) : 0;
  i = BiasedSse2(dst, src, mask, count, alpha, i);
  for (; i < count; ++i) dst[i] = BlendStep(dst[i], BiasedStep(dst[i], src[i], mask[i]), alpha);
  return 0;
}

int BlendSpanReference(uint8_t* dst, const uint8_t* src, int count, int alpha) {
  int r = 0;
  if (Refused(count, &r)) return r;
  for (int i = 0; i < count; ++i) dst[i] = BlendStep(dst[i], src[i], alpha);
  return 0;
}

int BlendSpanMaskedReference(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int count, int alpha) {
  int r = 0;
  if (Refused(count, &r)) return r;
  for (int i = 0; i < count; ++i) dst[i] = BlendStep(dst[i], BlendStep(dst[i], src[i], mask[i]), alpha);
  return 0;
}

int BlendSpanMaskedBiasedReference(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int count, int alpha) {
  int r = 0;
  if (Refused(count, &r)) return r;
  for (int i = 0; i < count; ++i) dst[i] = BlendStep(dst[i], BiasedStep(dst[i], src[i], mask[i]), alpha);
  return 0;
}
