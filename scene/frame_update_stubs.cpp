// Stand-in until the frame update is built.
#include "scene/frame_update.h"

void ReleaseGameState() {}
