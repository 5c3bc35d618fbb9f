// Save slots, the quick save and the automatic save.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

struct SaveImage;

// The quick save's and the automatic save's files.
inline constexpr const char* kQuickSaveFile = "data\\save99.odn";
inline constexpr const char* kAutoSaveFile = "data\\Auto.odn";
// "data\save%.2d.odn"; "" for a slot outside 0-98.
std::string SlotFileName(int slot);

// Writers: the whole stream built under the scene lock, then written atomically. False
// (the old file kept) when the slot is out of range or the file cannot be written.
bool SaveGameToSlot(int slot);
bool SaveGameToFile(const std::string& path);
// QSAVE: the quick save written; once it is, the quick save exists and its notice shows.
bool QuickSave();
// Readers: the whole file read and checked before the game state changes. False (nothing
// changed, a line on stderr) when it is missing, of the wrong size or out of range.
bool LoadGameFromSlot(int slot);
bool LoadGameFromFile(const std::string& path);
// The checks of a load without the load: true when the file would be taken.
bool CheckSlotFile(int slot);
bool CheckQuickSaveFile();
// The title of a slot file that a load would take, cut to `size` bytes with its zero;
// false (and "") for any other file.
bool ReadSlotTitle(int slot, char* title, size_t size);
// The restore of a checked image (quick: the quick load's differences).
void RestoreSaveImage(SaveImage& image, bool quick);

// The save's date into the image, and the thumbnail of the scene as it is now.
void WriteSaveStamp(SaveImage* image, uint8_t* thumbnail);
// The thumbnail filter of the screen width: `dib` is the frame (W x H x 3, rows bottom-up),
// `thumbnail` 256 x 192 x 3 bytes.
void WriteThumbnail(const uint8_t* dib, uint8_t* thumbnail);
// Test hook: the filter's AVX2 steps off (false) or back where the processor has them.
void SetThumbnailAvx2Allowed(bool allowed);
// Reads 16 bytes at the file's position into SlotTimeTable[slot].
void ReadSlotTime(std::FILE* file, int slot);
// The date of a slot file into SlotTimeTable[slot]; nothing when the file is missing.
void ReadSaveSlotDate(int slot);
// The slot's thumbnail into PartsImage; false (and a black thumbnail) when there is none.
bool LoadSlotThumbnail(int slot);
// The label text of a date (message text with full-width digits).
std::string SlotLabelText(int slot);
// The slot's date label into the layers (colour filled, text into the mask; at most
// `layer_bytes` bytes each), then its thumbnail.
void BuildSlotLabel(int slot, uint8_t* colour, uint8_t* mask, size_t layer_bytes);
