#include "tools/pack/pack.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "platform/text.h"
#include "tools/pack/picture_pack.h"

bool ReadKeyValueFile(const std::string& path, std::map<std::string, std::string>* out) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  auto trim = [](std::string s) {
    size_t a = s.find_first_not_of(" \t\r");
    size_t b = s.find_last_not_of(" \t\r");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
  };
  while (std::getline(in, line)) {
    std::string t = trim(line);
    if (t.empty() || t[0] == '#') continue;
    size_t eq = t.find('=');
    if (eq == std::string::npos) continue;
    (*out)[trim(t.substr(0, eq))] = trim(t.substr(eq + 1));
  }
  return true;
}

bool WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  return bool(out);
}

bool EnsureFolder(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  return ::mkdir(path.c_str(), 0755) == 0;
}

bool ToSjis(PackContext& ctx, const std::string& where, const std::string& utf8, std::string* sjis) {
  size_t bad = 0;
  if (Utf8ToCp932(utf8, sjis, &bad)) return true;
  return ctx.Fail(where + ": a character at byte " + std::to_string(bad) + " has no Shift-JIS form");
}

bool PackGame(PackContext& ctx) {
  if (!EnsureFolder(ctx.out)) return ctx.Fail("cannot create " + ctx.out);
  bool ok = PackSystemIni(ctx);
  ok = PackSettings(ctx) && ok;
  ok = PackPictures(ctx) && ok;
  ok = PackSounds(ctx) && ok;
  ok = PackScriptArchives(ctx) && ok;
  ok = PackDefinitions(ctx) && ok;
  ok = PackCharacterSources(ctx) && ok;
  return ok && ctx.errors.empty();
}
