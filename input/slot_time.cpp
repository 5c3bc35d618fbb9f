// The slot lists' date reader: 16 bytes at the file's position into the slot's date.
#include <cstdio>

#include "input/save_files.h"
#include "state/save_state.h"

void ReadSlotTime(std::FILE* file, int slot) {
  if (!file || slot < 0 || slot >= kSaveSlotCount) return;
  LocalDate d{};
  if (std::fread(&d, 1, sizeof d, file) == sizeof d) SlotTimeTable[slot] = d;
}
