// Mode, menu and system commands.
#pragma once
#include <cstdint>
#include "state/parts.h"


