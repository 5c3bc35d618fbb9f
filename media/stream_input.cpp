/*
 * Serves a movie archive entry from memory as a seekable byte stream. The bytes sit behind a
 * shared pointer to const data, so clones share them while each keeps its own position. ReadBytes
 * and SeekBytes wrap Read and Seek for the MovieByteSource interface. When the entry could not be
 * loaded, the stream acts as one of size 0.
 */
#include "media/stream_input.h"

#include <cstdio>
#include <cstring>

#include "media/movie_archive.h"

CStreamInput::CStreamInput(const std::string& archive, int64_t position, int entry)
    : archive_(archive), entry_(entry), position_(position) {
  auto bytes = std::make_shared<std::vector<uint8_t>>();
  // bytes_ is set only after a successful load, which is what Ok() tests.
  if (LoadMovieArchiveEntry(archive, entry, bytes.get())) bytes_ = std::move(bytes);
}

CStreamInput::CStreamInput(const std::string& archive, std::shared_ptr<const std::vector<uint8_t>> bytes,
                           int64_t position, int entry)
    : archive_(archive), entry_(entry), bytes_(std::move(bytes)), position_(position), offset_(position) {}

HRESULT CStreamInput::Read(void* buffer, uint32_t count, uint32_t* read) {
  const int64_t size = bytes_ ? int64_t(bytes_->size()) : 0;
  // A read offset outside the entry reads nothing.
  if (offset_ >= 0 && offset_ < size && position_ < size) {
    // Shortens a read that would pass the end: at offset 90 of 100, a request for 20 gives 10.
    // Reading at the end is no error: S_OK with a count of 0.
    if (int64_t(count) > size - offset_) count = uint32_t(size - offset_);
    std::memcpy(buffer, bytes_->data() + offset_, count);
    offset_ += count;
    position_ += count;
  } else {
    count = 0;
  }
  if (read) *read = count;
  return S_OK;
}

HRESULT CStreamInput::Seek(int64_t offset, int origin, uint64_t* position) {
  const int64_t size = bytes_ ? int64_t(bytes_->size()) : 0;
  switch (origin) {
    case kStreamSeekSet: offset_ = offset; break;
    case kStreamSeekCur: offset_ += offset; break;
    // The offset is added to the size, so -10 on 100 bytes leads to 90. Targets outside the entry
    // are accepted, and Read then returns nothing.
    case kStreamSeekEnd: offset_ = size + offset; break;
    default: return STG_E_INVALIDFUNCTION;
  }
  position_ = offset_;
  if (position) *position = uint64_t(position_);
  return S_OK;
}

HRESULT CStreamInput::Stat(StreamStat* out) const {
  if (!out) return STG_E_INVALIDPOINTER;
  *out = StreamStat{};
  out->type = kStreamTypeStream;
  out->size = bytes_ ? bytes_->size() : 0;
  return S_OK;
}

HRESULT CStreamInput::Clone(std::unique_ptr<CStreamInput>* out) const {
  // The clone goes on from the current position, whereas CloneSource starts at 0.
  if (!out) return STG_E_INVALIDPOINTER;
  *out = std::make_unique<CStreamInput>(archive_, bytes_, position_, entry_);
  return S_OK;
}

int CStreamInput::ReadBytes(uint8_t* buffer, int count) {
  if (count <= 0) return 0;
  uint32_t got = 0;
  Read(buffer, uint32_t(count), &got);
  return int(got);
}

int64_t CStreamInput::SeekBytes(int64_t offset, int whence) {
  const int origin = whence == SEEK_SET ? kStreamSeekSet : whence == SEEK_CUR ? kStreamSeekCur : kStreamSeekEnd;
  uint64_t at = 0;
  // A target before the start gives -1, but the stream has moved there and reads nothing until
  // another seek brings it back.
  if (Seek(offset, origin, &at) != S_OK || position_ < 0) return -1;
  return int64_t(at);
}

int64_t CStreamInput::SizeBytes() { return bytes_ ? int64_t(bytes_->size()) : 0; }

std::unique_ptr<MovieByteSource> CStreamInput::CloneSource() {
  return std::make_unique<CStreamInput>(archive_, bytes_, 0, entry_);
}
