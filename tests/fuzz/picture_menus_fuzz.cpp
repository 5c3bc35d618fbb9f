// The process menu and the custom menu over a fuzzed archive (data06.odn unmasked): both
// readers, then their pointer handlers at points spread over the screen and their
// composers over the tables they left.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/game_state.h"
#include "screens/custom_menu.h"
#include "screens/process_menu.h"
#include "state/menu_screens.h"
#include "state/modes.h"
#include "state/scene_state.h"
#include "state/script_state.h"
#include "state/transitions.h"
#include "tests/fuzz/fuzz_util.h"

// Input: the block number, the unlock entries' seed, then the archive.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = SetUpFuzzScreen();
  if (!ready || size < 2) return 0;
  std::memset(FlagTable, data[1] & 1, sizeof FlagTable);
  std::memset(OmakeTable, data[1] & 2, sizeof OmakeTable);
  const std::string archive(reinterpret_cast<const char*>(data) + 2, size - 2);
  const int block = data[0] % 4;
  Rec(kRecScreenFade).State = 0;
  LoadProcessMenuDefinitionBytes(archive.c_str(), archive.size(), block);
  LoadCustomMenuDefinitionBytes(archive.c_str(), archive.size(), block);
  QuitRequested = 0;
  Rec(kRecBackground).Level = 255;
  for (int y = 0; y < 480; y += 37)
    for (int x = 0; x < 640; x += 53) {
      HoverProcessMenu(x, y);
      DrawProcessMenu();
      HoverCustomMenu(x, y);
      DrawCustomMenu();
    }
  // The clicks (no script is loaded, so no jump is taken); the buttons' system commands
  // only with the seed's bit 2.
  SystemLocked = (data[1] & 4) ? 0 : 1;
  for (int y = 0; y < 480; y += 61)
    for (int x = 0; x < 640; x += 71) {
      ClickProcessMenu(x, y);
      ClickCustomMenu(x, y);
    }
  GameMode = kModeStory;
  Rec(kRecScreenFade).State = 0;
  SystemLocked = 0;
  return 0;
}
