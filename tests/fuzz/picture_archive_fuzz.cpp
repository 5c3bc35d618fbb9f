// Every picture-archive loader on a fuzzed archive, into destinations of exact size.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/game_state.h"
#include "core/image_archive.h"
#include "core/screen_buffers.h"
#include "core/system_ini.h"
#include "platform/system.h"
#include "tests/fuzz/fuzz_util.h"

// Input: the reader, the entry, a width and a height, then the archive's bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = SetUpFuzzScreen();
  if (!ready || size < 4) return 0;
  const int reader = data[0] % 5;
  const int entry = data[1] % 8;
  // Adding 1 keeps both sides in 1 to 64, so no buffer is empty: a byte of 64 gives 1.
  const int width = 1 + data[2] % 64, height = 1 + data[3] % 64;
  // The order must match the switch below, since the loaders are given numbers and not file names.
  static const char* const kFiles[5] = {"Data00.odn", "Data07.odn", "data01.odn", "data05.odn", "data08.odn"};
  WriteFuzzFile(kFiles[reader], data + 4, size - 4);
  const size_t screen = size_t(ScreenWidth) * size_t(ScreenHeight) * 3;
  const size_t pixels = size_t(width) * size_t(height) * 3;
  switch (reader) {
    case 0:
    case 1: {
      std::vector<uint8_t> dst(screen);
      LoadRgbImage(dst.data(), reader, entry);
      break;
    }
    case 2:
    case 3: {
      std::vector<uint8_t> colour(pixels), mask(pixels);
      // One loader serves two archives and tells them apart by picture number, so reader 3 shifts
      // its entry by kFirstObjectPicture.
      LoadRgbaImage(reader == 3 ? kFirstObjectPicture + entry : entry, colour.data(), mask.data(), width, height);
      if (reader == 3) {
        // The same file is read again as a raw frame, which needs a whole screen's bytes and not
        // width by height.
        std::vector<uint8_t> frame(screen);
        LoadRawFrame(entry, frame.data());
      }
      break;
    }
    default: {
      std::vector<uint8_t> colour(pixels), mask(pixels);
      LoadPartsImage(entry, colour.data(), mask.data(), width, height);
    }
  }
  // Taken after each input so that recorded messages do not pile up over a long run.
  TakeRecordedMessageBoxes();
  return 0;
}
