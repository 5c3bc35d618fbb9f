/*
 * Turns a sound code and an entry number into a sounding buffer. PlaySoundByCode picks a branch;
 * the branch opens an archive, hands the file to a loader that closes it, and plays what comes
 * back, or returns false when the archive does not open. What was last requested is kept in
 * LastVoice and what a buffer really holds in VoiceBufferOrigin and g_menu_entry, so that a
 * repeated request can rewind instead of decoding again. Once a turn TickBgmFade moves the music
 * fade on and then calls TickRandomSe, which plays its picks through PlaySoundByCode.
 */
#include "media/sound_dispatcher.h"

#include <cstdio>

#include "core/game_state.h"
#include "core/missing_file.h"
#include "core/settings.h"
#include "media/ogg_decoder.h"
#include "media/sound_device.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/random.h"
#include "platform/window.h"

namespace {
// The entry that MenuSeBuffer holds (code 0x1000).
int32_t g_menu_entry = -1;

const char kEffectArchive[] = "data04.odn";
const char kMusicArchive[] = "data05.odn";

constexpr uint32_t kMusicMissing = 0x18576503;
constexpr uint32_t kEffectMissing = 0x18546504;
constexpr uint32_t kVoice0Missing = 0x18525410;
constexpr uint32_t kVoice1Missing = 0x18505420;
constexpr uint32_t kVoiceMissing = 0x18512230;

bool Missing(uint32_t code, const std::string& archive) {
  ShowMissingFileError(code, archive, "cannot be opened");
  return false;
}

int32_t EffectVolume() { return EffectVolumeOf(SoundSettings.EffectLevel); }

// Settings index of a voice file or character: beyond the settings, the shared group.
int VoiceSetting(int32_t v) { return v >= 0 && v < kVoiceSettingCount ? v : kSharedVoiceGroup; }
// `v` indexes the settings directly, so it must be a valid group, as VoiceSetting returns. Level
// 20 gives 0 and level 0 gives -2000.
int32_t VoiceVolume(int v) { return VoiceVolumeOf(SoundSettings.VoiceLevel[v]); }

// For buffers just loaded: it does not rewind. A failed load leaves an empty reference, which is
// passed over.
void PlayOnce(const SoundBufferRef& b, int32_t volume) {
  if (!b) return;
  b->SetVolume(volume);
  b->Play(false);
}

// Stops and rewinds first, so that a sound still playing starts again from its beginning.
void ReplayFromStart(const SoundBufferRef& b, int32_t volume) {
  if (!b) return;
  b->Stop();
  b->SetPosition(0);
  b->SetVolume(volume);
  b->Play(false);
}

bool InterfaceSoundAllowed() { return IsGameWindowForeground() && SoundSettings.EffectsOn; }

bool PlayRotatingEffect(int32_t n) {
  const int i = GetSeRotationIndex();
  // One StopSounds bit for each rotation index. Index 3 takes 0x20, as 0x10 means silencing the
  // main effect.
  static const uint32_t kStopMask[4] = {2, 4, 8, 0x20};
  StopSounds(kStopMask[i]);
  FILE* f = OpenFile(kEffectArchive, "rb");
  if (!f) return Missing(kEffectMissing, kEffectArchive);
  RotatingSeBuffers[i] = CreateSeBuffer(n, f, EffectVolume(), RotatingSeBuffers[i], i);
  // The rotation moves on even when the entry did not load, but not when the archive is missing,
  // as that returns earlier.
  AdvanceSeRotation();
  if (RotatingSeBuffers[i]) {
    RotatingSeBuffers[i]->SetVolume(EffectVolume());
    if (SoundSettings.EffectsOn) RotatingSeBuffers[i]->Play(false);
  }
  return true;
}

// `code` must be 2 to 4: k becomes 0 to 2 and indexes the names, the error codes and the voice
// settings alike.
bool PlayFixedVoice(int32_t code, int32_t n) {
  static const char* const kNames[3] = {"Snd\\data00.odn", "Snd\\data01.odn", "Snd\\data02.odn"};
  static const uint32_t kMissing[3] = {kVoice0Missing, kVoice1Missing, kVoiceMissing};
  const int k = code - 2;
  if (VoiceBuffer) StopSounds(1);
  // Decoding goes on only while the flag is 1, so it is set before PlayVoice.
  SoundRunFlag.store(1);
  FILE* f = OpenFile(kNames[k], "rb");
  if (!f) return Missing(kMissing[k], kNames[k]);
  if (SoundSettings.VoiceOn[k]) {
    PlayVoice(n, f, VoiceVolume(k));
    if (VoiceBuffer) VoiceBufferOrigin = {1, k, n};
  } else {
    std::fclose(f);
  }
  LastVoice.FixedChannel = k;
  return true;
}

// Numbered voices (character = false) and character voices.
bool PlayFileVoice(int32_t f, int v, int32_t n, bool character) {
  const int32_t kind = character ? 3 : 2;
  const bool same = character ? (n == LastVoice.CharacterEntry && f == LastVoice.Character)
                              : (n == LastVoice.Entry && f == LastVoice.File);
  // LastVoice alone is not enough: it is also set when the voice is switched off, and a fixed
  // voice may have refilled the buffer since. After file 9 entry 5, then code 2, a second request
  // for 9/5 still matches LastVoice, but the origin has kind 1, so the voice is loaded again.
  if (same && VoiceBuffer && VoiceBufferOrigin.Kind == kind && VoiceBufferOrigin.File == f &&
      VoiceBufferOrigin.Entry == n) {
    ReplayFromStart(VoiceBuffer, VoiceVolume(v));
    return true;
  }
  if (character) {
    LastVoice.CharacterEntry = n;
    LastVoice.Character = f;
  } else {
    LastVoice.Entry = n;
    LastVoice.File = f;
  }
  SoundRunFlag.store(1);
  char name[32];
  // At least two digits: code 16 is file 9 and gives data09, code 203 is file 103 and gives
  // data103.
  std::snprintf(name, sizeof name, "snd\\data%.2d.odn", int(f));
  FILE* file = OpenFile(name, "rb");
  if (!file) return Missing(kVoiceMissing, name);
  if (SoundSettings.VoiceOn[v]) {
    PlayVoice(n, file, VoiceVolume(v));
    if (VoiceBuffer) VoiceBufferOrigin = {kind, f, n};
  } else {
    // Opened but not played: closed.
    std::fclose(file);
  }
  LastVoice.FixedChannel = f;
  return true;
}
}  // namespace

// With -1 here the comparison in PlayFileVoice fails for a real entry, so the next numbered voice
// is loaded even if VoiceBuffer still holds it.
void ForgetLastVoice() { LastVoice.Entry = -1; }
void ForgetLastCharacterVoice() { LastVoice.CharacterEntry = 0; }
void StartBgmFadeClock() { SoundSettings.BgmFadeStart = NowMs(); }

bool PlaySoundByCode(int32_t code, int32_t n) {
  if (code < 0) return true;  // no such code
  if (code == kSoundMusic) {
    BgmRunFlag.store(1);
    // PlayBgm takes no file, so this open only tests that the archive is there.
    FILE* f = OpenFile(kMusicArchive, "rb");
    if (!f) return Missing(kMusicMissing, kMusicArchive);
    std::fclose(f);
    PlayBgm(n, MusicVolumeOf(SoundSettings.MusicLevel));
    return true;
  }
  if (code == kSoundEffect) return PlayRotatingEffect(n);
  if (code >= 2 && code <= 4) return PlayFixedVoice(code, n);
  if (code == kSoundMenuEffect || code == kSoundMainEffect) {
    // MainSeBuffer is also rotating buffer 0, so a main effect replaces whatever the rotation last
    // put there.
    SoundBufferRef& place = code == kSoundMenuEffect ? MenuSeBuffer : MainSeBuffer;
    ReleaseSoundBuffer(place);
    FILE* f = OpenFile(kEffectArchive, "rb");
    if (!f) return Missing(kEffectMissing, kEffectArchive);
    place = CreateSeBuffer(n, f, EffectVolume(), nullptr, 4);
    // The menu buffer remembers which entry filled it.
    if (code == kSoundMenuEffect) g_menu_entry = n;
    // With effects off the menu effect is loaded but not started, while the main effect runs
    // silently and so still has a play status, which TickRandomSe reads.
    if (code == kSoundMenuEffect) {
      if (SoundSettings.EffectsOn) PlayOnce(place, EffectVolume());
    } else {
      PlayOnce(place, SoundSettings.EffectsOn ? EffectVolume() : kVolumeOff);
    }
    return true;
  }
  // The rest of the code is the repeat count: 0x01000003 plays the entry three times over.
  if (code & kSoundRepeatedEffect) {
    ReleaseSoundBuffer(MainSeBuffer);
    FILE* f = OpenFile(kEffectArchive, "rb");
    if (!f) return Missing(kEffectMissing, kEffectArchive);
    MainSeBuffer = LoadRepeatedPcmSe(n, f, code - kSoundRepeatedEffect);
    PlayOnce(MainSeBuffer, SoundSettings.EffectsOn ? EffectVolume() : kVolumeOff);
    return true;
  }
  if (code & kSoundCharacterVoice) {
    const int32_t c = code - kSoundCharacterVoice;
    return PlayFileVoice(c, VoiceSetting(c), n, true);
  }
  // These codes must be matched before the voice ranges below, or 0x10000 would be taken for voice
  // file 65436.
  const struct {
    int32_t code;
    SoundBufferRef* buffer;
  } kInterface[] = {{kSoundHover, &SystemSeBuffers[0]},
                    {kSoundChoose, &SystemSeBuffers[1]},
                    {kSoundSystem2, &SystemSeBuffers[2]},
                    {kSoundCustomMenu0, &CustomMenuSeBuffers[0]},
                    {kSoundCustomMenu1, &CustomMenuSeBuffers[1]}};
  for (const auto& s : kInterface) {
    if (code != s.code) continue;
    if (InterfaceSoundAllowed() && *s.buffer) ReplayFromStart(*s.buffer, EffectVolume());
    return true;
  }
  if (code == kSoundMenuEffectOnce) {
    if (!InterfaceSoundAllowed()) return true;
    FILE* f = OpenFile(kEffectArchive, "rb");
    if (!f) return Missing(kEffectMissing, kEffectArchive);
    // The same entry is replayed from the buffer and the opened file closed unused. An empty
    // buffer forces a load even when the entry number matches.
    if (!MenuSeBuffer || g_menu_entry != n) {
      g_menu_entry = n;
      StopSounds(0x40);
      MenuSeBuffer = CreateSeBuffer(n, f, EffectVolume(), nullptr, 4);
      PlayOnce(MenuSeBuffer, EffectVolume());
    } else {
      std::fclose(f);
      ReplayFromStart(MenuSeBuffer, EffectVolume());
    }
    return true;
  }
  if (code < 7) return true;
  // Codes 7 to 100 are files 0 to 93 with their own settings; from 101 up the file is code - 100
  // and the shared group applies.
  if (code < 101) return PlayFileVoice(code - 7, VoiceSetting(code - 7), n, false);
  return PlayFileVoice(code - 100, kSharedVoiceGroup, n, false);
}

void TickBgmFade() {
  int32_t& state = SoundSettings.BgmFadeState;
  // This also skips the random effects below, so they run only on turns that begin with some state
  // bit set.
  if (state == 0) return;
  if (state & kBgmFading) {
    // The fade starts at the music volume and falls by a whole number of units per millisecond.
    // Level 20 and duration 1000 give 7 per millisecond, so -3500 after 500 ms. The 64-bit types
    // keep the product from overflowing.
    const int64_t level = SoundSettings.MusicLevel;
    const int64_t duration = SoundSettings.BgmFadeDuration;
    const int64_t elapsed = int32_t(NowMs() - SoundSettings.BgmFadeStart);
    // A fade without a duration ends at once.
    const int64_t volume =
        duration <= 0 ? kVolumeOff : (level * 150 - 3000) - ((10000 - level * 150) / duration) * elapsed;
    // Below -7999 the fade counts as finished. A duration of zero or less gives kVolumeOff and
    // ends here in the same turn.
    if (volume < -7999) {
      StopBgmPlayback();
      state &= ~kBgmFading;
      SoundSettings.BgmFadeStart = 0;
    } else if (SoundSettings.MusicOn && BgmBuffer) {
      BgmBuffer->SetVolume(int32_t(volume));
      SoundSettings.BgmFadeVolume = int32_t(volume);
    }
  }
  if (state & kBgmStopNextTurn) {
    if (BgmBuffer) StopBgmPlayback();
    ClearBgmDecoder();
    state &= ~kBgmStopNextTurn;
  }
  if (RandomSeList.Mode) TickRandomSe();
}

void TickRandomSe() {
  if (GameMode == kModeOption || GameMode == kModeSaveMenu || GameMode == kModeLoadMenu) return;
  if (!MainSeBuffer) {
    RandomSeList.Mode = 0;
    SoundSettings.BgmFadeState &= ~4;
    return;
  }
  // Only turns on which the main effect is silent are counted. With an interval of 30, the
  // thirtieth such turn plays a pick.
  if (MainSeBuffer->GetStatus() != 0) return;
  ++RandomSeList.TurnCounter;
  if (RandomSeList.TurnCounter < RandomSeList.Interval) return;
  RandomSeList.TurnCounter = 0;
  const int count = RandomSeList.Count > 10 ? 10 : RandomSeList.Count;
  // Must come before the modulo below, which would otherwise divide by zero.
  if (count <= 0) return;
  PlaySoundByCode(kSoundEffect, RandomSeList.Numbers[Random15() % count]);
}
