// The one reader of the screen definitions (data06.odn): every reader of a block runs
// through it with its own keyword table and its own rules of what differs.
#pragma once
#include <cstddef>
#include <cstdint>

#include "script/statement_tokenizer.h"

// What a reader does when data06.odn cannot be read.
enum class MissingDefinition : uint8_t {
  // The fatal missing-file error (QuitRequested, then the message).
  Fatal,
  // The message alone; the game goes on.
  Message,
  // Nothing shown.
  Silent,
};

// Codes of the missing-file message.
constexpr uint32_t kMissingDefinitionCode = 0x17854606;
constexpr uint32_t kMissingChangeMenuDefinitionCode = 0x99854606;

struct DefinitionRules {
  const char* reader;  // named in the log
  int arg_count;       // arguments a statement holds: 16 or 20
  MissingDefinition missing;
  uint32_t code;
  // A keyword that ends the block like a '$' (after its handlers ran), or null.
  const char* end_keyword = nullptr;
};

// One block being read: the unmasked archive and the reading position.
struct DefinitionRun {
  const DefinitionRules* rules = nullptr;
  const char* begin = nullptr;
  const char* cursor = nullptr;
  const char* end = nullptr;  // its byte is readable (a zero)
  int slot = 0;               // the caller's context (animation slot, track)
  bool ended = false;         // a handler ended the block
};

using DefinitionHandler = void (*)(const DefinitionArgs& args, DefinitionRun& run);
struct DefinitionKeyword {
  const char* name;
  DefinitionHandler run;
};
struct DefinitionTable {
  const DefinitionKeyword* entries;
  size_t count;
};
template <size_t N>
constexpr DefinitionTable MakeDefinitionTable(const DefinitionKeyword (&t)[N]) {
  return {t, N};
}

// Runs every entry of the table whose keyword equals args.name, in the table's order;
// returns how many ran.
int RunDefinitionKeywords(const DefinitionTable& table, const DefinitionArgs& args, DefinitionRun& run);

// Runs block `block` of an unmasked archive in memory (its byte at `size` readable).
// False, logged and with no handler run, when the block has no directory entry.
bool RunDefinitionBytes(const DefinitionRules& rules, const DefinitionTable& table, const char* bytes, size_t size,
                        int block, int slot = 0);
enum class DefinitionStatus : uint8_t { Read, NoBlock, MissingFile };
// Reads data06.odn whole and anew, runs the block and frees the bytes. MissingFile after
// the reader's own missing-file reaction; NoBlock (logged) when the block has no entry.
DefinitionStatus RunDefinitionFile(const DefinitionRules& rules, const DefinitionTable& table, int block,
                                   int slot = 0);
