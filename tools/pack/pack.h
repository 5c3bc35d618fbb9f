// vnrt-pack: builds a game folder from plain sources.
#pragma once
#include <map>
#include <string>
#include <vector>

struct PackContext {
  std::string src;  // source folder
  std::string out;  // game folder being written
  std::vector<std::string> warnings;
  std::vector<std::string> errors;
  void Warn(const std::string& w) { warnings.push_back(w); }
  bool Fail(const std::string& e) {
    errors.push_back(e);
    return false;
  }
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
bool ReadKeyValueFile(const std::string& path, std::map<std::string, std::string>* out);
bool WriteBytes(const std::string& path, const std::string& bytes);
bool EnsureFolder(const std::string& path);
// UTF-8 text of a source file to Shift-JIS; an error names the file when a character has no form.
bool ToSjis(PackContext& ctx, const std::string& where, const std::string& utf8, std::string* sjis);
