// The text archives: scripts/system -> data02.odn, scripts/story -> data03.odn.
#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "script/statement_tokenizer.h"
#include "script/text_archive.h"
#include "tools/pack/pack.h"

namespace {
constexpr int kMaxEntries = 100000;
constexpr int kMaxStatements = 65279;

bool IsFolder(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ReadFile(const std::string& path, std::string* out) {
  // Binary mode keeps line ends as they are in the file.
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  *out = s.str();
  return true;
}

// "0012.txt" -> 12; -1 for any other name.
int EntryNumber(const std::string& name) {
  // Five characters are the least that hold a digit and ".txt".
  if (name.size() < 5 || name.compare(name.size() - 4, 4, ".txt") != 0) return -1;
  long v = 0;
  for (size_t i = 0; i + 4 < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return -1;
    v = v * 10 + (name[i] - '0');
    // Leaves before v can overflow on a long name. The result kMaxEntries lets the caller tell a
    // number that is too high from a name that is no number.
    if (v >= kMaxEntries) return kMaxEntries;
  }
  return int(v);
}

// Travels through the tokenizer as a void pointer and comes back in CheckQuotedText, which takes
// the place for its warning from it.
struct TextCheck {
  PackContext* ctx;
  std::string where;
  int statement = 0;
};

void CheckQuotedText(void* context, const char* begin, const char* end) {
  auto* check = static_cast<TextCheck*>(context);
  for (const char* p = begin; p < end; ++p) {
    if (*p == '%' || *p == '#') {
      check->ctx->Warn(check->where + ": statement " + std::to_string(check->statement) + ": '" + *p +
                       "' inside a quoted text (the branch and skip scans do not see quotes)");
      // One warning per quoted text is enough, so the scan stops at the first hit.
      return;
    }
  }
}

// The authoring rules the engine's scans rely on.
void CheckScript(PackContext& ctx, const std::string& where, const std::string& sjis) {
  TextCheck check{&ctx, where};
  ScriptArgs args;
  StatementSlots slots;
  slots.name = args.name;
  slots.name_size = kScriptNameSize;
  slots.on_text = CheckQuotedText;
  slots.context = &check;
  // ReadStatement moves p forward itself, so the loop keeps no position of its own.
  const char* p = sjis.data();
  const char* end = p + sjis.size();
  while (true) {
    // Raised before the read, because CheckQuotedText uses the number during the read; statements
    // count from 1. The final read that finds nothing is counted too, hence the - 1 below.
    ++check.statement;
    if (!ReadStatement(&p, end, kExecutorRules, slots)) break;
  }
  const int count = check.statement - 1;
  if (count > kMaxStatements)
    ctx.Warn(where + ": " + std::to_string(count) + " statements; a script holds at most " +
             std::to_string(kMaxStatements));
}
}  // namespace

std::string BuildTextArchive(const std::vector<std::string>& entries) {
  std::string out;
  char record[32];
  // Offsets count from the first text, not from the start of the file: texts of 5 and 7 bytes get
  // offsets 0 and 5. Each record is the entry number and the offset, eight hex digits each.
  size_t offset = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    std::snprintf(record, sizeof record, "%08x%08x", unsigned(i), unsigned(offset));
    out.append(record, kDirectoryRecordSize);
    offset += entries[i].size();
  }
  // The terminator is told by its offset ffffffff, a value no entry may have. PackTextArchive
  // keeps to this by refusing bodies of 0xffffffff bytes or more.
  out += "00000000ffffffff";
  for (const auto& e : entries) out += e;
  // Runs last, over the directory and the texts together; anything appended after it would stay
  // untransformed.
  UnmaskTextArchive(reinterpret_cast<uint8_t*>(out.data()), out.size());
  return out;
}

bool PackTextArchive(PackContext& ctx, const std::string& folder, const std::string& out_name, bool scripts) {
  const std::string dir = ctx.src + "/" + folder;
  // The source checks report only through ctx. Comparing the counts later shows errors from this
  // archive, while those of earlier steps do not block it.
  const size_t errors_before = ctx.errors.size();
  std::map<int, std::string> files;
  if (IsFolder(dir)) {
    DIR* d = ::opendir(dir.c_str());
    if (!d) return ctx.Fail("cannot read " + dir);
    while (dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      if (name[0] == '.') continue;
      const int n = EntryNumber(name);
      if (n < 0) {
        ctx.Warn(folder + "/" + name + ": not a numbered .txt file, ignored");
      } else if (n >= kMaxEntries) {
        ctx.Fail(folder + "/" + name + ": entry numbers go up to " + std::to_string(kMaxEntries - 1));
      } else if (!files.emplace(n, name).second) {
        // "1.txt" and "0001.txt" are the same entry; the one read first stays in the map and is
        // named here.
        ctx.Fail(folder + "/" + name + ": entry " + std::to_string(n) + " is also " + files[n]);
      }
    }
    ::closedir(d);
  }
  // Numbers left out are empty entries; a missing folder gives an archive without entries.
  std::vector<std::string> entries(files.empty() ? 0 : size_t(files.rbegin()->first) + 1);
  bool ok = true;
  for (const auto& [n, name] : files) {
    const std::string where = folder + "/" + name;
    std::string utf8;
    if (!ReadFile(dir + "/" + name, &utf8)) {
      ok = ctx.Fail("cannot read " + where);
      continue;
    }
    // Drops a UTF-8 byte order mark, which would otherwise count as part of the text.
    if (utf8.compare(0, 3, "\xef\xbb\xbf") == 0) utf8.erase(0, 3);
    if (scripts) CheckScriptSource(ctx, where, utf8);
    else if (folder == "definitions") CheckDefinitionSource(ctx, where, utf8);
    // A failed conversion skips only this file, so the remaining ones are still checked and
    // reported.
    if (!ToSjis(ctx, where, utf8, &entries[size_t(n)])) {
      ok = false;
      continue;
    }
    // Works on the converted bytes, the form that goes into the archive, whereas CheckScriptSource
    // needs the UTF-8 source for its line numbers.
    if (scripts) CheckScript(ctx, where, entries[size_t(n)]);
  }
  size_t body = 0;
  for (const auto& e : entries) body += e.size();
  if (body >= 0xffffffffu) ok = ctx.Fail(folder + ": the texts exceed 4 GB");
  // Nothing is written after an error, so an archive already in the output folder stays as it was.
  if (!ok || ctx.errors.size() != errors_before) return false;
  if (!WriteBytes(ctx.out + "/" + out_name, BuildTextArchive(entries))) return ctx.Fail("cannot write " + out_name);
  return true;
}

bool PackScriptArchives(PackContext& ctx) {
  bool ok = PackTextArchive(ctx, "scripts/system", "data02.odn", true);
  // The call stands before "&& ok", so the story scripts are packed and checked even if the system
  // scripts failed.
  return PackTextArchive(ctx, "scripts/story", "data03.odn", true) && ok;
}
