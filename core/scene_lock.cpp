#include "core/scene_lock.h"

#include <atomic>
#include <mutex>
#include <thread>

#include "core/game_state.h"
#include "platform/clock.h"

namespace {
// One small mutex makes "test busy + take" and "test held + raise busy" single steps.
std::mutex g_scene;
int32_t g_lock_count = 0;  // LogicLockCount
bool g_render_busy = false;  // RenderBusy
std::atomic<int32_t> g_lead{0};  // LogicLeadCount
std::atomic<std::thread::id> g_render_thread{};
}  // namespace

void MarkRenderThread() { g_render_thread.store(std::this_thread::get_id()); }
bool IsRenderThread() { return g_render_thread.load() == std::this_thread::get_id(); }

void LockLogic() {
  const bool render = IsRenderThread();
  for (;;) {
    {
      std::lock_guard<std::mutex> guard(g_scene);
      if (render || !g_render_busy) {
        ++g_lock_count;
        return;
      }
    }
    SleepMs(0);
  }
}

void UnlockLogic() {
  std::lock_guard<std::mutex> guard(g_scene);
  if (g_lock_count > 0) --g_lock_count;
}

int32_t GetLogicLockCount() {
  std::lock_guard<std::mutex> guard(g_scene);
  return g_lock_count;
}

bool TryBeginFrame() {
  std::lock_guard<std::mutex> guard(g_scene);
  if (AtomicLoad(RenderEnabled) == 0 || g_lock_count > 0) return false;
  g_render_busy = true;
  return true;
}

void EndFrame() {
  std::lock_guard<std::mutex> guard(g_scene);
  g_render_busy = false;
}

bool IsRenderBusy() {
  std::lock_guard<std::mutex> guard(g_scene);
  return g_render_busy;
}

bool WaitRenderCatchUp() {
  g_lead.fetch_add(1, std::memory_order_acq_rel);
  // While rendering is paused no frame resets the lead; do not stop the logic for good.
  while (g_lead.load(std::memory_order_acquire) > 2 && AtomicLoad(RenderEnabled) != 0 &&
         AtomicLoad(QuitRequested) == 0) {
    std::this_thread::yield();
  }
  return true;
}

void ResetLogicLead() { g_lead.store(0, std::memory_order_release); }
int32_t GetLogicLeadCount() { return g_lead.load(std::memory_order_acquire); }
