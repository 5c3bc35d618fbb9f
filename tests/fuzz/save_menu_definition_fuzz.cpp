// The save screen's reader over a fuzzed archive (data06.odn unmasked), then its hover,
// click and composer over the items the block left.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/game_state.h"
#include "core/screen_buffers.h"
#include "screens/save_menu.h"
#include "state/modes.h"
#include "state/save_state.h"
#include "state/transitions.h"
#include "tests/fuzz/fuzz_util.h"

// Input: the block number, the pointer's place, then the archive.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = SetUpFuzzScreen();
  if (!ready || size < 3) return 0;
  const std::string archive(reinterpret_cast<const char*>(data) + 3, size - 3);
  SetupSaveMenu(0, 1);
  RunSaveMenuDefinitionBytes(archive.c_str(), archive.size(), data[0] % 4, kModeStory);
  QuitRequested = 0;
  for (int32_t mode : {kModeSaveMenu, kModeLoadMenu}) {
    GameMode = mode;
    HoverSaveMenu(data[1] * 4, data[2] * 3);
    Rec(kRecHoverHighlight).Id = data[0] % 16;
    DrawSaveMenu();
  }
  std::memset(SaveMenuItems, 0, sizeof SaveMenuItems);
  Rec(kRecHoverHighlight) = TransitionRecord{};
  GameMode = kModeStory;
  return 0;
}
