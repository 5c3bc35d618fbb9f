// The stream over one entry of a movie archive, read whole into memory: the byte source
// of the Windows Media entries.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "media/texture_renderer.h"
#include "platform/movie_decoder.h"

constexpr int kStreamSeekSet = 0;
constexpr int kStreamSeekCur = 1;
constexpr int kStreamSeekEnd = 2;
constexpr int kStreamTypeStream = 2;

struct StreamStat {
  int type = 0;
  uint64_t size = 0;
};

class CStreamInput : public MovieByteSource {
 public:
  // Reads entry `entry` of the archive; Ok() is false when it cannot be read.
  CStreamInput(const std::string& archive, int64_t position, int entry);
  // Over bytes already read (clones).
  CStreamInput(const std::string& archive, std::shared_ptr<const std::vector<uint8_t>> bytes, int64_t position,
               int entry);
  bool Ok() const { return bytes_ != nullptr; }

  HRESULT Read(void* buffer, uint32_t count, uint32_t* read);
  HRESULT Seek(int64_t offset, int origin, uint64_t* position);
  HRESULT Stat(StreamStat* out) const;
  HRESULT Clone(std::unique_ptr<CStreamInput>* out) const;
  int64_t Position() const { return position_; }

  int ReadBytes(uint8_t* buffer, int count) override;
  int64_t SeekBytes(int64_t offset, int whence) override;
  int64_t SizeBytes() override;
  std::unique_ptr<MovieByteSource> CloneSource() override;

 private:
  std::string archive_;
  int entry_ = 0;
  std::shared_ptr<const std::vector<uint8_t>> bytes_;
  int64_t position_ = 0;
  int64_t offset_ = 0;
};
