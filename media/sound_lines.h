// Sound lines: five channels that each pick a candidate sample at random, play it, and
// pick again when it ends.
#pragma once
#include <cstdint>
#include <string>

#include "platform/audio.h"
#include "state/sound_state.h"

// Every line idle: candidates, count, one-shot flag and kind cleared (the last pick and
// the buffers stay).
void InitializeSoundLines();
// candidates[slot] := entry; the line's one-shot flag, file name and kind := the arguments;
// its count grows by one (at most kSoundLineCandidates). Lines outside 0-4 and slots
// outside 0-31 do nothing.
void SetSoundLineSample(int32_t entry, int32_t one_shot, int32_t line, int32_t slot, const std::string& name_sjis,
                        int32_t kind);
// Picks a candidate and plays it. False when the line already sounds; true otherwise
// (an idle line, or a line outside 0-4, starts nothing).
bool StartSoundLine(int line);
// Stops and releases the line's buffer; the candidates stay.
void StopSoundLine(int line);
// Once a turn while a script-timed movie plays: a line whose sound has ended starts its next pick.
bool PollSoundLines();
// false: every line buffer stops; true: the stopped ones play on from where they stopped.
void PauseSoundLines(bool resume);
// Every line buffer stopped, not released.
void StopSoundLineBuffers();
// The line volumes set again from the settings and every line buffer played.
void ReplaySoundLines();
void SetSoundLineVolume(int line, int32_t volume);
// The play position of a line in bytes; 0 without a buffer and once a once-played sound ended.
int GetSoundLinePosition(int line);

// The line's buffer (empty when none). Logic thread only.
SoundBufferRef SoundLineBuffer(int line);
