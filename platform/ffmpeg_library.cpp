/*
 * Loads the FFmpeg shared libraries at run time and fills a table of function pointers from them.
 * Open runs on the first call to Ffmpeg, and its result, the table or null, is kept, so a failed
 * load is not tried again.
 */
#include "platform/ffmpeg_library.h"

#include <dlfcn.h>

#include <string>

#include "platform/failure_log.h"

namespace {
// Two macros, because # does not expand its argument: VNRT_STR2 alone would give the macro's name
// as text, not its number.
#define VNRT_STR2(x) #x
#define VNRT_STR(x) VNRT_STR2(x)
// The libraries of the FFmpeg the program was built against, by their major versions.
struct Library {
  const char* soname;
  void* handle;
};
Library g_avformat{"libavformat.so." VNRT_STR(LIBAVFORMAT_VERSION_MAJOR), nullptr};
Library g_avcodec{"libavcodec.so." VNRT_STR(LIBAVCODEC_VERSION_MAJOR), nullptr};
Library g_avutil{"libavutil.so." VNRT_STR(LIBAVUTIL_VERSION_MAJOR), nullptr};
Library g_swscale{"libswscale.so." VNRT_STR(LIBSWSCALE_VERSION_MAJOR), nullptr};
Library g_swresample{"libswresample.so." VNRT_STR(LIBSWRESAMPLE_VERSION_MAJOR), nullptr};

const FfmpegApi* Open() {
  static FfmpegApi api;
  for (Library* l : {&g_avutil, &g_swresample, &g_swscale, &g_avcodec, &g_avformat}) {
    // RTLD_NOW makes an unresolved symbol fail here, where it can be reported, instead of in the
    // middle of a movie.
    l->handle = dlopen(l->soname, RTLD_NOW | RTLD_LOCAL);
    if (!l->handle) {
      const char* why = dlerror();
      ReportFailure("movie", std::string("FFmpeg cannot be opened: ") + (why ? why : l->soname));
      return nullptr;
    }
  }
#define VNRT_FFMPEG_LOOK_UP(library, name)                                                   \
  api.name = reinterpret_cast<decltype(api.name)>(dlsym(g_##library.handle, #name));        \
  if (!api.name) {                                                                           \
    ReportFailure("movie", std::string("FFmpeg lacks ") + #name + " in " + g_##library.soname); \
    return nullptr;                                                                          \
  }
  VNRT_FFMPEG_FUNCTIONS(VNRT_FFMPEG_LOOK_UP)
#undef VNRT_FFMPEG_LOOK_UP
  return &api;
}
}  // namespace

const FfmpegApi* Ffmpeg() {
  static const FfmpegApi* api = Open();
  return api;
}
