// The folder on the game's labelled disc, opened through the desktop.
#pragma once
#include <string>

// Opens the folder on the disc labelled for the game; without the disc, the retry question.
bool OpenDiscFolder(const std::string& folder_sjis);
// The folder remembered for the retry of the disc-folder confirmation.
const std::string& PendingDiscFolder();
