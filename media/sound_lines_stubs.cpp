// Stand-in for the sound lines' position: every line is silent.
#include "media/sound_lines.h"

int GetSoundLinePosition(int) { return 0; }
void StopSoundLineBuffers() {}
