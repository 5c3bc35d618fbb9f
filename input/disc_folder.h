// The disc folder: a folder on the volume labelled BRIMWELL opened in the desktop's file
// manager, and the confirmation box's retry when no such volume is there.
#pragma once
#include <string>

// True when the folder was opened; otherwise the box asks for a retry (kind 6).
bool OpenDiscFolder(const std::string& folder_sjis);
// The folder remembered for the retry of the disc-folder confirmation.
std::string PendingDiscFolder();
