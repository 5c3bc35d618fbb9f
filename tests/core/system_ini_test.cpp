/*
 * Builds System.ini images as byte strings, has ReadSystemIni parse them in a temporary working
 * folder and checks the globals it fills. The helpers lay the bytes out by hand, so the reader is
 * tested apart from BuildSystemIni before the two are run against each other. The globals outlast
 * each read, so values are checked only after a read that succeeded.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/format_keys.h"
#include "core/system_ini.h"
#include "tests/test_util.h"

namespace {
// XOR undoes itself, so the same step masks and unmasks.
std::string Masked(const std::string& s) {
  std::string out;
  for (char c : s) out += char(uint8_t(c) ^ kSystemIniMask);
  return out;
}

// The names are interleaved, not stored one after another: A, B, zero, then o, o, zero, and so on
// for 48 rounds of three, 144 bytes with zeros as padding.
std::string Names() {
  std::string out;
  const char* names[3] = {"Aoi", "Bo", ""};
  for (int k = 0; k < 48; ++k)
    for (int n = 0; n < 3; ++n) out += k < int(std::strlen(names[n])) ? names[n][k] : '\0';
  return out;
}

bool ReadFrom(const std::string& bytes) {
  TempDir dir;
  WriteTextFile(dir / "System.ini", bytes);
  ScopedWorkingFolder cwd(dir.path());
  return ReadSystemIni();
}
}  // namespace

TEST(SystemIni, HandMadeFileIsRead) {
  std::string file = "0002" + Masked("xy") + "0005" + Masked("Title") + std::string(1, '\x01') + "7" + Names();
  // Two lengths of 4 digits, the resolution byte, one digit and 144 name bytes make 154; the
  // strings add 2 and 5.
  ASSERT_EQ(file.size(), 154u + 2 + 5);
  ASSERT_TRUE(ReadFrom(file));
  EXPECT_EQ(GetScreenWidth(), 800);
  EXPECT_EQ(GetScreenHeight(), 600);
  EXPECT_STREQ(GameTitle, "Title");
  EXPECT_EQ(GetTitleChar(0), 'T');
  EXPECT_EQ(GetTitleChar(3), 'l');
  EXPECT_STREQ(VoiceChannelNames[0], "Aoi");
  EXPECT_STREQ(VoiceChannelNames[1], "Bo");
  EXPECT_STREQ(VoiceChannelNames[2], "");
}

TEST(SystemIni, EmptyStringsGiveAnEmptyTitleAndZeroKeys) {
  ASSERT_TRUE(ReadFrom("0000" "0000" + std::string(1, '\x00') + "0" + Names()));
  EXPECT_STREQ(GameTitle, "");
  EXPECT_EQ(GetTitleChar(0), 0);
  EXPECT_EQ(GetScreenWidth(), 640);
}

TEST(SystemIni, WriterAndReaderAgree) {
  // The third name fills all 48 bytes, leaving no zero in the file to end it.
  std::string names[3] = {"one", "two", std::string(48, 'z')};
  ASSERT_TRUE(ReadFrom(BuildSystemIni("a", "Game", 2, names)));
  EXPECT_EQ(GetScreenWidth(), 1024);
  EXPECT_STREQ(GameTitle, "Game");
  EXPECT_EQ(std::string(VoiceChannelNames[2]), std::string(48, 'z'));
}

TEST(SystemIni, MalformedFilesAreRefused) {
  std::string good_tail = std::string(1, '\x00') + "0" + Names();
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"non-digit length", "00x2" + Masked("ab") + "0000" + good_tail},
      {"length above 47", "0048" + Masked(std::string(48, 'a')) + "0000" + good_tail},
      {"resolution code 3", "0000" "0000" + std::string(1, '\x03') + "0" + Names()},
      {"shorter than the lengths say", "0009" + Masked("abc")},
      {"names cut short", "0000" "0000" + std::string(1, '\x00') + "0" + Names().substr(0, 100)},
  };
  for (const Case& c : cases) EXPECT_FALSE(ReadFrom(c.bytes)) << c.name;
  TempDir dir;
  ScopedWorkingFolder cwd(dir.path());
  EXPECT_FALSE(ReadSystemIni()) << "missing";
}
