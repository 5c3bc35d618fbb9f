// Background effects and voices: the channel commands, play, pause and resume, volumes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "core/settings.h"
#include "media/background_sounds.h"
#include "media/sound_device.h"
#include "platform/files.h"
#include "scene/message_sound.h"
#include "tests/media/sound_fixture.h"

namespace {
using SndBackground = SoundFixture;

// Effect entries: 1 0.3 s, 2 1 s, 3 3.5 s (the fixture's data04.odn). Voice entries of
// Snd\data00.odn: 0..7 0.4 s, 5 3.5 s.
constexpr uint32_t kEffect1Bytes = 26460 + 16;
constexpr uint32_t kEffect2Bytes = 88200 + 16;
constexpr uint32_t kVoiceBytes = 35280 + 16;

void Mark(int slot, bool effect) {
  if (effect) {
    BackgroundSoundSlots.BgseEntry[slot] = 1;
    BackgroundSoundSlots.BgsePlaying[slot] = 1;
  } else {
    BackgroundSoundSlots.BgcvEntry[slot] = 1;
    BackgroundSoundSlots.BgcvPlaying[slot] = 1;
  }
}
}  // namespace

// One table over the codes: what each leaves in the slots.
TEST_F(SndBackground, CodesTable) {
  BgsSettings = {12, 1, 12, 1};
  SetCurrentMessageVoice(0, 0, 1);  // a message whose voice argument pans left
  struct Case {
    const char* what;
    int32_t number, code, slot;
    SoundBufferRef* buffer;  // the buffer the code acts on
    uint32_t size;           // 0: none
    uint32_t status;
    int32_t volume;
  } cases[] = {
      {"load effect slot 2", 2, kBgsLoadEffect, 2, &BgseBuffers[2], kEffect2Bytes, 0, -1200},
      {"stop it", 0, kBgsStopEffect, 2, &BgseBuffers[2], kEffect2Bytes, 0, -1200},
      {"load voice slot 3", 4, kBgsLoadVoice, 3, &BgcvBuffers[3], kVoiceBytes, 0, -800},
      {"stop it", 0, kBgsStopVoice, 3, &BgcvBuffers[3], kVoiceBytes, 0, -800},
      {"stop an empty effect slot", 0, kBgsStopEffect, 4, &BgseBuffers[4], 0, 0, 0},
      {"stop an empty voice slot", 0, kBgsStopVoice, 4, &BgcvBuffers[4], 0, 0, 0},
      {"effect slot out of range", 2, kBgsLoadEffect, 5, &BgseBuffers[4], 0, 0, 0},
      {"voice slot out of range", 2, kBgsLoadVoice, -1, &BgcvBuffers[0], 0, 0, 0},
      {"load the effect test sample", 1, kBgsLoadEffectSample, 0, &BgseTestBuffer, kEffect1Bytes, 0, -1200},
      {"play it", 0, kBgsPlayEffectSample, 0, &BgseTestBuffer, kEffect1Bytes, kSoundPlaying, -1200},
      {"stop it", 0, kBgsStopEffectSample, 0, &BgseTestBuffer, kEffect1Bytes, 0, -1200},
      {"load the voice test sample", 2, kBgsLoadVoiceSample, 3, &BgcvTestBuffer, kEffect2Bytes, 0, -1200},
      {"play it", 0, kBgsPlayVoiceSample, 0, &BgcvTestBuffer, kEffect2Bytes, kSoundPlaying, -1200},
      {"stop it", 0, kBgsStopVoiceSample, 0, &BgcvTestBuffer, kEffect2Bytes, 0, -1200},
      {"another code", 2, 3, 2, &BgseBuffers[2], kEffect2Bytes, 0, -1200},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(BackgroundSoundCommand(c.number, c.code, c.slot)) << c.what;
    WaitSoundDecoding();
    const SoundBufferRef& b = *c.buffer;
    ASSERT_EQ(bool(b), c.size != 0) << c.what;
    if (!b) continue;
    EXPECT_EQ(b->Size(), c.size) << c.what;
    EXPECT_EQ(b->GetStatus(), c.status) << c.what;
    EXPECT_EQ(b->GetVolume(), c.volume) << c.what;
  }
  // Background voices are not panned; background effects are, by the current message.
  EXPECT_EQ(BgseBuffers[2]->GetPan(), kPanLeft);
  EXPECT_EQ(BgcvBuffers[3]->GetPan(), 0);
  // The all-stop codes stop every loaded slot and keep it.
  PlayBackgroundSound(2, 0);
  PlayBackgroundSound(3, 1);
  BackgroundSoundCommand(0, kBgsStopEffects, 0);
  EXPECT_EQ(BgseBuffers[2]->GetStatus(), 0u);
  EXPECT_EQ(BgcvBuffers[3]->GetStatus(), kSoundPlaying | kSoundLooping);
  BackgroundSoundCommand(0, kBgsStopVoices, 0);
  EXPECT_EQ(BgcvBuffers[3]->GetStatus(), 0u);
}

TEST_F(SndBackground, AVoiceLoadedAtLoadVolumeLoopsAtPlayVolume) {
  BgsSettings = {12, 1, 12, 1};
  BackgroundSoundCommand(4, kBgsLoadVoice, 1);
  ASSERT_TRUE(BgcvBuffers[1]);
  EXPECT_EQ(BgcvBuffers[1]->GetVolume(), -800);
  EXPECT_EQ(BgcvBuffers[1]->GetStatus(), 0u);
  PlayBackgroundSound(1, 1);
  EXPECT_EQ(BgcvBuffers[1]->GetVolume(), -1200);
  EXPECT_EQ(BgcvBuffers[1]->GetStatus(), kSoundPlaying | kSoundLooping);
  // Decoded whole inside the load: the end of the buffer holds the tone.
  const auto* s = reinterpret_cast<const int16_t*>(BgcvBuffers[1]->Lock(nullptr));
  EXPECT_TRUE(std::any_of(s + 17000, s + 17640, [](int16_t v) { return v != 0; }));
  BgcvBuffers[1]->Unlock();
  MixFrames(44100);
  EXPECT_EQ(BgcvBuffers[1]->GetStatus(), kSoundPlaying | kSoundLooping);
  EXPECT_EQ(SoundRunFlag.load(), 1);
  // From a file the script names.
  WriteArchiveFile(Path("snd/murmur.odn"), BuildSoundArchive({{EncodedTone(0.3, 250, 0.5), 26460}}));
  LoadBgcvFromFile("snd\\murmur.odn", 0, 4);
  ASSERT_TRUE(BgcvBuffers[4]);
  EXPECT_EQ(BgcvBuffers[4]->Size(), 26460u + 16);
  // Off: loaded and given its volume, not played.
  BgsSettings.VoiceOn = 0;
  PlayBackgroundSound(4, 1);
  EXPECT_EQ(BgcvBuffers[4]->GetStatus(), 0u);
  EXPECT_EQ(BgcvBuffers[4]->GetVolume(), -1200);
}

TEST_F(SndBackground, AnEffectSlotLoadWaitsForThatSlotsDecoding) {
  SoundBufferRef se = CreateSeBuffer(3, OpenFile("data04.odn", "rb"), 0, nullptr, 2);
  ASSERT_TRUE(se);
  BackgroundSoundCommand(3, kBgsLoadEffect, 2);
  ASSERT_TRUE(BgseBuffers[2]);
  WaitSoundDecoding();
  // The effect was decoded to its end before the slot decoded the background effect.
  const auto* a = reinterpret_cast<const int16_t*>(se->Lock(nullptr));
  const auto* b = reinterpret_cast<const int16_t*>(BgseBuffers[2]->Lock(nullptr));
  const size_t n = 154350;
  EXPECT_TRUE(std::equal(a + n - 2000, a + n, b + n - 2000));
  EXPECT_NE(a[n - 1000], 0);
  se->Unlock();
  BgseBuffers[2]->Unlock();
  // A buffer replaced while its slot decodes stays whole until the decoding ends.
  BackgroundSoundCommand(3, kBgsLoadEffect, 2);
  BackgroundSoundCommand(1, kBgsLoadEffect, 2);
  WaitSoundDecoding();
  EXPECT_EQ(BgseBuffers[2]->Size(), kEffect1Bytes);
}

TEST_F(SndBackground, PauseAndResumeActOnTheMarkedSlots) {
  BgsSettings = {12, 1, 10, 1};
  for (int s = 0; s < 3; ++s) {
    BackgroundSoundCommand(1, kBgsLoadEffect, s);
    BackgroundSoundCommand(1, kBgsLoadVoice, s);
  }
  WaitSoundDecoding();
  // Slot 0 marked playing; slot 1 playing but its entry is 0; slot 2 not marked.
  Mark(0, true);
  Mark(0, false);
  BackgroundSoundSlots.BgsePlaying[1] = BackgroundSoundSlots.BgcvPlaying[1] = 1;
  for (int s = 0; s < 3; ++s) {
    PlayBackgroundSound(s, 0);
    PlayBackgroundSound(s, 1);
  }
  PauseResumeBgse(false);
  PauseResumeBgcv(false);
  EXPECT_EQ(BgseBuffers[0]->GetStatus(), 0u);
  EXPECT_EQ(BgcvBuffers[0]->GetStatus(), 0u);
  EXPECT_EQ(BgseBuffers[1]->GetStatus(), kSoundPlaying | kSoundLooping);
  EXPECT_EQ(BgseBuffers[2]->GetStatus(), kSoundPlaying | kSoundLooping);
  for (int s = 0; s < 3; ++s) {
    BgseBuffers[s]->Stop();
    BgcvBuffers[s]->Stop();
  }
  // Resume with both families off still plays the marked slots, at the play volumes.
  BgsSettings.EffectOn = 0;
  BgsSettings.VoiceOn = 0;
  PauseResumeBgse(true);
  PauseResumeBgcv(true);
  EXPECT_EQ(BgseBuffers[0]->GetStatus(), kSoundPlaying | kSoundLooping);
  EXPECT_EQ(BgseBuffers[0]->GetVolume(), -1200);
  EXPECT_EQ(BgcvBuffers[0]->GetStatus(), kSoundPlaying | kSoundLooping);
  EXPECT_EQ(BgcvBuffers[0]->GetVolume(), -1500);
  for (int s = 1; s < 3; ++s) {
    EXPECT_EQ(BgseBuffers[s]->GetStatus(), 0u) << s;
    EXPECT_EQ(BgcvBuffers[s]->GetStatus(), 0u) << s;
  }
  // Only PlayBackgroundSound tests the switch.
  BgseBuffers[1]->Stop();
  PlayBackgroundSound(1, 0);
  EXPECT_EQ(BgseBuffers[1]->GetStatus(), 0u);
  // Slots never loaded: nothing.
  PlayBackgroundSound(4, 0);
  PlayBackgroundSound(4, 1);
  PlayBackgroundSound(7, 0);
  PlayBackgroundSound(0, 2);
  EXPECT_FALSE(BgseBuffers[4]);
}

TEST_F(SndBackground, TheVoiceTestSampleComesFromTheEffectArchive) {
  BgsSettings = {12, 1, 8, 1};
  BackgroundSoundCommand(2, kBgsLoadVoiceSample, 4);
  ASSERT_TRUE(BgcvTestBuffer);
  EXPECT_EQ(BgcvTestBuffer->Size(), kEffect2Bytes);
  BackgroundSoundCommand(0, kBgsPlayVoiceSample, 0);
  EXPECT_EQ(BgcvTestBuffer->GetVolume(), -1800);
  EXPECT_EQ(BgcvTestBuffer->GetStatus(), kSoundPlaying);
  // Played once from the start on every request.
  MixFrames(44100 / 2);
  BackgroundSoundCommand(0, kBgsPlayVoiceSample, 0);
  EXPECT_EQ(BgcvTestBuffer->GetPosition(), 0u);
  MixFrames(44100 + 100);
  EXPECT_EQ(BgcvTestBuffer->GetStatus(), 0u);
  // Off: volume set, not played.
  BgsSettings.VoiceOn = 0;
  BackgroundSoundCommand(0, kBgsPlayVoiceSample, 0);
  EXPECT_EQ(BgcvTestBuffer->GetStatus(), 0u);
  BgsSettings.EffectOn = 0;
  BackgroundSoundCommand(1, kBgsLoadEffectSample, 0);
  BackgroundSoundCommand(0, kBgsPlayEffectSample, 0);
  EXPECT_EQ(BgseTestBuffer->GetStatus(), 0u);
}

TEST_F(SndBackground, MissingAndDamagedFilesLeaveTheSlotEmpty) {
  const std::string& ogg = EncodedTone(0.3, 250, 0.5);
  WriteArchiveFile(Path("snd/bad.odn"), BuildSoundArchive({{"", 26460}, {ogg.substr(0, 100), 26460}}));
  WriteArchiveFile(Path("snd/tiny.odn"), "00000000000000000000");
  struct Case {
    const char* file;
    int32_t entry;
    bool buffer;  // an empty or cut stream gives a buffer that plays silence
  } cases[] = {{"snd\\none.odn", 0, false}, {"snd\\bad.odn", 0, true},  {"snd\\bad.odn", 1, true},
               {"snd\\bad.odn", 2, false},  {"snd\\bad.odn", -3, false}, {"snd\\tiny.odn", 0, false},
               {"/etc/passwd", 0, false},   {"", 0, false}};
  for (const Case& c : cases) {
    BackgroundSoundCommand(0, kBgsStopVoice, 1);
    LoadBgcvFromFile(c.file, c.entry, 1);
    EXPECT_EQ(bool(BgcvBuffers[1]), c.buffer) << c.file << " " << c.entry;
    PlayBackgroundSound(1, 1);
    EXPECT_EQ(SideRms(MixFrames(4410), 0), 0.0) << c.file << " " << c.entry;
    EXPECT_EQ(SoundRunFlag.load(), 1);
    ReleaseSoundBuffer(BgcvBuffers[1]);
  }
  // Without data04.odn and Snd\data00.odn: every load leaves its slot empty.
  std::filesystem::remove(Path("data04.odn"));
  std::filesystem::remove(Path("Snd/data00.odn"));
  for (int32_t code : {kBgsLoadEffect, kBgsLoadVoice, kBgsLoadEffectSample, kBgsLoadVoiceSample})
    EXPECT_TRUE(BackgroundSoundCommand(1, code, 0));
  EXPECT_FALSE(BgseBuffers[0]);
  EXPECT_FALSE(BgcvBuffers[0]);
  EXPECT_FALSE(BgseTestBuffer);
  EXPECT_FALSE(BgcvTestBuffer);
  for (int32_t code : {kBgsPlayEffectSample, kBgsPlayVoiceSample, kBgsStopEffectSample, kBgsStopVoiceSample})
    EXPECT_TRUE(BackgroundSoundCommand(0, code, 0));
}
