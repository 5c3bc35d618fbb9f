// The scene compositor.
#pragma once
#include <cstdint>

// Composes the story scene into FrameBuffer.
void ComposeSceneFrame();
// The background layers and the characters only (the backdrop of the backlog screen).
bool ComposeBackgroundLayers();
// A whole scene frame, then copied into BackGroundBuffer.
bool ComposeSceneIntoBackground();

// Draws the first `count` stored parts onto `destination` (a screen-size picture).
bool DrawPartRecords(uint8_t* destination, int count);
