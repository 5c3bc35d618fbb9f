// A 16-bit PCM WAV file written as the mix is rendered (the headless sound capture).
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

class WavSink {
 public:
  WavSink() = default;
  ~WavSink();
  WavSink(const WavSink&) = delete;
  WavSink& operator=(const WavSink&) = delete;

  bool Open(const std::string& path, int rate, int channels);
  // Appends interleaved frames; Close writes the final sizes into the header.
  bool Write(const int16_t* samples, int frames);
  void Close();
  bool IsOpen() const { return file_ != nullptr; }

 private:
  void WriteHeader();

  FILE* file_ = nullptr;
  int rate_ = 0;
  int channels_ = 0;
  uint64_t data_bytes_ = 0;
};
