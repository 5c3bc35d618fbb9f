// The character systems: the composite layers (records 40 to 48) with their blinks and
// cross-fades, the movement and animation tracks of the character slots (records 3 and
// 4), and the base and face characters.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "scene/transition.h"
#include "state/characters.h"

// The 16 layer buffers (SetCharaMode); LayersReady once they exist.
bool AllocCharacterLayers();
void FreeCharacterLayers();
uint8_t AreCharacterLayersReady();
// Body and face (0: none) into layer k (0-2), any other k the work slot; false without layers.
bool LoadCharacterLayer(int body, int face, int k);
// Copies the work slot's pictures over those of layer k.
bool CopyWorkToLayer(int k);
// A new blink phase for layer k, its other counters 0.
void ResetLayerAnimation(int k);
// The characters' blinks drawn by chance, once a turn; false without layers.
bool RandomizeBlink();
// Draws the character layers into the frame; false when the layers do not exist.
bool DrawCharacterLayers(uint8_t* frame);
// Once a turn: the body cross-fade (records 46 and 47) and the face-only change (47).
bool StepCharacterCrossFades();
// The face-only change at its end (record 47 names the face record).
void EndFaceCrossFade();
// One step of the movement of the character slots (transition 200).
void MoveCharacterLayers();

// The animation tracks of the character slots.
bool SetupCharaAnime(int track, int block);
bool SetCharaAnimeFrameCount(int count, int track);
// Definition keyword Anime_SetFrame: a0 image, a1 frame, a2 ticks a frame, a3-a8 geometry.
bool SetCharaAnimeFrame(int track, const int32_t* args);
// A click ends an animation track at its last frame: the record's Rate := frame count - 1.
bool GetCharaAnimeLastFrame(int track, int record);
// One frame of an animation track into a slot's pictures.
bool StepCharaAnime(TransitionRecord& record, int track, uint8_t* color, uint8_t* mask);
bool BlitCharaAnimeFrame(CharaAnimeCurrentFrameRecord& frame);
// The four int32 of each track, 48 bytes in track order.
constexpr size_t kCharaAnimeStateBytes = 48;
bool SaveCharaAnimeState(std::FILE* file);
bool LoadCharaAnimeState(std::FILE* file);

// Base and face characters.
void EnableBaseFaceCharacters();
bool LoadBaseFaceCharacter(int entry, int index, int width, int height, const std::string& file);
bool ComposeFaceOnBase(int k, int x, int y);
// False when that system is not enabled.
bool DrawBaseFaceCharacters(uint8_t* frame);
void FreeBaseFaceCharacters();
