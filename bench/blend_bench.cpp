// The three blends over a whole 1024 x 768 frame against memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "core/blend.h"
#include "core/cpu.h"

namespace {
// 1024 * 768 * 3 is 2,359,296 bytes. Every benchmark here handles exactly this many per iteration,
// so the reported byte rates compare directly with memcpy.
constexpr int kBytes = 1024 * 768 * 3;

struct Buffers {
  std::vector<uint8_t> dst, src, mask;
  Buffers() : dst(kBytes), src(kBytes), mask(kBytes) {
    ProbeCpu();
    // The factors 7, 13 and 3 are odd, so after narrowing to 8 bits each buffer cycles through all
    // 256 values, and the masked blends meet every mask value.
    for (int i = 0; i < kBytes; ++i) {
      dst[i] = uint8_t(i * 7);
      src[i] = uint8_t(i * 13 + 5);
      mask[i] = uint8_t(i * 3);
    }
  }
};
// Built on the first call, which each benchmark makes before its timed loop, so the fill and
// ProbeCpu stay out of the timing.
Buffers& Data() {
  static Buffers b;
  return b;
}

void BM_Memcpy(benchmark::State& state) {
  auto& b = Data();
  for (auto _ : state) {
    std::memcpy(b.dst.data(), b.src.data(), kBytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kBytes);
}
void BM_BlendSpan(benchmark::State& state) {
  auto& b = Data();
  for (auto _ : state) {
    // The destination is not refilled, so each pass blends over the result of the one before.
    BlendSpan(b.dst.data(), b.src.data(), kBytes, 128);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kBytes);
}
void BM_BlendSpanMasked(benchmark::State& state) {
  auto& b = Data();
  for (auto _ : state) {
    BlendSpanMasked(b.dst.data(), b.src.data(), b.mask.data(), kBytes, 200);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kBytes);
}
void BM_BlendSpanMaskedBiased(benchmark::State& state) {
  auto& b = Data();
  for (auto _ : state) {
    BlendSpanMaskedBiased(b.dst.data(), b.src.data(), b.mask.data(), kBytes, 256);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kBytes);
}
}  // namespace

BENCHMARK(BM_Memcpy);
BENCHMARK(BM_BlendSpan);
BENCHMARK(BM_BlendSpanMasked);
BENCHMARK(BM_BlendSpanMaskedBiased);
