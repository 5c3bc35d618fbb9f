// vnrt-pack: builds a game folder from plain sources.
#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

// An entry of a picture or sound archive that a script statement names.
struct EntryReference {
  std::string source;  // the source folder that provides it: "pictures/data00", "sounds/ogg/data05.odn"
  int entry;
  std::string where;   // "scripts/story/0000.txt:12"
  std::string command;
};

struct PackContext {
  std::string src;  // source folder
  std::string out;  // game folder being written
  std::vector<std::string> warnings;
  std::vector<std::string> errors;
  std::vector<EntryReference> references;
  // Each message is kept once.
  void Warn(const std::string& w) {
    if (seen_.insert("w" + w).second) warnings.push_back(w);
  }
  bool Fail(const std::string& e) {
    if (seen_.insert("e" + e).second) errors.push_back(e);
    return false;
  }

 private:
  std::set<std::string> seen_;
};

// Every format the packer knows, in order. True when nothing failed.
bool PackGame(PackContext& ctx);

// system.txt -> System.ini
bool PackSystemIni(PackContext& ctx);
// settings.txt (optional) -> data\System.odn and data\Flag.odn
bool PackSettings(PackContext& ctx);
// sounds/ (optional) -> the sound archives (tools/pack/sound_pack.h)
bool PackSounds(PackContext& ctx);

// lists/dataNN.txt -> dataNN.lst; rle/FILE/N.png -> the run-length archive FILE
bool PackCharacterSources(PackContext& ctx);

// scripts/system/NNNN.txt -> data02.odn, scripts/story/NNNN.txt -> data03.odn
bool PackScriptArchives(PackContext& ctx);
// definitions/NNNN.txt (optional) -> data06.odn, block N a file
bool PackDefinitions(PackContext& ctx);
// A masked text archive of the given entries (Shift-JIS texts), entry i at record i.
std::string BuildTextArchive(const std::vector<std::string>& entries);
// The numbered UTF-8 files of SRC/folder into OUT/out_name; `scripts` adds the script checks.
bool PackTextArchive(PackContext& ctx, const std::string& folder, const std::string& out_name, bool scripts);

// "key = value" lines; '#' starts a comment line. False when the file cannot be read.
// `lines`: the line number of each key.
bool ReadKeyValueFile(const std::string& path, std::map<std::string, std::string>* out,
                      std::map<std::string, int>* lines = nullptr);

// The statements of a script source (UTF-8): each names a command of the executor, has
// its '(' ')' ';', closes its quotes on their line and gives numbers where numbers stand.
// Pictures and sounds it names are added to ctx.references.
void CheckScriptSource(PackContext& ctx, const std::string& where, const std::string& utf8);
// Warns about a '$' or '%' in a definition's commentary: the block ends early or a
// statement starts where none is meant.
void CheckDefinitionSource(PackContext& ctx, const std::string& where, const std::string& utf8);
// Warns about every reference that no source provides.
void CheckEntryReferences(PackContext& ctx);
bool WriteBytes(const std::string& path, const std::string& bytes);
bool EnsureFolder(const std::string& path);
// UTF-8 text of a source file to Shift-JIS; an error names the file, line and column when
// a character has no form.
bool ToSjis(PackContext& ctx, const std::string& where, const std::string& utf8, std::string* sjis);
