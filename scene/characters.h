// Character layers.
#pragma once
#include <cstdint>

#include "scene/transition.h"

void FreeCharacterLayers();
// Draws the character layers into the frame; false when the layers do not exist.
bool DrawCharacterLayers(uint8_t* frame);
// One step of the movement of the character layers (transition 200).
void MoveCharacterLayers();
// Copies the work slot's pictures over those of layer k.
bool CopyWorkToLayer(int k);
// A click ends an animation track at its last frame: the record's Rate := frame count - 1.
bool GetCharaAnimeLastFrame(int track, int record);
// One frame of an animation track into a slot's pictures.
bool StepCharaAnime(TransitionRecord& record, int track, uint8_t* color, uint8_t* mask);

// Base and face characters: false when that system is not enabled.
bool DrawBaseFaceCharacters(uint8_t* frame);

// The characters' blinks drawn by chance, once a turn.
bool RandomizeBlink();
