#include "script/statement_tokenizer.h"

#include "script/statement_steps.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#define VNRT_TOKENIZER_SSE2 1
#endif

namespace {
const char* FindByte(const char* p, const char* end, char c) {
  const void* hit = std::memchr(p, c, size_t(end - p));
  return hit ? static_cast<const char*>(hit) : end;
}

#ifdef VNRT_TOKENIZER_SSE2
using statement_steps::MatchMask;
using statement_steps::ReadScriptStatementInSteps;
#endif

// Forward to the next '%'. Gaps between statements are mostly a line break.
template <bool kFast>
[[gnu::always_inline]] inline const char* FindPercent(const char* p, const char* end) {
#ifdef VNRT_TOKENIZER_SSE2
  if (kFast && end - p >= 16) {
    if (const unsigned m = MatchMask(p, '%')) return p + __builtin_ctz(m);
    return FindByte(p + 16, end, '%');
  }
#endif
  for (int i = 0; i < 16; ++i, ++p) {
    if (p >= end) return end;
    if (*p == '%') return p;
  }
  return FindByte(p, end, '%');
}

// The next ';' (or '"' when quotes count) at or after p; end when none.
template <bool kFast>
[[gnu::always_inline]] inline const char* FindArgumentStop(const char* p, const char* end, bool quotes) {
#ifdef VNRT_TOKENIZER_SSE2
  if (kFast) {
    const __m128i semi = _mm_set1_epi8(';');
    const __m128i quote = _mm_set1_epi8(quotes ? '"' : ';');
    for (; end - p >= 16; p += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const __m128i hits = _mm_or_si128(_mm_cmpeq_epi8(v, semi), _mm_cmpeq_epi8(v, quote));
      const unsigned m = unsigned(_mm_movemask_epi8(hits));
      if (m) return p + __builtin_ctz(m);
    }
  }
#endif
  for (; p < end; ++p)
    if (*p == ';' || (quotes && *p == '"')) return p;
  return end;
}

// The integer state of one statement.
struct IntState {
  int slot;
  uint32_t current;
  bool negative;
};

// Bytes holding neither ';' nor a counting '"': every byte stores the current value
// into its slot; slots past the capacity go to the sink. The state is kept in locals
// so that the stores cannot alias it.
[[gnu::always_inline]] inline IntState ReadInts(const char* p, const char* stop, bool signed_ints, int32_t* ints,
                                                int count, int32_t* sink, IntState state) {
  int slot = state.slot;
  uint32_t current = state.current;
  bool negative = state.negative;
  for (; p < stop; ++p) {
    const uint8_t c = uint8_t(*p);
    const uint32_t digit = uint32_t(c) - '0';
    const bool comma = c == ',';
    const bool minus = signed_ints && c == '-';
    const bool advance = comma || minus;
    current = digit < 10 ? current * 10 + digit : current;
    int32_t* const target = slot < count ? ints + slot : sink;
    *target = int32_t((comma && negative) ? 0u - current : current);
    slot += (advance && slot < count) ? 1 : 0;
    current = advance ? 0 : current;
    negative = minus || (negative && !comma);
  }
  return {slot, current, negative};
}

#ifdef VNRT_TOKENIZER_SSE2
// Up to eight digits at p, in one multiply-and-shift pass.
[[gnu::always_inline]] inline uint32_t ParseDigits(const char* p, int n) {
  uint64_t x;
  std::memcpy(&x, p, 8);
  // Digits are at least '0', so the subtraction borrows only in the bytes shifted out.
  x = (x - 0x3030303030303030ull) << (8 * (8 - n));
  x = x * 10 + (x >> 8);
  x = (((x & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
       (((x >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >>
      32;
  return uint32_t(x);
}

// The last integers of an argument list, fewer than 16 bytes [p, p + n) that hold no
// quote, with 32 bytes readable at p and the first 16 of them in v, field by field
// between the separators; the first field goes to `slot`, negated at its comma when
// `negative` (a '-' opened it). False (with the slots partly written) when a field's
// digits are not one run of at most eight; the byte reader then reads the bytes again.
[[gnu::always_inline]] inline bool ReadIntsInWindow(__m128i v, const char* p, int n, bool signed_ints, int32_t* ints,
                                                    int count, int slot, bool negative) {
  const unsigned valid = (1u << n) - 1;
  const __m128i digits = _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8('0' - 1)), _mm_cmplt_epi8(v, _mm_set1_epi8('9' + 1)));
  const unsigned digit_bits = unsigned(_mm_movemask_epi8(digits)) & valid;
  const unsigned comma_bits = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(',')))) & valid;
  const unsigned minus_bits =
      signed_ints ? unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('-')))) & valid : 0u;
  unsigned separators = comma_bits | minus_bits;
  int start = 0;
  bool opened_by_minus = negative;
  for (;;) {
    const int next = separators ? __builtin_ctz(separators) : n;
    const unsigned field = ((next >= 32 ? 0u : (1u << next)) - 1) & ~((1u << start) - 1);
    const unsigned field_digits = digit_bits & field;
    uint32_t value = 0;
    if (field_digits) {
      const int first = __builtin_ctz(field_digits);
      const unsigned run = field_digits >> first;
      if ((run & (run + 1)) != 0) return false;  // not one run
      const int length = __builtin_ctz(run + 1);
      if (length > 8) return false;
      value = ParseDigits(p + first, length);
    }
    if (!separators) {
      // A pending sign is not applied at the end.
      if (slot < count) ints[slot] = int32_t(value);
      return true;
    }
    const bool comma = (comma_bits >> next) & 1;
    if (slot < count) {
      ints[slot] = int32_t(comma && opened_by_minus ? 0u - value : value);
      ++slot;
    }
    opened_by_minus = !comma;
    separators &= separators - 1;
    start = next + 1;
  }
}
#endif

// The name from p up to '('; returns the '(' or end.
template <bool kFast, class Slots>
[[gnu::always_inline]] inline const char* ReadName(const char* p, const char* end, Slots& slots) {
  slots.name_source = p;
  char* const name = slots.name;
#ifdef VNRT_TOKENIZER_SSE2
  // Names of up to 31 bytes in two 16-byte steps.
  if (kFast && end - p >= 32 && slots.name_size >= 33) {
    unsigned m = MatchMask(p, '(') | (MatchMask(p + 16, '(') << 16);
    if (m) {
      const int n = __builtin_ctz(m);
      std::memcpy(name, p, 32);
      name[n] = 0;
      slots.name_length = n;
      return p + n;
    }
  }
#endif
  const int capacity = std::max(slots.name_size - 1, 0);
  int n = 0;
  for (; p < end && *p != '('; ++p) {
    if (n < capacity) name[n++] = *p;
  }
  if (slots.name_size > 0) name[n] = 0;
  slots.name_length = n;
  return p;
}

// Slots is StatementSlots or a record with the same members whose capacities are
// constants.
template <bool kFast, class Slots>
[[gnu::always_inline]] inline bool ReadStatementCore(const char** cursor, const char* end, bool signed_ints,
                                                     bool quotes, bool dollar_ends, Slots& slots) {
  const char* p = *cursor;
  if (p == nullptr || p >= end) {
    if (p != nullptr) *cursor = end;
    return false;
  }
  if (dollar_ends) {
    // The block's end mark counts only between statements.
    const char* percent = FindPercent<kFast>(p, end);
    const char* dollar = FindByte(p, percent, '$');
    if (dollar < percent) {
      *cursor = dollar;
      return false;
    }
    p = percent;
  } else {
    p = FindPercent<kFast>(p, end);
  }
  if (p == end) {
    *cursor = end;
    return false;
  }
  p = ReadName<kFast, Slots>(p + 1, end, slots);

  if (!slots.texts_zeroed && slots.text_count > 0)
    std::memset(slots.texts, 0, size_t(slots.text_count) * size_t(slots.text_size));
  int32_t* const ints = slots.ints;
  const int int_count = std::clamp(slots.int_count, 0, kMaxStatementInts);
  for (int i = 0; i < int_count; ++i) ints[i] = 0;
  int32_t sink = 0;
  IntState state{0, 0, false};

  int text = 0;
  while (p < end) {
#ifdef VNRT_TOKENIZER_SSE2
    // The common statement: a short list, or the short rest of one after its texts, with
    // no digits pending before it.
    if (kFast && state.current == 0 && end - p >= 32) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const __m128i quote = _mm_set1_epi8(quotes ? '"' : ';');
      const unsigned stops =
          unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(';')), _mm_cmpeq_epi8(v, quote))));
      if (stops) {
        const int n = __builtin_ctz(stops);
        if (p[n] == ';' && ReadIntsInWindow(v, p, n, signed_ints, ints, int_count, state.slot, state.negative)) {
          p += n;
          break;
        }
      }
    }
#endif
    const char* stop = FindArgumentStop<kFast>(p, end, quotes);
    state = ReadInts(p, stop, signed_ints, ints, int_count, &sink, state);
    p = stop;
    if (p == end || *p == ';') break;
    // A quoted text.
    const char* begin = p + 1;
    const char* close = FindByte(begin, end, '"');
    if (text < slots.text_count) {
      const size_t n = std::min(size_t(close - begin), size_t(slots.text_size - 1));
      std::memcpy(slots.texts + size_t(text) * size_t(slots.text_size), begin, n);
      if (slots.text_lengths) slots.text_lengths[text] = int(n);
      ++text;
    }
    if (slots.on_text) slots.on_text(slots.context, begin, close);
    // The byte after the closing quote is passed over unexamined.
    p = end - close > 2 ? close + 2 : end;
  }
  *cursor = p;
  slots.texts_used = text;
  return true;
}

// The executor's slots: capacities known at compile time.
struct ScriptArgsSlots {
  static constexpr int name_size = kScriptNameSize;
  static constexpr int int_count = kScriptIntSlots;
  static constexpr int text_count = kScriptTextSlots;
  static constexpr int text_size = kScriptTextSize;
  static constexpr void (*on_text)(void*, const char*, const char*) = nullptr;
  static constexpr void* context = nullptr;
  char* name;
  int32_t* ints;
  char* texts;
  int* text_lengths;
  bool texts_zeroed;
  int name_length;
  const char* name_source;
  int texts_used;
};
}  // namespace

bool ReadStatement(const char** cursor, const char* end, const StatementRules& rules, StatementSlots& slots) {
  return ReadStatementCore<true>(cursor, end, rules.signs == SignRule::Signed, rules.quotes, rules.dollar_ends,
                                 slots);
}

bool ReadStatementByteByByte(const char** cursor, const char* end, const StatementRules& rules,
                             StatementSlots& slots) {
  return ReadStatementCore<false>(cursor, end, rules.signs == SignRule::Signed, rules.quotes, rules.dollar_ends,
                                  slots);
}

namespace {
template <bool kSigned>
[[gnu::noinline]] bool ReadScriptArgsWhole(const char** cursor, const char* end, ScriptArgs* args,
                                           bool texts_zeroed) {
  ScriptArgsSlots slots;
  slots.name = args->name;
  slots.ints = args->a;
  slots.texts = &args->s[0][0];
  slots.text_lengths = args->text_length;
  slots.texts_zeroed = texts_zeroed;
  slots.name_length = 0;
  slots.name_source = nullptr;
  slots.texts_used = 0;
  const bool read = ReadStatementCore<true>(cursor, end, kSigned, true, false, slots);
  args->name_length = slots.name_length;
  args->name_source = slots.name_source;
  args->texts_used = slots.texts_used;
  return read;
}

template <bool kSigned>
[[gnu::always_inline]] inline bool ReadScriptArgsAs(const char** cursor, const char* end, ScriptArgs* args,
                                                    bool texts_zeroed) {
#ifdef VNRT_TOKENIZER_SSE2
  if (ReadScriptStatementInSteps<kSigned>(cursor, end, args, texts_zeroed)) return true;
#endif
  return ReadScriptArgsWhole<kSigned>(cursor, end, args, texts_zeroed);
}
}  // namespace

bool ReadScriptArgs(const char** cursor, const char* end, ScriptArgs* args, bool texts_zeroed, SignRule signs) {
  // Each sign rule gets its own copy of the reader, its sign test folded away.
  return signs == SignRule::Signed ? ReadScriptArgsAs<true>(cursor, end, args, texts_zeroed)
                                   : ReadScriptArgsAs<false>(cursor, end, args, texts_zeroed);
}

bool ReadDefinitionStatement(const char** cursor, const char* end, DefinitionArgs* args, int int_count) {
  StatementSlots slots;
  slots.name = args->name;
  slots.name_size = kDefinitionNameSize;
  slots.ints = args->a;
  slots.int_count = std::clamp(int_count, 0, kMaxDefinitionInts);
  // Arguments the reader does not hold read as zero.
  for (int i = slots.int_count; i < kMaxDefinitionInts; ++i) args->a[i] = 0;
  return ReadStatementCore<true>(cursor, end, false, false, true, slots);
}
