// The sound output: one stream of 44.1 kHz 16-bit stereo, and our own mixer of sound
// buffers with the operations the engine needs (lock, play once or looping, stop,
// position, status, volume in hundredths of a decibel, pan).
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

constexpr int kAudioRate = 44100;
// Status bits of SoundBuffer::GetStatus.
constexpr uint32_t kSoundPlaying = 1;
constexpr uint32_t kSoundLooping = 4;
// Volume and pan ranges (hundredths of a decibel).
constexpr int32_t kVolumeMin = -10000;
constexpr int32_t kVolumeMax = 0;
constexpr int32_t kPanLeft = -10000;
constexpr int32_t kPanRight = 10000;
// Sizes a buffer may have, in bytes.
constexpr uint32_t kSoundBufferMinBytes = 4;
constexpr uint32_t kSoundBufferMaxBytes = 0x0FFFFFFF;

// A buffer of 16-bit little-endian PCM at 44.1 kHz, mono or stereo. The engine holds it
// through a shared pointer; the mixer holds only a weak one, so releasing the last
// reference silences it. Writes into a locked buffer while it plays are safe: the memory
// never moves, lives as long as any holder, and StoreSoundBytes writes what the mixer reads.
class SoundBuffer : public std::enable_shared_from_this<SoundBuffer> {
 public:
  SoundBuffer(int channels, uint32_t bytes);
  ~SoundBuffer();
  SoundBuffer(const SoundBuffer&) = delete;
  SoundBuffer& operator=(const SoundBuffer&) = delete;

  int Channels() const { return channels_; }
  uint32_t Size() const { return uint32_t(data_.size()); }

  // The whole buffer for writing; pair with Unlock.
  uint8_t* Lock(uint32_t* bytes);
  void Unlock();
  // Starts from the current position.
  bool Play(bool loop);
  // Stops, keeping the position.
  void Stop();
  void SetPosition(uint32_t byte_offset);
  // The play cursor in bytes (0 after a once-played buffer has ended).
  uint32_t GetPosition() const;
  uint32_t GetStatus() const;
  // False (and nothing changes) outside kVolumeMin..kVolumeMax.
  bool SetVolume(int32_t volume);
  int32_t GetVolume() const;
  // False outside kPanLeft..kPanRight.
  bool SetPan(int32_t pan);
  int32_t GetPan() const;

  // Mixer side (called with the mixer lock held).
  // Adds this buffer's next `frames` stereo frames into `acc`; false when it stopped.
  bool MixInto(int32_t* acc, int frames);

 private:
  void UpdateGains();

  const int channels_;
  std::vector<uint8_t> data_;
  uint32_t position_ = 0;  // bytes, a multiple of the block size
  bool playing_ = false;
  bool looping_ = false;
  int32_t volume_ = 0;
  int32_t pan_ = 0;
  // Gains in 1/65536 units.
  int32_t gain_left_ = 65536;
  int32_t gain_right_ = 65536;
  std::atomic<int> locks_{0};
};
using SoundBufferRef = std::shared_ptr<SoundBuffer>;

// Writes into a buffer that may be playing: whole samples as relaxed atomic stores, the
// way the mixer reads them (`src` holds the bytes as 16-bit samples).
void StoreSoundBytes(uint8_t* dst, const int16_t* src, uint32_t bytes);

// A new silent buffer; null when the size is outside kSoundBufferMinBytes..kSoundBufferMaxBytes
// or the channel count is not 1 or 2.
SoundBufferRef CreateSoundBuffer(int channels, uint32_t bytes);

// Where the mix goes.
enum class AudioOutput {
  Device,   // the SDL audio device (silent, on real time, when none opens)
  Capture,  // no device: RenderAudioToClock renders the mix up to NowMs into the capture file
  Manual,   // no device: the mix advances only through MixAudio (tests)
};
// Chosen before OpenAudioOutput. A capture path selects Capture.
void SetAudioOutput(AudioOutput output);
void SetAudioCaptureFile(const std::string& wav_path);
AudioOutput GetAudioOutput();

// Starts the output. Never fails the program: without a device the mix runs silent.
void OpenAudioOutput();
// Stops the output and finishes the capture file.
void CloseAudioOutput();
bool IsAudioDeviceOpen();

// Mixes the next `frames` frames of every playing buffer into `out` (interleaved
// left/right), advancing them. The device callback, the capture and tests call it.
void MixAudio(int16_t* out, int frames);
// Capture: renders the mix from the output's start up to the current clock time.
void RenderAudioToClock();

// Capture keeps pace with writers: while any hold is taken, RenderAudioToClock waits
// (a decoding thread holds from before it starts until it ends), so a capture does not
// depend on thread timing.
void HoldAudioRender();
void ReleaseAudioRender();

// Frames rendered into the capture so far.
uint64_t CapturedAudioFrames();
