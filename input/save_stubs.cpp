// Stand-in until the save files are built: nothing is written.
#include "input/save_files.h"

bool SaveGameToFile(const std::string&) { return false; }
