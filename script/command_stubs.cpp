// Stand-ins for the commands that are not built yet: each does nothing and returns 0.
// A command that is built moves out of here into its own file.
#include "script/commands.h"
#include "script/executor.h"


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

