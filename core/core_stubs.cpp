// Stand-ins for engine-core pieces that are not built yet. Each goes when its real
// implementation lands.
#include <cstring>

#include "core/compositor.h"
#include "core/image_archive.h"
#include "core/screen_buffers.h"

// Stand-in: no stored parts exist yet.
bool DrawPartRecords(uint8_t*, int) { return true; }
