// The sound lines: picks, one-shot and looping lines, the poll, levels, pause and replay.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>

#include "core/settings.h"
#include "media/background_sounds.h"
#include "media/ogg_decoder.h"
#include "media/sound_device.h"
#include "media/sound_lines.h"
#include "platform/random.h"
#include "tests/media/sound_fixture.h"
#include "tests/test_util.h"

namespace {
// Ogg line file snd\birds.odn: entries 0..2 of 0.2, 0.25 and 0.3 s, so a buffer's size
// tells which one plays. Raw line file wind.pcm: entries 0 and 1 of 0.1 and 0.15 s.
constexpr uint32_t kBirdBytes[3] = {17640 + 16, 22050 + 16, 26460 + 16};
// 0.1 s is 4410 mono samples of 2 bytes, so 8820. Raw buffers hold just the PCM, without the 16
// bytes added to the Ogg sizes.
constexpr uint32_t kWindBytes[2] = {8820, 13230};

// Birds sets up Ogg lines and Wind raw ones. Both put entry i in slot i, so the Last field of a
// line also indexes the byte tables above.
class SndLines : public SoundFixture {
 protected:
  // The base setup has to come first, because it fills and enters the game folder and creates the
  // device.
  void SetUp() override {
    SoundFixture::SetUp();
    WriteArchiveFile(Path("snd/birds.odn"),
                     BuildSoundArchive({{EncodedTone(0.2, 600, 0.5), 17640},
                                        {EncodedTone(0.25, 900, 0.5), 22050},
                                        {EncodedTone(0.3, 1200, 0.5), 26460}}));
    std::string wind[2];
    for (int i = 0; i < 2; ++i) {
      const PcmSound p = MakeTone(i == 0 ? 0.1 : 0.15, 200, 0.4);
      wind[i].assign(reinterpret_cast<const char*>(p.samples.data()), p.samples.size() * 2);
    }
    WriteArchiveFile(Path("wind.pcm"), BuildPcmArchive({wind[0], wind[1]}));
  }
  // An Ogg line of candidates 0..n-1 of the bird file.
  static void Birds(int line, int n) {
    for (int i = 0; i < n; ++i) SetSoundLineSample(i, 0, line, i, "birds.odn", 0);
  }
  static void Wind(int line, int n, int one_shot) {
    for (int i = 0; i < n; ++i) SetSoundLineSample(i, one_shot, line, i, "wind.pcm", 1);
  }
  // Mixes until the line's once-played buffer has ended.
  static void MixPastEnd(int line) {
    // At most 100 rounds of 0.1 s are mixed, so a looping line ends the wait after 10 s of sound
    // instead of hanging the test.
    for (int i = 0; i < 100 && SoundLineBuffer(line) && (SoundLineBuffer(line)->GetStatus() & kSoundPlaying); ++i)
      MixFrames(4410);
  }
};
}  // namespace

TEST_F(SndLines, Picks) {
  // Two candidates alternate, starting with candidate 1 on a fresh line.
  Birds(0, 2);
  // The expected picks are 1, 0, 1, 0, 1, 0, so Last has to outlive StopSoundLine. The stop is
  // needed because a line that already sounds refuses to start.
  for (int i = 0; i < 6; ++i) {
    ASSERT_TRUE(StartSoundLine(0));
    EXPECT_EQ(SoundLines[0].Last, i % 2 == 0 ? 1 : 0) << i;
    ASSERT_TRUE(SoundLineBuffer(0));
    EXPECT_EQ(SoundLineBuffer(0)->Size(), kBirdBytes[SoundLines[0].Last]);
    StopSoundLine(0);
  }
  // Seed 1: a fresh three-candidate line picks 1, then 2; three never repeat.
  SeedRandom(1);
  Birds(2, 3);
  std::vector<int> picks;
  for (int i = 0; i < 60; ++i) {
    ASSERT_TRUE(StartSoundLine(2));
    picks.push_back(SoundLines[2].Last);
    // The buffer size shows that the entry loaded is really the one Last names.
    EXPECT_EQ(SoundLineBuffer(2)->Size(), kBirdBytes[picks.back()]);
    StopSoundLine(2);
  }
  EXPECT_EQ(picks[0], 1);
  EXPECT_EQ(picks[1], 2);
  for (size_t i = 1; i < picks.size(); ++i) EXPECT_NE(picks[i], picks[i - 1]) << i;
  // Without this check, picks that swing between just two of the entries would pass the no-repeat
  // test.
  EXPECT_EQ(std::set<int>(picks.begin(), picks.end()).size(), 3u);
}

TEST_F(SndLines, ASingleCandidatePlaysOnceAndTheLineFallsSilent) {
  Birds(1, 1);
  EXPECT_EQ(GetSoundLinePosition(1), 0);  // no buffer yet
  ASSERT_TRUE(StartSoundLine(1));
  // Starting uses up a lone candidate: with the count at 0 the poll has nothing to follow it with.
  EXPECT_EQ(SoundLines[1].Count, 0);
  ASSERT_TRUE(SoundLineBuffer(1));
  EXPECT_EQ(SoundLineBuffer(1)->GetStatus(), kSoundPlaying);
  MixFrames(1000);
  // The position is in bytes: 1000 mono frames of 2 bytes each.
  EXPECT_EQ(GetSoundLinePosition(1), 2000);
  MixPastEnd(1);
  EXPECT_EQ(SoundLineBuffer(1)->GetStatus(), 0u);
  EXPECT_EQ(GetSoundLinePosition(1), 0);
  // The first poll drops the ended buffer; the second shows that an empty line stays empty.
  PollSoundLines();
  EXPECT_FALSE(SoundLineBuffer(1));
  PollSoundLines();
  EXPECT_FALSE(SoundLineBuffer(1));
  EXPECT_EQ(GetSoundLinePosition(1), 0);
}

TEST_F(SndLines, TheEndOfAPickStartsTheNextOneAtThePoll) {
  Birds(0, 2);
  ASSERT_TRUE(StartSoundLine(0));
  const SoundBufferRef first = SoundLineBuffer(0);
  PollSoundLines();  // still playing: left alone
  EXPECT_EQ(SoundLineBuffer(0), first);
  MixPastEnd(0);
  PollSoundLines();
  ASSERT_TRUE(SoundLineBuffer(0));
  EXPECT_NE(SoundLineBuffer(0), first);
  // A fresh pair begins with candidate 1, so the pick made by the poll must be 0.
  EXPECT_EQ(SoundLines[0].Last, 0);
  EXPECT_EQ(SoundLineBuffer(0)->GetStatus(), kSoundPlaying);
}

TEST_F(SndLines, RawLinesLoopOrPlayOnce) {
  Wind(3, 2, 0);
  ASSERT_TRUE(StartSoundLine(3));
  const SoundBufferRef loop = SoundLineBuffer(3);
  ASSERT_TRUE(loop);
  // A fresh pair picks candidate 1, the 0.15 s entry of 13230 bytes.
  EXPECT_EQ(loop->Size(), kWindBytes[1]);
  // Ten turns mix 14550 frames while the sample has 6615, so it wraps twice. The same buffer must
  // survive each poll, since a looping line does not end and so does not give way to another pick.
  for (int turn = 0; turn < 10; ++turn) {
    MixFrames(1455);  // 33 ms a turn, well past the sample's length in all
    PollSoundLines();
    EXPECT_EQ(SoundLineBuffer(3), loop) << turn;
    EXPECT_EQ(loop->GetStatus(), kSoundPlaying | kSoundLooping);
  }
  // One-shot: played once, then the next pick.
  Wind(4, 2, 1);
  ASSERT_TRUE(StartSoundLine(4));
  const SoundBufferRef once = SoundLineBuffer(4);
  EXPECT_EQ(once->GetStatus(), kSoundPlaying);
  MixPastEnd(4);
  PollSoundLines();
  EXPECT_NE(SoundLineBuffer(4), once);
  EXPECT_EQ(SoundLineBuffer(3), loop);
}

// With three candidates a new pick differs from the last one, so an unchanged Last shows that the
// refused start made no pick at all.
TEST_F(SndLines, StartingASoundingLineChangesNothing) {
  Birds(0, 3);
  ASSERT_TRUE(StartSoundLine(0));
  const SoundBufferRef b = SoundLineBuffer(0);
  const int last = SoundLines[0].Last;
  EXPECT_FALSE(StartSoundLine(0));
  EXPECT_EQ(SoundLineBuffer(0), b);
  EXPECT_EQ(SoundLines[0].Last, last);
  // An idle line starts nothing and says true.
  EXPECT_TRUE(StartSoundLine(1));
  EXPECT_FALSE(SoundLineBuffer(1));
}

// Ogg lines are expected at 100 * (level - 20): music at level 10 gives -1000 and the first voice
// at 14 gives -600. The raw lines listed here use the effect level and switch whatever their
// number, at 150 a step, so level 12 gives 150 * (12 - 20) = -1200.
TEST_F(SndLines, VolumesByLineKindAndSwitch) {
  SoundSettings.MusicLevel = 10;
  SoundSettings.EffectLevel = 12;
  SoundSettings.VoiceLevel[0] = 14;
  SoundSettings.VoiceLevel[1] = 16;
  struct Case {
    int line;
    int kind;
    uint8_t* on;
    int32_t volume;
  } cases[] = {
      {0, 0, &SoundSettings.EffectsOn, -800},  {1, 0, &SoundSettings.MusicOn, -1000},
      {2, 0, &SoundSettings.EffectsOn, -800},  {3, 0, &SoundSettings.VoiceOn[0], -600},
      {4, 0, &SoundSettings.VoiceOn[1], -400}, {0, 1, &SoundSettings.EffectsOn, -1200},
      {1, 1, &SoundSettings.EffectsOn, -1200}, {3, 1, &SoundSettings.EffectsOn, -1200},
      {4, 1, &SoundSettings.EffectsOn, -1200},
  };
  for (const Case& c : cases) {
    for (uint8_t on : {1, 0}) {
      *c.on = on;
      // Clears the candidates and kind of the case before, so that one line can serve first as an
      // Ogg line and later as a raw one.
      InitializeSoundLines();
      if (c.kind == 0) Birds(c.line, 2);
      else Wind(c.line, 2, 0);
      ASSERT_TRUE(StartSoundLine(c.line));
      ASSERT_TRUE(SoundLineBuffer(c.line)) << c.line;
      EXPECT_EQ(SoundLineBuffer(c.line)->GetVolume(), on ? c.volume : kVolumeOff) << c.line << " kind " << c.kind;
      // A line whose switch is off plays muted; it is not held back or stopped.
      EXPECT_TRUE(SoundLineBuffer(c.line)->GetStatus() & kSoundPlaying);
      // InitializeSoundLines keeps buffers, so without this stop the next start on the same line
      // would be refused.
      StopSoundLine(c.line);
      *c.on = 1;
    }
  }
}

TEST_F(SndLines, PauseResumeReplayAndVolume) {
  SoundSettings.EffectLevel = 12;
  SoundSettings.VoiceLevel[0] = 14;
  Birds(0, 2);
  Wind(2, 2, 0);
  Birds(3, 2);
  for (int line : {0, 2, 3}) ASSERT_TRUE(StartSoundLine(line));
  // This moves the cursors off 0, without which the resume below would leave the buffers stopped.
  // 441 mono frames also make the 882 bytes checked after the resume.
  MixFrames(441);
  PauseSoundLines(false);
  for (int line : {0, 2, 3}) EXPECT_EQ(SoundLineBuffer(line)->GetStatus(), 0u) << line;
  // Resume: each plays on as it was started; line 0 silenced while effects are off.
  SoundSettings.EffectsOn = 0;
  // The argument true resumes and false pauses. Volumes are worked out again on resuming, so a
  // switch changed during the pause takes effect.
  PauseSoundLines(true);
  EXPECT_EQ(SoundLineBuffer(0)->GetStatus(), kSoundPlaying);
  EXPECT_EQ(SoundLineBuffer(0)->GetVolume(), kVolumeOff);
  EXPECT_EQ(SoundLineBuffer(2)->GetStatus(), kSoundPlaying | kSoundLooping);
  EXPECT_EQ(SoundLineBuffer(3)->GetStatus(), kSoundPlaying);
  EXPECT_EQ(GetSoundLinePosition(3), 882);
  // Stopped without release.
  StopSoundLineBuffers();
  for (int line : {0, 2, 3}) {
    ASSERT_TRUE(SoundLineBuffer(line));
    EXPECT_EQ(SoundLineBuffer(line)->GetStatus(), 0u);
  }
  // Replay: line 0 and 3 at the effect formula of their levels, every buffer played.
  SoundSettings.EffectsOn = 1;
  // Replay counts 150 a step for these Ogg lines too: level 12 gives -1200 and level 14 gives 150
  // * (14 - 20) = -900, where StartSoundLine gives -800 and -600.
  ReplaySoundLines();
  EXPECT_EQ(SoundLineBuffer(0)->GetVolume(), -1200);
  EXPECT_EQ(SoundLineBuffer(3)->GetVolume(), -900);
  EXPECT_EQ(SoundLineBuffer(2)->GetStatus(), kSoundPlaying | kSoundLooping);
  EXPECT_EQ(SoundLineBuffer(0)->GetStatus(), kSoundPlaying);
  SoundSettings.VoiceOn[0] = 0;
  ReplaySoundLines();
  EXPECT_EQ(SoundLineBuffer(3)->GetVolume(), kVolumeOff);
  SetSoundLineVolume(2, -345);
  EXPECT_EQ(SoundLineBuffer(2)->GetVolume(), -345);
  SetSoundLineVolume(1, -345);  // no buffer: nothing
  SetSoundLineVolume(7, -345);
  // A paused line whose cursor stands at 0 is not resumed.
  StopSoundLine(0);
  Birds(1, 2);
  // Nothing is mixed between this start and the pause, so the cursor is still at 0.
  ASSERT_TRUE(StartSoundLine(1));
  PauseSoundLines(false);
  PauseSoundLines(true);
  EXPECT_EQ(SoundLineBuffer(1)->GetStatus(), 0u);
}

// Clearing the records does not silence anything. A caller that wants to reuse a sounding line
// must stop it as well, since the buffer it keeps makes the next start return false.
TEST_F(SndLines, InitializeClearsTheCandidatesAndKeepsTheLastPick) {
  Birds(0, 3);
  ASSERT_TRUE(StartSoundLine(0));
  const int last = SoundLines[0].Last;
  InitializeSoundLines();
  for (const SoundLineRecord& r : SoundLines) {
    EXPECT_EQ(r.Count, 0);
    EXPECT_EQ(r.Kind, 0);
    EXPECT_EQ(r.OneShot, 0);
    for (int32_t c : r.Candidates) EXPECT_EQ(c, 0);
  }
  // As Last is kept, a line that is filled again still knows which slot it played before.
  EXPECT_EQ(SoundLines[0].Last, last);
  EXPECT_TRUE(SoundLineBuffer(0));  // the buffer stays
}

TEST_F(SndLines, BadRequestsAndBadFilesLeaveTheLineSilent) {
  // Lines and slots out of range do nothing; a count never passes 32.
  SetSoundLineSample(1, 0, 5, 0, "birds.odn", 0);
  SetSoundLineSample(1, 0, -1, 0, "birds.odn", 0);
  SetSoundLineSample(1, 0, 0, 32, "birds.odn", 0);
  SetSoundLineSample(1, 0, 0, -1, "birds.odn", 0);
  for (const SoundLineRecord& r : SoundLines) EXPECT_EQ(r.Count, 0);
  // Calls 0 to 31 fill the slots and calls 32 to 39 write slots 0 to 7 again, so 40 requests must
  // end with a count of 32. The entry number i % 3 stays within the three birds.
  for (int i = 0; i < 40; ++i) SetSoundLineSample(i % 3, 0, 0, i % 32, "birds.odn", 0);
  EXPECT_EQ(SoundLines[0].Count, 32);
  EXPECT_TRUE(StartSoundLine(0));
  EXPECT_TRUE(SoundLineBuffer(0));
  for (int line : {-1, 5, 100}) {
    EXPECT_TRUE(StartSoundLine(line));
    StopSoundLine(line);
    EXPECT_EQ(GetSoundLinePosition(line), 0);
    EXPECT_FALSE(SoundLineBuffer(line));
  }
  // A long name keeps 47 bytes.
  SetSoundLineSample(0, 0, 1, 0, std::string(80, 'n'), 0);
  EXPECT_EQ(strnlen(SoundLines[1].Name, sizeof SoundLines[1].Name), 47u);

  // Files: missing, damaged, an entry past the index, an empty entry.
  const std::string& ogg = EncodedTone(0.2, 600, 0.5);
  std::string damaged = ogg;
  // The damage starts at byte 0, so the first page loses its OggS mark, and it then hits each
  // seventh byte.
  for (size_t i = 0; i < damaged.size(); i += 7) damaged[i] = char(damaged[i] ^ 0x5a);
  // Entry 1 has no stream but claims 17640 bytes of PCM, and it is the one case below that gets a
  // buffer, a silent one.
  WriteArchiveFile(Path("snd/bad.odn"), BuildSoundArchive({{damaged, 17640}, {"", 17640}}));
  WriteArchiveFile(Path("bad.pcm"), BuildPcmArchive({"", std::string(3, 'x')}));
  // These 13 bytes cannot hold the 8-byte header and even one 24-byte index record.
  WriteArchiveFile(Path("snd/short.odn"), "0000000000000");
  struct Case {
    const char* name;
    int kind;
    int entry;
  } cases[] = {{"none.odn", 0, 0},  {"bad.odn", 0, 1}, {"bad.odn", 0, 2},   {"bad.odn", 0, 99},
               {"short.odn", 0, 0}, {"none.pcm", 1, 0}, {"bad.pcm", 1, 0}, {"bad.pcm", 1, 1},
               {"bad.pcm", 1, 5},   {"..\\..\\etc\\passwd", 1, 0}};
  StopSoundLine(0);
  for (const Case& c : cases) {
    // The empty Ogg case leaves a buffer on the line, which InitializeSoundLines would carry into
    // the next case.
    StopSoundLine(2);
    InitializeSoundLines();
    SetSoundLineSample(c.entry, 0, 2, 0, c.name, c.kind);
    // Both slots name the same entry, so either pick meets the same bad data, and two candidates
    // keep the line from being used up by one start.
    SetSoundLineSample(c.entry, 0, 2, 1, c.name, c.kind);
    EXPECT_TRUE(StartSoundLine(2)) << c.name << " " << c.entry;
    // Silent: no buffer, or (an empty Ogg entry) a buffer without content.
    const std::vector<int16_t> mix = MixFrames(4410);
    EXPECT_EQ(SideRms(mix, 0), 0.0) << c.name << " " << c.entry;
    const bool empty_ogg = c.kind == 0 && c.entry == 1 && std::string(c.name) == "bad.odn";
    EXPECT_EQ(bool(SoundLineBuffer(2)), empty_ogg) << c.name << " " << c.entry;
    if (empty_ogg) continue;
    EXPECT_EQ(GetSoundLinePosition(2), 0);
    PollSoundLines();
    // The next start tries again.
    EXPECT_TRUE(StartSoundLine(2));
    // Failed starts must not drop candidates, or the line could not be tried again.
    EXPECT_EQ(SoundLines[2].Count, 2);
  }
  // A damaged stream that still gives a buffer plays what it decodes and ends.
  InitializeSoundLines();
  SetSoundLineSample(0, 0, 2, 0, "bad.odn", 0);
  // The result is not checked, since the damaged stream may or may not give a buffer. Either way
  // the line must be empty after the poll.
  StartSoundLine(2);
  MixPastEnd(2);
  PollSoundLines();
  EXPECT_FALSE(SoundLineBuffer(2));
}

// A raw line file and a background-voice archive written byte by byte, and the packer's
// archives of every kind these channels read, through their loaders.
TEST_F(SndLines, HandMadeAndPackedFiles) {
  // The index is an 8-byte header and three 16-byte records, which makes 56 bytes, or 0x38, where
  // the data begins. An entry ends where the next one starts: entry 0 has 8 bytes, entry 1 runs
  // from 0x40 to 0x44, and the third record just marks the end.
  WriteArchiveFile(Path("hand.pcm"), std::string("XXXXXXXX"
                                                 "00000038qqqqqqqq"
                                                 "00000040qqqqqqqq"
                                                 "00000044qqqqqqqq"
                                                 "\x01\x02\x03\x04\x05\x06\x07\x08"
                                                 "\x10\x20\x30\x40",
                                                 68));
  SetSoundLineSample(1, 1, 2, 0, "hand.pcm", 1);
  ASSERT_TRUE(StartSoundLine(2));
  ASSERT_TRUE(SoundLineBuffer(2));
  ASSERT_EQ(SoundLineBuffer(2)->Size(), 4u);
  EXPECT_EQ(std::memcmp(SoundLineBuffer(2)->Lock(nullptr), "\x10\x20\x30\x40", 4), 0);
  SoundLineBuffer(2)->Unlock();
  StopSoundLine(2);

  const std::string& ogg = EncodedTone(0.3, 250, 0.5);
  char index[64];
  // Header, one record and the end record take 8 + 24 + 24 = 56 bytes, so the stream starts at 56.
  // The first eight filler letters after that offset are replaced below by the PCM size.
  std::snprintf(index, sizeof index, "HEADhead%08xrrrrrrrrrrrrrrrr%08x00000000rrrrrrrr", 56u, 56u + unsigned(ogg.size()));
  std::memcpy(index + 16, "0000675c", 8);  // 26460 bytes of PCM
  WriteArchiveFile(Path("snd/hand.odn"), std::string(index, 56) + ogg);
  LoadBgcvFromFile("snd\\hand.odn", 0, 2);
  ASSERT_TRUE(BgcvBuffers[2]);
  ASSERT_EQ(BgcvBuffers[2]->Size(), 26460u + 16);
  // The expected buffer starts as zeros and is 16 bytes longer than the PCM, so the comparison
  // also requires those last bytes to be zero.
  std::vector<uint8_t> src(ogg.begin(), ogg.end()), want(26460 + 16, 0);
  // The decoder needs spare bytes behind the stream, but Init is told the length of the stream
  // alone.
  src.resize(ogg.size() + kOggSpareBytes, 0);
  OggMemoryDecoder d;
  ASSERT_EQ(d.Init(src.data(), uint32_t(ogg.size()), uint32_t(want.size())), 1);
  while (!d.Step(want.data())) {
  }
  d.Clear();
  EXPECT_EQ(std::memcmp(BgcvBuffers[2]->Lock(nullptr), want.data(), want.size()), 0);
  BgcvBuffers[2]->Unlock();

  // Through the packer.
  TempDir src_dir;
  WriteTextFile(src_dir / "system.txt", "title = lines\nresolution = 640x480\n");
  const std::string wind = "tone 0 0.2 0.4 200\n";
  const std::pair<std::string, std::string> sources[] = {
      {"sounds/ogg/snd/calls.odn/0.tone", "tone 0 0.2 0.5 800\n"},
      {"sounds/ogg/snd/calls.odn/1.tone", "tone 0 0.3 0.5 900\n"},
      {"sounds/pcm/wind.pcm/0.tone", wind},
      {"sounds/ogg/murmur/voices.odn/0.tone", "tone 0 0.4 0.5 300\n"},
      {"sounds/ogg/data04.odn/1.tone", "tone 0 0.5 0.5 500\n"},
      {"sounds/ogg/snd/data00.odn/2.tone", "tone 0 0.6 0.5 400\n"},
  };
  for (const auto& [path, text] : sources) WriteTextFile(src_dir / path, text);
  const std::string game = PackFixture(src_dir.path(), Path("packed"));
  // The old guard must go before the new one is made. A plain assignment would construct the new
  // guard first and destroy the old one last, which would undo the move into the packed game.
  cwd_.reset();
  cwd_ = std::make_unique<ScopedWorkingFolder>(game);
  // The Ogg line: both calls at their PCM sizes.
  InitializeSoundLines();
  SetSoundLineSample(0, 0, 0, 0, "calls.odn", 0);
  SetSoundLineSample(1, 0, 0, 1, "calls.odn", 0);
  // The longer call comes first because a fresh pair starts with candidate 1, the 0.3 s tone, and
  // then alternates to candidate 0.
  for (uint32_t bytes : {26460u, 17640u}) {
    ASSERT_TRUE(StartSoundLine(0));
    ASSERT_TRUE(SoundLineBuffer(0));
    EXPECT_EQ(SoundLineBuffer(0)->Size(), bytes + 16);
    const auto* s = reinterpret_cast<const int16_t*>(SoundLineBuffer(0)->Lock(nullptr));
    double sum = 0;
    for (uint32_t i = 0; i < bytes / 2; ++i) sum += double(s[i]) * s[i];
    SoundLineBuffer(0)->Unlock();
    // A sine of amplitude A has a root mean square of A / sqrt(2), here about 11585. The margin of
    // 600 allows for the lossy encoding, and the 16 extra bytes are left out of the sum.
    EXPECT_NEAR(std::sqrt(sum / (bytes / 2)), 0.5 * 32767 / std::sqrt(2.0), 600);
    StopSoundLine(0);
  }
  // The raw line: the synthesised samples byte for byte.
  PcmSound pcm;
  std::string error;
  // Raw sounds are stored without loss, so making the same tone text again in mono must give
  // identical bytes.
  ASSERT_TRUE(SynthesizeTones(wind, 1, &pcm, &error)) << error;
  SetSoundLineSample(0, 0, 3, 0, "wind.pcm", 1);
  ASSERT_TRUE(StartSoundLine(3));
  ASSERT_TRUE(SoundLineBuffer(3));
  ASSERT_EQ(SoundLineBuffer(3)->Size(), pcm.PcmBytes());
  EXPECT_EQ(std::memcmp(SoundLineBuffer(3)->Lock(nullptr), pcm.samples.data(), pcm.PcmBytes()), 0);
  SoundLineBuffer(3)->Unlock();
  // A background voice from an archive at any path, from Snd\data00.odn, and an effect.
  LoadBgcvFromFile("murmur\\voices.odn", 0, 0);
  // The arguments are the entry, the command and the slot: entry 2 of the voice archive goes to
  // slot 1, and the next line puts effect 1 in slot 2.
  BackgroundSoundCommand(2, kBgsLoadVoice, 1);
  BackgroundSoundCommand(1, kBgsLoadEffect, 2);
  // The buffers are inspected only after pending decoding has finished.
  WaitSoundDecoding();
  ASSERT_TRUE(BgcvBuffers[0] && BgcvBuffers[1] && BgseBuffers[2]);
  EXPECT_EQ(BgcvBuffers[0]->Size(), 35280u + 16);
  EXPECT_EQ(BgcvBuffers[1]->Size(), 52920u + 16);
  EXPECT_EQ(BgseBuffers[2]->Size(), 44100u + 16);
}
