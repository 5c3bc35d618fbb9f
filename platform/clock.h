// Millisecond clock, real or virtual.
#pragma once
#include <cstdint>

// A 32-bit uptime-like clock starting at a large base, so 0 always means "long ago".
// Take differences as int32_t(now - then).
uint32_t NowMs();
// While set on a thread, its reads of the clock (NowMs) and of the random generator are
// counted there: what a frame drew from them may look different on the next one.
inline thread_local uint32_t* ChanceReadCount = nullptr;
// NowMs without counting the read (for a caller that tells itself when its drawing changes).
uint32_t NowMsUncounted();

// Sleeps. On the virtual clock a sleep by the main thread advances the clock by
// `ms` instead of waiting; other threads only yield.
void SleepMs(int ms);

// Switches to the virtual clock (tests, headless runner). It starts at the base.
void UseVirtualClock(bool on);
bool IsVirtualClock();
void AdvanceVirtualClock(uint32_t ms);
void SetVirtualClock(uint32_t now);

// Marks the calling thread as the main thread (the one whose sleeps advance the virtual clock).
void MarkMainThread();
bool IsMainThread();

// Timer resolution: Linux timers are already fine-grained; kept for the call sites.
void SetTimerResolution(bool fine);
// Asks for a raised priority of the calling thread; where the system refuses, nothing changes.
void RaiseThreadPriority();

constexpr uint32_t kClockBaseMs = 10000000;
