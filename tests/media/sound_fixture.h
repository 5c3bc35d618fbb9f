// A small game folder of sound archives and a sound device on the manual mixer.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/test_util.h"
#include "tools/pack/sound_pack.h"

// A tone of `seconds` at `freq` Hz and amplitude `amp` (0..1), mono or stereo.
PcmSound MakeTone(double seconds, double freq, double amp, int channels = 1);
// The Ogg stream of a tone (encoded once per distinct tone in a test run).
const std::string& EncodedTone(double seconds, double freq, double amp, int channels = 1);

// Interleaved stereo mix of the next frames.
std::vector<int16_t> MixFrames(int frames);
// Root mean square of one side (0 left, 1 right) of a stereo mix, frames [from, to).
double SideRms(const std::vector<int16_t>& mix, int side, size_t from = 0, size_t to = SIZE_MAX);

// Writes an archive file, making its folders.
void WriteArchiveFile(const std::string& path, const std::string& bytes);

// The sound fixture game: data05.odn (music), data04.odn (effects), Snd\data00-02.odn
// (fixed voice channels) and snd\data03/data20/data40.odn (numbered voice files):
//   music 0: 0.5 s silence; 1: 2 s 440 Hz at 0.5; 2: 1 s 660 Hz at 0.5
//   effects: 1 0.3 s 880 Hz; 2 1 s 500 Hz; 4, 7, 9, 13 0.2 s tones; 3 a 3.5 s voice-length tone
//   voices: entry 0..7 of each file, 0.4 s 300 Hz at 0.5 (entry 5: 3.5 s, entry 6: 0.9 s)
// The device runs on the manual mixer; settings are the built-in ones.
class SoundFixture : public testing::Test {
 public:
  static void BuildGame(const std::string& dir);

 protected:
  void SetUp() override;
  void TearDown() override;
  std::string Path(const std::string& rel) const { return dir_ / rel; }

  TempDir dir_;
  std::unique_ptr<ScopedWorkingFolder> cwd_;
};

// The sound fixture game with the mix captured to heard.wav on the virtual clock.
class SoundCaptureFixture : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string Path(const std::string& rel) const { return dir_ / rel; }
  // Logic turns of 33 ms up to `until` seconds after start_: the clock, Turn(), the mix.
  void RunUntil(double until);
  virtual void Turn() {}

  TempDir dir_;
  std::unique_ptr<ScopedWorkingFolder> cwd_;
  uint32_t start_ = 0;
};
