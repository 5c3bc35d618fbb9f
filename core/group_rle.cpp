#include "core/group_rle.h"

#include <cstring>

namespace {
// A run of `count` pixels of 3 bytes at `d`. With `spill`, the byte after the run may be
// written too (the caller knows the next pixel overwrites it). `p` has 4 readable bytes.
inline void FillRun3(uint8_t* d, const uint8_t* p, size_t count, bool spill) {
  if (count <= 8) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    for (size_t i = 1; i < count; ++i) {
      std::memcpy(d, &v, 4);
      d += 3;
    }
    if (spill) std::memcpy(d, &v, 4);
    else std::memcpy(d, p, 3);
    return;
  }
  uint8_t pattern[48];
  for (int i = 0; i < 16; ++i) std::memcpy(pattern + 3 * i, p, 3);
  size_t bytes = count * 3;
  while (bytes >= 48) {
    std::memcpy(d, pattern, 48);
    d += 48;
    bytes -= 48;
  }
  std::memcpy(d, pattern, bytes);
}

inline void FillRun4(uint8_t* colour, uint8_t* mask, const uint8_t* p, size_t count) {
  for (size_t i = 0; i < count; ++i) std::memcpy(colour + 3 * i, p, 3);
  std::memset(mask, p[3], count * 3);
}

struct SpanSource {
  const uint8_t* p;
  const uint8_t* end;
  bool Get(uint8_t* out, size_t n) {
    if (size_t(end - p) < n) return false;
    std::memcpy(out, p, n);
    p += n;
    return true;
  }
};

struct FileSource {
  std::FILE* f;
  bool Get(uint8_t* out, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      int c = std::getc(f);
      if (c == EOF) return false;
      out[i] = uint8_t(c);
    }
    return true;
  }
};

// The plain decoder: a run is written only when its pixel (and its count) are complete.
template <class Source>
size_t DecodeRuns(Source& src, int pixel_bytes, uint8_t* colour, uint8_t* mask, size_t pixels) {
  size_t written = 0;
  while (written < pixels) {
    uint8_t flags;
    if (!src.Get(&flags, 1)) break;
    for (int bit = 0; bit < 8 && written < pixels; ++bit) {
      uint8_t px[4];
      if (!src.Get(px, size_t(pixel_bytes))) return written;
      size_t count = 1;
      if (flags >> bit & 1) {
        uint8_t n[2];
        if (!src.Get(n, 2)) return written;
        count = (size_t(n[0]) << 8 | n[1]) + 1;
      }
      for (size_t c = 0; c < count && written < pixels; ++c, ++written) {
        uint8_t* out = colour + written * 3;
        out[0] = px[0];
        out[1] = px[1];
        out[2] = px[2];
        if (pixel_bytes == 4) {
          uint8_t* m = mask + written * 3;
          m[0] = m[1] = m[2] = px[3];
        }
      }
    }
  }
  return written;
}
}  // namespace

size_t DecodeGroupRle3(const uint8_t* src, size_t src_size, uint8_t* dst, size_t pixels) {
  // Whole groups while the source holds the largest one and a 24-byte read beyond it.
  constexpr size_t kFastSource = 1 + 8 * 5 + 24;
  const uint8_t* s = src;
  const uint8_t* const s_end = src + src_size;
  uint8_t* d = dst;
  uint8_t* const d_end = dst + pixels * 3;
  while (size_t(s_end - s) >= kFastSource && d != d_end) {
    unsigned flags = *s++;
    if (flags == 0 && size_t(d_end - d) >= 24) {
      std::memcpy(d, s, 24);
      d += 24;
      s += 24;
      continue;
    }
    int k = 0;
    for (;;) {
      // Runs without a count are stored back to back: copy them at once (the copy may
      // run past them; later runs overwrite that, and it never leaves the picture).
      const int next = flags ? __builtin_ctz(flags) : 8;
      const size_t singles = size_t(next - k);
      if (size_t(d_end - d) >= 24) {
        std::memcpy(d, s, 24);
        d += 3 * singles;
        s += 3 * singles;
      } else {
        const size_t room = size_t(d_end - d) / 3;
        if (singles >= room) {
          std::memcpy(d, s, room * 3);
          return pixels;
        }
        std::memcpy(d, s, singles * 3);
        d += 3 * singles;
        s += 3 * singles;
      }
      if (next == 8) break;
      flags &= flags - 1;
      k = next + 1;
      const uint8_t* p = s;
      const size_t count = (size_t(s[3]) << 8 | s[4]) + 1;
      s += 5;
      if (count <= 10 && size_t(d_end - d) >= 32) {
        // Ten pixels of the run's pattern in two 16-byte stores (15 is a whole number of pixels).
        const uint64_t px = uint64_t(p[0]) | uint64_t(p[1]) << 8 | uint64_t(p[2]) << 16;
        const uint64_t lo = px | px << 24 | px << 48;
        const uint64_t hi = px >> 16 | px << 8 | px << 32 | px << 56;
        uint8_t pattern[16];
        std::memcpy(pattern, &lo, 8);
        std::memcpy(pattern + 8, &hi, 8);
        std::memcpy(d, pattern, 16);
        std::memcpy(d + 15, pattern, 16);
        d += 3 * count;
      } else {
        const size_t room = size_t(d_end - d) / 3;
        if (count >= room) {
          FillRun3(d, p, room, false);
          return pixels;
        }
        FillRun3(d, p, count, false);
        d += count * 3;
      }
      if (d == d_end) return pixels;
    }
  }
  SpanSource rest{s, s_end};
  const size_t done = size_t(d - dst) / 3;
  return done + DecodeRuns(rest, 3, d, nullptr, pixels - done);
}

size_t DecodeGroupRle4(const uint8_t* src, size_t src_size, uint8_t* colour, uint8_t* mask, size_t pixels) {
  const uint8_t* s = src;
  const uint8_t* const s_end = src + src_size;
  size_t written = 0;
  while (size_t(s_end - s) >= kMaxGroupRleGroupBytes && written < pixels) {
    unsigned flags = *s++;
    for (int k = 0; k < 8; ++k, flags >>= 1) {
      const uint8_t* p = s;
      s += 4;
      size_t count = 1;
      if (flags & 1) {
        count = (size_t(s[0]) << 8 | s[1]) + 1;
        s += 2;
      }
      const size_t room = pixels - written;
      if (count >= room) {
        FillRun4(colour + written * 3, mask + written * 3, p, room);
        return pixels;
      }
      FillRun4(colour + written * 3, mask + written * 3, p, count);
      written += count;
    }
  }
  SpanSource rest{s, s_end};
  return written + DecodeRuns(rest, 4, colour + written * 3, mask + written * 3, pixels - written);
}

size_t DecodeGroupRle3FromFile(std::FILE* file, uint8_t* dst, size_t pixels) {
  FileSource source{file};
  return DecodeRuns(source, 3, dst, nullptr, pixels);
}

size_t DecodeGroupRleReference(const uint8_t* src, size_t src_size, int pixel_bytes, uint8_t* colour,
                               uint8_t* mask, size_t pixels) {
  if (pixel_bytes != 3 && pixel_bytes != 4) return 0;
  SpanSource source{src, src + src_size};
  return DecodeRuns(source, pixel_bytes, colour, mask, pixels);
}
