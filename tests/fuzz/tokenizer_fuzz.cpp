// The statement tokenizer's 16-byte steps and the executor's reader against the
// byte-by-byte reference, statement after statement, in every rule set and with every
// kind of slots.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "script/statement_tokenizer.h"

namespace {
struct Out {
  ScriptArgs args;
  int32_t ints[kMaxStatementInts];
  bool found[8];
  const char* cursor[8];
  int texts[8];
  int lengths[8];
};

void Read(const std::string& text, const StatementRules& rules, int int_count, int text_count, bool fast, Out* o) {
  std::memset(o, 0, sizeof *o);
  StatementSlots slots;
  slots.name = o->args.name;
  slots.name_size = kScriptNameSize;
  slots.ints = o->ints;
  slots.int_count = int_count;
  slots.texts = &o->args.s[0][0];
  slots.text_count = text_count;
  slots.text_size = kScriptTextSize;
  slots.text_lengths = o->args.text_length;
  const char* p = text.c_str();
  const char* end = p + text.size();
  for (int k = 0; k < 8; ++k) {
    o->found[k] = fast ? ReadStatement(&p, end, rules, slots) : ReadStatementByteByByte(&p, end, rules, slots);
    o->cursor[k] = p;
    o->texts[k] = slots.texts_used;
    o->lengths[k] = slots.name_length;
    if (!o->found[k]) break;
    if (p < end) ++p;
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // Cursors are compared as offsets into one copy of the text.
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const StatementRules rules[] = {kExecutorRules,
                                  kCheckpointRules,
                                  kDefinitionRules,
                                  kFastForwardRules,
                                  {SignRule::Signed, true, true},
                                  {SignRule::Ignored, false}};
  const StatementRules& r = rules[data[0] % 6];
  const int int_counts[] = {0, 1, kScriptIntSlots, kMaxDefinitionInts, kMaxStatementInts};
  const int int_count = int_counts[(data[0] / 6) % 5];
  const int text_count = (data[0] / 30) % 2 ? 0 : kScriptTextSlots;
  static Out fast, plain;
  Read(text, r, int_count, text_count, true, &fast);
  Read(text, r, int_count, text_count, false, &plain);
  // The names compare as texts: the fast reader may copy bytes past a name's end.
  if (std::strcmp(fast.args.name, plain.args.name) != 0 || std::memcmp(fast.ints, plain.ints, sizeof fast.ints) ||
      std::memcmp(fast.args.s, plain.args.s, sizeof fast.args.s) ||
      std::memcmp(fast.args.text_length, plain.args.text_length, sizeof fast.args.text_length) ||
      std::memcmp(fast.found, plain.found, sizeof fast.found) ||
      std::memcmp(fast.cursor, plain.cursor, sizeof fast.cursor) ||
      std::memcmp(fast.texts, plain.texts, sizeof fast.texts) ||
      std::memcmp(fast.lengths, plain.lengths, sizeof fast.lengths))
    std::abort();
  // The executor's own reader (its wide steps for whole statements) against the
  // reference with the same rules, statement after statement; the definition reader
  // runs on the same text.
  for (SignRule signs : {SignRule::Signed, SignRule::Ignored}) {
    static ScriptArgs args, ref;
    std::memset(&args, 0, sizeof args);
    std::memset(&ref, 0, sizeof ref);
    StatementSlots slots = SlotsOf(ref);
    const StatementRules ref_rules{signs, true};
    const char* p = text.c_str();
    const char* q = p;
    const char* end = p + text.size();
    for (int k = 0; k < 64; ++k) {
      const bool found = ReadScriptArgs(&p, end, &args, false, signs);
      if (found != ReadStatementByteByByte(&q, end, ref_rules, slots) || p != q) std::abort();
      if (!found) break;
      if (std::strcmp(args.name, ref.name) != 0 || args.name_length != slots.name_length ||
          args.name_source != slots.name_source || args.texts_used != slots.texts_used ||
          std::memcmp(args.a, ref.a, sizeof args.a) || std::memcmp(args.s, ref.s, sizeof args.s) ||
          std::memcmp(args.text_length, ref.text_length, sizeof(int) * size_t(args.texts_used)))
        std::abort();
      if (p < end) ++p, ++q;
    }
  }
  DefinitionArgs def;
  const char* p = text.c_str();
  const char* end = p + text.size();
  while (ReadDefinitionStatement(&p, end, &def) && p < end) ++p;
  return 0;
}
