#include "script/list_file.h"

#include <cstdio>
#include <cstring>

#include "platform/files.h"

namespace {

// The last line number searched in `file` (counted from 0), or -1 for no limit.
int64_t LastLine(const std::string& file) {
  if (file == "data00.lst") return 201;
  if (file == "data01.lst" || file == "data05.lst") return 100;
  return -1;
}

// One line without its line feed, at most kListLineBytes kept; false with nothing left.
bool ReadLine(std::FILE* f, std::string* line) {
  line->clear();
  int c = std::fgetc(f);
  if (c == EOF) return false;
  while (c != EOF && c != '\n') {
    if (line->size() < size_t(kListLineBytes)) line->push_back(char(c));
    c = std::fgetc(f);
  }
  return true;
}

}  // namespace

int32_t FindListIndex(const std::string& name, const std::string& file, int32_t base) {
  std::FILE* f = OpenFile(file, "rb");
  if (!f) {
    std::fprintf(stderr, "%s: list file missing\n", file.c_str());
    return -1;
  }
  const int64_t last = LastLine(file);
  std::string line;
  int32_t result = -1;
  for (int64_t k = 0; last < 0 || k <= last; ++k) {
    if (!ReadLine(f, &line)) break;
    if (line == name) {
      result = int32_t(int64_t(base) + k);
      break;
    }
  }
  std::fclose(f);
  return result;
}
