// Stand-ins for the background sounds, which the sound commands call and which are not
// built yet.
#include "media/background_sounds.h"

// Stand-in: no background sounds yet.
bool BackgroundSoundCommand(int32_t, int32_t, int32_t) { return true; }
void PlayBackgroundSound(int32_t, int32_t) {}
void LoadBgcvFromFile(const std::string&, int32_t, int32_t) {}
void PauseResumeBgse(bool) {}
void PauseResumeBgcv(bool) {}
