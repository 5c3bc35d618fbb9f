// The movie archive reader on a fuzzed archive, then the entry opened as a movie and a
// few frames decoded.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "media/movie_archive.h"
#include "platform/movie_decoder.h"

// Input: the entry, the container (0 mpeg, 1 asf, else probed), then the archive's bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  auto entry = std::make_shared<std::vector<uint8_t>>();
  if (!ReadMovieArchiveEntry(data + 2, size - 2, data[0] % 8, entry.get())) return 0;
  const char* container = data[1] == 0 ? "mpeg" : data[1] == 1 ? "asf" : "";
  if (auto d = MovieDecoder::Open(MemoryMovieSource(entry), container)) {
    d->SetOutputSize(64, 48);
    for (int i = 0; i < 4 && d->NextFrame(); ++i) {
    }
    d->Rewind();
    d->NextFrame();
  }
  return 0;
}
