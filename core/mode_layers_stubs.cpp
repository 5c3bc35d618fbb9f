// Stand-ins for the menu, choice and object layers: nothing is drawn.
#include "core/mode_layers.h"

bool DrawModeLayers() { return true; }
bool DrawMenuHoverLayers() { return true; }
bool DrawTimedChoiceMarker() { return true; }
bool DrawTitleAnimations() { return true; }
