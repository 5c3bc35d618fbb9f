// The fast-forward's keyword table: a row per command it knows, with the command's end
// state and the run's result (16 stops the run). A row "Normal" runs the statement
// executor's command; the others put the end state through the normal command's own steps.
#include "script/skip_command_table.h"

#include <array>

#include "core/game_state.h"
#include "core/image_archive.h"
#include "core/scene_lock.h"
#include "scene/transition.h"
#include "script/commands.h"
#include "script/executor.h"
#include "script/skip_commands.h"
#include "state/atomic.h"
#include "state/scene_state.h"

namespace {
// The same value that ExecuteSkipCommand returns for a statement without a handler here.
constexpr int kGoesOn = CommandHalt;  // 0: executed, the run goes on
constexpr int kDone = CommandDone;    // 1: executed, the run goes on
// ExecuteSkipCommand also returns this value when the active set has nothing left to read, so a
// caller handles both endings alike.
constexpr int kStop = CommandStopPoint;

// The normal command, with the fast-forward's result.
template <CommandHandler H, int R>
int Normal(const ScriptArgs& a) {
  // Whatever H returns is dropped and R alone decides whether the run goes on. The SetBGM row, for
  // example, gives kDone no matter what the normal command reports.
  H(a);
  return R;
}

// The normal command with its speed argument K at 0: its at-once end state; the wait
// (ScriptRuns, CurrentTransition) is left as it was.
template <CommandHandler H, int K, int R>
int AtOnce(const ScriptArgs& a) {
  // The record is the fast-forward's own.
  int32_t& speed = const_cast<int32_t&>(a.a[K]);
  // Writing through the const_cast is defined only because the record passed in is not itself a
  // const object; a const ScriptArgs must not be handed to this form. Only slot K changes: for
  // SetWindowEx, with K at 2, the command sees 0 in a.a[2] and the script's own values in the
  // other slots.
  const int32_t kept = speed;
  speed = 0;
  {
    // The inner block ends the guard's life right after H, so ScriptRuns, CurrentTransition and
    // TransitionStartTime are written back whatever wait H has set up. Without it the script would
    // be left waiting for a change that is already at its end state.
    KeepWaitState keep;
    H(a);
  }
  // The record is handed back as the statement was read, so the zero is seen by H alone.
  speed = kept;
  return R;
}

// The same with the wait that the speed-0 form leaves.
template <CommandHandler H, int K, int R>
int AtSpeed0(const ScriptArgs& a) {
  // The same swap of slot K as in AtOnce, under the same condition that the record is not a const
  // object. There is no KeepWaitState here, so what H writes to the wait stays in force.
  // EndTelopMode uses it with slot 1 and kStop, which ends the run with that wait in place.
  int32_t& speed = const_cast<int32_t&>(a.a[K]);
  const int32_t kept = speed;
  speed = 0;
  H(a);
  speed = kept;
  return R;
}

// The normal command under the skip test; a wait it starts is cut to its end at once and
// the script's wait is left as it was.
template <CommandHandler H, int R>
int CutShort(const ScriptArgs& a) {
  // Declared first and therefore destroyed last: the three wait fields are restored after
  // SkipTransition has run, so its changes to them are undone as well. Moving the guard below H
  // would save the new wait instead of the old one.
  KeepWaitState keep;
  // These two copies tell a wait that H started from one that was already pending. The guard holds
  // the same values, but privately, for its destructor.
  const int32_t before = CurrentTransition;
  const uint8_t runs = ScriptRuns;
  H(a);
  // A pending wait that H leaves alone must not be cut. If CurrentTransition is 5 before and after
  // and ScriptRuns is the same, nothing is skipped. If it goes from 0 to 5, or stays 5 while
  // ScriptRuns changes, the transition is taken as H's own and cut to its end. A zero afterwards
  // means there is nothing to cut.
  if (CurrentTransition != 0 && (CurrentTransition != before || ScriptRuns != runs)) SkipTransition();
  return R;
}

int GameEnd(const ScriptArgs& a) {
  // Once a quit is requested the command is not run a second time, and this statement does not
  // stop the run.
  if (AtomicLoad(QuitRequested)) return kDone;
  // Taken before the call, because only the change into the confirm mode shows that this call
  // opened the box.
  const int32_t mode = GameMode;
  Cmd_Game_END(a);
  // A box that was already open when the statement was reached does not count as opened here.
  const bool box_opened = mode != kModeConfirm && GameMode == kModeConfirm;
  // The condition groups as (argument not zero, or box opened). An argument of 1 stops the run in
  // either case; an argument of 0 stops it only when the mode has just become kModeConfirm, and
  // otherwise gives kDone.
  return a.a[0] != 0 || box_opened ? kStop : kDone;
}

int StartMovieEx(const ScriptArgs& a) {
  Cmd_StartMovieEx(a);
  // Read after the call, since it is the command that may set the state. A state of zero means no
  // movie is under way, so there is nothing to stop the run for.
  return AtomicLoad(MovieState) != 0 ? kStop : kDone;
}
int StopMovie(const ScriptArgs& a) {
  // Read before the call, because afterwards the state may no longer tell whether a movie was
  // playing when the statement was reached. With no movie the command still runs, but the
  // fast-forward goes on.
  const bool playing = AtomicLoad(MovieState) != 0;
  Cmd_StopMovie(a);
  return playing ? kStop : kDone;
}
int StopMovieEx(const ScriptArgs& a) {
  // Narrower than the test in StopMovie: only kMovieStatePictures stops the run, and another
  // nonzero state lets it go on. It too is read before the command can change it.
  const bool pictures = AtomicLoad(MovieState) == kMovieStatePictures;
  Cmd_StopMovieEx(a);
  return pictures ? kStop : kDone;
}

// The free part: its picture into the free space, overlay record 2 shown at once one row
// above the normal command's place.
int SetFreeParts(const ScriptArgs& a) {
  // Held to the end of the function, so code that takes the same lock cannot find the new picture
  // with the old record, or a half-written record.
  SceneLockGuard lock;
  // Without both buffers only the loading is left out; the record below is still filled in and
  // marked as shown.
  if (FreeSpaceImage && FreeSpaceMask)
    LoadPartsImage(a.a[0], FreeSpaceImage, FreeSpaceMask, FreeSpaceWidth, FreeSpaceHeight);
  TransitionRecord& r = Overlay(kOvlFreeParts);
  r.X = a.a[1];
  // The subtraction is done unsigned so that it wraps instead of overflowing a signed value. A row
  // of 100 gives 99, and 0 gives -1.
  r.Y = int32_t(uint32_t(a.a[2]) - 1u);
  r.SourceX = a.a[3];
  r.SourceY = a.a[4];
  r.Width = a.a[5];
  r.Height = a.a[6];
  r.Id = a.a[0];
  // Level and State get their final values directly, with no transition started, so there is no
  // wait to keep or cut.
  r.Level = 255;
  r.State = 1;
  return kDone;
}
int EraseFreeParts(const ScriptArgs&) {
  SceneLockGuard lock;
  TransitionRecord& r = Overlay(kOvlFreeParts);
  // Position, source and size stay in the record. That does no harm to a later SetFreeParts, which
  // writes all of them again before it sets State.
  r.Id = r.State = r.Level = 0;
  return kDone;
}

// Picks a form for each command by what must remain of its wait. Normal leaves the wait as the
// command set it, AtOnce zeroes a speed slot and restores the wait, AtSpeed0 zeroes the slot but
// keeps the new wait, and CutShort ends a transition the command started. The template number in
// AtOnce and AtSpeed0 is the index of the speed in a.a and must match the command's argument
// order. Row order matters only if a keyword appears twice, when the later row wins. A command
// without a row is read and counted but does nothing.
constexpr SkipCommandEntry kSkipCommands[] = {
    // Flow.
    {"MoveAll", Skip_MoveAll},
    {"Reset", Normal<Cmd_Reset, kStop>},
    {"LoadScript", Normal<Cmd_LoadScript, kDone>},
    {"SkipScript", Normal<Cmd_SkipScript, kDone>},
    {"ReleaseScript", Normal<Cmd_ReleaseScript, kDone>},
    {"LoadAdvScript", Skip_LoadAdvScript},
    {"LoadSysScript", Normal<Cmd_LoadSysScript, kStop>},
    {"CallScript", Normal<Cmd_CallScript, kDone>},
    {"CP_End", Normal<Cmd_CP_End, kStop>},
    {"SetTitle", Normal<Cmd_SetTitle, kDone>},
    {"AutoSave", Normal<Cmd_AutoSave, kGoesOn>},
    {"System_Skip", Normal<Cmd_System_Skip, kGoesOn>},
    {"System_Lock", Normal<Cmd_System_Lock, kGoesOn>},
    {"System_UnLock", Normal<Cmd_System_UnLock, kGoesOn>},
    {"SetFileState", Normal<Cmd_SetFileState, kDone>},
    {"Game_END", GameEnd},
    // Jumps taken, and the page ends of movie pages, as in normal play.
    {"SetScriptPos", Normal<Cmd_SetScriptPos, kDone>},
    {"MoveAllB", Normal<Cmd_MoveAllB, kStop>},
    {"MoveAllEx", Normal<Cmd_MoveAllEx, kStop>},
    {"SaveFakePoint", CutShort<Cmd_SaveFakePoint, kGoesOn>},
    {"ReleaseFakePoint", CutShort<Cmd_ReleaseFakePoint, kGoesOn>},

    // Variables and branches.
    {"SetFlag", Normal<Cmd_SetFlag, kDone>},
    {"EraseFlag", Normal<Cmd_EraseFlag, kDone>},
    {"SetOmake", Normal<Cmd_SetOmake, kDone>},
    {"EraseOmake", Normal<Cmd_EraseOmake, kDone>},
    {"SetCount", Normal<Cmd_SetCount, kDone>},
    {"AddCount", Normal<Cmd_AddCount, kDone>},
    {"SumCount", Normal<Cmd_SumCount, kDone>},
    {"RandCount", Normal<Cmd_RandCount, kDone>},
    {"SubCount", Normal<Cmd_SubCount, kDone>},
    {"SetLCount", Normal<Cmd_SetLCount, kDone>},
    {"AddLCount", Normal<Cmd_AddLCount, kDone>},
    {"SumLCount", Normal<Cmd_SumLCount, kDone>},
    {"RandLCount", Normal<Cmd_RandLCount, kDone>},
    {"SubLCount", Normal<Cmd_SubLCount, kDone>},
    {"GetLAverage", Normal<Cmd_GetLAverage, kDone>},
    {"GetLOmake+", Normal<Cmd_GetLOmakePlus, kDone>},
    {"GetAverage", Normal<Cmd_GetAverage, kDone>},
    {"GetOmake+", Normal<Cmd_GetOmakePlus, kDone>},
    {"SubCount+", Normal<Cmd_SubCountPlus, kGoesOn>},
    {"CheckLCount", Normal<Cmd_CheckLCount, kDone>},
    {"GetFlag", Normal<Cmd_GetFlag, kDone>},
    {"CheckFlag", Normal<Cmd_CheckFlag, kDone>},
    {"GetOmake", Normal<Cmd_GetOmake, kDone>},
    {"GetCount", Normal<Cmd_GetCount, kDone>},
    {"CheckCount", Normal<Cmd_CheckCount, kDone>},
    {"ComCount", Normal<Cmd_ComCount, kDone>},
    {"GetMultiFlag", Normal<Cmd_GetMultiFlag, kDone>},
    {"GetModeFlag", Normal<Cmd_GetModeFlag, kDone>},

    // Modes, menus and the system.
    {"SetMode", Skip_SetMode},
    {"SetCstMenuMode", Normal<Cmd_SetCstMenuMode, kStop>},
    {"SetChartMode", Normal<Cmd_SetChartMode, kStop>},
    {"SetupRChart", Normal<Cmd_SetupRChart, kStop>},
    {"SetChMenu", Normal<Cmd_SetChMenu, kDone>},
    {"EraseChMenu", Normal<Cmd_EraseChMenu, kDone>},
    // What the player must see.
    {"SetModeEx", Normal<Cmd_SetModeEx, kStop>},
    {"SetQldDialog", Normal<Cmd_SetQldDialog, kStop>},
    {"SetOptionSetting", Normal<Cmd_SetOptionSetting, kStop>},
    // Set-ups that outlive the page.
    {"SetButton", CutShort<Cmd_SetButton, kGoesOn>},
    {"SetMenu", CutShort<Cmd_SetMenu, kGoesOn>},
    {"ResetMenu", CutShort<Cmd_ResetMenu, kGoesOn>},
    {"SetRandMenu", CutShort<Cmd_SetRandMenu, kGoesOn>},
    {"SetMenubar", CutShort<Cmd_SetMenubar, kGoesOn>},
    {"EraseMenubar", CutShort<Cmd_EraseMenubar, kGoesOn>},
    {"SetOptionSetup", CutShort<Cmd_SetOptionSetup, kGoesOn>},
    {"SetSaveSysSetup", CutShort<Cmd_SetSaveSysSetup, kGoesOn>},
    {"OpenSaveMenu", CutShort<Cmd_OpenSaveMenu, kGoesOn>},
    {"CloseSaveMenu", CutShort<Cmd_CloseSaveMenu, kGoesOn>},
    {"SetNameSystem", CutShort<Cmd_SetNameSystem, kGoesOn>},
    {"SetPicFont", CutShort<Cmd_SetPicFont, kGoesOn>},
    {"SetInitialize", CutShort<Cmd_SetInitialize, kGoesOn>},
    {"SetCharaMode", CutShort<Cmd_SetCharaMode, kGoesOn>},
    {"SetCharaModeEx", CutShort<Cmd_SetCharaModeEx, kGoesOn>},
    {"SetFullLogMode", CutShort<Cmd_SetFullLogMode, kGoesOn>},
    {"SelectExcMode", CutShort<Cmd_SelectExcMode, kGoesOn>},

    // Sound.
    {"SetBGM", Normal<Cmd_SetBGM, kDone>},
    {"StopBGM", Skip_StopBGM},
    {"StopSE", Normal<Cmd_StopSE, kGoesOn>},
    {"SetSE", Skip_SetSE},
    {"SetCV", Skip_SetCV},
    {"SetCVEx", Skip_SetCV},
    {"StopCV", Normal<Cmd_StopCV, kDone>},
    {"LoadBGSE", Normal<Cmd_LoadBGSE, kDone>},
    {"SetBGSE", Normal<Cmd_SetBGSE, kDone>},
    {"StopBGSE", Normal<Cmd_StopBGSE, kDone>},
    {"StopBGSEAll", Normal<Cmd_StopBGSEAll, kDone>},
    {"LoadBGCV", Normal<Cmd_LoadBGCV, kDone>},
    {"SetBGCV", Normal<Cmd_SetBGCV, kDone>},
    {"StopBGCV", Normal<Cmd_StopBGCV, kDone>},
    {"StopBGCVAll", Normal<Cmd_StopBGCVAll, kDone>},
    {"DebugBGSound", Normal<Cmd_DebugBGSound, kGoesOn>},
    {"SetSystemSE", CutShort<Cmd_SetSystemSE, kGoesOn>},

    // Movies.
    {"LoadMovieEx", Normal<Cmd_LoadMovieEx, kStop>},
    {"LoadMovieMPG", Normal<Cmd_LoadMovieMPG, kStop>},
    {"LoadMovieWMV", Normal<Cmd_LoadMovieWMV, kStop>},
    {"StartMovieEx", StartMovieEx},
    {"StopMovie", StopMovie},
    {"StopMovieEx", StopMovieEx},

    // Backgrounds and screen effects.
    {"SetBackGround", Skip_SetBackGround},
    {"ChangeBackGround", Skip_SetBackGround},
    {"EffectBackGround", Skip_SetBackGround},
    {"ScrollBackGround", Skip_ScrollBackGround},
    {"EraseBackGround", Skip_EraseBackGround},
    {"SetBGRandam", Skip_SetBGRandam},
    {"EffectBGRandam", Skip_EffectBGRandam},
    {"StopScreen", Skip_StopScreen},
    {"FadeOUT", Skip_FadeOUT},
    {"FadeIN", Skip_FadeIN},
    {"EffectFadeOut", Skip_EffectFadeOut},
    {"EffectFadeIn", Skip_EffectFadeIn},
    {"SetNegaEffect", Skip_SetNegaEffect},
    {"SetCnBackGround", Skip_SetCnBackGround},
    {"ChangeCnBackGround", Skip_SetCnBackGround},
    {"EffectCnBackGround", Skip_SetCnBackGround},
    {"EraseCnBackGround", Skip_EraseCnBackGround},
    {"RenderToBackGround", CutShort<Cmd_RenderToBackGround, kGoesOn>},
    {"ScreenBackGround", CutShort<Cmd_ScreenBackGround, kGoesOn>},
    {"ScreenBackGroundRnd", CutShort<Cmd_ScreenBackGroundRnd, kGoesOn>},
    {"ScreenMaskBackGround", CutShort<Cmd_ScreenMaskBackGround, kGoesOn>},
    {"ScreenMaskBackGroundEx", CutShort<Cmd_ScreenMaskBackGroundEx, kGoesOn>},
    {"ScreenMaskBackGroundRnd", CutShort<Cmd_ScreenMaskBackGroundRnd, kGoesOn>},
    {"RenderScreen", CutShort<Cmd_RenderScreen, kGoesOn>},
    {"EraseScreen", CutShort<Cmd_EraseScreen, kGoesOn>},

    // Characters.
    {"SetCharactor", Skip_SetCharactor},
    {"ChangeCharactor", Skip_SetCharactor},
    {"EraseCharactor", Skip_EraseCharactor},
    {"EraseCharaAll", Skip_EraseCharaAll},
    {"SetCharEffect", Skip_SetCharEffect},
    {"EraseCharEffect", Skip_EraseCharEffect},
    {"SetCharaEx", Skip_SetCharaEx},
    {"LoadBaseChar", Normal<Cmd_LoadBaseChar, kDone>},
    {"LoadFaceChar", Normal<Cmd_LoadFaceChar, kDone>},
    {"SetCharactorEx", Normal<Cmd_SetCharactorEx, kGoesOn>},
    {"SetCharaPartsEx", Normal<Cmd_SetCharaPartsEx, kGoesOn>},
    {"ChangeCharaPartsEx", Normal<Cmd_ChangeCharaPartsEx, kGoesOn>},
    {"ShowCharactorChangeALL", Normal<Cmd_ShowCharactorChangeALL, kGoesOn>},
    {"ChangeCharactorEx", Normal<Cmd_ChangeCharactorEx, kGoesOn>},
    {"ShowCharactor", Skip_ShowCharactor},
    {"ShowCharactorALL", Skip_ShowCharactorALL},
    {"ShowCharactorChange", Skip_ShowCharactorChange},
    {"ShowCharactorParts", Skip_ShowCharactorParts},
    {"ShowCharaEx", Skip_ShowCharaEx},
    {"ShowCharaAllEx", Skip_ShowCharaAllEx},
    {"EraseCharactorEx", Skip_EraseCharactorEx},
    {"EraseCharaAllEx", AtOnce<Cmd_EraseCharaAllEx, 0, kDone>},
    {"SetCnCharctor", Normal<Cmd_SetCnCharctor, kGoesOn>},
    {"ChangeCnCharactor", Normal<Cmd_ChangeCnCharactor, kGoesOn>},
    {"SetCharactorLst", CutShort<Cmd_SetCharactorLst, kGoesOn>},
    {"ChangeCharactorLst", CutShort<Cmd_ChangeCharactorLst, kGoesOn>},
    {"Anime_Setup", CutShort<Cmd_Anime_Setup, kGoesOn>},
    {"Anime_Srart", CutShort<Cmd_Anime_Srart, kGoesOn>},

    // Parts.
    {"SetFreeParts", SetFreeParts},
    {"EraseFreeParts", EraseFreeParts},
    {"CreateFreeSpace", CutShort<Cmd_CreateFreeSpace, kGoesOn>},
    {"SetObjParts", CutShort<Cmd_SetObjParts, kGoesOn>},
    {"SetObjPartsLst", CutShort<Cmd_SetObjPartsLst, kGoesOn>},
    {"EraseObjParts", CutShort<Cmd_EraseObjParts, kGoesOn>},
    {"MoveObjParts", CutShort<Cmd_MoveObjParts, kGoesOn>},
    {"LoadAnimeFile", CutShort<Cmd_LoadAnimeFile, kGoesOn>},
    {"LoadAnimeBuffer", CutShort<Cmd_LoadAnimeBuffer, kGoesOn>},
    {"StartAnime", CutShort<Cmd_StartAnime, kGoesOn>},
    {"StopAnime", CutShort<Cmd_StopAnime, kGoesOn>},
    {"StartObjectAnime", CutShort<Cmd_StartObjectAnime, kGoesOn>},
    {"EraseRoll", CutShort<Cmd_EraseRoll, kGoesOn>},
    {"SetSpriteEx", CutShort<Cmd_SetSpriteEx, kGoesOn>},
    {"StartPatrsEffect", Normal<Cmd_StartPatrsEffect, kStop>},

    // Message, window and name.
    {"SetMessage", Skip_SetMessage},
    {"AddMessage", Skip_AddMessage},
    {"EraseMessage", AtOnce<Cmd_EraseMessage, 0, kDone>},
    {"SetFontPosition", Normal<Cmd_SetFontPosition, kGoesOn>},
    {"SetNamePosition", Normal<Cmd_SetNamePosition, kGoesOn>},
    {"SetBuffer", Skip_SetBuffer},
    {"SetNameWindow", Skip_SetNameWindow},
    {"EraseNameWindow", AtOnce<Cmd_EraseNameWindow, 0, kDone>},
    {"SetWindow", Skip_SetWindow},
    {"SetWindowEx", AtOnce<Cmd_SetWindowEx, 2, kDone>},
    {"ChangeWindow", Normal<Cmd_ChangeWindow, kDone>},
    {"HideMessageWindow", AtOnce<Cmd_HideMessageWindow, 0, kDone>},
    {"ShowMessageWindow", AtOnce<Cmd_ShowMessageWindow, 0, kDone>},
    {"EraseWindow", Skip_EraseWindow},
    {"EraseMessageWindow", Skip_EraseMessageWindow},
    {"LoadNameTemplate", CutShort<Cmd_LoadNameTemplate, kGoesOn>},
    {"SetWindowParts", CutShort<Cmd_SetWindowParts, kGoesOn>},
    {"SetWindowColor", CutShort<Cmd_SetWindowColor, kGoesOn>},
    {"SetWindowOption", CutShort<Cmd_SetWindowOption, kGoesOn>},
    {"EraseWindowOption", CutShort<Cmd_EraseWindowOption, kGoesOn>},
    {"CustomWindow", CutShort<Cmd_CustomWindow, kGoesOn>},
    {"SetSysFontColor", CutShort<Cmd_SetSysFontColor, kGoesOn>},
    {"LogReset", CutShort<Cmd_LogReset, kGoesOn>},

    // Choices and telop.
    {"SetSelect", Normal<Cmd_SetSelect, kStop>},
    {"SetSelect++", Normal<Cmd_SetSelectPlusPlus, kStop>},
    {"SetSelectEx", Skip_SetSelectEx},
    {"SetSelectExM", Normal<Cmd_SetSelectExM, kStop>},
    {"SetSelectCst", Normal<Cmd_SetSelectCst, kStop>},
    {"SetSelectSingle", Normal<Cmd_SetSelectSingle, kStop>},
    {"SetSelectTM", Normal<Cmd_SetSelectTM, kStop>},
    {"SetSelectEx+", Normal<Cmd_SetSelectExPlus, kStop>},
    {"SetTelopMode", Skip_SetTelopMode},
    {"SetTelopMessage", Skip_SetTelopMessage},
    {"EndTelopMode", AtSpeed0<Cmd_EndTelopMode, 1, kStop>},
    {"EraseTelopMessage", AtOnce<Cmd_EraseTelopMessage, 0, kGoesOn>},
};

// The fast-forward forms by the executor's table index.
std::array<CommandHandler, kCommandCount> BuildHandlers() {
  // The empty braces set every slot to null, which is what marks a command as passed over.
  std::array<CommandHandler, kCommandCount> t{};
  for (const SkipCommandEntry& e : kSkipCommands) {
    // The keyword must be spelled exactly as the executor's table has it, odd spellings included.
    // A row whose keyword is not found there is dropped without a message.
    const CommandEntry* c = FindCommand(e.keyword.data(), e.keyword.size());
    // The distance from entry 0 is the command's index, so an entry 7 places further on fills slot
    // 7. ExecuteSkipCommand does the same subtraction before it calls SkipHandlerAt, and both rely
    // on the command table being one contiguous array.
    if (c) t[size_t(c - &CommandAt(0))] = e.run;
  }
  return t;
}
// Filled once during static initialisation, so FindCommand and CommandAt must already work before
// main starts. An initialiser in another source file should not call SkipHandlerAt, because the
// language does not fix the order between files and the slots could still be null.
const std::array<CommandHandler, kCommandCount> g_handlers = BuildHandlers();
}  // namespace

// Counts the rows of this table, which need not equal kCommandCount: commands without a row are
// not in it.
int SkipCommandCount() { return int(std::size(kSkipCommands)); }
// The index is a row of this table and is not checked; it must be from 0 to SkipCommandCount() -
// 1.
const SkipCommandEntry& SkipCommandAt(int i) { return kSkipCommands[i]; }
// Takes an index of the executor's table, not a row number as SkipCommandAt does. An index out of
// range gives null, the same answer as for a command that is passed over, so callers need just one
// test.
CommandHandler SkipHandlerAt(int index) {
  return index >= 0 && index < kCommandCount ? g_handlers[size_t(index)] : nullptr;
}
