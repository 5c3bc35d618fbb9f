/*
 * Loads, plays, pauses and stops the looping background effects and voices and their test samples.
 * Effects go through the shared effect loader; a voice is read from its archive as a compressed
 * block and decoded into a locked sound buffer, one step first and the rest in a loop. The decoder
 * reads from g_bgcv_blocks, so a block stays until its decoder has been cleared. SoundRunFlag must
 * be set for that loop to run, and clearing it cuts the decoding short.
 */
#include "media/background_sounds.h"

#include <memory>
#include <vector>

#include "media/ogg_decoder.h"
#include "media/sound_archive.h"
#include "media/sound_device.h"

namespace {
const char kEffectArchive[] = "data04.odn";
const char kVoiceArchive[] = "Snd\\data00.odn";
// The effect slot the background-voice test sample loads through.
constexpr int kBgcvSampleSeSlot = 1;

bool ValidSlot(int32_t slot) { return slot >= 0 && slot < kBackgroundSlotCount; }

// The compressed entry of each background-voice slot while it decodes.
std::vector<uint8_t> g_bgcv_blocks[kBackgroundSlotCount];

SoundBufferRef LoadEffect(int32_t number, int slot) {
  FILE* f = OpenChannelSoundFile(kEffectArchive, "background effect");
  if (!f) return nullptr;
  return CreateSeBuffer(number, f, BgseVolume(), nullptr, slot);
}

void Stop(const SoundBufferRef& b) {
  if (b) b->Stop();
}

// The volume is applied even when the family is switched off; only the playing depends on the
// switch.
void PlaySampleOnce(const SoundBufferRef& b, int32_t volume, bool on) {
  if (!b) return;
  b->SetVolume(volume);
  if (!on) return;
  b->SetPosition(0);
  b->Play(false);
}

void PauseResume(SoundBufferRef* buffers, const int32_t* entries, const int32_t* marks, int32_t volume,
                 bool resume) {
  for (int s = 0; s < kBackgroundSlotCount; ++s) {
    const SoundBufferRef& b = buffers[s];
    if (!b || entries[s] == 0 || marks[s] == 0) continue;
    if (resume) {
      // Set again on resuming, so a level changed during the pause takes effect.
      b->SetVolume(volume);
      b->Play(true);
    } else {
      b->Stop();
    }
  }
}
}  // namespace

bool BackgroundSoundCommand(int32_t number, int32_t code, int32_t slot) {
  switch (code) {
    case kBgsLoadEffect:
      if (!ValidSlot(slot)) break;
      // The old buffer goes first, so a failed load leaves the slot empty rather than with the
      // previous sound.
      ReleaseSoundBuffer(BgseBuffers[slot]);
      BgseBuffers[slot] = LoadEffect(number, slot);
      break;
    case kBgsLoadVoice: {
      if (!ValidSlot(slot)) break;
      ReleaseSoundBuffer(BgcvBuffers[slot]);
      // Set before loading, because a flag still at 0 would end DecodeBgcvRest before its first
      // step.
      SoundRunFlag = 1;
      FILE* f = OpenChannelSoundFile(kVoiceArchive, "background voice");
      if (f) LoadBgcvBuffer(f, number, BgcvLoadVolume(), slot);
      break;
    }
    case kBgsStopEffect:
      if (ValidSlot(slot)) Stop(BgseBuffers[slot]);
      break;
    case kBgsStopVoice:
      if (ValidSlot(slot)) Stop(BgcvBuffers[slot]);
      break;
    case kBgsStopEffects:
      for (const auto& b : BgseBuffers) Stop(b);
      break;
    case kBgsStopVoices:
      for (const auto& b : BgcvBuffers) Stop(b);
      break;
    case kBgsLoadEffectSample:
      ReleaseSoundBuffer(BgseTestBuffer);
      BgseTestBuffer = LoadEffect(number, slot);
      break;
    case kBgsLoadVoiceSample:
      // Both samples come from the effect archive, at the background-effect volume.
      ReleaseSoundBuffer(BgcvTestBuffer);
      BgcvTestBuffer = LoadEffect(number, kBgcvSampleSeSlot);
      break;
    case kBgsPlayEffectSample:
      PlaySampleOnce(BgseTestBuffer, BgseVolume(), BgsSettings.EffectOn != 0);
      break;
    case kBgsPlayVoiceSample:
      PlaySampleOnce(BgcvTestBuffer, BgcvPlayVolume(), BgsSettings.VoiceOn != 0);
      break;
    case kBgsStopEffectSample:
      Stop(BgseTestBuffer);
      break;
    case kBgsStopVoiceSample:
      Stop(BgcvTestBuffer);
      break;
    default:
      break;
  }
  return true;
}

void PlayBackgroundSound(int32_t slot, int32_t kind) {
  if (!ValidSlot(slot) || (kind != 0 && kind != 1)) return;
  const SoundBufferRef& b = kind == 0 ? BgseBuffers[slot] : BgcvBuffers[slot];
  if (!b) return;
  // A voice is loaded at a different volume from the one it plays at: level 10 gives -1000 at load
  // and -1500 here, and level 20 gives 0 for both.
  b->SetVolume(kind == 0 ? BgseVolume() : BgcvPlayVolume());
  const bool on = (kind == 0 ? BgsSettings.EffectOn : BgsSettings.VoiceOn) != 0;
  if (on) b->Play(true);
}

void PauseResumeBgse(bool resume) {
  PauseResume(BgseBuffers, BackgroundSoundSlots.BgseEntry, BackgroundSoundSlots.BgsePlaying, BgseVolume(), resume);
}

void PauseResumeBgcv(bool resume) {
  PauseResume(BgcvBuffers, BackgroundSoundSlots.BgcvEntry, BackgroundSoundSlots.BgcvPlaying, BgcvPlayVolume(),
              resume);
}

void LoadBgcvFromFile(const std::string& file_sjis, int32_t number, int32_t slot) {
  if (!ValidSlot(slot)) return;
  SoundRunFlag = 1;
  FILE* f = OpenChannelSoundFile(file_sjis, "background voice");
  if (f) LoadBgcvBuffer(f, number, BgcvLoadVolume(), slot);
}

// Takes over the file and closes it on every path, also when the slot is invalid.
void LoadBgcvBuffer(FILE* file, int32_t number, int32_t volume, int32_t slot) {
  if (!ValidSlot(slot)) {
    if (file) std::fclose(file);
    return;
  }
  SoundArchiveEntry e;
  bool read;
  {
    FileCloser closer{file};
    read = ReadSoundArchiveEntry(file, number, &e);
  }
  // Released even when the read failed, so the slot never keeps a voice the script has replaced.
  ReleaseSoundBuffer(BgcvBuffers[slot]);
  if (!read) return;
  // Added in 64 bits, since a size near the 32-bit limit would wrap: 0xFFFFFFF8 + 16 would come
  // out as 8 and pass the limit test.
  const uint64_t bytes = uint64_t(e.pcm_size) + 16;
  SoundBufferRef buffer = bytes <= kSoundBufferMaxBytes ? CreateSoundBuffer(1, uint32_t(bytes)) : nullptr;
  if (!buffer) return;
  // Moved out of the local entry because the decoder is given a pointer into these bytes and goes
  // on reading them in later steps.
  g_bgcv_blocks[slot] = std::move(e.block);
  // Background voices are not panned.
  bool volume_ok = buffer->SetVolume(volume);
  InitBgcvDecoder(slot, g_bgcv_blocks[slot].data(), e.length, buffer->Size());
  volume_ok = buffer->SetVolume(volume) && volume_ok;
  uint8_t* dst = buffer->Lock(nullptr);
  const bool done = DecodeBgcvStep(slot, dst);
  buffer->Unlock();
  BgcvBuffers[slot] = buffer;
  // When setting the volume failed, the remaining decoding is dropped; the buffer stays in its
  // slot with what the first step wrote.
  if (volume_ok && !done) {
    DecodeBgcvRest(buffer, slot);
    return;
  }
  ClearBgcvDecoder(slot);
  g_bgcv_blocks[slot] = {};
}

void DecodeBgcvRest(const SoundBufferRef& buffer, int32_t slot) {
  if (!ValidSlot(slot)) return;
  if (buffer) {
    uint8_t* dst = buffer->Lock(nullptr);
    // Ends when a step reports the voice complete or when the run flag is cleared from elsewhere;
    // the buffer stays locked for the whole loop.
    while (SoundRunFlag.load() && !DecodeBgcvStep(slot, dst)) {
    }
    buffer->Unlock();
  }
  ClearBgcvDecoder(slot);
  g_bgcv_blocks[slot] = {};
  // Set again so that a decoding cut short does not stop the next one as well.
  SoundRunFlag = 1;
}

void ReleaseBackgroundSounds() {
  for (auto& b : BgseBuffers) ReleaseSoundBuffer(b);
  for (auto& b : BgcvBuffers) ReleaseSoundBuffer(b);
  ReleaseSoundBuffer(BgseTestBuffer);
  ReleaseSoundBuffer(BgcvTestBuffer);
  for (int s = 0; s < kBackgroundSlotCount; ++s) {
    // The decoder is cleared before the block it reads from is freed.
    ClearBgcvDecoder(s);
    g_bgcv_blocks[s] = {};
  }
}
