// Picture-sequence movies: movies/jpeg/FILE/Q/N.png.
#include "tools/pack/movie_pack.h"

#include <jpeglib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "core/format_keys.h"
#include "platform/png_io.h"
#include "tools/pack/pack.h"
#include "tools/pack/picture_pack.h"

namespace {
// `digits` may be at most 8, and the value must fit in that many hex digits: a longer text would
// lose its low digits in the copy.
void PutHex(std::vector<uint8_t>* out, uint32_t value, int digits) {
  char text[9];
  std::snprintf(text, sizeof text, "%0*x", digits, unsigned(value));
  out->insert(out->end(), text, text + digits);
}

// Numbered entries of a folder (`folders`: subfolders N, else files N.png), by number.
std::map<int, std::string> Numbered(PackContext& ctx, const std::filesystem::path& dir, bool folders) {
  namespace fs = std::filesystem;
  // Keyed by number, so the callers walk the entries in numeric order and not in directory order.
  std::map<int, std::string> out;
  std::error_code e;
  for (const auto& entry : fs::directory_iterator(dir, e)) {
    const std::string name = entry.path().filename().string();
    // Hidden files are passed over without the warning that other stray names get.
    if (name.empty() || name[0] == '.') continue;
    std::string stem = folders ? name : entry.path().stem().string();
    // Nine digits at most, 999999999, still fit an int for the std::stoi below.
    const bool numbered = !stem.empty() && stem.size() <= 9 &&
                          stem.find_first_not_of("0123456789") == std::string::npos &&
                          (folders ? entry.is_directory(e) : entry.path().extension() == ".png");
    if (!numbered) {
      ctx.Warn(entry.path().string() + ": not a numbered " + (folders ? "sequence folder" : ".png") + ", ignored");
      continue;
    }
    out[std::stoi(stem)] = entry.path().string();
  }
  return out;
}

// Relies on the map's ascending order: keys 0, 1, 3 stop at 3 with "2 is missing". An empty map
// passes, so the callers test for that first.
bool Contiguous(PackContext& ctx, const std::map<int, std::string>& entries, const std::string& where,
                const char* what) {
  int expect = 0;
  for (const auto& [n, path] : entries) {
    if (n != expect) return ctx.Fail(where + ": " + what + " " + std::to_string(expect) + " is missing");
    ++expect;
  }
  return true;
}

// Reads, checks and encodes every frame before anything is written, so a movie that fails leaves
// no file of its own. The first error ends this movie, while PackJpegMovies goes on to the next.
bool PackOneMovie(PackContext& ctx, const std::filesystem::path& dir, int sw, int sh) {
  const std::string file = dir.filename().string();
  const auto sequences = Numbered(ctx, dir, true);
  if (sequences.empty()) return ctx.Fail(dir.string() + ": no sequence folders 0, 1, ...");
  if (!Contiguous(ctx, sequences, dir.string(), "sequence")) return false;
  std::vector<std::vector<std::vector<uint8_t>>> encoded;
  for (const auto& [q, folder] : sequences) {
    const auto frames = Numbered(ctx, folder, false);
    if (frames.empty()) return ctx.Fail(folder + ": a sequence needs a frame 0.png");
    if (!Contiguous(ctx, frames, folder, "frame")) return false;
    // Checked before any frame of the sequence is decoded. The stored count - 1 is then at most
    // 1023, or 3ff, which fits its four digits.
    if (frames.size() > kJpegPackMaxFrames)
      return ctx.Fail(folder + ": " + std::to_string(frames.size()) + " frames, more than the 1024 a sequence holds");
    std::vector<std::vector<uint8_t>> sequence;
    for (const auto& [k, path] : frames) {
      int w = 0, h = 0;
      std::vector<uint8_t> rgba;
      if (!ReadPngRgba(path, &w, &h, &rgba)) return ctx.Fail(path + ": cannot read the PNG");
      if (w != sw || h != sh)
        return ctx.Fail(path + ": " + std::to_string(w) + "x" + std::to_string(h) + " is not the screen size " +
                        std::to_string(sw) + "x" + std::to_string(sh));
      sequence.push_back(EncodeJpegMovieFrame(rgba.data(), w, h));
      if (sequence.back().size() > kJpegPackMaxFrameBytes)
        return ctx.Fail(path + ": its JPEG takes more than 16 MiB");
    }
    // The numbers were found contiguous from 0, so the position in the vector equals the sequence
    // number, and the same holds for frames within a sequence.
    encoded.push_back(std::move(sequence));
  }
  const std::vector<uint8_t> bytes = BuildJpegMovie(encoded);
  const std::filesystem::path out = std::filesystem::path(ctx.out) / file;
  if (!WriteBytes(out.string(), std::string(bytes.begin(), bytes.end()))) return ctx.Fail("cannot write " + file);
  return true;
}
}  // namespace

// The picture goes through libjpeg one row at a time, so only a single converted row is held
// beside the source. There is no failure result: the stock error handler of jpeg_std_error ends
// the process on a fatal error.
std::vector<uint8_t> EncodeJpegMovieFrame(const uint8_t* rgba, int width, int height, int quality) {
  jpeg_compress_struct info;
  jpeg_error_mgr error;
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  // A null buffer and size 0 make jpeg_mem_dest allocate and grow the memory itself; it then
  // belongs to this function.
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = JDIMENSION(width);
  info.image_height = JDIMENSION(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // The defaults depend on in_color_space, so that must be set before; they also set a quality, so
  // jpeg_set_quality has to come after.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  // TRUE writes the full set of tables, which lets each frame be decoded without the others.
  jpeg_start_compress(&info, TRUE);
  std::vector<uint8_t> row(size_t(width) * 3);
  // jpeg_write_scanlines advances next_scanline, which is what ends this loop.
  while (info.next_scanline < info.image_height) {
    const uint8_t* src = rgba + size_t(info.next_scanline) * size_t(width) * 4;
    for (int x = 0; x < width; ++x) {
      row[3 * x + 0] = src[4 * x + 2];
      row[3 * x + 1] = src[4 * x + 1];
      row[3 * x + 2] = src[4 * x + 0];
    }
    JSAMPROW p = row.data();
    jpeg_write_scanlines(&info, &p, 1);
  }
  // Only after finishing are buffer and size final, so the copy comes next. Destroying the
  // compressor does not release the output buffer, hence the separate free.
  jpeg_finish_compress(&info);
  std::vector<uint8_t> out(buffer, buffer + size);
  jpeg_destroy_compress(&info);
  std::free(buffer);
  return out;
}

// Works in two passes, because the position table comes first and needs the length of everything
// after it. Each sequence needs at least one frame, since the count is stored less 1.
std::vector<uint8_t> BuildJpegMovie(const std::vector<std::vector<std::vector<uint8_t>>>& sequences) {
  std::vector<uint8_t> out;
  std::vector<uint32_t> headers;
  size_t at = 8 * sequences.size();
  for (const auto& frames : sequences) {
    headers.push_back(uint32_t(at));
    // 196 is the 192 zero bytes and 4 count digits, and each frame adds 6 size digits; this must
    // match what the second loop writes. With two sequences, the first holding frames of 100 and
    // 200 bytes, the headers lie at 16 and at 16 + 196 + 12 + 300 = 524.
    at += 196 + 6 * frames.size();
    for (const auto& f : frames) at += f.size();
  }
  for (uint32_t h : headers) PutHex(&out, h ^ kJpegHeaderPositionMask, 8);
  for (const auto& frames : sequences) {
    out.insert(out.end(), 192, 0);
    PutHex(&out, uint32_t(frames.size() - 1) ^ kJpegFrameCountMask, 4);
    for (const auto& f : frames) PutHex(&out, uint32_t(f.size()) ^ kJpegFrameSizeMask, 6);
    for (const auto& f : frames) out.insert(out.end(), f.begin(), f.end());
  }
  return out;
}

bool PackJpegMovies(PackContext& ctx) {
  namespace fs = std::filesystem;
  const fs::path root = fs::path(ctx.src) / "movies" / "jpeg";
  std::error_code e;
  // These movies are optional, so a source without the folder succeeds before the screen size is
  // even looked up.
  if (!fs::is_directory(root, e)) return true;
  int sw = 0, sh = 0;
  if (!ScreenSize(ctx, &sw, &sh)) return false;
  bool ok = true;
  for (const auto& entry : fs::directory_iterator(root, e)) {
    if (!entry.is_directory(e) || entry.path().filename().string()[0] == '.') continue;
    // The call stands before && ok so that it still runs after an earlier movie has failed.
    ok = PackOneMovie(ctx, entry.path(), sw, sh) && ok;
  }
  return ok;
}
