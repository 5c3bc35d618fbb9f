// Picture-sequence frames: DecodeJpegMovieFrame of a 1024 x 768 frame against a bare
// library decode of the same bytes with the same settings, and the first frame of a
// 1,000-frame sequence against its last.
#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "media/jpeg_movie.h"
#include "platform/files.h"
#include "state/system_info.h"
#include "tools/pack/movie_pack.h"

namespace {
constexpr int kW = 1024, kH = 768;

// A painted scene: a shaded sky, plain objects and fine-grained ground (RGBA, top-down).
std::vector<uint8_t> Scene() {
  // Every byte starts at 255 and the loop writes only the first three of each pixel, so alpha
  // stays opaque.
  std::vector<uint8_t> rgba(size_t(kW) * kH * 4, 255);
  // A fixed seed gives the same picture, and so the same JPEG size, on every run.
  uint32_t seed = 1;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      uint8_t* p = &rgba[(size_t(y) * kW + x) * 4];
      // Advanced for every pixel, sky included, so the noise at a pixel depends only on its
      // position.
      seed = seed * 1103515245u + 12345u;
      if (y < 300) {
        p[0] = 90, p[1] = uint8_t(150 + y / 6), p[2] = uint8_t(200 + y / 8);
      } else if ((x / 128 + y / 96) % 3 == 0) {
        p[0] = 140, p[1] = uint8_t(60 + y / 16), p[2] = 40;
      } else {
        // Bit 16 of the seed adds 0 or 1 to the second channel, and bits 17 and 18 add 0 to 3 to
        // the third. This is fine detail that the flat areas lack.
        p[0] = 50, p[1] = uint8_t(90 + y / 8 + (seed >> 16 & 1)), p[2] = uint8_t(30 + x / 16 + (seed >> 17 & 3));
      }
    }
  return rgba;
}

struct MovieFolder {
  MovieFolder() {
    // An array and not a pointer to a literal, because mkdtemp writes the final name into it.
    char pattern[] = "/tmp/vnrt-jpeg-bench-XXXXXX";
    folder = mkdtemp(pattern);
    // Read before SetWorkingFolder changes it, so the destructor can put it back.
    old = GetWorkingFolder();
    const std::vector<uint8_t> rgba = Scene();
    scene = EncodeJpegMovieFrame(rgba.data(), kW, kH);
    Write("scene.jpm", BuildJpegMovie({{scene}}));
    std::vector<uint8_t> flat(size_t(kW) * kH * 4, 128);
    const std::vector<uint8_t> one = EncodeJpegMovieFrame(flat.data(), kW, kH);
    // 1,000 copies of one flat frame: frames 0 and 999 decode the same bytes, so a difference in
    // time comes from reaching the frame.
    Write("long.jpm", BuildJpegMovie({std::vector<std::vector<uint8_t>>(1000, one)}));
    SetWorkingFolder(folder);
    ScreenWidth = kW;
    ScreenHeight = kH;
  }
  // The movie is closed before its folder is deleted.
  ~MovieFolder() {
    CloseJpegMovie();
    SetWorkingFolder(old);
    std::filesystem::remove_all(folder);
  }
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen((folder + "/" + name).c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  std::string folder, old;
  std::vector<uint8_t> scene;
};

MovieFolder& Folder() {
  static MovieFolder f;
  return f;
}

void BM_DecodeJpegMovieFrame(benchmark::State& state) {
  MovieFolder& f = Folder();
  OpenJpegMovie(0, "scene.jpm");
  std::vector<uint8_t> dst(size_t(kW) * kH * 3 + 8);
  for (auto _ : state) benchmark::DoNotOptimize(DecodeJpegMovieFrame(dst.data(), 0));
  // The rate counts the compressed bytes of the frame, not the 2,359,296 decoded ones. The bare
  // decode counts the same way.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.scene.size()));
}
BENCHMARK(BM_DecodeJpegMovieFrame)->Unit(benchmark::kMillisecond);

// The same bytes from the same file, the same settings, rows into the same buffer.
void BM_BareLibjpegDecode(benchmark::State& state) {
  MovieFolder& f = Folder();
  // The frame's JPEG data starts at byte 210 of scene.jpm. This sum must follow any change to what
  // BuildJpegMovie writes ahead of a frame.
  const long first = long(8 + 196 + 6);
  FILE* file = std::fopen((f.folder + "/scene.jpm").c_str(), "rb");
  std::vector<uint8_t> dst(size_t(kW) * kH * 3 + 8);
  for (auto _ : state) {
    // The last pass left the file position further on, so each one seeks back before the library
    // starts reading.
    std::fseek(file, first, SEEK_SET);
    jpeg_decompress_struct info;
    jpeg_error_mgr error;
    // The error handler has to be in place before jpeg_create_decompress, which may already report
    // through it.
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    // jpeg_read_header fills in the default settings, so these two are changed after it and before
    // jpeg_start_decompress, which acts on them.
    info.dct_method = JDCT_IFAST;
    info.do_fancy_upsampling = FALSE;
    jpeg_start_decompress(&info);
    const size_t stride = size_t(kW) * 3;
    while (info.output_scanline < info.output_height) {
      // Rows are stored bottom first: scanline 0 goes to row 767, at byte 767 * 3072 = 2,356,224.
      JSAMPROW row = dst.data() + (kH - 1 - info.output_scanline) * stride;
      jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    benchmark::DoNotOptimize(dst.data());
  }
  std::fclose(file);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.scene.size()));
}
BENCHMARK(BM_BareLibjpegDecode)->Unit(benchmark::kMillisecond);

// Frame 0 and frame 999 of a 1,000-frame sequence.
void BM_DecodeJpegMovieFrameOfLongSequence(benchmark::State& state) {
  // Called for its effect: the first call writes the files and selects their folder, which
  // OpenJpegMovie needs.
  Folder();
  OpenJpegMovie(0, "long.jpm");
  std::vector<uint8_t> dst(size_t(kW) * kH * 3 + 8);
  // The frame number comes from Arg below, 0 or 999.
  const int k = int(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(DecodeJpegMovieFrame(dst.data(), k));
}
BENCHMARK(BM_DecodeJpegMovieFrameOfLongSequence)->Arg(0)->Arg(999)->Unit(benchmark::kMillisecond);
}  // namespace
