// Stand-in for the picture plate.
#include "scene/name_plate.h"

bool DrawNameWindow(uint8_t*, int) { return true; }
bool SetNameImage(int, int, int) { return true; }
