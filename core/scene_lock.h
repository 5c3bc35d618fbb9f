// The scene lock between the logic side and the render thread, the render thread's
// busy flag and the lead limit.
//
// One re-entrant lock: the thread that holds the scene only raises the count, any other
// thread waits until it is free. The main thread holds it for a whole logic turn and for
// each window event; the render thread holds it while it composes a frame and converts
// and hands the frame over outside it.
#pragma once
#include <cstdint>

// Takes the scene (re-entrant; a count), waiting while another thread holds it.
// On the render thread while it composes it does not wait: the frame in progress is its own.
void LockLogic();
void UnlockLogic();
// The count of the thread that holds the scene (0: free).
int32_t GetLogicLockCount();

// Pairs LockLogic with UnlockLogic on every way out of a scope.
class SceneLockGuard {
 public:
  SceneLockGuard() { LockLogic(); }
  ~SceneLockGuard() { UnlockLogic(); }
  SceneLockGuard(const SceneLockGuard&) = delete;
  SceneLockGuard& operator=(const SceneLockGuard&) = delete;
};

// Between the passes of a long logic step: releases the whole count of the calling
// thread, sleeps `sleep_ms` (0: none), lets a thread that waits for the scene (a frame)
// take it once, and takes the count back. Only sleeps when the caller does not hold the
// scene, and on the render thread.
void YieldSceneLock(int sleep_ms = 0);
// Releases the whole count of the calling thread and returns it (0 when it did not hold
// the scene or is the render thread); RetakeSceneLock takes that count back.
int32_t ReleaseSceneLock();
void RetakeSceneLock(int32_t count);

// Frees the scene for a scope in which the thread waits for another one (a join, a
// message box), and takes it back after.
class SceneLockRelease {
 public:
  SceneLockRelease() : count_(ReleaseSceneLock()) {}
  ~SceneLockRelease() { RetakeSceneLock(count_); }
  SceneLockRelease(const SceneLockRelease&) = delete;
  SceneLockRelease& operator=(const SceneLockRelease&) = delete;

 private:
  int32_t count_;
};

// Render thread: waits until the scene is free, takes it and raises the busy flag.
// False (nothing taken) while rendering is off or frames are stopped.
bool BeginFrame();
// Render thread: the composition is done; releases the scene (the busy flag stays up).
void EndCompose();
// Render thread: the frame has been handed over (the busy flag goes down).
void EndFrame();
bool IsRenderBusy();
// While stopped, BeginFrame returns false at once and a waiting BeginFrame gives up
// (the render thread ends while the main thread holds the scene).
void StopFrames(bool stop);

// Logic side, once a turn: counts the turn and waits while more than 2 turns ahead.
// The scene is released around the wait.
bool WaitRenderCatchUp();
// Render thread, after each frame.
void ResetLogicLead();
int32_t GetLogicLeadCount();

// Marks the calling thread as the render thread.
void MarkRenderThread();
bool IsRenderThread();
