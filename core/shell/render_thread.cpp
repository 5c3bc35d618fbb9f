#include "core/shell/render_thread.h"

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "core/game_state.h"
#include "core/picture_presenter.h"
#include "core/scene_lock.h"
#include "core/screen_buffers.h"
#include "core/shell/frame_hold.h"
#include "platform/clock.h"
#include "screens/sound_dialogs.h"
#include "state/mode_table.h"

namespace {
std::thread g_thread;
std::atomic<bool> g_running{false};  // RenderThreadRunning
std::atomic<bool> g_lockstep{false};
std::atomic<uint64_t> g_composed{0};

// Lockstep hand-over: the main thread raises `requested`, the render thread answers with `done`.
std::mutex g_step_lock;
std::condition_variable g_step_cv;
uint64_t g_requested = 0;
uint64_t g_done = 0;

// The last frame handed over in real time (render thread only).
struct ShownFrame {
  std::vector<uint8_t> bytes;
  PresentLayout layout;
  uint64_t generation = 0;
};
ShownFrame g_shown;

size_t FrameBytes() { return size_t(ScreenWidth) * size_t(ScreenHeight) * 3; }

// Whether FrameBuffer holds the bytes handed over last (render thread only).
bool g_frame_is_shown = false;

// One frame: composed by mode under the scene lock (waiting for a logic turn in
// progress), then converted and handed over outside it. In real time a frame that still
// holds is not composed again, and one that FrameUnchangedSinceShown is not handed over
// again. False when rendering is off.
bool RenderOneFrame(bool real_time) {
  if (!BeginFrame()) return false;
  const uint32_t now = NowMs();
  bool composed = true;
  if (real_time) composed = ComposeUnlessFrameHolds(now);
  else ComposeCheckingHold(now);
  if (composed) {
    g_composed.fetch_add(1, std::memory_order_relaxed);
    g_frame_is_shown = false;
  }
  // Read while the scene is held: the logic turn writes the mode under the same lock.
  const bool movie_mode = AtomicLoad(GameMode) == kModeMovie;
  const bool present = AtomicLoad(RenderEnabled) == 1 || movie_mode;
  FramePresent frame;
  if (present) frame = PrepareFramePresent();
  EndCompose();
  if (present) {
    if (real_time && FrameUnchangedSinceShown(FrameBuffer, frame, movie_mode, g_frame_is_shown)) {
      g_frame_is_shown = true;
    } else {
      uint64_t generation = 0;
      if (SubmitFramePresent(FrameBuffer, frame, &generation) && generation && real_time) {
        NoteFrameShown(FrameBuffer, frame, generation);
        g_frame_is_shown = true;
      }
    }
  }
  EndFrame();
  ResetLogicLead();
  return true;
}
}  // namespace

void ComposeFrameByMode() {
  // A mode without a composer (the movie) leaves the frame as it is.
  if (const Composer compose = ModeRowOf(AtomicLoad(GameMode)).Compose) compose();
  // The sound dialog is the last layer over any mode.
  DrawSoundDialog();
}

void RenderThreadMain() {
  MarkRenderThread();
  SetTimerResolution(true);
  RaiseThreadPriority();
  while (g_running.load(std::memory_order_acquire)) {
    if (g_lockstep.load(std::memory_order_acquire)) {
      std::unique_lock<std::mutex> lock(g_step_lock);
      g_step_cv.wait(lock, [] { return g_requested > g_done || !g_running.load(); });
      if (!g_running.load()) break;
      lock.unlock();
      RenderOneFrame(false);
      lock.lock();
      g_done = g_requested;
      g_step_cv.notify_all();
      continue;
    }
    const uint32_t t = NowMs();
    if (!RenderOneFrame(true)) {
      SleepMs(1);
      continue;
    }
    int32_t left = int32_t(t + 33 - NowMs());
    if (left > 0) SleepMs(left);
  }
}

void StartRenderThread() {
  if (g_running.exchange(true)) return;
  g_thread = std::thread(RenderThreadMain);
}

void StopRenderThread() {
  {
    std::lock_guard<std::mutex> lock(g_step_lock);
    g_running.store(false, std::memory_order_release);
  }
  g_step_cv.notify_all();
  // The caller may hold the scene: a frame that waits for it gives up.
  StopFrames(true);
  if (g_thread.joinable()) g_thread.join();
  StopFrames(false);
}

bool IsRenderThreadRunning() { return g_running.load(); }

void SetLockstep(bool on) { g_lockstep.store(on, std::memory_order_release); }
bool IsLockstep() { return g_lockstep.load(std::memory_order_acquire); }

void RunLockstepFrame() {
  SceneLockRelease free_scene;
  std::unique_lock<std::mutex> lock(g_step_lock);
  if (!g_running.load()) return;
  const uint64_t want = ++g_requested;
  g_step_cv.notify_all();
  g_step_cv.wait(lock, [&] { return g_done >= want || !g_running.load(); });
}

uint64_t ComposedFrameCount() { return g_composed.load(); }

bool FrameUnchangedSinceShown(const uint8_t* frame, const FramePresent& present, bool movie_mode,
                              bool bytes_shown) {
  // A movie draws its own pictures over the frame; render states must reach the device.
  if (!frame || !present.submit || present.layout.movie || present.layout.apply_render_states || movie_mode)
    return false;
  const size_t bytes = FrameBytes();
  return g_shown.generation == PresentGeneration() && g_shown.bytes.size() == bytes &&
         g_shown.layout == present.layout && (bytes_shown || std::memcmp(g_shown.bytes.data(), frame, bytes) == 0);
}

void NoteFrameShown(const uint8_t* frame, const FramePresent& present, uint64_t generation) {
  g_shown.bytes.assign(frame, frame + FrameBytes());
  g_shown.layout = present.layout;
  g_shown.generation = generation;
}

void ForgetShownFrame() {
  ForgetComposedFrame();
  g_frame_is_shown = false;
  g_shown.bytes.clear();
  g_shown.bytes.shrink_to_fit();
  g_shown.generation = 0;
}
