#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/game_state.h"
#include "core/scene_lock.h"

// Many lock and frame cycles from two threads: a frame never overlaps a held scene.
TEST(SceneLockStress, FramesNeverOverlapTheHeldScene) {
  AtomicStore(RenderEnabled, uint8_t(1));
  std::atomic<bool> stop{false};
  std::atomic<int> in_frame{0}, held{0}, violations{0}, frames{0};
  std::thread render([&] {
    MarkRenderThread();
    while (!stop.load()) {
      if (!TryBeginFrame()) {
        std::this_thread::yield();
        continue;
      }
      in_frame.store(1);
      if (held.load() != 0) violations.fetch_add(1);
      for (int i = 0; i < 50; ++i) std::atomic_signal_fence(std::memory_order_seq_cst);
      in_frame.store(0);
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
  // While the scene is held no frame begins.
  AtomicStore(RenderEnabled, uint8_t(1));
  LockLogic();
  EXPECT_FALSE(TryBeginFrame());
  UnlockLogic();
  EXPECT_TRUE(TryBeginFrame());
  EndFrame();
  AtomicStore(RenderEnabled, uint8_t(0));
  EXPECT_FALSE(TryBeginFrame());
}

TEST(SceneLock, LeadLimitDoesNotWaitWhileRenderingIsOff) {
  AtomicStore(RenderEnabled, uint8_t(0));
  ResetLogicLead();
  for (int i = 0; i < 10; ++i) WaitRenderCatchUp();
  EXPECT_EQ(GetLogicLeadCount(), 10);
  ResetLogicLead();
  EXPECT_EQ(GetLogicLeadCount(), 0);
}
