#include <cstring>

#include "input/save_files.h"
#include "state/save_state.h"

namespace {
constexpr long kSlotDateOffset = 10958;
}

void ReadSlotTime(std::FILE* file, int slot) {
  if (!file || slot < 0 || slot >= kSlotTimeCount) return;
  SlotTime t;
  if (std::fseek(file, kSlotDateOffset, SEEK_SET) != 0 || std::fread(&t, 1, sizeof t, file) != sizeof t) return;
  SlotTimeTable[slot] = t;
}
