/*
 * Decodes Ogg Vorbis data held in memory to interleaved 16-bit PCM in small steps. Init feeds
 * blocks until the three Vorbis headers are read; each Step then takes at most one page, decodes
 * its packets through the scratch buffer into the destination, and feeds another block. The source
 * is read in place, so it must stay valid until decoding ends. Indexed wrappers give access to
 * fixed sets of decoders, and the bgcv set shares one feed state. A separate counting pass with
 * its own codec state measures the PCM size without storing samples.
 */
#include "media/ogg_decoder.h"

#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include <algorithm>
#include <cstring>

#include "platform/audio.h"

// The libvorbis structures point at one another (the block at the dsp state, the dsp state at the
// info), so they are kept together at one heap address while in use.
struct OggMemoryDecoder::CodecState {
  ogg_sync_state sync{};
  ogg_stream_state stream{};
  ogg_page page{};
  ogg_packet packet{};
  vorbis_info info{};
  vorbis_comment comment{};
  vorbis_dsp_state dsp{};
  vorbis_block block{};
};

OggMemoryDecoder::OggMemoryDecoder() : codec_(std::make_unique<CodecState>()), feed_(&own_feed_) {}
OggMemoryDecoder::OggMemoryDecoder(OggFeedState* shared)
    : codec_(std::make_unique<CodecState>()), feed_(shared ? shared : &own_feed_) {}
OggMemoryDecoder::~OggMemoryDecoder() { Clear(); }

int OggMemoryDecoder::channels() const { return ready_ ? codec_->info.channels : 0; }

// Returns the bytes copied, which the caller must report with ogg_sync_wrote. 0 means nothing is
// left, so a failed buffer request is told apart as UINT32_MAX. Reads may run past the entry, so
// kOggSpareBytes readable bytes must follow it.
uint32_t OggMemoryDecoder::FeedHeaderBlock() {
  // One block, never past the entry and its spare bytes.
  const uint64_t limit = uint64_t(src_length_) + kOggSpareBytes;
  const uint32_t n = src_offset_ >= limit ? 0 : uint32_t(std::min<uint64_t>(kOggFeedBytes, limit - src_offset_));
  char* buffer = ogg_sync_buffer(&codec_->sync, long(kOggFeedBytes));
  if (!buffer) return UINT32_MAX;
  if (n) std::memcpy(buffer, src_ + src_offset_, n);
  // The offset moves by a whole block even after a short copy, while header_fed_ counts only the
  // bytes really copied.
  src_offset_ += kOggFeedBytes;
  header_fed_ += n;
  return n;
}

// Returns 1 when ready, -1 for a null source or a stream that cannot be used, and 0 when no input
// buffer could be had. Each init flag is set right after its structure is set up, so a return
// halfway leaves Clear knowing exactly what to free. On a shared feed state the counters restart
// for every decoder using it.
int OggMemoryDecoder::Init(const uint8_t* src, uint32_t src_length, uint32_t dst_length) {
  Clear();
  feed_->fed = 0;
  feed_->last_fed = 0;
  src_ = src;
  src_length_ = src_length;
  src_offset_ = 0;
  header_fed_ = 0;
  write_offset_ = 0;
  dst_length_ = dst_length;
  done_ = false;
  std::memset(scratch_, 0, sizeof scratch_);
  if (!src) return -1;

  ogg_sync_init(&codec_->sync);
  sync_init_ = true;
  uint32_t n = FeedHeaderBlock();
  if (n == UINT32_MAX) return 0;
  ogg_sync_wrote(&codec_->sync, long(n));

  // The first block must begin with a page and hold all of it: both a need for more data and
  // skipped bytes end the attempt here.
  if (ogg_sync_pageout(&codec_->sync, &codec_->page) != 1) return -1;
  ogg_stream_init(&codec_->stream, ogg_page_serialno(&codec_->page));
  stream_init_ = true;
  vorbis_info_init(&codec_->info);
  info_init_ = true;
  vorbis_comment_init(&codec_->comment);
  comment_init_ = true;
  if (ogg_stream_pagein(&codec_->stream, &codec_->page) < 0) return -1;
  if (ogg_stream_packetout(&codec_->stream, &codec_->packet) != 1) return -1;
  if (vorbis_synthesis_headerin(&codec_->info, &codec_->comment, &codec_->packet) < 0) return -1;

  int headers = 1;
  // Pages are drawn from the buffered bytes first and a block is fed only when they run out. After
  // the third header one more block is fed before leaving, so Step starts with data waiting.
  for (;;) {
    if (headers < 3) {
      const int r = ogg_sync_pageout(&codec_->sync, &codec_->page);
      if (r < 0) continue;  // bytes skipped to find the next page
      if (r == 1) {
        ogg_stream_pagein(&codec_->stream, &codec_->page);
        while (headers < 3) {
          const int p = ogg_stream_packetout(&codec_->stream, &codec_->packet);
          if (p == 0) break;
          if (p < 0) return -1;
          vorbis_synthesis_headerin(&codec_->info, &codec_->comment, &codec_->packet);
          ++headers;
        }
        if (headers < 3) continue;
      }
    }
    // Kept because FeedHeaderBlock moves the offset, and the end test below needs the position
    // before that move.
    const uint32_t block_start = src_offset_;
    n = FeedHeaderBlock();
    if (n == UINT32_MAX) return 0;
    // Headers still incomplete once the entry has been fed whole: they never complete.
    if (headers < 3 && block_start >= src_length_) return -1;
    ogg_sync_wrote(&codec_->sync, long(n));
    if (headers >= 3) break;
  }

  // A header that libvorbis refused leaves the info unusable.
  if (codec_->info.channels <= 0 || codec_->info.rate <= 0) return -1;
  // Sample frames that fit the interleaved scratch buffer: two channels get half of
  // kOggScratchSamples each. A result of 0 is refused because Step would then consume nothing and
  // its PCM loop would never end.
  feed_->samples_per_read = kOggScratchSamples / codec_->info.channels;
  if (feed_->samples_per_read <= 0) return -1;
  if (vorbis_synthesis_init(&codec_->dsp, &codec_->info) != 0) return -1;
  dsp_init_ = true;
  if (vorbis_block_init(&codec_->dsp, &codec_->block) != 0) return -1;
  block_init_ = true;
  done_ = false;
  ready_ = true;
  feed_->active = true;
  return 1;
}

// True means decoding is over: the last page was seen, nothing was left to feed, or the decoder is
// not active. Without a complete page in the buffer, a call only feeds more input.
bool OggMemoryDecoder::Step(uint8_t* dst) {
  if (!active()) return true;
  if (ogg_sync_pageout(&codec_->sync, &codec_->page) == 1) {
    ogg_stream_pagein(&codec_->stream, &codec_->page);
    const int channels = codec_->info.channels;
    const int limit = feed_->samples_per_read;
    for (;;) {
      const int p = ogg_stream_packetout(&codec_->stream, &codec_->packet);
      if (p == 0) break;
      if (p < 0) continue;  // a hole
      // A packet the codec refuses is dropped and decoding goes on with the next one.
      if (vorbis_synthesis(&codec_->block, &codec_->packet) == 0)
        vorbis_synthesis_blockin(&codec_->dsp, &codec_->block);
      float** pcm = nullptr;
      int offered;
      while ((offered = vorbis_synthesis_pcmout(&codec_->dsp, &pcm)) > 0) {
        // libvorbis may offer more than the scratch buffer holds. Only the count passed to
        // vorbis_synthesis_read is consumed and the rest is offered again: with a limit of 400, an
        // offer of 1000 is taken as 400, 400 and 200.
        const int count = std::min(offered, limit);
        for (int c = 0; c < channels; ++c) {
          const float* in = pcm[c];
          int16_t* out = scratch_ + c;
          for (int j = 0; j < count; ++j) {
            // Clamping comes before the conversion, since converting a float outside the integer's
            // range is undefined. 0.5 becomes 16383 (truncated from 16383.5), and -1.5 becomes
            // -32768.
            float x = in[j] * 32767.f;
            x = x > 32767.f ? 32767.f : x;
            x = x >= -32768.f ? x : -32768.f;  // also catches NaN
            out[j * channels] = int16_t(int32_t(x));
          }
        }
        const uint32_t bytes = uint32_t(count) * uint32_t(channels) * 2;
        // Samples past the end of the destination are dropped but still consumed, so a full buffer
        // does not stall decoding. With a length of 1000 and 900 already written, 256 new bytes
        // store 100. A null destination still advances the write offset.
        const uint32_t room = dst_length_ > write_offset_ ? dst_length_ - write_offset_ : 0;
        const uint32_t n = std::min(bytes, room);
        if (n && dst) StoreSoundBytes(dst + write_offset_, scratch_, n);
        write_offset_ += n;
        vorbis_synthesis_read(&codec_->dsp, count);
      }
    }
    if (ogg_page_eos(&codec_->page)) done_ = true;
  }
  if (!done_) {
    // Feed the next block: never past the entry's length of steps, nor past the spare bytes.
    const uint64_t limit = uint64_t(src_length_) + kOggSpareBytes;
    // The bgcv decoders add to one shared fed count, which can therefore exceed this entry's
    // length; the inner minimum keeps the subtraction from wrapping. Header blocks are not in that
    // count but did move src_offset_, hence the second bound by position.
    uint32_t n = std::min<uint32_t>(kOggFeedBytes, src_length_ - std::min(feed_->fed, src_length_));
    if (src_offset_ >= limit) n = 0;
    else n = uint32_t(std::min<uint64_t>(n, limit - src_offset_));
    char* buffer = ogg_sync_buffer(&codec_->sync, long(kOggFeedBytes));
    if (!buffer) n = 0;
    if (n) std::memcpy(buffer, src_ + src_offset_, n);
    feed_->fed += n;
    feed_->last_fed = n;
    if (buffer) ogg_sync_wrote(&codec_->sync, long(n));
    src_offset_ += kOggFeedBytes;
    if (n == 0) done_ = true;
  }
  return done_;
}

// Can be called at any time, also twice or after a failed Init, because the flags select what is
// freed. The block goes before the dsp state it refers to, and the info goes last.
void OggMemoryDecoder::Clear() {
  if (stream_init_) ogg_stream_clear(&codec_->stream);
  if (sync_init_) ogg_sync_clear(&codec_->sync);
  if (block_init_) vorbis_block_clear(&codec_->block);
  if (dsp_init_) vorbis_dsp_clear(&codec_->dsp);
  if (comment_init_) vorbis_comment_clear(&codec_->comment);
  if (info_init_) vorbis_info_clear(&codec_->info);
  stream_init_ = sync_init_ = block_init_ = dsp_init_ = comment_init_ = info_init_ = false;
  std::memset(scratch_, 0, sizeof scratch_);
  // Only a decoder that became ready switches the flag off, so the Clear at the start of Init on
  // an idle slot does not disturb another decoder sharing the feed state.
  if (ready_) feed_->active = false;
  ready_ = false;
}

// Decodes the entry just to add up its output, capped at limit: 1000 samples in each of two
// channels count as 4000 bytes. Null or empty input and refused headers give 0.
uint32_t CountOggPcmBytes(const uint8_t* src, uint32_t length, uint32_t limit) {
  if (!src || length == 0) return 0;
  ogg_sync_state sync;
  ogg_stream_state stream;
  vorbis_info info;
  vorbis_comment comment;
  vorbis_dsp_state dsp;
  vorbis_block block;
  ogg_sync_init(&sync);
  vorbis_info_init(&info);
  vorbis_comment_init(&comment);
  bool stream_init = false, dsp_init = false, block_init = false, failed = false;
  int headers = 0;
  uint64_t total = 0;
  // The whole entry goes in at once, so a later pageout result of 0 means the end of the data, not
  // a need for more.
  if (char* buffer = ogg_sync_buffer(&sync, long(length))) {
    std::memcpy(buffer, src, length);
    ogg_sync_wrote(&sync, long(length));
  } else {
    failed = true;
  }
  ogg_page page;
  ogg_packet packet;
  // The limit is tested only between pages, so the total can overshoot within one; the return
  // value is cut back to it.
  while (!failed && total < limit) {
    const int r = ogg_sync_pageout(&sync, &page);
    if (r == 0) break;
    if (r < 0) continue;  // bytes skipped to the next page
    if (!stream_init) {
      ogg_stream_init(&stream, ogg_page_serialno(&page));
      stream_init = true;
    }
    if (ogg_stream_pagein(&stream, &page) < 0) continue;
    for (;;) {
      const int p = ogg_stream_packetout(&stream, &packet);
      if (p == 0) break;
      if (p < 0) continue;  // a hole
      if (headers < 3) {
        // The channel count is checked only once the third header is in; a refused header ends the
        // count before any audio is added.
        if (vorbis_synthesis_headerin(&info, &comment, &packet) < 0 || (++headers == 3 && info.channels <= 0)) {
          failed = true;
          break;
        }
        if (headers == 3) {
          if (vorbis_synthesis_init(&dsp, &info) != 0) {
            failed = true;
            break;
          }
          dsp_init = true;
          vorbis_block_init(&dsp, &block);
          block_init = true;
        }
        continue;
      }
      if (vorbis_synthesis(&block, &packet) == 0) vorbis_synthesis_blockin(&dsp, &block);
      float** pcm = nullptr;
      int n;
      while ((n = vorbis_synthesis_pcmout(&dsp, &pcm)) > 0) {
        total += uint64_t(n) * uint64_t(info.channels) * 2;
        vorbis_synthesis_read(&dsp, n);
      }
    }
  }
  if (block_init) vorbis_block_clear(&block);
  if (dsp_init) vorbis_dsp_clear(&dsp);
  if (stream_init) ogg_stream_clear(&stream);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  ogg_sync_clear(&sync);
  return uint32_t(std::min<uint64_t>(total, limit));
}

namespace {
OggMemoryDecoder g_bgm;
OggMemoryDecoder g_voice;
OggMemoryDecoder g_lines[kSoundLineCount];
OggMemoryDecoder g_se[kSeSlotCount];
// Declared before the decoders that point to it, so it still exists when their destructors call
// Clear.
OggFeedState g_bgcv_feed;
OggMemoryDecoder g_bgcv[kBgcvSlotCount] = {
    OggMemoryDecoder(&g_bgcv_feed), OggMemoryDecoder(&g_bgcv_feed), OggMemoryDecoder(&g_bgcv_feed),
    OggMemoryDecoder(&g_bgcv_feed), OggMemoryDecoder(&g_bgcv_feed)};

bool InRange(int i, int n) { return i >= 0 && i < n; }
}  // namespace

OggMemoryDecoder& BgmDecoder() { return g_bgm; }
OggMemoryDecoder& VoiceDecoder() { return g_voice; }

int InitBgmDecoder(const uint8_t* src, uint32_t src_length, uint32_t dst_length) {
  return g_bgm.Init(src, src_length, dst_length);
}
bool DecodeBgmStep(uint8_t* dst) { return g_bgm.Step(dst); }
void ClearBgmDecoder() { g_bgm.Clear(); }

// An index out of range gives 0 here and true from the step call, so a loop waiting for the end of
// decoding stops at once. The se and bgcv wrappers follow the same rule.
int InitSoundLineDecoder(int line, const uint8_t* src, uint32_t src_length, uint32_t dst_length) {
  return InRange(line, kSoundLineCount) ? g_lines[line].Init(src, src_length, dst_length) : 0;
}
bool DecodeSoundLineStep(int line, uint8_t* dst) {
  return InRange(line, kSoundLineCount) ? g_lines[line].Step(dst) : true;
}
void ClearSoundLineDecoder(int line) {
  if (InRange(line, kSoundLineCount)) g_lines[line].Clear();
}

int InitVoiceDecoder(const uint8_t* src, uint32_t src_length, uint32_t dst_length) {
  return g_voice.Init(src, src_length, dst_length);
}
bool DecodeVoiceStep(uint8_t* dst) { return g_voice.Step(dst); }
void ClearVoiceDecoder() { g_voice.Clear(); }

int InitSeDecoder(int slot, const uint8_t* src, uint32_t src_length, uint32_t dst_length) {
  return InRange(slot, kSeSlotCount) ? g_se[slot].Init(src, src_length, dst_length) : 0;
}
bool DecodeSeStep(int slot, uint8_t* dst) { return InRange(slot, kSeSlotCount) ? g_se[slot].Step(dst) : true; }
void ClearSeDecoder(int slot) {
  if (InRange(slot, kSeSlotCount)) g_se[slot].Clear();
}

int InitBgcvDecoder(int slot, const uint8_t* src, uint32_t src_length, uint32_t dst_length) {
  return InRange(slot, kBgcvSlotCount) ? g_bgcv[slot].Init(src, src_length, dst_length) : 0;
}
bool DecodeBgcvStep(int slot, uint8_t* dst) {
  return InRange(slot, kBgcvSlotCount) ? g_bgcv[slot].Step(dst) : true;
}
void ClearBgcvDecoder(int slot) {
  // An invalid slot must return before the shared flag is touched, or it would switch off the
  // slots in use.
  if (!InRange(slot, kBgcvSlotCount)) return;
  g_bgcv[slot].Clear();
  // The shared flag goes off whichever slot is cleared.
  g_bgcv_feed.active = false;
}
