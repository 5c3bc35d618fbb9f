// The fast-forward executor: one statement a call, read without signs, put at once into
// the state its command ends in.
#include "script/skip_executor.h"

#include <cstring>

#include "core/game_state.h"
#include "core/image_archive.h"
#include "script/command_table.h"
#include "script/executor.h"
#include "script/script_position.h"
#include "script/script_store.h"
#include "script/skip_command_table.h"
#include "script/statement_tokenizer.h"
#include "state/scene_changes.h"

namespace {
// The argument record: its texts are all zero at rest, so only a statement that held a
// text pays for clearing them.
ScriptArgs g_args;
int64_t g_statements_left = kFastForwardStatements;
uint64_t g_first_decode = 0;

const CommandEntry* Lookup(const ScriptArgs& args) {
  // The name is looked up where it stands in the script when 32 bytes can be read there.
  if (ActiveSetEnd - args.name_source >= 32) return FindCommandInBuffer(args.name_source, size_t(args.name_length));
  return FindCommand(args.name, size_t(args.name_length));
}
}  // namespace

void BeginFastForwardRun() {
  g_statements_left = kFastForwardStatements;
  g_first_decode = PictureDecodeCount();
}

bool FastForwardRunSpent() {
  return g_statements_left <= 0 || PictureDecodeCount() - g_first_decode >= kFastForwardPictures;
}

bool TakeFastForwardStatement() {
  if (g_statements_left <= 0) return false;
  --g_statements_left;
  return true;
}

int ExecuteSkipCommand() {
  if (!ScriptCursor || !ActiveSetEnd || ScriptCursor >= ActiveSetEnd) return CommandStopPoint;
  NoteStatementRun();
  ScriptArgs& args = g_args;
  if (!ReadScriptArgs(&ScriptCursor, ActiveSetEnd, &args, true, SignRule::Ignored)) {
    for (int i = 0; i < args.texts_used; ++i) std::memset(args.s[i], 0, size_t(args.text_length[i]));
    args.texts_used = 0;
    return CommandStopPoint;
  }
  StatementCount += 1;
  TakeFastForwardStatement();
  int result = CommandHalt;
  if (const CommandEntry* command = Lookup(args)) {
    if (const CommandHandler run = SkipHandlerAt(int(command - &CommandAt(0)))) result = run(args);
  }
  for (int i = 0; i < args.texts_used; ++i) std::memset(args.s[i], 0, size_t(args.text_length[i]));
  args.texts_used = 0;
  return result;
}
