// Stand-ins for the commands that are not built yet: each does nothing and returns 0.
// A command that is built moves out of here into its own file.
#include "script/commands.h"
#include "script/executor.h"

// Waiting for the mode, menu and system commands.
int Cmd_SetButton(const ScriptArgs&) { return CommandHalt; }
int Cmd_EraseButton(const ScriptArgs&) { return CommandHalt; }
int Cmd_SetModeEx(const ScriptArgs&) { return CommandHalt; }
int Cmd_SetCstMenuMode(const ScriptArgs&) { return CommandHalt; }
int Cmd_SetQldDialog(const ScriptArgs&) { return CommandHalt; }
int Cmd_SetMenu(const ScriptArgs&) { return CommandHalt; }
int Cmd_ResetMenu(const ScriptArgs&) { return CommandHalt; }
int Cmd_SetRandMenu(const ScriptArgs&) { return CommandHalt; }
int Cmd_SetOptionSetup(const ScriptArgs&) { return CommandHalt; }
int Cmd_SetSaveSysSetup(const ScriptArgs&) { return CommandHalt; }
int Cmd_CloseSaveMenu(const ScriptArgs&) { return CommandHalt; }
int Cmd_OpenSaveMenu(const ScriptArgs&) { return CommandHalt; }
int Cmd_SetPicFont(const ScriptArgs&) { return CommandHalt; }
int Cmd_SetInitialize(const ScriptArgs&) { return CommandHalt; }
int Cmd_OpenFile(const ScriptArgs&) { return CommandHalt; }
int Cmd_SetURL(const ScriptArgs&) { return CommandHalt; }
int Cmd_OpenExplore(const ScriptArgs&) { return CommandHalt; }
int Cmd_SetMenubar(const ScriptArgs&) { return CommandHalt; }
int Cmd_EraseMenubar(const ScriptArgs&) { return CommandHalt; }
int Cmd_SetChartMode(const ScriptArgs&) { return CommandHalt; }
int Cmd_SetOptionSetting(const ScriptArgs&) { return CommandHalt; }
int Cmd_SetFullLogMode(const ScriptArgs&) { return CommandHalt; }
int Cmd_SetupRChart(const ScriptArgs&) { return CommandHalt; }
int Cmd_SelectExcMode(const ScriptArgs&) { return CommandHalt; }
int Cmd_SetChMenu(const ScriptArgs&) { return CommandHalt; }
int Cmd_EraseChMenu(const ScriptArgs&) { return CommandHalt; }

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
