// The run state of the whole program: plain globals read by every subsystem.
#pragma once
#include <cstdint>

#include "state/atomic.h"
#include "state/modes.h"

// Program state number; the game starts in the scene run.
inline int32_t GameMode = kModeSceneRun;
inline int32_t PreviousGameMode = kModeStory;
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
// MovieState of a picture-sequence movie.
constexpr int32_t kMovieStatePictures = 0x1000;
// The transition being waited for, and when the current one started.
inline int32_t CurrentTransition = 0;
inline uint32_t TransitionStartTime = 0;

inline void RequestQuit() { AtomicStore(QuitRequested, int32_t(1)); }

// The main window (written once at start-up); the other two handles are never made.
inline void* MainWindow = nullptr;
inline void* GetMainWindow() { return MainWindow; }
inline void SetMainWindow(void* window) { MainWindow = window; }
inline void* GetInstance() { return nullptr; }
inline void* GetSubWindow() { return nullptr; }
