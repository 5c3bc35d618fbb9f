// The sound dispatcher's codes, errors, music fade and random effects.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/game_state.h"
#include "core/settings.h"
#include "media/sound_device.h"
#include "media/sound_dispatcher.h"
#include "platform/clock.h"
#include "platform/system.h"
#include "platform/window.h"
#include "tests/media/sound_fixture.h"

namespace {
using SndDispatcher = SoundFixture;
}  // namespace

// The index moves on after each request: five requests use buffers 0, 1, 2, 3 and 0 again, leaving
// it at 1.
TEST_F(SndDispatcher, EffectCodeRotatesThroughFourBuffers) {
  const SoundBuffer* seen[5];
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(GetSeRotationIndex(), i % 4);
    ASSERT_TRUE(PlaySoundByCode(1, 1));
    // Kept only to compare addresses. Once a slot is refilled, its old pointer must not be
    // followed.
    seen[i] = RotatingSeBuffers[i % 4].get();
    ASSERT_TRUE(seen[i]);
    EXPECT_EQ(seen[i]->GetStatus(), kSoundPlaying);
    EXPECT_EQ(seen[i]->GetVolume(), EffectVolumeOf(SoundSettings.EffectLevel));
  }
  // The fifth request refilled buffer 0 with a new buffer.
  EXPECT_NE(seen[4], seen[0]);
  EXPECT_EQ(GetSeRotationIndex(), 1);
}

// With effects off, codes 1 and 5 load their buffer and leave it idle, while code 6 plays at
// kVolumeOff. The rotation index still advances.
TEST_F(SndDispatcher, EffectsOffLoadsButPlaysOnlyTheMainEffectSilent) {
  SoundSettings.EffectsOn = 0;
  ASSERT_TRUE(PlaySoundByCode(1, 1));
  ASSERT_TRUE(RotatingSeBuffers[0]);
  EXPECT_EQ(RotatingSeBuffers[0]->GetStatus(), 0u);
  EXPECT_EQ(GetSeRotationIndex(), 1);
  ASSERT_TRUE(PlaySoundByCode(6, 2));
  ASSERT_TRUE(MainSeBuffer);
  EXPECT_EQ(MainSeBuffer->GetStatus(), kSoundPlaying);
  EXPECT_EQ(MainSeBuffer->GetVolume(), kVolumeOff);
  ASSERT_TRUE(PlaySoundByCode(5, 2));
  ASSERT_TRUE(MenuSeBuffer);
  EXPECT_EQ(MenuSeBuffer->GetStatus(), 0u);
}

TEST_F(SndDispatcher, NumberedVoiceReplayAndReload) {
  ASSERT_TRUE(PlaySoundByCode(10, 2));  // file 3, entry 2
  const SoundBuffer* first = VoiceBuffer.get();
  ASSERT_TRUE(first);
  EXPECT_EQ(CurrentFixedVoiceChannel(), 3);
  // Moves the play position away from 0, so that the 0 expected below proves a restart.
  MixFrames(4000);
  ASSERT_TRUE(PlaySoundByCode(10, 2));
  EXPECT_EQ(VoiceBuffer.get(), first);  // replayed from its start
  EXPECT_EQ(VoiceBuffer->GetPosition(), 0u);
  EXPECT_EQ(VoiceBuffer->GetStatus(), kSoundPlaying);
  // Without this the same request would again replay the loaded buffer.
  ForgetLastVoice();
  ASSERT_TRUE(PlaySoundByCode(10, 2));
  EXPECT_NE(VoiceBuffer.get(), first);  // reloaded
}

// Asking for the last voice again normally replays the buffer. That is wrong when the voice was
// switched off the first time, because the buffer then still holds an older one. So the dispatcher
// has to know which voice filled it, not only which was asked for last.
TEST_F(SndDispatcher, ReplayPlaysOnlyTheVoiceThatFilledTheBuffer) {
  SoundSettings.VoiceOn[3] = 0;
  ASSERT_TRUE(PlaySoundByCode(2, 1));  // fixed channel 0 fills the buffer
  const SoundBuffer* fixed = VoiceBuffer.get();
  ASSERT_TRUE(PlaySoundByCode(10, 2));  // file 3 is off: remembered, not played
  ASSERT_TRUE(PlaySoundByCode(10, 2));  // same request: the buffer holds another voice
  EXPECT_EQ(VoiceBuffer.get(), fixed);
  SoundSettings.VoiceOn[3] = 1;
  // The request is the same for the third time, but the voice is now on and the buffer is not its
  // own, so it has to be loaded.
  ASSERT_TRUE(PlaySoundByCode(10, 2));
  EXPECT_NE(VoiceBuffer.get(), fixed);
}

TEST_F(SndDispatcher, VoiceSettingsByCode) {
  // Code 27 (file 20, its own settings) and code 120 (file 20, the shared group).
  SoundSettings.VoiceLevel[20] = 5;
  for (int32_t code : {27, 120}) {
    // Makes each code load its voice afresh, so that the volume comes from its own settings and
    // not from a replay.
    ForgetLastVoice();
    ASSERT_TRUE(PlaySoundByCode(code, 1));
    ASSERT_TRUE(VoiceBuffer) << code;
    // Voice volumes rise by 100 a level up to 0 at level 20: level 5 gives (5 - 20) * 100 = -1500,
    // and level 0 below gives -2000.
    EXPECT_EQ(VoiceBuffer->GetVolume(), -1500) << code;
  }
  // A numbered voice beyond the settings (file 40) uses the shared group.
  ForgetLastVoice();
  SoundSettings.VoiceOn[20] = 0;
  // Empties the voice buffer, so that finding it empty after the next request proves nothing was
  // loaded.
  StopSounds(1);
  ASSERT_TRUE(PlaySoundByCode(47, 1));
  EXPECT_FALSE(VoiceBuffer);
  SoundSettings.VoiceOn[20] = 1;
  // The previous request for this voice loaded nothing, so this one must load and not attempt a
  // replay.
  ASSERT_TRUE(PlaySoundByCode(47, 1));
  EXPECT_TRUE(VoiceBuffer);
  // Character voices: 0x10000000 + c with voice c's settings.
  SoundSettings.VoiceLevel[3] = 20;
  ASSERT_TRUE(PlaySoundByCode(0x10000003, 4));
  EXPECT_EQ(VoiceBuffer->GetVolume(), 0);
  EXPECT_EQ(CurrentFixedVoiceChannel(), 3);
  // Fixed channels: voice k's level and switch.
  SoundSettings.VoiceLevel[1] = 0;
  // Codes 2 and up map to fixed channels from 0, so code 3 is channel 1.
  ASSERT_TRUE(PlaySoundByCode(3, 0));
  EXPECT_EQ(VoiceBuffer->GetVolume(), -2000);
  EXPECT_EQ(CurrentFixedVoiceChannel(), 1);
  // A negative code is refused.
  EXPECT_TRUE(PlaySoundByCode(-5, 1));
  // A refused code still returns true and shows no message, unlike a missing archive, which
  // returns false.
  EXPECT_TRUE(TakeRecordedMessageBoxes().empty());
}

TEST_F(SndDispatcher, MissingArchivesShowTheirErrorCodes) {
  // Each row names the archive to take away, the code that needs it and the message expected. A
  // null name means the archive is absent from the start, so nothing has to be moved.
  struct Case {
    const char* remove;
    int32_t code;
    const char* text;
  } cases[] = {
      {"data05.odn", 0, "エラーコード[0x18576503]"},
      {"data04.odn", 1, "エラーコード[0x18546504]"},
      {"data04.odn", 5, "エラーコード[0x18546504]"},
      {"data04.odn", 6, "エラーコード[0x18546504]"},
      {"data04.odn", 0x1000, "エラーコード[0x18546504]"},
      {"data04.odn", 0x01000002, "エラーコード[0x18546504]"},
      {"Snd/data00.odn", 2, "エラーコード[0x18525410]"},
      {"Snd/data01.odn", 3, "エラーコード[0x18505420]"},
      {"Snd/data02.odn", 4, "エラーコード[0x18512230]"},
      {nullptr, 12, "エラーコード[0x18512230]"},  // snd\data05.odn does not exist
      {nullptr, 0x10000009, "エラーコード[0x18512230]"},
  };
  for (const auto& c : cases) {
    std::filesystem::path moved;
    // Renamed and not deleted, so the end of the round can put it back and the next case misses
    // only its own archive.
    if (c.remove) std::filesystem::rename(Path(c.remove), Path("moved.odn"));
    // Cleared for each case, or the 1 left by the case before would hide a missing quit request.
    QuitRequested = 0;
    EXPECT_FALSE(PlaySoundByCode(c.code, 1)) << c.code;
    EXPECT_EQ(QuitRequested, 1) << c.code;
    auto boxes = TakeRecordedMessageBoxes();
    // Taking the boxes also empties the record, so exactly one is expected in every round.
    ASSERT_EQ(boxes.size(), 1u) << c.code;
    EXPECT_EQ(boxes[0].caption, "ファイルが存在しません。");
    EXPECT_EQ(boxes[0].text, c.text) << c.code;
    if (c.remove) std::filesystem::rename(Path("moved.odn"), Path(c.remove));
  }
}

TEST_F(SndDispatcher, InterfaceSoundsOnlyInFront) {
  ASSERT_TRUE(PlaySoundByCode(kSoundHover, 7));
  EXPECT_EQ(SystemSeBuffers[0]->GetStatus(), kSoundPlaying);
  ASSERT_TRUE(PlaySoundByCode(kSoundChoose, 9));
  EXPECT_EQ(SystemSeBuffers[1]->GetStatus(), kSoundPlaying);
  // Makes sure the effect is idle, so the status 0 below shows that the request without focus did
  // not start it.
  SystemSeBuffers[2]->Stop();
  SetFocusOverride(0);
  ASSERT_TRUE(PlaySoundByCode(kSoundSystem2, 0));
  EXPECT_EQ(SystemSeBuffers[2]->GetStatus(), 0u);
  // Without focus the menu effect is not even loaded, yet the request still counts as handled and
  // returns true.
  ASSERT_TRUE(PlaySoundByCode(kSoundMenuEffectOnce, 1));
  EXPECT_FALSE(MenuSeBuffer);
  SetFocusOverride(1);
  // Custom-menu effects never loaded: nothing.
  EXPECT_TRUE(PlaySoundByCode(kSoundCustomMenu0, 0));
  // The menu effect reloads only for another entry.
  ASSERT_TRUE(PlaySoundByCode(kSoundMenuEffectOnce, 1));
  const SoundBuffer* menu = MenuSeBuffer.get();
  ASSERT_TRUE(menu);
  ASSERT_TRUE(PlaySoundByCode(kSoundMenuEffectOnce, 1));
  EXPECT_EQ(MenuSeBuffer.get(), menu);
  ASSERT_TRUE(PlaySoundByCode(kSoundMenuEffectOnce, 2));
  EXPECT_NE(MenuSeBuffer.get(), menu);
}

// The volume falls by 2 for each millisecond: -1500 at the start, -3500 after 1000 ms and -7998
// after 3249 ms. At 3250 ms it would reach -8000, and there the music is stopped, before the 3500
// ms are over.
TEST_F(SndDispatcher, MusicFadeStepsAndStops) {
  SoundSettings.MusicLevel = 10;
  ASSERT_TRUE(PlaySoundByCode(0, 1));
  ASSERT_TRUE(BgmBuffer);
  SoundSettings.BgmFadeState = kBgmFading;
  SoundSettings.BgmFadeDuration = 3500;
  StartBgmFadeClock();
  struct Step {
    uint32_t at;
    int32_t volume;  // 0 = stopped
  } steps[] = {{0, -1500}, {1000, -3500}, {3000, -7500}, {3249, -7998}, {3250, 0}};
  // The steps are set relative to this reading. It must equal the time taken by StartBgmFadeClock
  // for the exact volumes to hold.
  const uint32_t start = NowMs();
  for (const auto& s : steps) {
    SetVirtualClock(start + s.at);
    TickBgmFade();
    if (s.volume) {
      ASSERT_TRUE(BgmBuffer) << s.at;
      EXPECT_EQ(BgmBuffer->GetVolume(), s.volume) << s.at;
    } else {
      EXPECT_FALSE(BgmBuffer);
      // The state must go back to 0 with the stop, or later music would be faded as well.
      EXPECT_EQ(SoundSettings.BgmFadeState, 0);
    }
  }
  // The stop at the next turn, and a fade without a duration.
  ASSERT_TRUE(PlaySoundByCode(0, 1));
  SoundSettings.BgmFadeState = kBgmStopNextTurn;
  TickBgmFade();
  EXPECT_FALSE(BgmBuffer);
  EXPECT_EQ(SoundSettings.BgmFadeState, 0);
  ASSERT_TRUE(PlaySoundByCode(0, 1));
  SoundSettings.BgmFadeState = kBgmFading;
  SoundSettings.BgmFadeDuration = 0;
  // A duration of 0 leaves nothing to fade over, so a single tick releases the music.
  TickBgmFade();
  EXPECT_FALSE(BgmBuffer);
  // Music off: the fade changes no volume.
  SoundSettings.MusicOn = 0;
  ASSERT_TRUE(PlaySoundByCode(0, 1));
  SoundSettings.BgmFadeState = kBgmFading;
  SoundSettings.BgmFadeDuration = 3500;
  StartBgmFadeClock();
  TickBgmFade();
  // If the tick wrote the fade volume here, it would set -1500 as in the first step above and make
  // muted music audible.
  EXPECT_EQ(BgmBuffer->GetVolume(), kVolumeOff);
}

TEST_F(SndDispatcher, RandomEffects) {
  RandomSeList.Mode = 1;
  RandomSeList.Count = 2;
  RandomSeList.Numbers[0] = 1;
  RandomSeList.Numbers[1] = 2;
  RandomSeList.Interval = 3;
  SoundSettings.BgmFadeState = kBgmFading;
  SoundSettings.BgmFadeDuration = 100000;
  // No main effect: the mode goes off.
  TickBgmFade();
  EXPECT_EQ(RandomSeList.Mode, 0);
  RandomSeList.Mode = 1;
  ASSERT_TRUE(PlaySoundByCode(6, 1));
  // The effect has 26460 bytes, that is 13230 mono samples, so 20000 frames run well past its end.
  MixFrames(20000);  // the main effect ends
  ASSERT_EQ(MainSeBuffer->GetStatus(), 0u);
  const SoundBuffer* main = MainSeBuffer.get();
  TickRandomSe();
  TickRandomSe();
  EXPECT_EQ(MainSeBuffer.get(), main);
  // The interval is 3, so the first two ticks only count: the main buffer and the rotation index
  // stay as they were.
  EXPECT_EQ(GetSeRotationIndex(), 0);
  TickRandomSe();  // the third turn plays one of the list (rotation 0: the main buffer)
  EXPECT_EQ(GetSeRotationIndex(), 1);
  EXPECT_EQ(RandomSeList.TurnCounter, 0);
  // Not in the option, save and load screens.
  GameMode = kModeOption;
  // Five ticks would leave the counter at 2 if they were counted, so 0 shows that these screens
  // hold the count still.
  for (int i = 0; i < 5; ++i) TickRandomSe();
  EXPECT_EQ(RandomSeList.TurnCounter, 0);
  GameMode = 0;
}

// The low part of the code is the repeat count and the second argument the entry: 0x01000003 gives
// 3 * 26460 = 79380 bytes in the main buffer.
TEST_F(SndDispatcher, RepeatedEffectCode) {
  ASSERT_TRUE(PlaySoundByCode(0x01000003, 1));
  ASSERT_TRUE(MainSeBuffer);
  EXPECT_EQ(MainSeBuffer->Size(), 26460u * 3);
  EXPECT_EQ(MainSeBuffer->GetStatus(), kSoundPlaying);
  SoundSettings.EffectsOn = 0;
  ASSERT_TRUE(PlaySoundByCode(0x01000002, 1));
  // As with code 6, switching effects off mutes the repeated effect but still loads it.
  EXPECT_EQ(MainSeBuffer->GetVolume(), kVolumeOff);
}
