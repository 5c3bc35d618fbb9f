// The movie commands of the statement executor and the movie-script loop: the
// picture-sequence background, the temporary movie, the movie players, the sound lines
// and the statements timed by turns, passes and random segments.
#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstring>
#include <string>

#include "core/game_state.h"
#include "core/keyboard_hook.h"
#include "core/scene_lock.h"
#include "media/file_movie.h"
#include "media/jpeg_movie.h"
#include "media/memory_movie.h"
#include "media/sound_lines.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "platform/window.h"
#include "script/command_table.h"
#include "script/commands.h"
#include "script/executor.h"
#include "script/movie_script.h"
#include "script/script_store.h"
#include "script/variable_commands.h"
#include "state/parts.h"
#include "state/transitions.h"
#include "state/system_info.h"
#include "state/screen_buffers.h"
#include "state/settings.h"

namespace {

// Commands that run the statements after them nest at most this deep.
constexpr int kMovieRunDepth = 16;
// InitializeLine's run ends after this many statements.
constexpr int kInitializeLineLimit = 100000;
// Number of statement runs in progress inside one another. InitializeLine and MovieScript_Randmize
// call ExecuteScriptCommand, which can reach the same commands again, so both compare this with
// kMovieRunDepth before they start a run; otherwise a script could exhaust the stack.
int g_run_depth = 0;

// Holds one level of g_run_depth for as long as it lives, so an early return lowers the count too.
// Copying is deleted because a copy would lower the count on destruction without having raised it.
class MovieRunScope {
 public:
  MovieRunScope() { ++g_run_depth; }
  ~MovieRunScope() { --g_run_depth; }
  MovieRunScope(const MovieRunScope&) = delete;
  MovieRunScope& operator=(const MovieRunScope&) = delete;
};

// A missing cursor or set end counts as the end, so the loops that run statements stop at once
// when no set is active.
bool AtSetEnd() { return !ScriptCursor || !ActiveSetEnd || ScriptCursor >= ActiveSetEnd; }

TransitionRecord& Background() { return Rec(kRecBackground); }
// Record 1 in a movie mode: the movie's frames go into the background buffer, which then
// holds no one picture.
void SetMovieMode(int32_t state) {
  Background().State = state;
  BackgroundPictureShown = -1;
}

// `text` cut to size - 1 bytes, the rest of `to` zero.
void CopyText(char* to, size_t size, const char* text) {
  // The clearing comes first and the copy stops at size - 1, so the last byte stays zero and the
  // text is terminated. `size` must be at least 1, and `text` must not lie inside `to`.
  std::memset(to, 0, size);
  std::memcpy(to, text, strnlen(text, size - 1));
}
// The name kept in MovieBackgroundRecord (47 bytes at most).
void KeepFileName(const char* name) { CopyText(MovieBackgroundRecord.FileName, sizeof MovieBackgroundRecord.FileName, name); }
// The length test refuses names too long to be kept whole: a 50-byte name whose first 47 bytes
// match passes the comparison but still counts as another file, so its callers close and open
// again.
bool SameFileName(const char* name) {
  return std::strncmp(name, MovieBackgroundRecord.FileName, sizeof MovieBackgroundRecord.FileName - 1) == 0 &&
         std::strlen(name) < sizeof MovieBackgroundRecord.FileName;
}
// Bytes 0 to 47: kind, pairs and the clip table.
void ClearClipBytes() { std::memset(&MovieBackgroundRecord, 0, offsetof(MovieBackgroundRecordData, FileName)); }
void KeepMoviePath(const std::string& path) {
  CopyText(LastMoviePath, sizeof LastMoviePath, path.c_str());
}
// Splits in base 255, not 256: 300 is kept as 1 and 45, and 255 * high + low gives it back. This
// holds for 0 to 65279; above that the high byte wraps.
void PutPair(uint8_t* at, int32_t value) {
  at[0] = uint8_t(value / 255);
  at[1] = uint8_t(value % 255);
}

// The clip table is in base 256, high byte first, unlike the pairs written by PutPair: sequence
// 300 is stored as 1 and 44, and 1 << 8 | 44 gives 300 again. `r` is an entry index, not a byte
// offset.
int ClipSequence(int r) {
  const uint8_t* table = MovieBackgroundRecord.ClipTable;
  return table[2 * r] << 8 | table[2 * r + 1];
}

// SetBackGroundRandMovie and CheckRandMovie with `entries` sequences in the table.
int StartRandomClips(const ScriptArgs& args, int entries) {
  // The sequence numbers follow these two, from a[2] on. A clip count of 0 or less leaves before
  // anything changes, which also keeps the modulo of the draw below from dividing by zero.
  const int32_t clips = args.a[0], passes = args.a[1];
  if (clips <= 0) return CommandHalt;
  SceneLockGuard lock;
  const char* file = args.s[0];
  TransitionRecord& bg = Background();
  // Another file closes the open one and resets the whole record. With the same file the record
  // survives, and ClearClipBytes below then wipes just the part in front of the file name.
  if (!SameFileName(file)) {
    CloseJpegMovie();
    MovieBackgroundRecord = MovieBackgroundRecordData{};
  }
  KeepFileName(file);
  ClearClipBytes();
  bg.Id = MovieBackgroundRecord.Sequence;
  PutPair(MovieBackgroundRecord.ClipCount, clips);
  PutPair(MovieBackgroundRecord.ClipPasses, passes);
  for (int i = 0; i < entries; ++i) {
    const int32_t n = args.a[2 + i];
    MovieBackgroundRecord.ClipTable[2 * i] = uint8_t(n / 256);
    MovieBackgroundRecord.ClipTable[2 * i + 1] = uint8_t(n % 256);
  }
  SetMovieMode(kStateRandomClipMovie);
  Rec(kRecScreenObjects).State = 1;
  // The cycle starts from zero with the same counts as the record. SelectPlay and EndLoop use
  // these ClipCycle fields too, so starting random clips replaces the counts of a segment
  // selection.
  ClipCycle.ClipCounter = 0;
  ClipCycle.ClipPasses = passes;
  ClipCycle.ClipCount = clips;
  MovieBackgroundRecord.Kind = 2;
  // Beyond ten clips the table's ten entries are drawn.
  const int count = std::min(clips, 10);
  int r = Random15() % count;
  if (r == bg.Id) r = (r + 1) % count;
  bg.Id = r;
  // The drawn number is a table index; the table turns it into the sequence that is opened and
  // kept in the record.
  const int sequence = ClipSequence(r);
  OpenJpegMovie(sequence, MovieBackgroundRecord.FileName);
  MovieBackgroundRecord.Sequence = sequence;
  return CommandHalt;
}

// Starts a fresh timed loop for TickTempMovieLoop and CountTempMovieLoop. All counters are reset
// together, so nothing of an earlier loop leaks into the new one.
void SetScriptStateFields(int32_t loops, int32_t turns, int32_t shot_limit) {
  TempMovieRecord.LoopLimit = loops;
  TempMovieRecord.LoopsDone = 0;
  TempMovieRecord.StepTicks = turns;
  TempMovieRecord.StepTick = 0;
  TempMovieRecord.ShotLimit = shot_limit;
  // Starting at -1 gives one tick more than the one-shot command, which starts at 0: with a limit
  // of 3 the count reaches it on the fourth tick instead of the third.
  TempMovieRecord.ShotCount = -1;
  // The place to loop back to is kept as an offset from the set's base, so TickTempMovieLoop can
  // check it against the set active at that time before using it. -1 means there is no place, and
  // the loop ends at its first return.
  TempMovieRecord.LoopStart = ScriptCursor && ActiveSetBase ? int32_t(ScriptCursor - ActiveSetBase) : -1;
  TempMovieRecord.Active = 1;
  TempMovieRecord.ReturnFrame = 0;
}

// The cursor to a segment start: just past the n-th '#' after `start`.
void EnterSegment(const char* start, int n) {
  SetScriptCursor(start);
  SkipPastChar('#', n);
}

// Forward statement by statement (names only) to the MovieScript_EndPlay mark; the
// cursor stays just after its name (at the set's end when there is none).
void SkipToEndPlayMark() {
  static constexpr char kMark[] = "MovieScript_EndPlay";
  ScriptArgs args;
  // The search moves a copy, so ScriptCursor stays put until the mark is found or the set is used
  // up.
  const char* cursor = ScriptCursor;
  while (cursor && cursor < ActiveSetEnd) {
    if (!ReadScriptArgs(&cursor, ActiveSetEnd, &args)) break;
    // The length is compared first, so a longer name that merely begins with the mark does not
    // match.
    if (size_t(args.name_length) == sizeof kMark - 1 && std::memcmp(args.name_source, kMark, sizeof kMark - 1) == 0) {
      SetScriptCursor(args.name_source + args.name_length);
      return;
    }
  }
  ScriptCursor = ActiveSetEnd;
}

bool ValidLine(int32_t line) { return line >= 0 && line < kSoundLineCount; }

// The volume of a started movie: the music level, or -1 with music off.
int MovieVolume() { return SoundSettings.MusicOn ? SoundSettings.MusicLevel : -1; }

// Makes the next background equal to the current one. Both buffers must be allocated; otherwise
// nothing is copied.
void CopyBackgroundToNext() {
  if (BackGroundBuffer && NextBackGroundBuffer) std::memcpy(NextBackGroundBuffer, BackGroundBuffer, ScreenBufferSize());
}

}  // namespace

// The movie background.

int Cmd_LoadJpegMovie(const ScriptArgs& args) {
  // Opens sequence a0 and records its file and number, but does not change the background's State:
  // a command such as CreateJpegData or SetBackGroundFromTempMovie selects the movie mode.
  // Clearing the clip bytes also drops the Kind of an earlier movie.
  SceneLockGuard lock;
  const char* file = args.s[0];
  if (!SameFileName(file)) {
    CloseJpegMovie();
    MovieBackgroundRecord = MovieBackgroundRecordData{};
  }
  OpenJpegMovie(args.a[0], file);
  KeepFileName(file);
  MovieBackgroundRecord.Sequence = args.a[0];
  ClearClipBytes();
  Background().Rate = 0;
  return CommandHalt;
}

int Cmd_LoadJpegMovieEx(const ScriptArgs& args) {
  // The render thread reads the open file.
  SceneLockGuard lock;
  // The sequence is drawn from the range a0, a1. MovieBackgroundRecord is left alone, so it goes
  // on naming the file and sequence recorded before.
  OpenJpegMovie(ScriptRandom(args.a[0], args.a[1]), args.s[0]);
  return CommandHalt;
}

int Cmd_CreateJpegData(const ScriptArgs&) {
  MovieBackgroundRecord.Kind = 1;
  // Just a running random-clip movie is turned into a looping one here; in other modes the
  // background's State stays as it is.
  if (Background().State == kStateRandomClipMovie) {
    SetMovieMode(kStateLoopingMovie);
    Rec(kRecScreenObjects).State = 1;
  }
  return CommandHalt;
}

int Cmd_ReleaseJpegData(const ScriptArgs&) {
  SceneLockGuard lock;
  // The background leaves movie mode before the file is closed, all under one lock, so the render
  // thread does not meet a movie mode whose file is gone.
  Background().State = kStatePlainPicture;
  Background().Rate = 0;
  CloseJpegMovie();
  MovieBackgroundRecord = MovieBackgroundRecordData{};
  return CommandHalt;
}

int Cmd_SetBackGroundFromTempMovie(const ScriptArgs&) {
  SetMovieMode(kStateLoopingMovie);
  Rec(kRecScreenObjects).State = 1;
  return CommandHalt;
}

int Cmd_SetBackGroundFromTempMovieEx(const ScriptArgs& args) {
  SceneLockGuard lock;
  SetMovieMode(kStateOneShotMovie);
  Background().Rate = 0;
  Rec(kRecScreenObjects).State = 1;
  // Pauses the script while TickTempMovieLoop counts ShotCount up from 0. With a limit of 3 the
  // third tick clears Active.
  ScriptRuns = 0;
  TempMovieRecord.ShotLimit = args.a[0];
  TempMovieRecord.ShotCount = 0;
  TempMovieRecord.Active = 1;
  return CommandHalt;
}

int Cmd_WaitEndFrame(const ScriptArgs&) {
  // The compositor ends the wait at the sequence's end.
  SetMovieMode(kStateMovieToEnd);
  ScriptRuns = 0;
  MovieBackgroundRecord.Kind = 0;
  return CommandHalt;
}

int Cmd_SetBackGroundRandMovie(const ScriptArgs& args) { return StartRandomClips(args, 8); }

int Cmd_CheckRandMovie(const ScriptArgs& args) {
  // A random-clip movie already showing is left to play on, so a script can repeat this statement
  // without restarting the clip. Otherwise six sequences are taken, from a2 to a7, against eight
  // for SetBackGroundRandMovie.
  if (Background().State & kStateRandomClipMovie) return CommandDone;
  return StartRandomClips(args, 6);
}

int Cmd_StopTempMovie(const ScriptArgs&) {
  // The picture sequence stays open and its record is kept, so ResumeTempMovie can go on with it.
  // Resuming selects the looping mode, whatever mode was stopped.
  Background().State = kStatePlainPicture;
  return CommandHalt;
}
int Cmd_ResumeTempMovie(const ScriptArgs&) {
  SetMovieMode(kStateLoopingMovie);
  return CommandHalt;
}
int Cmd_ReleaseTempMovie(const ScriptArgs&) {
  // Unlike ReleaseJpegData this leaves the sequence file open and the record filled; it resets
  // just the background's State and Rate.
  Background().State = kStatePlainPicture;
  Background().Rate = 0;
  return CommandHalt;
}

// The temporary movie.

int Cmd_StartTempMovie(const ScriptArgs&) {
  GameMode = kModeTempMovie;
  // Notes the script number and statement count at the start of the temporary movie. StartMovieEx
  // may later write its fade value over KeptCount.
  TempMovieRecord.KeptScript = ScriptNumber;
  TempMovieRecord.KeptCount = StatementCount;
  Rec(kRecScreenObjects).Level = 0;
  return CommandHalt;
}
int Cmd_EndTempMovie(const ScriptArgs&) {
  // Resets the whole record, loop and shot counters included, but does not change GameMode;
  // EndMovie does that.
  TempMovieRecord = TempMovieRecordData{};
  return CommandHalt;
}
int Cmd_EndMovie(const ScriptArgs&) {
  std::memset(ScreenObjectTable, 0, sizeof ScreenObjectTable);
  GameMode = kModeSceneRun;
  return CommandHalt;
}

// The movie players.

int Cmd_LoadMovie(const ScriptArgs& args) {
  // Path for both players. With Direct3D the file movie is loaded; without it a movie window must
  // be created before the file can be opened in it.
  const std::string path = std::string("snd\\") + args.s[0];
  SetMovieCopyMode(0);
  if (Direct3DPresent) {
    LoadFileMovie(path.c_str(), 512, 256, 0);
  } else {
    CreateWindowMovie();
    OpenWindowMovie(path.c_str());
  }
  KeepMoviePath(path);
  return CommandDone;
}

int Cmd_LoadMovieEx(const ScriptArgs& args) {
  const std::string path = std::string("snd\\") + args.s[0];
  // The frames go into the background.
  SetMovieCopyMode(1);
  if (Direct3DPresent) {
    StartWmvFileMovie(path.c_str(), 800, 600, args.a[0] != 0);
  } else {
    CreateWindowMovie();
    OpenWindowMovie(path.c_str());
  }
  KeepMoviePath(path);
  // The name goes into the same field that the picture sequences use, so the next LoadJpegMovie
  // normally sees a different file, closes the old sequence and resets the record.
  KeepFileName(path.c_str());
  return CommandDone;
}

int Cmd_LoadMovieMPG(const ScriptArgs& args) {
  SetMovieCopyMode(1);
  StartArchiveMpegMovie(args.s[0], args.a[0], args.a[1] != 0);
  // Runs after the movie has been started, so the next background begins as a copy of the current
  // one.
  CopyBackgroundToNext();
  TempMovieRecord.Active = 0;  // the kind: MPEG
  // ShotCount and LoopLimit are borrowed to hold the two arguments while an archive movie is
  // loaded; they are not counters here. StopMovieEx zeroes them again.
  TempMovieRecord.ShotCount = args.a[0];
  TempMovieRecord.LoopLimit = args.a[1];
  KeepMoviePath(args.s[0]);
  KeepFileName(args.s[0]);
  return CommandDone;
}

int Cmd_LoadMovieWMV(const ScriptArgs& args) {
  SetMovieCopyMode(1);
  LoadArchiveWmvMovie(args.s[0], args.a[0]);
  // The loop setting is passed on before the watch starts. StartMovieEx asks for it later to
  // decide whether the script has to wait.
  SetMovieLoop(args.a[1]);
  StartMovieWatch();
  CopyBackgroundToNext();
  TempMovieRecord.Active = 1;  // the kind: Windows Media
  TempMovieRecord.ShotCount = args.a[0];
  TempMovieRecord.LoopLimit = args.a[1];
  KeepMoviePath(args.s[0]);
  KeepFileName(args.s[0]);
  return CommandDone;
}

int Cmd_StartMovie(const ScriptArgs& args) {
  // While a display restore is pending the statement is passed over before any state changes, so
  // no movie counts as started.
  if (DisplayRestorePending) return CommandDone;
  const int32_t* a = args.a;
  AtomicStore(MovieState, int32_t(1));
  {
    SceneLockGuard lock;
    TransitionRecord& movie = Rec(kRecMovie);
    movie.X = a[0];
    movie.Y = a[1];
    movie.SourceX = a[2];
    movie.SourceY = a[3];
    if (Direct3DPresent) {
      if (!RunFileMovie()) MinimizeGameWindow();
    } else {
      MoveWindowMovie(a[0], a[1], a[2], a[3]);
    }
    static constexpr int32_t kStateByMode[] = {1, 2, 4, 8};
    // Modes 0 to 3 all pause the script and set MovieState to 1, 2, 4 or 8, but just 0 and 1 set
    // this flag. Mode 2, for example, gives state 4 with the flag off; a mode outside 0 to 3
    // leaves state 1 and the script running.
    MovieWaitsForEnd = a[4] == 0 || a[4] == 1;
    if (a[4] >= 0 && a[4] <= 3) {
      AtomicStore(MovieState, kStateByMode[a[4]]);
      // The script waits for the movie's end.
      ScriptRuns = 0;
    }
    movie.Level = a[5];
    // The end time is unsigned, so it wraps with the clock instead of overflowing. Rate keeps the
    // same 32 bits as a signed value and must be read back as unsigned.
    MovieEndTime = NowMs() + uint32_t(a[5]);
    movie.Rate = int32_t(MovieEndTime);
  }
  RunWindowMovie();
  if (Direct3DPresent)
    SetFileMovieVolume(MovieVolume());
  else
    SetWindowMovieVolume(MovieVolume());
  return CommandDone;
}

// Starts the archive movie that LoadMovieMPG or LoadMovieWMV prepared. It marks the movie with
// state 0x1000, by which the two stop commands recognise it, and sets up the fade fields.
int Cmd_StartMovieEx(const ScriptArgs& args) {
  if (DisplayRestorePending) return CommandDone;
  const int32_t* a = args.a;
  {
    SceneLockGuard lock;
    TransitionRecord& movie = Rec(kRecMovie);
    movie.X = a[0];
    movie.Y = a[1];
    movie.SourceX = a[2];
    movie.SourceY = a[3];
    if (Direct3DPresent) RunMemoryMovie();
  }
  AtomicStore(MovieState, int32_t(0x1000));
  // A looping movie has no end to wait for, so the script runs on beside it.
  if (!GetMovieLoop()) ScriptRuns = 0;
  const uint32_t now = NowMs();
  Rec(kRecMovie).Level = a[5];
  MovieEndTime = now + uint32_t(a[5]);
  Rec(kRecMovie).Rate = int32_t(MovieEndTime);
  // The cross-fade of the background into the movie; a0 is also the x.
  if (a[0] == 1 || a[0] == 2) {
    // The fade borrows fields of TempMovieRecord: StepTick goes from 0, with 255 standing for no
    // fade, and ReturnFrame holds the start time in milliseconds. KeptCount loses the statement
    // count that StartTempMovie put there.
    TempMovieRecord.StepTick = 0;
    TempMovieRecord.ReturnFrame = int32_t(now);
    TempMovieRecord.KeptCount = a[0] == 1 ? 2800 : 4500;
  } else {
    TempMovieRecord.StepTick = 255;
  }
  // Simple effects overrule the fade chosen above: StepTick goes straight to the value used when
  // there is none.
  if (EffectsSimple != 0) TempMovieRecord.StepTick = 255;
  MovieBackgroundRecord.Sequence = 0x10000000;
  return CommandDone;
}

int Cmd_StopMovie(const ScriptArgs&) {
  SceneLockGuard lock;
  FocusGameWindow();
  SetMovieCopyMode(0);
  // The focus and the copy mode are restored even when no movie plays. The state then tells which
  // player to stop, so it is cleared last.
  const int32_t state = AtomicLoad(MovieState);
  if (state == 0) return CommandDone;
  if (state == 0x1000) {
    // The archive movie plays under its watch: releasing the file movie would leave it playing.
    StopMovieWatch();
    MovieBackgroundRecord.Sequence = 0;
  } else if (Direct3DPresent) {
    StopFileMovie();
  } else {
    ReleaseWindowMovie();
  }
  AtomicStore(MovieState, int32_t(0));
  return CommandDone;
}

// Covers two cases: state 0, where an archive movie may have been loaded but not started and its
// graph is released, and state 0x1000, where the watch is stopped. Any other state belongs to
// StartMovie and is left for StopMovie.
int Cmd_StopMovieEx(const ScriptArgs&) {
  const int32_t state = AtomicLoad(MovieState);
  if (state == 0) {
    SetMovieCopyMode(0);
    ReleaseMemoryMovieGraph();
  } else if (state == 0x1000) {
    SceneLockGuard lock;
    FocusGameWindow();
    MovieBackgroundRecord.Sequence = 0;
    TempMovieRecord.Active = 0;
    TempMovieRecord.ShotCount = 0;
    TempMovieRecord.LoopLimit = 0;
    StopMovieWatch();
    SetMovieCopyMode(0);
    AtomicStore(MovieState, int32_t(0));
    return CommandDone;
  } else {
    return CommandDone;
  }
  MovieBackgroundRecord.Sequence = 0;
  TempMovieRecord.Active = 0;
  TempMovieRecord.ShotCount = 0;
  TempMovieRecord.LoopLimit = 0;
  return CommandDone;
}

int Cmd_AltRock(const ScriptArgs& args) {
  SetWinLockGuard(args.a[0] != 0);
  return CommandDone;
}

// The sound lines.

int Cmd_InitializeLine(const ScriptArgs&) {
  // After resetting the lines it runs the following statements itself, in one go. SetSound and
  // LineStart return CommandDone and keep the run going, while StopLine, StopALL and the wait
  // statements return CommandHalt and end it. When nested too deep, the statements are left to the
  // caller's normal run.
  InitializeSoundLines();
  if (g_run_depth >= kMovieRunDepth) return CommandHalt;
  MovieRunScope scope;
  // The block ends with the first statement that gives 0 (InitializeLineEnd).
  for (int n = 0; n < kInitializeLineLimit && !AtSetEnd(); ++n)
    if (ExecuteScriptCommand() == CommandHalt) break;
  return CommandHalt;
}

int Cmd_InitializeLineEnd(const ScriptArgs&) { return CommandHalt; }

int Cmd_MovieScript_SetSound(const ScriptArgs& args) {
  const int32_t* a = args.a;
  // A line or candidate outside its range skips the statement without stopping the script, so the
  // checks must stay in front of the call.
  if (ValidLine(a[2]) && a[4] >= 0 && a[4] < kSoundLineCandidates) SetSoundLineSample(a[0], a[1], a[2], a[4], args.s[0], a[3]);
  return CommandDone;
}

int Cmd_LineStart(const ScriptArgs& args) {
  if (ValidLine(args.a[0])) StartSoundLine(args.a[0]);
  return CommandDone;
}

int Cmd_MovieScript_StopLine(const ScriptArgs& args) {
  if (ValidLine(args.a[0])) StopSoundLine(args.a[0]);
  return CommandHalt;
}

int Cmd_MovieScript_StopALL(const ScriptArgs&) {
  for (int line = 0; line < kSoundLineCount; ++line) StopSoundLine(line);
  return CommandHalt;
}

int Cmd_MovieScript_SetWait(const ScriptArgs& args) {
  TransitionRecord& wait = Rec(kRecTimedEffect);
  wait.State = kStateSoundLineWait;
  wait.Level = 1;
  // Id names the line to wait for and stays in the record, where MovieScript_Wait uses it again. A
  // click count of 0 leaves ClickWaitCount unchanged.
  wait.Id = args.a[0];
  CurrentTransition = kRecTimedEffect;
  ScriptRuns = 0;
  if (args.a[1] != 0) ClickWaitCount = args.a[1];
  return CommandHalt;
}

int Cmd_MovieScript_Wait(const ScriptArgs&) {
  // The line is the one the record's Id already names.
  TransitionRecord& wait = Rec(kRecTimedEffect);
  wait.State = kStateSoundLineWait;
  wait.Rate = 0;
  CurrentTransition = kRecTimedEffect;
  ScriptRuns = 0;
  return CommandHalt;
}

// The movie script.

int Cmd_SetScriptState(const ScriptArgs& args) {
  SetScriptStateFields(args.a[0], args.a[1], args.a[2]);
  // The pause lasts until CountTempMovieLoop has counted a0 passes and lets the script run again.
  ScriptRuns = 0;
  return CommandHalt;
}

int Cmd_RandScriptState(const ScriptArgs& args) {
  // The number of loops is drawn from a0 to a1. Unlike SetScriptState this does not pause the
  // script.
  SetScriptStateFields(ScriptRandom(args.a[0], args.a[1]), args.a[2], args.a[3]);
  return CommandHalt;
}

// Runs one random group out of `groups` groups of `size` statements that follow. With 3 groups of
// 2 and group 1 drawn, it skips 2 statements, runs 2, returns to the start and skips all 6.
int Cmd_MovieScript_Randmize(const ScriptArgs& args) {
  const int32_t groups = args.a[0], size = args.a[1], slot = args.a[2];
  if (groups <= 0 || size <= 0 || slot < 0 || slot >= kRandmizeSlots || g_run_depth >= kMovieRunDepth)
    return CommandHalt;
  MovieRunScope scope;
  // A rand() of 32767 would pick one past the last group.
  int32_t r = std::min(int32_t(int64_t(Random15()) * groups / 32767), groups - 1);
  // Moves on when the slot's previous group comes up again, wrapping after the last; a single
  // group simply repeats. Separate slots let several such statements remember their own last
  // group.
  if (r == RandmizeHistory[slot]) r = (r + 1) % groups;
  RandmizeHistory[slot] = r;
  const char* kept = ScriptCursor;
  SkipStatements(int(std::min<int64_t>(int64_t(r) * size, INT_MAX)));
  // The chosen group; the groups passed over are not counted.
  for (int32_t i = 0; i < size && !AtSetEnd(); ++i) ExecuteScriptCommand();
  // The group's statements may have moved the cursor, so the way past the whole block is measured
  // from the kept position, not from where the group ended.
  SetScriptCursor(kept);
  SkipStatements(int(std::min<int64_t>(int64_t(size) * groups, INT_MAX)));
  return CommandHalt;
}

int Cmd_MovieScript_SelectPlay(const ScriptArgs& args) {
  const int32_t passes = args.a[0], segments = args.a[1];
  if (segments <= 0) return CommandHalt;
  ClipCycle.SelectActive = 1;
  // The cursor already stands after this statement, so EndLoop can count the '#' marks from the
  // same place for each new segment.
  ClipCycle.ClipStart = ScriptCursor;
  ClipCycle.ClipCounter = 0;
  ClipCycle.ClipPasses = passes;
  ClipCycle.ClipCount = segments;
  // Picks the '#' to start after, counted from 1: a draw of 7 with 4 segments gives 70 % 4 + 1 =
  // 3, so play begins past the third mark.
  const int k = int((int64_t(Random15()) * 10) % segments) + 1;
  SkipPastChar('#', k);
  return CommandHalt;
}

int Cmd_MovieScript_EndLoop(const ScriptArgs&) {
  if (ClipCycle.SelectActive == 0) return CommandHalt;
  // The segment started by SelectPlay counts as the first pass. With 3 passes the first two
  // EndLoops choose another segment and the third one finishes.
  ClipCycle.ClipCounter += 1;
  if (MovieRepeat || ClipCycle.ClipCounter < ClipCycle.ClipPasses) {
    const int32_t count = ClipCycle.ClipCount;
    if (count <= 0) return CommandHalt;
    // Keeps the counter from growing while the repeat is on; once it is off, the count of passes
    // begins again from zero.
    if (MovieRepeat) ClipCycle.ClipCounter = 0;
    // The highest draw, 32767, gives `count` and wraps to segment 0, whereas MovieScript_Randmize
    // cuts it to its last group. A repeat of the last segment then moves on by one.
    int32_t r = int32_t(int64_t(Random15()) * count / 32767) % count;
    if (r == LastMovieSegment) r = (r + 1) % count;
    LastMovieSegment = r;
    EnterSegment(ClipCycle.ClipStart, r + 1);
    Background().State = kStatePlainPicture;
    return CommandHalt;
  }
  // The search for the end mark starts at the beginning of the segments, not at the current one,
  // so the result does not depend on which segment played last.
  SetScriptCursor(ClipCycle.ClipStart);
  ClipCycle.ClipPasses = 0;
  ClipCycle.ClipCount = 0;
  SkipToEndPlayMark();
  {
    SceneLockGuard lock;
    // The movie's last frame is decoded into the background before the movie mode is dropped
    // below, so that frame stays as the still picture.
    if (BackGroundBuffer) DecodeJpegMovieFrame(BackGroundBuffer, GetJpegMovieLastFrame());
    BackgroundPictureShown = -1;
    ClipCycle.SelectActive = 0;
  }
  {
    SceneLockGuard lock;
    Background().State = kStatePlainPicture;
  }
  return CommandDone;
}

int Cmd_MovieScript_SetReturnFrame(const ScriptArgs& args) {
  TempMovieRecord.ReturnFrame = args.a[0];
  return CommandHalt;
}

// The per-turn and per-pass counters.

void TickTempMovieLoop() {
  TempMovieRecordData& t = TempMovieRecord;
  if (Background().State & kStateLoopingMovie) {
    t.StepTick += 1;
    // With StepTicks 3 the ticks 1, 2 and 3 return here and the fourth ends the pass. StepTick
    // then restarts at 1 because that tick already belongs to the next pass, so later passes also
    // last 3 ticks.
    if (t.StepTick <= t.StepTicks) return;
    AtomicStore(t.LoopsDone, int32_t(uint32_t(AtomicLoad(t.LoopsDone)) + 1));
    t.StepTick = 1;
    // A limit of 0 means the loop has no end of its own.
    if (t.LoopLimit != 0 && AtomicLoad(t.LoopsDone) >= t.LoopLimit) {
      t.Active = 0;
      return;
    }
    // The statements after the state command run again.
    const int64_t size = ActiveSetBase && ActiveSetEnd ? ActiveSetEnd - ActiveSetBase : 0;
    // The active set may differ from the one in which the offset was taken, so an offset outside
    // it ends the loop instead of moving the cursor out of the text.
    if (t.LoopStart < 0 || t.LoopStart >= size) {
      t.Active = 0;
      return;
    }
    SetScriptCursor(ActiveSetBase + t.LoopStart);
    return;
  }
  const int32_t shots = int32_t(uint32_t(AtomicLoad(t.ShotCount)) + 1);
  AtomicStore(t.ShotCount, shots);
  if (shots >= t.ShotLimit) {
    AtomicStore(t.Active, uint8_t(0));
    ScriptRuns = 0;
  }
}

void CountTempMovieLoop() {
  TempMovieRecordData& t = TempMovieRecord;
  // The addition is unsigned so that a long-running loop wraps instead of overflowing a signed
  // value.
  const int32_t done = int32_t(uint32_t(AtomicLoad(t.LoopsDone)) + 1);
  AtomicStore(t.LoopsDone, done);
  // The script paused by SetScriptState runs on after that many passes.
  if (done == t.LoopLimit) {
    // The test is for equality, so a script is released when the limit is reached and not again on
    // later passes. The count is zeroed before ScriptRuns is set, so the script does not resume
    // with the old count.
    AtomicStore(StatementCount, int32_t(0));
    AtomicStore(ScriptRuns, uint8_t(1));
  }
}
