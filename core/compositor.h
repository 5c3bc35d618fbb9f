// The scene compositor.
#pragma once

// Composes the story scene into FrameBuffer.
void ComposeSceneFrame();
