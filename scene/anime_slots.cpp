// The animation slots: frames of the parts sheet that the compositor draws, or screen-size
// raw frames read into the work buffer, stepped by the clock once a turn.
#include "scene/anime_slots.h"

#include <algorithm>
#include <cstring>

#include "core/image_archive.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "state/screen_buffers.h"

namespace {

// The unsigned subtraction survives the clock's wrap: a LastChange of 0xFFFFFFF0 and a now of 0x10
// give 32 ms.
bool Due(const AnimeObjectRecord& s, uint32_t now) {
  const int i = std::clamp(s.Current, 0, kAnimeFrameCount - 1);
  return int64_t(int32_t(now - uint32_t(s.LastChange))) >= int64_t(s.Frames[i].Duration);
}
bool Held(const AnimeObjectRecord& s, uint32_t now, int32_t hold) {
  return int64_t(int32_t(now - uint32_t(s.LastChange))) >= int64_t(hold);
}
int LastIndex(const AnimeObjectRecord& s) { return std::clamp(s.LastIndex, 0, kAnimeFrameCount - 1); }

// A disk frame: the current entry's raw frame into the work buffer, then the next entry.
void ReadDiskFrame(AnimeObjectRecord& s, uint32_t now) {
  const int i = std::clamp(s.Current, 0, kAnimeFrameCount - 1);
  // Without a work buffer the read is skipped, but the entry and the time still advance.
  if (WorkBuffer) LoadRawFrame(s.Frames[i].RawFrame, WorkBuffer);
  s.Current = i + 1;
  s.LastChange = int32_t(now);
}

void Restart(AnimeObjectRecord& s, uint32_t now, int32_t mode) {
  s.Current = 0;
  s.LastChange = int32_t(now);
  s.Mode = mode;
}

// Modes 1 and 2 step sheet frames: 1 loops, while 2 plays one pass, waits in mode 4 for a random
// hold and starts again. The modes from 0x100 up read raw frames; 0x200 pauses in 0x400 in the
// same way.
void Tick(AnimeObjectRecord& s, uint32_t now) {
  const int last = LastIndex(s);
  switch (s.Mode) {
    case 1:
    case 2:
      if (!Due(s, now)) return;
      s.Current = std::clamp(s.Current, 0, kAnimeFrameCount - 1) + 1;
      s.LastChange = int32_t(now);
      // The last frame gets its full duration before the wrap: with a LastIndex of 3, Current goes
      // 0, 1, 2, 3 and returns to 0 when it would become 4.
      if (s.Current > last) {
        Restart(s, now, s.Mode);
        if (s.Mode == 2) {
          // Restart has just set LastChange, so the hold is measured from the end of the pass.
          s.Hold = RandomAnimeHold();
          s.Mode = 4;
        }
      }
      return;
    case 4:
      if (Held(s, now, s.Hold)) Restart(s, now, 2);
      return;
    case 0x100:
      if (!Due(s, now)) return;
      ReadDiskFrame(s, now);
      if (s.Current >= last) s.Current = 0;
      return;
    case 0x200:
    case 0x800:
      // Current is the entry to be read next, so for raw frames Duration is the wait before that
      // frame appears.
      if (!Due(s, now)) return;
      ReadDiskFrame(s, now);
      if (s.Current > last) {
        if (s.Mode == 0x200) {
          Restart(s, now, 0x400);
          s.Hold = RandomAnimeHold();
        } else {
          Restart(s, now, 0x1000);
        }
      }
      return;
    case 0x400:
    case 0x1000:
      if (Held(s, now, s.Hold)) Restart(s, now, 0x200);
      return;
    default:
      return;
  }
}

}  // namespace

// A draw of 0 gives 32, 16384 about 1532 and 32767 gives 3032.
int32_t RandomAnimeHold() { return int32_t(float(Random15()) / 32767.0f * 3000.0f + 32.0f); }

AnimeObjectRecord* AnimeSlot(int slot) {
  if (slot < 0 || slot >= kAnimeObjectCount) return nullptr;
  return &AnimeObject[slot];
}

bool TickAnimeObjects() {
  // The clock is read once, so all slots step against the same time.
  const uint32_t now = NowMs();
  for (AnimeObjectRecord& s : AnimeObject)
    if (s.Mode != 0) Tick(s, now);
  return true;
}

void ClearAnimeObjects() { std::memset(AnimeObject, 0, sizeof AnimeObject); }

// A frame number out of range changes nothing. Duration is shared with SetAnimeFile, so the later
// call for a frame decides it.
void SetAnimeFrame(int slot, const int32_t* a) {
  AnimeObjectRecord* s = AnimeSlot(slot);
  if (!s || a[7] < 0 || a[7] >= kAnimeFrameCount) return;
  AnimeFrame& f = s->Frames[a[7]];
  f.X = a[0];
  f.Y = a[1];
  f.Width = a[2];
  f.Height = a[3];
  f.SourceX = a[4];
  f.SourceY = a[5];
  f.Duration = a[6];
}

void SetAnimeFile(int slot, const int32_t* a) {
  AnimeObjectRecord* s = AnimeSlot(slot);
  if (!s || a[2] < 0 || a[2] >= kAnimeFrameCount) return;
  AnimeFrame& f = s->Frames[a[2]];
  f.RawFrame = a[0];
  f.Duration = a[1];
}
