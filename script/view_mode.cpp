// The view mode: the scan of a view stretch, the steps back and forward, the fast run
// to the stretch's end, and the commands ViewMode, View and ViewPrc.
#include "script/view_mode.h"

#include <algorithm>
#include <cstring>

#include "core/scene_lock.h"
#include "script/commands.h"
#include "script/script_store.h"
#include "script/statement_tokenizer.h"
#include "script/variable_commands.h"
#include "state/game_state.h"
#include "state/transitions.h"

namespace {
// A fast run that meets no end mark stops after this many statements (a LoadScript loop).
constexpr int kMaxFastRunStatements = 100000;
constexpr int kTitleBytes = 47;

// Takes 64 bits so that a number can be tested before it is narrowed.
bool ViewIndex(int64_t n) { return n >= 0 && n < kViewCount; }

// n times forward to the next byte c (the one under p counts) and one past it.
const char* PastChar(const char* p, const char* end, char c, int n) {
  for (int i = 0; i < n && p < end; ++i) {
    const void* hit = std::memchr(p, c, size_t(end - p));
    // With no further c the result is end, which also stops the scan loop in ScanViewMode.
    p = hit ? static_cast<const char*>(hit) + 1 : end;
  }
  return p;
}

bool Named(const char* name, const char* keyword) { return std::strcmp(name, keyword) == 0; }

// Entries of a GetOmake list that are exactly 1; the list as the command reads it.
int UnlockedEntries(const int32_t* a) {
  const int32_t bank = a[0];
  auto set = [bank](int32_t e) {
    return bank >= 0 && bank < kOmakeBanks && e >= 0 && e < kOmakeEntries && OmakeTable[bank][e] == 1;
  };
  // Follows the cases of TestGetOmake, but a negative a1 counts nothing here although the test
  // holds.
  if (a[1] < 0) return 0;
  if (a[1] == 0) return set(0) ? 1 : 0;
  int n = 0;
  for (int k = 1; k < kScriptIntSlots && a[k] >= 1; ++k) n += set(a[k]) ? 1 : 0;
  return n;
}
}  // namespace

// Works on a copy of the cursor. The record is cleared first, so marks of an earlier stretch are
// gone and ViewOn is set even when the cursor is outside the active script.
bool ScanViewMode(int) {
  ViewModeState = ViewModeStateRecord{};
  ViewModeState.ViewOn = 1;
  if (!ScriptCursor || !ActiveSetEnd || ScriptCursor < ActiveSetBase || ScriptCursor >= ActiveSetEnd) return true;
  char name[kScriptNameSize];
  int32_t a[kScriptIntSlots];
  StatementSlots slots;
  slots.name = name;
  slots.name_size = kScriptNameSize;
  slots.ints = a;
  slots.int_count = kScriptIntSlots;
  const char* p = ScriptCursor;
  while (p < ActiveSetEnd && ReadStatement(&p, ActiveSetEnd, kCheckpointRules, slots)) {
    if (Named(name, "GetOmake")) {
      // Set entries count even when the whole test fails. With a list of 5 and 6 where only 5 is
      // set, the count rises by 1 and the scan goes on behind the second '#'.
      ViewModeState.UnlockedViews += UnlockedEntries(a);
      p = PastChar(p, ActiveSetEnd, '#', TestGetOmake(a) ? 1 : 2);
    } else if (Named(name, "View")) {
      if (ViewIndex(a[0])) {
        // p is already past the View statement, so a step back resumes after it and View does not
        // run again. That is why StepViewBack sets CurrentView itself.
        ViewModeState.ViewPositions[a[0]] = p;
        ViewModeState.ViewMarks[a[0]] = 1;
      }
    } else if (Named(name, "ViewDec")) {
      ViewModeState.UnlockedViews -= 1;
    } else if (Named(name, "ViewMode")) {
      break;
    }
  }
  return true;
}

bool StepViewBack(int) {
  ViewModeStateRecord& v = ViewModeState;
  if (!v.ViewOn) return false;
  // Unless a view skip is pending, the page must be waiting for a click with no transition
  // running.
  if (!ViewSkipPending && (ClickWaitCount == 0 || CurrentTransition != 0)) return false;
  if (v.ViewSteps == 0) return false;
  // SetCurrentView stores any number, so the start is cut to the last valid index. From view 5
  // with views 1 and 3 marked, the search passes 4 and stops at 3.
  int64_t i = std::min<int64_t>(int64_t(v.CurrentView) - 1, kViewCount - 1);
  while (i >= 0 && !v.ViewMarks[i]) --i;
  if (i < 0) return false;
  SceneLockGuard lock;
  SetScriptCursor(v.ViewPositions[i]);
  v.CurrentView = int32_t(i);
  v.ViewSteps -= 1;
  ScriptRuns = 1;
  ClickWaitCount = 0;
  return true;
}

// Only counts the step and does not move the cursor. With 3 unlocked views, three calls succeed
// and the fourth returns false.
bool StepViewForward() {
  if (int64_t(ViewModeState.ViewSteps) + 1 > ViewModeState.UnlockedViews) return false;
  ViewModeState.ViewSteps += 1;
  return true;
}

void ClearViewMode() { ViewModeState = ViewModeStateRecord{}; }

void SetCurrentView(int n) { ViewModeState.CurrentView = n; }

// Acts on just the few commands named below; other statements are read, counted and passed over,
// so their effects do not happen.
bool RunViewSkip() {
  ScriptArgs args;
  for (int n = 0; n < kMaxFastRunStatements; ++n) {
    if (!ScriptCursor || !ActiveSetEnd || ScriptCursor < ActiveSetBase || ScriptCursor >= ActiveSetEnd) break;
    const char* p = ScriptCursor;
    const bool read = ReadScriptArgs(&p, ActiveSetEnd, &args, false, SignRule::Ignored);
    // The cursor must be moved before the command acts, because BranchOnTest searches on from it
    // and JumpToScript changes the place to read next.
    ScriptCursor = p;
    if (!read) break;
    const char* name = args.name;
    const int32_t* a = args.a;
    if (Named(name, "ViewPrc") || Named(name, "EndSkip")) {
      // Both names end the run, but only ViewPrc clears the pending skip.
      if (Named(name, "ViewPrc")) ViewSkipPending = 0;
      StatementCount += 1;
      break;
    }
    if (Named(name, "SetTitle")) {
      // Clearing first removes the tail of a longer earlier title; the copy takes at most 47
      // bytes.
      std::memset(SaveTitle, 0, sizeof SaveTitle);
      std::memcpy(SaveTitle, args.s[0], std::min<size_t>(std::strlen(args.s[0]), kTitleBytes));
    } else if (Named(name, "SetFlag")) {
      SetFlag(a);
    } else if (Named(name, "SetOmake")) {
      SetOmake(a);
    } else if (Named(name, "GetFlag")) {
      BranchOnTest(TestGetFlag(a));
    } else if (Named(name, "LoadScript")) {
      // The increment at the end of the loop turns -1 into 0, the count for the start of the new
      // script.
      StatementCount = -1;
      MessageIndex = 0;
      ScriptNumber = a[0];
      JumpToScript(a[0]);
    }
    StatementCount += 1;
  }
  return true;
}

int Cmd_ViewMode(const ScriptArgs& args) {
  if (args.a[1] != 0)
    ScanViewMode(0);
  else
    ClearViewMode();
  return CommandHalt;
}

int Cmd_View(const ScriptArgs& args) {
  SetCurrentView(args.a[0]);
  return CommandHalt;
}

// Only the value 1 requests a skip; any other value clears the request.
int Cmd_ViewPrc(const ScriptArgs& args) {
  ViewSkipPending = args.a[0] == 1 ? 1 : 0;
  return CommandHalt;
}
