/*
 * Turns the script's sound statements into dispatcher sound codes, background-slot commands and
 * updates of shared sound state. Music is tracked in CurrentBgmNo, with 0 for none, and its fade
 * in the bits of SoundSettings.BgmFadeState. SetSE, SetCV and SetCVEx record their sound with the
 * current message first and then decide whether skipping keeps it silent, while the Skip_
 * functions change state without playing. Background sounds go by slot: a load command stores the
 * entry that the matching set command later starts.
 */
#include "script/sound_commands.h"

#include <algorithm>
#include <cstring>

#include "core/game_state.h"
#include "core/settings.h"
#include "media/background_sounds.h"
#include "media/ogg_decoder.h"
#include "media/sound_device.h"
#include "media/sound_dispatcher.h"
#include "platform/random.h"
#include "platform/window.h"
#include "scene/message_sound.h"
#include "script/executor.h"
#include "script/script_position.h"
#include "script/skip_commands.h"
#include "script/variables.h"

namespace {
bool CtrlHeld() { return IsKeyDown(Key::Ctrl); }
bool CtrlHeldInFront() { return CtrlHeld() && IsGameWindowForeground(); }

// A script or message number outside the read-mark table counts as unread, which also keeps the
// lookup inside the table. The marks lie script after script, so message 5 of script 2 is at 2 *
// kReadMarksPerScript + 5.
bool CurrentMessageUnread() {
  if (ScriptNumber < 0 || ScriptNumber >= kReadMarkScripts || MessageIndex < 0 ||
      MessageIndex >= kReadMarksPerScript)
    return true;
  return ReadMarkTable[ScriptNumber * kReadMarksPerScript + MessageIndex] != 1;
}

bool ValidSlot(int32_t slot) { return slot >= 0 && slot < kBackgroundSlotCount; }

// The voice-on byte of a channel or character; beyond the settings, the shared group's.
bool VoiceIsOn(int32_t channel) {
  // There is no lower bound here, so callers must rule out a negative channel first, as SetCV and
  // SetCVEx do with VoiceChannelOk.
  const int v = channel < kVoiceSettingCount ? channel : kSharedVoiceGroup;
  return SoundSettings.VoiceOn[v] != 0;
}

// Where the Ctrl fast-forward stops: an unread message with read-only skipping on.
bool FastForwardStopsHere(int32_t channel) {
  return CurrentMessageUnread() && SkipReadOnly == 1 && VoiceIsOn(channel);
}

constexpr int kRandomPickCapacity = 32;
// Channels and characters that can name a voice (larger ones would form other codes).
bool VoiceChannelOk(int32_t c) { return c >= 0 && c < 0x00FFFFFF; }
}  // namespace

int SetBGM(int32_t music) {
  if (music == CurrentBgmNo) return CommandDone;
  StopBgmPlayback();
  ClearBgmDecoder();
  // A fade or delayed stop left from the previous music must not carry over to the new one.
  SoundSettings.BgmFadeState &= ~(kBgmFading | kBgmStopNextTurn);
  PlaySoundByCode(kSoundMusic, music);
  CurrentBgmNo = music;
  return CommandHalt;
}

// Mode 0 stops at once, while 1 and 2 choose a fade duration. Any other mode fades with the
// duration set before.
int StopBGM(int32_t mode) {
  if (CurrentBgmNo == 0) return CommandDone;
  int32_t& state = SoundSettings.BgmFadeState;
  state |= kBgmFading;
  if (mode == 0) {
    StopBgmPlayback();
    state &= ~(kBgmFading | kBgmStopNextTurn);
  } else if (mode == 1) {
    SoundSettings.BgmFadeDuration = 3500;
  } else if (mode == 2) {
    SoundSettings.BgmFadeDuration = 2500;
  }
  // Cleared while the fade may still be running, so a SetBGM with the same number starts the music
  // again instead of returning early.
  CurrentBgmNo = 0;
  StartBgmFadeClock();
  // Held Ctrl, music switched off, or a fade that never had a duration: at once.
  if (CtrlHeld() || !SoundSettings.MusicOn || ((state & kBgmFading) && SoundSettings.BgmFadeDuration <= 0)) {
    StopBgmPlayback();
    state &= ~(kBgmFading | kBgmStopNextTurn);
  }
  return CommandDone;
}

// The music stopped at once whatever the argument.
int Skip_StopBGM(const ScriptArgs&) {
  StopBgmPlayback();
  SoundSettings.BgmFadeState &= ~(kBgmFading | kBgmStopNextTurn);
  CurrentBgmNo = 0;
  return CommandDone;
}

// Nothing is played; the page keeps no effect.
int Skip_SetSE(const ScriptArgs&) {
  SetCurrentMessageEffect(0, 0);
  return CommandDone;
}

// Nothing is played; the page keeps its voice for the backlog.
int Skip_SetCV(const ScriptArgs& a) {
  SetCurrentMessageVoice(a.a[0], a.a[1], a.a[2]);
  return CommandDone;
}

int SetSE(int32_t effect, int32_t repeat) {
  // Recorded before the early returns, so the message keeps its effect even when nothing is heard.
  SetCurrentMessageEffect(effect, GetSeRotationIndex());
  if (RandomSeList.Mode || !SoundSettings.EffectsOn || SkipFlag) return CommandDone;
  if (SkipForbidden != 1 && CtrlHeldInFront()) return CommandDone;
  if (repeat == 0) {
    PlaySoundByCode(kSoundEffect, effect);
  } else {
    // A negative or absurd count plays the effect once.
    const int32_t r = repeat < 0 || repeat > kMaxSeRepeat ? 1 : repeat;
    // The count travels inside the code: a repeat of 3 gives kSoundRepeatedEffect + 3, and -1
    // gives kSoundRepeatedEffect + 1.
    PlaySoundByCode(kSoundRepeatedEffect + r, effect);
  }
  return CommandDone;
}

int StopSE() {
  // While Mode is nonzero SetSE plays nothing, so clearing it lets single effects through again.
  RandomSeList.Mode = 0;
  StopSounds(0x6E);
  return CommandDone;
}

int SetRandSE(int32_t count, int32_t interval, const int32_t numbers[8]) {
  // At most the eight numbers a statement holds; none: nothing to play.
  const int32_t n = std::clamp(count, 0, 8);
  RandomSeList.Count = n;
  RandomSeList.Interval = interval;
  RandomSeList.Mode = 0;
  RandomSeList.TurnCounter = 0;
  for (int i = 0; i < n; ++i) RandomSeList.Numbers[i] = numbers[i];
  // This return must come before the pick, since n is the divisor of the remainder there.
  if (n == 0) return CommandHalt;
  const int32_t effect = RandomSeList.Numbers[Random15() % n];
  PlaySoundByCode(kSoundEffect, effect);
  SetCurrentMessageEffect(effect, GetSeRotationIndex());
  return CommandHalt;
}

int LoadBGSE(int32_t entry, int32_t slot) {
  if (!ValidSlot(slot)) return CommandHalt;
  BackgroundSoundSlots.BgseEntry[slot] = entry;
  BackgroundSoundCommand(entry, 0, slot);
  return CommandHalt;
}

int SetBGSE(int32_t slot) {
  if (!ValidSlot(slot)) return CommandHalt;
  PlayBackgroundSound(slot, 0);
  BackgroundSoundSlots.BgsePlaying[slot] = 1;
  return CommandHalt;
}

int StopBGSE(int32_t slot) {
  if (!ValidSlot(slot)) return CommandHalt;
  // The slot's BgseEntry stays as it is, whereas StopBGCV clears its entry too.
  BackgroundSoundSlots.BgsePlaying[slot] = 0;
  BackgroundSoundCommand(0, 10, slot);
  return CommandHalt;
}

int StopBGSEAll() {
  for (auto& m : BackgroundSoundSlots.BgsePlaying) m = 0;
  BackgroundSoundCommand(0, 100, 0);
  return CommandHalt;
}

int LoadBGCV(int32_t entry, int32_t slot, const std::string& file_sjis) {
  if (!ValidSlot(slot)) return CommandHalt;
  BackgroundSoundSlots.BgcvEntry[slot] = entry;
  char* name = BackgroundSoundSlots.BgcvFile[slot];
  // One byte is held back for the terminating zero. A longer name is cut, and the load below uses
  // the same cut name that the slot keeps.
  const size_t n = std::min(file_sjis.size(), sizeof BackgroundSoundSlots.BgcvFile[slot] - 1);
  std::memcpy(name, file_sjis.data(), n);
  name[n] = 0;
  LoadBgcvFromFile(std::string(name, n), entry, slot);
  return CommandHalt;
}

int SetBGCV(int32_t slot) {
  if (!ValidSlot(slot)) return CommandHalt;
  PlayBackgroundSound(slot, 1);
  BackgroundSoundSlots.BgcvPlaying[slot] = 1;
  return CommandHalt;
}

int StopBGCV(int32_t slot) {
  if (!ValidSlot(slot)) return CommandHalt;
  BackgroundSoundSlots.BgcvEntry[slot] = 0;
  BackgroundSoundCommand(0, 20, slot);
  BackgroundSoundSlots.BgcvPlaying[slot] = 0;
  return CommandHalt;
}

int StopBGCVAll() {
  for (auto& m : BackgroundSoundSlots.BgcvPlaying) m = 0;
  BackgroundSoundCommand(0, 200, 0);
  return CommandHalt;
}

int DebugBGSound() {
  BgsSettings.EffectLevel = CountTable[0];
  BgsSettings.VoiceLevel = CountTable[0];
  return CommandHalt;
}

int SetCV(int32_t number, int32_t channel, int32_t argument) {
  SetCurrentMessageVoice(number, channel, argument);
  if (CurrentBgmNo == 0) PlaySoundByCode(kSoundMusic, 0);
  if (SkipFlag || !VoiceChannelOk(channel)) return CommandDone;
  // Without Ctrl the voice plays. With Ctrl held it plays just outside replay mode and where the
  // fast-forward stops, and unlike in SetCVEx the window need not be in front.
  if (!CtrlHeld()) {
    PlaySoundByCode(channel + 2, number);
  } else if (GameMode != kModeReplay && FastForwardStopsHere(channel)) {
    PlaySoundByCode(channel + 2, number);
  }
  return CommandDone;
}

int SetCVEx(int32_t number, int32_t character, int32_t argument) {
  SetCurrentMessageVoice(number, character, argument);
  if (SkipFlag) return CommandDone;
  if (!VoiceChannelOk(character)) return CommandHalt;
  const int32_t code = kSoundCharacterVoice + character;
  if (SkipForbidden == 1 || !CtrlHeldInFront() || FastForwardStopsHere(character))
    PlaySoundByCode(code, number);
  return CommandHalt;
}

// Returns an index relative to `offset`, not a table position. Filter 0 accepts any candidate, 1
// asks FlagTable, and 2 and up ask OmakeTable bank filter - 2.
int32_t PickRandomVoice(int32_t filter, int32_t offset, int32_t count, int rand15) {
  if (count <= 0 || filter < 0) return -1;
  count = std::min(count, kRandomPickCapacity);
  // r in 0..count, computed in single precision.
  int32_t r = int32_t(float(double(rand15) * double(count) / 32767.0));
  // The top value 32767 gives r equal to count, one past the last candidate, and wraps to 0. With
  // count 4, 16384 gives 2 and 32767 gives 4, hence 0.
  if (r >= count) r = 0;
  if (filter == 0) return r;
  auto valid = [&](int32_t k) {
    // Widened to 64 bits so that a large offset plus k cannot overflow before the range checks.
    const int64_t i = int64_t(offset) + k;
    if (filter == 1) return i >= 0 && i < kFlagCount && FlagTable[i] != 0;
    const int bank = filter - 2;
    return bank < kOmakeBanks && i >= 0 && i < kOmakeEntries && OmakeTable[bank][i] != 0;
  };
  // Tries each candidate once from r on, wrapping around: r = 2 with count 4 tries 2, 3, 0, 1. An
  // invalid pick thus falls to the next valid one.
  for (int32_t step = 0; step < count; ++step) {
    const int32_t k = (r + step) % count;
    if (valid(k)) return k;
  }
  return -1;
}

int SetCVRandam(int32_t filter, int32_t first, int32_t offset, int32_t count, int32_t character) {
  if (!VoiceChannelOk(character)) return CommandHalt;
  const int32_t pick = PickRandomVoice(filter, offset, count, Random15());
  if (pick < 0) return CommandHalt;
  // `offset` serves the filter lookup alone; the voice number is counted from `first`, so first
  // 500 and pick 2 play 502. The unsigned sum avoids signed overflow.
  PlaySoundByCode(kSoundCharacterVoice + character, int32_t(uint32_t(first) + uint32_t(pick)));
  return CommandHalt;
}

int StopCV() {
  StopSounds(1);
  return CommandHalt;
}

int SetSystemSE(int32_t a, int32_t b, int32_t c) {
  LoadSystemSes(a, b, c);
  return CommandHalt;
}
