// The character sources: lists/dataNN.txt -> the list files, rle/FILE/N.png -> the
// run-length archive FILE.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "tools/pack/pack.h"
#include "tools/pack/picture_pack.h"

namespace {

// Follows symbolic links; a path that does not exist counts as no folder.
bool IsDir(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Binary mode keeps carriage returns, which PackList strips itself. `out` is left alone when the
// file cannot be opened.
bool ReadText(const std::string& path, std::string* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  *out = s.str();
  return true;
}

// The lines the runtime searches in each list.
struct ListKind {
  const char* source;
  const char* out;
  size_t searched;
};
constexpr ListKind kLists[] = {{"data00.txt", "data00.lst", 202},
                               {"data01.txt", "data01.lst", 101},
                               {"data05.txt", "data05.lst", 101}};

// A list without a source file is simply not written, and that is no error. Blank, repeated and
// overlong lines stay in the output, so each name keeps the line number it has in the source.
bool PackList(PackContext& ctx, const ListKind& kind) {
  const std::string path = ctx.src + "/lists/" + kind.source;
  std::string utf8;
  if (!ReadText(path, &utf8)) return true;
  std::string out;
  std::set<std::string> seen;
  std::istringstream lines(utf8);
  std::string line;
  for (size_t k = 0; std::getline(lines, line); ++k) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string sjis;
    const std::string where = path + ":" + std::to_string(k + 1);
    // Text that cannot be converted ends this list before anything is written.
    if (!ToSjis(ctx, where, line, &sjis)) return false;
    // The limit counts Shift-JIS bytes, not characters: the two characters of 花子 take 4.
    if (sjis.size() > 255) ctx.Warn(where + ": a name of more than 255 bytes is never found");
    if (k >= kind.searched && !line.empty())
      ctx.Warn(where + ": past the " + std::to_string(kind.searched) + " lines the game searches");
    if (!line.empty() && !seen.insert(sjis).second) ctx.Warn(where + ": \"" + line + "\" is given twice");
    // Every line ends in a bare line feed, the last one too, even if the source lacks it.
    out += sjis + "\n";
  }
  if (!WriteBytes(ctx.out + "/" + kind.out, out)) return ctx.Fail("cannot write " + std::string(kind.out));
  return true;
}

// ArchiveReadBuffer at its smallest (every screen size has at least this much).
constexpr size_t kReadBufferBytes = size_t(800) * 600 * 4 + 10000;

// Nine digits at most keep std::stoi within an int: 999999999 still fits.
bool IsNumber(const std::string& s) {
  return !s.empty() && s.size() <= 9 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// One archive from the numbered pictures of `folder`, written at `name` in the game.
bool PackRleFolder(PackContext& ctx, const std::string& folder, const std::string& name,
                   const std::map<int, std::string>& files) {
  // `files` must not be empty, since the highest number sets the size. Numbers without a picture
  // stay as empty entries: pictures 0 and 2 give three entries, with entry 1 empty.
  std::vector<std::vector<uint8_t>> entries(size_t(files.rbegin()->first) + 1);
  for (const auto& [n, path] : files) {
    std::vector<uint8_t> pixels;
    int w = 0, h = 0;
    if (!ReadPngStored(path, 4, &pixels, &w, &h)) return ctx.Fail(path + ": cannot read the PNG");
    if (w % 8 != 0) ctx.Warn(path + ": a width of " + std::to_string(w) + " pixels, not a multiple of 8, is not drawn");
    entries[size_t(n)] = EncodeGroupRle(pixels.data(), size_t(w) * h, 4);
    // The limit is on the encoded size, not the pixels: 800 * 600 * 4 + 10000 = 1930000 bytes.
    if (entries[size_t(n)].size() > kReadBufferBytes)
      return ctx.Fail(path + ": its run-length code takes " + std::to_string(entries[size_t(n)].size()) +
                      " bytes, more than the reader's buffer of " + std::to_string(kReadBufferBytes));
  }
  const std::string out = ctx.out + "/" + name;
  const size_t slash = out.rfind('/');
  // A name such as face/a.odn needs its folder in the output before the file can be written.
  if (slash != std::string::npos && !EnsureFolder(out.substr(0, slash))) return ctx.Fail("cannot create " + out);
  const std::vector<uint8_t> bytes = BuildRgbaArchive(entries);
  if (!WriteBytes(out, std::string(bytes.begin(), bytes.end()))) return ctx.Fail("cannot write " + out);
  (void)folder;
  return true;
}

// rle/ and its subfolders: a folder holding numbered pictures is an archive named by its
// path under rle/.
bool PackRleTree(PackContext& ctx, const std::string& folder, const std::string& name) {
  DIR* d = opendir(folder.c_str());
  if (!d) return true;
  std::map<int, std::string> files;
  std::vector<std::string> subfolders;
  bool ok = true;
  while (dirent* e = readdir(d)) {
    const std::string entry = e->d_name;
    // Skips "." and "..", without which the recursion would never end, and hidden files as well.
    if (entry[0] == '.') continue;
    const std::string path = folder + "/" + entry;
    if (IsDir(path)) {
      // Subfolders wait until this folder is closed, so a deep tree does not hold many folders
      // open at once.
      subfolders.push_back(entry);
      continue;
    }
    std::string lower = entry;
    // Only the test for the ending uses lower case; the path keeps its spelling. The unsigned char
    // matters because std::tolower is undefined for negative values, which UTF-8 bytes can be.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    const std::string stem = lower.size() > 4 ? lower.substr(0, lower.size() - 4) : "";
    if (lower.size() > 4 && lower.compare(lower.size() - 4, 4, ".png") == 0 && IsNumber(stem)) {
      const int n = std::stoi(stem);
      // 1.png and 01.png both mean entry 1. The scan goes on after the error to report further
      // ones.
      if (files.count(n)) ok = ctx.Fail(folder + ": two pictures for entry " + std::to_string(n));
      files[n] = path;
    } else {
      ctx.Warn(path + ": not a numbered .png, ignored");
    }
  }
  closedir(d);
  // The top folder has an empty name, so pictures directly in rle/ make no archive. The call
  // stands before `&& ok` so that it runs, and reports its errors, after an earlier failure too.
  if (!files.empty() && !name.empty()) ok = PackRleFolder(ctx, folder, name, files) && ok;
  for (const std::string& sub : subfolders)
    ok = PackRleTree(ctx, folder + "/" + sub, name.empty() ? sub : name + "/" + sub) && ok;
  return ok;
}

}  // namespace

bool PackCharacterSources(PackContext& ctx) {
  bool ok = true;
  // Likewise, one failed list does not keep the others from being checked.
  for (const ListKind& kind : kLists) ok = PackList(ctx, kind) && ok;
  if (IsDir(ctx.src + "/rle")) ok = PackRleTree(ctx, ctx.src + "/rle", "") && ok;
  return ok;
}
