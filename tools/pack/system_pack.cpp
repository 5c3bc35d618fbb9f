// System.ini and the settings files.
#include <cstdlib>
#include <cstring>
#include <set>

#include "core/settings.h"
#include "core/settings_files.h"
#include "core/system_ini.h"
#include "screens/window_color.h"
#include "script/variables.h"
#include "tools/pack/pack.h"

namespace {
// Takes the code itself or the size, compared as exact text; anything else gives -1.
int ResolutionCode(const std::string& v) {
  if (v == "0" || v == "640x480") return 0;
  if (v == "1" || v == "800x600") return 1;
  if (v == "2" || v == "1024x768") return 2;
  return -1;
}
}  // namespace

bool PackSystemIni(PackContext& ctx) {
  std::map<std::string, std::string> kv;
  std::map<std::string, int> lines;
  if (!ReadKeyValueFile(ctx.src + "/system.txt", &kv, &lines)) return ctx.Fail("no system.txt in " + ctx.src);
  static const std::set<std::string> kKeys = {"title", "string_a", "resolution", "voice0", "voice1", "voice2"};
  // Unknown keys are recorded in ctx and packing goes on, so all of them are reported; the return
  // value of this function does not reflect them.
  for (const auto& [key, line] : lines)
    if (!kKeys.count(key)) ctx.Fail("system.txt:" + std::to_string(line) + ": unknown key \"" + key + "\"");
  if (!kv.count("resolution")) ctx.Warn("system.txt: no resolution: the game takes 1024x768");
  std::string title, string_a, names[3];
  // A key that is not in the file reads as an empty string here and is packed as such. The
  // resolution is looked up with count() instead, because its absence has a default.
  if (!ToSjis(ctx, "system.txt title", kv["title"], &title)) return false;
  if (!ToSjis(ctx, "system.txt string_a", kv["string_a"], &string_a)) return false;
  for (int i = 0; i < 3; ++i)
    if (!ToSjis(ctx, "system.txt voice" + std::to_string(i), kv["voice" + std::to_string(i)], &names[i])) return false;
  // The limits apply after the conversion to Shift-JIS, where a kanji takes two bytes: 23 kanji
  // fit in 47 bytes, 24 do not.
  if (title.size() > 47 || string_a.size() > 47) return ctx.Fail("system.txt: title and string_a hold at most 47 bytes");
  for (auto& n : names)
    if (n.size() > 48) return ctx.Fail("system.txt: a voice-channel name holds at most 48 bytes");
  // A missing key becomes "2", the 1024x768 that the warning above announces. A key that is
  // present but empty is an error.
  int code = ResolutionCode(kv.count("resolution") ? kv["resolution"] : "2");
  if (code < 0) return ctx.Fail("system.txt: resolution is 640x480, 800x600 or 1024x768");
  if (!WriteBytes(ctx.out + "/System.ini", BuildSystemIni(string_a, title, code, names)))
    return ctx.Fail("cannot write System.ini");
  // The settings files are keyed with the title.
  std::memset(DecodedTitle, 0, sizeof DecodedTitle);
  // The length check above bounds this copy, and clearing first leaves no bytes of a longer
  // earlier title. PackSettings builds its files later, so this function has to run before it.
  std::memcpy(DecodedTitle, title.data(), title.size());
  return true;
}

bool PackSettings(PackContext& ctx) {
  std::map<std::string, std::string> kv;
  std::map<std::string, int> lines;
  if (!ReadKeyValueFile(ctx.src + "/settings.txt", &kv, &lines)) return true;  // optional
  // Comes before any key is read, so settings left out of the file keep their built-in values.
  ApplyBuiltInSettings();
  std::set<std::string> known;
  // Reads one key into a field, converted to the field's type. The key is noted as known even when
  // the file lacks it, so the calls below also form the list of accepted keys. After a bad number
  // the field keeps its value.
  auto num = [&](const std::string& key, auto* field) {
    known.insert(key);
    auto it = kv.find(key);
    if (it == kv.end()) return;
    char* end = nullptr;
    const long v = std::strtol(it->second.c_str(), &end, 10);
    // The whole text has to be a number: "80" ends at the terminator, while "80%" stops at the '%'
    // and is refused. An empty value needs its own test, since strtol stops at the terminator
    // there too.
    if (it->second.empty() || *end != 0) {
      ctx.Fail("settings.txt:" + std::to_string(lines[key]) + ": " + key + " = \"" + it->second +
               "\" is not a number");
      return;
    }
    *field = static_cast<std::remove_pointer_t<decltype(field)>>(v);
  };
  num("music_level", &SoundSettings.MusicLevel);
  num("effect_level", &SoundSettings.EffectLevel);
  num("music_on", &SoundSettings.MusicOn);
  num("effects_on", &SoundSettings.EffectsOn);
  // The index becomes part of the key: voice_level0, voice_on0, voice_level1 and so on.
  for (int i = 0; i < kVoiceSettingCount; ++i) {
    num("voice_level" + std::to_string(i), &SoundSettings.VoiceLevel[i]);
    num("voice_on" + std::to_string(i), &SoundSettings.VoiceOn[i]);
  }
  num("auto_speed", &AutoSpeed);
  num("read_text_mode", &ReadTextMode);
  num("text_speed", &TextSpeed);
  num("text_shadow", &TextShadow);
  num("full_screen", &FullScreen);
  num("alt_tab_allowed", &AltTabAllowed);
  num("effects_simple", &EffectsSimple);
  num("skip_read_only", &SkipReadOnly);
  num("auto_wait_voice", &AutoWaitVoice);
  num("movie_repeat", &MovieRepeat);
  num("movie_hide_menu", &MovieHideMenu);
  num("mode_flag", &ModeFlag);
  num("quick_save_present", &QuickSavePresent);
  num("voice_continue", &VoiceContinue);
  num("full_log", &FullLogEnabled);
  num("bgse_level", &BgsSettings.EffectLevel);
  num("bgse_on", &BgsSettings.EffectOn);
  num("bgcv_level", &BgsSettings.VoiceLevel);
  num("bgcv_on", &BgsSettings.VoiceOn);
  num("window_r", &SavedWindowColor.R);
  num("window_g", &SavedWindowColor.G);
  num("window_b", &SavedWindowColor.B);
  num("window_a", &SavedWindowColor.A);
  // Has to stay after the last num() call; a key registered later would be reported as unknown.
  for (const auto& [key, line] : lines)
    if (!known.count(key)) ctx.Fail("settings.txt:" + std::to_string(line) + ": unknown key \"" + key + "\"");
  // Looks at all errors gathered in ctx so far, so a fault in an earlier packing step also keeps
  // the settings files from being written.
  if (!ctx.errors.empty()) return false;
  if (!EnsureFolder(ctx.out + "/data")) return ctx.Fail("cannot create data folder");
  auto s = BuildSystemSettingsFile();
  auto f = BuildFlagFile();
  // If the first write fails, the second is not tried.
  if (!WriteBytes(ctx.out + "/data/System.odn", std::string(s.begin(), s.end())) ||
      !WriteBytes(ctx.out + "/data/Flag.odn", std::string(f.begin(), f.end())))
    return ctx.Fail("cannot write the settings files");
  return true;
}
