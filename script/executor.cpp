#include "script/executor.h"

#include <cstring>

#include "core/game_state.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "script/command_table.h"
#include "script/script_position.h"
#include "script/script_store.h"
#include "script/statement_steps.h"
#include "script/statement_tokenizer.h"
#include "state/scene_changes.h"

namespace {
// Argument records for the nesting depths that occur (commands that run the statements
// after them): their texts are all zero at rest, so only a statement that held a text
// pays for clearing them. Deeper calls use a record on the stack.
constexpr int kPooledDepth = 16;
ScriptArgs g_args[kPooledDepth];
int g_depth = 0;

[[gnu::always_inline]] inline int RunStatement(ScriptArgs& args, bool texts_zeroed) {
  // The common statements are read here in wide steps, the others by the whole reader.
  const char* cursor = ScriptCursor;
  const char* const end = ActiveSetEnd;
  bool read = false;
#if defined(__SSE2__)
  read = statement_steps::ReadScriptStatementInSteps<true>(&cursor, end, &args, texts_zeroed);
#endif
  if (!read) read = ReadScriptArgs(&cursor, end, &args, texts_zeroed);
  ScriptCursor = cursor;
  if (!read) return CommandHalt;
  StatementCount += 1;
  // The name is looked up where it stands in the script when 32 bytes can be read there.
  const bool readable = end - args.name_source >= 32;
  return RunCommand(args, readable ? args.name_source : args.name, size_t(args.name_length), readable);
}

[[gnu::noinline]] int RunStatementOnStack() {
  ScriptArgs args;
  return RunStatement(args, false);
}

// Zeroes the texts that a statement wrote, so the record is all zero again.
[[gnu::noinline]] void ClearTexts(ScriptArgs& args) {
  for (int i = 0; i < args.texts_used; ++i) std::memset(args.s[i], 0, size_t(args.text_length[i]));
  args.texts_used = 0;
}
}  // namespace

int ExecuteScriptCommand() {
  // No statement runs while the option, save or load screen is open.
  if (GameMode == kModeOption || GameMode == kModeSaveMenu || GameMode == kModeLoadMenu) return CommandHalt;
  NoteStatementRun();
  const int depth = g_depth;
  if (depth >= kPooledDepth) return RunStatementOnStack();
  ScriptArgs& args = g_args[depth];
  g_depth = depth + 1;
  const int result = RunStatement(args, true);
  g_depth = depth;
  if (args.texts_used) [[unlikely]]
    ClearTexts(args);
  return result;
}

bool SkipTestHolds() { return SkipFlag != 0 || (IsKeyDown(Key::Ctrl) && IsGameWindowForeground()); }
// Ctrl counts as released while the game window lacks the keyboard focus.
bool KeyTestHolds() { return SkipTestHolds(); }
bool SkipTestHoldsUnlessForbidden() { return SkipForbidden == 0 && SkipTestHolds(); }
bool KeyTestHoldsUnlessForbidden() { return SkipForbidden == 0 && KeyTestHolds(); }

void BeginTransitionWait(int32_t record) {
  CurrentTransition = record;
  TransitionStartTime = NowMs();
  ScriptRuns = 0;
}
