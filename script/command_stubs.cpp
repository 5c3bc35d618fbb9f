// Stand-ins for the commands that are not built yet: each does nothing and returns 0.
// A command that is built moves out of here into its own file.
#include "script/commands.h"
#include "script/executor.h"


// Waiting for the view-mode commands.
int Cmd_ViewMode(const ScriptArgs&) { return CommandHalt; }
int Cmd_View(const ScriptArgs&) { return CommandHalt; }
int Cmd_ViewPrc(const ScriptArgs&) { return CommandHalt; }
