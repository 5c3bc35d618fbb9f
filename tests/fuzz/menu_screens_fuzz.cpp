// The flow chart's and the system menu's definition readers over a fuzzed archive
// (data06.odn unmasked), then their composers, fades and pointer handlers over the tables
// they left.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/game_state.h"
#include "core/screen_buffers.h"
#include "screens/chart.h"
#include "screens/system_menu.h"
#include "state/chart.h"
#include "state/modes.h"
#include "state/script_state.h"
#include "state/system_menu.h"
#include "state/transitions.h"
#include "tests/fuzz/fuzz_util.h"

namespace {
// Walks a grid from -10 to past the right and bottom edges of the 640 x 480 screen, so the
// handlers also get negative and outside points.
void PointerPass(bool chart) {
  for (int y = -10; y < 700; y += 97)
    for (int x = -10; x < 900; x += 89) {
      if (chart) {
        // Set again for each point, so that one handler call cannot change the count the next
        // point starts with.
        ClickWaitCount = 1;
        HoverChart(x, y);
        HoverChartExit(x, y);
      } else {
        HoverSystemMenu(x, y);
      }
    }
}
}  // namespace

// Input: the screen and block, the flags and counters' seed, then the archive.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = SetUpFuzzScreen();
  if (!ready || size < 2) return 0;
  // memset fills bytes, not elements: an entry wider than one byte gets the seed repeated in each
  // of its bytes.
  std::memset(FlagTable, data[1] & 1, sizeof FlagTable);
  std::memset(CountTable, data[1] >> 1, sizeof CountTable);
  std::memset(OmakeTable, data[1] & 2, sizeof OmakeTable);
  // Runs from -3 for seed 0 to 254997 for seed 255, so negative and many-digit counters are both
  // covered.
  LCountTable[0] = int32_t(data[1]) * 1000 - 3;
  const std::string archive(reinterpret_cast<const char*>(data) + 2, size - 2);
  const bool chart = (data[0] & 1) == 0;
  // Bit 0 has already picked the screen, so the block comes from the next two bits: 7 means the
  // system menu with block 3.
  const int block = data[0] / 2 % 4;
  if (chart) {
    RunChartDefinitionBytes(archive.c_str(), archive.size(), block);
    for (int32_t mode : {kModeChart, kModeChartFromBar}) {
      GameMode = mode;
      PointerPass(true);
      DrawChart();
    }
    ChartPreview.Shown = 1;
    DrawChart();
  } else {
    // The fade pattern is set before the reader runs and stays on for the four fade steps; it is
    // cleared again before the entry frames are drawn.
    Rec(kRecScreenFade).State = kFadePatternBit;
    RunSystemMenuDefinitionBytes(archive.c_str(), archive.size(), block);
    Rec(kRecScreenObjects).Id = data[1] % 5;
    Rec(kRecScreenObjects).Rate = 0;
    GameMode = kModeSystemMenuEntry;
    for (int step = 0; step < 4; ++step) StepSystemMenuFade();
    Rec(kRecScreenFade).State = 0;
    // Ends when drawing leaves the entry mode, or after 40 frames, so tables that never finish the
    // entry cannot hang the run.
    for (int frame = 0; frame < 40 && GameMode == kModeSystemMenuEntry; ++frame) DrawSystemMenu();
    GameMode = kModeSystemMenu;
    PointerPass(false);
    MemoryPicture = 1;
    DrawSystemMenu();
    DrawSystemMenu();
    MemoryPicture = 0;
    SystemMenuHover = 0;
    SystemMenuRoll[0].Enabled = 1;
    DrawSystemMenu();
  }
  // These globals outlive the call; resetting them keeps a result dependent on its own input and
  // not on the one before.
  QuitRequested = 0;
  Rec(kRecScreenFade) = TransitionRecord{};
  Overlay(kOvlPatternFade) = TransitionRecord{};
  Rec(kRecScreenObjects) = TransitionRecord{};
  Rec(kRecHoverHighlight) = TransitionRecord{};
  SystemMenuHover = -1;
  GameMode = kModeStory;
  return 0;
}
