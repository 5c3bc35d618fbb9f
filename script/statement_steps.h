// The executor's reader of its common statements in 16-byte steps, inlined where the
// executor runs them; every other statement goes to ReadScriptArgs.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "script/statement_tokenizer.h"

#if defined(__SSE2__)
#include <emmintrin.h>

namespace statement_steps {
[[gnu::always_inline]] inline unsigned MatchMask(const char* p, char c) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  return unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(c))));
}

// Where a part of an argument list leaves the integer state: the slot of its last field
// and whether a '-' opened that field.
struct ListState {
  int slot;
  bool negative;
};

// The bytes [p + first, p + n) of an argument list (n < 16), with 32 bytes readable at p
// and the first 16 of them in v, when they hold only digits and separators (the last byte
// may be another, a ')'), so that every field is one run of digits: their integers from
// `state` on, with the executor's signs when kSigned (a '-' is no separator otherwise).
// `at_end`: the list's ';' follows; otherwise a quote does, and the last field must hold
// no digits. False (with the slots partly written) for any other bytes, a field above
// eight digits, or digits before the quote.
template <bool kSigned>
[[gnu::always_inline]] inline bool ReadPlainListPart(__m128i v, const char* p, int first, int n, bool at_end,
                                                     int32_t* ints, int count, ListState* state) {
  const unsigned valid = ((1u << n) - 1) & ~((1u << first) - 1);
  const __m128i digits = _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8('0' - 1)), _mm_cmplt_epi8(v, _mm_set1_epi8('9' + 1)));
  const unsigned digit_bits = unsigned(_mm_movemask_epi8(digits));
  const unsigned comma_bits = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(','))));
  const unsigned minus_bits = kSigned ? unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('-')))) : 0u;
  unsigned separators = (comma_bits | minus_bits) & valid;
  const unsigned others = valid & ~(digit_bits | separators);
  int last = n;  // where the last field's digits end
  if (others) {
    if (others != 1u << (n - 1)) return false;
    last = n - 1;
  }
  int slot = state->slot;
  bool negative = state->negative;
  int start = first;
  for (;;) {
    const int next = separators ? __builtin_ctz(separators) : last;
    const int length = next - start;
    if (length > 8) return false;
    // Up to eight digits; the bytes after them are shifted out.
    uint64_t x;
    std::memcpy(&x, p + start, 8);
    const int shift = 4 * (8 - length);
    x = ((x - 0x3030303030303030ull) << shift) << shift;
    x = x * 10 + (x >> 8);
    const uint32_t value = uint32_t((((x & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
                                     (((x >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >>
                                    32);
    if (!separators) {
      if (!at_end && length > 0) return false;
      // A pending sign is not applied at the end.
      if (slot < count) ints[slot] = int32_t(value);
      *state = {slot, negative};
      return true;
    }
    const bool comma = (comma_bits >> next) & 1;
    if (slot < count) {
      ints[slot] = int32_t(comma && negative ? 0u - value : value);
      ++slot;
    }
    negative = !comma;
    separators &= separators - 1;
    start = next + 1;
  }
}

// The closing quote at or after p, or end.
[[gnu::always_inline]] inline const char* FindQuote(const char* p, const char* end) {
  for (; end - p >= 16; p += 16)
    if (const unsigned m = MatchMask(p, '"')) return p + __builtin_ctz(m);
  const void* hit = std::memchr(p, '"', size_t(end - p));
  return hit ? static_cast<const char*>(hit) : end;
}

// The list part at `part` (32 bytes readable there) up to its ';' or quote, with its
// fields from byte kFirst on: where it stops, and whether at the ';'.
template <bool kSigned, int kFirst>
[[gnu::always_inline]] inline bool ReadListPart(const char* part, int32_t* ints, ListState* state, int* stop,
                                                bool* at_end) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(part));
  const unsigned stops =
      unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(';')), _mm_cmpeq_epi8(v, _mm_set1_epi8('"')))));
  if (!stops) return false;
  *stop = __builtin_ctz(stops);
  *at_end = part[*stop] == ';';
  return ReadPlainListPart<kSigned>(v, part, kFirst, *stop, *at_end, ints, kScriptIntSlots, state);
}

// The executor's common statement in wide steps: a '%' in the next 16 bytes, a name of at
// most 31 bytes, and a list whose parts between its texts (at most six) are each shorter
// than 16 bytes, far enough from the end for every wide load. False for any other
// statement, which the whole reader then reads again, writing every slot it writes.
template <bool kSigned>
[[gnu::always_inline]] inline bool ReadScriptStatementInSteps(const char** cursor, const char* end, ScriptArgs* args,
                                                              bool texts_zeroed) {
  const char* p = *cursor;
  // The name's two loads reach 48 bytes on, a list part's window 32 bytes past its start.
  if (p == nullptr || end - p < 80) return false;
  const unsigned percent = MatchMask(p, '%');
  if (!percent) return false;
  const char* name = p + __builtin_ctz(percent) + 1;
  const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(name));
  const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(name + 16));
  const __m128i paren = _mm_set1_epi8('(');
  const unsigned parens = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(low, paren))) |
                          (unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(high, paren))) << 16);
  if (!parens) return false;
  const int length = __builtin_ctz(parens);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(args->name), low);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(args->name + 16), high);
  args->name[length] = 0;
  args->name_length = length;
  args->name_source = name;
  std::memset(args->a, 0, sizeof args->a);
  if (!texts_zeroed) std::memset(args->s, 0, sizeof args->s);
  // The list part by part: up to a quote, the text, and on past the byte after the
  // closing quote. The first part begins after the '(' and its window is in reach.
  const char* part = name + length;
  ListState state{0, false};
  int stop = 0;
  bool at_end = false;
  if (!ReadListPart<kSigned, 1>(part, args->a, &state, &stop, &at_end)) return false;
  int texts = 0;
  while (!at_end) {
    if (texts == kScriptTextSlots) return false;
    const char* begin = part + stop + 1;
    const char* close = FindQuote(begin, end);
    if (end - close <= 2) return false;
    const size_t n = std::min(size_t(close - begin), size_t(kScriptTextSize - 1));
    std::memcpy(args->s[texts], begin, n);
    args->text_length[texts] = int(n);
    ++texts;
    // The byte after the closing quote is passed over unexamined.
    part = close + 2;
    if (end - part < 32) return false;
    if (!ReadListPart<kSigned, 0>(part, args->a, &state, &stop, &at_end)) return false;
  }
  *cursor = part + stop;
  args->texts_used = texts;
  return true;
}
}  // namespace statement_steps
#endif
