// Stand-ins for the commands that are not built yet: each does nothing and returns 0.
// A command that is built moves out of here into its own file.
#include "script/commands.h"
#include "script/executor.h"

// Waiting for the movie commands and the movie-script loop.
int Cmd_LoadJpegMovie(const ScriptArgs&) { return CommandHalt; }
int Cmd_CreateJpegData(const ScriptArgs&) { return CommandHalt; }
int Cmd_LoadJpegMovieEx(const ScriptArgs&) { return CommandHalt; }
int Cmd_EndTempMovie(const ScriptArgs&) { return CommandHalt; }
int Cmd_ReleaseJpegData(const ScriptArgs&) { return CommandHalt; }
int Cmd_LoadMovie(const ScriptArgs&) { return CommandHalt; }
int Cmd_StartMovie(const ScriptArgs&) { return CommandHalt; }
int Cmd_LoadMovieEx(const ScriptArgs&) { return CommandHalt; }
int Cmd_LoadMovieMPG(const ScriptArgs&) { return CommandHalt; }
int Cmd_LoadMovieWMV(const ScriptArgs&) { return CommandHalt; }
int Cmd_StartMovieEx(const ScriptArgs&) { return CommandHalt; }
int Cmd_StopMovie(const ScriptArgs&) { return CommandHalt; }
int Cmd_StopMovieEx(const ScriptArgs&) { return CommandHalt; }
int Cmd_AltRock(const ScriptArgs&) { return CommandHalt; }
int Cmd_EndMovie(const ScriptArgs&) { return CommandHalt; }
int Cmd_SetBackGroundFromTempMovie(const ScriptArgs&) { return CommandHalt; }
int Cmd_SetBackGroundFromTempMovieEx(const ScriptArgs&) { return CommandHalt; }
int Cmd_WaitEndFrame(const ScriptArgs&) { return CommandHalt; }
int Cmd_SetBackGroundRandMovie(const ScriptArgs&) { return CommandHalt; }
int Cmd_CheckRandMovie(const ScriptArgs&) { return CommandHalt; }
int Cmd_StopTempMovie(const ScriptArgs&) { return CommandHalt; }
int Cmd_ResumeTempMovie(const ScriptArgs&) { return CommandHalt; }
int Cmd_ReleaseTempMovie(const ScriptArgs&) { return CommandHalt; }
int Cmd_InitializeLine(const ScriptArgs&) { return CommandHalt; }
int Cmd_InitializeLineEnd(const ScriptArgs&) { return CommandHalt; }
int Cmd_SetScriptState(const ScriptArgs&) { return CommandHalt; }
int Cmd_RandScriptState(const ScriptArgs&) { return CommandHalt; }
int Cmd_MovieScript_SetSound(const ScriptArgs&) { return CommandHalt; }
int Cmd_LineStart(const ScriptArgs&) { return CommandHalt; }
int Cmd_MovieScript_StopLine(const ScriptArgs&) { return CommandHalt; }
int Cmd_MovieScript_StopALL(const ScriptArgs&) { return CommandHalt; }
int Cmd_MovieScript_Randmize(const ScriptArgs&) { return CommandHalt; }
int Cmd_MovieScript_SetWait(const ScriptArgs&) { return CommandHalt; }
int Cmd_MovieScript_Wait(const ScriptArgs&) { return CommandHalt; }
int Cmd_MovieScript_SelectPlay(const ScriptArgs&) { return CommandHalt; }
int Cmd_MovieScript_EndLoop(const ScriptArgs&) { return CommandHalt; }
int Cmd_MovieScript_SetReturnFrame(const ScriptArgs&) { return CommandHalt; }
int Cmd_StartTempMovie(const ScriptArgs&) { return CommandHalt; }

// Waiting for the view-mode commands.
int Cmd_ViewMode(const ScriptArgs&) { return CommandHalt; }
int Cmd_View(const ScriptArgs&) { return CommandHalt; }
int Cmd_ViewPrc(const ScriptArgs&) { return CommandHalt; }

// Waiting for the parts and animation commands.
int Cmd_SetFreeParts(const ScriptArgs&) { return CommandHalt; }
int Cmd_EraseFreeParts(const ScriptArgs&) { return CommandHalt; }
int Cmd_SetObjParts(const ScriptArgs&) { return CommandHalt; }
int Cmd_SetObjPartsLst(const ScriptArgs&) { return CommandHalt; }
int Cmd_EraseObjParts(const ScriptArgs&) { return CommandHalt; }
int Cmd_MoveObjParts(const ScriptArgs&) { return CommandHalt; }
int Cmd_LoadAnimeFile(const ScriptArgs&) { return CommandHalt; }
int Cmd_LoadAnimeBuffer(const ScriptArgs&) { return CommandHalt; }
int Cmd_StartAnime(const ScriptArgs&) { return CommandHalt; }
int Cmd_StopAnime(const ScriptArgs&) { return CommandHalt; }
int Cmd_StartPatrsEffect(const ScriptArgs&) { return CommandHalt; }
int Cmd_StartObjectAnime(const ScriptArgs&) { return CommandHalt; }
int Cmd_EraseRoll(const ScriptArgs&) { return CommandHalt; }
int Cmd_SetSpriteEx(const ScriptArgs&) { return CommandHalt; }
int Cmd_CreateFreeSpace(const ScriptArgs&) { return CommandHalt; }

