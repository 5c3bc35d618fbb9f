#include "core/blend.h"

#include <emmintrin.h>

#include "core/cpu.h"

// The arithmetic works on 16-bit lanes: the difference times the factor is wrapped to
// 16 bits and shifted logically by 8, then added to the destination as a byte.
// Alpha 256 multiplies by 256: (y - x) * 256 >> 8 wraps to y - x, an exact copy.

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

// step() on 8 bytes held as 16-bit lanes.
inline __m128i Step16(__m128i x, __m128i y, __m128i f) {
  __m128i p = _mm_mullo_epi16(_mm_sub_epi16(y, x), f);
  return _mm_add_epi16(x, _mm_srli_epi16(p, 8));
}

// Lanes back to bytes: the low byte of each lane (the sum is taken mod 256).
inline __m128i PackLow(__m128i lo, __m128i hi) {
  const __m128i low_bytes = _mm_set1_epi16(0x00ff);
  return _mm_packus_epi16(_mm_and_si128(lo, low_bytes), _mm_and_si128(hi, low_bytes));
}

}  // namespace

int BlendSpan(uint8_t* dst, const uint8_t* src, int count, int alpha) {
  int r = 0;
  if (Refused(count, &r)) return r;
  const __m128i zero = _mm_setzero_si128();
  const __m128i f = _mm_set1_epi16(int16_t(alpha));
  int i = 0;
  for (; i + 16 <= count; i += 16) {
    __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    __m128i lo = Step16(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(s, zero), f);
    __m128i hi = Step16(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(s, zero), f);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), PackLow(lo, hi));
  }
  for (; i < count; ++i) dst[i] = BlendStep(dst[i], src[i], alpha);
  return 0;
}

int BlendSpanMasked(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int count, int alpha) {
  int r = 0;
  if (Refused(count, &r)) return r;
  const __m128i zero = _mm_setzero_si128();
  const __m128i f = _mm_set1_epi16(int16_t(alpha));
  const __m128i low_bytes = _mm_set1_epi16(0x00ff);
  int i = 0;
  for (; i + 16 <= count; i += 16) {
    __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask + i));
    __m128i dlo = _mm_unpacklo_epi8(d, zero), dhi = _mm_unpackhi_epi8(d, zero);
    __m128i tlo = _mm_and_si128(Step16(dlo, _mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(m, zero)), low_bytes);
    __m128i thi = _mm_and_si128(Step16(dhi, _mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(m, zero)), low_bytes);
    __m128i lo = Step16(dlo, tlo, f);
    __m128i hi = Step16(dhi, thi, f);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), PackLow(lo, hi));
  }
  for (; i < count; ++i) dst[i] = BlendStep(dst[i], BlendStep(dst[i], src[i], mask[i]), alpha);
  return 0;
}

int BlendSpanMaskedBiased(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int count, int alpha) {
  int r = 0;
  if (Refused(count, &r)) return r;
  const __m128i zero = _mm_setzero_si128();
  const __m128i f = _mm_set1_epi16(int16_t(alpha));
  const __m128i bias = _mm_set1_epi16(96);
  const __m128i low_bytes = _mm_set1_epi16(0x00ff);
  int i = 0;
  auto biased = [&](__m128i x, __m128i y, __m128i m) {
    __m128i p = _mm_mullo_epi16(_mm_sub_epi16(y, x), m);
    // min(P + 96, 65535) on unsigned 16-bit lanes: adds_epu16 saturates.
    p = _mm_adds_epu16(p, bias);
    return _mm_and_si128(_mm_add_epi16(x, _mm_srli_epi16(p, 8)), low_bytes);
  };
  for (; i + 16 <= count; i += 16) {
    __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask + i));
    __m128i dlo = _mm_unpacklo_epi8(d, zero), dhi = _mm_unpackhi_epi8(d, zero);
    __m128i tlo = biased(dlo, _mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(m, zero));
    __m128i thi = biased(dhi, _mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(m, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), PackLow(Step16(dlo, tlo, f), Step16(dhi, thi, f)));
  }
  for (; i < count; ++i) {
    uint8_t d = dst[i];
    uint32_t p = uint16_t((int(src[i]) - int(d)) * mask[i]);
    p = p + 96 > 65535 ? 65535 : p + 96;
    uint8_t t = uint8_t(d + (p >> 8));
    dst[i] = BlendStep(d, t, alpha);
  }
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
  for (int i = 0; i < count; ++i) {
    uint8_t d = dst[i];
    uint32_t p = uint16_t((int(src[i]) - int(d)) * mask[i]);
    p = p + 96 > 65535 ? 65535 : p + 96;
    uint8_t t = uint8_t(d + (p >> 8));
    dst[i] = BlendStep(d, t, alpha);
  }
  return 0;
}
