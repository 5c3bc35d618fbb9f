// The mixer of sound buffers and the capture file.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <thread>

#include "platform/audio.h"
#include "platform/clock.h"
#include "tests/test_util.h"

namespace {
// Manual output means that only the tests' own MixAudio calls move the buffers on, which makes
// exact samples and positions predictable. The output kind is chosen before opening and put back
// after closing.
class SndMixer : public testing::Test {
 protected:
  void SetUp() override {
    SetAudioOutput(AudioOutput::Manual);
    OpenAudioOutput();
  }
  void TearDown() override {
    CloseAudioOutput();
    SetAudioOutput(AudioOutput::Device);
  }
};

// Fills a 16-bit buffer with one value per channel, so that any output sample shows the gain
// directly. The size is in bytes: frames x channels x 2. For mono the right value is ignored.
SoundBufferRef Constant(int channels, uint32_t frames, int16_t left, int16_t right = 0) {
  SoundBufferRef b = CreateSoundBuffer(channels, frames * uint32_t(channels) * 2);
  uint32_t size = 0;
  auto* p = reinterpret_cast<int16_t*>(b->Lock(&size));
  for (uint32_t i = 0; i < frames; ++i) {
    p[i * uint32_t(channels)] = left;
    if (channels == 2) p[i * 2 + 1] = right;
  }
  b->Unlock();
  return b;
}

// The result is interleaved stereo: frame n has its left sample at 2n and its right at 2n + 1.
std::vector<int16_t> Mix(int frames) {
  std::vector<int16_t> out(size_t(frames) * 2);
  MixAudio(out.data(), frames);
  return out;
}
}  // namespace

// The gain is 10^(value / 2000), so -1500 gives 10^-0.75 = 0.17783. Pan only lowers the far side:
// +600 takes 6 dB off the left and leaves the right at full level.
TEST_F(SndMixer, VolumeAndPanInHundredthsOfADecibel) {
  struct Case {
    int32_t volume, pan;
    double left, right;  // expected gains
  } cases[] = {
      {0, 0, 1.0, 1.0},
      {-1500, 0, 0.17783, 0.17783},     // -15 dB
      {-600, 0, 0.50119, 0.50119},      // -6 dB
      {0, -10000, 1.0, 0.0},            // full left
      {0, 10000, 0.0, 1.0},             // full right
      {0, 600, 0.50119, 1.0},           // 6 dB off the left
      {-10000, 0, 0.0, 0.0},            // silent
  };
  for (const auto& c : cases) {
    SoundBufferRef b = Constant(1, 1000, 20000);
    ASSERT_TRUE(b->SetVolume(c.volume));
    ASSERT_TRUE(b->SetPan(c.pan));
    ASSERT_TRUE(b->Play(false));
    auto out = Mix(100);
    EXPECT_NEAR(out[0], 20000 * c.left, 2.0) << c.volume << " " << c.pan;
    EXPECT_NEAR(out[1], 20000 * c.right, 2.0) << c.volume << " " << c.pan;
    b->Stop();
  }
}

TEST_F(SndMixer, RefusesOutOfRangeValuesAndSizes) {
  SoundBufferRef b = Constant(1, 100, 1);
  // A valid value goes in first, so that the later check shows refused calls leave it alone.
  ASSERT_TRUE(b->SetVolume(-500));
  EXPECT_FALSE(b->SetVolume(1));
  EXPECT_FALSE(b->SetVolume(-10001));
  EXPECT_EQ(b->GetVolume(), -500);
  EXPECT_FALSE(b->SetPan(10001));
  EXPECT_FALSE(b->SetPan(-10001));
  // A single mono frame is too small, three channels are not supported, and one byte over the
  // maximum is too large.
  EXPECT_EQ(CreateSoundBuffer(1, 2), nullptr);
  EXPECT_EQ(CreateSoundBuffer(3, 100), nullptr);
  EXPECT_EQ(CreateSoundBuffer(1, kSoundBufferMaxBytes + 1), nullptr);
}

TEST_F(SndMixer, OncePlayedEndsAtZeroAndLoopsWrap) {
  SoundBufferRef once = Constant(1, 100, 1000);
  SoundBufferRef loop = Constant(2, 30, 500, -500);
  once->Play(false);
  loop->Play(true);
  EXPECT_EQ(once->GetStatus(), kSoundPlaying);
  EXPECT_EQ(loop->GetStatus(), kSoundPlaying | kSoundLooping);
  auto out = Mix(60);
  // The mono buffer goes to both sides at full level: 1000 + 500 on the left, 1000 - 500 on the
  // right.
  EXPECT_EQ(out[0], 1500);
  EXPECT_EQ(out[1], 500);
  // Positions are in bytes: 60 mono frames of 2 bytes.
  EXPECT_EQ(once->GetPosition(), 120u);
  EXPECT_EQ(loop->GetPosition(), 0u);  // 60 frames = two rounds of 30
  out = Mix(60);
  // This block starts at frame 60, so its frame 39 is frame 99, the last of the once-played
  // buffer.
  EXPECT_EQ(out[2 * 39], 1500);
  EXPECT_EQ(out[2 * 40], 500);  // the once buffer ended after 100 frames
  EXPECT_EQ(once->GetStatus(), 0u);
  EXPECT_EQ(once->GetPosition(), 0u);
  EXPECT_EQ(loop->GetStatus(), kSoundPlaying | kSoundLooping);
}

TEST_F(SndMixer, StopKeepsThePositionAndReleaseSilences) {
  SoundBufferRef b = Constant(1, 1000, 1000);
  b->Play(false);
  Mix(10);
  b->Stop();
  EXPECT_EQ(b->GetPosition(), 20u);
  // A stopped buffer adds nothing, and the 10 frames mixed here do not move its position.
  EXPECT_EQ(Mix(10)[0], 0);
  b->Play(false);
  b->Play(false);  // twice: still mixed once
  // Play resumes from byte 20. If the second Play had added another voice, the sample would be
  // 2000.
  EXPECT_EQ(Mix(10)[0], 1000);
  EXPECT_EQ(b->GetPosition(), 40u);
  b->SetPosition(1001);  // rounded down to a sample
  EXPECT_EQ(b->GetPosition(), 1000u);
  b->SetPosition(5000);  // past the end: the start
  EXPECT_EQ(b->GetPosition(), 0u);
  b.reset();  // released while playing: silent
  EXPECT_EQ(Mix(10)[0], 0);
}

TEST_F(SndMixer, WritesWhilePlayingAreSafe) {
  SoundBufferRef b = CreateSoundBuffer(1, 44100 * 2);
  b->Play(true);
  // The lambda copies the reference, so the writer thread holds the buffer by itself.
  std::thread writer([b] {
    uint8_t* p = b->Lock(nullptr);
    std::vector<int16_t> block(1024);
    for (int round = 0; round < 20; ++round) {
      std::fill(block.begin(), block.end(), int16_t(round * 100));
      // The condition admits whole blocks only: 43 x 2048 = 88064 of the 88200 bytes, and the tail
      // stays unwritten. StoreSoundBytes does the copying because the mixer may read the same
      // bytes at that moment.
      for (uint32_t i = 0; i + 2048 <= b->Size(); i += 2048) StoreSoundBytes(p + i, block.data(), 2048);
    }
    b->Unlock();
  });
  // No sample is checked, as thread timing decides which round is heard. The test only requires
  // that mixing and writing overlap and both finish.
  for (int i = 0; i < 50; ++i) Mix(512);
  writer.join();
  SUCCEED();
}

TEST(SndCapture, RendersTheMixUpToTheClockIntoAWavFile) {
  TempDir dir;
  // Virtual time must be on before the output opens, since the number of captured frames follows
  // the clock.
  UseVirtualClock(true);
  SetAudioCaptureFile(dir / "out.wav");
  OpenAudioOutput();
  SoundBufferRef b = Constant(1, 44100, 8000);
  b->Play(false);
  AdvanceVirtualClock(500);
  RenderAudioToClock();
  // 500 ms at 44100 frames a second.
  EXPECT_EQ(CapturedAudioFrames(), 22050u);
  AdvanceVirtualClock(1000);
  // Closing also renders what the clock has passed since the last call, giving 1500 ms in all, or
  // 66150 frames.
  CloseAudioOutput();
  SetAudioCaptureFile("");
  SetAudioOutput(AudioOutput::Device);
  UseVirtualClock(false);
  SF_INFO info{};
  SNDFILE* f = sf_open((dir / "out.wav").c_str(), SFM_READ, &info);
  ASSERT_TRUE(f);
  EXPECT_EQ(info.samplerate, 44100);
  EXPECT_EQ(info.channels, 2);
  EXPECT_EQ(info.frames, 66150);
  std::vector<int16_t> s(size_t(info.frames) * 2);
  sf_readf_short(f, s.data(), info.frames);
  sf_close(f);
  EXPECT_EQ(s[0], 8000);
  // Frame 44099 is the buffer's last, read on the right side; from frame 44100 on the capture
  // continues as silence.
  EXPECT_EQ(s[2 * 44099 + 1], 8000);
  EXPECT_EQ(s[2 * 44100], 0);
}
