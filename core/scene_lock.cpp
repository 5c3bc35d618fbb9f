#include "core/scene_lock.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/game_state.h"
#include "platform/clock.h"

namespace {
std::mutex g_scene;
std::condition_variable g_released;  // the scene became free
std::condition_variable g_taken;     // a waiting thread took the scene
std::thread::id g_owner{};
int32_t g_lock_count = 0;  // LogicLockCount
int32_t g_waiters = 0;     // threads waiting for the scene
uint64_t g_takes = 0;      // times a waiting or free scene was taken
bool g_frames_stopped = false;
std::atomic<bool> g_render_busy{false};  // RenderBusy
std::atomic<int32_t> g_lead{0};          // LogicLeadCount
std::atomic<std::thread::id> g_render_thread{};

bool HeldByCaller() { return g_lock_count > 0 && g_owner == std::this_thread::get_id(); }

// With g_scene held: waits until the scene is free (or `give_up` holds) and takes it.
template <typename GiveUp>
bool Take(std::unique_lock<std::mutex>& lock, int32_t count, GiveUp give_up) {
  if (g_lock_count > 0) {
    ++g_waiters;
    g_released.wait(lock, [&] { return g_lock_count == 0 || give_up(); });
    --g_waiters;
    if (g_lock_count > 0) {
      g_taken.notify_all();  // a yielding thread no longer waits for this one
      return false;
    }
  }
  g_owner = std::this_thread::get_id();
  g_lock_count = count;
  ++g_takes;
  g_taken.notify_all();
  return true;
}

void Take(std::unique_lock<std::mutex>& lock, int32_t count) {
  Take(lock, count, [] { return false; });
}

// With g_scene held by the caller's count: frees the scene and returns the count.
int32_t ReleaseAll() {
  const int32_t n = g_lock_count;
  g_lock_count = 0;
  g_owner = std::thread::id{};
  g_released.notify_all();
  return n;
}
}  // namespace

void MarkRenderThread() { g_render_thread.store(std::this_thread::get_id()); }
bool IsRenderThread() { return g_render_thread.load() == std::this_thread::get_id(); }

void LockLogic() {
  std::unique_lock<std::mutex> lock(g_scene);
  if (HeldByCaller()) {
    ++g_lock_count;
    return;
  }
  Take(lock, 1);
}

void UnlockLogic() {
  std::lock_guard<std::mutex> guard(g_scene);
  if (!HeldByCaller()) return;
  if (--g_lock_count == 0) {
    g_owner = std::thread::id{};
    g_released.notify_all();
  }
}

int32_t GetLogicLockCount() {
  std::lock_guard<std::mutex> guard(g_scene);
  return g_lock_count;
}

void YieldSceneLock(int sleep_ms) {
  std::unique_lock<std::mutex> lock(g_scene);
  if (IsRenderThread() || !HeldByCaller()) {
    lock.unlock();
    if (sleep_ms > 0) SleepMs(sleep_ms);
    return;
  }
  const int32_t n = ReleaseAll();
  if (sleep_ms > 0) {
    lock.unlock();
    SleepMs(sleep_ms);
    lock.lock();
  }
  // A thread that already waits gets the scene once before this one takes it back.
  const uint64_t takes = g_takes;
  g_taken.wait(lock, [&] { return g_waiters == 0 || g_takes != takes || g_lock_count > 0; });
  Take(lock, n);
}

int32_t ReleaseSceneLock() {
  if (IsRenderThread()) return 0;
  std::lock_guard<std::mutex> guard(g_scene);
  if (!HeldByCaller()) return 0;
  return ReleaseAll();
}

void RetakeSceneLock(int32_t count) {
  if (count <= 0) return;
  std::unique_lock<std::mutex> lock(g_scene);
  Take(lock, count);
}

bool BeginFrame() {
  std::unique_lock<std::mutex> lock(g_scene);
  if (AtomicLoad(RenderEnabled) == 0 || g_frames_stopped) return false;
  if (HeldByCaller()) {
    ++g_lock_count;
  } else if (!Take(lock, 1, [] { return g_frames_stopped; })) {
    return false;
  }
  if (AtomicLoad(RenderEnabled) == 0 || g_frames_stopped) {
    if (--g_lock_count == 0) ReleaseAll();
    return false;
  }
  g_render_busy.store(true, std::memory_order_release);
  return true;
}

void EndCompose() { UnlockLogic(); }

void EndFrame() { g_render_busy.store(false, std::memory_order_release); }

bool IsRenderBusy() { return g_render_busy.load(std::memory_order_acquire); }

void StopFrames(bool stop) {
  std::lock_guard<std::mutex> guard(g_scene);
  g_frames_stopped = stop;
  g_released.notify_all();
}

bool WaitRenderCatchUp() {
  g_lead.fetch_add(1, std::memory_order_acq_rel);
  if (g_lead.load(std::memory_order_acquire) <= 2) return true;
  SceneLockRelease free_scene;
  // While rendering is paused no frame resets the lead; do not stop the logic for good.
  while (g_lead.load(std::memory_order_acquire) > 2 && AtomicLoad(RenderEnabled) != 0 &&
         AtomicLoad(QuitRequested) == 0) {
    std::this_thread::yield();
  }
  return true;
}

void ResetLogicLead() { g_lead.store(0, std::memory_order_release); }
int32_t GetLogicLeadCount() { return g_lead.load(std::memory_order_acquire); }
