// The option screen's definitions over a fuzzed archive (data06.odn unmasked), then its
// pointer handlers and drawing over the tables the archive left.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/game_state.h"
#include "platform/window.h"
#include "screens/option_screen.h"
#include "state/input_state.h"
#include "state/settings.h"
#include "tests/fuzz/fuzz_util.h"

// Input: the block number and the settings' seed, then the archive.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = SetUpFuzzScreen();
  if (!ready || size < 2) return 0;
  SetFocusOverride(1);
  std::memset(SoundSettings.VoiceOn, data[1] & 1, sizeof SoundSettings.VoiceOn);
  SoundSettings.MusicOn = SoundSettings.EffectsOn = data[1] & 2 ? 1 : 0;
  FullLogEnabled = data[1] & 4 ? 1 : 0;
  OptionReturn = {kModeStory, 0, 1, data[1] >> 4};
  const std::string archive(reinterpret_cast<const char*>(data) + 2, size - 2);
  LoadOptionScreenBytes(archive.c_str(), archive.size(), data[0] % 4);
  QuitRequested = 0;
  for (int p : {-1, 0, 1, 50, 101, 300, 639, 4000}) {
    HoverOptionScreen(p, p / 2);
    ClickOptionScreen(p, p / 2);
    HoverOptionScreen(p / 2, p);
    ClickOptionScreen(p / 2, p);
    DrawOptionScreen();
  }
  CancelOptionScreen();
  FreeOptionImages();
  std::memset(&OptionTables, 0, sizeof OptionTables);
  OptionScreenState = OptionScreenStateRecord{-1, {}, 0, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  GameMode = kModeStory;
  return 0;
}
