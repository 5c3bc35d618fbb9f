#include "core/shell/render_thread.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/game_state.h"
#include "core/picture_presenter.h"
#include "core/scene_lock.h"
#include "core/screen_buffers.h"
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

// One frame: composed by mode under the scene lock (waiting for a logic turn in
// progress), then converted and handed over outside it. False when rendering is off.
bool RenderOneFrame() {
  if (!BeginFrame()) return false;
  ComposeFrameByMode();
  g_composed.fetch_add(1, std::memory_order_relaxed);
  const bool present = AtomicLoad(RenderEnabled) == 1 || AtomicLoad(GameMode) == kModeMovie;
  FramePresent frame;
  if (present) frame = PrepareFramePresent();
  EndCompose();
  if (present) SubmitFramePresent(FrameBuffer, frame);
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
      RenderOneFrame();
      lock.lock();
      g_done = g_requested;
      g_step_cv.notify_all();
      continue;
    }
    const uint32_t t = NowMs();
    if (!RenderOneFrame()) {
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
