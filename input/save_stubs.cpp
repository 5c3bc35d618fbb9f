// Stand-ins until the save files are built: nothing is written or drawn.
#include "input/save_files.h"

bool SaveGameToFile(const std::string&) { return false; }
void BuildSlotLabel(int, uint8_t*, uint8_t*) {}
