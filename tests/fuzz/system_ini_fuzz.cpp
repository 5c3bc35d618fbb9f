// System.ini as the start-up reads it.
#include <cstddef>
#include <cstdint>

#include "core/system_ini.h"
#include "tests/fuzz/fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WriteFuzzFile("System.ini", data, size);
  if (ReadSystemIni()) {
    // The range starts below zero and runs to 49, so indexes outside a short title are tried too.
    for (int i = -1; i < 50; ++i) GetTitleChar(i);
  }
  return 0;
}
