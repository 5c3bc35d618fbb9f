// What lets the render thread keep the frame it composed last: a count of the things that
// may change the pictures or the frame behind the records' back (events, statements,
// pictures loaded off the logic turn, frames composed on the logic side), and the clock
// time at which a layer the composer draws from the clock looks different.
#pragma once
#include <atomic>
#include <cstdint>

inline std::atomic<uint64_t> SceneChangeCount{0};
inline void NoteSceneChange() { SceneChangeCount.fetch_add(1, std::memory_order_release); }
// Statements run: counted by the logic thread alone, which holds the scene while it runs one.
inline uint64_t StatementRunCount = 0;
inline void NoteStatementRun() {
  std::atomic_ref<uint64_t>(StatementRunCount).store(StatementRunCount + 1, std::memory_order_relaxed);
}
// Both counts: any change of either moves it.
inline uint64_t SceneChanges() {
  return SceneChangeCount.load(std::memory_order_acquire) +
         std::atomic_ref<uint64_t>(StatementRunCount).load(std::memory_order_relaxed);
}

// Render thread only, reset before each composition: whether a layer drawn from the clock
// was drawn, and the earliest time at which one of them changes.
struct ClockDrawnRecord {
  bool Drawn;
  uint32_t ChangesAt;
};
inline ClockDrawnRecord ClockDrawn{};
// A layer drawn from the clock looks different from `at` on (0 ms: from the next frame).
inline void NoteClockDrawn(uint32_t now, uint32_t in_ms) {
  const uint32_t at = now + in_ms;
  if (!ClockDrawn.Drawn || int32_t(at - ClockDrawn.ChangesAt) < 0) ClockDrawn.ChangesAt = at;
  ClockDrawn.Drawn = true;
}
