// The change menu's definitions: its reader over a fuzzed archive (data06.odn unmasked),
// then the variants, the drawing, the hover and the clicks over the tables it left.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/system_ini.h"
#include "screens/change_menu.h"
#include "state/change_menu.h"
#include "state/screen_buffers.h"
#include "state/script_state.h"

// Input: the block number, the button count, the bank and the base, then the archive.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  ScreenWidth = 1024;
  ScreenHeight = 768;
  static std::vector<uint8_t> image(ScreenBufferSize()), mask(ScreenBufferSize(), 255), frame(ScreenBufferSize());
  ChangeMenuImage = image.data();
  ChangeMenuMask = mask.data();
  std::memset(CharaVariant, 0, sizeof CharaVariant);
  std::memset(CharaVariantEx, 0, sizeof CharaVariantEx);
  std::memset(BackgroundVariant, 0, sizeof BackgroundVariant);
  std::memset(ChangeMenuButton, 0, sizeof ChangeMenuButton);
  std::memset(CharaRequest, 0, sizeof CharaRequest);
  ChangeMenuRadioMode = 0;
  ChangeMenuConditionsOn = 0;
  ChangeMenuSetUp = 1;
  ChangeMenuSetup = ChangeMenuSetupRecord{0, 0, 1024, 768, data[1] % 12, 1, data[2] % 4, int32_t(data[3]) * 5, 40};
  const std::string archive(reinterpret_cast<const char*>(data) + 4, size - 4);
  ApplyChangeMenuDefinition(archive.c_str(), archive.size(), data[0] % 4);
  for (int g : {0, 1, 3, 511}) SelectBackgroundVariant(g);
  for (int c : {0, 10, 511}) SelectCharacterVariant(c, c % 4);
  ChangeMenuInside = 1;
  ChangeMenuLevel = 240;
  DrawChangeMenu(frame.data());
  for (int p : {0, 100, 400, 900, 4000}) {
    HoverChangeMenu(p, p);
    ClickChangeMenu(p, p);
  }
  ChangeMenuImage = ChangeMenuMask = nullptr;
  ChangeMenuSetUp = 0;
  return 0;
}
