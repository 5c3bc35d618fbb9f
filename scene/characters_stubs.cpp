// Stand-ins for the character layers and the base and face characters.
#include "scene/characters.h"

bool DrawCharacterLayers(uint8_t*) { return false; }
void MoveCharacterLayers() {}
bool CopyWorkToLayer(int) { return true; }
bool GetCharaAnimeLastFrame(int, int) { return true; }
bool StepCharaAnime(TransitionRecord&, int, uint8_t*, uint8_t*) { return true; }
bool DrawBaseFaceCharacters(uint8_t*) { return false; }
