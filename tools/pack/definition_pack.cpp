// The screen definitions: definitions/NNNN.txt -> data06.odn (block N), in the text
// archive form of the scripts. Without the folder no archive is written.
#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "tools/pack/pack.h"

namespace {
// An empty name is no keyword. The loop variable is unsigned because std::isalnum is undefined for
// negative values.
bool IsKeyword(const std::string& k) {
  if (k.empty()) return false;
  for (unsigned char c : k)
    if (!std::isalnum(c) && c != '_') return false;
  return true;
}
// The option screen's buttons by the argument that holds their index: clicks reach only
// indexes 0-199.
int OptionButtonArgument(const std::string& k) {
  // Arguments count from 0: in SetReturn(1,2,3,4,5,6,199) argument 6 is the 199. Other keywords
  // give -1, which means no check.
  static const struct {
    const char* keyword;
    int arg;
  } kButtons[] = {
      {"SetBGMVolume", 7},  {"SetBGMMute", 8},   {"SetSEVolume", 7},   {"SetSEMute", 8},     {"SetCVVolume", 8},
      {"SetCVMute", 9},     {"SetCVVolumeEx", 8}, {"SetCVMuteEx", 9},  {"SetFontRank", 9},   {"SetFontFlag", 9},
      {"SetSkipFlag", 9},   {"SetAutoRank", 9},  {"SetFontShadow", 8}, {"SetAutoWait", 8},   {"SetEffectFlag", 8},
      {"SetMovieMenu", 8},  {"SetScreenMode", 8}, {"SetFullMode", 8},  {"SetFullModeEx", 8}, {"SetTitleBack", 6},
      {"SetGameExit", 6},   {"SetReturn", 6},    {"SetReset", 6},
  };
  for (const auto& b : kButtons)
    if (k == b.keyword) return b.arg;
  return -1;
}

void CheckOptionButton(PackContext& ctx, const std::string& where, int line, const std::string& keyword,
                       const std::string& args) {
  const int k = OptionButtonArgument(keyword);
  if (k < 0) return;
  size_t at = 0;
  // Each round moves `at` just past the next comma, so after k rounds it stands at argument k.
  // With too few commas it becomes npos and the check is dropped.
  for (int i = 0; i < k && at != std::string::npos; ++i) {
    at = args.find(',', at);
    if (at != std::string::npos) ++at;
  }
  if (at == std::string::npos || at >= args.size()) return;
  // strtol skips leading white space, line breaks included, so an index on the next line is read.
  // Text that is no number gives 0 and no warning.
  const long index = std::strtol(args.c_str() + at, nullptr, 10);
  if (index >= 200)
    ctx.Warn(where + ":" + std::to_string(line) + ": " + keyword + " at index " + std::to_string(index) +
             ": the option screen does not click buttons from 200 on");
}
}  // namespace

// Walks the text once and only warns, so it cannot make the pack fail. A '$' inside a statement
// does not end the block here, because the walk jumps from a keyword to its ';'.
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
      // The name must reach its '(' before a line break or ';'. In "a 50% cut" the line ends
      // first, so that '%' gets the warning.
      size_t j = i + 1;
      while (j < n && utf8[j] != '(' && utf8[j] != '\n' && utf8[j] != ';') ++j;
      if (j >= n || utf8[j] != '(' || !IsKeyword(utf8.substr(i + 1, j - i - 1))) {
        ctx.Warn(where + ":" + std::to_string(line) + ": a '%' in the commentary starts a statement");
        // `i` still stands on the '%', so the following line break is counted and a real statement
        // on the next line is checked.
        continue;
      }
      // The statement's arguments, up to its ';'.
      const std::string keyword = utf8.substr(i + 1, j - i - 1);
      // The loop below moves `line` on through a statement of several lines; messages name its
      // first.
      const int first_line = line;
      const size_t open = j + 1;
      for (; j < n && utf8[j] != ';'; ++j)
        if (utf8[j] == '\n') ++line;
      CheckOptionButton(ctx, where, first_line, keyword, utf8.substr(open, j > open ? j - open : 0));
      // Continues after the ';', or ends the walk when there was none.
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
