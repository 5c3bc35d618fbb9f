// The scene compositor's menu, choice and object layers.
#pragma once

// Menu buttons and screen objects, the slot list, the gated menu, the movie bar, the
// menu fading with the background, the choice buttons and the object screens.
bool DrawModeLayers();
// The layers of DrawModeLayers outside the choice modes.
bool DrawMenuModeLayers();
// The hover highlight, the hovered link count and the menu animation.
bool DrawMenuHoverLayers();
// The timed-choice marker.
bool DrawTimedChoiceMarker();
// The title animations (record 29).
bool DrawTitleAnimations();
