// The choice buttons' records and the custom choice window's tables.
#pragma once
#include <cstdint>
#include <type_traits>

// Screen objects of a button choice: buttons 0 to 3 (Kind is the button's state: 0 hidden,
// 1 shown, 4 leaving), the countdown bar and its frame.
constexpr int kChoiceButtonCount = 4;
constexpr int32_t kChoiceButtonLeaving = 4;
constexpr int kObjChoiceBar = 4;
constexpr int kObjChoiceBarFrame = 5;
// The countdown bar's fields: Kind its state (1 counting, 16 run out, 2 handled, 4 leaving),
// Value its level, Extra1 the step counter, Extra2 the step length in composed frames,
// AltSourceY the remaining count. The frame's Extra2 is its wobble counter.
constexpr int32_t kChoiceBarCounting = 1;
constexpr int32_t kChoiceBarHandled = 2;
constexpr int32_t kChoiceBarLeaving = 4;
constexpr int32_t kChoiceBarRunOut = 16;
constexpr int32_t kChoiceCountdownStart = 30;

// Record 22's State while its animation runs, and its kinds (Level).
constexpr int32_t kChoiceAnimating = 0x40000;
constexpr int32_t kChoiceKindStatic = 0;
constexpr int32_t kChoiceKindFlyApart = 1;
constexpr int32_t kChoiceKindSlideIn = 2;
constexpr int32_t kChoiceKindDropIn = 3;
constexpr int32_t kChoiceKindBothSides = 4;
constexpr int32_t kChoiceKindLeaving = 5;
constexpr int32_t kChoiceKindSingleIn = 32;
constexpr int32_t kChoiceKindSingleOut = 33;

// The custom choice window: windows 1 to 4 of tables of five (index 0 is never used).
constexpr int kChoiceWindowCount = 5;
constexpr int kChoiceAreaCount = 16;
constexpr int kChoiceTextBytes = 100;
constexpr int kChoiceSheetWidth = 800;
constexpr int kChoiceSheetHeight = 600;

struct ChoiceWindowRecord {
  int32_t X, Y, Width, Height, SourceX, SourceY;
  int32_t Reserved1[2];
  int32_t Enabled;
  int32_t Reserved2[2];
  int32_t LookFlag;  // 1 for the hover look
};
static_assert(sizeof(ChoiceWindowRecord) == 48 && std::is_trivially_copyable_v<ChoiceWindowRecord>);

struct ChoiceAreaRecord {
  int32_t Used, X, Y, Width, Height;
  int32_t Reserved[3];
};
struct ChoiceMouseOwnerRecord {
  ChoiceAreaRecord Areas[kChoiceAreaCount];
};

struct ChoiceFontRecord {
  int32_t X, Y;
};

struct ChoiceHoverLookRecord {
  int32_t X, Y, Width, Height, SourceX, SourceY;
  int32_t Shown;
  int32_t Window;
};

inline ChoiceWindowRecord ChoiceWindowLook[kChoiceWindowCount] = {};
inline ChoiceWindowRecord ChoiceWindowRoll[kChoiceWindowCount] = {};
inline ChoiceWindowRecord ChoiceWindowReaded[kChoiceWindowCount] = {};
inline ChoiceMouseOwnerRecord ChoiceMouseOwner[kChoiceWindowCount] = {};
inline ChoiceFontRecord ChoiceFont[kChoiceWindowCount] = {};
inline char ChoiceTexts[kChoiceWindowCount][kChoiceTextBytes] = {};
inline ChoiceHoverLookRecord ChoiceHoverLook{};

// The window sheet (800 x 600, rows bottom-up), allocated on the first custom choice, and
// the zeroed colour row of its texts.
inline uint8_t* ChoiceSheetImage = nullptr;
inline uint8_t* ChoiceSheetMask = nullptr;
inline uint8_t* ChoiceTextColorRow = nullptr;

// The last countdown count for which the tick sounded.
inline int32_t LastHoveredChoice = 0;
