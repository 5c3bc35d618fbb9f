// The shared run state of the whole program: plain globals read by every subsystem.
#pragma once
#include <atomic>
#include <cstdint>

// Cross-thread access to a plain global.
template <class T>
inline T AtomicLoad(T& v) {
  return std::atomic_ref<T>(v).load(std::memory_order_acquire);
}
template <class T>
inline void AtomicStore(T& v, T value) {
  std::atomic_ref<T>(v).store(value, std::memory_order_release);
}

// Program state number; the game starts in 7.
inline int32_t GameMode = 7;
inline int32_t PreviousGameMode = 0;
// 1 = the script may advance; 0 = it waits for something.
inline uint8_t ScriptRuns = 1;
inline uint8_t SkipFlag = 0;
inline uint8_t AutoFlag = 0;
// Non-zero while the current page is complete and waits for a click.
inline int32_t ClickWaitCount = 0;
// Non-zero ends the message loop at its next test.
inline int32_t QuitRequested = 0;
// The render thread draws only while it is 1.
inline uint8_t RenderEnabled = 0;
// Frames are presented through the picture presenter (set at the end of start-up).
inline uint8_t Direct3DPresent = 0;
// Non-zero while a movie plays.
inline int32_t MovieState = 0;
// The transition being waited for, and when the current one started.
inline int32_t CurrentTransition = 0;
inline uint32_t TransitionStartTime = 0;

// Mode numbers named by the main loop.
constexpr int32_t ModeOption = 50;
constexpr int32_t ModeSaveMenu = 51;
constexpr int32_t ModeLoadMenu = 52;
constexpr int32_t ModeMovie = 53;
constexpr int32_t ModeBacklog = 60;
constexpr int32_t ModeCustomSelect = 63;
constexpr int32_t ModeCustomMenu = 64;
constexpr int32_t ModeConfirm = 70;

inline void RequestQuit() { AtomicStore(QuitRequested, int32_t(1)); }
