// The sound device's loaders, threads, stops and levels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/game_state.h"
#include "core/settings.h"
#include "media/sound_archive.h"
#include "media/sound_device.h"
#include "media/sound_dispatcher.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "scene/message_sound.h"
#include "tests/media/sound_fixture.h"

namespace {
using SndDevice = SoundFixture;

// Opens in binary, since the archives hold raw bytes. The tests never close the handle: each one
// goes straight to a loader, which has to take it over.
FILE* Open(const char* name) { return OpenFile(name, "rb"); }
}  // namespace

TEST_F(SndDevice, SystemEffectsAreLoadedAtCreation) {
  for (auto& b : SystemSeBuffers) ASSERT_TRUE(b);
  // The loader behind the system effects adds 16 bytes to the PCM size of the entry. The same
  // surplus shows below for voices and single effects, but not for music, raw PCM or repeated
  // effects.
  EXPECT_EQ(SystemSeBuffers[0]->Size(), 17640u + 16);
  EXPECT_FALSE(CustomMenuSeBuffers[0]);
}

TEST_F(SndDevice, MusicLoopsWithABufferOfItsPcmSize) {
  PlayBgm(1, MusicVolumeOf(10));
  ASSERT_TRUE(BgmBuffer);
  EXPECT_EQ(BgmBuffer->Size(), 352800u);
  EXPECT_EQ(BgmBuffer->Channels(), 2);
  EXPECT_EQ(BgmBuffer->GetStatus(), kSoundPlaying | kSoundLooping);
  EXPECT_EQ(BgmBuffer->GetVolume(), -1500);
  // Decoding runs on after PlayBgm returns, so the test waits here before it mixes. The 352800
  // bytes are 88200 stereo 16-bit frames, and mixing 90000 passes the end by 1800.
  WaitSoundDecoding();
  // Two seconds and a bit: it wraps and keeps playing.
  MixFrames(90000);
  EXPECT_EQ(BgmBuffer->GetStatus(), kSoundPlaying | kSoundLooping);
  StopBgmPlayback();
  EXPECT_FALSE(BgmBuffer);
}

// Switching music off mutes the buffer instead of skipping the load, so the track still runs and
// loops at kVolumeOff.
TEST_F(SndDevice, MusicOffStillLoadsAndLoopsSilent) {
  SoundSettings.MusicOn = 0;
  PlayBgm(1, MusicVolumeOf(10));
  ASSERT_TRUE(BgmBuffer);
  EXPECT_EQ(BgmBuffer->GetVolume(), kVolumeOff);
  EXPECT_EQ(BgmBuffer->GetStatus(), kSoundPlaying | kSoundLooping);
}

// In auto mode PlayVoice also sets the time until which the game waits. At 88200 bytes a second,
// 308700 bytes last 3.5 s and give 4000 ms, while 79380 bytes last 0.9 s and give 1000 ms, so the
// wait covers the whole voice.
TEST_F(SndDevice, VoiceBufferAndAutoModeWaitEnd) {
  AutoFlag = 1;
  AutoWaitVoice = 1;
  struct Case {
    int entry;
    uint32_t bytes;
    uint32_t wait;
  } cases[] = {{5, 308700, 4000}, {6, 79380, 1000}};
  for (const auto& c : cases) {
    // Read before PlayVoice, because the expected end is counted from the moment the voice starts.
    // The exact comparison needs a clock that stands still between the two.
    const uint32_t now = NowMs();
    PlayVoice(c.entry, Open("Snd\\data00.odn"), VoiceVolumeOf(10));
    ASSERT_TRUE(VoiceBuffer);
    EXPECT_EQ(VoiceBuffer->Size(), c.bytes + 16);
    EXPECT_EQ(VoiceBuffer->GetStatus(), kSoundPlaying);
    EXPECT_EQ(SoundSettings.AutoWaitEnd, now + c.wait);
  }
  // AutoFlag is a global, so it is put back to keep later voices out of auto mode.
  AutoFlag = 0;
}

TEST_F(SndDevice, EffectsArePannedByTheVoiceArgument) {
  const int32_t pans[] = {0, kPanLeft, kPanRight};
  for (int arg = 0; arg < 3; ++arg) {
    // Has to come before CreateSeBuffer, which takes the pan from the current voice argument: 0
    // gives the centre, 1 the left and 2 the right.
    SetCurrentMessageVoice(0, 0, arg);
    SoundBufferRef b = CreateSeBuffer(1, Open("data04.odn"), 0, nullptr, 1);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->GetPan(), pans[arg]);
  }
}

TEST_F(SndDevice, DecodedEffectMatchesItsSource) {
  SoundBufferRef b = CreateSeBuffer(2, Open("data04.odn"), 0, nullptr, 1);
  ASSERT_TRUE(b);
  WaitSoundDecoding();
  // 500 Hz at half scale: the RMS of the decoded buffer is near 0.5 * 32767 / sqrt 2.
  const auto* s = reinterpret_cast<const int16_t*>(b->Lock(nullptr));
  double sum = 0;
  // 44100 samples are one second, thus 500 whole periods of the tone, and no partial wave skews
  // the mean. The 16 surplus bytes at the end stay out of the sum, and summing in double avoids
  // integer overflow.
  for (int i = 0; i < 44100; ++i) sum += double(s[i]) * s[i];
  b->Unlock();
  // The expected value is about 11585. The margin of 600, roughly 5 percent, leaves room for lossy
  // coding.
  EXPECT_NEAR(std::sqrt(sum / 44100), 0.5 * 32767 / std::sqrt(2.0), 600);
}

TEST_F(SndDevice, ASecondLoadIntoASlotWaitsForTheFirstDecoding) {
  SoundBufferRef first = CreateSeBuffer(3, Open("data04.odn"), 0, nullptr, 2);
  // Uses slot 2 again while the first decoding may still be running. If the loader reused the
  // slot's state at once, the first buffer would keep an undecoded tail.
  SoundBufferRef second = CreateSeBuffer(3, Open("data04.odn"), 0, nullptr, 2);
  ASSERT_TRUE(first && second);
  WaitSoundDecoding();
  // The first was decoded to its end before the slot was reused.
  const auto* a = reinterpret_cast<const int16_t*>(first->Lock(nullptr));
  const auto* b = reinterpret_cast<const int16_t*>(second->Lock(nullptr));
  // Counted in samples: 308700 bytes of 16-bit PCM. The last 2000 are compared because the end is
  // what an interrupted decoding would lack.
  const size_t n = 154350;
  EXPECT_TRUE(std::equal(a + n - 2000, a + n, b + n - 2000));
  // Two silent tails would also be equal, so this makes sure that there is sound in them.
  EXPECT_NE(a[n - 1000], 0);
  first->Unlock();
  second->Unlock();
}

// Each round starts a music, a voice and an effect decoding and stops them without waiting, so
// that buffers are released under running decoders. The expectations cover only the final state; a
// stray write would show as a crash or under a memory checker.
TEST_F(SndDevice, StoppingWhileDecodingNeverWritesFreedMemory) {
  for (int i = 0; i < 20; ++i) {
    PlayBgm(1, 0);
    PlayVoice(5, Open("Snd\\data00.odn"), 0);
    RotatingSeBuffers[1] = CreateSeBuffer(3, Open("data04.odn"), 0, RotatingSeBuffers[1], 1);
    StopSounds(1 | 4);
    StopBgmPlayback();
  }
  EXPECT_FALSE(VoiceBuffer);
  EXPECT_FALSE(RotatingSeBuffers[1]);
  EXPECT_FALSE(BgmBuffer);
  // Both run flags must be 1 again after the stops, ready for the next decoding.
  EXPECT_EQ(BgmRunFlag.load(), 1);
  EXPECT_EQ(SoundRunFlag.load(), 1);
}

// Bit 2 stands for the main effect, 4 and 8 for rotating buffers 1 and 2, and 0x20 with 0x40 for
// rotating buffer 3 and the menu effect. Bit 0x10 only mutes the main effect. Filling rotating
// buffer 0 also fills MainSeBuffer, as both name the same buffer.
TEST_F(SndDevice, StopSoundsByBit) {
  for (int i = 0; i < 4; ++i) RotatingSeBuffers[i] = CreateSeBuffer(1, Open("data04.odn"), 0, nullptr, i);
  MenuSeBuffer = CreateSeBuffer(1, Open("data04.odn"), 0, nullptr, 4);
  // Random-effect mode keeps the main effect loaded.
  RandomSeList.Mode = 1;
  MainSeBuffer->Play(false);
  // With the random mode on, bit 2 stops the main effect but keeps its buffer. The same bit
  // releases it at the end of this test, when the mode is 0.
  StopSounds(2);
  ASSERT_TRUE(MainSeBuffer);
  EXPECT_EQ(MainSeBuffer->GetStatus(), 0u);
  RandomSeList.Mode = 0;
  StopSounds(0x10);
  EXPECT_EQ(MainSeBuffer->GetVolume(), kVolumeOff);
  StopSounds(4 | 0x20 | 0x40);
  EXPECT_FALSE(RotatingSeBuffers[1]);
  EXPECT_TRUE(RotatingSeBuffers[2]);
  EXPECT_FALSE(RotatingSeBuffers[3]);
  EXPECT_FALSE(MenuSeBuffer);
  StopSounds(2 | 8);
  EXPECT_FALSE(MainSeBuffer);
  EXPECT_FALSE(RotatingSeBuffers[2]);
}

TEST_F(SndDevice, LevelsAndReplays) {
  // Music and voice start at volume 0, so the values expected below can only come from the
  // ApplySoundLevel calls.
  PlayBgm(1, 0);
  PlayVoice(0, Open("Snd\\data01.odn"), 0);
  MainSeBuffer = CreateSeBuffer(1, Open("data04.odn"), 0, nullptr, 4);
  ApplySoundLevel(0, 10);
  ApplySoundLevel(1, 4);
  ApplySoundLevel(2, 10);
  EXPECT_EQ(BgmBuffer->GetVolume(), -1500);
  EXPECT_EQ(MainSeBuffer->GetVolume(), -2400);
  EXPECT_EQ(VoiceBuffer->GetVolume(), -1000);
  SetCurrentFixedVoiceChannel(0);
  // Kind 3 leaves the voice alone while the fixed channel is 0, so it stays at -1000. Under
  // channel 1 the same call raises it to 0.
  ApplySoundLevel(3, 20);
  EXPECT_EQ(VoiceBuffer->GetVolume(), -1000);
  SetCurrentFixedVoiceChannel(1);
  ApplySoundLevel(3, 20);
  EXPECT_EQ(VoiceBuffer->GetVolume(), 0);
  SetBgmBufferVolume(-3000);
  EXPECT_EQ(BgmBuffer->GetVolume(), -3000);
  // CreateSeBuffer loads without playing, so the playing status comes from this call.
  ReplayMainSe();
  EXPECT_EQ(MainSeBuffer->GetStatus(), kSoundPlaying);
  LoadSelectSe();
  ASSERT_TRUE(SelectSeBuffer);
  ReplaySelectSe();
  EXPECT_EQ(SelectSeBuffer->GetStatus(), kSoundPlaying);
  EXPECT_EQ(SelectSeBuffer->GetVolume(), EffectVolumeOf(SoundSettings.EffectLevel));
}

TEST_F(SndDevice, SystemAndCustomMenuEffects) {
  LoadCustomMenuSes(1, 2);
  ASSERT_TRUE(CustomMenuSeBuffers[0] && CustomMenuSeBuffers[1]);
  EXPECT_EQ(CustomMenuSeBuffers[1]->Size(), 88216u);
  // The arguments pick the entries: buffer 0 gets entry 2 with 88200 + 16 bytes, and buffer 1 gets
  // entry 1 with 26460 + 16. The call also drops the custom menu effects, so those must be loaded
  // after it.
  LoadSystemSes(2, 1, 3);
  EXPECT_EQ(SystemSeBuffers[0]->Size(), 88216u);
  EXPECT_EQ(SystemSeBuffers[1]->Size(), 26476u);
  EXPECT_FALSE(CustomMenuSeBuffers[0]);  // released until loaded again
}

TEST_F(SndDevice, RawPcmBuffers) {
  WriteArchiveFile(Path("line.pcm"), BuildPcmArchive({std::string(400, '\x01'), std::string(2, 'x')}));
  SoundBufferRef b = LoadPcmSoundBuffer(0, Open("line.pcm"));
  ASSERT_TRUE(b);
  EXPECT_EQ(b->Size(), 400u);
  EXPECT_EQ(LoadPcmSoundBuffer(1, Open("line.pcm")), nullptr);  // too short for a buffer
  EXPECT_EQ(LoadPcmSoundBuffer(2, Open("line.pcm")), nullptr);  // no such entry
}

TEST_F(SndDevice, RepeatedEffectIsTheDecodedSoundRepeated) {
  SoundBufferRef once = CreateSeBuffer(1, Open("data04.odn"), 0, nullptr, 1);
  WaitSoundDecoding();
  SoundBufferRef rep = LoadRepeatedPcmSe(1, Open("data04.odn"), 3);
  ASSERT_TRUE(rep);
  ASSERT_EQ(rep->Size(), 26460u * 3);
  const uint8_t* a = once->Lock(nullptr);
  // Locked without another wait, so the loader has to return the repeated buffer already filled.
  const uint8_t* b = rep->Lock(nullptr);
  // The copies follow each other every 26460 bytes with no gap, hence the surplus bytes of a
  // single effect must not be repeated.
  for (int r = 0; r < 3; ++r) EXPECT_EQ(std::memcmp(a, b + 26460 * r, 26460), 0);
  once->Unlock();
  rep->Unlock();
  // A negative or absurd count plays it once.
  for (int32_t n : {-4, 0, kMaxSeRepeat + 1}) {
    SoundBufferRef x = LoadRepeatedPcmSe(1, Open("data04.odn"), n);
    ASSERT_TRUE(x);
    EXPECT_EQ(x->Size(), 26460u);
  }
  // Over the buffer limit: refused.
  WriteArchiveFile(Path("big.odn"), BuildSoundArchive({{EncodedTone(3.1, 880, 0.5), 273420}}));
  // The count itself is accepted, but 1000 times 273420 bytes makes 273420000, and that total is
  // refused with null.
  EXPECT_EQ(LoadRepeatedPcmSe(0, Open("big.odn"), 1000), nullptr);
}

TEST_F(SndDevice, BadEntriesAreMissingSounds) {
  const std::string& ogg = EncodedTone(0.3, 440, 0.5);
  const std::string& longer = EncodedTone(3.0, 440, 0.5);
  // The search starts at 4 to skip the marker of the first page, so this is the start of the
  // second.
  const size_t p2 = ogg.find("OggS", 4);
  std::vector<SoundArchiveSource> entries = {
      {longer.substr(0, longer.rfind("OggS") + 10), 264600},  // 0: cut in its last page
      {std::string(5000, 'z'), 26460},                     // 1: garbage
      {"", 26460},                                         // 2: zero length
      {ogg.substr(0, p2 + 10), 26460},                     // 3: truncated in its headers
      {ogg, 0xFFFFFFF0},                                   // 4: absurd PCM size
      {ogg, 26460},                                        // 5: its end lies past the file
  };
  std::string archive = BuildSoundArchive(entries);
  // The table starts at byte 8 with 24 bytes a record, so byte 152 is the record after entry 5.
  // Its offset serves as the end of entry 5.
  archive.replace(8 + 24 * 6, 8, "00ffffff");
  WriteArchiveFile(Path("bad.odn"), archive);
  // Goes past the six entries on purpose, so that each loader also meets indexes without a sound.
  for (int e = 0; e <= 7; ++e) {
    SoundBufferRef b = CreateSeBuffer(e, Open("bad.odn"), 0, nullptr, 1);
    if (b) b->Play(false);
    PlayVoice(e, Open("bad.odn"), 0);
    SoundBufferRef r = LoadRepeatedPcmSe(e, Open("bad.odn"), 2);
    if (r) r->Play(false);
    WaitSoundDecoding();
    MixFrames(2000);
  }
  // A bad entry counts as a missing sound and must not ask the program to quit.
  EXPECT_EQ(QuitRequested, 0);
  // The truncated one decoded its first part; garbage and cut headers decoded nothing.
  SoundBufferRef t = CreateSeBuffer(0, Open("bad.odn"), 0, nullptr, 1);
  ASSERT_TRUE(t);
  WaitSoundDecoding();
  const auto* s = reinterpret_cast<const int16_t*>(t->Lock(nullptr));
  EXPECT_NE(s[1000], 0);
  // The buffer has the full 132300 samples, but the cut last page was not decoded, so sample
  // 130000 is still zero.
  EXPECT_EQ(s[130000], 0);
  t->Unlock();
  for (int e : {1, 2, 3}) {
    SoundBufferRef g = CreateSeBuffer(e, Open("bad.odn"), 0, nullptr, 1);
    ASSERT_TRUE(g);
    WaitSoundDecoding();
    const auto* z = reinterpret_cast<const int16_t*>(g->Lock(nullptr));
    EXPECT_EQ(z[1000], 0);
    g->Unlock();
  }
  // These have no usable size or range, so no buffer is made at all, unlike entries 1 to 3, which
  // give silent ones.
  for (int e : {4, 5, 6}) EXPECT_EQ(CreateSeBuffer(e, Open("bad.odn"), 0, nullptr, 1), nullptr) << e;
}

TEST_F(SndDevice, APcmSizeBeyondItsStreamAllocatesOnlyWhatTheStreamGives) {
  // A valid stream whose size field says 0x0FFFFFE0: every loader takes what it decodes to.
  const std::string& ogg = EncodedTone(0.3, 440, 0.5);
  const uint32_t decoded = DecodedPcmSize(reinterpret_cast<const uint8_t*>(ogg.data()), uint32_t(ogg.size()), 0x0FFFFFE0);
  ASSERT_GT(decoded, 0u);
  // Keeps the test meaningful: the real size must lie far below the claimed 268435424 bytes.
  ASSERT_LT(decoded, 1u << 20);
  WriteArchiveFile(Path("data05.odn"), BuildSoundArchive({{ogg, 0x0FFFFFE0}, {ogg, 26460}}));
  WriteArchiveFile(Path("huge.odn"), BuildSoundArchive({{ogg, 0x0FFFFFE0}}));
  PlayBgm(0, 0);
  ASSERT_TRUE(BgmBuffer);
  EXPECT_EQ(BgmBuffer->Size(), decoded);
  StopBgmPlayback();
  PlayVoice(0, Open("huge.odn"), 0);
  ASSERT_TRUE(VoiceBuffer);
  EXPECT_LT(VoiceBuffer->Size(), 1u << 20);
  // The same stream with its true size plays at that size.
  PlayBgm(1, 0);
  ASSERT_TRUE(BgmBuffer);
  EXPECT_EQ(BgmBuffer->Size(), 26460u);
  StopBgmPlayback();
}

TEST_F(SndDevice, LongSilenceWithItsTrueSizePlaysWhole) {
  // Digital silence compresses far beyond the plain bound; its honest size still holds.
  const std::string& ogg = EncodedTone(20.0, 440, 0.0, 2);
  const uint32_t pcm = 20 * 44100 * 4;
  // Precondition of the test: the 3528000 bytes must exceed the plain bound for this stream, or
  // the case under test would not be reached.
  ASSERT_GT(uint64_t(pcm), MaxPcmSizeOf(uint32_t(ogg.size())));
  WriteArchiveFile(Path("data05.odn"), BuildSoundArchive({{ogg, pcm}}));
  PlayBgm(0, 0);
  ASSERT_TRUE(BgmBuffer);
  EXPECT_EQ(BgmBuffer->Size(), pcm);
  StopBgmPlayback();
}
