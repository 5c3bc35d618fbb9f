/*
 * Supplies the program's millisecond time, from the steady clock or from a virtual counter that
 * moves only when told to. NowMs and SleepMs look at g_virtual on each call, so callers work the
 * same way with both. On the virtual clock, time moves through the main thread's sleeps,
 * AdvanceVirtualClock or SetVirtualClock, so MarkMainThread has to run before sleeps can advance
 * it.
 */
#include "platform/clock.h"

#include <atomic>
#include <chrono>
#include <thread>

#include <SDL.h>

namespace {
std::atomic<bool> g_virtual{false};
std::atomic<uint32_t> g_virtual_now{kClockBaseMs};
// The default id matches no running thread, so until a thread is marked IsMainThread is false
// everywhere.
std::atomic<std::thread::id> g_main_thread{};
const auto g_start = std::chrono::steady_clock::now();
}  // namespace

uint32_t NowMs() {
  if (ChanceReadCount) ++*ChanceReadCount;
  return NowMsUncounted();
}

uint32_t NowMsUncounted() {
  if (g_virtual.load(std::memory_order_acquire)) return g_virtual_now.load(std::memory_order_acquire);
  auto elapsed = std::chrono::steady_clock::now() - g_start;
  return kClockBaseMs + uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

void SleepMs(int ms) {
  if (g_virtual.load(std::memory_order_acquire)) {
    // Sleeps of other threads add nothing; otherwise the time would depend on how threads are
    // scheduled.
    if (ms > 0 && IsMainThread()) g_virtual_now.fetch_add(uint32_t(ms), std::memory_order_acq_rel);
    std::this_thread::yield();
    return;
  }
  if (ms <= 0) {
    std::this_thread::yield();
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void UseVirtualClock(bool on) {
  // The counter is reset before the switch is published, so a thread that sees the virtual clock
  // on doesn't read a leftover time.
  g_virtual_now.store(kClockBaseMs);
  g_virtual.store(on, std::memory_order_release);
}
bool IsVirtualClock() { return g_virtual.load(std::memory_order_acquire); }
void AdvanceVirtualClock(uint32_t ms) { g_virtual_now.fetch_add(ms, std::memory_order_acq_rel); }
void SetVirtualClock(uint32_t now) { g_virtual_now.store(now, std::memory_order_release); }

void MarkMainThread() { g_main_thread.store(std::this_thread::get_id()); }
bool IsMainThread() { return g_main_thread.load() == std::this_thread::get_id(); }

void SetTimerResolution(bool) {}

void RaiseThreadPriority() { SDL_SetThreadPriority(SDL_THREAD_PRIORITY_HIGH); }
