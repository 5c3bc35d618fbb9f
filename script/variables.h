// Script variables: flags, counters, read marks and unlock banks.
#pragma once

#include "state/script_state.h"
