// Stand-ins for engine-core pieces that are not built yet. Each goes when its real
// implementation lands.
#include <cstring>

#include "core/compositor.h"
#include "core/image_archive.h"
#include "core/keyboard_hook.h"
#include "core/screen_buffers.h"

void InstallKeyboardHook() {}
void RemoveKeyboardHook() {}
void SetWinLockGuard(int) {}
void CloseCaptionBarOnDeactivate() {}
