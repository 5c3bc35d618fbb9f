// The render thread: composes a frame by GameMode every 33 ms and presents it.
#pragma once
#include <cstdint>

#include "core/picture_presenter.h"

void RenderThreadMain();
void StartRenderThread();
// Clears the run flag, wakes the thread and waits for its end.
void StopRenderThread();
bool IsRenderThreadRunning();

// Composes the frame of the current GameMode into FrameBuffer (one pass of the table).
void ComposeFrameByMode();

// Lockstep (virtual clock): the render thread composes exactly one frame per request.
void SetLockstep(bool on);
bool IsLockstep();
// Main thread, lockstep: asks for one frame and waits until it is composed and submitted.
void RunLockstepFrame();
// Frames composed since start (tests).
uint64_t ComposedFrameCount();

// Real time: the frame just composed needs no conversion, upload or present when its
// bytes and layout are those of the last frame handed over and nothing since may have
// changed what the window shows (PresentGeneration). A movie (over the frame, or the movie
// mode the frame was composed in) is always handed over. `bytes_shown`: the frame is known
// to be the one handed over (not composed since), so its bytes are not compared.
bool FrameUnchangedSinceShown(const uint8_t* frame, const FramePresent& present, bool movie_mode,
                              bool bytes_shown = false);
// The frame handed over, with the generation its hand-over started.
void NoteFrameShown(const uint8_t* frame, const FramePresent& present, uint64_t generation);
void ForgetShownFrame();
