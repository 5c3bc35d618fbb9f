// The movie players: the file movie (into the movie texture or, in copy mode, the
// background), the window player, the memory movies of the movie archives and whole
// Windows Media files, and the watch that ends or rewinds them. Frames and sound are
// delivered by the logic turn (PumpMovies) on the engine's clock, so a run on the
// virtual clock repeats exactly.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include "core/picture_presenter.h"
#include "core/scene_lock.h"
#include "media/file_movie.h"
#include "media/memory_movie.h"
#include "media/movie_archive.h"
#include "media/stream_input.h"
#include "media/texture_renderer.h"
#include "media/wm_source.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/movie_decoder.h"
#include "platform/presenter.h"
#include "state/atomic.h"
#include "state/game_state.h"
#include "state/movie.h"
#include "state/screen_buffers.h"
#include "state/settings.h"
#include "state/system_info.h"

namespace {

// One playing movie: the decoder, its sound and the renderer it feeds.
struct Player {
  std::unique_ptr<MovieDecoder> decoder;
  SoundBufferRef sound;
  CTextureRenderer renderer;
  // The Windows Media source of an archive entry (its end and seeking rules).
  std::unique_ptr<CCustomWMFilter> source;
  bool running = false;
  uint32_t start_ms = 0;
  uint32_t paused_ms = 0;   // elapsed time kept while stopped
  bool pending = false;     // a decoded frame waits for its time
  bool complete = false;    // the end was reached this run
  int events = 0;           // EC_COMPLETE events not yet taken
  int32_t volume = 0;

  bool Exists() const { return decoder != nullptr; }

  void Load(std::unique_ptr<MovieDecoder> d, int32_t start_volume) {
    *this = Player();
    volume = start_volume;
    decoder = std::move(d);
    const auto& pcm = decoder->Audio();
    if (!pcm.empty()) {
      sound = CreateSoundBuffer(2, uint32_t(std::min<size_t>(pcm.size() * 2, kSoundBufferMaxBytes)));
      if (sound) {
        uint32_t bytes = 0;
        uint8_t* p = sound->Lock(&bytes);
        StoreSoundBytes(p, pcm.data(), bytes & ~3u);
        sound->Unlock();
      }
    }
  }

  void Run(uint32_t now) {
    if (!Exists() || running) return;
    running = true;
    start_ms = now - paused_ms;
    if (source) source->Run();
    if (sound) {
      sound->SetVolume(volume);
      sound->Play(false);
    }
  }
  void Stop(uint32_t now) {
    if (!running) return;
    paused_ms = now - start_ms;
    running = false;
    if (source) source->Stop();
    if (sound) sound->Stop();
  }
  void Rewind(uint32_t now) {
    if (!Exists()) return;
    decoder->Rewind();
    pending = false;
    complete = false;
    start_ms = now;
    paused_ms = 0;
    if (sound) {
      sound->SetPosition(0);
      if (running) sound->Play(false);
    }
  }
  void SetVolume(int32_t v) {
    volume = std::clamp(v, kVolumeMin, kVolumeMax);
    if (sound) sound->SetVolume(volume);
  }

  // The output size the frames need now.
  void ChooseOutputSize() {
    if (!decoder->HasVideo()) return;
    int w = decoder->Width(), h = decoder->Height();
    if (MovieWatchState.CopyMode) {
      w = ScreenWidth;
      h = ScreenHeight;
    } else if (w > kMovieTextureWidth || h > kMovieTextureHeight) {
      w = 320;
      h = 240;
    }
    decoder->SetOutputSize(w, h);
  }

  void Render() {
    MovieMediaType type;
    type.width = decoder->OutputWidth();
    type.height = decoder->OutputHeight();
    if (renderer.Width() != type.width || renderer.Height() != type.height || renderer.Surface().bytes.empty())
      renderer.SetMediaType(type, kTextureFormatA8R8G8B8, true);
    renderer.DoRenderSample(decoder->Frame(), size_t(decoder->OutputStride()) * decoder->OutputHeight());
  }

  // Every frame due by `now` is delivered; the last one stays shown.
  void Pump(uint32_t now) {
    if (!running || complete) return;
    const int64_t elapsed = int64_t(int32_t(now - start_ms));
    if (decoder->HasVideo()) {
      ChooseOutputSize();
      for (;;) {
        if (!pending) {
          if (!decoder->NextFrame()) break;
          pending = true;
        }
        if (decoder->FrameTimeMs() > elapsed) break;
        Render();
        pending = false;
      }
    }
    const bool at_end = !pending && elapsed >= decoder->DurationMs();
    if (source) {
      // The source decides the end of the run (its stop position, once a run).
      if (at_end) source->OnEndOfFile();
      else source->OnTime(elapsed * 10000);
      for (const GraphEvent& e : source->TakeEvents()) {
        if (e.code != kEventComplete) continue;
        complete = true;
        ++events;
      }
    } else if (at_end) {
      complete = true;
      ++events;
    }
  }

  void Release() {
    if (sound) sound->Stop();
    *this = Player();
  }
};

// One lock guards the players between the logic thread and the watch thread.
std::recursive_mutex g_lock;
Player g_file;
Player g_window;
Player g_memory;
// The window player's place, read by the presenter on the render thread.
std::atomic<int32_t> g_window_x{0}, g_window_y{0};
std::atomic<bool> g_window_shown{false};
// The watch saw the end of its movie; the logic turn ends the movie mode.
bool g_watch_ended = false;
// RunMemoryMovie was asked since the last load: a movie that failed to load has ended.
bool g_memory_run = false;
std::thread g_watch;
// The watch ends with the program at the latest.
struct WatchJoiner {
  ~WatchJoiner() {
    AtomicStore(MovieWatchState.Running, uint8_t(0));
    if (g_watch.joinable()) g_watch.join();
  }
} g_watch_joiner;

std::unique_ptr<MovieDecoder> OpenMovieFile(const std::string& path, const std::string& container) {
  auto bytes = std::make_shared<std::vector<uint8_t>>();
  if (!ReadWholeFile(path, bytes.get())) {
    std::fprintf(stderr, "movie %s: cannot be read\n", path.c_str());
    return nullptr;
  }
  auto d = MovieDecoder::Open(MemoryMovieSource(bytes), container);
  if (!d) std::fprintf(stderr, "movie %s: no playable movie\n", path.c_str());
  return d;
}

int32_t MovieVolumeFromLevel(int level) { return level < 0 ? kVolumeMin : level * 150 - 3000; }
// The file and window movies start at the music level until their volume is set.
int32_t StartVolume() { return MovieVolumeFromLevel(SoundSettings.MusicOn ? SoundSettings.MusicLevel : -1); }

void JoinEndedWatch() {
  if (g_watch.joinable() && !AtomicLoad(MovieWatchState.Running)) g_watch.join();
}

void StartWatchThread() {
  JoinEndedWatch();
  AtomicStore(MovieWatchState.Running, uint8_t(1));
  if (!g_watch.joinable()) g_watch = std::thread([] { WatchMovieThreadLoop(); });
}
}  // namespace

// ---- The file movie ----

int32_t LoadFileMovie(const char* path, int columns, int rows, int loop) {
  std::lock_guard<std::recursive_mutex> guard(g_lock);
  MovieWatchState.ClearRows = rows;
  MovieWatchState.ClearColumns = columns;
  g_file.Release();
  auto d = OpenMovieFile(path ? path : "", "");
  if (!d) return E_FAIL;
  g_file.Load(std::move(d), StartVolume());
  AtomicStore(MovieWatchState.Loop, uint8_t(loop != 0));
  return S_OK;
}

bool RunFileMovie() {
  std::lock_guard<std::recursive_mutex> guard(g_lock);
  g_file.Run(NowMs());
  if (MovieWatchState.CopyMode) {
    g_file.Rewind(NowMs());
    WatchMovieThread();
  }
  return true;
}

void SetFileMovieVolume(int level) {
  std::lock_guard<std::recursive_mutex> guard(g_lock);
  g_file.SetVolume(MovieVolumeFromLevel(level));
}

void ReleaseFileMovie() {
  std::lock_guard<std::recursive_mutex> guard(g_lock);
  g_file.Release();
}

void StopFileMovie() {
  std::lock_guard<std::recursive_mutex> guard(g_lock);
  g_file.Release();
  if (MovieWatchState.CopyMode) return;
  // The clear rectangle, clamped to the texture.
  const int rows = std::clamp(MovieWatchState.ClearRows, 0, kMovieTextureHeight);
  const int cols = std::clamp(MovieWatchState.ClearColumns, 0, kMovieTextureWidth);
  static const std::vector<uint8_t> zero(size_t(kMovieTextureWidth) * 4, 0);
  if (rows > 0 && cols > 0) UpdateMovieTexture(zero.data(), cols, rows, 0);
}

void SetMovieCopyMode(int on) { MovieWatchState.CopyMode = uint8_t(on != 0); }
bool GetMovieLoop() { return AtomicLoad(MovieWatchState.Loop) != 0; }
void SetMovieLoop(int flag) { AtomicStore(MovieWatchState.Loop, uint8_t(flag != 0)); }

bool FileMovieEnded() {
  std::lock_guard<std::recursive_mutex> guard(g_lock);
  // A movie that failed to load has ended too: nothing would end its wait. The window
  // player's end is its own event.
  if (g_file.Exists()) return g_file.complete;
  return !g_window.Exists();
}

// ---- The window player ----

void CreateWindowMovie() { ReleaseWindowMovie(); }

bool OpenWindowMovie(const char* path) {
  std::lock_guard<std::recursive_mutex> guard(g_lock);
  auto d = OpenMovieFile(path ? path : "", "");
  if (!d) return false;
  g_window.Load(std::move(d), StartVolume());
  g_window_x = ScreenWidth == 640 ? 5 : 27;
  g_window_y = ScreenWidth == 640 ? 5 : 48;
  return true;
}

void RunWindowMovie() {
  std::lock_guard<std::recursive_mutex> guard(g_lock);
  g_window.Run(NowMs());
  g_window_shown = g_window.running;
}

bool WindowMoviePlace(int* x, int* y) {
  if (!g_window_shown) return false;
  *x = g_window_x;
  *y = g_window_y;
  return true;
}

void MoveWindowMovie(int x, int y, int, int) {
  std::lock_guard<std::recursive_mutex> guard(g_lock);
  g_window_x = x;
  g_window_y = y;
}

void SetWindowMovieVolume(int level) {
  std::lock_guard<std::recursive_mutex> guard(g_lock);
  g_window.SetVolume(MovieVolumeFromLevel(level));
}

int32_t PollWindowMovie(int32_t value) {
  {
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    if (!g_window.Exists() || g_window.events == 0) return value;
    g_window.events = 0;
  }
  // The scene lock is taken before the players' lock, as everywhere.
  SceneLockGuard lock;
  ReleaseWindowMovie();
  return 0;
}

void ReleaseWindowMovie() {
  std::lock_guard<std::recursive_mutex> guard(g_lock);
  g_window_shown = false;
  g_window.Release();
}

bool HasWindowMovie() {
  std::lock_guard<std::recursive_mutex> guard(g_lock);
  return g_window.Exists();
}

// ---- Memory movies ----

namespace {
bool LoadMemoryMovie(std::unique_ptr<MovieDecoder> d) {
  std::lock_guard<std::recursive_mutex> guard(g_lock);
  g_memory.Release();
  g_memory_run = false;
  if (!d) return false;
  g_memory.Load(std::move(d), 0);
  return true;
}

std::unique_ptr<MovieDecoder> OpenArchiveEntry(const char* archive, int entry, const char* container) {
  auto stream = std::make_unique<CStreamInput>(archive ? archive : "", 0, entry);
  if (!stream->Ok()) return nullptr;
  return MovieDecoder::Open(std::move(stream), container);
}
}  // namespace

bool LoadWmvFileMovie(const char* path) {
  if (!FileExists(path ? path : "")) {
    std::fprintf(stderr, "movie %s: no such file\n", path ? path : "");
    LoadMemoryMovie(nullptr);
    return true;
  }
  auto bytes = std::make_shared<std::vector<uint8_t>>();
  if (!ReadWholeFile(path, bytes.get())) {
    std::printf("Could not read file\n");
    LoadMemoryMovie(nullptr);
    return true;
  }
  LoadMemoryMovie(MovieDecoder::Open(MemoryMovieSource(bytes), ""));
  return true;
}

bool LoadArchiveMpegMovie(const char* archive, int entry) {
  if (!FileExists(archive ? archive : "")) {
    std::fprintf(stderr, "movie archive %s: no such file\n", archive ? archive : "");
    LoadMemoryMovie(nullptr);
    return false;
  }
  LoadMemoryMovie(OpenArchiveEntry(archive, entry, "mpeg"));
  return true;
}

bool LoadArchiveWmvMovie(const char* archive, int entry) {
  std::lock_guard<std::recursive_mutex> guard(g_lock);
  if (!LoadMemoryMovie(OpenArchiveEntry(archive, entry, "asf"))) return false;
  auto source = std::make_unique<CCustomWMFilter>();
  const MovieDecoder& d = *g_memory.decoder;
  if (source->Open(d.HasVideo(), !d.Audio().empty(), d.DurationMs() * 10000) != S_OK) {
    g_memory.Release();
    return false;
  }
  g_memory.source = std::move(source);
  return true;
}

void RunMemoryMovie() {
  std::lock_guard<std::recursive_mutex> guard(g_lock);
  g_memory_run = true;
  g_memory.Run(NowMs());
}

int PollMemoryMovieEvent(bool loop) {
  std::lock_guard<std::recursive_mutex> guard(g_lock);
  // A failed load leaves no movie: its watch sees the end once the movie is run.
  if (!g_memory.Exists()) return g_memory_run ? 1 : 0;
  if (g_memory.events == 0) return 0;
  g_memory.events = 0;
  if (loop) {
    // Back to 0, the stop unchanged.
    if (g_memory.source && g_memory.source->GetPinCount() > 0) {
      int64_t zero = 0;
      g_memory.source->GetPin(0)->SetPositions(&zero, kSeekAbsolutePositioning, nullptr, kSeekNoPositioning);
    }
    g_memory.Rewind(g_memory.start_ms + uint32_t(g_memory.decoder->DurationMs()));
    return 0;
  }
  TearDownMemoryMovie();
  return 1;
}

void TearDownMemoryMovie() {
  std::lock_guard<std::recursive_mutex> guard(g_lock);
  g_memory.Release();
}

void ReleaseMemoryMovieGraph() {}

namespace {
// One poll of the watch; true once the movie has ended (the watch then stops).
bool PollWatch() {
  std::lock_guard<std::recursive_mutex> guard(g_lock);
  if (!AtomicLoad(MovieWatchState.Running)) return true;
  if (PollMemoryMovieEvent(AtomicLoad(MovieWatchState.Loop) != 0) != 1) return false;
  g_watch_ended = true;
  AtomicStore(MovieWatchState.Running, uint8_t(0));
  return true;
}
}  // namespace

void WatchMovieThreadLoop() {
  while (!PollWatch()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

bool WatchMovieThread() {
  std::lock_guard<std::recursive_mutex> guard(g_lock);
  if (g_memory.Exists() || AtomicLoad(MovieWatchState.Running)) {
    if (!AtomicLoad(MovieWatchState.Running)) return true;
    return false;
  }
  if (g_file.Exists()) {
    if (!g_file.complete) return false;
    if (AtomicLoad(MovieWatchState.Loop)) {
      g_file.Rewind(NowMs());
      return false;
    }
    return true;
  }
  return true;
}

int StartArchiveMpegMovie(const char* archive, int entry, bool loop) {
  LoadArchiveMpegMovie(archive, entry);
  AtomicStore(MovieWatchState.Loop, uint8_t(loop));
  StartWatchThread();
  return 1;
}

void StartMovieWatch() { StartWatchThread(); }

int StartWmvFileMovie(const char* path, int, int, bool loop) {
  LoadWmvFileMovie(path);
  AtomicStore(MovieWatchState.Loop, uint8_t(loop));
  StartWatchThread();
  return 1;
}

void StopMovieWatch() {
  AtomicStore(MovieWatchState.Running, uint8_t(0));
  if (g_watch.joinable()) g_watch.join();
  std::lock_guard<std::recursive_mutex> guard(g_lock);
  g_watch_ended = false;
  TearDownMemoryMovie();
}

void CloseAviFrameReader() {}

void PumpMovies() {
  std::lock_guard<std::recursive_mutex> guard(g_lock);
  const uint32_t now = NowMs();
  g_file.Pump(now);
  // A looping file movie starts again at its end.
  if (g_file.Exists() && g_file.complete && AtomicLoad(MovieWatchState.Loop)) {
    g_file.events = 0;
    g_file.Rewind(now);
    g_file.Pump(now);
  }
  g_window.Pump(now);
  g_memory.Pump(now);
  // The watch's poll of this turn, so that a run on the virtual clock repeats exactly; the
  // end it sees ends the movie mode here, on the logic side.
  if (AtomicLoad(MovieWatchState.Running)) PollWatch();
  if (g_watch_ended) {
    g_watch_ended = false;
    EndMovieMode();
  }
}

void RestartSavedMovie() {
  if (MovieBackgroundRecord.Sequence != 0x10000000) return;
  SetMovieCopyMode(1);
  const TempMovieRecordData& t = TempMovieRecord;
  char archive[sizeof MovieBackgroundRecord.FileName + 1] = {};
  std::memcpy(archive, MovieBackgroundRecord.FileName, sizeof MovieBackgroundRecord.FileName);
  if (Direct3DPresent) {
    if (t.Active == 0) {
      StartArchiveMpegMovie(archive, t.ShotCount, t.LoopLimit != 0);
    } else if (t.Active == 1) {
      if (BackGroundBuffer) std::memset(BackGroundBuffer, 0, ScreenBufferSize());
      if (LoadArchiveWmvMovie(archive, t.ShotCount)) {
        SetMovieLoop(t.LoopLimit != 0 ? 1 : 0);
        StartMovieWatch();
      }
    }
  } else {
    CreateWindowMovie();
    OpenWindowMovie(LastMoviePath);
  }
  if (Direct3DPresent) {
    if (t.Active <= 1) RunMemoryMovie();
    else RunFileMovie();
  }
  MovieState = 0x1000;
}
