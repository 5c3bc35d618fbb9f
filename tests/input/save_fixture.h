// A copy of the demo game as the working folder, with story scripts of plain statements
// installed, for the tests that write and load save files.
#pragma once
#include <string>

#include "platform/files.h"
#include "platform/system.h"
#include "script/script_store.h"
#include "tests/test_util.h"

class SaveGameFolder {
 public:
  // `scripts` story scripts (also the system set) of `statements` statements each.
  SaveGameFolder(int scripts, int statements) : cwd_(GetWorkingFolder()) {
    CopyDemoGame(game_.path());
    SetWorkingFolder(game_.path());
    SetMessageBoxMode(MessageBoxMode::Record);
    std::string s;
    for (int i = 0; i < statements; ++i) s += "%Wait(" + std::to_string(i) + ");\r\n";
    const std::string story = UnmaskedTextArchive(std::vector<std::string>(size_t(scripts), s));
    InstallScriptSets(story.data(), story.size(), story.data(), story.size());
  }
  ~SaveGameFolder() {
    ReleaseScriptSets();
    SetWorkingFolder(cwd_);
    SetMessageBoxMode(MessageBoxMode::Stderr);
  }
  SaveGameFolder(const SaveGameFolder&) = delete;
  SaveGameFolder& operator=(const SaveGameFolder&) = delete;

 private:
  TempDir game_;
  std::string cwd_;
};
