// The dispatch table of the statement executor.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "script/statement_tokenizer.h"

using CommandHandler = int (*)(const ScriptArgs& args);
struct CommandEntry {
  std::string_view keyword;
  CommandHandler run;
};
constexpr int kCommandCount = 250;

// Entry i of the keyword table, in its table order.
const CommandEntry& CommandAt(int i);
// The command whose keyword equals the name (whole, case-sensitive), or null.
const CommandEntry* FindCommand(const char* name, size_t length);
// The same for a name followed by at least 32 - length readable bytes.
const CommandEntry* FindCommandInBuffer(const char* name, size_t length);
// Statements that the executor passes over but other readers look for.
bool IsMarkerStatement(std::string_view name);
// Runs the command of that name with the arguments; 0 for a name that is no keyword.
// `readable`: 32 bytes can be read at `name`.
int RunCommand(const ScriptArgs& args, const char* name, size_t length, bool readable);
