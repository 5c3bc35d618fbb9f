// Sound lines.
#pragma once

void StopSoundLine(int line);
// Every line buffer stopped, not released.
void StopSoundLineBuffers();
// Every playing line paused where it is (the option screen over a movie).
void PauseSoundLines();
// The play position of a line; 0 once it has fallen silent.
int GetSoundLinePosition(int line);
// Once a turn while a script-timed movie plays: the sound lines that are due.
bool PollSoundLines();
