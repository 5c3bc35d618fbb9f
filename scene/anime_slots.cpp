#include "scene/anime_slots.h"

#include <cstring>

#include "state/anime_objects.h"

void ClearAnimeObjects() { std::memset(AnimeObject, 0, sizeof AnimeObject); }
