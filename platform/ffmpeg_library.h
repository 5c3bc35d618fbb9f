// FFmpeg's libraries, opened on the first movie: they bring well over a hundred shared
// libraries with them, which a start that plays no movie does not load.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

// (library, function) of every FFmpeg function the decoder calls.
#define VNRT_FFMPEG_FUNCTIONS(X)                                                                              \
  X(avformat, avformat_alloc_context)                                                                         \
  X(avformat, avformat_open_input)                                                                            \
  X(avformat, avformat_find_stream_info)                                                                      \
  X(avformat, avformat_close_input)                                                                           \
  X(avformat, av_find_input_format)                                                                           \
  X(avformat, av_find_best_stream)                                                                            \
  X(avformat, av_read_frame)                                                                                  \
  X(avformat, av_guess_frame_rate)                                                                            \
  X(avformat, avio_alloc_context)                                                                             \
  X(avformat, avio_context_free)                                                                              \
  X(avcodec, avcodec_find_decoder)                                                                            \
  X(avcodec, avcodec_alloc_context3)                                                                          \
  X(avcodec, avcodec_parameters_to_context)                                                                   \
  X(avcodec, avcodec_open2)                                                                                   \
  X(avcodec, avcodec_free_context)                                                                            \
  X(avcodec, avcodec_send_packet)                                                                             \
  X(avcodec, avcodec_receive_frame)                                                                           \
  X(avcodec, av_packet_alloc)                                                                                 \
  X(avcodec, av_packet_free)                                                                                  \
  X(avcodec, av_packet_unref)                                                                                 \
  X(avutil, av_frame_alloc)                                                                                   \
  X(avutil, av_frame_free)                                                                                    \
  X(avutil, av_frame_unref)                                                                                   \
  X(avutil, av_malloc)                                                                                        \
  X(avutil, av_free)                                                                                          \
  X(avutil, av_freep)                                                                                         \
  X(avutil, av_rescale)                                                                                       \
  X(avutil, av_rescale_q)                                                                                     \
  X(avutil, av_log_set_level)                                                                                 \
  X(swscale, sws_getCachedContext)                                                                            \
  X(swscale, sws_scale)                                                                                       \
  X(swscale, sws_freeContext)                                                                                 \
  X(swresample, swr_alloc_set_opts2)                                                                          \
  X(swresample, swr_init)                                                                                     \
  X(swresample, swr_convert)                                                                                  \
  X(swresample, swr_get_out_samples)                                                                          \
  X(swresample, swr_free)

// A table with one pointer for each entry of the function list, named like the function it stands
// for, so a call reads api.av_free(p). Open returns the table after the lookup of the whole list
// has succeeded, so a caller that holds a non-null table need not test single pointers. The null
// defaults matter only while Open is still filling it.
struct FfmpegApi {
// Takes a pointer's type from FFmpeg's own declaration. The operand of decltype is not evaluated,
// so naming the function here makes no reference the linker would have to resolve. The :: is
// needed because the member has the same name as the global function. For example X(avutil,
// av_free) becomes a member av_free of type void (*)(void*), set to null. The library argument
// goes unused here; the lookup in Open needs it to pick the handle.
#define VNRT_FFMPEG_POINTER(library, name) decltype(&::name) name = nullptr;
  // The same list declares the members here and drives the dlsym calls in Open, so an entry added
  // to the list gets both its pointer and its lookup, and a pointer cannot be declared without
  // being looked up. An entry must name the library that holds the function, since Open searches
  // by that library's handle. A function absent from the list is not in the table, and one that
  // cannot be found makes the whole table unavailable.
  VNRT_FFMPEG_FUNCTIONS(VNRT_FFMPEG_POINTER)
#undef VNRT_FFMPEG_POINTER
};

// The functions, opened once; null (after one failure line) when a library or a function
// of the list is missing.
const FfmpegApi* Ffmpeg();
