// The packer's checks of script statements, and of the pictures and sounds they name.
#include <dirent.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "core/image_archive.h"
#include "script/command_table.h"
#include "tools/pack/pack.h"

namespace {
// Statements whose first integer argument names an archive entry.
struct EntryArgument {
  // Compared with the statement's name byte for byte, so case and stray blanks matter.
  const char* command;
  const char* source;  // a picture folder, or "rgba" for data01/data05 by number
};
constexpr EntryArgument kEntryArguments[] = {
    {"SetBackGround", "pictures/data00"},   {"ChangeBackGround", "pictures/data00"},
    {"EffectBackGround", "pictures/data00"}, {"SetBuffer", "rgba"},
    {"LoadNameTemplate", "rgba"},           {"SetWindowEx", "rgba"},
    {"SetBGM", "sounds/ogg/data05.odn"},    {"SetSE", "sounds/ogg/data04.odn"},
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// One argument between commas outside quotes: blanks, digits and signs only.
bool IsNumberText(const std::string& item) {
  // Empty or blank text passes too. The caller handles that case by itself before it reads digits.
  return std::all_of(item.begin(), item.end(), [](char c) { return IsBlank(c) || c == '-' || (c >= '0' && c <= '9'); });
}

std::string Trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && IsBlank(s[a])) ++a;
  while (b > a && IsBlank(s[b - 1])) --b;
  return s.substr(a, b - a);
}

// Walks the text once with the cursor i_ and the line counter line_. Findings go to ctx_ as errors
// or warnings, and entry numbers go to ctx_.references, which CheckEntryReferences looks up later.
class ScriptChecker {
 public:
  ScriptChecker(PackContext& ctx, const std::string& where, const std::string& text)
      : ctx_(ctx), where_(where), t_(text) {}

  void Run() {
    // Statement() consumes at least the '%', so the loop moves on even after a malformed
    // statement, and one run reports the faults of the whole text.
    while (true) {
      while (i_ < t_.size() && t_[i_] != '%') Step();
      if (i_ >= t_.size()) return;
      Statement();
    }
  }

 private:
  // Needs i_ inside the text. Newlines have to be passed with this method, or the reported line
  // numbers drift.
  void Step() {
    if (t_[i_] == '\n') ++line_;
    ++i_;
  }
  std::string At(int line) const { return where_ + ":" + std::to_string(line); }
  void Fail(int line, const std::string& what) { ctx_.Fail(At(line) + ": " + what); }

  void Statement() {
    // Kept because a statement may span lines; most messages point to the line where it began.
    const int start = line_;
    Step();  // the '%'
    const size_t name_begin = i_;
    while (i_ < t_.size() && t_[i_] != '(' && t_[i_] != ';' && t_[i_] != '%' && t_[i_] != '\n') Step();
    const std::string name = t_.substr(name_begin, i_ - name_begin);
    // Returns without consuming the stopping character. If that is the '%' of the next statement,
    // Run() finds it there.
    if (i_ >= t_.size() || t_[i_] != '(') {
      Fail(start, "statement \"%" + Trim(name) + "\" has no '('");
      return;
    }
    // The executor passes over it: the game plays on without it.
    if (!FindCommand(name.data(), name.size()) && !IsMarkerStatement(name))
      ctx_.Warn(At(start) + ": \"" + name + "\" is no command (the statement does nothing)");
    Step();  // the '('
    // in_item_text notes that the current argument had a quoted part. Quoted characters are not
    // added to item, so without the flag such an argument would look like an empty number.
    bool closed = false, in_item_text = false;
    std::string item;
    std::vector<int> numbers;
    // Ends one argument. A purely quoted one adds no number. An empty one counts as 0 unless it is
    // the last, so "(1,,2,)" gives 1, 0, 2 and "()" gives none.
    auto end_item = [&](bool last) {
      if (!in_item_text || !Trim(item).empty()) {
        if (!IsNumberText(item)) {
          Fail(start, "%" + name + ": \"" + Trim(item) + "\" is not a number");
        } else if (!Trim(item).empty() || !last) {
          std::string digits;
          // Keeps only the digits: "-5" gives 5 and "1 2" gives 12. More than nine digits give 0,
          // since std::stoi could throw on them.
          for (char c : item)
            if (c >= '0' && c <= '9') digits += c;
          numbers.push_back(digits.empty() || digits.size() > 9 ? 0 : std::stoi(digits));
        }
      }
      item.clear();
      in_item_text = false;
    };
    while (true) {
      if (i_ >= t_.size()) {
        Fail(start, "%" + name + " has no ';'");
        return;
      }
      const char c = t_[i_];
      // Quoted text is jumped over as a whole below, so a ';', '%' or ',' inside quotes never gets
      // to these tests.
      if (c == ';') break;
      if (c == '%') {
        Fail(start, "%" + name + " has no ';' before the next statement");
        return;
      }
      if (c == '"') {
        const int quote_line = line_;
        // The search stops at a newline as well, so the jump to close + 1 crosses no line end and
        // line_ stays right without Step().
        const size_t close = t_.find_first_of("\"\n", i_ + 1);
        if (close == std::string::npos || t_[close] == '\n') {
          Fail(quote_line, "%" + name + ": a quote is not closed on its line");
          while (i_ < t_.size() && t_[i_] != '\n') Step();
          continue;
        }
        i_ = close + 1;
        in_item_text = true;
        // The executor passes over the byte after a closing quote.
        if (i_ < t_.size() && t_[i_] != ',' && t_[i_] != ')' && !IsBlank(t_[i_]))
          Fail(quote_line, "%" + name + ": '" + t_[i_] + "' right after a closing quote is passed over");
        continue;
      }
      if (c == ')') {
        closed = true;
      } else if (c == ',') {
        end_item(false);
      } else if (!closed) {
        item += c;
      } else if (!IsBlank(c)) {
        Fail(start, "%" + name + ": text after ')'");
      }
      Step();
    }
    // Reached only through the ';'. The missing ')' is reported, but the last argument and the
    // entry reference are still taken.
    if (!closed) Fail(start, "%" + name + " has no ')'");
    end_item(true);
    Step();  // the ';'
    for (const EntryArgument& e : kEntryArguments) {
      // numbers holds no quoted arguments, so numbers[0] is the first numeric argument wherever it
      // stands.
      if (name != e.command || numbers.empty()) continue;
      // FadeOUT-like masks aside, the first integer is the entry.
      const int n = numbers[0];
      std::string source = e.source;
      int entry = n;
      // One number range covers two folders: below kFirstObjectPicture the number is used as it is
      // in data01, and from there on data05 counts from 0, so kFirstObjectPicture + 3 is its entry
      // 3.
      if (source == "rgba") {
        source = n >= kFirstObjectPicture ? "pictures/data05" : "pictures/data01";
        if (n >= kFirstObjectPicture) entry = n - kFirstObjectPicture;
      }
      ctx_.references.push_back({source, entry, At(start), name});
    }
  }

  PackContext& ctx_;
  // A reference, like t_: both strings must outlive the checker.
  const std::string& where_;
  const std::string& t_;
  size_t i_ = 0;
  int line_ = 1;
};

// The entry numbers of the files N.ext of a folder.
std::set<int> EntriesOf(const std::string& folder) {
  std::set<int> out;
  DIR* d = ::opendir(folder.c_str());
  // A missing folder counts as one without entries, so each reference to it ends in a warning.
  if (!d) return out;
  while (dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    const size_t dot = name.find('.');
    // Skips "." and "..", names without a dot, and numbers of more than nine digits, which keeps
    // std::stoi in range.
    if (dot == 0 || dot == std::string::npos || dot > 9) continue;
    if (!std::all_of(name.begin(), name.begin() + long(dot), [](char c) { return c >= '0' && c <= '9'; })) continue;
    out.insert(std::stoi(name.substr(0, dot)));
  }
  ::closedir(d);
  return out;
}
}  // namespace

void CheckScriptSource(PackContext& ctx, const std::string& where, const std::string& utf8) {
  ScriptChecker(ctx, where, utf8).Run();
}

void CheckEntryReferences(PackContext& ctx) {
  // Caches the entry numbers by folder, so a folder is read once however many statements name it.
  std::map<std::string, std::set<int>> provided;
  for (const EntryReference& r : ctx.references) {
    auto it = provided.find(r.source);
    if (it == provided.end()) it = provided.emplace(r.source, EntriesOf(ctx.src + "/" + r.source)).first;
    if (!it->second.count(r.entry))
      ctx.Warn(r.where + ": %" + r.command + " names entry " + std::to_string(r.entry) + ", but " + r.source +
               " has no source for it");
  }
}
