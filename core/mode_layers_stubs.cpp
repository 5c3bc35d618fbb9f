// Stand-ins for the menu and object layers: nothing is drawn.
#include "core/mode_layers.h"

bool DrawMenuModeLayers() { return true; }
bool DrawMenuHoverLayers() { return true; }
bool DrawTitleAnimations() { return true; }
