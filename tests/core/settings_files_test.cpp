/*
 * Saves the settings, read marks and unlocks to two fixed-size files in a temporary folder, then
 * checks them byte by byte or by loading them back. Many bytes are XORed with characters of
 * DecodedTitle, so the title must be set before a save and stay the same until the load. The
 * engine state is global, so each test starts from a reset engine with the built-in settings.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/settings.h"
#include "core/settings_files.h"
#include "core/system_ini.h"
#include "platform/files.h"
#include "screens/window_color.h"
#include "script/variables.h"
#include "tests/test_util.h"
#include "tests/engine_reset.h"

namespace {
// Zeroes the whole array first, so every byte after a short title is zero; the key bytes past the
// end of the title depend on that.
void SetTitle(const char* title) {
  std::memset(DecodedTitle, 0, sizeof DecodedTitle);
  std::strncpy(DecodedTitle, title, sizeof DecodedTitle - 1);
}

struct SettingsFiles : testing::Test {
  TempDir dir;
  std::unique_ptr<ScopedWorkingFolder> cwd;
  void SetUp() override {
    WriteTextFile(dir / "data/.keep", "");
    // The data paths in the tests are relative, so the switch comes before any save or load, and
    // TearDown drops it before dir is destroyed.
    cwd = std::make_unique<ScopedWorkingFolder>(dir.path());
    SetTitle("Kana");
    ResetEngineForTest();
    ApplyBuiltInSettings();
  }
  void TearDown() override {
    cwd.reset();
    SetTitle("");
    ResetEngineForTest();
  }
  std::vector<uint8_t> Read(const char* path) {
    std::vector<uint8_t> v;
    ReadWholeFile(path, &v);
    return v;
  }
};
}  // namespace

TEST_F(SettingsFiles, KeyedBytesAsTheFormatSays) {
  // Eight marks share a byte: mark 8 is bit 0 of byte 1, and mark 16 below is bit 0 of byte 2.
  ReadMarkTable[8] = 1;                    // mark 8 of script 0
  OmakeTable[2][9] = 1;                    // unlock 9 of bank 2
  ReadMarkTable[16] = 2;                   // not exactly 1: written as 0
  RestoreWindowColor(10, 20, 30, 40);
  ASSERT_TRUE(SaveSystemFiles());
  auto s = Read("data\\System.odn");
  auto f = Read("data\\Flag.odn");
  ASSERT_EQ(s.size(), 97u);
  ASSERT_EQ(f.size(), 65920u);
  EXPECT_EQ(s[0], 10 ^ 'K');                  // music level 10 keyed with k0
  EXPECT_EQ(s[1], 12 ^ 'K');
  EXPECT_EQ(s[31], 1 ^ 'K');                  // music on
  EXPECT_EQ(s[33 + 25], 'K');                 // voice 25 off: the key itself
  EXPECT_EQ(s[64], 2 ^ 'a');                  // text speed keyed with k1
  EXPECT_EQ(s[66], 'n');                      // full screen off with k2
  EXPECT_EQ(s[71], 1);                        // movie repeat, plain
  EXPECT_EQ(s[75], 10);
  EXPECT_EQ(s[78], 40);
  EXPECT_EQ(s[79], 12);                       // background effects level, little-endian
  EXPECT_EQ(s[83], 1);
  EXPECT_EQ(f[1], (1 ^ 'K'));                 // bit 0 of byte 1
  EXPECT_EQ(f[2], 'K');                       // mark 16 held 2: not set
  // Each group of eight unlocks takes three bytes, one per bank, and the key grows by one per
  // group. Unlock 9 is bit 1 of group 1, so bank 2 has it at 1 * 3 + 2.
  EXPECT_EQ(f[65536 + 3 + 2], uint8_t(0x02 ^ uint8_t('a' + 1)));  // bank 2, group 1, bit 1, key k3 + 1
}

TEST_F(SettingsFiles, EmptyTitleStoresPlainValues) {
  SetTitle("");
  ASSERT_TRUE(SaveSystemFiles());
  auto s = Read("data\\System.odn");
  EXPECT_EQ(s[0], 10);
}

TEST_F(SettingsFiles, RoundTripKeepsEveryValue) {
  SoundSettings.MusicLevel = 3;
  SoundSettings.VoiceOn[4] = 0;
  SoundSettings.VoiceLevel[28] = 20;
  TextSpeed = 4;
  SkipReadOnly = 1;
  FullScreen = 1;
  MovieHideMenu = 1;
  BgsSettings.VoiceLevel = 7;
  FullLogEnabled = 1;
  ReadMarkTable[5 * 1024 + 1023] = 1;
  OmakeTable[0][1023] = 1;
  RestoreWindowColor(1, 2, 3, 4);
  ASSERT_TRUE(SaveSystemFiles());
  // Puts other values in memory, so the checks on the changed settings pass only if the load
  // brings the saved ones back.
  ApplyBuiltInSettings();
  RestoreWindowColor(0, 0, 0, 0);
  ASSERT_TRUE(LoadSystemFiles());
  EXPECT_EQ(SoundSettings.MusicLevel, 3);
  EXPECT_EQ(SoundSettings.VoiceOn[4], 0);
  EXPECT_EQ(SoundSettings.VoiceOn[5], 1);
  EXPECT_EQ(SoundSettings.VoiceLevel[28], 20);
  EXPECT_EQ(TextSpeed, 4);
  EXPECT_EQ(SkipReadOnly, 1);
  EXPECT_EQ(FullScreen, 1);
  EXPECT_EQ(MovieHideMenu, 1);
  EXPECT_EQ(BgsSettings.VoiceLevel, 7);
  EXPECT_EQ(FullLogEnabled, 1);
  EXPECT_EQ(ReadMarkTable[5 * 1024 + 1023], 1);
  EXPECT_EQ(OmakeTable[0][1023], 1);
  EXPECT_EQ(SavedWindowColor.B, 3);
  EXPECT_EQ(CurrentWindowColor.A, 4);
}

TEST_F(SettingsFiles, ShortMissingOrWildFilesAreHandled) {
  ASSERT_TRUE(SaveSystemFiles());
  auto settings = Read("data\\System.odn");
  auto flags = Read("data\\Flag.odn");
  struct Case {
    const char* name;
    size_t settings_size, flag_size;
  } refused[] = {{"settings 96 bytes", 96, 65920}, {"flags 65919 bytes", 97, 65919}, {"settings empty", 0, 65920}};
  for (const Case& c : refused) {
    ASSERT_TRUE(WriteFileAtomic("data\\System.odn", settings.data(), c.settings_size));
    ASSERT_TRUE(WriteFileAtomic("data\\Flag.odn", flags.data(), c.flag_size));
    // 99 is a marker: it survives only if a load refused for either file has written no text
    // speed, even when the settings file itself is whole.
    TextSpeed = 99;
    EXPECT_FALSE(LoadSystemFiles()) << c.name;
    EXPECT_EQ(TextSpeed, 99) << c.name << ": nothing changes";
  }
  std::remove((dir / "data/Flag.odn").c_str());
  EXPECT_FALSE(LoadSystemFiles()) << "flags missing";
  // Out-of-range levels and odd switch bytes are clamped.
  settings[0] = uint8_t(200 ^ 'K');
  // 0x77 ^ 'K' is 0x3C, neither 0 nor 1, and is loaded as 1.
  settings[33] = 0x77;  // voice 0: anything but the key reads as on
  settings[79] = 0xff;  // background-effect level 255
  ASSERT_TRUE(WriteFileAtomic("data\\System.odn", settings.data(), settings.size()));
  ASSERT_TRUE(WriteFileAtomic("data\\Flag.odn", flags.data(), flags.size()));
  ASSERT_TRUE(LoadSystemFiles());
  EXPECT_EQ(SoundSettings.MusicLevel, 20);
  EXPECT_EQ(SoundSettings.VoiceOn[0], 1);
  EXPECT_EQ(BgsSettings.EffectLevel, 20);
}

TEST_F(SettingsFiles, ShortTitleUsesZeroKeys) {
  SetTitle("ab");
  OmakeTable[1][0] = 1;
  ASSERT_TRUE(SaveSystemFiles());
  auto s = Read("data\\System.odn");
  auto f = Read("data\\Flag.odn");
  EXPECT_EQ(s[66], 0);           // k2 is the terminating zero
  EXPECT_EQ(f[65536 + 1], 1);    // k3 + 0 = 0
  EXPECT_EQ(f[65536 + 4], 1);    // group 1 bank 1 empty, keyed with 1
}
