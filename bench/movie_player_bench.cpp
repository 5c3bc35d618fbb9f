// The movie renderer: a 320 x 240 frame into the movie texture and a 1024 x 768 frame in
// copy mode into the background, each against a memcpy of the sample's bytes; and ten
// seconds of a 1024 x 768 MPEG-1 movie decoded and delivered.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "media/texture_renderer.h"
#include "platform/movie_decoder.h"
#include "state/atomic.h"
#include "state/game_state.h"
#include "state/movie.h"
#include "state/screen_buffers.h"
#include "state/system_info.h"
#include "tools/pack/movie_encode.h"

namespace {
std::vector<uint8_t> Sample(int w, int h) {
  // Rows are padded to a multiple of 4 bytes: a width of 5 gives 15, rounded up to 16. The widths
  // used here need no padding, 320 giving 960 and 1024 giving 3072.
  std::vector<uint8_t> s(size_t((w * 3 + 3) & ~3) * h);
  // The i * 31 part repeats every 256 bytes; i >> 9 raises the pattern by one every 512 bytes, so
  // the rows are not all alike.
  for (size_t i = 0; i < s.size(); ++i) s[i] = uint8_t(i * 31 + (i >> 9));
  return s;
}

void BM_RenderSampleTexture(benchmark::State& state) {
  CTextureRenderer r;
  MovieMediaType t;
  t.width = 320;
  t.height = 240;
  r.SetMediaType(t, kTextureFormatA8R8G8B8, true);
  const auto s = Sample(320, 240);
  // MovieState and CopyMode are globals that outlive a benchmark, so each rendering benchmark sets
  // both before its loop.
  AtomicStore(MovieState, int32_t(1));
  MovieWatchState.CopyMode = 0;
  for (auto _ : state) benchmark::DoNotOptimize(r.DoRenderSample(s.data(), s.size()));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.size()));
}
BENCHMARK(BM_RenderSampleTexture);

void BM_MemcpyTextureSample(benchmark::State& state) {
  const auto s = Sample(320, 240);
  std::vector<uint8_t> d(s.size());
  for (auto _ : state) {
    std::memcpy(d.data(), s.data(), s.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.size()));
}
BENCHMARK(BM_MemcpyTextureSample);

void BM_RenderSampleCopyMode(benchmark::State& state) {
  // The screen size is set before ScreenBufferSize() is asked for the size of the background.
  ScreenWidth = 1024;
  ScreenHeight = 768;
  std::vector<uint8_t> background(ScreenBufferSize());
  // The global points into a local vector during the run. The old pointer has to be back before
  // the function returns, or the global would dangle.
  uint8_t* kept = BackGroundBuffer;
  BackGroundBuffer = background.data();
  CTextureRenderer r;
  MovieMediaType t;
  t.width = 1024;
  t.height = 768;
  r.SetMediaType(t, kTextureFormatA8R8G8B8, false);
  const auto s = Sample(1024, 768);
  AtomicStore(MovieState, int32_t(kMovieStatePictures));
  MovieWatchState.CopyMode = 1;
  for (auto _ : state) benchmark::DoNotOptimize(r.DoRenderSample(s.data(), s.size()));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.size()));
  MovieWatchState.CopyMode = 0;
  BackGroundBuffer = kept;
}
BENCHMARK(BM_RenderSampleCopyMode);

void BM_MemcpyScreenSample(benchmark::State& state) {
  const auto s = Sample(1024, 768);
  std::vector<uint8_t> d(s.size());
  for (auto _ : state) {
    std::memcpy(d.data(), s.data(), s.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.size()));
}
BENCHMARK(BM_MemcpyScreenSample);

// Ten seconds at 25 frames a second of a moving 1024 x 768 scene.
std::shared_ptr<std::vector<uint8_t>> TenSecondMovie() {
  // The encoding runs once, on the first call, and the caller makes that call before its timed
  // loop. The raw frames take 3 MiB each, 750 MiB for all 250, and are held until the encoder
  // returns.
  static std::shared_ptr<std::vector<uint8_t>> movie = [] {
    MovieSources m;
    m.width = 1024;
    m.height = 768;
    m.rate = 25;
    for (int f = 0; f < 250; ++f) {
      // The fill of 255 remains only in the fourth byte of each pixel, as the loop overwrites the
      // other three.
      std::vector<uint8_t> rgba(size_t(1024) * 768 * 4, 255);
      for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x) {
          uint8_t* p = &rgba[(size_t(y) * 1024 + x) * 4];
          // The first channel's ramp moves 4 pixels to the left per frame and wraps at 256.
          p[0] = uint8_t(x + f * 4);
          // A board of 64-pixel squares adds 80 to every other square and flips every 5 frames: at
          // x = 64, y = 0 the addition is 80 for f = 0 and nothing for f = 5. Sums above 255 wrap.
          p[1] = uint8_t(y / 3 + ((x / 64 + y / 64 + f / 5) % 2) * 80);
          p[2] = uint8_t(200 - y / 4);
        }
      m.rgba.push_back(std::move(rgba));
    }
    std::string why;
    return std::make_shared<std::vector<uint8_t>>(EncodeMovie(m, "mpeg", &why));
  }();
  return movie;
}

void BM_DecodeTenSecondsMpeg(benchmark::State& state) {
  const auto movie = TenSecondMovie();
  ScreenWidth = 1024;
  ScreenHeight = 768;
  std::vector<uint8_t> background(ScreenBufferSize());
  uint8_t* kept = BackGroundBuffer;
  BackGroundBuffer = background.data();
  AtomicStore(MovieState, int32_t(kMovieStatePictures));
  MovieWatchState.CopyMode = 1;
  for (auto _ : state) {
    // A decoder is opened for each pass because the loop below reads it to its end, so opening is
    // part of the measured time.
    auto d = MovieDecoder::Open(MemoryMovieSource(movie), "mpeg");
    if (!d) {
      state.SkipWithError("no movie");
      // Leaving by break, not return, still reaches the lines that restore CopyMode and
      // BackGroundBuffer.
      break;
    }
    CTextureRenderer r;
    MovieMediaType t;
    // The sizes come from the decoder, so that the media type agrees with the frames handed over
    // below.
    t.width = d->OutputWidth();
    t.height = d->OutputHeight();
    r.SetMediaType(t, kTextureFormatA8R8G8B8, false);
    int frames = 0;
    while (d->NextFrame()) {
      r.DoRenderSample(d->Frame(), size_t(d->OutputStride()) * d->OutputHeight());
      ++frames;
    }
    state.counters["frames"] = frames;
  }
  MovieWatchState.CopyMode = 0;
  BackGroundBuffer = kept;
}
// One iteration already covers the whole movie; without the fixed count the library would choose
// how often to repeat it.
BENCHMARK(BM_DecodeTenSecondsMpeg)->Unit(benchmark::kMillisecond)->Iterations(1);
}  // namespace
