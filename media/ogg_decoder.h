// Ogg Vorbis streams held in memory, decoded into 16-bit PCM one Ogg page a step.
#pragma once
#include <cstdint>
#include <memory>

#include "state/sound_state.h"

// The source memory holds the entry followed by this many zeroed spare bytes.
constexpr uint32_t kOggSpareBytes = 8192;
constexpr uint32_t kOggFeedBytes = 4096;
constexpr int kOggScratchSamples = 4096;  // 8192 bytes of interleaved samples

// The bytes of 16-bit interleaved PCM that a whole stream decodes to, every page drained,
// counted up to `limit` (0 when its headers do not decode).
uint32_t CountOggPcmBytes(const uint8_t* src, uint32_t length, uint32_t limit);

// The feed counters and the active flag. Every instance has its own, except the five
// background-voice slots, which share one set.
struct OggFeedState {
  bool active = false;
  uint32_t fed = 0;       // bytes fed by the decoding steps
  uint32_t last_fed = 0;  // bytes fed by the last step
  int samples_per_read = 0;
};

class OggMemoryDecoder {
 public:
  OggMemoryDecoder();
  // An instance whose feed counters and active flag live in `shared`.
  explicit OggMemoryDecoder(OggFeedState* shared);
  ~OggMemoryDecoder();
  OggMemoryDecoder(const OggMemoryDecoder&) = delete;
  OggMemoryDecoder& operator=(const OggMemoryDecoder&) = delete;

  // The header phase. 1 on success, 0 when the Ogg layer gives no buffer, -1 when the
  // first page, a header packet or the synthesis set-up fails (the instance stays inactive).
  // `src` must hold src_length bytes and kOggSpareBytes more, valid until Clear.
  int Init(const uint8_t* src, uint32_t src_length, uint32_t dst_length);
  // Decodes at most one page into dst (the start of the destination) at the running
  // write offset and feeds one more block; the done flag (true when inactive).
  bool Step(uint8_t* dst);
  // Releases the Ogg and Vorbis states and makes the instance inactive.
  void Clear();

  bool active() const { return feed_->active && ready_; }
  bool done() const { return done_; }
  uint32_t written() const { return write_offset_; }
  int channels() const;
  // Source bytes handed to the Ogg layer by the header phase.
  uint32_t header_bytes_fed() const { return header_fed_; }
  const OggFeedState& feed() const { return *feed_; }

 private:
  uint32_t FeedHeaderBlock();

  // The Ogg and Vorbis states, defined in ogg_decoder.cpp.
  struct CodecState;
  std::unique_ptr<CodecState> codec_;
  bool sync_init_ = false, stream_init_ = false, info_init_ = false, comment_init_ = false;
  bool dsp_init_ = false, block_init_ = false;
  // This instance's states are set up (guards a shared active flag).
  bool ready_ = false;

  int16_t scratch_[kOggScratchSamples] = {};
  const uint8_t* src_ = nullptr;
  uint32_t src_length_ = 0;
  uint32_t src_offset_ = 0;  // the next block of the source
  uint32_t header_fed_ = 0;
  uint32_t write_offset_ = 0;
  uint32_t dst_length_ = 0;
  bool done_ = false;

  OggFeedState own_feed_;
  OggFeedState* feed_;
};

// The five families of instances.
int InitBgmDecoder(const uint8_t* src, uint32_t src_length, uint32_t dst_length);
bool DecodeBgmStep(uint8_t* dst);
void ClearBgmDecoder();

int InitSoundLineDecoder(int line, const uint8_t* src, uint32_t src_length, uint32_t dst_length);
bool DecodeSoundLineStep(int line, uint8_t* dst);
void ClearSoundLineDecoder(int line);

int InitVoiceDecoder(const uint8_t* src, uint32_t src_length, uint32_t dst_length);
bool DecodeVoiceStep(uint8_t* dst);
void ClearVoiceDecoder();

constexpr int kSeSlotCount = 5;
int InitSeDecoder(int slot, const uint8_t* src, uint32_t src_length, uint32_t dst_length);
bool DecodeSeStep(int slot, uint8_t* dst);
void ClearSeDecoder(int slot);

constexpr int kBgcvSlotCount = 5;
int InitBgcvDecoder(int slot, const uint8_t* src, uint32_t src_length, uint32_t dst_length);
bool DecodeBgcvStep(int slot, uint8_t* dst);
void ClearBgcvDecoder(int slot);

// The instances themselves (tests and the loaders' checks).
OggMemoryDecoder& BgmDecoder();
OggMemoryDecoder& VoiceDecoder();
