// Movies through the FFmpeg libraries: a container read from a byte source, its first
// video stream as bottom-up 24-bit rows (blue, green, red; rows padded to 4 bytes),
// scaled when asked, and its first audio stream as 44.1 kHz 16-bit stereo.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Where a movie's bytes come from: read, seek (SEEK_SET, SEEK_CUR, SEEK_END) and size.
class MovieByteSource {
 public:
  virtual ~MovieByteSource() = default;
  // Bytes read (0 at the end, negative on failure).
  virtual int ReadBytes(uint8_t* buffer, int count) = 0;
  // The new position, or negative on failure.
  virtual int64_t SeekBytes(int64_t offset, int whence) = 0;
  virtual int64_t SizeBytes() = 0;
  // A source over the same bytes, at the start.
  virtual std::unique_ptr<MovieByteSource> CloneSource() = 0;
};

// A source over bytes in memory (shared with its clones).
std::unique_ptr<MovieByteSource> MemoryMovieSource(std::shared_ptr<const std::vector<uint8_t>> bytes);

// Limits on what a movie may ask for.
constexpr int kMovieMaxSide = 4096;
constexpr int kMovieMaxAudioSeconds = 600;

class MovieDecoder {
 public:
  ~MovieDecoder();
  MovieDecoder(const MovieDecoder&) = delete;
  MovieDecoder& operator=(const MovieDecoder&) = delete;

  // `container`: "mpeg", "asf", or empty to probe. Null with a line on standard error
  // when the bytes hold no playable movie.
  static std::unique_ptr<MovieDecoder> Open(std::unique_ptr<MovieByteSource> source, const std::string& container);

  bool HasVideo() const { return video_stream_ >= 0; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // Frames come out at this size (default the movie's own).
  void SetOutputSize(int width, int height);
  int OutputWidth() const { return out_width_; }
  int OutputHeight() const { return out_height_; }
  int OutputStride() const { return (out_width_ * 3 + 3) & ~3; }
  // Milliseconds from the start to the end of the last frame or sample.
  int64_t DurationMs() const { return duration_ms_; }

  // Decodes the next video frame into Frame(); false at the end or on a damaged stream.
  bool NextFrame();
  const uint8_t* Frame() const { return frame_.data(); }
  // The frame's time from the start (ms).
  int64_t FrameTimeMs() const { return frame_ms_; }
  // Back to the first frame.
  bool Rewind();
  // The whole first audio stream as interleaved 44.1 kHz stereo samples (empty without one).
  const std::vector<int16_t>& Audio() const { return audio_; }

 private:
  MovieDecoder() = default;
  bool OpenContext(std::unique_ptr<MovieByteSource> source);
  void CloseContext();
  bool DecodeAudio(std::unique_ptr<MovieByteSource> source);

  struct Av;
  std::unique_ptr<Av> av_;
  std::unique_ptr<MovieByteSource> origin_;  // kept for rewinds
  std::string container_;
  int video_stream_ = -1;
  int width_ = 0, height_ = 0;
  int out_width_ = 0, out_height_ = 0;
  int64_t duration_ms_ = 0;
  int64_t frame_ms_ = 0;
  int64_t frame_step_ms_ = 40;
  bool at_end_ = false;
  std::vector<uint8_t> frame_;
  std::vector<int16_t> audio_;
};
