/*
 * Reads and writes the sound fields of message record 0, which travel with their text to record 1
 * when AdvanceMessageHistory shifts the history.
 */
#include "scene/message_sound.h"

#include "scene/message_text.h"

int32_t CurrentMessageVoiceArgument() { return MessageHistory[0].VoiceArgument; }

void SetCurrentMessageVoice(int32_t number, int32_t channel, int32_t argument) {
  MessageHistory[0].VoiceNumber = number;
  MessageHistory[0].VoiceChannel = channel;
  MessageHistory[0].VoiceArgument = argument;
}

void SetCurrentMessageEffect(int32_t effect, int32_t rotation) {
  MessageHistory[0].SoundEffect = effect;
  MessageHistory[0].EffectRotation = rotation;
}
