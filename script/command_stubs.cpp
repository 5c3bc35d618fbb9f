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

