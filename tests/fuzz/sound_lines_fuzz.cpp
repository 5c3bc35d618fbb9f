// The sound lines and the background sounds on a file of the input: the Ogg and raw-PCM
// line files, a background-voice archive, and data04.odn with Snd\data00.odn behind the
// channel commands; each played for a moment on the manual mixer and stopped.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "media/background_sounds.h"
#include "media/sound_device.h"
#include "media/sound_lines.h"
#include "platform/audio.h"
#include "tests/fuzz/fuzz_util.h"

namespace {
void Mix() {
  static std::vector<int16_t> out(2 * 4096);
  MixAudio(out.data(), 4096);
}

void CheckLine(int line, size_t file_size) {
  const SoundBufferRef b = SoundLineBuffer(line);
  // A raw line holds at most its file's bytes.
  if (b && SoundLines[line].Kind != 0 && b->Size() > file_size) std::abort();
}
}  // namespace

// Input: the channel, two entries, a line or slot and a one-shot byte, then the file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    FuzzFolder();
    SetAudioOutput(AudioOutput::Manual);
    return CreateSoundDevice();
  }();
  if (!ready || size < 5) return 0;
  const int channel = data[0] % 4;
  const int32_t e0 = data[1] % 8, e1 = data[2] % 8;
  const int line = data[3] % kSoundLineCount;
  const int32_t one_shot = data[4] & 1;
  const uint8_t* file = data + 5;
  const size_t n = size - 5;
  switch (channel) {
    case 0:
    case 1: {
      const bool ogg = channel == 0;
      WriteFuzzFile(ogg ? "snd/line.odn" : "line.pcm", file, n);
      InitializeSoundLines();
      SetSoundLineSample(e0, one_shot, line, 0, ogg ? "line.odn" : "line.pcm", ogg ? 0 : 1);
      SetSoundLineSample(e1, one_shot, line, 1, ogg ? "line.odn" : "line.pcm", ogg ? 0 : 1);
      StartSoundLine(line);
      CheckLine(line, n);
      for (int i = 0; i < 3; ++i) {
        Mix();
        PollSoundLines();
        CheckLine(line, n);
      }
      PauseSoundLines(false);
      PauseSoundLines(true);
      StopSoundLine(line);
      break;
    }
    case 2:
      WriteFuzzFile("snd/bgcv.odn", file, n);
      LoadBgcvFromFile("snd\\bgcv.odn", e0, line);
      PlayBackgroundSound(line, 1);
      Mix();
      BackgroundSoundCommand(0, kBgsStopVoice, line);
      break;
    default:
      WriteFuzzFile("data04.odn", file, n);
      WriteFuzzFile("snd/data00.odn", file, n);  // found as Snd\data00.odn
      BackgroundSoundCommand(e0, kBgsLoadEffect, line);
      BackgroundSoundCommand(e1, kBgsLoadVoice, line);
      BackgroundSoundCommand(e0, kBgsLoadVoiceSample, 0);
      PlayBackgroundSound(line, 0);
      BackgroundSoundCommand(0, kBgsPlayVoiceSample, 0);
      Mix();
      WaitSoundDecoding();
      BackgroundSoundCommand(0, kBgsStopEffects, 0);
      break;
  }
  ReleaseBackgroundSounds();
  return 0;
}
