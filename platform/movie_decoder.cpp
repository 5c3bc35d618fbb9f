/*
 * Decodes a movie from a byte source: the sound in one go when it is opened, the picture one frame
 * at a time. MovieDecoder::Open clones the source so that playback, sound and the length scan read
 * independently, and keeps one clone for Rewind. NextFrame feeds packets to the codec until a
 * frame comes out, then scales it into frame_ as bottom-up BGR rows and sets its time. Open checks
 * that FFmpeg is there before anything calls Ff, which dereferences the table unchecked.
 */
#include "platform/movie_decoder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/ffmpeg_library.h"

namespace {
// FFmpeg once Open has found it.
const FfmpegApi& Ff() { return *Ffmpeg(); }

// Clones share the same bytes but have their own position, which starts at 0.
class MemorySource : public MovieByteSource {
 public:
  explicit MemorySource(std::shared_ptr<const std::vector<uint8_t>> bytes) : bytes_(std::move(bytes)) {}
  int ReadBytes(uint8_t* buffer, int count) override {
    // After a seek past the end `left` is negative; the clamp turns that into a read of 0 bytes,
    // which means the end.
    const int64_t left = int64_t(bytes_->size()) - pos_;
    const int n = int(std::max<int64_t>(0, std::min<int64_t>(count, left)));
    if (n > 0) std::memcpy(buffer, bytes_->data() + pos_, size_t(n));
    pos_ += n;
    return n;
  }
  int64_t SeekBytes(int64_t offset, int whence) override {
    int64_t to = whence == SEEK_SET ? offset : whence == SEEK_CUR ? pos_ + offset : int64_t(bytes_->size()) + offset;
    if (to < 0) return -1;
    pos_ = to;
    return pos_;
  }
  int64_t SizeBytes() override { return int64_t(bytes_->size()); }
  std::unique_ptr<MovieByteSource> CloneSource() override { return std::make_unique<MemorySource>(bytes_); }

 private:
  std::shared_ptr<const std::vector<uint8_t>> bytes_;
  int64_t pos_ = 0;
};

// FFmpeg wants an error code at the end of the data, so 0 bytes become AVERROR_EOF and a negative
// count becomes an I/O error.
int ReadPacket(void* opaque, uint8_t* buf, int size) {
  const int n = static_cast<MovieByteSource*>(opaque)->ReadBytes(buf, size);
  return n > 0 ? n : n == 0 ? AVERROR_EOF : AVERROR(EIO);
}

int64_t SeekSource(void* opaque, int64_t offset, int whence) {
  auto* s = static_cast<MovieByteSource*>(opaque);
  // AVSEEK_SIZE asks for the length without moving. AVSEEK_FORCE is a flag added to whence and
  // must be taken off before the source compares it with SEEK_SET and the others.
  if (whence & AVSEEK_SIZE) return s->SizeBytes();
  return s->SeekBytes(offset, whence & ~AVSEEK_FORCE);
}

// One open container over a byte source.
struct Demuxer {
  // `io` holds a plain pointer to the source, so the source must outlive it. It does: the
  // destructor's body closes format and io before the members are destroyed.
  std::unique_ptr<MovieByteSource> source;
  AVIOContext* io = nullptr;
  AVFormatContext* format = nullptr;

  bool Open(std::unique_ptr<MovieByteSource> src, const std::string& container) {
    source = std::move(src);
    constexpr int kBuffer = 32768;
    auto* buffer = static_cast<uint8_t*>(Ff().av_malloc(kBuffer));
    if (!buffer) return false;
    io = Ff().avio_alloc_context(buffer, kBuffer, 0, source.get(), ReadPacket, nullptr, SeekSource);
    if (!io) {
      // Without an AVIOContext nothing else owns the buffer yet.
      Ff().av_free(buffer);
      return false;
    }
    format = Ff().avformat_alloc_context();
    if (!format) return false;
    format->pb = io;
    // Tells FFmpeg that pb is ours, so closing the format leaves `io` for the destructor to free.
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    const AVInputFormat* forced = container.empty() ? nullptr : Ff().av_find_input_format(container.c_str());
    if (Ff().avformat_open_input(&format, nullptr, forced, nullptr) < 0) {
      format = nullptr;  // freed by the failed open
      return false;
    }
    return Ff().avformat_find_stream_info(format, nullptr) >= 0;
  }
  ~Demuxer() {
    if (format) Ff().avformat_close_input(&format);
    if (io) {
      // FFmpeg may have replaced the buffer it was given, so the one freed is the one `io` holds
      // now.
      Ff().av_freep(&io->buffer);
      Ff().avio_context_free(&io);
    }
  }
};

AVCodecContext* OpenCodec(AVStream* stream) {
  const AVCodec* codec = Ff().avcodec_find_decoder(stream->codecpar->codec_id);
  if (!codec) return nullptr;
  AVCodecContext* c = Ff().avcodec_alloc_context3(codec);
  if (!c) return nullptr;
  // Has to be set before avcodec_open2 to take effect.
  c->thread_count = 1;
  if (Ff().avcodec_parameters_to_context(c, stream->codecpar) < 0 || Ff().avcodec_open2(c, codec, nullptr) < 0) {
    Ff().avcodec_free_context(&c);
    return nullptr;
  }
  return c;
}

// With a time base of 1/90000, a stamp of 45000 is 500 ms.
int64_t ToMs(int64_t ts, AVRational base) { return Ff().av_rescale_q(ts, base, AVRational{1, 1000}); }
}  // namespace

std::unique_ptr<MovieByteSource> MemoryMovieSource(std::shared_ptr<const std::vector<uint8_t>> bytes) {
  return std::make_unique<MemorySource>(std::move(bytes));
}

// The state of one pass through the video. Rewind replaces it whole, which also resets the
// draining flag and the first time stamp. Its destructor's body runs before `demux` is destroyed,
// so the codec is freed while the container is still open.
struct MovieDecoder::Av {
  Demuxer demux;
  AVCodecContext* codec = nullptr;
  SwsContext* sws = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  int64_t first_pts = AV_NOPTS_VALUE;
  bool draining = false;
  bool any_frame = false;
  ~Av() {
    if (sws) Ff().sws_freeContext(sws);
    Ff().av_frame_free(&frame);
    Ff().av_packet_free(&packet);
    Ff().avcodec_free_context(&codec);
  }
};

MovieDecoder::~MovieDecoder() { CloseContext(); }

void MovieDecoder::CloseContext() { av_.reset(); }

// Returns true with video_stream_ at -1 when the container has no video, since a movie of sound
// alone is allowed. A false return can leave av_ half filled; the callers discard it.
bool MovieDecoder::OpenContext(std::unique_ptr<MovieByteSource> source) {
  CloseContext();
  av_ = std::make_unique<Av>();
  if (!av_->demux.Open(std::move(source), container_)) return false;
  AVFormatContext* f = av_->demux.format;
  video_stream_ = Ff().av_find_best_stream(f, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (video_stream_ < 0) {
    video_stream_ = -1;
    return true;
  }
  AVStream* s = f->streams[video_stream_];
  av_->codec = OpenCodec(s);
  av_->frame = Ff().av_frame_alloc();
  av_->packet = Ff().av_packet_alloc();
  if (!av_->codec || !av_->frame || !av_->packet) return false;
  width_ = av_->codec->width;
  height_ = av_->codec->height;
  if (width_ <= 0 || height_ <= 0 || width_ > kMovieMaxSide || height_ > kMovieMaxSide) return false;
  // Only the first open takes the movie's own size; a later one keeps the size already set.
  if (out_width_ == 0) SetOutputSize(width_, height_);
  const AVRational rate = Ff().av_guess_frame_rate(f, s, nullptr);
  // A rate of 30000/1001 gives 1000 * 1001 / 30000, rounded to 33 ms. The floor of 1 keeps time
  // moving at very high rates.
  if (rate.num > 0 && rate.den > 0) frame_step_ms_ = std::max<int64_t>(1, Ff().av_rescale(1000, rate.den, rate.num));
  at_end_ = false;
  return true;
}

// Fills audio_ with interleaved 16-bit stereo at 44100 Hz. Once the container is open, a missing
// stream, codec or converter still returns true: the movie then plays without sound.
bool MovieDecoder::DecodeAudio(std::unique_ptr<MovieByteSource> source) {
  Demuxer d;
  if (!d.Open(std::move(source), container_)) return false;
  const int index = Ff().av_find_best_stream(d.format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  if (index < 0) return true;
  AVCodecContext* c = OpenCodec(d.format->streams[index]);
  if (!c) return true;
  AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  SwrContext* swr = nullptr;
  if (Ff().swr_alloc_set_opts2(&swr, &stereo, AV_SAMPLE_FMT_S16, 44100, &c->ch_layout, c->sample_fmt, c->sample_rate, 0,
                          nullptr) < 0 ||
      Ff().swr_init(swr) < 0) {
    Ff().swr_free(&swr);
    Ff().avcodec_free_context(&c);
    return true;
  }
  AVPacket* p = Ff().av_packet_alloc();
  AVFrame* fr = Ff().av_frame_alloc();
  // Counted in single samples, two for each stereo pair, as audio_.size() is.
  const size_t limit = size_t(kMovieMaxAudioSeconds) * 44100 * 2;
  // Empties the decoder of finished frames. False means that the length limit is reached, which
  // ends the decoding but keeps the sound gathered so far.
  auto take = [&] {
    while (Ff().avcodec_receive_frame(c, fr) == 0) {
      // An upper bound on the samples per channel, including those the converter still holds. The
      // buffer grows by that much and is cut back to what swr_convert really wrote, or to nothing
      // new if it failed.
      const int room = Ff().swr_get_out_samples(swr, fr->nb_samples);
      if (room <= 0) continue;
      const size_t at = audio_.size();
      if (at + size_t(room) * 2 > limit) return false;
      audio_.resize(at + size_t(room) * 2);
      uint8_t* out = reinterpret_cast<uint8_t*>(audio_.data() + at);
      const int got = Ff().swr_convert(swr, &out, room, const_cast<const uint8_t**>(fr->extended_data), fr->nb_samples);
      audio_.resize(at + size_t(std::max(got, 0)) * 2);
    }
    return true;
  };
  bool room = p && fr;
  while (room && Ff().av_read_frame(d.format, p) >= 0) {
    // Taking the frames after each packet keeps room in the decoder for the next one.
    if (p->stream_index == index && Ff().avcodec_send_packet(c, p) >= 0) room = take();
    Ff().av_packet_unref(p);
  }
  if (room) {
    // A null packet marks the end of input, so the decoder gives out the frames it was holding
    // back.
    Ff().avcodec_send_packet(c, nullptr);
    take();
  }
  Ff().av_frame_free(&fr);
  Ff().av_packet_free(&p);
  Ff().swr_free(&swr);
  Ff().avcodec_free_context(&c);
  return true;
}

std::unique_ptr<MovieDecoder> MovieDecoder::Open(std::unique_ptr<MovieByteSource> source,
                                                 const std::string& container) {
  // Also the first use of the libraries: without them no decoder is made and Ff is not reached.
  if (!source || !Ffmpeg()) return nullptr;
  Ff().av_log_set_level(AV_LOG_QUIET);
  std::unique_ptr<MovieDecoder> d(new MovieDecoder());
  d->container_ = container;
  // Both clones are taken before the source itself is moved into OpenContext.
  d->origin_ = source->CloneSource();
  std::unique_ptr<MovieByteSource> audio = source->CloneSource();
  if (!d->origin_ || !audio || !d->OpenContext(std::move(source)) || !d->DecodeAudio(std::move(audio))) {
    std::fprintf(stderr, "movie: the data holds no playable movie\n");
    return nullptr;
  }
  // The length: the last video packet's end, or the sound's.
  int64_t end_ms = int64_t(d->audio_.size() / 2) * 1000 / 44100;
  if (d->HasVideo()) {
    // A container of its own, so that reading to the end does not move the one NextFrame plays
    // from.
    Demuxer scan;
    if (scan.Open(d->origin_->CloneSource(), container)) {
      AVStream* s = scan.format->streams[d->video_stream_];
      AVPacket* p = Ff().av_packet_alloc();
      int64_t first = AV_NOPTS_VALUE, last = AV_NOPTS_VALUE, packets = 0;
      while (p && Ff().av_read_frame(scan.format, p) >= 0) {
        if (p->stream_index == d->video_stream_) {
          ++packets;
          const int64_t t = p->pts != AV_NOPTS_VALUE ? p->pts : p->dts;
          if (t != AV_NOPTS_VALUE) {
            // Packets come in decoding order, which can differ from display order, so the smallest
            // and largest times are kept instead of the first and last seen.
            if (first == AV_NOPTS_VALUE || t < first) first = t;
            if (last == AV_NOPTS_VALUE || t > last) last = t;
          }
        }
        Ff().av_packet_unref(p);
      }
      Ff().av_packet_free(&p);
      // Not every packet carries its time: each packet is a frame at least.
      end_ms = std::max(end_ms, packets * d->frame_step_ms_);
      // The last frame lasts one step beyond its own time: from 0 to 87000 at 1/90000 is 967 ms,
      // and a step of 33 makes it 1000.
      if (first != AV_NOPTS_VALUE)
        end_ms = std::max(end_ms, ToMs(last - first, s->time_base) + d->frame_step_ms_);
    }
  }
  if (!d->HasVideo() && d->audio_.empty()) {
    std::fprintf(stderr, "movie: the data holds no stream\n");
    return nullptr;
  }
  d->duration_ms_ = end_ms;
  return d;
}

// Setting the same size again keeps the current picture. A new size clears frame_ to zeros until
// the next NextFrame and drops the scaler, which was built for the old size.
void MovieDecoder::SetOutputSize(int width, int height) {
  width = std::clamp(width, 1, kMovieMaxSide);
  height = std::clamp(height, 1, kMovieMaxSide);
  if (width == out_width_ && height == out_height_) return;
  out_width_ = width;
  out_height_ = height;
  frame_.assign(size_t(OutputStride()) * out_height_, 0);
  if (av_ && av_->sws) {
    Ff().sws_freeContext(av_->sws);
    av_->sws = nullptr;
  }
}

// Returns false at the end, on a decoding error and without video. Once at_end_ is set it stays
// false until a Rewind succeeds.
bool MovieDecoder::NextFrame() {
  if (!av_ || !HasVideo() || at_end_) return false;
  Av& a = *av_;
  AVStream* s = a.demux.format->streams[video_stream_];
  for (;;) {
    const int r = Ff().avcodec_receive_frame(a.codec, a.frame);
    if (r == 0) break;
    // AVERROR(EAGAIN) asks for more packets. Another code, or this one after the input has ended,
    // finishes the movie.
    if (r != AVERROR(EAGAIN) || a.draining) {
      at_end_ = true;
      return false;
    }
    if (Ff().av_read_frame(a.demux.format, a.packet) < 0) {
      // Out of packets, but the codec may still hold frames: the null packet releases them and the
      // loop goes on collecting.
      a.draining = true;
      Ff().avcodec_send_packet(a.codec, nullptr);
      continue;
    }
    if (a.packet->stream_index == video_stream_) Ff().avcodec_send_packet(a.codec, a.packet);
    Ff().av_packet_unref(a.packet);
  }
  AVFrame* f = a.frame;
  // width_ and height_ are fixed at opening, and the scaler reads height_ rows from the frame, so
  // a frame of another size must not reach it.
  if (f->width != width_ || f->height != height_ || f->format < 0) {
    at_end_ = true;  // a size change inside the stream
    return false;
  }
  const int64_t pts = f->best_effort_timestamp;
  const bool first = !a.any_frame;
  a.any_frame = true;
  if (pts == AV_NOPTS_VALUE) {
    // A frame without a time follows the one before it.
    frame_ms_ = first ? 0 : frame_ms_ + frame_step_ms_;
  } else {
    // Times count from the first stamped frame: with a first stamp of 9000 and a base of 1/90000,
    // stamp 12000 is 33 ms. A frame stamped earlier than the first is held at 0.
    if (a.first_pts == AV_NOPTS_VALUE) a.first_pts = pts;
    frame_ms_ = std::max<int64_t>(0, ToMs(pts - a.first_pts, s->time_base));
  }
  // Gives back the same scaler while sizes and format are unchanged, and builds a new one
  // otherwise.
  a.sws = Ff().sws_getCachedContext(a.sws, width_, height_, AVPixelFormat(f->format), out_width_, out_height_,
                               AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!a.sws) {
    at_end_ = true;
    return false;
  }
  // Bottom-up: the last row first, with a negative stride.
  uint8_t* dst[4] = {frame_.data() + size_t(OutputStride()) * (out_height_ - 1), nullptr, nullptr, nullptr};
  // With a height of 480, source row 0 lands in buffer row 479 and the last source row in buffer
  // row 0.
  int dst_stride[4] = {-OutputStride(), 0, 0, 0};
  Ff().sws_scale(a.sws, f->data, f->linesize, 0, height_, dst, dst_stride);
  Ff().av_frame_unref(f);
  return true;
}

// Starts the video over by opening a fresh clone instead of seeking. The sound in audio_ is left
// alone, and without video there is nothing to do.
bool MovieDecoder::Rewind() {
  if (!origin_ || !HasVideo()) return true;
  const int w = out_width_, h = out_height_;
  if (!OpenContext(origin_->CloneSource())) {
    // Drops whatever the failed open left behind, so NextFrame returns false instead of using it.
    av_.reset();
    at_end_ = true;
    return false;
  }
  SetOutputSize(w, h);
  return true;
}
