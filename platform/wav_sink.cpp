/*
 * Streams samples to a file whose header is written twice: Open puts down one with no data, Write
 * appends and counts bytes, and Close rewrites the header with the final sizes. Reopening or
 * destroying the sink closes the current file first.
 */
#include "platform/wav_sink.h"

#include <cstring>
#include <vector>

namespace {
// Stores the low byte first, whatever the host's byte order.
void Put16(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
}  // namespace

WavSink::~WavSink() { Close(); }

bool WavSink::Open(const std::string& path, int rate, int channels) {
  Close();
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) return false;
  rate_ = rate;
  channels_ = channels;
  data_bytes_ = 0;
  WriteHeader();
  return true;
}

void WavSink::WriteHeader() {
  uint8_t h[44];
  // Clamped to 4294967259, so that adding 36 for the RIFF size still fits 32 bits.
  const uint32_t data = data_bytes_ > 0xFFFFFFFFull - 36 ? 0xFFFFFFFFu - 36 : uint32_t(data_bytes_);
  std::memcpy(h, "RIFF", 4);
  Put32(h + 4, 36 + data);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  Put32(h + 16, 16);
  Put16(h + 20, 1);
  Put16(h + 22, uint32_t(channels_));
  Put32(h + 24, uint32_t(rate_));
  Put32(h + 28, uint32_t(rate_ * channels_ * 2));
  Put16(h + 32, uint32_t(channels_ * 2));
  Put16(h + 34, 16);
  std::memcpy(h + 36, "data", 4);
  Put32(h + 40, data);
  std::fseek(file_, 0, SEEK_SET);
  std::fwrite(h, 1, sizeof h, file_);
  // Back to the end, or the next Write would overwrite samples.
  std::fseek(file_, 0, SEEK_END);
}

bool WavSink::Write(const int16_t* samples, int frames) {
  if (!file_ || frames <= 0) return file_ != nullptr;
  const size_t n = size_t(frames) * size_t(channels_);
  std::vector<uint8_t> bytes(n * 2);
  for (size_t i = 0; i < n; ++i) Put16(&bytes[2 * i], uint16_t(samples[i]));
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size();
  data_bytes_ += bytes.size();
  return ok;
}

void WavSink::Close() {
  if (!file_) return;
  WriteHeader();
  std::fclose(file_);
  file_ = nullptr;
}
