// Screen effects: rule-mask changes, pattern fades, the band fade, the slide and the
// negative effect.
#pragma once
#include <cstdint>

// The negative effect: mode bits, level, rate or step, and its rule picture (0 none).
inline int32_t NegaState = 0;
inline int32_t NegaLevel = 0;
inline int32_t NegaStep = 0;
inline int32_t NegaRulePicture = 0;

// Record 27: the masked background change.
bool StepMaskTransition();
// Overlay record 10: the pattern fade.
bool StepPatternFade();
// Overlay record 5: a band of the next picture fading into the frame (render thread).
bool FadeBandIn(uint8_t* frame);
// The sliding pair of a scrolling background into the frame; false on its last frame.
bool StepSlideTransition(uint8_t* frame);

// The slideshow steps only while this is 1.
inline uint8_t SlideshowRunning = 0;
// 1 when a slideshow change has just started.
inline uint8_t ScreenEffectActive = 0;
void SetScreenEffectActive(int on);
bool IsScreenEffectActive();
// Once a turn: the slideshow, the negative effect and the other timed effects.
bool UpdateEffects();
// One step of the slideshow alone.
bool StepSlideshow();
// The buffers of the negative effect prepared from the background.
void ResetTransitionBuffers();
