// The script archives and the script sets.
#pragma once

bool LoadScriptSets();
void ReleaseScriptSets();
