// What is heard of the sound lines and the background sounds: the mix captured on the
// virtual clock, turn by turn and through the headless runner on packed games.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "core/game_state.h"
#include "core/settings.h"
#include "media/sound_device.h"
#include "media/sound_lines.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/random.h"
#include "platform/system.h"
#include "platform/window.h"
#include "script/command_table.h"
#include "tests/e2e/e2e_util.h"
#include "tests/engine_reset.h"
#include "tests/media/sound_fixture.h"
#include "tests/test_util.h"

namespace {
const double kFull = 0.5 * 32767 / std::sqrt(2.0);  // RMS of a source at half scale

// The tones heard one after another on the left side from `from` seconds on: per 20 ms
// block its frequency from the zero crossings (blocks below `floor` RMS are gaps), runs
// of one frequency joined. Each tone with the time it starts.
struct Tone {
  int hz;
  double start, end;
};
std::vector<Tone> ToneSequence(const WavSound& s, double from, double to, double floor = 200) {
  std::vector<Tone> tones;
  const size_t block = 882;
  const size_t frames = s.samples.size() / 2;
  for (size_t b = size_t(from * 44100); b + block <= std::min(frames, size_t(to * 44100)); b += block) {
    const double t = double(b) / 44100;
    if (WindowRms(s, 0, t, t + 0.02) < floor) continue;
    int crossings = 0;
    for (size_t i = b + 1; i < b + block; ++i)
      if ((s.samples[2 * i] >= 0) != (s.samples[2 * (i - 1)] >= 0)) ++crossings;
    const int hz = int(std::lround(crossings * 25 / 100.0)) * 100;  // to the nearest 100 Hz
    if (!tones.empty() && tones.back().hz == hz && t - tones.back().end < 0.05) {
      tones.back().end = t + 0.02;
      continue;
    }
    tones.push_back({hz, t, t + 0.02});
  }
  // Blocks across a change of tone give stray short runs.
  std::vector<Tone> out;
  for (const Tone& x : tones)
    if (x.end - x.start >= 0.05) {
      if (!out.empty() && out.back().hz == x.hz) out.back().end = x.end;
      else out.push_back(x);
    }
  return out;
}

std::string Pad(int n) {
  std::string p;
  for (int i = 0; i < n; ++i) p += "%SetFlag(0);\n";
  return p;
}

// A game source folder: the system effects and `extra` sound sources (path, tone text).
void WriteGame(const TempDir& src, const std::string& title, const std::string& script,
               const std::vector<std::pair<std::string, std::string>>& sounds) {
  WriteTextFile(src / "system.txt", "title = " + title + "\nresolution = 640x480\n");
  for (const char* n : {"4", "7", "9"})
    WriteTextFile(src / (std::string("sounds/ogg/data04.odn/") + n + ".tone"), "length 0.1\n");
  for (const auto& [path, text] : sounds) WriteTextFile(src / path, text);
  WriteTextFile(src / "scripts/system/0000.txt", script);
  WriteTextFile(src / "scripts/story/0000.txt", "%SetFlag(0);\n");
}

// The movie-script commands call the sound lines once they are built; until then the
// runner tests of the lines have nothing to hear. Their argument order is that of the
// call: entry, one-shot, line, kind (non-zero: raw PCM), slot, file.
bool LineCommandsCallTheLines() {
  const CommandEntry* set_sound = FindCommand("MovieScript_SetSound", 20);
  if (!set_sound) return false;
  ScriptArgs probe{};
  probe.a[0] = 7;
  probe.a[2] = 1;
  probe.a[4] = 2;
  std::snprintf(probe.s[0], sizeof probe.s[0], "x");
  InitializeSoundLines();
  set_sound->run(probe);
  bool any = false;
  for (const SoundLineRecord& r : SoundLines) any = any || r.Count != 0;
  const bool as_called = SoundLines[1].Count == 1 && SoundLines[1].Candidates[2] == 7;
  InitializeSoundLines();
  EXPECT_TRUE(!any || as_called) << "MovieScript_SetSound passes its arguments in another order";
  return any;
}

// Each turn the lines polled, then the mix; a pair of 0.3 s calls and a raw wind sample.
class SndLinesE2e : public SoundCaptureFixture {
 protected:
  void SetUp() override {
    SoundCaptureFixture::SetUp();
    WriteArchiveFile(Path("snd/pair.odn"), BuildSoundArchive({{EncodedTone(0.3, 500, 0.5), 26460},
                                                             {EncodedTone(0.3, 1000, 0.5), 26460}}));
    const PcmSound wind = MakeTone(0.25, 300, 0.5);
    WriteArchiveFile(Path("wind.pcm"),
                     BuildPcmArchive({std::string(reinterpret_cast<const char*>(wind.samples.data()),
                                                  wind.samples.size() * 2)}));
  }
  void Turn() override { PollSoundLines(); }
};
}  // namespace

TEST_F(SndLinesE2e, APairAlternatesAndALoopSoundsUntilItsStop) {
  SoundSettings.EffectLevel = 12;
  SetSoundLineSample(0, 0, 0, 0, "pair.odn", 0);
  SetSoundLineSample(1, 0, 0, 1, "pair.odn", 0);
  ASSERT_TRUE(StartSoundLine(0));
  RunUntil(2.0);
  StopSoundLine(0);
  SetSoundLineSample(0, 0, 2, 0, "wind.pcm", 1);
  ASSERT_TRUE(StartSoundLine(2));
  RunUntil(3.5);
  StopSoundLine(2);
  RunUntil(4.0);
  ShutdownSound();

  const WavSound s = ReadWavFile(dir_ / "heard.wav");
  ASSERT_EQ(s.channels, 2);
  // 1000 Hz (candidate 1 first), 500, 1000, 500 …, each 0.3 s at -8 dB, a turn apart at most.
  const std::vector<Tone> tones = ToneSequence(s, 0, 2.0);
  ASSERT_GE(tones.size(), 5u);
  for (size_t i = 0; i < tones.size(); ++i) {
    EXPECT_EQ(tones[i].hz, i % 2 == 0 ? 1000 : 500) << i;
    if (i + 1 < tones.size()) {
      EXPECT_NEAR(tones[i].end - tones[i].start, 0.3, 0.045) << i;
      EXPECT_LT(tones[i + 1].start - tones[i].end, 0.045) << i;
    }
  }
  EXPECT_NEAR(WindowRms(s, 0, 0.05, 0.25), kFull * 0.39811, kFull * 0.39811 * 0.08);
  // The raw line loops for 1.5 s at -12 dB (its sample lasts 0.25 s), then silence.
  for (double t = 2.05; t < 3.4; t += 0.25)
    EXPECT_NEAR(WindowRms(s, 1, t, t + 0.1), kFull * 0.25119, kFull * 0.25119 * 0.1) << t;
  EXPECT_EQ(WindowRms(s, 0, 3.55, 4.0), 0.0);
}

TEST(SndLinesRunner, BackgroundEffectAndVoiceLoopUntilTheirStops) {
  TempDir src, out;
  const std::string script = "%LoadBGSE(1,2);\n%SetBGSE(2);\n" + Pad(40) + "%StopBGSE(2);\n" + Pad(15) +
                             "%LoadBGCV(0,1,\"snd\\murmur.odn\");\n%SetBGCV(1);\n" + Pad(40) +
                             "%StopBGCVAll();\n" + Pad(20);
  WriteGame(src, "bgs e2e", script,
            {{"sounds/ogg/data04.odn/1.tone", "tone 0 0.4 0.5 500\n"},
             {"sounds/ogg/snd/murmur.odn/0.tone", "tone 0 0.3 0.5 300\n"}});
  const std::string game = PackFixture(src.path(), out / "game");
  ProgramResult r = RunProgram({VNRT_RUN_PATH, "--turns", "130", "--audio", out / "heard.wav", game});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const WavSound s = ReadWavFile(out / "heard.wav");
  ASSERT_EQ(s.channels, 2);
  auto turns = [&](int side, int from, int to) { return WindowRms(s, side, from * 0.033, to * 0.033); };
  // The effect loops (0.4 s a pass) at -12 dB for level 12 on both sides, then stops.
  for (int side : {0, 1}) {
    EXPECT_NEAR(turns(side, 4, 40), kFull * 0.25119, kFull * 0.25119 * 0.08) << side;
    EXPECT_EQ(turns(side, 46, 56), 0.0);
    // The voice loops (0.3 s a pass) at its play volume, -12 dB, then stops.
    EXPECT_NEAR(turns(side, 62, 98), kFull * 0.25119, kFull * 0.25119 * 0.08) << side;
    EXPECT_EQ(turns(side, 104, 128), 0.0);
  }
  const std::vector<Tone> tones = ToneSequence(s, 0, 130 * 0.033);
  ASSERT_EQ(tones.size(), 2u);
  EXPECT_EQ(tones[0].hz, 500);
  EXPECT_EQ(tones[1].hz, 300);
}

TEST(SndLinesRunner, LinesPickLoopAndHoldTheScriptThroughTheMovieScript) {
  if (!LineCommandsCallTheLines()) GTEST_SKIP() << "the movie-script commands do not call the sound lines yet";
  TempDir src, out;
  // Line 0: two candidates; line 2: a looping raw line; then line 1, one candidate of
  // 0.8 s that the script waits for before its effect and its unlock.
  const std::string script =
      "%StartTempMovie();\n%InitializeLine();\n"
      "%MovieScript_SetSound(0,0,0,0,0,\"pair.odn\");\n%MovieScript_SetSound(1,0,0,0,1,\"pair.odn\");\n"
      "%InitializeLineEnd();\n%LineStart(0);\n%RandScriptState(0,0,0,0);\n" +
      Pad(60) +
      "%MovieScript_StopALL();\n%InitializeLine();\n%MovieScript_SetSound(0,0,2,1,0,\"wind.pcm\");\n"
      "%InitializeLineEnd();\n%LineStart(2);\n" +
      Pad(40) + "%MovieScript_StopALL();\n" + Pad(15) +
      "%InitializeLine();\n%MovieScript_SetSound(0,0,1,0,0,\"call.odn\");\n%InitializeLineEnd();\n"
      "%LineStart(1);\n%MovieScript_SetWait(1,0);\n%SetSE(2,0);\n%SetOmake(0,5);\n" +
      Pad(40) + "%Game_END(1);\n";
  WriteGame(src, "Line", script,
            {{"sounds/ogg/snd/pair.odn/0.tone", "tone 0 0.3 0.5 500\n"},
             {"sounds/ogg/snd/pair.odn/1.tone", "tone 0 0.3 0.5 1000\n"},
             {"sounds/ogg/snd/call.odn/0.tone", "tone 0 0.8 0.5 700\n"},
             {"sounds/pcm/wind.pcm/0.tone", "tone 0 0.25 0.5 300\n"},
             {"sounds/ogg/data04.odn/2.tone", "tone 0 0.3 0.5 1500\n"}});
  const std::string game = PackFixture(src.path(), out / "game");
  ProgramResult r = RunProgram({VNRT_RUN_PATH, "--turns", "400", "--audio", out / "heard.wav", game});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("vnrt-run: game ended after"), std::string::npos) << r.out;
  const WavSound s = ReadWavFile(out / "heard.wav");
  ASSERT_EQ(s.channels, 2);
  const std::vector<Tone> tones = ToneSequence(s, 0, double(s.frames) / 44100);
  // The pair alternates from candidate 1; the raw line; the call; the effect after it.
  ASSERT_GE(tones.size(), 7u);
  size_t i = 0;
  for (; i < tones.size() && tones[i].hz != 300; ++i) EXPECT_EQ(tones[i].hz, i % 2 == 0 ? 1000 : 500) << i;
  ASSERT_GE(i, 4u);
  ASSERT_EQ(tones.size(), i + 3);
  const Tone& wind = tones[i];
  const Tone& call = tones[i + 1];
  const Tone& effect = tones[i + 2];
  // The raw line loops across the 40 turns until the stop, then silence.
  EXPECT_GT(wind.end - wind.start, 40 * 0.033 - 0.1);
  EXPECT_EQ(WindowRms(s, 0, wind.end + 0.05, call.start - 0.05), 0.0);
  EXPECT_EQ(call.hz, 700);
  EXPECT_NEAR(call.end - call.start, 0.8, 0.045);
  // The next statement ran only once the line had fallen silent, within two turns.
  EXPECT_EQ(effect.hz, 1500);
  EXPECT_GE(effect.start, call.end - 0.01);
  EXPECT_LT(effect.start - call.end, 0.07);
  std::vector<uint8_t> flags;
  {
    ScopedWorkingFolder cwd(game);
    ASSERT_TRUE(ReadWholeFile("data/Flag.odn", &flags));
  }
  ASSERT_EQ(flags.size(), 65920u);
  // Unlock entry 5 of bank 0, keyed with the title's fourth byte.
  EXPECT_EQ((uint8_t(flags[65536] ^ uint8_t('e')) >> 5) & 1, 1);
}
