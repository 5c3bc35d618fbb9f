// Stand-ins for the post-effects and the overlay part.
#include "core/post_effects.h"

bool ApplyScreenEffects() { return true; }
bool DrawOverlayPart() { return true; }
