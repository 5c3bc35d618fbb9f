// Save files: the input, padded or cut to the quick layout (or to the slot layout when it
// is longer than a quick save), is loaded; a file that loads saves again into a file that
// loads, and a slot's date, label and thumbnail read without harm.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "input/save_files.h"
#include "input/save_stream.h"
#include "script/script_store.h"
#include "state/screen_buffers.h"
#include "tests/fuzz/fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    if (!SetUpFuzzScreen()) std::abort();
    std::string story = "0000000000000000ffffffff%Wait(1);%Wait(2);%Wait(3);";
    // One entry at offset 0 after the terminator record.
    InstallScriptSets(story.data(), story.size(), story.data(), story.size());
    return true;
  }();
  (void)ready;
  const bool slot = size > kQuickFileSize;
  std::vector<uint8_t> file(data, data + size);
  file.resize(slot ? kSlotFileSize : kQuickFileSize, 0);
  if (slot) {
    WriteFuzzFile("data/save07.odn", file.data(), file.size());
    ReadSaveSlotDate(7);
    LoadSlotThumbnail(7);
    std::vector<uint8_t> colour(GlyphBufferSize()), mask(GlyphBufferSize());
    BuildSlotLabel(7, colour.data(), mask.data(), colour.size());
    if (!LoadGameFromSlot(7)) return 0;
  } else {
    WriteFuzzFile("data/save99.odn", file.data(), file.size());
    if (!LoadGameFromFile(kQuickSaveFile)) return 0;
  }
  if (!SaveGameToFile(kQuickSaveFile)) std::abort();
  if (!CheckQuickSaveFile()) std::abort();  // what was saved loads again
  return 0;
}
