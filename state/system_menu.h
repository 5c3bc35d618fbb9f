// The system menu's tables and records.
#pragma once
#include <cstdint>

struct SystemMenuObjectRecord {
  int32_t X, Y, TargetX, TargetY;
  int32_t Pin;
  int32_t State;  // kSystemMenuObject...
  int32_t Label;  // 0: not selectable
  int32_t Alpha;
};
constexpr int32_t kSystemMenuObjectNone = 0;
constexpr int32_t kSystemMenuObjectPresent = 1;
constexpr int32_t kSystemMenuObjectDropping = 2;
constexpr int32_t kSystemMenuObjectRising = 4;

struct SystemMenuPinRecord {
  int32_t SourceX, SourceY, Width, Height, HoverSourceX, HoverSourceY, Extra;
};
struct SystemMenuRollRecord {
  int32_t Picture, Strip, Enabled;
};
struct SystemMenuSpriteRecord {
  int32_t X, Y, Width, Height, Number, Kind, SourceX, SourceY;
};
constexpr int32_t kSystemMenuSprite = 1;
constexpr int32_t kSystemMenuNumber = 16;
struct SystemMenuButtonRecord {
  int32_t X, Y, HoverSourceX, HoverSourceY, Width, Height, Enabled, SourceX, SourceY;
};

constexpr int kSystemMenuObjectCount = 64;
constexpr int kSystemMenuPinCount = 12;
constexpr int kSystemMenuRollCount = 64;
constexpr int kSystemMenuSpriteCount = 10;
inline SystemMenuObjectRecord SystemMenuObject[kSystemMenuObjectCount] = {};
inline SystemMenuPinRecord SystemMenuPin[kSystemMenuPinCount] = {};
inline SystemMenuRollRecord SystemMenuRoll[kSystemMenuRollCount] = {};
inline SystemMenuSpriteRecord SystemMenuSprite[kSystemMenuSpriteCount] = {};
inline SystemMenuButtonRecord SystemMenuSave{}, SystemMenuLoad{}, SystemMenuExit{}, SystemMenuSystem{};
inline int32_t SelectSe = 0;
inline uint8_t MemoryMode = 0;
inline uint8_t SubMenuOpen = 0;
inline uint8_t MemoryPicture = 0;
inline int32_t MemoryPictureRows = 0;
inline int32_t SystemMenuHover = -1;
// The roll picture now in LayerImage1 (-1 none), so that it is decoded once per object.
inline int32_t SystemMenuRollShown = -1;

// The entry animation lives in record 9 (kRecScreenObjects): Id the kind, Rate the phase.
constexpr int32_t kEntryNone = 0;
constexpr int32_t kEntryDrop = 1;
constexpr int32_t kEntryRiseThree = 2;
constexpr int32_t kEntryRiseAll = 3;

// Pattern words of the system menu's rule fade (overlay record kOvlPatternFade's State).
constexpr int32_t kPatternCut = 0x200;
constexpr int32_t kPatternSoft = 0x400;
constexpr int32_t kPatternReverse = 0x800;
constexpr int32_t kPatternCutAlt = 0x1200;
constexpr int32_t kPatternSoftAlt = 0x1400;
constexpr int32_t kPatternDone = 0x1000000;
// The fade record's pattern bit.
constexpr int32_t kFadePatternBit = 0x40;
