// Stand-ins for scene pieces that are not built yet.
#include "core/game_state.h"
#include "scene/characters.h"
#include "scene/frame_update.h"
#include "scene/message_font.h"
#include "scene/name_plate.h"
#include "scene/transition.h"

