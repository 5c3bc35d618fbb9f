// The one reader of the statement form  %Name(arguments);  shared by every script
// and definition reader. Each reader picks its treatment of signs and quotes and its
// capacities; names, integers and texts beyond the capacities are cut off (the
// statement is still read whole).
#pragma once
#include <cstddef>
#include <cstdint>

enum class SignRule : uint8_t {
  // '-' moves to the next integer and makes it negative when a ',' closes it
  // (at the ';' a pending sign is dropped).
  Signed,
  // '-' is ignored: digits on both sides of it run on into one number.
  Ignored,
};

struct StatementRules {
  SignRule signs;
  // Double quotes enclose a text (the byte after the closing quote is passed over);
  // false: a quote is an ignored byte and digits inside quotes count.
  bool quotes;
  // A '$' met between statements (before the next '%') ends the block: the reader
  // returns false with *cursor on the '$'. Inside an argument list it is ignored.
  bool dollar_ends = false;
};

// The statement executor.
inline constexpr StatementRules kExecutorRules{SignRule::Signed, true};
// The fast-forward executor: no signs, quotes as the executor's.
inline constexpr StatementRules kFastForwardRules{SignRule::Ignored, true};
// The checkpoint seek (and the scans that read like it).
inline constexpr StatementRules kCheckpointRules{SignRule::Signed, false};
// The screen-definition readers: unsigned integers only (signs and quotes are ignored
// bytes) and a '$' outside a statement ends the block.
inline constexpr StatementRules kDefinitionRules{SignRule::Ignored, false, true};

constexpr int kMaxStatementInts = 32;

// Where a reader stores one statement. Sizes include the terminating zero.
struct StatementSlots {
  char* name = nullptr;
  int name_size = 0;
  int32_t* ints = nullptr;
  int int_count = 0;  // at most kMaxStatementInts
  char* texts = nullptr;  // text_count slots of text_size bytes, back to back
  int text_count = 0;
  int text_size = 0;
  // The caller hands in texts that are all zero already (they are then not cleared).
  bool texts_zeroed = false;
  // Out: bytes stored in `name`, text slots written and, when given, their lengths.
  int name_length = 0;
  const char* name_source = nullptr;  // where the name stands in the text
  int texts_used = 0;
  int* text_lengths = nullptr;
  // Called with every quoted text whole, also those cut off or beyond the slots.
  void (*on_text)(void* context, const char* begin, const char* end) = nullptr;
  void* context = nullptr;
};

// Reads one statement from *cursor: forward to the next '%' (one under the cursor
// counts), the name up to the next '(', then the arguments from the '(' up to the next
// ';'. Every slot is cleared first (every byte of the texts). *cursor is left on the
// ';'. Nothing is read past `end` (whose byte must be readable); a statement cut off by
// the end leaves *cursor at `end`. False, with *cursor at `end`, when no '%' remains
// (with rules.dollar_ends, also false with *cursor on a '$' met before the next '%').
bool ReadStatement(const char** cursor, const char* end, const StatementRules& rules, StatementSlots& slots);
// The same reader without its 16-byte steps (the reference of the tests).
bool ReadStatementByteByByte(const char** cursor, const char* end, const StatementRules& rules,
                             StatementSlots& slots);

// The executor's argument record: a0 ... a9 and s0 ... s5.
constexpr int kScriptNameSize = 64;
constexpr int kScriptIntSlots = 10;
constexpr int kScriptTextSlots = 6;
constexpr int kScriptTextSize = 300;
struct ScriptArgs {
  char name[kScriptNameSize];
  int32_t a[kScriptIntSlots];
  char s[kScriptTextSlots][kScriptTextSize];
  // What the reader found: the name's length and place in the script, and the texts
  // written with their lengths.
  int name_length;
  const char* name_source;
  int texts_used;
  int text_length[kScriptTextSlots];
};

// The slots of a ScriptArgs for ReadStatement: its name, integers, texts and their lengths.
inline StatementSlots SlotsOf(ScriptArgs& args) {
  StatementSlots slots;
  slots.name = args.name;
  slots.name_size = kScriptNameSize;
  slots.ints = args.a;
  slots.int_count = kScriptIntSlots;
  slots.texts = &args.s[0][0];
  slots.text_count = kScriptTextSlots;
  slots.text_size = kScriptTextSize;
  slots.text_lengths = args.text_length;
  return slots;
}

// ReadStatement with the executor's rules (or, with SignRule::Ignored, the fast-forward's)
// into a ScriptArgs; `texts_zeroed`: its texts are all zero already.
bool ReadScriptArgs(const char** cursor, const char* end, ScriptArgs* args, bool texts_zeroed = false,
                    SignRule signs = SignRule::Signed);

// A definition statement: up to kMaxDefinitionInts unsigned arguments and a keyword of
// at most 255 bytes.
constexpr int kMaxDefinitionInts = 20;
constexpr int kDefinitionNameSize = 256;
struct DefinitionArgs {
  char name[kDefinitionNameSize];
  int32_t a[kMaxDefinitionInts];
};
// ReadStatement with kDefinitionRules and `int_count` arguments (at most 20). False at
// the end of the block ('$') or of the text.
bool ReadDefinitionStatement(const char** cursor, const char* end, DefinitionArgs* args,
                             int int_count = kMaxDefinitionInts);
