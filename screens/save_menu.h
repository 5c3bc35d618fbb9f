// The save screen (mode 51) and the load screen (mode 52): up to fourteen slot rows read
// from the slot files, the preview of the hovered slot and the screen's buttons.
#pragma once
#include <cstddef>
#include <cstdint>

// Items of the screen (SaveMenuItems) and their kinds.
constexpr int kSaveMenuHeader = 0;
constexpr int kSaveMenuFirstRow = 1;  // slot row r is item r + 1
constexpr int kSaveMenuRows = 14;
constexpr int kSaveMenuUpdate = 20;
constexpr int kSaveMenuSwitch = 21;
constexpr int kSaveMenuFirstDecoration = 40;
constexpr int kSaveMenuClose = 127;
constexpr int32_t kSaveItemEmptySlot = 0;
constexpr int32_t kSaveItemUsedSlot = 1;
constexpr int32_t kSaveItemUpdate = 2;
constexpr int32_t kSaveItemToSave = 4;
constexpr int32_t kSaveItemToLoad = 8;
constexpr int32_t kSaveItemOpaqueHeader = 16;
constexpr int32_t kSaveItemAlphaHeader = 32;
constexpr int32_t kSaveItemPage = 256;
constexpr int32_t kSaveItemClose = 4096;
constexpr int32_t kSaveItemDecoration = 0x10000;

// SetSaveSysSetup: the two blocks kept, the buffers made once and the colours filled.
void SetupSaveMenu(int save_block, int load_block);
// Teardown: the buffers freed.
void FreeSaveMenu();
int GetSaveMenuDefinition();
int GetLoadMenuDefinition();
// Reads one block of data06.odn; an opener below 50 or 55, 63, 64, 67 becomes the mode to
// give back. False when the archive is missing (the fatal missing-file error).
bool LoadSaveMenuDefinition(int block, int opener_mode);
// The same over an unmasked archive in memory (its byte at `size` readable); false when
// the block has no entry.
bool RunSaveMenuDefinitionBytes(const char* bytes, size_t size, int block, int opener_mode);
// The mode-51/52 pointer handlers (under the scene lock).
void HoverSaveMenu(int x, int y);
void ClickSaveMenu(int x, int y);
void CancelSaveMenu();
// The composer of modes 51 and 52.
void DrawSaveMenu();
// The actions of confirmation kinds 13 and 14 for a slot-row item.
void SaveToSlotFromMenu(int item);
void LoadFromSlotFromMenu(int item);
// SetSysFontColor (red, green, blue; stored blue, green, red).
void SetSaveMenuFontColor(int r, int g, int b);
int GetSaveMenuFontColorR();
int GetSaveMenuFontColorG();
int GetSaveMenuFontColorB();

// The screen's buffers, for tests: the 880 x 128 colour layer, the label mask (880 x 256),
// the caption rows (880 x screen height), the colour strip (576 pixels) and the parts
// picture with its mask (screen size); 3 bytes a pixel, null before set-up.
struct SaveMenuBuffers {
  uint8_t* colour_layer;
  uint8_t* label_mask;
  uint8_t* captions;
  uint8_t* strip;
  uint8_t* parts;
  uint8_t* parts_mask;
};
SaveMenuBuffers GetSaveMenuBuffers();
