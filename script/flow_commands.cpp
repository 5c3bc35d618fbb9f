/*
 * Carries out the script commands that change where the script reads next and whether it goes on.
 * Scripts are loaded through GoToScript, which resets the counters after the caller has picked the
 * script set. A call stores its caller's position in CallFrame, and Cmd_CP_End puts it back. The
 * page-end commands set ClickWaitCount and clear ScriptRuns so that the script waits, while
 * Cmd_ReadScript drives the executor itself for a given number of statements. The executor counts
 * a statement before its command runs, so StatementCount already includes the current one here.
 */
#include "script/flow_commands.h"

#include <algorithm>
#include <cstring>

#include "core/game_state.h"
#include "core/scene_lock.h"
#include "core/settings.h"
#include "core/system_ini.h"
#include "input/confirm_box.h"
#include "input/save_files.h"
#include "media/sound_device.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "scene/frame_update.h"
#include "scene/message_text.h"
#include "scene/transition.h"
#include "script/commands.h"
#include "script/executor.h"
#include "script/movie_script.h"
#include "script/script_position.h"
#include "script/script_store.h"
#include "script/skip_commands.h"
#include "script/variables.h"

namespace {
// Statements one ReadScript may run.
constexpr int32_t kReadScriptLimit = 100000;
// Statements the running ReadScript has still to read; -1 while none runs.
int32_t g_read_script_left = -1;

// Has to run before GoToScript, which overwrites the two numbers that pick the byte. Outside the
// story set or story mode nothing is marked, so a system script cannot mark a story page that
// shares its numbers.
void MarkCurrentMessageRead() {
  if (!IsAdvScriptSet() || GameMode != kModeStory) return;
  if (ScriptNumber < 0 || ScriptNumber >= kReadMarkScripts || MessageIndex < 0 ||
      MessageIndex >= kReadMarksPerScript)
    return;
  ReadMarkTable[ScriptNumber * kReadMarksPerScript + MessageIndex] = 1;
}

// Numbers outside the table count as unread. Unlike the marking, this does not look at the script
// set or the game mode.
bool CurrentMessageRead() {
  if (ScriptNumber < 0 || ScriptNumber >= kReadMarkScripts || MessageIndex < 0 ||
      MessageIndex >= kReadMarksPerScript)
    return false;
  return ReadMarkTable[ScriptNumber * kReadMarksPerScript + MessageIndex] != 0;
}

// A command that also changes the script set selects it first, so the jump works on the new set.
void GoToScript(int32_t script) {
  StatementCount = 0;
  MessageIndex = 0;
  ScriptNumber = script;
  JumpToScript(script);
}

bool StoryPageMode() { return IsStoryMode(GameMode) || GameMode == kModeButtons || GameMode == kModeButtonsAlt; }

// Id holds the time the icon appeared, not an identifier.
void ShowPageWaitIcon(int32_t source_y) {
  TransitionRecord& icon = Rec(kRecHoverHighlight);
  icon.SourceY = source_y;
  icon.State = 1;
  icon.Id = int32_t(NowMs());
}

// The auto delay of the current page, unless auto mode waits for a voice that plays.
void SetPageAutoDelay() {
  // The zero stays when a voice plays and AutoWaitVoice is set.
  AutoDelay = 0;
  const MessageRecord& m = MessageHistory[0];
  int32_t channel = m.VoiceChannel;
  // An unknown channel uses entry 20, so a number from the script is never used as an index
  // unchecked.
  if (channel < 0 || channel >= kVoiceSettingCount) channel = 20;
  const bool voice_plays = m.VoiceNumber != 0 && SoundSettings.VoiceOn[channel] != 0;
  // SourceY of the text record is the page's cell count, set when the page was laid out.
  if (!voice_plays || AutoWaitVoice == 0) AutoDelay = AutoDelayFor(Rec(kRecText).SourceY, AutoSpeed);
  // A clock that is already running is not started again.
  if (SoundSettings.AutoDelayStart == 0) SoundSettings.AutoDelayStart = NowMs();
}

// With zero clicks the stop is undone at once and the script runs on.
void StopForClicks(int32_t clicks) {
  ScriptRuns = 0;
  if (clicks == 0) {
    ScriptRuns = 1;
    ClickWaitCount = 0;
  }
}
}  // namespace

// Each line meets its floor at 22 characters, so the delay never jumps: at speed 1, 22 gives 1600
// and 23 gives 75 * 23 - 50 = 1675; at speed 2 they give 2400 and 2525, at any other speed 800 and
// 825.
int32_t AutoDelayFor(int32_t n, int32_t auto_speed) {
  if (auto_speed == 1) return n <= 22 ? 1600 : 75 * n - 50;
  if (auto_speed == 2) return n <= 22 ? 2400 : 125 * n - 350;
  return n <= 22 ? 800 : 25 * n + 250;
}

int Cmd_LoadScript(const ScriptArgs& args) {
  MarkCurrentMessageRead();
  GoToScript(args.a[0]);
  return CommandHalt;
}

int Cmd_LoadAdvScript(const ScriptArgs& args) {
  ClearMessageHistory();
  SelectScriptSet(1);
  GoToScript(args.a[0]);
  return CommandHalt;
}

// The story set without clearing the message log.
int Skip_LoadAdvScript(const ScriptArgs& args) {
  SelectScriptSet(1);
  GoToScript(args.a[0]);
  return CommandStopPoint;
}

// The mark comes first because it tests both the script set and GameMode, which the next lines
// change.
int Cmd_LoadSysScript(const ScriptArgs& args) {
  MarkCurrentMessageRead();
  SelectScriptSet(0);
  GameMode = kModeSystemRun;
  GoToScript(args.a[0]);
  return CommandDone;
}

int Cmd_SkipScript(const ScriptArgs& args) {
  const int32_t n = args.a[0];
  if (n > 0) {
    SkipPastChar('%', n);
    // Keeps the count in step with the cursor, which has passed n statements.
    StatementCount += n;
  }
  return CommandHalt;
}

// Finds the k-th SetScriptPos by reading again from the start of the script and counting every '%'
// on the way, so StatementCount fits the new place. In "%A()%SetScriptPos()%B()%SetScriptPos()" k
// = 2 ends with a count of 4. With k below 1 the script simply starts over; with too few matches
// the cursor ends at ActiveSetEnd.
int Cmd_SetScriptPos(const ScriptArgs& args) {
  const int32_t k = args.a[0];
  StatementCount = 0;
  JumpToScript(ScriptNumber);
  if (k < 1) return CommandDone;
  static const char kName[] = "SetScriptPos";
  const size_t name_len = sizeof kName - 1;
  int32_t found = 0;
  const char* p = ScriptCursor;
  const char* end = ActiveSetEnd;
  while (p && p < end) {
    const char* mark = static_cast<const char*>(std::memchr(p, '%', size_t(end - p)));
    if (!mark) {
      p = end;
      break;
    }
    ++StatementCount;
    const char* name = mark + 1;
    const char* paren = name;
    while (paren < end && *paren != '(' && paren - name < 64) ++paren;
    p = paren;
    // The length is compared too, so a longer name with the same beginning does not count. On a
    // match the cursor stays on the '(', behind the '%'.
    if (size_t(paren - name) == name_len && std::memcmp(name, kName, name_len) == 0 && ++found == k) break;
  }
  SetScriptCursor(p);
  return CommandDone;
}

// The caller's position and set are stored before anything is switched. There is one frame only,
// so a second call replaces the first caller.
int Cmd_CallScript(const ScriptArgs& args) {
  CallFrame.SavedScriptNumber = ScriptNumber;
  CallFrame.SavedCursor = ScriptCursor;
  CallFrame.SavedStatementCount = StatementCount;
  CallFrame.SavedMessageIndex = MessageIndex;
  CallFrame.CallerAdvSet = IsAdvScriptSet();
  MessageIndex = 0;
  CallFrame.CalledScript = args.a[0];
  CallFrame.CallActive = 1;
  SelectScriptSet(1);
  JumpToScript(args.a[0]);
  SeekCheckpoint(args.a[1]);
  ScriptNumber = args.a[0];
  StatementCount = 0;
  return CommandDone;
}

// Outside a replay, or without an active call, the statement does nothing and the script reads on.
int Cmd_CP_End(const ScriptArgs&) {
  if (GameMode != kModeReplay || CallFrame.CallActive != 1) return CommandHalt;
  // Back to the set that made the call.
  SelectScriptSet(CallFrame.CallerAdvSet ? 1 : 0);
  StopSounds(1);
  ReturnFromCallScript();
  CallFrame.CallActive = 0;
  ScriptNumber = CallFrame.SavedScriptNumber;
  StatementCount = CallFrame.SavedStatementCount;
  MessageIndex = CallFrame.SavedMessageIndex;
  return CommandHalt;
}

// Forgets the caller without going back: a later CP_End then finds no active call.
int Cmd_ReleaseScript(const ScriptArgs&) {
  CallFrame.CallActive = 0;
  return CommandHalt;
}

// Runs the next n statements in one go, whatever they return and even when one of them clears
// ScriptRuns. If the third statement of ReadScript(5) is ReadScript(10), 2 are left at that point,
// they become 12, and 15 run in total.
int Cmd_ReadScript(const ScriptArgs& args) {
  const int32_t n = std::clamp(args.a[0], 0, kReadScriptLimit);
  // A ReadScript met inside a run adds its statements to that run: the same statements in
  // the same order, and a script that reads itself again cannot grow the stack.
  if (g_read_script_left >= 0) {
    g_read_script_left = std::min<int64_t>(int64_t(g_read_script_left) + n, kReadScriptLimit);
    return CommandDone;
  }
  {
    SceneLockGuard lock;
    // The whole run, the reads it meets included, takes at most the limit.
    int32_t read = 0;
    // The second bound is needed because nested reads can refill the first one without end.
    for (g_read_script_left = n; g_read_script_left > 0 && read < kReadScriptLimit; ++read) {
      --g_read_script_left;
      ExecuteScriptCommand();
    }
    // Zero would still count as a running read, since the test above is for >= 0.
    g_read_script_left = -1;
  }
  // A page end or transition inside the run may have stopped the script.
  ScriptRuns = 1;
  return CommandDone;
}

int Cmd_SetTitle(const ScriptArgs& args) {
  // At most 47 bytes of the text, zero-filled behind.
  std::memset(SaveTitle, 0, sizeof SaveTitle);
  std::memcpy(SaveTitle, args.s[0], strnlen(args.s[0], sizeof SaveTitle - 1));
  return CommandDone;
}

int Cmd_MoveAll(const ScriptArgs& args) {
  ClickWaitCount = args.a[0];
  if (StoryPageMode()) ShowPageWaitIcon(ScreenWidth == 640 ? 24 : 32);
  SetPageAutoDelay();
  StopForClicks(args.a[0]);
  // While skipping in the story, an unread page ends the skip if SkipReadOnly is 1; otherwise the
  // page ends as usual.
  if (SkipTestHolds()) {
    if (GameMode >= kModeMenu) return CommandHalt;
    if (GameMode == kModeReplay) return CommandPageEnd;
    return (CurrentMessageRead() || SkipReadOnly != 1) ? CommandPageEnd : CommandLeaveSkip;
  }
  if (args.a[1] != 0) PageEndFlags |= 1;
  return CommandPageEnd;
}

// The page end: the click wait set up, no auto delay, the run stopped.
int Skip_MoveAll(const ScriptArgs& args) {
  ClickWaitCount = args.a[0];
  StopForClicks(args.a[0]);
  AutoFlag = 0;
  TransitionRecord& icon = Rec(kRecHoverHighlight);
  icon.State = 1;
  // For a read page under SkipReadOnly the icon is switched on but keeps its old picture row and
  // start time.
  if (!(SkipReadOnly != 0 && CurrentMessageRead())) ShowPageWaitIcon(ScreenWidth == 640 ? 24 : 32);
  return CommandStopPoint;
}

int Cmd_MoveAllB(const ScriptArgs& args) {
  PendingStatementCount = StatementCount;
  // With a count of 40 and a second argument of 3, 40 stays in PendingStatementCount and the count
  // becomes 38.
  StatementCount = StatementCount + 1 - args.a[1];
  ClickWaitCount = args.a[0];
  Rec(kRecBackground).Id = 8;
  TempMovieRecord.Active = 1;
  if (StoryPageMode()) ShowPageWaitIcon(24);
  SetPageAutoDelay();
  StopForClicks(args.a[0]);
  return CommandDone;
}

int Cmd_MoveAllEx(const ScriptArgs& args) {
  Rec(kRecBackground).State = kStateOneShotMovie;
  Rec(kRecBackground).Rate = 0;
  Rec(kRecScreenObjects).State = 1;
  // StopForClicks is not used here, so the script stops even when the argument is 0.
  ScriptRuns = 0;
  TempMovieRecord.ShotLimit = args.a[0];
  TempMovieRecord.ShotCount = 0;
  TempMovieRecord.Active = 1;
  ClickWaitCount = args.a[0];
  ShowPageWaitIcon(24);
  Rec(kRecHoverHighlight).Level = 255;
  return CommandHalt;
}

int Cmd_Reset(const ScriptArgs&) {
  CellWidthLayout = 0;
  ResetGameState();
  return CommandDone;
}

int Cmd_Release(const ScriptArgs&) {
  ReleaseGameState();
  return CommandDone;
}

int Cmd_SaveFakePoint(const ScriptArgs&) {
  // The current statement is already counted, so this is the number of the one after it.
  FakePoint.FakeCount = StatementCount + 1;
  FakePoint.FakeActive = 1;
  FakePoint.FakeMovieState = MovieBackgroundRecord.Sequence;
  return CommandHalt;
}

int Cmd_ReleaseFakePoint(const ScriptArgs&) {
  FakePoint = FakePointRecord{};
  return CommandHalt;
}

int Cmd_AutoSave(const ScriptArgs&) {
  // The save sees the count from before this statement: when AutoSave is the 12th statement, 11 is
  // in force during the save.
  StatementCount -= 1;
  SaveGameToFile(kAutoSaveFile);
  StatementCount += 1;
  return CommandHalt;
}

// Forbidding also ends a skip or auto mode in progress; allowing again does not bring them back.
int Cmd_System_Skip(const ScriptArgs& args) {
  if (args.a[0] == 0) {
    SkipForbidden = 1;
    AutoFlag = 0;
    SkipFlag = 0;
  } else {
    SkipForbidden = 0;
  }
  return CommandDone;
}

int Cmd_System_Lock(const ScriptArgs&) {
  SystemLocked = 1;
  return CommandHalt;
}

int Cmd_System_UnLock(const ScriptArgs&) {
  SystemLocked = 0;
  return CommandHalt;
}

int Cmd_WriteLogFile(const ScriptArgs& args) {
  MessageHistory[0].VoiceNumber = args.a[0];
  MessageHistory[0].SoundEffect = args.a[1];
  return CommandHalt;
}

int Cmd_SetFileState(const ScriptArgs& args) {
  static const int kRecords[4] = {kRecBackground, kRecCharacterLayer0, kRecCharacterLayer0 + 1, kRecCharacterLayer0 + 2};
  // A zero argument leaves its record's picture number alone.
  for (int i = 0; i < 4; ++i)
    if (args.a[i] != 0) Rec(kRecords[i]).Id = args.a[i];
  return CommandDone;
}

// A non-zero argument quits without asking. Otherwise the confirm box opens, unless one is already
// open or the window is minimized.
int Cmd_Game_END(const ScriptArgs& args) {
  if (AtomicLoad(QuitRequested)) return CommandDone;
  if (args.a[0] != 0) {
    RequestQuit();
    return CommandDone;
  }
  if (GameMode != kModeConfirm && !IsGameWindowMinimized()) OpenConfirmBox(2, 0);
  return CommandDone;
}
