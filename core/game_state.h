// The run state of the whole program.
#pragma once

#include "state/game_state.h"
