// Stand-ins for engine-core pieces that are not built yet. Each goes when its real
// implementation lands.
#include <cstring>

#include "core/compositor.h"
#include "core/image_archive.h"
#include "core/keyboard_hook.h"
#include "core/screen_buffers.h"

// Stand-in compositor: shows the background buffer as it stands.
void ComposeSceneFrame() {
  if (FrameBuffer && BackGroundBuffer) std::memcpy(FrameBuffer, BackGroundBuffer, ScreenBufferSize());
}

void FreeImageScratch() {}
void InstallKeyboardHook() {}
void RemoveKeyboardHook() {}
