// The frame update of each logic turn and the game-state reset.
#pragma once
#include <cstdint>

void UpdateScene();
void ResetGameState();
// The reset kept for the script: the flags, counters, message history and movies stay.
void ReleaseGameState();
// A click while the text is being revealed or a window text effect runs: true.
bool FinishTextOnClick();

// Game modes named by the frame update.
constexpr int32_t ModeSceneRun = 7;
constexpr int32_t ModeSystemRun = 8;
constexpr int32_t ModeWait = 27;
constexpr int32_t ModeTempMovie = 40;
constexpr int32_t ModePartsEffect = 43;

// The time limit of a text choice: flags (1 counting, 2 counting down the last second),
// its start, its limit in ms and the digit on display.
struct ChoiceTimeLimitRecord {
  uint8_t Flags;
  uint32_t StartTime;
  int32_t LimitMs;
  int32_t Digit;
};
inline ChoiceTimeLimitRecord ChoiceTimeLimit{};

// The time the last turn's update took when the transition step cut it short (ms).
inline uint32_t LastFrameUpdateMs = 0;
