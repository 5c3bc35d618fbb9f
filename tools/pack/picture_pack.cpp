// Pictures: pictures/<archive>/N.png and frames/N.png.
#include "tools/pack/picture_pack.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>

#include "platform/png_io.h"
#include "tools/pack/pack.h"

namespace {
// Sixteen hex digits, label then offset; each 32-bit value fills exactly eight, and the
// seventeenth char only takes the NUL.
void PutRecord(std::vector<uint8_t>* out, uint32_t label, uint32_t offset) {
  char record[17];
  std::snprintf(record, sizeof record, "%08x%08x", unsigned(label), unsigned(offset));
  out->insert(out->end(), record, record + 16);
}

// The limit of nine digits keeps std::stoi within int.
bool IsNumber(const std::string& s) {
  return !s.empty() && s.size() <= 9 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// N.png files of a folder by number; false when the folder is missing.
bool ListNumbered(PackContext& ctx, const std::string& folder, std::map<int, std::string>* files) {
  DIR* d = opendir(folder.c_str());
  if (!d) return false;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name[0] == '.') continue;
    std::string lower = name;
    // Only the lowered copy is tested, so N.PNG is accepted too; the path keeps the spelling on
    // disk.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (lower.size() > 4 && lower.compare(lower.size() - 4, 4, ".png") == 0 && IsNumber(lower.substr(0, lower.size() - 4))) {
      int n = std::stoi(lower.substr(0, lower.size() - 4));
      // 1.png and 01.png are the same entry. The function still returns true here, and it is the
      // recorded error that makes PackInto fail.
      if (files->count(n)) ctx.Fail(folder + ": two pictures for entry " + std::to_string(n));
      (*files)[n] = folder + "/" + name;
    } else {
      ctx.Warn(folder + "/" + name + ": not a numbered .png, ignored");
    }
  }
  closedir(d);
  return true;
}

// The name is relative to ctx.out, which is the temporary folder while PackGame runs.
bool WriteVector(PackContext& ctx, const std::string& name, const std::vector<uint8_t>& bytes) {
  if (!WriteBytes(ctx.out + "/" + name, std::string(bytes.begin(), bytes.end())))
    return ctx.Fail("cannot write " + name);
  return true;
}

// One archive of pictures. `screen` pictures must have the screen size; `limit` is the
// reader's buffer, which no entry may exceed.
bool PackArchive(PackContext& ctx, const std::string& folder, const std::string& name, int pixel_bytes,
                 bool screen, int sw, int sh, size_t limit) {
  std::map<int, std::string> files;
  // A missing or empty folder means that the game has no such archive, which is no error.
  if (!ListNumbered(ctx, ctx.src + "/pictures/" + folder, &files) || files.empty()) return true;
  // The highest number decides the count, and gaps become empty entries so that N.png stays entry
  // N: 0.png and 3.png make four entries, of which 1 and 2 have no bytes.
  std::vector<std::vector<uint8_t>> entries(size_t(files.rbegin()->first) + 1);
  for (auto& [n, path] : files) {
    std::vector<uint8_t> pixels;
    int w = 0, h = 0;
    if (!ReadPngStored(path, pixel_bytes, &pixels, &w, &h)) return ctx.Fail(path + ": cannot read the PNG");
    if (screen && (w != sw || h != sh))
      return ctx.Fail(path + ": " + std::to_string(w) + "x" + std::to_string(h) + " is not the screen size " +
                      std::to_string(sw) + "x" + std::to_string(sh));
    entries[size_t(n)] = EncodeGroupRle(pixels.data(), size_t(w) * h, pixel_bytes);
    if (entries[size_t(n)].size() > limit)
      return ctx.Fail(path + ": its run-length code takes " + std::to_string(entries[size_t(n)].size()) +
                      " bytes, more than the reader's buffer of " + std::to_string(limit));
  }
  // `screen` also picks the layout: the two builders measure their offsets from different places
  // and are not interchangeable.
  return WriteVector(ctx, name, screen ? BuildImageArchive(entries) : BuildRgbaArchive(entries));
}

// Frames are stored raw and back to back with no table, so frame k starts at k × width × height ×
// 3, and at 640x480 each takes 921600 bytes. A gap or another size would shift all that follow,
// which is why both are refused.
bool PackFrames(PackContext& ctx, int sw, int sh) {
  std::map<int, std::string> files;
  if (!ListNumbered(ctx, ctx.src + "/frames", &files) || files.empty()) return true;
  std::map<int, std::string> pictures;
  // Both sources write data05.odn, and the later one would replace the earlier.
  if (ListNumbered(ctx, ctx.src + "/pictures/data05", &pictures) && !pictures.empty())
    return ctx.Fail("data05.odn holds either pictures/data05 or frames, not both");
  std::vector<uint8_t> out;
  int expect = 0;
  for (auto& [n, path] : files) {
    if (n != expect) return ctx.Fail(ctx.src + "/frames: frame " + std::to_string(expect) + " is missing");
    ++expect;
    std::vector<uint8_t> pixels;
    int w = 0, h = 0;
    if (!ReadPngStored(path, 3, &pixels, &w, &h)) return ctx.Fail(path + ": cannot read the PNG");
    if (w != sw || h != sh) return ctx.Fail(path + ": a frame must have the screen size");
    out.insert(out.end(), pixels.begin(), pixels.end());
  }
  return WriteVector(ctx, "data05.odn", out);
}
}  // namespace

// Accepts the number or the written size; without a resolution key it is 2, or 1024x768. On
// failure the outputs are left untouched.
bool ScreenSize(PackContext& ctx, int* w, int* h) {
  std::map<std::string, std::string> kv;
  if (!ReadKeyValueFile(ctx.src + "/system.txt", &kv)) return ctx.Fail("no system.txt in " + ctx.src);
  std::string r = kv.count("resolution") ? kv["resolution"] : "2";
  if (r == "0" || r == "640x480") *w = 640, *h = 480;
  else if (r == "1" || r == "800x600") *w = 800, *h = 600;
  else if (r == "2" || r == "1024x768") *w = 1024, *h = 768;
  else return ctx.Fail("system.txt: resolution is 640x480, 800x600 or 1024x768");
  return true;
}

// Runs go in groups of eight behind a flag byte, whose bit k says that run k has a two-byte length
// after its pixel, high byte first, stored less 1. Three equal pixels and a different one at 3
// bytes each give 01, the pixel, 00 02, the other pixel: 9 bytes in all. No pixels give no bytes.
std::vector<uint8_t> EncodeGroupRle(const uint8_t* pixels, size_t count, int pixel_bytes) {
  std::vector<uint8_t> out;
  const size_t pb = size_t(pixel_bytes);
  size_t i = 0;
  size_t flag_at = 0;
  // Starting at 8, as if a group were full, makes the first run open a group of its own.
  int run_in_group = 8;
  while (i < count) {
    if (run_in_group == 8) {
      // The flag byte goes out as 0 and is completed through its index as the runs become known; a
      // pointer would not survive the growth of the vector.
      flag_at = out.size();
      out.push_back(0);
      run_in_group = 0;
    }
    const uint8_t* p = pixels + i * pb;
    // A run stops at 65536 pixels, because 65535 is the most that two bytes hold; a longer one
    // continues as a new run.
    size_t n = 1;
    while (i + n < count && n < 65536 && std::memcmp(p, pixels + (i + n) * pb, pb) == 0) ++n;
    out.insert(out.end(), p, p + pb);
    if (n > 1) {
      out[flag_at] = uint8_t(out[flag_at] | (1u << run_in_group));
      out.push_back(uint8_t((n - 1) >> 8));
      out.push_back(uint8_t((n - 1) & 0xff));
    }
    ++run_in_group;
    i += n;
  }
  return out;
}

// Offsets count from the start of the body, behind the records and the terminator. Entries of 10
// and 20 bytes get the offsets 0 and 10 and an end record of 30, and the body starts at (2 + 2) ×
// 16 = 64. An empty entry has the same offset as the record after it.
std::vector<uint8_t> BuildImageArchive(const std::vector<std::vector<uint8_t>>& entries) {
  std::vector<uint8_t> out;
  uint32_t offset = 0;
  for (size_t n = 0; n < entries.size(); ++n) {
    PutRecord(&out, uint32_t(n), offset);
    offset += uint32_t(entries[n].size());
  }
  PutRecord(&out, uint32_t(entries.size()), offset);  // the end record: the body's length
  out.insert(out.end(), 16, uint8_t('f'));            // the terminator
  for (auto& e : entries) out.insert(out.end(), e.begin(), e.end());
  return out;
}

// Here offsets count from the start of the file, and no terminator follows the records. Entries of
// 10 and 20 bytes give 48, 58 and, in the end record, 78, the file's length.
std::vector<uint8_t> BuildRgbaArchive(const std::vector<std::vector<uint8_t>>& entries) {
  std::vector<uint8_t> out;
  uint32_t offset = uint32_t((entries.size() + 1) * 16);
  for (size_t n = 0; n <= entries.size(); ++n) {
    PutRecord(&out, uint32_t(n), offset);
    if (n < entries.size()) offset += uint32_t(entries[n].size());
  }
  for (auto& e : entries) out.insert(out.end(), e.begin(), e.end());
  return out;
}

// pixel_bytes is 3 or 4; with 3 the alpha is dropped. The output is in blue, green, red order with
// the rows reversed.
bool ReadPngStored(const std::string& path, int pixel_bytes, std::vector<uint8_t>* out, int* width, int* height) {
  std::vector<uint8_t> rgba;
  if (!ReadPngRgba(path, width, height, &rgba)) return false;
  const int w = *width, h = *height;
  const size_t pb = size_t(pixel_bytes);
  out->assign(size_t(w) * h * pb, 0);
  for (int y = 0; y < h; ++y) {
    // Output row 0 takes the last source row, h - 1, so the picture is stored bottom-up.
    const uint8_t* src = rgba.data() + size_t(h - 1 - y) * w * 4;
    uint8_t* dst = out->data() + size_t(y) * w * pb;
    for (int x = 0; x < w; ++x) {
      dst[pb * x + 0] = src[4 * x + 2];
      dst[pb * x + 1] = src[4 * x + 1];
      dst[pb * x + 2] = src[4 * x + 0];
      if (pb == 4) dst[pb * x + 3] = src[4 * x + 3];
    }
  }
  return true;
}

bool PackPictures(PackContext& ctx) {
  int sw = 0, sh = 0;
  if (!ScreenSize(ctx, &sw, &sh)) return false;
  struct stat st;
  auto is_dir = [&](const std::string& p) { return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode); };
  // Music can also provide data05.odn, so the clash is caught here, before any picture is encoded.
  if ((is_dir(ctx.src + "/pictures/data05") || is_dir(ctx.src + "/frames")) &&
      (is_dir(ctx.src + "/sounds/ogg/data05.odn") || is_dir(ctx.src + "/sounds/pcm/data05.odn")))
    return ctx.Fail("data05.odn holds either music, pictures/data05 or frames, not both");
  // Three-byte pictures stay below this limit: without any repeats they take 3 bytes a pixel and
  // one flag byte for eight, or 3.125, against 4.
  const size_t scratch = size_t(sw) * sh * 4;
  // The 800x600 term is the larger one only at 640x480, giving 1930000. Four-byte pictures can
  // pass the limit: 1024x768 without repeats takes 3145728 + 98304 = 3244032 bytes, against
  // 3155728.
  const size_t read_buffer = std::max(scratch + 10000, size_t(800) * 600 * 4 + 10000);
  bool ok = PackArchive(ctx, "data00", "Data00.odn", 3, true, sw, sh, scratch);
  // The call comes before && ok, so the remaining archives are still packed and checked after a
  // failure.
  ok = PackArchive(ctx, "data07", "Data07.odn", 3, true, sw, sh, scratch) && ok;
  ok = PackArchive(ctx, "data01", "data01.odn", 4, false, sw, sh, read_buffer) && ok;
  ok = PackArchive(ctx, "data05", "data05.odn", 4, false, sw, sh, read_buffer) && ok;
  ok = PackArchive(ctx, "data08", "data08.odn", 4, false, sw, sh, read_buffer) && ok;
  ok = PackFrames(ctx, sw, sh) && ok;
  return ok;
}
