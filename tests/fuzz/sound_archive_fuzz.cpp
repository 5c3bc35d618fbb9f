// The sound and PCM archives, and the Ogg decoder of each family on the entry read, into
// a destination of exactly the size the decoder is given.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "media/ogg_decoder.h"
#include "media/sound_archive.h"
#include "platform/audio.h"

namespace {
// Runs one family's decoder to its end (a bounded number of steps).
template <class Init, class Step, class Clear>
void Decode(const SoundArchiveEntry& e, uint32_t dst_length, Init init, Step step, Clear clear) {
  std::vector<uint8_t> dst(dst_length);
  uint8_t* d = dst.empty() ? nullptr : dst.data();
  if (init(e.block.data(), e.length, dst_length) == 1) {
    for (int i = 0; i < 100000 && !step(d); ++i) {
    }
  }
  clear();
}
}  // namespace

// Input: the family, the entry, then the archive's bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  std::vector<uint8_t> file(data + 2, data + size);
  const int family = data[0] % 6;
  const int entry = data[1] % 16;
  FILE* f = file.empty() ? nullptr : fmemopen(file.data(), file.size(), "rb");
  if (!f) return 0;
  if (family == 5) {
    PcmArchiveEntry p;
    if (ReadPcmArchiveEntry(f, entry, 1 + (data[1] >> 4) % 3, 1 << 22, &p) &&
        p.block.size() != size_t(p.length) * (1 + (data[1] >> 4) % 3) + 24)
      std::abort();
    std::fclose(f);
    return 0;
  }
  SoundArchiveEntry e;
  const bool read = ReadSoundArchiveEntry(f, entry, &e);
  std::fclose(f);
  if (!read) return 0;
  if (e.block.size() != size_t(e.length) + kOggSpareBytes) std::abort();
  // A size past the plain bound is what the stream really decodes to, or one that no
  // sound buffer takes.
  if (e.pcm_size > MaxPcmSizeOf(e.length) && e.pcm_size <= kSoundBufferMaxBytes &&
      e.pcm_size > DecodedPcmSize(e.block.data(), e.length, e.pcm_size))
    std::abort();
  const uint32_t dst_length = e.pcm_size < (1u << 21) ? e.pcm_size : (1u << 21);
  switch (family) {
    case 0: Decode(e, dst_length, InitBgmDecoder, DecodeBgmStep, ClearBgmDecoder); break;
    case 1: Decode(e, dst_length, InitVoiceDecoder, DecodeVoiceStep, ClearVoiceDecoder); break;
    case 2:
      Decode(
          e, dst_length, [](const uint8_t* s, uint32_t l, uint32_t d) { return InitSeDecoder(2, s, l, d); },
          [](uint8_t* d) { return DecodeSeStep(2, d); }, [] { ClearSeDecoder(2); });
      break;
    case 3:
      Decode(
          e, dst_length, [](const uint8_t* s, uint32_t l, uint32_t d) { return InitSoundLineDecoder(1, s, l, d); },
          [](uint8_t* d) { return DecodeSoundLineStep(1, d); }, [] { ClearSoundLineDecoder(1); });
      break;
    default:
      Decode(
          e, dst_length, [](const uint8_t* s, uint32_t l, uint32_t d) { return InitBgcvDecoder(3, s, l, d); },
          [](uint8_t* d) { return DecodeBgcvStep(3, d); }, [] { ClearBgcvDecoder(3); });
  }
  return 0;
}
