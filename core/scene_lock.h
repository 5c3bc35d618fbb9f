// The scene lock between the logic side and the render thread, the render thread's
// busy flag and the lead limit.
#pragma once
#include <cstdint>

// Waits until no frame is in progress, then takes the scene (re-entrant; a count).
// On the render thread it does not wait: the frame in progress is its own.
void LockLogic();
void UnlockLogic();
int32_t GetLogicLockCount();

// Pairs LockLogic with UnlockLogic on every way out of a scope.
class SceneLockGuard {
 public:
  SceneLockGuard() { LockLogic(); }
  ~SceneLockGuard() { UnlockLogic(); }
  SceneLockGuard(const SceneLockGuard&) = delete;
  SceneLockGuard& operator=(const SceneLockGuard&) = delete;
};

// Render thread: the test whether the scene is held (or rendering is off) and the raising
// of the busy flag, as one step. True when a frame may be composed now.
bool TryBeginFrame();
// Render thread: the frame has been presented.
void EndFrame();
bool IsRenderBusy();

// Logic side, once a turn: counts the turn and waits while more than 2 turns ahead.
bool WaitRenderCatchUp();
// Render thread, after each frame.
void ResetLogicLead();
int32_t GetLogicLeadCount();

// Marks the calling thread as the render thread.
void MarkRenderThread();
bool IsRenderThread();
