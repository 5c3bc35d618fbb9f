// Decoding a 3-minute stereo Ogg entry through OggMemoryDecoder against libvorbisfile's
// own decoding of the same stream in memory, and the mixer's cost for 16 playing
// buffers per second of output (targets: at most 1.3x vorbisfile; at most 20 ms, 2% of
// a core, per second of output). A sound line's load of a 5-second mono entry against
// decoding the same entry alone (target: at most 1.1x: the turn that starts a line waits
// for little more than the decode).
#include <benchmark/benchmark.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "media/ogg_decoder.h"
#include "media/sound_device.h"
#include "platform/audio.h"
#include "tools/pack/sound_pack.h"

namespace {
constexpr int kSeconds = 180;

struct Stream {
  std::string ogg;
  std::vector<uint8_t> src;  // the entry and its spare bytes
  uint32_t pcm_size = 0;
  Stream() {
    // A chord that moves, so the encoder has real work to code.
    PcmSound p;
    p.channels = 2;
    const size_t n = size_t(kSeconds) * 44100;
    p.samples.resize(n * 2);
    for (size_t i = 0; i < n; ++i) {
      const double t = double(i) / 44100;
      const double f = 220 * (1 + 0.5 * std::sin(t * 0.7));
      p.samples[2 * i] = int16_t(9000 * std::sin(2 * M_PI * f * t) + 3000 * std::sin(2 * M_PI * 3.01 * f * t));
      p.samples[2 * i + 1] = int16_t(9000 * std::sin(2 * M_PI * 1.5 * f * t));
    }
    EncodeOggVorbis(p, 0.4f, &ogg);
    src.assign(ogg.begin(), ogg.end());
    src.resize(ogg.size() + kOggSpareBytes, 0);
    pcm_size = uint32_t(n * 4);
  }
};
Stream& Data() {
  static Stream s;
  return s;
}

void BM_OggMemoryDecoder(benchmark::State& state) {
  Stream& s = Data();
  std::vector<uint8_t> dst(s.pcm_size);
  for (auto _ : state) {
    OggMemoryDecoder d;
    d.Init(s.src.data(), uint32_t(s.ogg.size()), s.pcm_size);
    while (!d.Step(dst.data())) {
    }
    benchmark::DoNotOptimize(dst.data());
    d.Clear();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * s.pcm_size);
}
BENCHMARK(BM_OggMemoryDecoder)->Unit(benchmark::kMillisecond);

struct MemoryFile {
  const std::string* data;
  size_t at;
};
size_t MemRead(void* dst, size_t size, size_t n, void* src) {
  auto* m = static_cast<MemoryFile*>(src);
  const size_t bytes = std::min(size * n, m->data->size() - m->at);
  std::memcpy(dst, m->data->data() + m->at, bytes);
  m->at += bytes;
  return size ? bytes / size : 0;
}

void BM_VorbisfileMemory(benchmark::State& state) {
  Stream& s = Data();
  std::vector<uint8_t> dst(s.pcm_size + 8192);
  for (auto _ : state) {
    MemoryFile m{&s.ogg, 0};
    OggVorbis_File vf;
    ov_callbacks cb{MemRead, nullptr, nullptr, nullptr};
    ov_open_callbacks(&m, &vf, nullptr, 0, cb);
    size_t at = 0;
    int section;
    long n;
    while (at < s.pcm_size &&
           (n = ov_read(&vf, reinterpret_cast<char*>(dst.data() + at), int(std::min<size_t>(8192, dst.size() - at)),
                        0, 2, 1, &section)) > 0)
      at += size_t(n);
    benchmark::DoNotOptimize(dst.data());
    ov_clear(&vf);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * s.pcm_size);
}
BENCHMARK(BM_VorbisfileMemory)->Unit(benchmark::kMillisecond);

// One second of output with 16 buffers playing (8 mono, 8 stereo, looping).
void BM_Mixer16Buffers(benchmark::State& state) {
  SetAudioOutput(AudioOutput::Manual);
  OpenAudioOutput();
  std::vector<SoundBufferRef> buffers;
  for (int i = 0; i < 16; ++i) {
    const int ch = i % 2 ? 2 : 1;
    SoundBufferRef b = CreateSoundBuffer(ch, uint32_t(44100 * 3 * ch * 2 + i * 64));
    auto* p = reinterpret_cast<int16_t*>(b->Lock(nullptr));
    for (uint32_t k = 0; k < b->Size() / 2; ++k) p[k] = int16_t((k * 37 + i) & 0x3FFF);
    b->Unlock();
    b->SetVolume(-100 * i);
    b->SetPan(i * 1000 - 8000);
    b->Play(true);
    buffers.push_back(b);
  }
  std::vector<int16_t> out(1024 * 2);
  for (auto _ : state) {
    // The device asks for 1024 frames at a time.
    for (int done = 0; done < 44100; done += 1024) MixAudio(out.data(), std::min(1024, 44100 - done));
    benchmark::DoNotOptimize(out.data());
  }
  buffers.clear();
  CloseAudioOutput();
  SetAudioOutput(AudioOutput::Device);
}
BENCHMARK(BM_Mixer16Buffers)->Unit(benchmark::kMillisecond);

// A 5-second mono line entry, alone in a sound archive.
struct LineEntry {
  std::string archive;
  std::vector<uint8_t> src;  // the entry and its spare bytes
  uint32_t length = 0;
  uint32_t pcm_size = 0;
  LineEntry() {
    PcmSound p;
    const size_t n = size_t(5) * 44100;
    p.samples.resize(n);
    for (size_t i = 0; i < n; ++i) {
      const double t = double(i) / 44100;
      const double f = 1800 * (1 + 0.3 * std::sin(t * 9));  // a bird's call that rises and falls
      p.samples[i] = int16_t(9000 * std::sin(2 * M_PI * f * t) * (0.6 + 0.4 * std::sin(t * 23)));
    }
    std::string ogg;
    EncodeOggVorbis(p, 0.4f, &ogg);
    length = uint32_t(ogg.size());
    pcm_size = uint32_t(n * 2);
    archive = BuildSoundArchive({{ogg, pcm_size}});
    src.assign(ogg.begin(), ogg.end());
    src.resize(ogg.size() + kOggSpareBytes, 0);
  }
};
LineEntry& Line() {
  static LineEntry e;
  return e;
}

void BM_SoundLineEntryDecodeAlone(benchmark::State& state) {
  LineEntry& e = Line();
  std::vector<uint8_t> dst(e.pcm_size + 16);
  for (auto _ : state) {
    OggMemoryDecoder d;
    d.Init(e.src.data(), e.length, uint32_t(dst.size()));
    while (!d.Step(dst.data())) {
    }
    benchmark::DoNotOptimize(dst.data());
    d.Clear();
  }
}
BENCHMARK(BM_SoundLineEntryDecodeAlone)->Unit(benchmark::kMillisecond);

void BM_SoundLineStreamLoad(benchmark::State& state) {
  LineEntry& e = Line();
  for (auto _ : state) {
    FILE* f = fmemopen(e.archive.data(), e.archive.size(), "rb");
    SoundBufferRef b = LoadSoundLineStream(0, f, 0, 0);
    benchmark::DoNotOptimize(b.get());
  }
}
BENCHMARK(BM_SoundLineStreamLoad)->Unit(benchmark::kMillisecond);
}  // namespace
