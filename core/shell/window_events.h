// The window's event dispatch: clicks, the wheel, keys released, activation, resizes.
#pragma once

#include "platform/window.h"

// Dispatches one event of the window.
void MainWindowProc(const PlatformEvent& ev);
