/*
 * Keeps up to one sounding buffer per line in g_lines, beside the candidate records in SoundLines.
 * SetSoundLineSample fills a record, StartSoundLine picks from it and plays, and PollSoundLines
 * releases an ended sound and starts the next pick. A buffer that is present marks its line as
 * busy, even after the sound has ended, until StopSoundLine releases it. The pause, stop and
 * replay functions work on the buffers and leave the records alone.
 */
#include "media/sound_lines.h"

#include <algorithm>
#include <cstring>

#include "media/sound_device.h"
#include "platform/random.h"
#include "state/settings.h"

namespace {
struct LineSound {
  SoundBufferRef buffer;
  // How the buffer was started, so that a replay plays it the same way.
  bool loops = false;
};
LineSound g_lines[kSoundLineCount];

bool ValidLine(int line) { return line >= 0 && line < kSoundLineCount; }

struct LevelAndSwitch {
  int32_t level;
  bool on;
};

// The level and switch of an Ogg line: 1 the music, 3 and 4 voices 0 and 1, the others
// the effects. Raw-PCM lines always take the effects'.
LevelAndSwitch OggLineLevel(int line) {
  switch (line) {
    case 1:
      return {SoundSettings.MusicLevel, SoundSettings.MusicOn != 0};
    case 3:
      return {SoundSettings.VoiceLevel[0], SoundSettings.VoiceOn[0] != 0};
    case 4:
      return {SoundSettings.VoiceLevel[1], SoundSettings.VoiceOn[1] != 0};
    default:
      return {SoundSettings.EffectLevel, SoundSettings.EffectsOn != 0};
  }
}

// The switch that the pause and replay functions apply to a line: 0 the effects, 3 and 4
// voices 0 and 1; lines 1 and 2 are not touched.
bool PausedLineSwitch(int line, LevelAndSwitch* out) {
  // On false `*out` is not written, so callers must test the result before they read it.
  if (line == 0) *out = {SoundSettings.EffectLevel, SoundSettings.EffectsOn != 0};
  else if (line == 3) *out = {SoundSettings.VoiceLevel[0], SoundSettings.VoiceOn[0] != 0};
  else if (line == 4) *out = {SoundSettings.VoiceLevel[1], SoundSettings.VoiceOn[1] != 0};
  else return false;
  return true;
}

// The line's name as a zero-terminated string of at most 47 bytes.
std::string LineName(const SoundLineRecord& r) { return std::string(r.Name, strnlen(r.Name, sizeof r.Name)); }
}  // namespace

void InitializeSoundLines() {
  for (SoundLineRecord& r : SoundLines) {
    std::fill(std::begin(r.Candidates), std::end(r.Candidates), 0);
    r.Count = 0;
    r.OneShot = 0;
    r.Kind = 0;
  }
}

void SetSoundLineSample(int32_t entry, int32_t one_shot, int32_t line, int32_t slot, const std::string& name_sjis,
                        int32_t kind) {
  if (!ValidLine(line) || slot < 0 || slot >= kSoundLineCandidates) return;
  SoundLineRecord& r = SoundLines[line];
  r.Candidates[slot] = entry;
  r.OneShot = one_shot;
  // The name is cut to leave room for a zero byte, and the rest is cleared so that nothing of a
  // longer earlier name remains.
  const size_t n = std::min(name_sjis.size(), sizeof r.Name - 1);
  std::memcpy(r.Name, name_sjis.data(), n);
  std::memset(r.Name + n, 0, sizeof r.Name - n);
  r.Kind = uint8_t(kind);
  // The count grows with each call, whichever slot is set, and a pick looks only at the first
  // Count slots. Slots are therefore to be filled from 0 up, without gaps.
  r.Count = std::min(r.Count + 1, kSoundLineCandidates);
}

bool StartSoundLine(int line) {
  if (!ValidLine(line)) return true;
  SoundLineRecord& r = SoundLines[line];
  LineSound& sound = g_lines[line];
  if (r.Count <= 0) return true;
  if (sound.buffer) return false;
  const int32_t n = std::min(r.Count, kSoundLineCandidates);
  int32_t p = (Random15() / n) % n;
  // Avoids playing the same candidate twice running: with three candidates and a random value of
  // 10, p is 10 / 3 % 3 = 0, and if 0 was last, 1 is taken. A single candidate stays at 0.
  if (p == r.Last) p = (p + 1) % n;
  r.Last = p;
  const int32_t entry = r.Candidates[p];
  if (r.Kind == 0) {
    const LevelAndSwitch l = OggLineLevel(line);
    FILE* file = OpenChannelSoundFile("snd\\" + LineName(r), "sound line");
    sound.buffer = file ? LoadSoundLineStream(entry, file, VoiceVolumeOf(l.level), line) : nullptr;
    if (sound.buffer) {
      // A muted line still plays, silently, so that its end still leads to the next pick.
      if (!l.on) sound.buffer->SetVolume(kVolumeOff);
      sound.loops = false;
      sound.buffer->Play(false);
    }
  } else {
    FILE* file = OpenChannelSoundFile(LineName(r), "sound line");
    sound.buffer = file ? LoadPcmSoundBuffer(entry, file) : nullptr;
    if (sound.buffer) {
      sound.buffer->SetVolume(SoundSettings.EffectsOn ? EffectVolumeOf(SoundSettings.EffectLevel) : kVolumeOff);
      // A looping sound does not end by itself, so PollSoundLines leaves it alone until it is
      // stopped.
      sound.loops = r.OneShot == 0;
      sound.buffer->Play(sound.loops);
    }
  }
  // A single candidate plays once and the line falls idle.
  if (r.Count == 1) r.Count = 0;
  return true;
}

void StopSoundLine(int line) {
  if (!ValidLine(line)) return;
  ReleaseSoundBuffer(g_lines[line].buffer);
}

bool PollSoundLines() {
  for (int line = 0; line < kSoundLineCount; ++line) {
    const SoundBufferRef& b = g_lines[line].buffer;
    if (!b || (b->GetStatus() & kSoundPlaying)) continue;
    // The release must come first, as StartSoundLine refuses a line that has a buffer. If the
    // count is 0 or the file does not open, the buffer stays empty and later polls pass the line
    // over.
    StopSoundLine(line);
    StartSoundLine(line);
  }
  return true;
}

void PauseSoundLines(bool resume) {
  for (int line = 0; line < kSoundLineCount; ++line) {
    const SoundBufferRef& b = g_lines[line].buffer;
    if (!b) continue;
    if (!resume) {
      b->Stop();
      continue;
    }
    const uint32_t cursor = b->GetPosition();
    LevelAndSwitch l;
    // Resuming only mutes a line that was switched off meanwhile; it does not raise the volume of
    // one that is on.
    if (PausedLineSwitch(line, &l) && !l.on) b->SetVolume(kVolumeOff);
    // Position 0 is taken as a sound that has ended or not begun, and it is not started again.
    if (cursor != 0) b->Play(g_lines[line].loops);
  }
}

void StopSoundLineBuffers() {
  for (const LineSound& s : g_lines)
    if (s.buffer) s.buffer->Stop();
}

void ReplaySoundLines() {
  for (int line = 0; line < kSoundLineCount; ++line) {
    const SoundBufferRef& b = g_lines[line].buffer;
    LevelAndSwitch l;
    // The volumes are set in a pass of their own, before the first buffer plays. Level 10 gives
    // -1500; a line switched off gets -10000.
    if (b && PausedLineSwitch(line, &l)) b->SetVolume(l.on ? EffectVolumeOf(l.level) : kVolumeOff);
  }
  for (const LineSound& s : g_lines)
    if (s.buffer) s.buffer->Play(s.loops);
}

void SetSoundLineVolume(int line, int32_t volume) {
  // The volume goes to the buffer and not to the record, so the next pick starts from the settings
  // again.
  if (ValidLine(line) && g_lines[line].buffer) g_lines[line].buffer->SetVolume(volume);
}

int GetSoundLinePosition(int line) {
  if (!ValidLine(line) || !g_lines[line].buffer) return 0;
  return int(g_lines[line].buffer->GetPosition());
}

SoundBufferRef SoundLineBuffer(int line) { return ValidLine(line) ? g_lines[line].buffer : nullptr; }
