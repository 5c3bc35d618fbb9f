// Allocation and release of the screen buffers.
#pragma once
#include <cstddef>
#include <cstdint>

#include "state/screen_buffers.h"

bool CreateScreenBuffers();
bool ReleaseScreenBuffers();
void ClearFrameHead();
