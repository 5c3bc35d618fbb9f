/*
 * Encodes JPEG frames in memory with libjpeg and writes raw byte files for the tests. The encoder
 * asks a plain function pointer for each pixel, and such a pointer carries no state, so the flat
 * variant leaves its colour in a file-level array before it encodes.
 */
#include "tests/media/jpeg_movie_fixture.h"

#include <jpeglib.h>

#include <cstdlib>
#include <fstream>

namespace {
uint8_t g_flat[3];
void FlatPixel(int, int, uint8_t* bgr) {
  bgr[0] = g_flat[0];
  bgr[1] = g_flat[1];
  bgr[2] = g_flat[2];
}
}  // namespace

std::vector<uint8_t> EncodeTestJpeg(int w, int h, void (*pixel)(int, int, uint8_t*), int components, int quality) {
  jpeg_compress_struct info;
  jpeg_error_mgr error;
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = JDIMENSION(w);
  info.image_height = JDIMENSION(h);
  info.input_components = components;
  info.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 4 ? JCS_CMYK : JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<uint8_t> row(size_t(w) * size_t(components));
  while (info.next_scanline < info.image_height) {
    for (int x = 0; x < w; ++x) {
      uint8_t bgr[3];
      pixel(x, int(info.next_scanline), bgr);
      // The bytes go in unswapped although libjpeg is told RGB, so a decoder returns them in the
      // same order. For CMYK, c % 3 makes the fourth component repeat the first byte.
      for (int c = 0; c < components; ++c) row[size_t(x) * components + c] = bgr[c % 3];
    }
    JSAMPROW p = row.data();
    jpeg_write_scanlines(&info, &p, 1);
  }
  jpeg_finish_compress(&info);
  std::vector<uint8_t> out(buffer, buffer + size);
  jpeg_destroy_compress(&info);
  // jpeg_mem_dest allocated this buffer and leaves it to the caller, so it is freed once copied.
  std::free(buffer);
  return out;
}

std::vector<uint8_t> FlatTestJpeg(int w, int h, uint8_t b, uint8_t g, uint8_t r) {
  g_flat[0] = b;
  g_flat[1] = g;
  g_flat[2] = r;
  return EncodeTestJpeg(w, h, FlatPixel);
}

void WriteBytesFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}
