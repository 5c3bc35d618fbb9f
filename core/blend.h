// The three span blends. Spans are byte runs whose count is a non-zero multiple of 8;
// alpha is 0..256 (256 is an exact copy). Results: 0 done, -1 no MMX, -2 bad count.
#pragma once
#include <cstddef>
#include <cstdint>

int BlendSpan(uint8_t* dst, const uint8_t* src, int count, int alpha);
int BlendSpanMasked(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int count, int alpha);
int BlendSpanMaskedBiased(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int count, int alpha);

// BlendSpanMasked over `rows` rows, row k at dst + k x dst_pitch, src + k x src_pitch and
// mask + k x mask_pitch (pitches in bytes, any sign, 0 repeats a row). Runs whose mask is
// all zero are skipped: the blend leaves them as they are.
int BlendRowsMasked(uint8_t* dst, ptrdiff_t dst_pitch, const uint8_t* src, ptrdiff_t src_pitch, const uint8_t* mask,
                    ptrdiff_t mask_pitch, int count, int rows, int alpha);
// BlendSpan over `rows` rows in the same way.
int BlendRowsPlain(uint8_t* dst, ptrdiff_t dst_pitch, const uint8_t* src, ptrdiff_t src_pitch, int count, int rows,
                   int alpha);

// Plain per-byte references of the same arithmetic (tests and benchmarks).
int BlendSpanReference(uint8_t* dst, const uint8_t* src, int count, int alpha);
int BlendSpanMaskedReference(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int count, int alpha);
int BlendSpanMaskedBiasedReference(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int count, int alpha);

// Test hook: false keeps the blends on their 16-byte path.
void SetBlendAvx2Allowed(bool allowed);

// step(x, y, f) of the blends: x + ((y - x) * f wrapped to 16 bits) >> 8, wrapped to a byte.
inline uint8_t BlendStep(uint8_t x, uint8_t y, int f) {
  uint16_t p = uint16_t((int(y) - int(x)) * f);
  return uint8_t(x + (p >> 8));
}
