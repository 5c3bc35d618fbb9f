// The built-in settings.
#pragma once

#include "state/settings.h"

// Applies the built-in settings used when data\System.odn is missing or short.
void ApplyBuiltInSettings();
