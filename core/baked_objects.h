// Pictures baked into the background: the slideshow overlay and the choice buttons.
#pragma once
#include "screens/screen_tables.h"

// The screen objects as they were when they were baked into the background.
inline PartRecord BakedObjectTable[kScreenObjectCount] = {};

// The picture on screen becomes the background.
bool BakeScreenOverlay();
// The first n screen objects drawn into the background.
bool BakeChoiceButtons(int n);
