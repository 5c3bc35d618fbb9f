// The video renderer of the movie players: 24-bit frames into the movie texture, or in
// copy mode into the background picture.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

using HRESULT = int32_t;
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = int32_t(0x80004001u);
constexpr HRESULT E_POINTER = int32_t(0x80004003u);
constexpr HRESULT E_FAIL = int32_t(0x80004005u);
constexpr HRESULT E_UNEXPECTED = int32_t(0x8000FFFFu);
constexpr HRESULT E_INVALIDARG = int32_t(0x80070057u);
constexpr HRESULT VFW_E_TYPE_NOT_ACCEPTED = int32_t(0x8004022Au);
constexpr HRESULT STG_E_INVALIDFUNCTION = int32_t(0x80030001u);
constexpr HRESULT STG_E_INVALIDPOINTER = int32_t(0x80030009u);

// Texture formats.
constexpr int kTextureFormatA8R8G8B8 = 21;
constexpr int kTextureFormatA1R5G5B5 = 25;

// What a decoder offers the renderer.
struct MovieMediaType {
  bool video_info = true;  // the format block is a video-info header
  bool video = true;       // major type video
  bool rgb24 = true;       // subtype 24-bit RGB
  int width = 0;
  int height = 0;          // negative for top-down
};

// The movie texture as the renderer writes it: level 0 of 512 × 256 pixels.
struct MovieTextureSurface {
  int format = kTextureFormatA8R8G8B8;
  int pitch = 0;
  std::vector<uint8_t> bytes;
};

// One bottom-up sample row (B, G, R) as texture pixels (B, G, R, 255), and its plain
// per-byte reference (tests and benchmarks).
void ConvertMovieRowToA8R8G8B8(const uint8_t* src, uint8_t* dst, int width);
void ConvertMovieRowToA8R8G8B8Reference(const uint8_t* src, uint8_t* dst, int width);

class CTextureRenderer {
 public:
  HRESULT CheckMediaType(const MovieMediaType& type) const;
  // `texture` null: no movie texture exists.
  HRESULT SetMediaType(const MovieMediaType& type, int texture_format, bool texture);
  // A bottom-up sample of the kept size and stride.
  HRESULT DoRenderSample(const uint8_t* sample, size_t bytes);
  int Width() const { return width_; }
  int Height() const { return height_; }
  int Stride() const { return stride_; }
  const MovieTextureSurface& Surface() const { return surface_; }

 private:
  int width_ = 0, height_ = 0, stride_ = 0;
  int format_ = kTextureFormatA8R8G8B8;
  MovieTextureSurface surface_;
};
