/*
 * Mixes the playing sound buffers into 16-bit stereo and drives that mix from one of several
 * outputs. Play lists a buffer in g_playing; MixAudio then pulls frames from the listed buffers
 * through MixInto, which advances their positions and drops those that end. MixAudio is called by
 * the SDL callback, by a silent timing thread when no device is used, by RenderAudioToClock for a
 * capture, or directly in Manual mode. One mutex covers the list and the play state, while sample
 * data is shared without it through relaxed atomic accesses. The output is chosen before
 * OpenAudioOutput, and CloseAudioOutput undoes what was opened.
 */
#include "platform/audio.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "platform/clock.h"
#include "platform/wav_sink.h"

namespace {
// Guards the list of playing buffers and every buffer's play state.
std::mutex g_mix_mutex;
// Weak, so that being listed does not keep a released buffer alive.
std::vector<std::weak_ptr<SoundBuffer>> g_playing;
// Strong references for the length of one mix; kept between mixes, like g_acc, to reuse their
// memory.
std::vector<SoundBufferRef> g_mix_scratch;
std::vector<int32_t> g_acc;

AudioOutput g_output = AudioOutput::Device;
std::string g_capture_path;
WavSink g_capture;
bool g_open = false;
SDL_AudioDeviceID g_device = 0;
// True while the SDL audio subsystem is ours to quit, even if no device could be opened in it.
bool g_sdl_audio = false;
uint32_t g_capture_start = 0;
uint64_t g_captured_frames = 0;

// Silent output on real time when no device opens.
std::thread g_null_thread;
std::atomic<bool> g_null_run{false};

std::mutex g_hold_mutex;
std::condition_variable g_hold_cv;
int g_holds = 0;

int32_t GainFromHundredths(int32_t attenuation) {
  // Attenuation in hundredths of a decibel: amplitude 10^(v / 2000).
  double g = std::pow(10.0, double(attenuation) / 2000.0);
  // 65536 is full volume. An attenuation of -2000 is a tenth of the amplitude: 6553.6, rounded to
  // 6554.
  return int32_t(std::lround(g * 65536.0));
}

// Four bytes make one stereo frame, so 4096 bytes ask for 1024 frames.
void AudioCallback(void*, Uint8* stream, int len) { MixAudio(reinterpret_cast<int16_t*>(stream), len / 4); }

void NullOutputLoop() {
  auto last = std::chrono::steady_clock::now();
  std::vector<int16_t> out;
  while (g_null_run.load()) {
    // As often as a device of 1024-frame buffers asks for sound.
    std::this_thread::sleep_for(std::chrono::milliseconds(23));
    auto now = std::chrono::steady_clock::now();
    int64_t us = std::chrono::duration_cast<std::chrono::microseconds>(now - last).count();
    int frames = int(us * kAudioRate / 1000000);
    if (frames <= 0) continue;
    // Moves on only by the time of the whole frames mixed, so the remainder counts next time and
    // no drift builds up. After 23000 us 1014 frames are due, worth 22993 us, and 7 us carry over.
    last += std::chrono::microseconds(int64_t(frames) * 1000000 / kAudioRate);
    out.resize(size_t(frames) * 2);
    MixAudio(out.data(), frames);
  }
}

inline int32_t LoadSample(const uint8_t* p) {
  // Relaxed atomic read: a decoding thread may be writing this buffer while it plays.
  return int16_t(__atomic_load_n(reinterpret_cast<const uint16_t*>(p), __ATOMIC_RELAXED));
}
}  // namespace

// An aligned target gets whole samples, so the mixer can't read half of an old and half of a new
// one. An odd last byte, or an unaligned target, goes byte by byte: 5 aligned bytes are two
// samples and one byte.
void StoreSoundBytes(uint8_t* dst, const int16_t* src, uint32_t bytes) {
  uint32_t i = 0;
  if ((reinterpret_cast<uintptr_t>(dst) & 1) == 0)
    for (; i + 2 <= bytes; i += 2)
      __atomic_store_n(reinterpret_cast<uint16_t*>(dst + i), uint16_t(src[i / 2]), __ATOMIC_RELAXED);
  const auto* b = reinterpret_cast<const uint8_t*>(src);
  for (; i < bytes; ++i) __atomic_store_n(dst + i, b[i], __ATOMIC_RELAXED);
}

SoundBuffer::SoundBuffer(int channels, uint32_t bytes) : channels_(channels), data_(bytes, 0) {}
SoundBuffer::~SoundBuffer() = default;

uint8_t* SoundBuffer::Lock(uint32_t* bytes) {
  locks_.fetch_add(1);
  if (bytes) *bytes = Size();
  return data_.data();
}

void SoundBuffer::Unlock() { locks_.fetch_sub(1); }

bool SoundBuffer::Play(bool loop) {
  std::lock_guard<std::mutex> lock(g_mix_mutex);
  looping_ = loop;
  if (!playing_) {
    playing_ = true;
    // Needs a buffer owned by a shared pointer, as CreateSoundBuffer returns it.
    auto self = weak_from_this();
    // Stop leaves the entry in the list until the next mix, so a Stop and Play in between would
    // add a second one and the buffer would advance twice per mix. Comparing owners finds the
    // entry without locking the weak pointers.
    bool listed = false;
    for (auto& w : g_playing)
      if (!w.owner_before(self) && !self.owner_before(w)) listed = true;
    if (!listed) g_playing.push_back(self);
  }
  return true;
}

void SoundBuffer::Stop() {
  std::lock_guard<std::mutex> lock(g_mix_mutex);
  playing_ = false;
}

void SoundBuffer::SetPosition(uint32_t byte_offset) {
  std::lock_guard<std::mutex> lock(g_mix_mutex);
  const uint32_t block = uint32_t(channels_) * 2;
  // Rounds down to a whole frame, or left and right would swap or samples split: 7 in a stereo
  // buffer becomes 4. Offsets past the end go to 0.
  byte_offset -= byte_offset % block;
  position_ = byte_offset >= Size() ? 0 : byte_offset;
}

uint32_t SoundBuffer::GetPosition() const {
  std::lock_guard<std::mutex> lock(g_mix_mutex);
  return position_;
}

uint32_t SoundBuffer::GetStatus() const {
  std::lock_guard<std::mutex> lock(g_mix_mutex);
  uint32_t s = 0;
  if (playing_) s |= kSoundPlaying;
  if (playing_ && looping_) s |= kSoundLooping;
  return s;
}

bool SoundBuffer::SetVolume(int32_t volume) {
  if (volume < kVolumeMin || volume > kVolumeMax) return false;
  std::lock_guard<std::mutex> lock(g_mix_mutex);
  volume_ = volume;
  UpdateGains();
  return true;
}

int32_t SoundBuffer::GetVolume() const {
  std::lock_guard<std::mutex> lock(g_mix_mutex);
  return volume_;
}

bool SoundBuffer::SetPan(int32_t pan) {
  if (pan < kPanLeft || pan > kPanRight) return false;
  std::lock_guard<std::mutex> lock(g_mix_mutex);
  pan_ = pan;
  UpdateGains();
  return true;
}

int32_t SoundBuffer::GetPan() const {
  std::lock_guard<std::mutex> lock(g_mix_mutex);
  return pan_;
}

// Called with the mixer lock held, so that a mix never sees one side updated and not the other.
// Volume -1000 with pan 2000 gives left -3000 and right -1000.
void SoundBuffer::UpdateGains() {
  // A positive pan attenuates the left side, a negative one the right side.
  gain_left_ = GainFromHundredths(volume_ - std::max(pan_, 0));
  gain_right_ = GainFromHundredths(volume_ + std::min(pan_, 0));
}

bool SoundBuffer::MixInto(int32_t* acc, int frames) {
  if (!playing_) return false;
  const uint32_t size = Size();
  const uint32_t block = uint32_t(channels_) * 2;
  // A tail shorter than a frame is never played: 6 bytes of stereo hold 4 usable ones. A buffer
  // without one whole frame stops here, as the loop below could not advance.
  const uint32_t usable = size - size % block;
  if (usable == 0) {
    playing_ = false;
    position_ = 0;
    return false;
  }
  const uint8_t* base = data_.data();
  const int64_t gl = gain_left_, gr = gain_right_;
  int done = 0;
  while (done < frames) {
    // May be 0 when SetPosition landed on the cut-off tail; the wrap below then returns the cursor
    // to 0.
    int avail = int((usable - position_) / block);
    int n = std::min(frames - done, avail);
    const uint8_t* p = base + position_;
    int32_t* a = acc + size_t(done) * 2;
    if (channels_ == 1) {
      for (int i = 0; i < n; ++i) {
        const int64_t s = LoadSample(p + 2 * i);
        // Sums stay in 32 bits and are clamped after the last buffer, so loud buffers can overlap
        // without wrapping.
        a[2 * i] += int32_t((s * gl) >> 16);
        a[2 * i + 1] += int32_t((s * gr) >> 16);
      }
    } else {
      for (int i = 0; i < n; ++i) {
        a[2 * i] += int32_t((LoadSample(p + 4 * i) * gl) >> 16);
        a[2 * i + 1] += int32_t((LoadSample(p + 4 * i + 2) * gr) >> 16);
      }
    }
    done += n;
    position_ += uint32_t(n) * block;
    if (position_ >= usable) {
      position_ = 0;
      if (!looping_) {
        playing_ = false;
        return false;
      }
    }
  }
  return true;
}

SoundBufferRef CreateSoundBuffer(int channels, uint32_t bytes) {
  if (channels != 1 && channels != 2) return nullptr;
  if (bytes < kSoundBufferMinBytes || bytes > kSoundBufferMaxBytes) return nullptr;
  try {
    return std::make_shared<SoundBuffer>(channels, bytes);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void SetAudioOutput(AudioOutput output) { g_output = output; }

void SetAudioCaptureFile(const std::string& wav_path) {
  g_capture_path = wav_path;
  if (!wav_path.empty()) g_output = AudioOutput::Capture;
}

AudioOutput GetAudioOutput() { return g_output; }

void MixAudio(int16_t* out, int frames) {
  if (frames <= 0) return;
  // Held for the whole mix, so Play, Stop and the setters on other threads wait until it is done.
  std::lock_guard<std::mutex> lock(g_mix_mutex);
  g_acc.assign(size_t(frames) * 2, 0);
  g_mix_scratch.clear();
  // Hold every live playing buffer for this mix; drop the expired and the stopped.
  size_t keep = 0;
  for (size_t i = 0; i < g_playing.size(); ++i) {
    SoundBufferRef b = g_playing[i].lock();
    if (!b) continue;
    g_mix_scratch.push_back(b);
    g_playing[keep++] = g_playing[i];
  }
  g_playing.resize(keep);
  // Second pass over the list: survivors move to the front, and keep never passes i, so the writes
  // stay in bounds.
  keep = 0;
  for (size_t i = 0; i < g_mix_scratch.size(); ++i) {
    const bool still = g_mix_scratch[i]->MixInto(g_acc.data(), frames);
    if (still) g_playing[keep++] = g_mix_scratch[i];
  }
  g_playing.resize(keep);
  for (size_t i = 0; i < size_t(frames) * 2; ++i) out[i] = int16_t(std::clamp(g_acc[i], -32768, 32767));
  // Buffers released by the engine during this mix end here, still under the lock,
  // which their destructor does not take.
  g_mix_scratch.clear();
}

void OpenAudioOutput() {
  if (g_open) return;
  g_open = true;
  g_captured_frames = 0;
  if (g_output == AudioOutput::Capture) {
    // A capture starts no thread or device; it advances only when RenderAudioToClock is called.
    g_capture_start = NowMs();
    if (!g_capture_path.empty() && !g_capture.Open(g_capture_path, kAudioRate, 2))
      std::fprintf(stderr, "vnrt: cannot write the sound capture %s\n", g_capture_path.c_str());
    return;
  }
  if (g_output == AudioOutput::Manual) return;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
    g_sdl_audio = true;
    // SDL's silent driver plays as the loop below does, but its close waits for two of its
    // buffers; the loop ends within 10 ms.
    const char* driver = SDL_GetCurrentAudioDriver();
    if (driver && SDL_strcmp(driver, "dummy") == 0) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      g_sdl_audio = false;
    }
  }
  if (g_sdl_audio) {
    SDL_AudioSpec want{}, have{};
    want.freq = kAudioRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = AudioCallback;
    // No format changes are allowed, so SDL converts where needed and the callback can count on
    // 16-bit stereo.
    g_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (g_device != 0) {
      // SDL opens devices paused; without this the callback would not ask for sound.
      SDL_PauseAudioDevice(g_device, 0);
      return;
    }
  }
  // No device (or SDL's silent one): the buffers still play (and end) on real time, silent.
  g_null_run = true;
  g_null_thread = std::thread(NullOutputLoop);
}

void CloseAudioOutput() {
  if (!g_open) return;
  if (g_output == AudioOutput::Capture) {
    // Renders the rest first: after g_open is cleared this call would return without doing
    // anything.
    RenderAudioToClock();
    g_capture.Close();
  }
  g_open = false;
  if (g_device != 0) {
    SDL_CloseAudioDevice(g_device);
    g_device = 0;
  }
  if (g_sdl_audio) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_sdl_audio = false;
  }
  if (g_null_thread.joinable()) {
    // Cleared before the join, which would otherwise wait forever.
    g_null_run = false;
    g_null_thread.join();
  }
}

bool IsAudioDeviceOpen() { return g_device != 0; }

void RenderAudioToClock() {
  if (!g_open || g_output != AudioOutput::Capture) return;
  {
    std::unique_lock<std::mutex> lock(g_hold_mutex);
    // Each hold needs its release, or this wait, and with it the closing of a capture, never ends.
    g_hold_cv.wait(lock, [] { return g_holds == 0; });
  }
  const uint32_t elapsed = NowMs() - g_capture_start;
  // Counted from the start, so rounding does not add up: 16 ms give 705 frames, 32 ms give 1411,
  // and the second call renders 706. In 32 bits the product would overflow after about 97 seconds.
  const uint64_t target = uint64_t(elapsed) * kAudioRate / 1000;
  static std::vector<int16_t> out;
  while (g_captured_frames < target) {
    const int n = int(std::min<uint64_t>(target - g_captured_frames, 4096));
    out.resize(size_t(n) * 2);
    MixAudio(out.data(), n);
    g_capture.Write(out.data(), n);
    g_captured_frames += uint64_t(n);
  }
}

void HoldAudioRender() {
  std::lock_guard<std::mutex> lock(g_hold_mutex);
  ++g_holds;
}

void ReleaseAudioRender() {
  {
    std::lock_guard<std::mutex> lock(g_hold_mutex);
    --g_holds;
  }
  g_hold_cv.notify_all();
}

uint64_t CapturedAudioFrames() { return g_captured_frames; }
