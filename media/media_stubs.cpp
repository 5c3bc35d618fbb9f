// Stand-ins for sound and movie pieces that are not built yet.
#include "media/file_movie.h"
#include "media/memory_movie.h"
#include "media/sound_device.h"

void StopFileMovie() {}
void ReleaseWindowMovie() {}
bool HasWindowMovie() { return false; }
void CloseAviFrameReader() {}
void RestartSavedMovie() {}
