// The authors' guide lists every command of the executor's table, once each.
#include <gtest/gtest.h>

#include <string>

#include "script/command_table.h"
#include "tests/test_util.h"

TEST(AuthoringGuide, ListsEveryCommandOnce) {
  const std::string whole = ReadTextFile(std::string(VNRT_SOURCE_DIR) + "/docs/authoring.md");
  const size_t reference = whole.find("\n## Command reference\n");
  ASSERT_NE(reference, std::string::npos);
  const std::string guide = whole.substr(reference);
  size_t rows = 0;
  for (size_t at = guide.find("\n| `"); at != std::string::npos; at = guide.find("\n| `", at + 1)) ++rows;
  for (int i = 0; i < kCommandCount; ++i) {
    const std::string row = "\n| `" + std::string(CommandAt(i).keyword) + "` |";
    const size_t first = guide.find(row);
    EXPECT_NE(first, std::string::npos) << CommandAt(i).keyword;
    if (first != std::string::npos) {
      EXPECT_EQ(guide.find(row, first + 1), std::string::npos) << CommandAt(i).keyword;
    }
  }
  // No row for a command the engine does not have.
  EXPECT_EQ(rows, size_t(kCommandCount));
}
