/*
 * Blends source bytes into a destination in place, with or without a per-byte mask, over one span
 * or over rows at a pitch. Each blend checks the count first and chooses AVX2 or SSE2 at run time;
 * the plain and masked ones also choose a template by alpha, which keeps alpha tests out of their
 * inner loops. Wide steps go first and pass the index of the first byte left to narrower ones. A
 * masked blend steps toward the source by the mask, then toward that result by alpha, both times
 * from the old destination byte. The reference functions do the same arithmetic byte by byte.
 */
#include "core/blend.h"

#include <immintrin.h>

#include <cstring>

#include "core/cpu.h"

// step(x, y, f) = x + (((y - x) * f) mod 65536 >> 8), taken mod 256. The plain and
// masked blends compute it as written on the even and the odd bytes of 16-bit lanes:
// the product wrapped to 16 bits, its high byte added back onto x in the byte's own
// place, so no byte moves across lanes. At f = 255 the step is y - 1 where y > x, else y;
// at f = 256 it is y; at f = 0 it is x.
// The biased blend keeps its saturating form in 16-bit lanes.

namespace {

// True means the caller must return *result at once; on false *result is left alone. The CPU test
// comes first, so -1 wins over -2 when both apply. The vector tails rely on the count rule: after
// the 16-byte steps exactly 0 or 8 bytes remain.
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

// The first step of the biased blend. The 96 lets a full mask reach the source for small rises:
// from 100 to 150 at m = 255, 12750 + 96 = 12846, high byte 50, result 150, where the plain step
// gives 149. The sum must saturate: with d = 10, s = 9, m = 1 the product wraps to 65535 and stays
// there, its high byte 255 giving 9; wrapping past it would leave 10.
inline uint8_t BiasedStep(uint8_t d, uint8_t s, uint8_t m) {
  uint32_t p = uint16_t((int(s) - int(d)) * m);
  p = p + 96 > 65535 ? 65535 : p + 96;
  return uint8_t(d + (p >> 8));
}

// The CPU is asked once, on the first call, and the answer is kept.
bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

// How the second step of a blend is taken: at 255, at 256 (the first step's result), or
// at any other alpha.
enum Level { kLevel255, kLevel256, kLevelAny };

// Alpha 0 lands in kLevelAny, but the row blends return before they get here with it.
Level LevelOf(int alpha) { return alpha == 255 ? kLevel255 : alpha == 256 ? kLevel256 : kLevelAny; }

// ---- SSE2, 16 bytes a step ----

// step(x, y, f) of every byte; fe and fo hold f for the even and the odd bytes.
inline __m128i Step16(__m128i x, __m128i y, __m128i fe, __m128i fo) {
  const __m128i low = _mm_set1_epi16(0x00ff), high = _mm_set1_epi16(int16_t(0xff00));
  // Even bytes are cleared of their odd neighbours before the subtraction; the product's high byte
  // is then shifted down into the even place, while the odd product's high byte already sits in
  // the odd place. With x = 200, y = 100, f = 128 the product wraps to 52736, high byte 206, and
  // 200 + 206 wraps to 150.
  __m128i pe = _mm_mullo_epi16(_mm_sub_epi16(_mm_and_si128(y, low), _mm_and_si128(x, low)), fe);
  __m128i po = _mm_mullo_epi16(_mm_sub_epi16(_mm_srli_epi16(y, 8), _mm_srli_epi16(x, 8)), fo);
  return _mm_add_epi8(x, _mm_or_si128(_mm_srli_epi16(pe, 8), _mm_and_si128(po, high)));
}

// Equals the step at f = 255 without a multiply. From x = 10 to y = 20 the maximum is 19 and the
// minimum keeps 19; from x = 20 to y = 10 the maximum is 20 and the minimum gives 10.
inline __m128i Step255x16(__m128i x, __m128i y) {
  return _mm_min_epu8(y, _mm_max_epu8(x, _mm_subs_epu8(y, _mm_set1_epi8(1))));
}

// L is a compile-time constant, so each instance keeps just one of these branches. f holds alpha
// in every 16-bit lane, which is why it serves both the even and the odd bytes; the two shortcuts
// ignore it.
template <Level L>
inline __m128i Second16(__m128i d, __m128i t, __m128i f) {
  if (L == kLevel255) return Step255x16(d, t);
  if (L == kLevel256) return t;
  return Step16(d, t, f, f);
}

// The masked step of 16 bytes (or the low 8): step(d, step(d, s, m), alpha).
template <Level L>
inline __m128i Masked16(__m128i d, __m128i s, __m128i m, __m128i f) {
  const __m128i t = Step16(d, s, _mm_and_si128(m, _mm_set1_epi16(0x00ff)), _mm_srli_epi16(m, 8));
  return Second16<L>(d, t, f);
}

inline __m128i Load16(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store16(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
// Reads exactly 8 bytes and zeroes the upper half; with Store8 it lets a tail end at the span's
// last byte without touching what follows.
inline __m128i Load8(const uint8_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }
inline void Store8(uint8_t* p, __m128i v) { _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v); }

// Bytes i.. of a span whose count is a multiple of 8.
template <Level L>
inline void PlainTail16(uint8_t* dst, const uint8_t* src, int count, __m128i f, int i) {
  for (; i + 16 <= count; i += 16) Store16(dst + i, Second16<L>(Load16(dst + i), Load16(src + i), f));
  // With a count that is a multiple of 8, what is left here is exactly 8 bytes: 24 bytes take one
  // 16-byte step and this one.
  if (i < count) Store8(dst + i, Second16<L>(Load8(dst + i), Load8(src + i), f));
}

template <Level L>
inline void MaskedTail16(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int count, __m128i f, int i) {
  for (; i + 16 <= count; i += 16) {
    const __m128i m = Load16(mask + i);
    // A zero mask makes the first step return d, and the second step from d to d is d again at any
    // alpha, so the source read and the store can be skipped.
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(m, _mm_setzero_si128())) == 0xffff) continue;
    Store16(dst + i, Masked16<L>(Load16(dst + i), Load16(src + i), m, f));
  }
  if (i < count) Store8(dst + i, Masked16<L>(Load8(dst + i), Load8(src + i), Load8(mask + i), f));
}

template <Level L>
void PlainRowsSse2(uint8_t* dst, ptrdiff_t dp, const uint8_t* src, ptrdiff_t sp, int count, int rows, int alpha) {
  // Only the low 16 bits of each product are kept, here as in BlendStep, so a signed lane gives
  // the same bytes.
  const __m128i f = _mm_set1_epi16(int16_t(alpha));
  for (ptrdiff_t k = 0; k < rows; ++k) PlainTail16<L>(dst + k * dp, src + k * sp, count, f, 0);
}

template <Level L>
void MaskedRowsSse2(uint8_t* dst, ptrdiff_t dp, const uint8_t* src, ptrdiff_t sp, const uint8_t* mask, ptrdiff_t mp,
                    int count, int rows, int alpha) {
  const __m128i f = _mm_set1_epi16(int16_t(alpha));
  for (ptrdiff_t k = 0; k < rows; ++k) MaskedTail16<L>(dst + k * dp, src + k * sp, mask + k * mp, count, f, 0);
}

// Lerp of the biased blend: x + floor((y - x) * f / 256) with f2 = 2f, in 16-bit lanes.
inline __m128i Lerp16(__m128i x, __m128i y, __m128i f2) {
  // The difference, at most 255 either way, times 128 still fits a signed lane; a shift by 8 would
  // overflow. The other factor of 2 sits in f2, and the high half of the product divides by 65536.
  // A difference of -100 at f = 128 gives -12800 * 256 / 65536 = -50.
  return _mm_add_epi16(x, _mm_mulhi_epi16(_mm_slli_epi16(_mm_sub_epi16(y, x), 7), f2));
}

// BiasedStep on bytes already widened to 16-bit lanes. The final mask wraps the sum to a byte,
// which Lerp16 needs: its shift holds only for differences of two byte values.
inline __m128i Biased16(__m128i x, __m128i y, __m128i m) {
  const __m128i low = _mm_set1_epi16(0x00ff);
  __m128i p = _mm_adds_epu16(_mm_mullo_epi16(_mm_sub_epi16(y, x), m), _mm_set1_epi16(96));
  return _mm_and_si128(_mm_add_epi16(x, _mm_srli_epi16(p, 8)), low);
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
  // After the shift each lane is at most 255, so the saturating pack clips nothing.
  return _mm_add_epi8(d, _mm_packus_epi16(_mm_srli_epi16(plo, 8), _mm_srli_epi16(phi, 8)));
}

// Starts at i, where the AVX2 pass stopped, and returns the index of the first byte not done; the
// caller must finish the rest, at most 8 bytes for an accepted count.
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
    // For alpha up to 255 the lerp stays between its two byte ends, so this pack does not clip
    // either.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                     _mm_packus_epi16(Lerp16(dlo, tlo, f), Lerp16(dhi, thi, f)));
  }
  return i;
}

// ---- AVX2, 32 bytes a step (every step stays inside its 16-bit lane) ----
#define VNRT_AVX2 __attribute__((target("avx2")))

// Step16 on 32 bytes. Functions marked VNRT_AVX2 may hold AVX2 instructions whatever the rest of
// the file is built for, so they must be reached only after UseAvx2 has said yes.
VNRT_AVX2 inline __m256i Step32(__m256i x, __m256i y, __m256i fe, __m256i fo) {
  const __m256i low = _mm256_set1_epi16(0x00ff), high = _mm256_set1_epi16(int16_t(0xff00));
  __m256i pe = _mm256_mullo_epi16(_mm256_sub_epi16(_mm256_and_si256(y, low), _mm256_and_si256(x, low)), fe);
  __m256i po = _mm256_mullo_epi16(_mm256_sub_epi16(_mm256_srli_epi16(y, 8), _mm256_srli_epi16(x, 8)), fo);
  return _mm256_add_epi8(x, _mm256_or_si256(_mm256_srli_epi16(pe, 8), _mm256_and_si256(po, high)));
}

VNRT_AVX2 inline __m256i Step255x32(__m256i x, __m256i y) {
  return _mm256_min_epu8(y, _mm256_max_epu8(x, _mm256_subs_epu8(y, _mm256_set1_epi8(1))));
}

template <Level L>
VNRT_AVX2 inline __m256i Second32(__m256i d, __m256i t, __m256i f) {
  if (L == kLevel255) return Step255x32(d, t);
  if (L == kLevel256) return t;
  return Step32(d, t, f, f);
}

VNRT_AVX2 inline __m256i Load32(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
VNRT_AVX2 inline void Store32(uint8_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

template <Level L>
VNRT_AVX2 inline void PlainSpanAvx2(uint8_t* dst, const uint8_t* src, int count, __m256i f, __m128i f16) {
  int i = 0;
  for (; i + 32 <= count; i += 32) Store32(dst + i, Second32<L>(Load32(dst + i), Load32(src + i), f));
  // The tail takes the span's start and the index i, not moved pointers, since it measures against
  // the full count; 8, 16 or 24 bytes can remain.
  if (i < count) PlainTail16<L>(dst, src, count, f16, i);
}

// 32 bytes of mask all zero leave the destination as it is; all 255 make the first step
// step(d, s, 255).
template <Level L>
VNRT_AVX2 inline void MaskedSpanAvx2(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int count, __m256i f,
                                     __m128i f16) {
  const __m256i low = _mm256_set1_epi16(0x00ff), ones = _mm256_set1_epi8(-1);
  int i = 0;
  for (; i + 32 <= count; i += 32) {
    const __m256i m = Load32(mask + i);
    __m256i t;
    // True when the mask has both set and clear bits, the case expected most. The next test then
    // tells all ones from all zero, and all zero falls through without a store.
    if (__builtin_expect(_mm256_testnzc_si256(m, ones), 1)) {
      const __m256i d = Load32(dst + i);
      t = Step32(d, Load32(src + i), _mm256_and_si256(m, low), _mm256_srli_epi16(m, 8));
      Store32(dst + i, Second32<L>(d, t, f));
    } else if (!_mm256_testz_si256(m, m)) {
      const __m256i d = Load32(dst + i);
      Store32(dst + i, Second32<L>(d, Step255x32(d, Load32(src + i)), f));
    }
  }
  if (i < count) MaskedTail16<L>(dst, src, mask, count, f16, i);
}

template <Level L>
VNRT_AVX2 void PlainRowsAvx2(uint8_t* dst, ptrdiff_t dp, const uint8_t* src, ptrdiff_t sp, int count, int rows,
                             int alpha) {
  const __m256i f = _mm256_set1_epi16(int16_t(alpha));
  const __m128i f16 = _mm_set1_epi16(int16_t(alpha));
  for (ptrdiff_t k = 0; k < rows; ++k) PlainSpanAvx2<L>(dst + k * dp, src + k * sp, count, f, f16);
}

// Longest row, in bytes, that still gets the software prefetch below.
constexpr int kPrefetchBytes = 768;

template <Level L>
VNRT_AVX2 void MaskedRowsAvx2(uint8_t* dst, ptrdiff_t dp, const uint8_t* src, ptrdiff_t sp, const uint8_t* mask,
                              ptrdiff_t mp, int count, int rows, int alpha) {
  const __m256i f = _mm256_set1_epi16(int16_t(alpha));
  const __m128i f16 = _mm_set1_epi16(int16_t(alpha));
  // Short rows a picture row apart are asked for three rows ahead: the hardware's own
  // prefetch does not follow them before the piece ends.
  const bool ahead = count <= kPrefetchBytes && rows > 3;
  for (ptrdiff_t k = 0; k < rows; ++k) {
    // The bound keeps the requests inside the picture's last row. Each asks for one 64-byte
    // stretch, the destination for writing, so a 768-byte row makes 12 requests for each of the
    // three pointers.
    if (ahead && k + 3 < rows)
      for (int b = 0; b < count; b += 64) {
        __builtin_prefetch(dst + (k + 3) * dp + b, 1);
        __builtin_prefetch(src + (k + 3) * sp + b, 0);
        __builtin_prefetch(mask + (k + 3) * mp + b, 0);
      }
    MaskedSpanAvx2<L>(dst + k * dp, src + k * sp, mask + k * mp, count, f, f16);
  }
}

// Lerp of the biased blend in 16-bit lanes.
VNRT_AVX2 inline __m256i Lerp32(__m256i x, __m256i y, __m256i f2) {
  return _mm256_add_epi16(x, _mm256_mulhi_epi16(_mm256_slli_epi16(_mm256_sub_epi16(y, x), 7), f2));
}

// As Biased16: the sum saturates before the shift and the result is cut to a byte for Lerp32.
VNRT_AVX2 inline __m256i Biased32(__m256i x, __m256i y, __m256i m) {
  const __m256i low = _mm256_set1_epi16(0x00ff);
  __m256i p = _mm256_adds_epu16(_mm256_mullo_epi16(_mm256_sub_epi16(y, x), m), _mm256_set1_epi16(96));
  return _mm256_and_si256(_mm256_add_epi16(x, _mm256_srli_epi16(p, 8)), low);
}

// The 256-bit unpack and pack both work inside each 128-bit half, so the bytes come back in their
// own order with no permute.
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

// Handles whole 32-byte blocks and returns where it stopped. Of 56 bytes it does 32, BiasedSse2
// the next 16 and the caller's byte loop the last 8.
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

// The flag can only turn AVX2 off: allowing it on a CPU without it still gives false. It is read
// on each blend call, so a change counts from the next one.
bool UseAvx2() { return g_allow_avx2 && HasAvx2(); }

template <Level L>
void PlainRows(uint8_t* dst, ptrdiff_t dp, const uint8_t* src, ptrdiff_t sp, int count, int rows, int alpha) {
  if (UseAvx2())
    PlainRowsAvx2<L>(dst, dp, src, sp, count, rows, alpha);
  else
    PlainRowsSse2<L>(dst, dp, src, sp, count, rows, alpha);
}

template <Level L>
void MaskedRows(uint8_t* dst, ptrdiff_t dp, const uint8_t* src, ptrdiff_t sp, const uint8_t* mask, ptrdiff_t mp,
                int count, int rows, int alpha) {
  if (UseAvx2())
    MaskedRowsAvx2<L>(dst, dp, src, sp, mask, mp, count, rows, alpha);
  else
    MaskedRowsSse2<L>(dst, dp, src, sp, mask, mp, count, rows, alpha);
}

}  // namespace

void SetBlendAvx2Allowed(bool allowed) { g_allow_avx2 = allowed; }

int BlendRowsPlain(uint8_t* dst, ptrdiff_t dst_pitch, const uint8_t* src, ptrdiff_t src_pitch, int count, int rows,
                   int alpha) {
  int r = 0;
  if (Refused(count, &r)) return r;
  if (alpha == 0 || rows <= 0) return 0;
  switch (LevelOf(alpha)) {
    case kLevel256:
      // A full step is a plain copy. memmove allows the source and destination to overlap within a
      // row; rows are still copied in order from row 0.
      for (ptrdiff_t k = 0; k < rows; ++k) std::memmove(dst + k * dst_pitch, src + k * src_pitch, size_t(count));
      break;
    case kLevel255:
      PlainRows<kLevel255>(dst, dst_pitch, src, src_pitch, count, rows, alpha);
      break;
    case kLevelAny:
      PlainRows<kLevelAny>(dst, dst_pitch, src, src_pitch, count, rows, alpha);
      break;
  }
  return 0;
}

int BlendRowsMasked(uint8_t* dst, ptrdiff_t dst_pitch, const uint8_t* src, ptrdiff_t src_pitch, const uint8_t* mask,
                    ptrdiff_t mask_pitch, int count, int rows, int alpha) {
  int r = 0;
  if (Refused(count, &r)) return r;
  if (alpha == 0 || rows <= 0) return 0;
  switch (LevelOf(alpha)) {
    case kLevel255:
      MaskedRows<kLevel255>(dst, dst_pitch, src, src_pitch, mask, mask_pitch, count, rows, alpha);
      break;
    // Alpha 256 is no plain copy here: the mask step still runs, and only the second step drops
    // out.
    case kLevel256:
      MaskedRows<kLevel256>(dst, dst_pitch, src, src_pitch, mask, mask_pitch, count, rows, alpha);
      break;
    case kLevelAny:
      MaskedRows<kLevelAny>(dst, dst_pitch, src, src_pitch, mask, mask_pitch, count, rows, alpha);
      break;
  }
  return 0;
}

int BlendSpan(uint8_t* dst, const uint8_t* src, int count, int alpha) {
  // Row 0 is the only row, so the pitches are multiplied by 0 and their value does not matter.
  return BlendRowsPlain(dst, 0, src, 0, count, 1, alpha);
}

int BlendSpanMasked(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int count, int alpha) {
  return BlendRowsMasked(dst, 0, src, 0, mask, 0, count, 1, alpha);
}

int BlendSpanMaskedBiased(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int count, int alpha) {
  int r = 0;
  if (Refused(count, &r)) return r;
  // Alpha 0 has no early return here; the lerp then adds 0 and writes the destination's own bytes
  // back.
  int i = UseAvx2() ? BiasedAvx2(dst, src, mask, count, alpha) : 0;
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
  // The inner step's result is the target of the outer one. With d = 100, s = 200, mask 128 and
  // alpha 128 the inner step gives 150 and the outer 125; with both at 255 they give 199 and then
  // 198.
  for (int i = 0; i < count; ++i) dst[i] = BlendStep(dst[i], BlendStep(dst[i], src[i], mask[i]), alpha);
  return 0;
}

int BlendSpanMaskedBiasedReference(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int count, int alpha) {
  int r = 0;
  if (Refused(count, &r)) return r;
  for (int i = 0; i < count; ++i) dst[i] = BlendStep(dst[i], BiasedStep(dst[i], src[i], mask[i]), alpha);
  return 0;
}
