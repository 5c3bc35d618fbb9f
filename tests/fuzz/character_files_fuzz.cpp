// The run-length archives of the base and face characters and the name plate (from a
// file and from memory, pictures of exact size), and the list files.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "core/screen_buffers.h"
#include "core/system_ini.h"
#include "platform/system.h"
#include "scene/rle_archive.h"
#include "script/list_file.h"
#include "tests/fuzz/fuzz_util.h"

// Input: the reader, the entry, a width and a height, then the file's bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = SetUpFuzzScreen();
  if (!ready || size < 4) return 0;
  const int entry = data[1] % 8;
  const int width = 1 + data[2] % 64, height = 1 + data[3] % 64;
  const uint8_t* file = data + 4;
  const size_t n = size - 4;
  if (data[0] % 2 == 0) {
    WriteFuzzFile("chara.odn", file, n);
    const size_t pixels = size_t(width) * size_t(height);
    std::vector<uint8_t> colour(pixels * 3), alpha(pixels * 3);
    ReadRleArchiveEntry("chara.odn", entry, colour.data(), alpha.data(), width, height, kMissingNameArchiveCode);
    std::vector<uint8_t> in(file, file + n), colour2(pixels * 3), alpha2(pixels * 3);
    DecodeRleArchiveEntry(in.data(), n, entry, colour2.data(), alpha2.data(), pixels);
    // Both readings agree while the entry fits the reading buffer.
    if (colour != colour2 || alpha != alpha2) std::abort();
  } else {
    WriteFuzzFile("data01.lst", file, n);
    const std::string name(reinterpret_cast<const char*>(file), strnlen(reinterpret_cast<const char*>(file), std::min<size_t>(n, 16)));
    const int32_t k = FindListIndex(name, "data01.lst", 10);
    if (k != -1 && (k < 10 || k > 110)) std::abort();
  }
  TakeRecordedMessageBoxes();
  return 0;
}
