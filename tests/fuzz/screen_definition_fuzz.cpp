// The menu interpreter over a fuzzed archive (data06.odn unmasked): its keywords, If
// blocks, slot rows and lines, then the menu layers over the tables it left.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/game_state.h"
#include "core/mode_layers.h"
#include "core/screen_buffers.h"
#include "scene/transition.h"
#include "screens/screen_definition.h"
#include "state/scene_state.h"
#include "state/modes.h"
#include "state/parts.h"
#include "state/script_state.h"
#include "tests/fuzz/fuzz_util.h"

// Input: the block number, the flags and counters' seed, then the archive.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = SetUpFuzzScreen();
  if (!ready || size < 2) return 0;
  std::memset(FlagTable, data[1] & 1, sizeof FlagTable);
  std::memset(CountTable, data[1] >> 1, sizeof CountTable);
  std::memset(OmakeTable, data[1] & 2, sizeof OmakeTable);
  const std::string archive(reinterpret_cast<const char*>(data) + 2, size - 2);
  // One byte feeds both numbers: 14 gives block 2 (14 % 4) and a last argument of 3 (14 / 4 % 5).
  RunScreenDefinitionBytes(archive.c_str(), archive.size(), data[0] % 4, data[0] / 4 % 5);
  // Cleared after the reader, so a quit raised while reading does not carry over into the drawing
  // or the next input.
  QuitRequested = 0;
  Rec(kRecScreenObjects).State = 1;
  Rec(kRecHoverHighlight).State = 1;
  // Comes from the input, 0 to 31, and not from the tables, so it need not agree with what the
  // archive defined.
  Rec(kRecHoverHighlight).Rate = data[0] % 32;
  Rec(kRecObjectAnime).State = 1;
  // The player is filled from the first animation entry, whatever the archive put there. The shift
  // sets a single bit, 1 to 64: a seed of 9 gives 1 << 2, or 4.
  Rec(kRecMenuAnimePlayer) = TransitionRecord{10, 10, MenuAnimeTable[0].SourceX, MenuAnimeTable[0].SourceY,
                                              MenuAnimeTable[0].Width, MenuAnimeTable[0].Height, 0,
                                              MenuAnimeTable[0].Value, 1 << (data[1] % 7), MenuAnimeTable[0].Extra2};
  // Nothing is reset between modes, so each one draws over the state the previous frames left.
  for (int32_t mode : {kModeMenu, kModeSlotList, kModeOmakeMenu, kModeTempMovie, kModeMenuLink, kModeStory}) {
    GameMode = mode;
    for (int frame = 0; frame < 3; ++frame) {
      DrawModeLayers();
      DrawMenuHoverLayers();
      DrawTitleAnimations();
    }
  }
  // The tables are global and the reader fills them from the archive; zeroing them keeps one
  // input's entries out of the next.
  std::memset(MenuButtonTable, 0, sizeof MenuButtonTable);
  std::memset(ScreenObjectTable, 0, sizeof ScreenObjectTable);
  std::memset(ObjectAnimeStart, 0, sizeof ObjectAnimeStart);
  std::memset(MenuLinkTable, 0, sizeof MenuLinkTable);
  // The size is counted out in records and not taken from the table's name, so it has to follow
  // kMenuAnimeCount.
  std::memset(MenuAnimeTable, 0, sizeof(PartRecord) * kMenuAnimeCount);
  std::memset(TitleAnime, 0, sizeof TitleAnime);
  std::memset(AnimeObject, 0, sizeof AnimeObject);
  GameMode = kModeStory;
  return 0;
}
