/*
 * Checks the span and row blending functions in three ways: against fixed results, against their
 * Reference counterparts byte for byte, and against the codes they return when they refuse a call.
 * The comparisons all work alike: two copies of one destination are blended, one by the function
 * under test and one by the reference, and the whole buffers must match, so a stray write beside
 * the span fails too. Two process-wide switches, one for MMX and one for AVX2, choose the path
 * under test. They outlive a test, so each test that changes one sets it back.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/blend.h"
#include "core/cpu.h"

namespace {
// Runs before each test, so an MMX ban left by a test that an ASSERT ended early does not reach
// the next one. The AVX2 switch is not reset here; a test that clears it has to restore it itself.
struct BlendTest : testing::Test {
  void SetUp() override {
    ProbeCpu();
    ForceNoMmxForTest(false);
  }
};

using Plain = int (*)(uint8_t*, const uint8_t*, int, int);
using Masked = int (*)(uint8_t*, const uint8_t*, const uint8_t*, int, int);
}  // namespace

TEST_F(BlendTest, WorkedExamples) {
  // Alpha counts in 256ths, and the quotient is rounded down, also below zero. So 255 over 0 at
  // 255 gives 65025 / 256 = 254, while 0 over 255 at 255 gives -65025 / 256, rounded down to -255,
  // and lands exactly on 0. Only 256 copies exactly.
  struct Case {
    const char* name;
    // The mask scales the weight once more, and 255 is not full weight. For 200 over 0 with mask
    // and alpha 255, 255 * 255 / 256 gives 254, and 200 * 254 / 256 gives 198. Even at alpha 256 a
    // mask of 255 turns 255 over 0 into 254. Plain cases ignore m.
    uint8_t d, s, m;
    int alpha;
    int which;  // 0 plain, 1 masked, 2 biased
    // In the biased case of 99 over 100 with mask 96, the change is only -96 / 256, yet 99 is
    // expected: a small negative product still takes a whole step down instead of vanishing.
    uint8_t want;
  } cases[] = {
      {"255 over 0 at 255 is not a copy", 0, 255, 0, 255, 0, 254},
      {"0 over 255 at 255", 255, 0, 0, 255, 0, 0},
      {"alpha 0 keeps the destination", 77, 200, 0, 0, 0, 77},
      {"alpha 256 is an exact copy", 3, 250, 0, 256, 0, 250},
      {"alpha 256 copies downward too", 250, 3, 0, 256, 0, 3},
      {"masked 200 over 0, mask and alpha 255", 0, 200, 255, 255, 1, 198},
      {"mask 0 keeps the destination", 90, 10, 0, 255, 1, 90},
      {"mask 255 with alpha 256 copies the mask step", 0, 255, 255, 256, 1, 254},
      {"biased rounds a brighter source up", 0, 100, 128, 256, 2, 50},
      {"biased: a darker source by a small product lowers by 1", 100, 99, 96, 256, 2, 99},
      {"biased mask 0 adds nothing", 100, 200, 0, 256, 2, 100},
  };
  for (const Case& c : cases) {
    // Eight bytes is the smallest count the functions accept, and every byte of the span must come
    // out the same.
    uint8_t d[8], s[8], m[8];
    std::fill(d, d + 8, c.d);
    std::fill(s, s + 8, c.s);
    std::fill(m, m + 8, c.m);
    int r = c.which == 0 ? BlendSpan(d, s, 8, c.alpha)
            : c.which == 1 ? BlendSpanMasked(d, s, m, 8, c.alpha)
                           : BlendSpanMaskedBiased(d, s, m, 8, c.alpha);
    EXPECT_EQ(r, 0) << c.name;
    for (uint8_t v : d) EXPECT_EQ(int(v), int(c.want)) << c.name;
  }
}

TEST_F(BlendTest, RefusedCountsWriteNothing) {
  // A count must be a positive multiple of 8. Zero, a negative multiple and counts on either side
  // of 8 must all give -2. The one comparison at the end of the round covers all three calls,
  // since they share d.
  for (int count : {0, 12, -8, 7}) {
    std::vector<uint8_t> d(32, 5), s(32, 200), m(32, 255);
    EXPECT_EQ(BlendSpan(d.data(), s.data(), count, 128), -2) << count;
    EXPECT_EQ(BlendSpanMasked(d.data(), s.data(), m.data(), count, 128), -2) << count;
    EXPECT_EQ(BlendSpanMaskedBiased(d.data(), s.data(), m.data(), count, 128), -2) << count;
    EXPECT_EQ(d, std::vector<uint8_t>(32, 5));
  }
  std::vector<uint8_t> d(16, 5), s(16, 200);
  EXPECT_EQ(BlendSpan(d.data(), s.data(), 8, 128), 0);
  EXPECT_NE(d[7], 5);
  EXPECT_EQ(d[8], 5);  // exactly 8 bytes changed
  // The count is valid here, so the -1 can only come from the missing MMX, and the destination
  // must again stay as it was.
  ForceNoMmxForTest(true);
  std::vector<uint8_t> e(8, 5);
  EXPECT_EQ(BlendSpan(e.data(), s.data(), 8, 128), -1);
  EXPECT_EQ(e, std::vector<uint8_t>(8, 5));
  ForceNoMmxForTest(false);
}

TEST_F(BlendTest, FastPathsMatchTheReferenceOverEveryByteTriple) {
  // Every destination and source byte against a spread of masks and alphas, and
  // unaligned spans of every tail length.
  std::vector<uint8_t> dst, src, mask;
  for (int d = 0; d < 256; ++d)
    for (int s = 0; s < 256; ++s) {
      dst.push_back(uint8_t(d));
      src.push_back(uint8_t(s));
      // Because 13 is odd, each destination value meets all 256 mask values once as s runs through
      // its range; d = 1 and s = 2 give 7 + 26 = 33. That keeps the buffers at 65536 bytes, a
      // multiple of 8 as the count rule demands.
      mask.push_back(uint8_t((d * 7 + s * 13) & 255));
    }
  const int n = int(dst.size());
  for (bool avx2 : {true, false}) {
  SetBlendAvx2Allowed(avx2);
  for (int alpha : {0, 1, 96, 127, 128, 200, 255, 256}) {
    for (int pass = 0; pass < 3; ++pass) {
      std::vector<uint8_t> a = dst, b = dst;
      if (pass == 0) {
        BlendSpan(a.data(), src.data(), n, alpha);
        BlendSpanReference(b.data(), src.data(), n, alpha);
      } else if (pass == 1) {
        BlendSpanMasked(a.data(), src.data(), mask.data(), n, alpha);
        BlendSpanMaskedReference(b.data(), src.data(), mask.data(), n, alpha);
      } else {
        BlendSpanMaskedBiased(a.data(), src.data(), mask.data(), n, alpha);
        BlendSpanMaskedBiasedReference(b.data(), src.data(), mask.data(), n, alpha);
      }
      ASSERT_EQ(a, b) << "blend " << pass << " alpha " << alpha << " avx2 " << avx2;
    }
  }
  }
  SetBlendAvx2Allowed(true);
  // The fixed seed gives the same bytes on every run, so a failure can be repeated.
  std::mt19937 rng(7);
  for (int offset = 1; offset < 8; ++offset) {
    for (int count = 8; count <= 64; count += 8) {
      // The buffers end exactly where the span ends: offset 3 and count 24 make 27 bytes, with the
      // blend on bytes 3 to 26. The bytes before the offset are compared as well and must stay
      // unchanged.
      std::vector<uint8_t> d(count + offset), s(count + offset), m(count + offset);
      for (size_t i = 0; i < d.size(); ++i) d[i] = rng(), s[i] = rng(), m[i] = rng();
      auto a = d, b = d, c = d, e = d;
      BlendSpanMasked(c.data() + offset, s.data() + offset, m.data() + offset, count, 99);
      BlendSpanMaskedReference(e.data() + offset, s.data() + offset, m.data() + offset, count, 99);
      ASSERT_EQ(c, e);
      BlendSpanMaskedBiased(a.data() + offset, s.data() + offset, m.data() + offset, count, 173);
      BlendSpanMaskedBiasedReference(b.data() + offset, s.data() + offset, m.data() + offset, count, 173);
      ASSERT_EQ(a, b);
    }
  }
}

TEST_F(BlendTest, MaskedFastPathsMatchTheReferenceOverEveryByteTriple) {
  // Every destination, source and mask byte together, at the alphas of the character
  // layers (256 is their exact copy) and a spread of others, on both fast paths.
  constexpr int kTriples = 1 << 24;
  std::vector<uint8_t> dst(kTriples), src(kTriples), mask(kTriples);
  // The index itself is the triple: 0x80C810 gives destination 16, source 200 and mask 128. The
  // mask therefore stays constant for 65536 bytes at a time, and masks that vary within a vector
  // step are left to the other tests.
  for (int i = 0; i < kTriples; ++i) {
    dst[i] = uint8_t(i);
    src[i] = uint8_t(i >> 8);
    mask[i] = uint8_t(i >> 16);
  }
  for (bool avx2 : {true, false}) {
    SetBlendAvx2Allowed(avx2);
    for (int alpha : {1, 128, 255, 256}) {
      std::vector<uint8_t> a = dst, b = dst;
      BlendSpanMaskedBiased(a.data(), src.data(), mask.data(), kTriples, alpha);
      BlendSpanMaskedBiasedReference(b.data(), src.data(), mask.data(), kTriples, alpha);
      ASSERT_EQ(a, b) << "biased alpha " << alpha << " avx2 " << avx2;
      a = dst, b = dst;
      BlendSpanMasked(a.data(), src.data(), mask.data(), kTriples, alpha);
      BlendSpanMaskedReference(b.data(), src.data(), mask.data(), kTriples, alpha);
      ASSERT_EQ(a, b) << "masked alpha " << alpha << " avx2 " << avx2;
      // Only a is refilled. b still holds the masked reference result, which the row form must
      // also produce. With a single row the pitches of 0 have no effect.
      a = dst;
      BlendRowsMasked(a.data(), 0, src.data(), 0, mask.data(), 0, kTriples, 1, alpha);
      ASSERT_EQ(a, b) << "masked rows alpha " << alpha << " avx2 " << avx2;
    }
  }
  SetBlendAvx2Allowed(true);
}

TEST_F(BlendTest, MaskedRowsMatchTheReferenceRowByRow) {
  // Rows going up and down and a repeated source row, masks with all-zero runs of every
  // length, counts with a 16-byte and a byte tail, on both fast paths and without MMX.
  constexpr int kPitch = 200, kRows = 6;
  std::mt19937 rng(11);
  std::vector<uint8_t> dst(kPitch * kRows), src(kPitch * kRows), mask(kPitch * kRows);
  for (size_t i = 0; i < dst.size(); ++i) {
    dst[i] = rng(), src[i] = rng();
    // Zero runs are 40 bytes long and come every 120, while a row is 200 bytes, so they shift from
    // row to row: they start at columns 0 and 120 in row 0, at 40 and 160 in row 1, and at 80 in
    // row 2.
    mask[i] = (i / 40) % 3 == 0 ? 0 : uint8_t(rng());
  }
  for (int no_mmx : {0, 1})
    for (bool avx2 : {true, false})
      for (int count : {8, 32, 96, 104, 184}) {
        SetBlendAvx2Allowed(avx2);
        ForceNoMmxForTest(no_mmx != 0);
        std::vector<uint8_t> a = dst, b = dst;
        // The destination starts at the last row and moves up, the source pitch of 0 reuses one
        // row, and the mask moves down. The different offsets of 3 and 5 keep source and mask from
        // sharing an alignment.
        const int result = BlendRowsMasked(a.data() + kPitch * (kRows - 1), -kPitch, src.data() + 3, 0, mask.data() + 5,
                                           kPitch, count, kRows, 255);
        // Without MMX the reference is not run, so b remains the original and the comparison shows
        // that the refused call wrote nothing.
        for (int k = 0; k < kRows && !no_mmx; ++k)
          BlendSpanMaskedReference(b.data() + kPitch * (kRows - 1 - k), src.data() + 3, mask.data() + 5 + kPitch * k,
                                   count, 255);
        EXPECT_EQ(result, no_mmx ? -1 : 0);
        ASSERT_EQ(a, b) << "count " << count << " avx2 " << avx2 << " no mmx " << no_mmx;
      }
  ForceNoMmxForTest(false);
  SetBlendAvx2Allowed(true);
  std::vector<uint8_t> d(16, 5);
  EXPECT_EQ(BlendRowsMasked(d.data(), 0, d.data(), 0, d.data(), 0, 12, 1, 255), -2);
}

TEST_F(BlendTest, UniformMaskRunsAndLevelFormsMatchTheReference) {
  // Masks of zeros, of 255, mixed, and runs of each that start and end inside a 32-byte
  // step; spans starting off alignment and of widths with 16- and 8-byte tails; the
  // levels with their own forms and their neighbours; rows going up with a repeated
  // source row; both fast paths.
  struct MaskCase {
    const char* name;
    int kind;  // 0 zeros, 1 full, 2 mixed, 3 alternating runs of zeros and 255, 4 runs of zeros and mixed
  } masks[] = {{"zeros", 0}, {"full", 1}, {"mixed", 2}, {"zero and full runs", 3}, {"zero and mixed runs", 4}};
  constexpr int kPitch = 400, kRows = 3;
  std::mt19937 rng(5);
  std::vector<uint8_t> dst(kPitch * kRows), src(kPitch * kRows), mask(kPitch * kRows);
  for (size_t i = 0; i < dst.size(); ++i) dst[i] = rng(), src[i] = rng();
  for (const MaskCase& mc : masks) {
    for (size_t i = 0; i < mask.size(); ++i) {
      // Runs of 37 bytes drift against a 32-byte step: the edges at 37, 74 and 111 fall 5, 10 and
      // 15 bytes into one.
      const bool run = (i / 37) % 2 == 0;
      mask[i] = mc.kind == 0   ? 0
                : mc.kind == 1 ? 255
                : mc.kind == 2 ? uint8_t(rng())
                : mc.kind == 3 ? (run ? 0 : 255)
                               : (run ? 0 : uint8_t(rng()));
    }
    for (bool avx2 : {true, false}) {
      SetBlendAvx2Allowed(avx2);
      for (int alpha : {0, 1, 128, 254, 255, 256})
        for (int start : {0, 1, 3, 17})
          for (int count : {8, 16, 24, 32, 40, 56, 64, 96, 104, 240, 344}) {
            const std::string what = std::string(mc.name) + " alpha " + std::to_string(alpha) + " start " +
                                     std::to_string(start) + " count " + std::to_string(count) + " avx2 " +
                                     std::to_string(avx2);
            std::vector<uint8_t> a = dst, b = dst;
            ASSERT_EQ(BlendSpanMasked(a.data() + start, src.data() + start, mask.data() + start, count, alpha), 0);
            BlendSpanMaskedReference(b.data() + start, src.data() + start, mask.data() + start, count, alpha);
            ASSERT_EQ(a, b) << "masked span, " << what;
            a = dst, b = dst;
            ASSERT_EQ(BlendSpan(a.data() + start, src.data() + start, count, alpha), 0);
            BlendSpanReference(b.data() + start, src.data() + start, count, alpha);
            ASSERT_EQ(a, b) << "plain span, " << what;
            a = dst, b = dst;
            uint8_t* top = a.data() + kPitch * (kRows - 1) + start;
            ASSERT_EQ(BlendRowsMasked(top, -kPitch, src.data() + start, 0, mask.data() + start, kPitch, count, kRows,
                                      alpha),
                      0);
            // Mask row k belongs to destination row kRows - 1 - k, so mask row 0 goes to the row
            // at byte 800 and mask row 2 to the first. The source does not advance.
            for (int k = 0; k < kRows; ++k)
              BlendSpanMaskedReference(b.data() + kPitch * (kRows - 1 - k) + start, src.data() + start,
                                       mask.data() + start + kPitch * k, count, alpha);
            ASSERT_EQ(a, b) << "masked rows, " << what;
            a = dst, b = dst;
            // Here both pitches are positive, so unlike the masked call above, each destination
            // row takes the source row of the same number.
            ASSERT_EQ(BlendRowsPlain(a.data() + start, kPitch, src.data() + start, kPitch, count, kRows, alpha), 0);
            for (int k = 0; k < kRows; ++k)
              BlendSpanReference(b.data() + kPitch * k + start, src.data() + kPitch * k + start, count, alpha);
            ASSERT_EQ(a, b) << "plain rows, " << what;
          }
    }
  }
  SetBlendAvx2Allowed(true);
  // The plain row form keeps the same refusal codes as the spans: -2 for a count that is not a
  // multiple of 8, and -1 for a valid count without MMX.
  std::vector<uint8_t> d(16, 5);
  EXPECT_EQ(BlendRowsPlain(d.data(), 0, d.data(), 0, 12, 1, 255), -2);
  ForceNoMmxForTest(true);
  EXPECT_EQ(BlendRowsPlain(d.data(), 0, d.data(), 0, 8, 1, 255), -1);
  ForceNoMmxForTest(false);
  EXPECT_EQ(d, std::vector<uint8_t>(16, 5));
}
