// The executor's entries of the sound commands.
#include <string>

#include "script/commands.h"
#include "script/sound_commands.h"

// These entries only unpack the argument record: integers come from a.a in script order, and the
// sound function's result goes back to the caller unchanged.
int Cmd_SetBGM(const ScriptArgs& a) { return SetBGM(a.a[0]); }
int Cmd_StopBGM(const ScriptArgs& a) { return StopBGM(a.a[0]); }
int Cmd_SetSE(const ScriptArgs& a) { return SetSE(a.a[0], a.a[1]); }
int Cmd_StopSE(const ScriptArgs&) { return StopSE(); }
// The third argument points into the record itself, from slot 2 on, so its values last only until
// the record is filled again.
int Cmd_SetRandSE(const ScriptArgs& a) { return SetRandSE(a.a[0], a.a[1], a.a + 2); }
int Cmd_LoadBGSE(const ScriptArgs& a) { return LoadBGSE(a.a[0], a.a[1]); }
int Cmd_SetBGSE(const ScriptArgs& a) { return SetBGSE(a.a[0]); }
int Cmd_StopBGSE(const ScriptArgs& a) { return StopBGSE(a.a[0]); }
int Cmd_StopBGSEAll(const ScriptArgs&) { return StopBGSEAll(); }
// The text is copied into a string of its own, up to its first zero byte; the fast-forward clears
// the record's texts after the command.
int Cmd_LoadBGCV(const ScriptArgs& a) { return LoadBGCV(a.a[0], a.a[1], std::string(a.s[0])); }
int Cmd_SetBGCV(const ScriptArgs& a) { return SetBGCV(a.a[0]); }
int Cmd_StopBGCV(const ScriptArgs& a) { return StopBGCV(a.a[0]); }
int Cmd_StopBGCVAll(const ScriptArgs&) { return StopBGCVAll(); }
int Cmd_DebugBGSound(const ScriptArgs&) { return DebugBGSound(); }
int Cmd_SetCV(const ScriptArgs& a) { return SetCV(a.a[0], a.a[1], a.a[2]); }
int Cmd_SetCVEx(const ScriptArgs& a) { return SetCVEx(a.a[0], a.a[1], a.a[2]); }
int Cmd_SetCVRandam(const ScriptArgs& a) { return SetCVRandam(a.a[0], a.a[1], a.a[2], a.a[3], a.a[4]); }
int Cmd_StopCV(const ScriptArgs&) { return StopCV(); }
int Cmd_SetSystemSE(const ScriptArgs& a) { return SetSystemSE(a.a[0], a.a[1], a.a[2]); }
