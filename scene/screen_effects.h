// Screen effects: rule-mask changes, pattern fades, the band fade, the slide and the
// negative effect.
#pragma once
#include <cstdint>
#include "state/scene_state.h"

// Record 27: the masked background change.
bool StepMaskTransition();
// Overlay record 10: the pattern fade.
bool StepPatternFade();
// Overlay record 5: a band of the next picture fading into the frame (render thread).
bool FadeBandIn(uint8_t* frame);
// The sliding pair of a scrolling background into the frame; false on its last frame.
bool StepSlideTransition(uint8_t* frame);

void SetScreenEffectActive(int on);
bool IsScreenEffectActive();
// Once a turn: the slideshow, the negative effect and the other timed effects.
bool UpdateEffects();
// One step of the slideshow alone.
bool StepSlideshow();
// Starts the slideshow's next change at once (its picture decoded on the loader thread);
// false when the slideshow stopped instead.
bool StartSlideshowChange();
// One step of the negative effect (under the scene lock).
bool StepNegaEffect();
// Steps of UpdateEffects: the window text effects of records 31 and 6, and the countdown
// of a timed choice.
bool StepWindowTextEffects();
bool StepChoiceCountdown();
// After a rule picture is loaded: each pixel's first byte, the one the wipes compare,
// copied into its other two.
void PrepareRuleMask();
// The buffers of the negative effect prepared from the background.
void ResetTransitionBuffers();
