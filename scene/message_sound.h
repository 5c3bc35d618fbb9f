// The voice and sound-effect fields of the current message (record 0 of the message
// history), as the sound code reads and writes them.
#pragma once
#include <cstdint>

int32_t CurrentMessageVoiceArgument();
void SetCurrentMessageVoice(int32_t number, int32_t channel, int32_t argument);
void SetCurrentMessageEffect(int32_t effect, int32_t rotation);
