/*
 * Runs the packers of all formats over one PackContext and puts the finished game folder in place,
 * along with small file and text helpers that they share. PackGame points ctx.out at a temporary
 * folder while PackInto works, then swaps that folder in by renaming, so a failed run leaves the
 * earlier game where it was. The packers report through ctx, and a recorded error fails the run
 * even when a return value does not show it.
 */
#include "tools/pack/pack.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/text.h"
#include "tools/pack/movie_file_pack.h"
#include "tools/pack/movie_pack.h"
#include "tools/pack/picture_pack.h"

// Lines without '=' are skipped silently, and a repeated key keeps its last value and line number.
// Only the first '=' splits, so "a = b = c" gives the key "a" the value "b = c".
bool ReadKeyValueFile(const std::string& path, std::map<std::string, std::string>* out,
                      std::map<std::string, int>* lines) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  auto trim = [](std::string s) {
    // Trimming '\r' too lets files with CRLF line ends read the same.
    size_t a = s.find_first_not_of(" \t\r");
    size_t b = s.find_last_not_of(" \t\r");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
  };
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    std::string t = trim(line);
    if (t.empty() || t[0] == '#') continue;
    size_t eq = t.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = trim(t.substr(0, eq));
    (*out)[key] = trim(t.substr(eq + 1));
    if (lines) (*lines)[key] = number;
  }
  return true;
}

// A file that cannot be opened needs no test of its own: the stream is then already failed, the
// write does nothing and the result is false.
bool WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  return bool(out);
}

// Makes one level only, so the parent must exist. An existing path counts as success only when it
// is a folder.
bool EnsureFolder(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  return ::mkdir(path.c_str(), 0755) == 0;
}

bool ToSjis(PackContext& ctx, const std::string& where, const std::string& utf8, std::string* sjis) {
  size_t bad = 0;
  if (Utf8ToCp932(utf8, sjis, &bad)) return true;
  // Line and column (in characters) of the byte.
  int line = 1, column = 1;
  // Continuation bytes, 10xxxxxx, do not advance the column: after one three-byte character, byte
  // offset 3 is column 2.
  for (size_t i = 0; i < bad && i < utf8.size(); ++i) {
    if (utf8[i] == '\n') {
      ++line;
      column = 1;
    } else if ((uint8_t(utf8[i]) & 0xc0) != 0x80) {
      ++column;
    }
  }
  // Steps over the lead byte and its continuation bytes, so the message quotes a whole character
  // and not a piece of one.
  size_t n = bad;
  do ++n;
  while (n < utf8.size() && (uint8_t(utf8[n]) & 0xc0) == 0x80);
  const std::string shown = bad < utf8.size() ? utf8.substr(bad, n - bad) : std::string();
  return ctx.Fail(where + ":" + std::to_string(line) + ":" + std::to_string(column) + ": \"" + shown +
                  "\" has no Shift-JIS form");
}

namespace {
// Each packer is called before && ok, so a failure does not stop the later ones and one run
// gathers their errors. CheckEntryReferences comes last, once the scripts have filled
// ctx.references.
bool PackInto(PackContext& ctx) {
  bool ok = PackSystemIni(ctx);
  ok = PackSettings(ctx) && ok;
  ok = PackPictures(ctx) && ok;
  ok = PackSounds(ctx) && ok;
  ok = PackScriptArchives(ctx) && ok;
  ok = PackDefinitions(ctx) && ok;
  ok = PackCharacterSources(ctx) && ok;
  ok = PackJpegMovies(ctx) && ok;
  ok = PackMovieFiles(ctx) && ok;
  CheckEntryReferences(ctx);
  return ok && ctx.errors.empty();
}
}  // namespace

bool PackGame(PackContext& ctx) {
  namespace fs = std::filesystem;
  std::error_code e;
  if (!fs::is_directory(ctx.src, e)) return ctx.Fail(ctx.src + ": no such source folder");
  // The game is written beside the output and takes its place only when whole.
  const fs::path out = fs::absolute(fs::path(ctx.out), e).lexically_normal();
  // A path such as "game/" has no file name after normalizing, so its parent, "game", is the real
  // target.
  const fs::path target = out.has_filename() ? out : out.parent_path();
  std::string pattern = (target.parent_path() / ("." + target.filename().string() + ".packing-XXXXXX")).string();
  // mkdtemp fills in the X's within the string itself, so pattern is the real folder name from
  // here on. Being beside the target keeps the renames below within one directory. The folder
  // starts out private to its owner, which the chmod at the end opens up.
  if (!::mkdtemp(pattern.data())) return ctx.Fail("cannot create a folder beside " + ctx.out);
  const std::string final_out = ctx.out;
  ctx.out = pattern;
  const bool ok = PackInto(ctx);
  // Restored on both outcomes, so the later messages and the caller see the folder that was asked
  // for.
  ctx.out = final_out;
  if (!ok) {
    fs::remove_all(pattern, e);
    return false;
  }
  // An earlier game in the output folder goes as a whole.
  const std::string old = pattern + ".old";
  // A folder cannot be renamed over one that has content, so the earlier game steps aside first.
  // It is deleted only after the new one is in place, and goes back if that rename fails.
  const bool had_old = fs::exists(target, e);
  if (had_old && ::rename(target.c_str(), old.c_str()) != 0) {
    fs::remove_all(pattern, e);
    return ctx.Fail("cannot move the earlier " + ctx.out + " aside");
  }
  if (::rename(pattern.c_str(), target.c_str()) != 0) {
    if (had_old) ::rename(old.c_str(), target.c_str());
    fs::remove_all(pattern, e);
    return ctx.Fail("cannot move the packed game into " + ctx.out);
  }
  ::chmod(target.c_str(), 0755);
  if (had_old) fs::remove_all(old, e);
  return true;
}
