// data\System.odn and data\Flag.odn: a load that succeeds saves the same bytes that load
// again to the same state.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/settings.h"
#include "core/settings_files.h"
#include "platform/files.h"
#include "tests/fuzz/fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The settings first, the read marks after them; a short input gives a short Flag.odn
  // that the reader refuses, so the marks are padded from the input's last byte.
  const size_t first = size < kSystemSettingsFileSize ? size : kSystemSettingsFileSize;
  WriteFuzzFile("data/System.odn", data, first);
  std::vector<uint8_t> flags(data + first, data + size);
  if (flags.size() < kFlagFileSize) flags.resize(kFlagFileSize, size ? data[size - 1] : 0);
  WriteFuzzFile("data/Flag.odn", flags.data(), flags.size());
  ApplyBuiltInSettings();
  if (!LoadSystemFiles()) return 0;
  if (!SaveSystemFiles()) std::abort();
  std::vector<uint8_t> s1, f1, s2, f2;
  if (!ReadWholeFile("data/System.odn", &s1) || !ReadWholeFile("data/Flag.odn", &f1)) std::abort();
  ApplyBuiltInSettings();
  if (!LoadSystemFiles()) std::abort();  // what was saved loads again
  if (!SaveSystemFiles()) std::abort();
  if (!ReadWholeFile("data/System.odn", &s2) || !ReadWholeFile("data/Flag.odn", &f2)) std::abort();
  if (s1 != s2 || f1 != f2) std::abort();  // and saves the same bytes
  return 0;
}
