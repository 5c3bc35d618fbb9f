// The script position.
#pragma once

#include "state/script_state.h"
