// The custom choice window's definitions: its interpreter over a fuzzed archive
// (data06.odn unmasked), then its hit tests over the tables the archive left.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/game_state.h"
#include "core/system_ini.h"
#include "scene/choice_window.h"

// Input: the block number, then the archive.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  ScreenWidth = 1024;
  ScreenHeight = 768;
  const std::string archive(reinterpret_cast<const char*>(data) + 1, size - 1);
  ClearChoiceWindowTables();
  ApplyChoiceWindowDefinition(archive.c_str(), archive.size(), data[0] % 4);
  GameMode = kModeStory;
  for (int p : {0, 100, 400, 4000}) {
    HoverChoiceWindowAreas(p, p);
    ClickChoiceWindowAreas(p, p);
  }
  ClearChoiceWindowTables();
  return 0;
}
