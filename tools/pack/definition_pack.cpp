// The screen definitions: definitions/NNNN.txt -> data06.odn (block N), in the text
// archive form of the scripts. Without the folder no archive is written.
#include <sys/stat.h>

#include <cctype>

#include "tools/pack/pack.h"

namespace {
bool IsKeyword(const std::string& k) {
  if (k.empty()) return false;
  for (unsigned char c : k)
    if (!std::isalnum(c) && c != '_') return false;
  return true;
}
}  // namespace

void CheckDefinitionSource(PackContext& ctx, const std::string& where, const std::string& utf8) {
  const size_t n = utf8.size();
  int line = 1;
  for (size_t i = 0; i < n; ++i) {
    const char c = utf8[i];
    if (c == '\n') {
      ++line;
    } else if (c == '$') {
      // The block ends here; a statement after it is never read.
      if (utf8.find('%', i) != std::string::npos)
        ctx.Warn(where + ":" + std::to_string(line) + ": a '$' ends the block; the statements after it are not read");
      return;
    } else if (c == '%') {
      size_t j = i + 1;
      while (j < n && utf8[j] != '(' && utf8[j] != '\n' && utf8[j] != ';') ++j;
      if (j >= n || utf8[j] != '(' || !IsKeyword(utf8.substr(i + 1, j - i - 1))) {
        ctx.Warn(where + ":" + std::to_string(line) + ": a '%' in the commentary starts a statement");
        continue;
      }
      // The statement's arguments, up to its ';'.
      for (; j < n && utf8[j] != ';'; ++j)
        if (utf8[j] == '\n') ++line;
      i = j;
    }
  }
}

bool PackDefinitions(PackContext& ctx) {
  struct stat st;
  const std::string dir = ctx.src + "/definitions";
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return true;
  return PackTextArchive(ctx, "definitions", "data06.odn", false);
}
