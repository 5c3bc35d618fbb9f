// Sound lines.
#pragma once

constexpr int kSoundLineCount = 5;
constexpr int kSoundLineSamples = 32;

// Every line idle: candidates, count, one-shot flag and kind cleared (the last pick stays).
void InitializeSoundLines();
// Candidate `slot` of `line` := entry; the line's one-shot flag, archive name and kind
// (0 Ogg entry of "snd\" + name, others raw PCM of the file itself) := the arguments.
void SetSoundLineSample(int entry, int one_shot, int line, int slot, const char* name, int kind);
// False when the line already sounds.
bool StartSoundLine(int line);
void StopSoundLine(int line);
// Every line buffer stopped, not released.
void StopSoundLineBuffers();
// The play position of a line; 0 once it has fallen silent.
int GetSoundLinePosition(int line);
// Once a turn while a script-timed movie plays: the sound lines that are due.
bool PollSoundLines();
