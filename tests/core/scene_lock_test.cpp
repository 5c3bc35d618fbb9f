#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "core/game_state.h"
#include "core/picture_presenter.h"
#include "core/scene_lock.h"
#include "core/shell/render_thread.h"
#include "platform/clock.h"

namespace {
// Waits up to two seconds for `done`.
template <typename Done>
bool WaitFor(Done done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}
}  // namespace

// Many lock and frame cycles from two threads: a frame never overlaps a held scene and
// a held scene never overlaps a frame; a plain word written by both sides stays exact.
TEST(SceneLockStress, LogicAndFramesExcludeEachOther) {
  AtomicStore(RenderEnabled, uint8_t(1));
  std::atomic<bool> stop{false};
  std::atomic<int> in_frame{0}, held{0}, violations{0}, frames{0};
  int shared = 0;  // only ever touched under the scene lock
  std::thread render([&] {
    MarkRenderThread();
    while (!stop.load()) {
      if (!BeginFrame()) {
        std::this_thread::yield();
        continue;
      }
      in_frame.store(1);
      if (held.load() != 0) violations.fetch_add(1);
      LockLogic();  // composer code nested in the frame does not wait
      ++shared;
      UnlockLogic();
      for (int i = 0; i < 50; ++i) std::atomic_signal_fence(std::memory_order_seq_cst);
      in_frame.store(0);
      EndCompose();
      EndFrame();
      ResetLogicLead();
      frames.fetch_add(1);
    }
  });
  for (int i = 0; i < 20000; ++i) {
    LockLogic();
    LockLogic();  // re-entrant
    held.store(1);
    if (in_frame.load() != 0) violations.fetch_add(1);
    ++shared;
    held.store(0);
    UnlockLogic();
    UnlockLogic();
    if (i % 64 == 0) WaitRenderCatchUp();
  }
  stop.store(true);
  render.join();
  EXPECT_EQ(violations.load(), 0);
  EXPECT_EQ(GetLogicLockCount(), 0);
  EXPECT_GT(frames.load(), 0);
  EXPECT_EQ(shared, 20000 + frames.load());
  AtomicStore(RenderEnabled, uint8_t(0));
}

TEST(SceneLock, GuardReleasesOnEveryPathAndUnlockNeverGoesNegative) {
  {
    SceneLockGuard a;
    SceneLockGuard b;
    EXPECT_EQ(GetLogicLockCount(), 2);
  }
  EXPECT_EQ(GetLogicLockCount(), 0);
  UnlockLogic();
  EXPECT_EQ(GetLogicLockCount(), 0);
  AtomicStore(RenderEnabled, uint8_t(0));
  EXPECT_FALSE(BeginFrame());
  EXPECT_EQ(GetLogicLockCount(), 0);
}

// The owner only raises the count; another thread waits until the whole count is released.
TEST(SceneLock, ReentrantForTheOwnerAnotherThreadWaits) {
  LockLogic();
  LockLogic();
  std::atomic<bool> taken{false};
  std::thread other([&] {
    SceneLockGuard lock;
    taken.store(true);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_FALSE(taken.load());
  UnlockLogic();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_FALSE(taken.load());
  EXPECT_EQ(GetLogicLockCount(), 1);
  UnlockLogic();
  other.join();
  EXPECT_TRUE(taken.load());
  EXPECT_EQ(GetLogicLockCount(), 0);
  // An unlock by a thread that does not hold the scene changes nothing.
  LockLogic();
  std::thread stray([] { UnlockLogic(); });
  stray.join();
  EXPECT_EQ(GetLogicLockCount(), 1);
  UnlockLogic();
}

// A frame waits for a held scene instead of being dropped, and keeps the busy flag up
// from its start until it is handed over (not only while it composes).
TEST(SceneLock, FrameWaitsForTheTurnInsteadOfSkipping) {
  AtomicStore(RenderEnabled, uint8_t(1));
  std::atomic<int> phase{0};
  LockLogic();
  std::thread render([&] {
    MarkRenderThread();
    const bool began = BeginFrame();
    phase.store(began ? 1 : -1);
    if (!began) return;
    LockLogic();  // nested on the render thread: the frame's own
    UnlockLogic();
    EndCompose();
    while (phase.load() != 2) std::this_thread::yield();
    EndFrame();
    phase.store(3);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(phase.load(), 0);  // still waiting
  EXPECT_FALSE(IsRenderBusy());
  UnlockLogic();
  ASSERT_TRUE(WaitFor([&] { return phase.load() == 1; }));
  // Composed and released: the scene is free again while the busy flag stays up.
  LockLogic();
  EXPECT_TRUE(IsRenderBusy());
  UnlockLogic();
  phase.store(2);
  ASSERT_TRUE(WaitFor([&] { return phase.load() == 3; }));
  render.join();
  EXPECT_FALSE(IsRenderBusy());
  EXPECT_EQ(GetLogicLockCount(), 0);
  AtomicStore(RenderEnabled, uint8_t(0));
}

// A yield gives a waiting frame the scene once and takes the whole count back.
TEST(SceneLock, YieldLetsAWaitingFrameThrough) {
  AtomicStore(RenderEnabled, uint8_t(1));
  std::atomic<int> composed{0};
  LockLogic();
  LockLogic();
  std::thread render([&] {
    MarkRenderThread();
    if (!BeginFrame()) return;
    composed.store(1);
    EndCompose();
    EndFrame();
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(composed.load(), 0);
  YieldSceneLock();
  EXPECT_EQ(composed.load(), 1);
  EXPECT_EQ(GetLogicLockCount(), 2);
  render.join();
  UnlockLogic();
  UnlockLogic();
  // Without a hold a yield only sleeps.
  YieldSceneLock(1);
  EXPECT_EQ(GetLogicLockCount(), 0);
  AtomicStore(RenderEnabled, uint8_t(0));
}

// A released scope frees the scene for another thread and takes the count back.
TEST(SceneLock, ReleaseScopeFreesTheSceneForAJoin) {
  SceneLockGuard outer;
  SceneLockGuard inner;
  std::atomic<bool> taken{false};
  {
    SceneLockRelease free_scene;
    EXPECT_EQ(GetLogicLockCount(), 0);
    std::thread other([&] {
      SceneLockGuard lock;
      taken.store(true);
    });
    other.join();
  }
  EXPECT_TRUE(taken.load());
  EXPECT_EQ(GetLogicLockCount(), 2);
}

// Stopped frames end a wait for the scene, so the render thread can end while it is held.
TEST(SceneLock, StoppedFramesEndTheWait) {
  AtomicStore(RenderEnabled, uint8_t(1));
  std::atomic<int> result{0};
  LockLogic();
  std::thread render([&] {
    MarkRenderThread();
    result.store(BeginFrame() ? 1 : -1);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  StopFrames(true);
  render.join();
  StopFrames(false);
  EXPECT_EQ(result.load(), -1);
  EXPECT_EQ(GetLogicLockCount(), 1);
  UnlockLogic();
  AtomicStore(RenderEnabled, uint8_t(0));
}

// The render thread itself composes frames while a long logic step holds the scene and
// yields between its passes; it ends while the scene is held, as at shut-down.
TEST(SceneLock, RenderThreadComposesWhileALogicStepYields) {
  AtomicStore(RenderEnabled, uint8_t(1));
  AtomicStore(GameMode, int32_t(kModeMovie));  // the frame keeps its content
  SetLockstep(false);
  StartRenderThread();
  LockLogic();
  const uint64_t before = ComposedFrameCount();
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  EXPECT_EQ(ComposedFrameCount(), before);  // no frame while the step runs without a yield
  bool through = false;
  for (int pass = 0; pass < 2000 && !through; ++pass) {
    YieldSceneLock(1);
    through = ComposedFrameCount() > before;
  }
  EXPECT_TRUE(through);
  EXPECT_EQ(GetLogicLockCount(), 1);
  StopRenderThread();
  UnlockLogic();
  EXPECT_EQ(GetLogicLockCount(), 0);
  AtomicStore(RenderEnabled, uint8_t(0));
  AtomicStore(GameMode, int32_t(0));
  ClearDeviceLost();
  SetMinimizePending(0);
}

TEST(SceneLock, LeadLimitDoesNotWaitWhileRenderingIsOff) {
  AtomicStore(RenderEnabled, uint8_t(0));
  ResetLogicLead();
  for (int i = 0; i < 10; ++i) WaitRenderCatchUp();
  EXPECT_EQ(GetLogicLeadCount(), 10);
  ResetLogicLead();
  EXPECT_EQ(GetLogicLeadCount(), 0);
}
