// The fast-forward executor's keyword table, beside the statement executor's.
#pragma once
#include <cstddef>
#include <string_view>

#include "script/command_table.h"

struct SkipCommandEntry {
  std::string_view keyword;
  CommandHandler run;
};

int SkipCommandCount();
const SkipCommandEntry& SkipCommandAt(int i);
// The fast-forward form of the command at entry `index` of the executor's table; null for
// a command that the fast-forward passes over.
CommandHandler SkipHandlerAt(int index);
