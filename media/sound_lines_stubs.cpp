// Stand-ins for the sound lines: every line is silent.
#include "media/sound_lines.h"

int GetSoundLinePosition(int) { return 0; }
void StopSoundLineBuffers() {}
void PauseSoundLines() {}
