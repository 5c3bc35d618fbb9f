// The save stream: one image of the saved state, its one serialiser shared by the writer
// and the reader, and the checks a file passes before the game takes it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/local_date.h"
#include "state/characters.h"
#include "state/movie.h"
#include "state/parts.h"
#include "state/save_state.h"
#include "state/sound_state.h"
#include "state/transitions.h"

constexpr size_t kSlotFileSize = 160830;
constexpr size_t kQuickFileSize = 13358;
constexpr int kThumbnailWidth = 256;
constexpr int kThumbnailHeight = 192;
constexpr size_t kThumbnailBytes = size_t(kThumbnailWidth) * kThumbnailHeight * 3;
// Offsets of the slot file that the slot lists read.
constexpr size_t kSaveTitleOffset = 205;
constexpr size_t kSaveDateOffset = 10958;
constexpr size_t kThumbnailOffset = 10974;
// Offset of the voice flag byte (plain).
constexpr size_t kSaveVoiceFlagOffset = 10956;
// The largest value of a base-255 pair.
constexpr int32_t kMaxPairValue = 65279;

// The stream's fields, unmasked, in file order.
struct SaveImage {
  uint8_t Mode;
  uint8_t Flags[100];
  uint8_t Counts[100];
  uint8_t ScriptLow;
  int32_t StatementCount;
  uint8_t Reserved;
  char ShortTitle[30];
  int32_t Background;  // may be negative
  uint8_t PartsSheet;
  TransitionRecord Window, Slot0, Slot1, ButtonMode;
  ButtonListEntry Buttons[kButtonListCount];
  AnimeObjectRecord Anime[kAnimeObjectCount];
  PartRecord MenuButtons[kMenuButtonCount];
  PartRecord ScreenObjects[kScreenObjectCount];
  uint8_t Bgm, NamePlate, AnimeSlotsId;
  int32_t MessageIndex;
  uint8_t Voice;
  uint8_t VoiceFlag;
  uint8_t Bar;
  LocalDate Date;  // slot files only
  char Title[50];
  int32_t ScriptNumber;
  TempMovieRecordData TempMovie;
  MovieBackgroundRecordData MovieBackground;
  int32_t AnimeHeads[kCharaAnimeTracks][4];
  RandomSeListRecord RandomSe;
  TransitionRecord ObjectPart, CustomWindow, Text, FreeParts;  // FreeParts unmasked here
  PartRecord MenuAnime0;
  TransitionRecord Layers[6];  // records 40 to 45
  int32_t BlinkFrames[3], BlinkImages[3], BlinkDelays[3], BlinkStates[3], BlinkReservedWords[3];
  int8_t BlinkDelays64[3][64];
  int32_t BlinkPhases[3];
  int32_t FontPosition[3];  // in-use flag, x, y
  BackgroundSoundSlotsRecord BackgroundSounds;
};

// The stream bytes of an image: slot layout (with date and the given thumbnail of
// kThumbnailBytes) or quick layout (thumbnail null). Values that do not fit their field
// are written as the format allows and logged.
std::vector<uint8_t> EncodeSaveImage(const SaveImage& image, const uint8_t* thumbnail);
// Reads a whole file: exactly kSlotFileSize (slot) or kQuickFileSize bytes, else false.
// The thumbnail is not copied.
bool DecodeSaveImage(const uint8_t* bytes, size_t size, bool slot, SaveImage* image);
// The base-255 pair and its reading (the negative background form aside).
void EncodePair(int32_t value, uint8_t out[2]);
int32_t DecodePair(const uint8_t in[2]);

// The live state as a save stores it (the fake point, the window-option bit, the mode
// under a hidden window and the voice bytes applied). The date is left zero.
void CaptureSaveImage(SaveImage* image);
// Checks every value that the restore uses as an index, a count or a size; terminates
// the texts. "" when the image may be loaded, else the reason.
std::string CheckSaveImage(SaveImage* image);
