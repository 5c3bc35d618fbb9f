/*
 * Builds tones in memory, packs them into a small game folder and runs the sound engine on it
 * under a virtual clock, so that tests can measure what the mixer gives. Setup writes the
 * archives, enters the folder, resets the engine and then creates the device; teardown stops the
 * lines and the engine before it leaves the folder. The clock, audio output and focus override are
 * global state, so a setup must be matched by its teardown. One fixture has its frames pulled by
 * hand, the other captures the mix as the clock advances.
 */
#include "tests/media/sound_fixture.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <tuple>

#include "core/game_state.h"
#include "core/settings.h"
#include "media/background_sounds.h"
#include "scene/message_sound.h"
#include "scene/message_text.h"
#include "media/sound_device.h"
#include "media/sound_dispatcher.h"
#include "media/sound_lines.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/system.h"
#include "platform/window.h"
#include "script/executor.h"
#include "script/variables.h"
#include "tests/engine_reset.h"

PcmSound MakeTone(double seconds, double freq, double amp, int channels) {
  PcmSound p;
  p.channels = channels;
  const size_t n = size_t(std::lround(seconds * 44100));
  p.samples.resize(n * size_t(channels));
  for (size_t i = 0; i < n; ++i) {
    const int16_t v = int16_t(std::lround(amp * 32767.0 * std::sin(2 * M_PI * freq * double(i) / 44100.0)));
    for (int c = 0; c < channels; ++c) p.samples[i * size_t(channels) + size_t(c)] = v;
  }
  return p;
}

// The cached strings live in map nodes, which later insertions do not move, so a returned
// reference stays valid for the rest of the run. The key compares the doubles exactly.
const std::string& EncodedTone(double seconds, double freq, double amp, int channels) {
  static std::map<std::tuple<double, double, double, int>, std::string> cache;
  auto key = std::make_tuple(seconds, freq, amp, channels);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  std::string ogg;
  EXPECT_TRUE(EncodeOggVorbis(MakeTone(seconds, freq, amp, channels), 0.1f, &ogg));
  return cache[key] = ogg;
}

std::vector<int16_t> MixFrames(int frames) {
  std::vector<int16_t> out(size_t(frames) * 2);
  MixAudio(out.data(), frames);
  return out;
}

// The range counts frames, not samples. The default end of SIZE_MAX is cut to the length of the
// mix, and an empty range gives 0 instead of dividing by zero.
double SideRms(const std::vector<int16_t>& mix, int side, size_t from, size_t to) {
  to = std::min(to, mix.size() / 2);
  if (to <= from) return 0;
  double sum = 0;
  for (size_t i = from; i < to; ++i) {
    const double v = mix[2 * i + size_t(side)];
    sum += v * v;
  }
  return std::sqrt(sum / double(to - from));
}

void WriteArchiveFile(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), std::streamsize(bytes.size()));
}

namespace {
SoundArchiveSource Entry(double seconds, double freq, double amp, int channels = 1) {
  SoundArchiveSource s;
  s.ogg = EncodedTone(seconds, freq, amp, channels);
  // PCM bytes are frames times channels times 2: 0.2 s in mono is 8820 frames and so 17640 bytes.
  s.pcm_size = uint32_t(std::lround(seconds * 44100)) * uint32_t(channels) * 2;
  return s;
}
}  // namespace

void SoundFixture::BuildGame(const std::string& dir) {
  WriteArchiveFile(dir + "/data05.odn",
                   BuildSoundArchive({Entry(0.5, 440, 0.0, 2), Entry(2.0, 440, 0.5, 2), Entry(1.0, 660, 0.5, 2)}));
  // Entries not replaced below keep this short tone, so each index from 0 to 13 has a stream.
  std::vector<SoundArchiveSource> effects(14, Entry(0.2, 1200, 0.3));
  effects[1] = Entry(0.3, 880, 0.5);
  effects[2] = Entry(1.0, 500, 0.5);
  effects[3] = Entry(3.5, 400, 0.5);
  WriteArchiveFile(dir + "/data04.odn", BuildSoundArchive(effects));
  std::vector<SoundArchiveSource> voices(8, Entry(0.4, 300, 0.5));
  voices[5] = Entry(3.5, 300, 0.5);
  voices[6] = Entry(0.9, 300, 0.5);
  const std::string archive = BuildSoundArchive(voices);
  for (const char* name : {"Snd/data00.odn", "Snd/data01.odn", "Snd/data02.odn", "snd/data03.odn",
                           "snd/data20.odn", "snd/data40.odn"})
    WriteArchiveFile(dir + "/" + name, archive);
}

namespace {
// The fixture game in the working folder and the engine at rest on the virtual clock,
// with the sound going to `output`.
void StartSoundEngine(const std::string& dir, std::unique_ptr<ScopedWorkingFolder>* cwd, AudioOutput output) {
  SoundFixture::BuildGame(dir);
  *cwd = std::make_unique<ScopedWorkingFolder>(dir);
  UseVirtualClock(true);
  if (output == AudioOutput::Capture) SetAudioCaptureFile(dir + "/heard.wav");
  else SetAudioOutput(output);
  SetMessageBoxMode(MessageBoxMode::Record);
  SetFocusOverride(1);
  ResetEngineForTest();
  ApplyBuiltInSettings();
}

void StopSoundEngine(std::unique_ptr<ScopedWorkingFolder>* cwd) {
  for (int line = 0; line < kSoundLineCount; ++line) StopSoundLine(line);
  ShutdownSound();
  SetAudioCaptureFile("");
  SetAudioOutput(AudioOutput::Device);
  SetFocusOverride(-1);
  ResetEngineForTest();
  // The working folder is left during teardown, before the fixture's members, the temporary folder
  // among them, are destroyed.
  cwd->reset();
  UseVirtualClock(false);
}
}  // namespace

void SoundFixture::SetUp() {
  StartSoundEngine(dir_.path(), &cwd_, AudioOutput::Manual);
  GameMode = kModeStory;
  ASSERT_TRUE(CreateSoundDevice());
}

void SoundFixture::TearDown() { StopSoundEngine(&cwd_); }

void SoundCaptureFixture::SetUp() {
  StartSoundEngine(dir_.path(), &cwd_, AudioOutput::Capture);
  ASSERT_TRUE(CreateSoundDevice());
  start_ = NowMs();
}

void SoundCaptureFixture::TearDown() { StopSoundEngine(&cwd_); }

void SoundCaptureFixture::RunUntil(double until) {
  // The time is checked before a turn, so the last one may overshoot: with a Turn() that leaves
  // the clock alone, 0.1 s from a fresh start runs turns at 33, 66, 99 and 132 ms. Time counts
  // from start_, so a later call with a larger value carries on.
  while (double(NowMs() - start_) < until * 1000) {
    AdvanceVirtualClock(33);
    Turn();
    RenderAudioToClock();
  }
}
