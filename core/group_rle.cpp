#include "core/group_rle.h"

#include <emmintrin.h>
#include <immintrin.h>

#include <array>
#include <bit>
#include <cstring>

namespace {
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

namespace {
inline uint32_t Load24(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16; }
inline uint32_t Load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
inline size_t Count(const uint8_t* p) { return (size_t(p[0]) << 8 | p[1]) + 1; }

// Sixteen bytes of a 3-byte pixel repeated from its first byte (15 is five whole pixels).
inline __m128i Pattern16(uint32_t px) {
  const uint64_t lo = uint64_t(px & 0xffffff) * 0x0001000001000001ull;
  const uint64_t t = lo >> 16;
  return _mm_set_epi64x(int64_t(t | t << 48), int64_t(lo));
}

// `bytes` (a multiple of 3) of the pattern at `d`, in 16-byte stores and 48-byte blocks;
// up to 47 bytes past them may be written.
inline void FillWide3(uint8_t* d, __m128i a, size_t bytes) {
  if (bytes <= 16) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), a);
    return;
  }
  if (bytes <= 31) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), a);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 15), a);
    return;
  }
  // The pattern at offsets 16 and 32 is the first one moved on by one and two bytes.
  const __m128i b = _mm_or_si128(_mm_srli_si128(a, 1), _mm_slli_si128(a, 14));
  const __m128i c = _mm_or_si128(_mm_srli_si128(a, 2), _mm_slli_si128(a, 13));
  uint8_t* const end = d + bytes;
  do {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), a);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 16), b);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 32), c);
    d += 48;
  } while (d < end);
}

// Exactly `bytes` of the pattern at `d`.
inline void FillExact3(uint8_t* d, __m128i a, size_t bytes) {
  while (bytes >= 48) {
    FillWide3(d, a, 48);
    d += 48;
    bytes -= 48;
  }
  alignas(16) uint8_t pattern[48];
  FillWide3(pattern, a, 48);
  std::memcpy(d, pattern, bytes);
}

// The mask bytes of `bytes` pixel bytes of one alpha; up to 15 bytes past them may be written.
inline void FillWideMask(uint8_t* m, uint8_t alpha, size_t bytes) {
  const __m128i v = _mm_set1_epi8(char(alpha));
  uint8_t* const end = m + bytes;
  do {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(m), v);
    m += 16;
  } while (m < end);
}

// Slack past a run that the wide fills may write.
constexpr size_t kFillSlack = 48;

// One run with the picture's end checked; false when the picture is full.
inline bool PutRun3(uint8_t*& d, uint8_t* d_end, uint32_t px, size_t count) {
  const __m128i a = Pattern16(px);
  const size_t bytes = count * 3, room = size_t(d_end - d);
  if (room >= bytes + kFillSlack) {
    FillWide3(d, a, bytes);
  } else if (bytes >= room) {
    FillExact3(d, a, room);
    d = d_end;
    return false;
  } else {
    FillExact3(d, a, bytes);
  }
  d += bytes;
  return true;
}

// The bytes of a group with 3-byte pixels, by its flag.
constexpr auto kGroupBytes3 = [] {
  std::array<uint8_t, 256> t{};
  for (int f = 0; f < 256; ++f) t[size_t(f)] = uint8_t(1 + 8 * 3 + 2 * std::popcount(unsigned(f)));
  return t;
}();
}  // namespace

size_t DecodeGroupRle3Plain(const uint8_t* src, size_t src_size, uint8_t* dst, size_t pixels) {
  const uint8_t* s = src;
  const uint8_t* const s_end = src + src_size;
  uint8_t* d = dst;
  uint8_t* const d_end = dst + pixels * 3;
  while (d != d_end && s != s_end) {
    const unsigned flags = *s;
    if (size_t(s_end - s) < size_t(kGroupBytes3[flags]) + 8) {
      // Near the end of the data: every pixel and count is checked before it is used.
      ++s;
      for (int k = 0; k < 8; ++k) {
        if (size_t(s_end - s) < 3) return size_t(d - dst) / 3;
        const uint8_t* p = s;
        s += 3;
        size_t count = 1;
        if (flags >> k & 1) {
          if (size_t(s_end - s) < 2) return size_t(d - dst) / 3;
          count = Count(s);
          s += 2;
        }
        if (!PutRun3(d, d_end, Load24(p), count)) return pixels;
      }
      continue;
    }
    ++s;
    if (flags == 0 && size_t(d_end - d) >= 24) {
      std::memcpy(d, s, 24);
      d += 24;
      s += 24;
      continue;
    }
    if (kGroupBytes3[flags] <= 25 + 2 * 2 && size_t(s_end - s) >= size_t(kGroupBytes3[flags]) + 24) {
      // At most two runs with a count: the single pixels stored back to back are copied at
      // once (24 bytes, which may run past them; what follows overwrites that).
      unsigned rest = flags;
      int k = 0;
      for (;;) {
        const int next = rest ? __builtin_ctz(rest) : 8;
        const size_t bytes = size_t(next - k) * 3;
        if (size_t(d_end - d) >= 24) {
          std::memcpy(d, s, 24);
        } else {
          const size_t room = size_t(d_end - d);
          if (bytes >= room) {
            std::memcpy(d, s, room);
            return pixels;
          }
          std::memcpy(d, s, bytes);
        }
        d += bytes;
        s += bytes;
        if (next == 8) break;
        rest &= rest - 1;
        k = next + 1;
        if (!PutRun3(d, d_end, Load32(s), Count(s + 3))) return pixels;
        s += 5;
      }
      continue;
    }
    // The whole group and 8 bytes past it are there: each run reads 8 bytes at its pixel.
#pragma GCC unroll 8
    for (int k = 0; k < 8; ++k) {
      uint64_t v;
      std::memcpy(&v, s, 8);
      const unsigned counted = flags >> k & 1;
      // Without a branch: the flag bits of a picture follow no pattern.
      const size_t count = 1 + (size_t(__builtin_bswap16(uint16_t(v >> 24))) & (0 - size_t(counted)));
      s += 3 + 2 * counted;
      if (count <= 5 && size_t(d_end - d) >= 16) {
        // Up to five pixels: the pattern's 16 bytes in two stores.
        const uint64_t lo = (v & 0xffffff) * 0x0001000001000001ull;
        const uint64_t t = lo >> 16;
        const uint64_t hi = t | t << 48;
        std::memcpy(d, &lo, 8);
        std::memcpy(d + 8, &hi, 8);
        d += 3 * count;
      } else if (!PutRun3(d, d_end, uint32_t(v), count)) {
        return pixels;
      }
    }
  }
  return size_t(d - dst) / 3;
}

namespace {
// The wide decoder's view of a group: the window starts at the first pixel.
struct alignas(32) WideGroup {
  uint8_t count_index[16];  // by run, the low byte of its count; then the high bytes
  uint8_t pixel_at[8];      // by run, where its pixel starts
  uint16_t count_lanes;     // the bytes of count_index of the runs with a count
};
constexpr auto kWideGroups = [] {
  std::array<WideGroup, 256> t{};
  for (int f = 0; f < 256; ++f) {
    int at = 0;
    for (int k = 0; k < 8; ++k) {
      t[size_t(f)].pixel_at[k] = uint8_t(at);
      at += 3;
      if (f >> k & 1) {
        t[size_t(f)].count_index[k] = uint8_t(at + 1);
        t[size_t(f)].count_index[8 + k] = uint8_t(at);
        t[size_t(f)].count_lanes = uint16_t(t[size_t(f)].count_lanes | 0x101u << k);
        at += 2;
      }
    }
  }
  return t;
}();

// 64-byte lane tables: lane b of block `Base` holds its pixel ((Base + b) / 3), its
// byte in the pixel ((Base + b) % 3) or its run slot's run (b / 8).
enum LaneOf { kLanePixel, kLaneByte, kLaneRun };
template <int Base, LaneOf Of>
constexpr auto ByteTable = [] {
  std::array<uint8_t, 64> t{};
  for (int b = 0; b < 64; ++b)
    t[size_t(b)] = uint8_t(Of == kLanePixel ? (Base + b) / 3 : Of == kLaneByte ? (Base + b) % 3 : b / 8);
  return t;
}();

// The compiler's own wide intrinsics start from undefined registers that it then warns of.
#pragma GCC diagnostic push
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#define VNRT_WIDE __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2,bmi,bmi2,popcnt")))

VNRT_WIDE inline __m512i LoadTable(const std::array<uint8_t, 64>& t) { return _mm512_loadu_si512(t.data()); }

// `bytes` of the run of one pixel (its three bytes at `p`, a fourth readable): exactly
// those, or when `over` up to 191 bytes past them.
VNRT_WIDE inline void FillRunWide(uint8_t* d, const uint8_t* p, size_t bytes, bool over) {
  const __m512i v = _mm512_set1_epi32(int(Load32(p)));
  const __m512i a = _mm512_permutexvar_epi8(LoadTable(ByteTable<0, kLaneByte>), v);
  if (over && bytes <= 64) {
    _mm512_storeu_si512(d, a);
    return;
  }
  if (bytes <= 64) {
    _mm512_mask_storeu_epi8(d, _bzhi_u64(~0ull, unsigned(bytes)), a);
    return;
  }
  const __m512i b = _mm512_permutexvar_epi8(LoadTable(ByteTable<64, kLaneByte>), v);
  const __m512i c = _mm512_permutexvar_epi8(LoadTable(ByteTable<128, kLaneByte>), v);
  for (; bytes >= 192; bytes -= 192, d += 192) {
    _mm512_storeu_si512(d, a);
    _mm512_storeu_si512(d + 64, b);
    _mm512_storeu_si512(d + 128, c);
  }
  const __mmask64 all = ~0ull;
  _mm512_mask_storeu_epi8(d, bytes >= 64 ? all : _bzhi_u64(all, unsigned(bytes)), a);
  if (bytes > 64) _mm512_mask_storeu_epi8(d + 64, bytes >= 128 ? all : _bzhi_u64(all, unsigned(bytes - 64)), b);
  if (bytes > 128) _mm512_mask_storeu_epi8(d + 128, _bzhi_u64(all, unsigned(bytes - 128)), c);
}

// The slots of a group of runs of at most 8 pixels (`n` its counts): slot i of run k
// (lane 8k + i) is kept when i < its count, and the kept slots packed together give each
// pixel's place in the group's window. `total` is the group's pixels.
VNRT_WIDE inline __m512i PixelPlaces(const WideGroup& g, __m128i n, __m512i runs, unsigned& total) {
  const __m128i kept = _mm_setr_epi8(1, 3, 7, 15, 31, 63, 127, -1, 0, 0, 0, 0, 0, 0, 0, 0);
  const uint64_t slots = uint64_t(_mm_cvtsi128_si64(_mm_shuffle_epi8(kept, n)));
  total = unsigned(__builtin_popcountll(slots));
  const __m512i slot_at = _mm512_shuffle_epi8(
      _mm512_broadcastq_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(g.pixel_at))), runs);
  return _mm512_maskz_compress_epi8(slots, slot_at);
}

// Whole groups while 65 bytes of data and 192 bytes of picture remain (pictures under 192
// pixels go to the plain decoder whole); the plain decoder does the rest. A group whose
// runs are at most 8 pixels long is built in registers: each pixel's place by
// PixelPlaces, its bytes by a permute of the window for each 64 bytes of output. From the
// third group in a row of one flag and counts, those permutes' indices are built once
// and each group is its permutes alone. Runs up to 21 pixels are one store each where 576
// bytes of picture remain; longer ones are filled 64 bytes a store.
VNRT_WIDE size_t DecodeGroupRle3Wide(const uint8_t* src, size_t src_size, uint8_t* dst, size_t pixels) {
  const uint8_t* s = src;
  const uint8_t* const s_end = src + src_size;
  uint8_t* d = dst;
  uint8_t* const d_end = dst + pixels * 3;
  const __m512i runs = LoadTable(ByteTable<0, kLaneRun>);
  const __m512i div0 = LoadTable(ByteTable<0, kLanePixel>), div1 = LoadTable(ByteTable<64, kLanePixel>),
                div2 = LoadTable(ByteTable<128, kLanePixel>);
  const __m512i mod0 = LoadTable(ByteTable<0, kLaneByte>), mod1 = LoadTable(ByteTable<64, kLaneByte>),
                mod2 = LoadTable(ByteTable<128, kLaneByte>);
  const __m128i over_8 = _mm_set_epi64x(-1, int64_t(0xf8f8f8f8f8f8f8f8ull));
  const __m128i up_to_21 = _mm_set_epi64x(0, int64_t(0x1414141414141414ull));  // counts of 20, high bytes 0
  if (src_size < 65 || pixels * 3 < 576) return DecodeGroupRle3Plain(src, src_size, dst, pixels);
  // The last places where a whole group's window and output fit.
  const uint8_t* const s_last = s_end - 65;
  uint8_t* const d_last = d_end - 192;
  uint8_t* const d_last_medium = d_end - 576;
  unsigned next = *s, last_flags = 256, same = 0;
  __m128i last_n = _mm_setzero_si128();
  while (s <= s_last && d <= d_last) {
    const unsigned flags = next;
    if (flags == 0) {
      const __m256i single = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 1));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), single);
      s += 25;
      d += 24;
      next = *s;
      continue;
    }
    const unsigned counted = unsigned(__builtin_popcount(flags));
    const unsigned step = 25 + 2 * counted;
    const WideGroup& g = kWideGroups[flags];
    const __m512i win = _mm512_loadu_si512(s + 1);
    const __m512i count_index =
        _mm512_zextsi128_si512(_mm_load_si128(reinterpret_cast<const __m128i*>(g.count_index)));
    // The counts' low bytes by run, then their high bytes; 0 for a run without a count.
    const __m128i n = _mm512_castsi512_si128(_mm512_maskz_permutexvar_epi8(g.count_lanes, count_index, win));
    same = flags == last_flags ? same + 1 : 0;
    last_flags = flags;
    const bool repeats = same >= 2 && _mm_cmpeq_epi8_mask(n, last_n) == 0xffff;
    last_n = n;
    if (repeats && _mm_testz_si128(n, over_8)) [[unlikely]] {
      // The third group in a row of one flag and counts, runs of at most 8 pixels: the
      // window bytes of its output once, for it and the groups like it that follow.
      unsigned total;
      const __m512i at = PixelPlaces(g, n, runs, total);
      const __m512i index0 = _mm512_add_epi8(_mm512_permutexvar_epi8(div0, at), mod0);
      const __m512i index1 = _mm512_add_epi8(_mm512_permutexvar_epi8(div1, at), mod1);
      const __m512i index2 = _mm512_add_epi8(_mm512_permutexvar_epi8(div2, at), mod2);
      const unsigned bytes = 3 * total;
      __m512i w = win;
      for (;;) {
        _mm512_storeu_si512(d, _mm512_permutexvar_epi8(index0, w));
        if (total > 21) {
          _mm512_storeu_si512(d + 64, _mm512_permutexvar_epi8(index1, w));
          if (total > 42) _mm512_storeu_si512(d + 128, _mm512_permutexvar_epi8(index2, w));
        }
        s += step;
        d += bytes;
        if (s > s_last || d > d_last || *s != flags) break;
        w = _mm512_loadu_si512(s + 1);
        const __m128i m = _mm512_castsi512_si128(_mm512_maskz_permutexvar_epi8(g.count_lanes, count_index, w));
        if (_mm_cmpeq_epi8_mask(m, n) != 0xffff) break;
      }
      if (s > s_last) break;
      next = *s;
      continue;
    }
    // The next flag is read as soon as this group's length is known.
    next = s[step];
    if (_mm_testz_si128(n, over_8)) {
      unsigned total;
      const __m512i at = PixelPlaces(g, n, runs, total);
      _mm512_storeu_si512(d, _mm512_permutexvar_epi8(_mm512_add_epi8(_mm512_permutexvar_epi8(div0, at), mod0), win));
      if (total > 21) {
        _mm512_storeu_si512(d + 64, _mm512_permutexvar_epi8(_mm512_add_epi8(_mm512_permutexvar_epi8(div1, at), mod1), win));
        if (total > 42)
          _mm512_storeu_si512(d + 128,
                              _mm512_permutexvar_epi8(_mm512_add_epi8(_mm512_permutexvar_epi8(div2, at), mod2), win));
      }
      d += 3 * total;
    } else if (_mm_cmpgt_epu8_mask(n, up_to_21) == 0 && d <= d_last_medium) {
      // Runs of at most 21 pixels, 504 bytes in all: one store of its pattern each.
      alignas(16) uint8_t count[16];
      _mm_store_si128(reinterpret_cast<__m128i*>(count), n);
#pragma GCC unroll 8
      for (int k = 0; k < 8; ++k) {
        const __m512i v = _mm512_set1_epi32(int(Load32(s + 1 + g.pixel_at[k])));
        _mm512_storeu_si512(d, _mm512_permutexvar_epi8(mod0, v));
        d += 3 * (size_t(count[k]) + 1);
      }
    } else {
      alignas(16) uint16_t count[8];
      _mm_store_si128(reinterpret_cast<__m128i*>(count), _mm_unpacklo_epi8(n, _mm_srli_si128(n, 8)));
      for (int k = 0; k < 8; ++k) {
        const size_t bytes = (size_t(count[k]) + 1) * 3, room = size_t(d_end - d);
        if (bytes >= room) {
          FillRunWide(d, s + 1 + g.pixel_at[k], room, false);
          return pixels;
        }
        FillRunWide(d, s + 1 + g.pixel_at[k], bytes, room - bytes >= 192);
        d += bytes;
      }
    }
    s += step;
  }
  const size_t done = size_t(d - dst) / 3;
  return done + DecodeGroupRle3Plain(s, size_t(s_end - s), d, pixels - done);
}
#undef VNRT_WIDE
#pragma GCC diagnostic pop

bool WideAvailable() {
  static const bool available =
      __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl") &&
      __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512vbmi2") &&
      __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
  return available;
}
}  // namespace

bool GroupRleWideAvailable() { return WideAvailable(); }

size_t DecodeGroupRle3(const uint8_t* src, size_t src_size, uint8_t* dst, size_t pixels) {
  return WideAvailable() ? DecodeGroupRle3Wide(src, src_size, dst, pixels)
                         : DecodeGroupRle3Plain(src, src_size, dst, pixels);
}

size_t DecodeGroupRle4(const uint8_t* src, size_t src_size, uint8_t* colour, uint8_t* mask, size_t pixels) {
  const uint8_t* s = src;
  const uint8_t* const s_end = src + src_size;
  size_t written = 0;
  while (written < pixels && s != s_end) {
    unsigned flags = *s;
    const size_t group = size_t(kGroupBytes3[flags]) + 8;  // a fourth byte a pixel
    const bool checked = size_t(s_end - s) < group;
    ++s;
    for (int k = 0; k < 8; ++k) {
      const bool counted = flags >> k & 1;
      if (checked && size_t(s_end - s) < (counted ? 6u : 4u)) return written;
      const uint8_t* p = s;
      s += 4;
      size_t count = 1;
      if (counted) {
        count = Count(s);
        s += 2;
      }
      uint8_t* c = colour + written * 3;
      uint8_t* m = mask + written * 3;
      const size_t room = pixels - written;
      if (count == 1 && room > 1) {
        // A single pixel: four bytes each, the fourth overwritten by the next pixel.
        std::memcpy(c, p, 4);
        const uint32_t alpha = uint32_t(p[3]) * 0x01010101u;
        std::memcpy(m, &alpha, 4);
        ++written;
        continue;
      }
      const __m128i a = Pattern16(Load24(p));
      const size_t n = count < room ? count : room;
      if ((room - n) * 3 >= kFillSlack) {
        FillWide3(c, a, n * 3);
        FillWideMask(m, p[3], n * 3);
      } else {
        FillExact3(c, a, n * 3);
        std::memset(m, p[3], n * 3);
      }
      written += n;
      if (written == pixels) return pixels;
    }
  }
  return written;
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
