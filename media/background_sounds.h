// Background effects and background voices: the slots a save keeps and the dispatcher.
#pragma once
#include <cstdint>
#include <string>
#include "state/sound_state.h"

// The channel-command dispatcher of background effects and voices.
bool BackgroundSoundCommand(int32_t number, int32_t code, int32_t slot);
// Background effects and background voices paused (false) or resumed (true).
void PauseResumeBgse(bool resume);
void PauseResumeBgcv(bool resume);
// kind 0 background effect, 1 background voice.
void PlayBackgroundSound(int32_t slot, int32_t kind);
void LoadBgcvFromFile(const std::string& file_sjis, int32_t number, int32_t slot);
