// Keeping the frame composed last: composing again would give the same bytes when the
// records every composer reads are as that composition left them (and it left them as it
// found them), nothing has changed pictures or the frame since (SceneChanges), no
// layer drawn from the clock is due, the composition before gave the same bytes from the
// same start, and the frame is younger than a second.
#pragma once
#include <cstdint>

// Render thread, holding the scene: composes the frame by mode unless the frame in
// FrameBuffer still holds. True when it composed.
bool ComposeUnlessFrameHolds(uint32_t now);
// Render thread, holding the scene: always composes. With the check on, a frame that
// ComposeUnlessFrameHolds would have kept is compared with the new one, and a difference
// is reported on stderr and ends the program. The check is on when VNRT_CHECK_KEPT_FRAMES
// is set.
void ComposeCheckingHold(uint32_t now);
// The next frame is composed whatever holds.
void ForgetComposedFrame();
