// The sound device and its buffers.
#pragma once

bool CreateSoundDevice();
void ShutdownSound();
