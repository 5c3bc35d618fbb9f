/*
 * Turns archive entries into sound buffers and controls their playback. A typical Ogg load reads
 * the entry, creates a buffer and decodes the first step on the calling thread; for music, voice
 * and effects a background thread then decodes the rest, while sound lines are finished before the
 * loader returns. The threads watch a run flag, one for music and one shared by voice and effects.
 * A channel's thread must be joined before its decoder is cleared or set up again.
 */
#include "media/sound_device.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "core/game_state.h"
#include "core/settings.h"
#include "media/background_sounds.h"
#include "media/ogg_decoder.h"
#include "media/sound_archive.h"
#include "platform/clock.h"
#include "platform/failure_log.h"
#include "platform/files.h"
#include "platform/text.h"
#include "platform/window.h"
#include "scene/message_sound.h"
#include "state/sound_state.h"

namespace {
using Block = std::shared_ptr<std::vector<uint8_t>>;

// The thread sets ended as its work finishes, so EndDecodeThread can poll for it; joinable() stays
// true until the join and cannot tell.
struct DecodeThread {
  std::thread thread;
  std::shared_ptr<std::atomic<bool>> ended;
};

DecodeThread g_bgm_thread;
DecodeThread g_voice_thread;
DecodeThread g_se_threads[kSeSlotCount];
// The effect slots keep their compressed block until their next load.
Block g_se_blocks[kSeSlotCount];
Block g_bgm_block;
Block g_voice_block;
// The rotating effect buffer that the next effect goes to.
int32_t g_rotation = 0;

const char kEffectArchive[] = "data04.odn";
const char kMusicArchive[] = "data05.odn";

// Ends a decoding thread: with a run flag, clears it until the thread has ended, then
// sets it back; without one, only waits.
void EndDecodeThread(DecodeThread& t, std::atomic<uint8_t>* flag) {
  if (!t.thread.joinable()) return;
  if (flag)
    while (!t.ended->load()) {
      // Stored again on each pass, because another thread sharing the flag writes 1 as it ends,
      // which would undo a single store.
      flag->store(0);
      std::this_thread::yield();
    }
  // A finished thread still has to be joined: assigning to or destroying a joinable std::thread
  // ends the program.
  t.thread.join();
  t.ended.reset();
  if (flag) flag->store(1);
}

// Runs the remaining steps on a thread. The thread holds the buffer and the block alive
// until it ends; every way out clears the decoder.
void StartDecodeThread(DecodeThread& t, SoundBufferRef buffer, Block block, std::function<bool(uint8_t*)> step,
                       std::function<void()> clear, std::atomic<uint8_t>* flag) {
  t.ended = std::make_shared<std::atomic<bool>>(false);
  HoldAudioRender();
  t.thread = std::thread([buffer = std::move(buffer), block = std::move(block), step = std::move(step),
                          clear = std::move(clear), flag, ended = t.ended]() mutable {
    if (buffer) {
      // The decoder keeps the write offset, so these steps go on after the caller's first one
      // although dst is the buffer's start again.
      uint8_t* dst = buffer->Lock(nullptr);
      while (flag->load() && !step(dst)) {
      }
      buffer->Unlock();
    }
    // The decoder points into the block, so it is cleared before the block can be freed.
    clear();
    block.reset();
    buffer.reset();
    flag->store(1);
    ended->store(true);
    ReleaseAudioRender();
  });
}

// The buffer size of a mono Ogg sound: its PCM size and 16 bytes; 0 when too large.
uint32_t MonoOggBufferBytes(uint32_t pcm_size) {
  // Added in 64 bits: a size of 0xFFFFFFF8 would wrap to 8 in 32 bits and pass the limit.
  const uint64_t n = uint64_t(pcm_size) + 16;
  return n > kSoundBufferMaxBytes ? 0 : uint32_t(n);
}

// Counts whole seconds and adds one: 200000 bytes give 200000 / 88200 = 2, so the wait ends 3000
// ms from now, and anything under 88200 bytes gives 1000 ms.
void SetAutoWaitEnd(uint32_t pcm_size) {
  if (AutoFlag && AutoWaitVoice) SoundSettings.AutoWaitEnd = NowMs() + (pcm_size / 88200) * 1000 + 1000;
}

// Takes over the file and closes it whatever the result; a null file just gives false.
bool ReadEntry(FILE* file, int32_t entry, SoundArchiveEntry* e) {
  FileCloser closer{file};
  return ReadSoundArchiveEntry(file, entry, e);
}

int32_t EffectVolume() { return EffectVolumeOf(SoundSettings.EffectLevel); }

bool ValidSlot(int slot) { return slot >= 0 && slot < kSeSlotCount; }

void EndVoiceDecoding() {
  EndDecodeThread(g_voice_thread, &SoundRunFlag);
  g_voice_block.reset();
}

// Clearing SoundRunFlag here would also cut off the voice thread, which watches the same flag, so
// this waits until the old effect has been decoded.
void EndSeSlotDecoding(int slot) {
  EndDecodeThread(g_se_threads[slot], nullptr);
  g_se_blocks[slot].reset();
}
}  // namespace

int32_t GetSeRotationIndex() { return g_rotation; }
void ResetSeRotation() { g_rotation = 0; }
void AdvanceSeRotation() { g_rotation = (g_rotation + 1) % 4; }

int32_t PanFromVoiceArgument(int32_t argument) {
  if (argument == 0) return 0;
  return argument == 1 ? kPanLeft : kPanRight;
}

FILE* OpenChannelSoundFile(const std::string& path_sjis, const char* channel) {
  FILE* f = OpenFile(path_sjis, "rb");
  if (!f) ReportFailure(Cp932ToUtf8(path_sjis), std::string("does not open: the ") + channel + " stays silent");
  return f;
}

void ReleaseSoundBuffer(SoundBufferRef& buffer) {
  if (buffer) buffer->Stop();
  buffer.reset();
}

bool CreateSoundDevice() {
  OpenAudioOutput();
  ResetSeRotation();
  for (auto& b : RotatingSeBuffers) b.reset();
  MenuSeBuffer.reset();
  const int entries[3] = {7, 9, 4};
  const int slots[3] = {3, 4, 2};
  if (!FileExists(kEffectArchive)) return true;
  for (int i = 0; i < 3; ++i)
    SystemSeBuffers[i] = CreateSeBuffer(entries[i], OpenFile(kEffectArchive, "rb"), 0, SystemSeBuffers[i], slots[i]);
  return true;
}

void ShutdownSound() {
  EndVoiceDecoding();
  // Unlike a slot reload, this clears the run flag, so shutdown does not wait for whole effects to
  // decode. The threads end before the buffers and decoders they use are released.
  for (int s = 0; s < kSeSlotCount; ++s) EndDecodeThread(g_se_threads[s], &SoundRunFlag);
  StopBgmPlayback();
  ReleaseSoundBuffer(VoiceBuffer);
  VoiceBufferOrigin = {};
  for (auto& b : RotatingSeBuffers) ReleaseSoundBuffer(b);
  ReleaseSoundBuffer(MenuSeBuffer);
  ReleaseSoundBuffer(SelectSeBuffer);
  for (auto& b : SystemSeBuffers) ReleaseSoundBuffer(b);
  for (auto& b : CustomMenuSeBuffers) ReleaseSoundBuffer(b);
  ReleaseBackgroundSounds();
  for (int s = 0; s < kSeSlotCount; ++s) {
    ClearSeDecoder(s);
    g_se_blocks[s].reset();
  }
  ClearVoiceDecoder();
  CloseAudioOutput();
}

void WaitSoundDecoding() {
  EndDecodeThread(g_bgm_thread, nullptr);
  EndDecodeThread(g_voice_thread, nullptr);
  for (auto& t : g_se_threads) EndDecodeThread(t, nullptr);
}

void StopBgmPlayback() {
  EndDecodeThread(g_bgm_thread, &BgmRunFlag);
  g_bgm_block.reset();
  ReleaseSoundBuffer(BgmBuffer);
  ClearBgmDecoder();
}

void PlayBgm(int32_t entry, int32_t volume) {
  StopBgmPlayback();
  SoundArchiveEntry e;
  if (!ReadEntry(OpenFile(kMusicArchive, "rb"), entry, &e)) return;
  g_bgm_block = std::make_shared<std::vector<uint8_t>>(std::move(e.block));
  BgmBuffer = CreateSoundBuffer(2, e.pcm_size);
  if (!BgmBuffer) {
    g_bgm_block.reset();
    return;
  }
  bool volume_ok = BgmBuffer->SetVolume(volume);
  // The result needs no check here: after a failed header phase the instance is inactive, its step
  // returns true at once, and no thread is started.
  InitBgmDecoder(g_bgm_block->data(), e.length, BgmBuffer->Size());
  volume_ok = BgmBuffer->SetVolume(volume) && volume_ok;
  uint8_t* dst = BgmBuffer->Lock(nullptr);
  const bool done = DecodeBgmStep(dst);
  BgmBuffer->Unlock();
  if (!done) {
    StartDecodeThread(g_bgm_thread, BgmBuffer, g_bgm_block, DecodeBgmStep, ClearBgmDecoder, &BgmRunFlag);
    // The thread owns the block from here and frees it as it ends.
    g_bgm_block.reset();
  } else {
    ClearBgmDecoder();
    g_bgm_block.reset();
  }
  if (!volume_ok) return;
  // Music that is switched off still runs, muted, so a later volume change is enough to make it
  // heard.
  BgmBuffer->SetVolume(SoundSettings.MusicOn ? volume : kVolumeOff);
  BgmBuffer->Play(true);
}

void PlayVoice(int32_t entry, FILE* file, int32_t volume) {
  if (VoiceBuffer) {
    EndVoiceDecoding();
    ReleaseSoundBuffer(VoiceBuffer);
    VoiceBufferOrigin = {};
  } else {
    EndVoiceDecoding();
  }
  ClearVoiceDecoder();
  SoundArchiveEntry e;
  if (!ReadEntry(file, entry, &e)) return;
  const uint32_t bytes = MonoOggBufferBytes(e.pcm_size);
  VoiceBuffer = bytes ? CreateSoundBuffer(1, bytes) : nullptr;
  if (!VoiceBuffer) return;
  g_voice_block = std::make_shared<std::vector<uint8_t>>(std::move(e.block));
  bool volume_ok = VoiceBuffer->SetVolume(volume);
  VoiceBuffer->SetPan(PanFromVoiceArgument(CurrentMessageVoiceArgument()));
  InitVoiceDecoder(g_voice_block->data(), e.length, VoiceBuffer->Size());
  volume_ok = VoiceBuffer->SetVolume(volume) && volume_ok;
  uint8_t* dst = VoiceBuffer->Lock(nullptr);
  const bool done = DecodeVoiceStep(dst);
  VoiceBuffer->Unlock();
  if (!done) {
    StartDecodeThread(g_voice_thread, VoiceBuffer, g_voice_block, DecodeVoiceStep, ClearVoiceDecoder, &SoundRunFlag);
    g_voice_block.reset();
  } else {
    ClearVoiceDecoder();
    g_voice_block.reset();
  }
  if (!volume_ok) return;
  SetAutoWaitEnd(e.pcm_size);
  VoiceBuffer->Play(false);
}

SoundBufferRef CreateSeBuffer(int32_t entry, FILE* file, int32_t volume, SoundBufferRef old_buffer, int slot) {
  if (!ValidSlot(slot)) {
    // ReadEntry is not reached on this path, so the file is closed here; the other returns leave
    // that to ReadEntry.
    if (file) std::fclose(file);
    ReleaseSoundBuffer(old_buffer);
    return nullptr;
  }
  EndSeSlotDecoding(slot);
  ClearSeDecoder(slot);
  SoundArchiveEntry e;
  const bool read = ReadEntry(file, entry, &e);
  // old_buffer is a copy of the caller's reference: the sound stops here whether or not the read
  // worked, but the caller's own reference stays until it is overwritten.
  ReleaseSoundBuffer(old_buffer);
  if (!read) return nullptr;
  const uint32_t bytes = MonoOggBufferBytes(e.pcm_size);
  SoundBufferRef buffer = bytes ? CreateSoundBuffer(1, bytes) : nullptr;
  if (!buffer) return nullptr;
  g_se_blocks[slot] = std::make_shared<std::vector<uint8_t>>(std::move(e.block));
  bool volume_ok = buffer->SetVolume(volume);
  buffer->SetPan(PanFromVoiceArgument(CurrentMessageVoiceArgument()));
  InitSeDecoder(slot, g_se_blocks[slot]->data(), e.length, buffer->Size());
  volume_ok = buffer->SetVolume(volume) && volume_ok;
  uint8_t* dst = buffer->Lock(nullptr);
  const bool done = DecodeSeStep(slot, dst);
  buffer->Unlock();
  if (!done)
    StartDecodeThread(
        g_se_threads[slot], buffer, g_se_blocks[slot], [slot](uint8_t* d) { return DecodeSeStep(slot, d); },
        [slot] { ClearSeDecoder(slot); }, &SoundRunFlag);
  else
    ClearSeDecoder(slot);
  // A thread started above is left to finish; it holds its own buffer reference, and the slot's
  // next load waits for it.
  if (!volume_ok) {
    buffer->Stop();
    return nullptr;
  }
  return buffer;
}

// Runs on the calling thread. Clearing the line's run flag from another thread ends it early, and
// the flag is set to 1 again afterwards, ready for the next load. A null buffer skips straight to
// that clean-up.
void DecodeSoundLineRest(int line, const SoundBufferRef& buffer) {
  if (line < 0 || line >= kSoundLineCount) return;
  if (buffer) {
    uint8_t* dst = buffer->Lock(nullptr);
    while (SoundLineRunFlags[line].load() && !DecodeSoundLineStep(line, dst)) {
    }
    buffer->Unlock();
  }
  ClearSoundLineDecoder(line);
  SoundLineRunFlags[line].store(1);
}

SoundBufferRef LoadSoundLineStream(int32_t entry, FILE* file, int32_t volume, int line) {
  if (line < 0 || line >= kSoundLineCount) {
    if (file) std::fclose(file);
    return nullptr;
  }
  ClearSoundLineDecoder(line);
  SoundLineRunFlags[line].store(1);
  SoundArchiveEntry e;
  if (!ReadEntry(file, entry, &e)) return nullptr;
  const uint32_t bytes = MonoOggBufferBytes(e.pcm_size);
  SoundBufferRef buffer = bytes ? CreateSoundBuffer(1, bytes) : nullptr;
  if (!buffer) return nullptr;
  bool volume_ok = buffer->SetVolume(volume);
  buffer->SetPan(PanFromVoiceArgument(CurrentMessageVoiceArgument()));
  InitSoundLineDecoder(line, e.block.data(), e.length, buffer->Size());
  volume_ok = buffer->SetVolume(volume) && volume_ok;
  uint8_t* dst = buffer->Lock(nullptr);
  const bool done = DecodeSoundLineStep(line, dst);
  buffer->Unlock();
  // The rest is decoded before returning, so nothing writes to the buffer later; after a stop it
  // holds just what was decoded by then.
  if (!done) DecodeSoundLineRest(line, buffer);
  else ClearSoundLineDecoder(line);
  // The block (e.block) is freed as this returns; the decoder no longer points into it.
  if (!volume_ok) return nullptr;
  SetAutoWaitEnd(e.pcm_size);
  return buffer;
}

SoundBufferRef LoadPcmSoundBuffer(int32_t entry, FILE* file) {
  PcmArchiveEntry e;
  {
    FileCloser closer{file};
    if (!ReadPcmArchiveEntry(file, entry, 1, kSoundBufferMaxBytes, &e)) return nullptr;
  }
  FocusGameWindow();
  SoundBufferRef buffer = CreateSoundBuffer(1, e.length);
  if (!buffer) return nullptr;
  uint8_t* dst = buffer->Lock(nullptr);
  std::copy(e.block.begin(), e.block.begin() + e.length, dst);
  buffer->Unlock();
  return buffer;
}

SoundBufferRef LoadRepeatedPcmSe(int32_t entry, FILE* file, int32_t repeat) {
  // Counts out of range fall back to a single play, not to the limit.
  if (repeat <= 0 || repeat > kMaxSeRepeat) repeat = 1;
  SoundArchiveEntry e;
  if (!ReadEntry(file, entry, &e)) return nullptr;
  // The effect is an Ogg entry: decode it whole, then repeat the decoded sound.
  const uint64_t total = uint64_t(e.pcm_size) * uint64_t(repeat);
  if (e.pcm_size == 0 || total > kSoundBufferMaxBytes) return nullptr;
  // Zero-filled, so a stream that gives less than pcm_size ends in silence and the spacing between
  // repeats is kept.
  std::vector<uint8_t> pcm(e.pcm_size, 0);
  {
    OggMemoryDecoder decoder;
    decoder.Init(e.block.data(), e.length, e.pcm_size);
    while (!decoder.Step(pcm.data())) {
    }
    decoder.Clear();
  }
  FocusGameWindow();
  SoundBufferRef buffer = CreateSoundBuffer(1, uint32_t(total));
  if (!buffer) return nullptr;
  uint8_t* dst = buffer->Lock(nullptr);
  // With 100000 bytes and repeat 3, the copies start at 0, 100000 and 200000 of a 300000-byte
  // buffer.
  for (int32_t r = 0; r < repeat; ++r) std::copy(pcm.begin(), pcm.end(), dst + size_t(e.pcm_size) * size_t(r));
  buffer->Unlock();
  return buffer;
}

// Bits combine, so 0x0C releases rotating buffers 1 and 2; buffer 0 has no bit here.
void StopSounds(uint32_t mask) {
  if ((mask & 1) && VoiceBuffer) {
    EndVoiceDecoding();
    ReleaseSoundBuffer(VoiceBuffer);
    VoiceBufferOrigin = {};
  }
  if (mask & 2) {
    // With a mode set, the main effect is only stopped and its buffer kept, so it can be started
    // again without a reload.
    if (RandomSeList.Mode) {
      if (MainSeBuffer) MainSeBuffer->Stop();
    } else {
      ReleaseSoundBuffer(MainSeBuffer);
    }
  }
  if (mask & 4) ReleaseSoundBuffer(RotatingSeBuffers[1]);
  if (mask & 8) ReleaseSoundBuffer(RotatingSeBuffers[2]);
  if (mask & 0x20) ReleaseSoundBuffer(RotatingSeBuffers[3]);
  if (mask & 0x40) ReleaseSoundBuffer(MenuSeBuffer);
  if ((mask & 0x10) && MainSeBuffer) {
    MainSeBuffer->SetVolume(kVolumeOff);
    MainSeBuffer->Stop();
  }
}

// Level 20 gives volume 0 for each of the four kinds. Level 10 gives -1500 for kinds 0 and 1, but
// -1000 for kinds 2 and 3. Kind 3 acts only while CurrentFixedVoiceChannel() is 1.
void ApplySoundLevel(int32_t kind, int32_t level) {
  switch (kind) {
    case 0:
      if (BgmBuffer) BgmBuffer->SetVolume(level * 150 - 3000);
      break;
    case 1:
      if (MainSeBuffer) MainSeBuffer->SetVolume(level * 150 - 3000);
      break;
    case 2:
      if (VoiceBuffer) VoiceBuffer->SetVolume(level * 100 - 2000);
      break;
    case 3:
      if (VoiceBuffer && CurrentFixedVoiceChannel() == 1) VoiceBuffer->SetVolume(level * 100 - 2000);
      break;
    default:
      break;
  }
}

void SetBgmBufferVolume(int32_t value) {
  if (BgmBuffer) BgmBuffer->SetVolume(value);
}

void ReplayMainSe() {
  if (MainSeBuffer) MainSeBuffer->Play(false);
}

// The buffer is created with volume 0 and stays loaded, so each replay rewinds it and applies the
// effect level of the moment.
void ReplaySelectSe() {
  if (!SelectSeBuffer) return;
  SelectSeBuffer->Stop();
  SelectSeBuffer->SetPosition(0);
  SelectSeBuffer->SetVolume(EffectVolume());
  SelectSeBuffer->Play(false);
}

// Loaded once and kept. A failed attempt leaves the reference null, so the next call tries again.
void LoadSelectSe() {
  if (SelectSeBuffer) return;
  FILE* f = OpenFile(kEffectArchive, "rb");
  if (!f) return;
  SelectSeBuffer = CreateSeBuffer(13, f, 0, nullptr, 0);
}

void LoadSystemSes(int32_t a, int32_t b, int32_t c) {
  for (auto& s : SystemSeBuffers) ReleaseSoundBuffer(s);
  for (auto& s : CustomMenuSeBuffers) ReleaseSoundBuffer(s);
  const int32_t entries[3] = {a, b, c};
  // Three different slots, so these effects can decode side by side without waiting for each
  // other.
  const int slots[3] = {3, 4, 2};
  for (int i = 0; i < 3; ++i) {
    FILE* f = OpenFile(kEffectArchive, "rb");
    if (!f) return;
    SystemSeBuffers[i] = CreateSeBuffer(entries[i], f, 0, nullptr, slots[i]);
  }
}

// Uses slots 3 and 4 like LoadSystemSes, so it first waits for an effect still decoding there.
// Each old buffer is handed over to be stopped before its reference is replaced.
void LoadCustomMenuSes(int32_t a, int32_t b) {
  const int32_t entries[2] = {a, b};
  const int slots[2] = {3, 4};
  for (int i = 0; i < 2; ++i) {
    FILE* f = OpenFile(kEffectArchive, "rb");
    if (!f) return;
    CustomMenuSeBuffers[i] = CreateSeBuffer(entries[i], f, 0, CustomMenuSeBuffers[i], slots[i]);
  }
}
