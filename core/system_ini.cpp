/*
 * Parses System.ini front to back with one shared cursor: two strings, each with a four-digit
 * length and masked by XOR, then a resolution byte, a spare byte and three interleaved 48-byte
 * names. Everything goes into locals first; the globals are written only after the last check, so
 * a refused file leaves them as they were. BuildSystemIni writes the same layout in the same
 * order, so a change to one side needs the matching change to the other.
 */
#include "core/system_ini.h"

#include <cstring>
#include <vector>

#include "core/format_keys.h"
#include "platform/failure_log.h"
#include "platform/files.h"

namespace {
bool ReadLength(const std::vector<uint8_t>& f, size_t* pos, int* len) {
  if (*pos + 4 > f.size()) return false;
  int v = 0;
  for (int i = 0; i < 4; ++i) {
    uint8_t c = f[*pos + i];
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  *pos += 4;
  *len = v;
  // At most 47, so that the text and its closing zero fit the 48-byte buffers of ReadSystemIni.
  return v <= 47;
}

bool ReadMasked(const std::vector<uint8_t>& f, size_t* pos, int len, char* out) {
  if (*pos + size_t(len) > f.size()) return false;
  for (int i = 0; i < len; ++i) out[i] = char(f[*pos + i] ^ kSystemIniMask);
  out[len] = 0;
  *pos += size_t(len);
  return true;
}
}  // namespace

bool ReadSystemIni() {
  auto refuse = [](const std::string& why) {
    ReportFailure("System.ini", "refused: " + why);
    return false;
  };
  std::vector<uint8_t> f;
  if (!ReadWholeFile("System.ini", &f)) return refuse("cannot be read");
  size_t pos = 0;
  int l1 = 0, l2 = 0;
  char a[48] = {}, title[48] = {};
  if (!ReadLength(f, &pos, &l1)) return refuse("the length of string_a is not four digits of at most 47");
  if (!ReadMasked(f, &pos, l1, a)) return refuse("string_a runs past the end of the file");
  if (!ReadLength(f, &pos, &l2)) return refuse("the length of the title is not four digits of at most 47");
  if (!ReadMasked(f, &pos, l2, title)) return refuse("the title runs past the end of the file");
  if (pos + 2 + 144 > f.size()) return refuse("the resolution or the voice-channel names are cut off");
  // The code is a raw byte, not a digit character: byte 1 picks 800 x 600.
  int code = f[pos];
  static const int kSizes[3][2] = {{640, 480}, {800, 600}, {1024, 768}};
  if (code > 2) return refuse("resolution code " + std::to_string(code) + " is not 0, 1 or 2");
  pos += 2;  // the resolution code and the unused digit
  char names[3][49] = {};
  // The names are stored column by column: character 1 of name 2 lies at 1 * 3 + 2 = 5. The 49th
  // byte of each row stays zero and ends the name.
  for (int k = 0; k < 48; ++k)
    for (int n = 0; n < 3; ++n) names[n][k] = char(f[pos + size_t(k) * 3 + n]);
  ScreenWidth = kSizes[code][0];
  ScreenHeight = kSizes[code][1];
  std::memcpy(DecodedStringA, a, sizeof a);
  std::memcpy(DecodedTitle, title, sizeof title);
  std::memcpy(VoiceChannelNames, names, sizeof names);
  std::memset(GameTitle, 0, sizeof GameTitle);
  std::strncpy(GameTitle, title, sizeof GameTitle - 1);
  return true;
}

uint8_t GetTitleChar(int index) {
  if (index < 0 || index >= int(sizeof DecodedTitle)) return 0;
  return uint8_t(DecodedTitle[index]);
}

std::string BuildSystemIni(const std::string& string_a, const std::string& title, int resolution_code,
                           const std::string names[3]) {
  std::string out;
  auto put = [&](const std::string& s) {
    char len[8];
    std::snprintf(len, sizeof len, "%04d", int(s.size()));
    out += len;
    for (char c : s) out += char(uint8_t(c) ^ kSystemIniMask);
  };
  put(string_a);
  put(title);
  out += char(resolution_code);
  out += '0';
  for (int k = 0; k < 48; ++k)
    for (int n = 0; n < 3; ++n) out += k < int(names[n].size()) ? names[n][size_t(k)] : '\0';
  return out;
}
