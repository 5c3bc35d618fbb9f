// The records of the character systems: the composite layers with their blink counters,
// the animation tracks of the character slots, and the base and face pictures.
#pragma once
#include <cstdint>

// Layers 0 to 2 and the work slot (3): screen-size pictures (W x H x 3 + 8 bytes), the
// alpha pictures holding the coverage byte three times a pixel.
constexpr int kCharacterLayerCount = 3;
constexpr int kWorkLayer = 3;
struct CharacterLayerBuffersRecord {
  uint8_t* BodyColor[4];
  uint8_t* BodyAlpha[4];
  uint8_t* FaceColor[4];
  uint8_t* FaceAlpha[4];
};
inline CharacterLayerBuffersRecord CharacterLayerBuffers{};
// Set once the layer buffers exist.
inline uint8_t LayersReady = 0;

// One layer's blink counters.
struct BlinkCounterRecord {
  int32_t Phase;        // 0..63
  int32_t DelayCount;
  int32_t BlinkState;   // 0 waiting, 1 blinking
  int32_t FrameCount;
  int32_t ImageCount;
};
inline BlinkCounterRecord BlinkCounters[kCharacterLayerCount] = {};
// The delay in frames before blink p of layer k; zero until a load fills it.
constexpr int kBlinkPhases = 64;
inline int8_t BlinkDelayTable[kCharacterLayerCount][kBlinkPhases] = {};

// The animation tracks of the character slots.
constexpr int kCharaAnimeTracks = 3;
constexpr int kCharaAnimeFrames = 128;
struct CharaAnimeFrameRecord {
  int16_t Image;
  int32_t X, Y, Width, Height, SourceX, SourceY;
};
struct CharaAnimeTrackRecord {
  int32_t TickCount;
  int32_t FrameCount;
  int32_t TicksPerFrame;
  int32_t Spare;  // only the save files write and read it
  CharaAnimeFrameRecord Frames[kCharaAnimeFrames];
};
inline CharaAnimeTrackRecord CharaAnimeTrack[kCharaAnimeTracks] = {};
// The frame a track shows: the pictures it decodes into, its image and the track's block.
struct CharaAnimeCurrentFrameRecord {
  uint8_t* Color;
  uint8_t* Mask;
  int32_t Image;
  int32_t Block;
};
inline CharaAnimeCurrentFrameRecord CharaAnimeCurrentFrame[kCharaAnimeTracks] = {};

// The base and face characters: entries 0-3 the bases, 4-7 the faces; pictures of their
// own size (rows bottom-up), the alpha byte three times a pixel.
constexpr int kBaseFaceEntries = 8;
constexpr int kFirstFaceEntry = 4;
struct BaseFaceEntryRecord {
  uint8_t* Color;
  uint8_t* Alpha;
  int32_t Width;
  int32_t Height;
};
inline BaseFaceEntryRecord BaseFaceTable[kBaseFaceEntries] = {};
inline uint8_t BaseFaceEnabled = 0;

// The place of face 3 on base 3, which no record holds (LoadFaceChar, ShowCharaEx).
inline int32_t FaceOffset3X = 0;
inline int32_t FaceOffset3Y = 0;
