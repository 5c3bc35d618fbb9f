// The window and screen definitions: the definition reader and the window layout's
// interpreter over a fuzzed archive (data06.odn unmasked), every block of it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/game_state.h"
#include "core/system_ini.h"
#include "scene/window_layout.h"
#include "script/statement_tokenizer.h"

// Input: the block number, then the archive.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const int widths[3] = {640, 800, 1024};
  ScreenWidth = widths[data[0] % 3];
  ScreenHeight = ScreenWidth * 3 / 4;
  const std::string archive(reinterpret_cast<const char*>(data) + 1, size - 1);
  ApplyWindowDefinition(archive.c_str(), archive.size(), data[0] / 3 % 4);
  const char* p = archive.c_str();
  const char* end = p + archive.size();
  DefinitionArgs args;
  for (int count : {kMaxDefinitionInts, 3, 0}) {
    p = archive.c_str();
    while (p < end) {
      if (!ReadDefinitionStatement(&p, end, &args, count)) {
        if (p >= end) break;
      }
      ++p;
    }
  }
  ClearWindowDefinitionRecords();
  return 0;
}
