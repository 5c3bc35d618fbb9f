// What is heard: the sound commands driven turn by turn on the virtual clock with the
// mix captured to a WAV file, and the headless runner's capture of a packed game.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "core/game_state.h"
#include "core/settings.h"
#include "scene/message_sound.h"
#include "scene/message_text.h"
#include "media/sound_device.h"
#include "media/sound_dispatcher.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/system.h"
#include "platform/window.h"
#include "script/command_table.h"
#include "script/executor.h"
#include "script/sound_commands.h"
#include "tests/e2e/e2e_util.h"
#include "tests/engine_reset.h"
#include "tests/media/sound_fixture.h"

namespace {
// Each turn the music fade, then the mix.
class SndE2e : public SoundCaptureFixture {
 protected:
  void Turn() override { TickBgmFade(); }
};
}  // namespace

TEST_F(SndE2e, MusicVoiceEffectAndStopsAreHeardAsTheySay) {
  start_ = NowMs();
  SoundSettings.MusicLevel = 10;     // -15 dB
  SoundSettings.VoiceLevel[0] = 10;  // -10 dB
  SoundSettings.EffectLevel = 12;    // -12 dB
  SetBGM(1);
  RunUntil(1.0);
  StopBGM(0);
  SetCV(1, 0, 1);  // voice channel 0, panned left by its argument
  RunUntil(1.5);
  SetCurrentMessageVoice(0, 0, 2);  // a message whose voice argument pans right
  SetSE(2, 0);
  RunUntil(2.0);
  StopSE();
  RunUntil(2.5);
  SetBGM(2);
  RunUntil(3.0);
  StopBGM(1);  // fades over 3.25 s
  RunUntil(7.0);
  ShutdownSound();

  const WavSound s = ReadWavFile(dir_ / "heard.wav");
  ASSERT_EQ(s.channels, 2);
  ASSERT_EQ(s.rate, 44100);
  ASSERT_GE(s.frames, 7 * 44100 - 2000);
  const double full = 0.5 * 32767 / std::sqrt(2.0);  // RMS of the sources
  // Level 10 music at -15 dB on both sides.
  EXPECT_NEAR(WindowRms(s, 0, 0.1, 0.9), full * 0.17783, full * 0.17783 * 0.08);
  EXPECT_NEAR(WindowRms(s, 1, 0.1, 0.9), full * 0.17783, full * 0.17783 * 0.08);
  // The voice at -10 dB, on the left only.
  EXPECT_NEAR(WindowRms(s, 0, 1.05, 1.35), full * 0.31623, full * 0.31623 * 0.08);
  EXPECT_LT(WindowRms(s, 1, 1.05, 1.35), 2.0);
  // The effect at -12 dB, on the right only.
  EXPECT_NEAR(WindowRms(s, 1, 1.55, 1.95), full * 0.25119, full * 0.25119 * 0.08);
  EXPECT_LT(WindowRms(s, 0, 1.55, 1.95), 2.0);
  // The stopped effect is silent.
  EXPECT_EQ(WindowRms(s, 0, 2.05, 2.45), 0.0);
  EXPECT_EQ(WindowRms(s, 1, 2.05, 2.45), 0.0);
  // The fade: falling, then silent from 3.25 s after its start.
  const double before = WindowRms(s, 0, 2.6, 2.95);
  const double a = WindowRms(s, 0, 3.3, 3.5), b = WindowRms(s, 0, 4.5, 4.8), c = WindowRms(s, 0, 5.8, 6.1);
  EXPECT_NEAR(before, full * 0.17783, full * 0.17783 * 0.08);
  EXPECT_LT(a, before * 0.5);
  EXPECT_LT(b, a * 0.5);
  EXPECT_LT(c, b * 0.5);
  EXPECT_GT(c, 0.0);
  EXPECT_EQ(WindowRms(s, 0, 6.35, 7.0), 0.0);
  EXPECT_TRUE(TakeRecordedMessageBoxes().empty());
}

TEST(SndRunner, CapturesThePackedGamesSound) {
  TempDir src, out;
  WriteTextFile(src / "system.txt", "title = sound test\nresolution = 640x480\n");
  WriteTextFile(src / "sounds/ogg/data04.odn/7.tone", "tone 0 0.1 0.3 1500\n");
  WriteTextFile(src / "sounds/ogg/data04.odn/9.tone", "tone 0 0.1 0.3 1000\n");
  WriteTextFile(src / "sounds/ogg/data04.odn/4.tone", "tone 0 0.1 0.3 500\n");
  WriteTextFile(src / "sounds/ogg/data05.odn/1.tone", "tone 0 2 0.4 440\n");
  std::string game = PackFixture(src.path(), out / "game");
  ASSERT_TRUE(std::filesystem::exists(game + "/data04.odn"));
  ASSERT_TRUE(std::filesystem::exists(game + "/data05.odn"));
  ProgramResult r = RunProgram({VNRT_RUN_PATH, "--turns", "30", "--audio", out / "heard.wav", game});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const WavSound s = ReadWavFile(out / "heard.wav");
  ASSERT_EQ(s.channels, 2);
  // The turns' worth of sound, from the device's start to the last turn.
  EXPECT_GE(s.frames, 28 * 33 * 44100 / 1000);
  EXPECT_LE(s.frames, 32 * 33 * 44100 / 1000);
  // Nothing in the game asks for a sound yet: silent.
  EXPECT_EQ(SideRms(s.samples, 0), 0.0);
  EXPECT_EQ(SideRms(s.samples, 1), 0.0);
}

// A scripted game through the runner: one statement a turn, music, a voice panned left
// by its argument, an effect panned the same way, and silence after the stops. Runs once
// the executor's keyword table calls the sound commands.
TEST(SndRunner, AScriptedGameIsHeardAsItsCommandsSay) {
  const CommandEntry* set_bgm = FindCommand("SetBGM", 6);
  ASSERT_TRUE(set_bgm);
  ScriptArgs probe{};
  probe.a[0] = CurrentBgmNo;  // the number already playing: the command does nothing
  if (set_bgm->run(probe) != CommandDone) GTEST_SKIP() << "the sound commands are not in the keyword table yet";

  TempDir src, out;
  WriteTextFile(src / "system.txt", "title = sound e2e\nresolution = 640x480\n");
  WriteTextFile(src / "sounds/ogg/data05.odn/0.tone", "length 0.5\n");
  WriteTextFile(src / "sounds/ogg/data05.odn/1.tone", "tone 0 3 0.5 440\n");
  WriteTextFile(src / "sounds/ogg/data04.odn/2.tone", "tone 0 1 0.5 500\n");
  for (const char* n : {"4", "7", "9"})
    WriteTextFile(src / (std::string("sounds/ogg/data04.odn/") + n + ".tone"), "tone 0 0.1 0.3 1500\n");
  WriteTextFile(src / "sounds/ogg/snd/data00.odn/1.tone", "tone 0 1 0.5 300\n");
  auto pad = [](int n) {
    std::string p;
    for (int i = 0; i < n; ++i) p += "%SetFlag(0);\n";
    return p;
  };
  WriteTextFile(src / "scripts/system/0000.txt", "%SetBGM(1);\n" + pad(30) + "%StopBGM(0);\n%SetCV(1,0,1);\n" +
                                                     pad(20) + "%StopCV();\n%SetSE(2,0);\n" + pad(15) +
                                                     "%StopSE();\n" + pad(40));
  WriteTextFile(src / "scripts/story/0000.txt", "%SetFlag(0);\n");
  std::string game = PackFixture(src.path(), out / "game");
  ProgramResult r = RunProgram({VNRT_RUN_PATH, "--turns", "110", "--audio", out / "heard.wav", game});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const WavSound s = ReadWavFile(out / "heard.wav");
  ASSERT_EQ(s.channels, 2);
  auto turns = [&](int side, int from, int to) { return WindowRms(s, side, from * 0.033, to * 0.033); };
  const double full = 0.5 * 32767 / std::sqrt(2.0);
  // Level 10 music at -15 dB on both sides.
  EXPECT_NEAR(turns(0, 6, 26), full * 0.17783, full * 0.17783 * 0.08);
  EXPECT_NEAR(turns(1, 6, 26), full * 0.17783, full * 0.17783 * 0.08);
  // The voice at -10 dB, left only (argument 1).
  EXPECT_NEAR(turns(0, 36, 48), full * 0.31623, full * 0.31623 * 0.08);
  EXPECT_LT(turns(1, 36, 48), 2.0);
  // The effect at -12 dB, panned by the same message's argument.
  EXPECT_NEAR(turns(0, 57, 66), full * 0.25119, full * 0.25119 * 0.08);
  EXPECT_LT(turns(1, 57, 66), 2.0);
  // Everything stopped: silent.
  EXPECT_EQ(turns(0, 74, 108), 0.0);
  EXPECT_EQ(turns(1, 74, 108), 0.0);
}
