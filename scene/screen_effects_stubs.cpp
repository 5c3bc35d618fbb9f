// Stand-ins for the screen effects.
#include "scene/screen_effects.h"

bool StepMaskTransition() { return true; }
bool StepPatternFade() { return true; }
bool FadeBandIn(uint8_t*) { return true; }
bool StepSlideTransition(uint8_t*) { return true; }
