// The change menu: buttons over the play scene that switch characters and the
// background between variants by a run of unlock-bank flags.
#pragma once
#include <cstdint>

constexpr int kChangeMenuButtons = 10;
constexpr int kChangeMenuCharacters = 512;
constexpr int kChangeMenuGroups = 512;
constexpr int kChangeMenuSlots = 16;
constexpr int kChangeMenuPatterns = 5;
constexpr int kChangeMenuRequests = 4;
constexpr int kChangeMenuConditions = 3;
// The layers that a click reloads (composite layers 0 to 2).
constexpr int kChangeMenuShownLayers = 3;
// A pattern value that matches either flag value.
constexpr int32_t kAnyFlagValue = 9;

struct ChangeMenuSetupRecord {
  int32_t X, Y, Width, Height;  // the area whose hovering fades the buttons in
  int32_t ButtonCount;          // 0 ... 10
  int32_t Shown;
  int32_t Bank;     // OmakeTable bank of the flags
  int32_t Base;     // button i's flag is OmakeTable[Bank][Base + i]
  int32_t OwnFlag;  // FlagTable[OwnFlag]: a variant background shown; [OwnFlag + 1]: last shown
};
inline ChangeMenuSetupRecord ChangeMenuSetup{};

struct ChangeMenuConditionRecord {
  int32_t ConditionKind;  // 0 always; 1 FlagTable; 2-4 OmakeTable[kind - 2]; above 4 ignored
  int32_t ConditionIndex;
};

// 1 from the first set-up on.
inline uint8_t ChangeMenuSetUp = 0;
// 0 toggle buttons, 1 radio buttons.
inline int32_t ChangeMenuRadioMode = 0;
inline uint8_t ChangeMenuConditionsOn = 0;
inline ChangeMenuConditionRecord ChangeMenuConditions[kChangeMenuConditions] = {};
// The background group last selected; 0 after a set-up and after a plain background.
inline int32_t ChangeMenuCurrentGroup = 0;
// The button sheet and its mask (screen size, rows bottom-up), from the first set-up on.
inline uint8_t* ChangeMenuImage = nullptr;
inline uint8_t* ChangeMenuMask = nullptr;
// 1 while the pointer is within the area; the buttons' fade level 0 ... 255.
inline uint8_t ChangeMenuInside = 0;
inline int32_t ChangeMenuLevel = 0;

struct ChangeMenuButtonRecord {
  int32_t X, Y, Width, Height;  // on the logical screen
  int32_t SourceX, SourceY;     // the look while the flag is clear; set: Height rows below
};
inline ChangeMenuButtonRecord ChangeMenuButton[kChangeMenuButtons] = {};

// Toggle mode: button FlagOffset decides between the two pictures. Used: named by a definition.
struct CharaVariantRecord {
  int32_t FlagOffset, PictureOff, PictureOn;
  int32_t Used;
};
inline CharaVariantRecord CharaVariant[kChangeMenuCharacters] = {};

// Radio mode: picture k while flag Base + k is 1.
struct CharaVariantExRecord {
  int32_t Pictures[kChangeMenuPatterns];
  int32_t Used;
};
inline CharaVariantExRecord CharaVariantEx[kChangeMenuCharacters] = {};

struct BackgroundVariantSlot {
  int32_t Pattern[kChangeMenuPatterns];  // flag values, or 9 for any
  int32_t Picture;                       // a Data00 picture
  int32_t Used;
};
inline BackgroundVariantSlot BackgroundVariant[kChangeMenuGroups][kChangeMenuSlots] = {};

// A layer showing a change-menu character, so that a click can reload it. Radio mode:
// indexed by layer; toggle mode: by the character's FlagOffset.
struct CharaRequestRecord {
  int32_t Layer, Used, Character;
};
inline CharaRequestRecord CharaRequest[kChangeMenuRequests] = {};
