// The run-length decoders against the per-byte reference, into destinations of exact size.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/group_rle.h"

namespace {
bool Same(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, size_t n) {
  return n == 0 || std::memcmp(a.data(), b.data(), n) == 0;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // Little-endian count held to 14 bits, which bounds the buffers at 16383 pixels: bytes 0x34 0xC1
  // give 0x134, or 308.
  const size_t pixels = size_t(data[0]) | size_t(data[1] & 0x3f) << 8;
  const uint8_t* src = data + 2;
  const size_t n = size - 2;
  // Exact-size copies, so that a read past the data is caught.
  std::vector<uint8_t> in(src, src + n);
  const uint8_t* s = in.empty() ? nullptr : in.data();
  {
    // Both buffers start with the same filler, and only the pixels reported as decoded are
    // compared, so a stream that ends early is judged on its count and on what came before.
    std::vector<uint8_t> fast(pixels * 3, 0xaa), ref(pixels * 3, 0xaa);
    const size_t a = DecodeGroupRle3(s, n, fast.data(), pixels);
    const size_t b = DecodeGroupRleReference(s, n, 3, ref.data(), nullptr, pixels);
    if (a != b || !Same(fast, ref, a * 3)) std::abort();
    std::vector<uint8_t> from_file(pixels * 3, 0xaa);
    // fmemopen may refuse a size of zero, so the file variant runs only when there are bytes to
    // read.
    if (n) {
      FILE* f = fmemopen(in.data(), n, "rb");
      const size_t c = DecodeGroupRle3FromFile(f, from_file.data(), pixels);
      std::fclose(f);
      if (c != b || !Same(from_file, ref, c * 3)) std::abort();
    }
  }
  {
    // The mask takes three bytes per pixel like the colour, so both planes are compared over the
    // same length.
    std::vector<uint8_t> colour(pixels * 3, 0xaa), mask(pixels * 3, 0xaa);
    std::vector<uint8_t> ref_colour(pixels * 3, 0xaa), ref_mask(pixels * 3, 0xaa);
    const size_t a = DecodeGroupRle4(s, n, colour.data(), mask.data(), pixels);
    const size_t b = DecodeGroupRleReference(s, n, 4, ref_colour.data(), ref_mask.data(), pixels);
    if (a != b || !Same(colour, ref_colour, a * 3) || !Same(mask, ref_mask, a * 3))
      std::abort();
  }
  return 0;
}
