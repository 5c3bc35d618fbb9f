/*
 * Encodes RGBA frames, and 16-bit stereo sound if given, into an MPEG or ASF movie held wholly in
 * memory. EncodeMovie opens the encoders, writes the header, sends all the video and then all the
 * sound, and closes with the trailer; FFmpeg's muxer orders the packets by time. An Encoder owns
 * the FFmpeg objects that last for the whole run, and its Sink collects the muxer's bytes through
 * two callbacks. A failure returns an empty vector and, if `why` is not null, a reason.
 */
#include "tools/pack/movie_encode.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace {
// A file in memory. `pos` may lie before the end, as when a muxer goes back to complete its
// header, or past it.
struct Sink {
  std::vector<uint8_t> bytes;
  int64_t pos = 0;
};
// Overwrites at `pos` and grows only as needed: 20 bytes at position 90 of 100 make 110.
int WriteSink(void* opaque, uint8_t* buf, int size) {
  auto* s = static_cast<Sink*>(opaque);
  if (size_t(s->pos) + size_t(size) > s->bytes.size()) s->bytes.resize(size_t(s->pos) + size_t(size));
  std::memcpy(s->bytes.data() + s->pos, buf, size_t(size));
  s->pos += size;
  return size;
}
int64_t SeekSink(void* opaque, int64_t offset, int whence) {
  auto* s = static_cast<Sink*>(opaque);
  // A question about the size, not a move, so `pos` stays.
  if (whence & AVSEEK_SIZE) return int64_t(s->bytes.size());
  whence &= ~AVSEEK_FORCE;
  // A target past the end is allowed; the next write fills the gap with zeros.
  const int64_t to = whence == SEEK_SET ? offset : whence == SEEK_CUR ? s->pos + offset : int64_t(s->bytes.size()) + offset;
  if (to < 0) return -1;
  s->pos = to;
  return to;
}

// Frees everything on each return path of EncodeMovie. The streams belong to `format` and go with
// it.
struct Encoder {
  AVFormatContext* format = nullptr;
  AVIOContext* io = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  AVStream* vs = nullptr;
  AVStream* as = nullptr;
  AVPacket* packet = av_packet_alloc();
  Sink sink;
  ~Encoder() {
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    av_packet_free(&packet);
    if (format) avformat_free_context(format);
    if (io) {
      // The buffer is freed through `io`, since FFmpeg may have replaced the one first passed in.
      // Freeing the format does not release a custom `io`.
      av_freep(&io->buffer);
      avio_context_free(&io);
    }
  }
  // Hands every finished packet to the muxer. It is called after each frame sent, and again after
  // the null frame that ends a stream.
  bool Drain(AVCodecContext* c, AVStream* s) {
    int r;
    while ((r = avcodec_receive_packet(c, packet)) == 0) {
      // The encoder counts in its own units, and writing the header may have changed the stream's.
      av_packet_rescale_ts(packet, c->time_base, s->time_base);
      packet->stream_index = s->index;
      if (av_interleaved_write_frame(format, packet) < 0) return false;
    }
    // Wanting more input and having reached the end are the two normal ways to stop.
    return r == AVERROR(EAGAIN) || r == AVERROR_EOF;
  }
};
}  // namespace

std::vector<uint8_t> EncodeMovie(const MovieSources& src, const std::string& container, std::string* why) {
  auto fail = [&](const char* reason) {
    if (why) *why = reason;
    return std::vector<uint8_t>();
  };
  const bool asf = container == "asf";
  if (!asf && container != "mpeg") return fail("the container must be mpeg or asf");
  // YUV 4:2:0 stores colour at half size in both directions.
  if (src.width <= 0 || src.height <= 0 || src.width % 2 || src.height % 2) return fail("the size must be even");
  if (src.rgba.empty()) return fail("no frames");
  av_log_set_level(AV_LOG_QUIET);
  Encoder e;
  if (!e.packet || avformat_alloc_output_context2(&e.format, nullptr, container.c_str(), nullptr) < 0)
    return fail("no muxer");
  const AVCodec* vc = avcodec_find_encoder(asf ? AV_CODEC_ID_WMV2 : AV_CODEC_ID_MPEG1VIDEO);
  const AVCodec* ac = avcodec_find_encoder(asf ? AV_CODEC_ID_WMAV2 : AV_CODEC_ID_MP2);
  if (!vc || !ac) return fail("no encoder");
  e.video = avcodec_alloc_context3(vc);
  e.video->width = src.width;
  e.video->height = src.height;
  e.video->pix_fmt = AV_PIX_FMT_YUV420P;
  // One tick is one frame, so a frame's index serves as its timestamp.
  e.video->time_base = AVRational{1, src.rate};
  e.video->framerate = AVRational{src.rate, 1};
  e.video->gop_size = 12;
  e.video->max_b_frames = 0;
  // Two bits a pixel: 640 x 480 at 10 frames a second gives 6144000.
  e.video->bit_rate = int64_t(src.width) * src.height * src.rate * 2;
  e.video->qmax = 4;
  // Rates other than the standard ones (10 a second, say) take FFmpeg's own rate codes.
  e.video->strict_std_compliance = FF_COMPLIANCE_UNOFFICIAL;
  // Has to be set before the encoder is opened, which is when it puts its headers where the muxer
  // looks for them.
  if (e.format->oformat->flags & AVFMT_GLOBALHEADER) e.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(e.video, vc, nullptr) < 0) return fail("the video encoder refuses the size or rate");
  e.vs = avformat_new_stream(e.format, nullptr);
  // Copied after opening, because only then are the encoder's parameters complete.
  avcodec_parameters_from_context(e.vs->codecpar, e.video);
  e.vs->time_base = e.video->time_base;
  const bool sound = !src.stereo.empty();
  if (sound) {
    e.audio = avcodec_alloc_context3(ac);
    e.audio->sample_rate = 44100;
    // Takes the first sample format the encoder lists; the resampler below converts to it.
    e.audio->sample_fmt = ac->sample_fmts ? ac->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    av_channel_layout_copy(&e.audio->ch_layout, &stereo);
    e.audio->bit_rate = 128000;
    e.audio->time_base = AVRational{1, 44100};
    if (e.format->oformat->flags & AVFMT_GLOBALHEADER) e.audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(e.audio, ac, nullptr) < 0) return fail("the audio encoder refuses");
    e.as = avformat_new_stream(e.format, nullptr);
    avcodec_parameters_from_context(e.as->codecpar, e.audio);
    e.as->time_base = e.audio->time_base;
  }
  constexpr int kBuffer = 32768;
  auto* buffer = static_cast<uint8_t*>(av_malloc(kBuffer));
  // Opened for writing, so there is no read callback. It keeps a pointer to `e.sink`, which must
  // therefore not move.
  e.io = avio_alloc_context(buffer, kBuffer, 1, &e.sink, nullptr, WriteSink, SeekSink);
  e.format->pb = e.io;
  e.format->flags |= AVFMT_FLAG_CUSTOM_IO;
  if (avformat_write_header(e.format, nullptr) < 0) return fail("the muxer refuses the streams");

  SwsContext* sws = sws_getContext(src.width, src.height, AV_PIX_FMT_RGBA, src.width, src.height, AV_PIX_FMT_YUV420P,
                                   SWS_BILINEAR, nullptr, nullptr, nullptr);
  AVFrame* f = av_frame_alloc();
  f->format = AV_PIX_FMT_YUV420P;
  f->width = src.width;
  f->height = src.height;
  bool ok = sws && av_frame_get_buffer(f, 0) >= 0;
  for (size_t i = 0; ok && i < src.rgba.size(); ++i) {
    // sws_scale trusts the stride and height, so a shorter frame would be read past its end.
    if (src.rgba[i].size() != size_t(src.width) * src.height * 4) {
      ok = false;
      break;
    }
    // The encoder may still hold the previous picture's buffer; this gives the frame a buffer of
    // its own before it is overwritten.
    av_frame_make_writable(f);
    const uint8_t* in[1] = {src.rgba[i].data()};
    const int in_stride[1] = {src.width * 4};
    sws_scale(sws, in, in_stride, 0, src.height, f->data, f->linesize);
    f->pts = int64_t(i);
    ok = avcodec_send_frame(e.video, f) >= 0 && e.Drain(e.video, e.vs);
  }
  // A null frame makes the encoder give out the packets it holds back.
  ok = ok && avcodec_send_frame(e.video, nullptr) >= 0 && e.Drain(e.video, e.vs);
  av_frame_free(&f);
  sws_freeContext(sws);
  if (ok && sound) {
    SwrContext* swr = nullptr;
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    ok = swr_alloc_set_opts2(&swr, &e.audio->ch_layout, e.audio->sample_fmt, 44100, &stereo, AV_SAMPLE_FMT_S16,
                             44100, 0, nullptr) >= 0 &&
         swr_init(swr) >= 0;
    // 1152 samples serve when the encoder names no fixed block size.
    const int n = e.audio->frame_size > 0 ? e.audio->frame_size : 1152;
    const size_t total = src.stereo.size() / 2;
    AVFrame* a = av_frame_alloc();
    for (size_t at = 0; ok && at < total; at += size_t(n)) {
      a->nb_samples = n;
      a->format = e.audio->sample_fmt;
      a->sample_rate = 44100;
      av_channel_layout_copy(&a->ch_layout, &e.audio->ch_layout);
      if (av_frame_get_buffer(a, 0) < 0) {
        ok = false;
        break;
      }
      // The last block is filled with silence.
      std::vector<int16_t> block(size_t(n) * 2, 0);
      // With 44100 samples in blocks of 1152, the last block takes 324 and keeps 828 of silence.
      const size_t take = std::min(size_t(n), total - at);
      std::memcpy(block.data(), src.stereo.data() + at * 2, take * 4);
      const uint8_t* in[1] = {reinterpret_cast<const uint8_t*>(block.data())};
      // Both rates are 44100, so n samples in give n out and only the format changes.
      swr_convert(swr, a->data, n, in, n);
      a->pts = int64_t(at);
      ok = avcodec_send_frame(e.audio, a) >= 0 && e.Drain(e.audio, e.as);
      // Also clears the frame's fields, which is why each round sets them again.
      av_frame_unref(a);
    }
    av_frame_free(&a);
    swr_free(&swr);
    ok = ok && avcodec_send_frame(e.audio, nullptr) >= 0 && e.Drain(e.audio, e.as);
  }
  if (!ok || av_write_trailer(e.format) < 0) return fail("encoding failed");
  // Pushes what is left in the I/O buffer into the sink before its bytes are moved out.
  avio_flush(e.io);
  return std::move(e.sink.bytes);
}
