// Stand-ins for sound and movie pieces that are not built yet.
#include "media/file_movie.h"
#include "media/jpeg_movie.h"
#include "media/memory_movie.h"
#include "media/sound_device.h"
#include "media/sound_lines.h"

void StopSoundLine(int) {}
void CloseJpegMovie() {}
void StopFileMovie() {}
void ReleaseWindowMovie() {}
bool HasWindowMovie() { return false; }
void CloseAviFrameReader() {}
void RestartSavedMovie() {}
