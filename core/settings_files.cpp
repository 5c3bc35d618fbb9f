/*
 * Moves the live settings, read marks and unlock table to and from two fixed-layout files. Loading
 * checks both file sizes, decodes the settings into a temporary record, sets the marks and commits
 * the record last. Saving builds each image in memory and writes the settings before the flags.
 * Many bytes are XORed with characters of the title, so GetTitleChar must return the same
 * characters on load as on save; a mismatch is not detected and only yields other values.
 */
#include "core/settings_files.h"

#include <algorithm>
#include <cstring>

#include "core/settings.h"
#include "core/system_ini.h"
#include "platform/files.h"
#include "screens/window_color.h"
#include "script/variables.h"

namespace {
const char kSettingsPath[] = "data\\System.odn";
const char kFlagPath[] = "data\\Flag.odn";

// Keeps the low byte only, so a value outside 0 to 255 does not survive: 300 is stored as 44.
uint8_t Keyed(int value, uint8_t key) { return uint8_t(uint8_t(value) ^ key); }
uint8_t KeyedSwitch(int on, uint8_t key) { return uint8_t((on ? 1 : 0) ^ key); }
// Clamps after removing the key, so a damaged byte still gives a usable level. With key 0x41,
// level 10 is stored as 0x4B and reads back as 10; a decoded 25 becomes 20.
int Level(uint8_t stored, uint8_t key) { return std::clamp(int(uint8_t(stored ^ key)), 0, 20); }
// Off is stored as the key itself and on as the key with its lowest bit flipped; any other byte
// also reads as on.
bool Switch(uint8_t stored, uint8_t key) { return stored != key; }

// Low byte first whatever the machine's byte order: 12 becomes 0C 00 00 00. The unsigned cast
// keeps the shifts well defined for negative values.
void PutInt32(std::vector<uint8_t>& out, int32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(uint32_t(v) >> (8 * i)));
}
int32_t GetInt32(const uint8_t* p) {
  return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

// Everything the settings file holds, decoded before anything live changes.
struct DecodedSettings {
  SoundSettingsRecord sound;
  BgsSettingsRecord bgs;
  int32_t auto_speed, read_text_mode, text_speed, effects_simple, quick_save, full_log;
  uint8_t text_shadow, full_screen, alt_tab, skip_read_only, auto_wait_voice, movie_repeat, movie_hide_menu,
      mode_flag, voice_continue;
  uint8_t color[4];
};

// Reads fixed offsets and needs at least 97 bytes; the caller checks that. The voice levels start
// at 2 and the voice switches at 33, so kVoiceSettingCount has to be 29 for them to end just
// before offsets 31 and 62. A new field here needs the same place in BuildSystemSettingsFile.
DecodedSettings DecodeSettings(const uint8_t* f) {
  const uint8_t k0 = GetTitleChar(0), k1 = GetTitleChar(1), k2 = GetTitleChar(2);
  DecodedSettings d{};
  // Starts from the live record so that any member the file does not carry keeps its value through
  // Commit.
  d.sound = SoundSettings;
  d.sound.MusicLevel = Level(f[0], k0);
  d.sound.EffectLevel = Level(f[1], k0);
  for (int i = 0; i < kVoiceSettingCount; ++i) d.sound.VoiceLevel[i] = Level(f[2 + i], k0);
  d.sound.MusicOn = Switch(f[31], k0);
  d.sound.EffectsOn = Switch(f[32], k0);
  for (int i = 0; i < kVoiceSettingCount; ++i) d.sound.VoiceOn[i] = Switch(f[33 + i], k0);
  d.auto_speed = uint8_t(f[62] ^ k1);
  d.read_text_mode = uint8_t(f[63] ^ k1);
  d.text_speed = uint8_t(f[64] ^ k1);
  d.text_shadow = Switch(f[65], k1);
  d.full_screen = Switch(f[66], k2);
  d.alt_tab = Switch(f[67], k2);
  d.effects_simple = uint8_t(f[68] ^ k2);
  d.skip_read_only = Switch(f[69], k2);
  d.auto_wait_voice = Switch(f[70], k2);
  d.movie_repeat = f[71] != 0;
  d.movie_hide_menu = f[72] != 0;
  d.mode_flag = f[73] != 0;
  d.quick_save = f[74];
  std::memcpy(d.color, f + 75, 4);
  // These four integers start at the odd offset 79, so they are put together byte by byte instead
  // of being read through an int32_t pointer.
  d.bgs.EffectLevel = std::clamp(GetInt32(f + 79), 0, 20);
  d.bgs.EffectOn = GetInt32(f + 83) != 0;
  d.bgs.VoiceLevel = std::clamp(GetInt32(f + 87), 0, 20);
  d.bgs.VoiceOn = GetInt32(f + 91) != 0;
  d.voice_continue = f[95] != 0;
  d.full_log = f[96];
  return d;
}

void Commit(const DecodedSettings& d) {
  SoundSettings = d.sound;
  BgsSettings = d.bgs;
  AutoSpeed = d.auto_speed;
  ReadTextMode = d.read_text_mode;
  TextSpeed = d.text_speed;
  TextShadow = d.text_shadow;
  FullScreen = d.full_screen;
  AltTabAllowed = d.alt_tab;
  EffectsSimple = d.effects_simple;
  SkipReadOnly = d.skip_read_only;
  AutoWaitVoice = d.auto_wait_voice;
  MovieRepeat = d.movie_repeat;
  MovieHideMenu = d.movie_hide_menu;
  ModeFlag = d.mode_flag;
  QuickSavePresent = d.quick_save;
  RestoreWindowColor(d.color[0], d.color[1], d.color[2], d.color[3]);
  VoiceContinue = d.voice_continue;
  FullLogEnabled = d.full_log;
}
}  // namespace

void ApplyBuiltInSettings() {
  FullScreen = 0;
  AltTabAllowed = 1;
  AutoSpeed = 1;
  ReadTextMode = 1;
  TextSpeed = 2;
  EffectsSimple = 0;
  SkipReadOnly = 0;
  AutoWaitVoice = 1;
  VoiceContinue = 1;
  ModeFlag = 1;
  TextShadow = 1;
  MovieHideMenu = 0;
  MovieRepeat = 1;
  QuickSavePresent = 0;
  FullLogEnabled = 0;
  SoundSettings = SoundSettingsRecord{};
  SoundSettings.MusicOn = 1;
  SoundSettings.EffectsOn = 1;
  SoundSettings.MusicLevel = 10;
  SoundSettings.EffectLevel = 12;
  for (int i = 0; i <= 20; ++i) {
    SoundSettings.VoiceOn[i] = 1;
    SoundSettings.VoiceLevel[i] = 10;
  }
  BgsSettings = BgsSettingsRecord{12, 1, 12, 1};
  // Clears the progress tables as well as the settings; sizeof covers the whole table only while
  // these are arrays, not pointers.
  std::memset(ReadMarkTable, 0, sizeof ReadMarkTable);
  std::memset(OmakeTable, 0, sizeof OmakeTable);
}

bool LoadSystemFiles() {
  std::vector<uint8_t> settings, flags;
  // Both size checks come before the first live change. Longer files are accepted and their extra
  // bytes ignored.
  if (!ReadWholeFile(kSettingsPath, &settings) || settings.size() < kSystemSettingsFileSize) return false;
  if (!ReadWholeFile(kFlagPath, &flags) || flags.size() < kFlagFileSize) return false;
  DecodedSettings d = DecodeSettings(settings.data());

  const uint8_t k0 = GetTitleChar(0), k3 = GetTitleChar(3);
  // One bit per message, lowest bit first: if byte 2 decodes to 0x05, entries 16 and 18 are set. A
  // zero bit writes nothing, so marks already in the table stay.
  for (size_t n = 0; n < 65536; ++n) {
    uint8_t b = uint8_t(flags[n] ^ k0);
    for (int i = 0; i < 8; ++i)
      if (b & (1 << i)) ReadMarkTable[n * 8 + size_t(i)] = 1;
  }
  for (int g = 0; g < 128; ++g) {
    for (int bank = 0; bank < kOmakeBanks; ++bank) {
      // Each group of eight entries has one byte per bank, three to a group, and the key grows
      // with the group, wrapping at 256. Group 5, bank 1 is at 65536 + 15 + 1 = 65552 and covers
      // entries 40 to 47 of that bank.
      uint8_t b = uint8_t(flags[65536 + size_t(g) * 3 + size_t(bank)] ^ uint8_t(k3 + g));
      for (int i = 0; i < 8; ++i)
        if (b & (1 << i)) OmakeTable[bank][g * 8 + i] = 1;
    }
  }
  Commit(d);
  return true;
}

// The order of the pushes is the file layout, so it must match the offsets in DecodeSettings.
// Levels are written unclamped; the range is enforced on reading.
std::vector<uint8_t> BuildSystemSettingsFile() {
  const uint8_t k0 = GetTitleChar(0), k1 = GetTitleChar(1), k2 = GetTitleChar(2);
  std::vector<uint8_t> out;
  out.reserve(kSystemSettingsFileSize);
  out.push_back(Keyed(SoundSettings.MusicLevel, k0));
  out.push_back(Keyed(SoundSettings.EffectLevel, k0));
  for (int i = 0; i < kVoiceSettingCount; ++i) out.push_back(Keyed(SoundSettings.VoiceLevel[i], k0));
  out.push_back(KeyedSwitch(SoundSettings.MusicOn, k0));
  out.push_back(KeyedSwitch(SoundSettings.EffectsOn, k0));
  for (int i = 0; i < kVoiceSettingCount; ++i) out.push_back(KeyedSwitch(SoundSettings.VoiceOn[i], k0));
  out.push_back(Keyed(AutoSpeed, k1));
  out.push_back(Keyed(ReadTextMode, k1));
  out.push_back(Keyed(TextSpeed, k1));
  out.push_back(KeyedSwitch(TextShadow, k1));
  out.push_back(KeyedSwitch(FullScreen, k2));
  out.push_back(KeyedSwitch(AltTabAllowed, k2));
  out.push_back(Keyed(EffectsSimple, k2));
  out.push_back(KeyedSwitch(SkipReadOnly, k2));
  out.push_back(KeyedSwitch(AutoWaitVoice, k2));
  out.push_back(MovieRepeat ? 1 : 0);
  out.push_back(MovieHideMenu ? 1 : 0);
  out.push_back(ModeFlag ? 1 : 0);
  out.push_back(uint8_t(QuickSavePresent));
  out.push_back(SavedWindowColor.R);
  out.push_back(SavedWindowColor.G);
  out.push_back(SavedWindowColor.B);
  out.push_back(SavedWindowColor.A);
  PutInt32(out, BgsSettings.EffectLevel);
  PutInt32(out, BgsSettings.EffectOn);
  PutInt32(out, BgsSettings.VoiceLevel);
  PutInt32(out, BgsSettings.VoiceOn);
  out.push_back(VoiceContinue ? 1 : 0);
  out.push_back(uint8_t(FullLogEnabled));
  return out;
}

std::vector<uint8_t> BuildFlagFile() {
  const uint8_t k0 = GetTitleChar(0), k3 = GetTitleChar(3);
  std::vector<uint8_t> out(kFlagFileSize, 0);
  // Only entries equal to 1 set their bit; any other value is saved as unread.
  for (size_t n = 0; n < 65536; ++n) {
    uint8_t b = 0;
    for (int i = 0; i < 8; ++i)
      if (ReadMarkTable[n * 8 + size_t(i)] == 1) b |= uint8_t(1 << i);
    out[n] = uint8_t(b ^ k0);
  }
  for (int g = 0; g < 128; ++g) {
    for (int bank = 0; bank < kOmakeBanks; ++bank) {
      uint8_t b = 0;
      for (int i = 0; i < 8; ++i)
        if (OmakeTable[bank][g * 8 + i] == 1) b |= uint8_t(1 << i);
      out[65536 + size_t(g) * 3 + size_t(bank)] = uint8_t(b ^ uint8_t(k3 + g));
    }
  }
  return out;
}

// A failed settings write returns before the flag file is touched. Each file is replaced on its
// own, so the two writes are not one atomic step.
bool SaveSystemFiles() {
  std::vector<uint8_t> settings = BuildSystemSettingsFile();
  if (!WriteFileAtomic(kSettingsPath, settings.data(), settings.size())) return false;
  std::vector<uint8_t> flags = BuildFlagFile();
  return WriteFileAtomic(kFlagPath, flags.data(), flags.size());
}
