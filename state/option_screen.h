// The option screen's button tables and screen state, and the backlog screen's records.
#pragma once
#include <cstdint>

struct OptionButton {
  int32_t X, Y, Width, Height;
  int32_t OnSourceX, OnSourceY;
  int32_t HoverSourceX, HoverSourceY;
  int32_t Flags;
  int32_t Value;
};

constexpr int kOptionButtonCount = 256;
constexpr int kOptionClickLast = 199;
constexpr int kOptionHoverLast = 240;
constexpr int kOptionDrawLast = 239;
constexpr int kColourSliderFirst = 250;  // red, green, blue, alpha
constexpr int kColourSliderLast = 253;
constexpr int kVoiceSelectCount = 30;
constexpr int kVoiceSelectTested = 20;
constexpr int kOptionLevelNotches = 10;
constexpr int kAllVoicesSlot = 20;

// Flags of an OptionButton.
constexpr int32_t kOptMusicSwitch = 0x10001;
constexpr int32_t kOptMusicNotch = 0x10002;
constexpr int32_t kOptEffectSwitch = 0x20001;
constexpr int32_t kOptEffectNotch = 0x20002;
constexpr int32_t kOptVoiceSwitch = 0x100001;
constexpr int32_t kOptVoiceNotch = 0x100002;
constexpr int32_t kOptVoiceSwitchEx = 0x800001;
constexpr int32_t kOptVoiceNotchEx = 0x800002;
constexpr int32_t kOptShadow = 4;
constexpr int32_t kOptAutoWait = 0x8001;
constexpr int32_t kOptEffectsSimple = 0x1000001;
constexpr int32_t kOptMovieMenu = 0x2000001;
constexpr int32_t kOptWindowed = 0x4000001;
constexpr int32_t kOptFullScreen = 0x8000001;
constexpr int32_t kOptTitleBack = 0x10000001;
constexpr int32_t kOptGameExit = 0x20000001;
constexpr int32_t kOptReturn = 0x40000001;
constexpr int32_t kOptReset = int32_t(0x80000001u);

// OptionHoverId values beside the button indexes.
constexpr int32_t kOptHoverVoiceSystem = 243;
constexpr int32_t kOptHoverBgsEffects = 1000;
constexpr int32_t kOptHoverBgsVoices = 2000;
constexpr int32_t kOptHoverBacklog = 3000;
constexpr int32_t kOptHoverVoiceContinue = 5000;
// OptionDragLatch values beside slot + 3 and the slider indexes.
constexpr int32_t kLatchMusic = 1;
constexpr int32_t kLatchEffects = 2;
constexpr int32_t kLatchVoiceBase = 3;
// The voice-system block (a latch of its own, apart from voice slot 0's).
constexpr int32_t kLatchVoiceSystemBlock = 243;
constexpr int32_t kLatchBgsEffects = 1000;
constexpr int32_t kLatchBgsVoices = 2000;

struct OptionTablesRecord {
  OptionButton Buttons[kOptionButtonCount];
  OptionButton PopUps[kOptionButtonCount];
  OptionButton SubPopUps[2];
  OptionButton BgsPopUps[2];
  OptionButton LogPopUps[2];
  OptionButton VoiceSelect[kVoiceSelectCount];
  OptionButton VoiceSelectAll;
  OptionButton VoiceLevels[kOptionLevelNotches];
  OptionButton BgsSeLevels[kOptionLevelNotches];
  OptionButton BgsCvLevels[kOptionLevelNotches];
  OptionButton LogModes[2];
  OptionButton BgsSeMute, BgsCvMute, Help, Default, WindowSample, VoiceContinueArea, VoiceContinuePopUp;
  OptionButton FullOptions[2];
  OptionButton VoiceSystemParts, VoiceSystemBase, VoiceSystemRoll;
  int32_t SeTestSample;
  int32_t VoiceTest[kVoiceSelectCount];
  int32_t AllVoiceTest;
  int32_t BgsSeSample, BgsCvSample;
};
inline OptionTablesRecord OptionTables{};

struct OptionHighlightRecord {
  int32_t X, Y, Width, Height, SourceX, SourceY;
  int32_t Kind;  // 0 none, 1 pop-up only, 8 parts picture, 24 option images
};

struct OptionScreenStateRecord {
  int32_t HoverId;  // -1 none
  OptionHighlightRecord Highlight;
  int32_t DragLatch;
  int32_t ColourSliderGrab;
  int32_t SubPopUpId;  // -1 none
  uint8_t SubPopUpShown;
  int32_t SubPopUpX, SubPopUpY, SubPopUpWidth, SubPopUpHeight, SubPopUpSourceX, SubPopUpSourceY;
  int32_t Block;  // the block SetOptionSetup asked for (OptionScreenSetUp: asked)
  uint8_t ImagesLoaded;
};
inline OptionScreenStateRecord OptionScreenState{-1, {}, 0, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// The option background and the option images (screen size, allocated on first use).
inline uint8_t* OptionBackground = nullptr;
inline uint8_t* OptionImage = nullptr;
inline uint8_t* OptionImageMask = nullptr;

// The backlog screen.
constexpr int kBacklogRingRows = 5;
constexpr int kBacklogPreparedBytes = 200;
constexpr int kBacklogLastRecord = 134;  // never shown

struct BacklogRowRecord {
  int32_t CellCount;  // 0 empty
  char Prepared[kBacklogPreparedBytes];
  int32_t NameIndex;
  int32_t VoiceChannel;
  int32_t VoiceNumber;
};

struct BacklogStateRecord {
  uint8_t Enabled;
  int32_t Rows;
  int32_t RowHeight;
  BacklogRowRecord Ring[kBacklogRingRows];
  int32_t Top;
  int32_t RingStart;
  int32_t Position;
  int32_t Count;
  float Step;
  int32_t ReturnMode;
  int32_t HighlightX, HighlightY, HighlightSourceX, HighlightSourceY, HighlightWidth, HighlightHeight;
  uint8_t HighlightShown;
  int32_t VoiceHover;  // ring row, -1 none
  uint8_t Dragging;
  int32_t LastDragY;
  int32_t PlateWidth;
  int32_t PlateRows;
};
inline BacklogStateRecord BacklogState{};

// The backlog's buffers (null until SetupBacklog).
struct BacklogBuffersRecord {
  uint8_t* Snapshot;
  uint8_t* Background;
  uint8_t* BackgroundMask;
  uint8_t* TextColour;
  uint8_t* RowText[kBacklogRingRows];
  uint8_t* PlateColour[kBacklogRingRows];
  uint8_t* PlateMask[kBacklogRingRows];
  int32_t PlateBytes;
  char SavedPrepared[512];
};
inline BacklogBuffersRecord BacklogBuffers{};
