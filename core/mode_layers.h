// The scene compositor's menu, choice and object layers.
#pragma once
#include <cstdint>

// The step of the scene compositor between the name plate and the message text: the
// layer that the mode's row of the mode table names; without one, the menu fading with
// the background.
bool DrawModeLayers();
// The layers of the mode table's rows.
bool DrawMenuLayers();          // menus: the screen objects
bool DrawSlotListLayers();      // the slot list of SetLoadMenu
bool DrawOmakeMenuLayers();     // the menu gated by unlock bytes
bool DrawMovieBarLayers();      // the temporary movie's bar
bool DrawChoiceLayers();        // the choice buttons, their texts and the countdown bar
bool DrawObjectScreenLayers();  // the object screens
bool DrawFadingMenuLayers();    // a menu fading with the background
// The hover highlight, the hovered link count and the menu animation.
bool DrawMenuHoverLayers();
// The timed-choice marker.
bool DrawTimedChoiceMarker();
// The title animations (record 29).
bool DrawTitleAnimations();
// A piece of the parts sheet (LayerImage0 through LayerMask0) onto the frame.
void DrawSheetPiece(int64_t dx, int64_t dy, int64_t sx, int64_t sy, int64_t w, int64_t h, int level);
