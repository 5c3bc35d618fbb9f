// The records of the process menu and the custom menu.
#pragma once
#include <cstdint>

// A piece of a sheet placed on the screen: where, how large, from where, and whether it
// is shown (or used, or enabled).
struct MenuPiece {
  int32_t X, Y, Width, Height;
  int32_t SourceX, SourceY;
  int32_t Shown;
};

// The process menu.
constexpr int32_t kProcessDisabled = 0;
constexpr int32_t kProcessJump = 1;
constexpr int32_t kProcessSoundTest = 16;
constexpr int32_t kProcessPageMove = 256;
constexpr int32_t kProcessReplay = 4096;
constexpr int32_t kRolloverNone = 0;
constexpr int32_t kRolloverBuffer = 1;
constexpr int32_t kRolloverFile = 16;

struct ProcessMouseArea {
  int32_t Used, X, Y, Width, Height;
};
struct ProcessRollover {
  int32_t Kind;
  int32_t X, Y, Width, Height, SourceX, SourceY;
  int32_t Picture;
};
constexpr int kProcessMouseAreaCount = 16;
struct ProcessMenuOwnerRecord {
  int32_t Kind;
  int32_t X, Y, Width, Height;  // the highlight's place
  int32_t SourceX, SourceY;     // the highlight's piece of LayerImage0
  int32_t Param;                // script label, or music number of a sound test
  ProcessMouseArea Areas[kProcessMouseAreaCount];
  MenuPiece Act;  // Shown: enabled
  ProcessRollover Rollover;
};
constexpr int kProcessOwnerCount = 32;
// Owners the pointer handlers test (the last two are stored, never hit).
constexpr int kProcessHitOwners = 30;
constexpr int kSpritePartCount = 16;

inline ProcessMenuOwnerRecord ProcessMenuOwner[kProcessOwnerCount] = {};
inline MenuPiece SpritePart[kSpritePartCount] = {};  // Shown: used
inline MenuPiece ProcessHighlight = {};
inline int32_t ProcessHoverOwner = -1;
inline MenuPiece SoundTestMark = {};
inline int32_t SoundTestPlaying = -1;

// The custom menu.
struct CustomMenuSprite {
  int32_t SourceX, SourceY, Width, Height, X, Y;
};
struct CustomMenuAreaRecord {
  int32_t X, Y, Width, Height;  // the click area
  int32_t Visible;              // 1: shown and clickable
  int32_t Label;
  MenuPiece Roll;  // from LayerImage0; Shown: on
  CustomMenuSprite Sprite;
  int32_t SpriteVisible;
};
constexpr int kCustomMenuAreaCount = 64;
// CustomMenuHover of the three buttons.
constexpr int32_t kCustomHoverSave = 100;
constexpr int32_t kCustomHoverLoad = 101;
constexpr int32_t kCustomHoverExit = 102;

inline CustomMenuAreaRecord CustomMenuArea[kCustomMenuAreaCount] = {};
inline MenuPiece CustomMenuSave = {};  // Shown: enabled
inline MenuPiece CustomMenuLoad = {};
inline MenuPiece CustomMenuExit = {};
inline int32_t CustomMenuHover = -1;
// The hover and click effects of SetSEFile (0: none).
inline int32_t CustomMenuSes[2] = {};
