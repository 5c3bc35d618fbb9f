// The composite character layers, the movement of the character slots and their
// animation tracks.
#include "scene/characters.h"
#include "screens/screen_definition.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "core/compositor_blit.h"
#include "core/game_state.h"
#include "core/image_archive.h"
#include "core/scene_lock.h"
#include "core/screen_buffers.h"
#include "core/system_ini.h"
#include "platform/random.h"
#include "scene/transition_internal.h"
#include "scene/window_layout.h"
#include "state/atomic.h"
#include "screens/screen_definition.h"

namespace {

size_t ScreenBytes() { return size_t(ScreenWidth) * size_t(ScreenHeight) * 3; }

// Treats the record as one flat run of 16 pointers, so allocating and freeing need a single loop.
// The assertion below stops the build if the record's size no longer matches.
uint8_t** AllLayerBuffers(int* count) {
  *count = 16;
  return &CharacterLayerBuffers.BodyColor[0];
}
static_assert(sizeof(CharacterLayerBuffersRecord) == 16 * sizeof(uint8_t*));

BlitPlane Plane(uint8_t* p) { return BlitPlane{p, ScreenWidth, ScreenHeight}; }

// Scales a 15-bit draw to 0 up to kBlinkPhases - 1; 16384 gives half of kBlinkPhases.
int32_t RandomPhase() { return int32_t(int64_t(Random15()) * kBlinkPhases / 32768); }

// v += d, held inside int32 (record fields come from scripts).
void AddTo(int32_t& v, int64_t d) { v = int32_t(std::clamp<int64_t>(int64_t(v) + d, INT32_MIN, INT32_MAX)); }

// The field names mislead: Width and Height hold the corner in the source picture, while SourceX
// and SourceY hold the size shown. The CopyRect calls here pass them in that order, just as
// ComposeFaceOnBase passes 0, 0 and then the face's size. Every geometry step in this file relies
// on it.
void CopyGeometry(TransitionRecord& to, const TransitionRecord& from) {
  to.X = from.X;
  to.Y = from.Y;
  to.Width = from.Width;
  to.Height = from.Height;
  to.SourceX = from.SourceX;
  to.SourceY = from.SourceY;
}

// The body alpha of a layer: level + 1 once it is above 0.
int BodyAlpha(int32_t level) { return level > 0 ? std::min(level, 255) + 1 : 0; }

// A piece of a face picture placed relative to its body record.
void DrawFace(const BlitPlane& frame, const TransitionRecord& body, const TransitionRecord& face, uint8_t* color,
              uint8_t* alpha, int level) {
  const BlitPlane mask = Plane(alpha);
  // A body at X 100 and a face at X 40 draw the face at 140. The sum is 64-bit because both values
  // can come from scripts.
  CopyRect(frame, int64_t(body.X) + face.X, int64_t(body.Y) + face.Y, Plane(color), &mask, face.Width, face.Height,
           face.SourceX, face.SourceY, level);
}

// Step 2 of a layer: its blink counters.
void StepBlink(int k) {
  // The face record's Level and Rate serve as blink timing here. Level is the number of calls per
  // image and a blink ends after Rate - 1 images: with Level 4 and Rate 3 it lasts 8 calls, then
  // the delay count starts again.
  const TransitionRecord& face = Rec(kRecCharacterFace0 + k);
  BlinkCounterRecord& b = BlinkCounters[k];
  if (b.BlinkState == 0) {
    b.DelayCount = int32_t(uint32_t(b.DelayCount) + 1);
    // The mask keeps the table index in range whatever Phase holds, which works only while
    // kBlinkPhases is a power of two.
    const int phase = b.Phase & (kBlinkPhases - 1);
    if (b.DelayCount >= BlinkDelayTable[k][phase]) {
      b.BlinkState = 1;
      b.Phase = (phase + 1) % kBlinkPhases;
      b.DelayCount = 0;
      b.FrameCount = 0;
    }
    return;
  }
  b.FrameCount = int32_t(uint32_t(b.FrameCount) + 1);
  if (b.FrameCount != face.Level) return;
  b.ImageCount = int32_t(uint32_t(b.ImageCount) + 1);
  if (int64_t(b.ImageCount) == int64_t(face.Rate) - 1) {
    b.ImageCount = 0;
    b.BlinkState = 0;
  } else {
    b.FrameCount = 0;
  }
}

bool ValidTrack(int track) { return track >= 0 && track < kCharaAnimeTracks; }

}  // namespace

// Buffers that already exist are kept with their pictures, so a repeated call is harmless to them.
// One failed allocation frees the whole set, so LayersReady means that all 16 are there.
// FreeCharacterLayers takes the scene lock again while it is held here, so the lock must allow its
// holder to re-enter.
bool AllocCharacterLayers() {
  SceneLockGuard lock;
  int n = 0;
  uint8_t** buffers = AllLayerBuffers(&n);
  for (int i = 0; i < n; ++i) {
    if (buffers[i]) continue;
    buffers[i] = static_cast<uint8_t*>(std::calloc(ScreenBufferSize(), 1));
    if (!buffers[i]) {
      FreeCharacterLayers();
      return false;
    }
  }
  LayersReady = 1;
  return true;
}

void FreeCharacterLayers() {
  SceneLockGuard lock;
  int n = 0;
  uint8_t** buffers = AllLayerBuffers(&n);
  for (int i = 0; i < n; ++i) {
    std::free(buffers[i]);
    buffers[i] = nullptr;
  }
  LayersReady = 0;
}

uint8_t AreCharacterLayersReady() { return LayersReady; }

// A k outside the layers loads into the work layer, where a cross fade takes its new picture from.
// With face 0 the face buffers keep their old pixels and only the Id becomes 0. Loading a real
// layer also restarts its blink.
bool LoadCharacterLayer(int body, int face, int k) {
  if (!LayersReady) return false;
  SceneLockGuard lock;
  const int slot = (k >= 0 && k < kCharacterLayerCount) ? k : kWorkLayer;
  auto& b = CharacterLayerBuffers;
  LoadRgbaImage(body, b.BodyColor[slot], b.BodyAlpha[slot], ScreenWidth, ScreenHeight);
  if (face != 0) LoadRgbaImage(face, b.FaceColor[slot], b.FaceAlpha[slot], ScreenWidth, ScreenHeight);
  if (slot == kWorkLayer) {
    Rec(kRecWorkBody).Id = body;
    Rec(kRecWorkFace).Id = face;
    return true;
  }
  Rec(kRecCharacterLayer0 + slot).Id = body;
  Rec(kRecCharacterFace0 + slot).Id = face;
  ResetLayerAnimation(slot);
  return true;
}

// Copies the pixels only; the records' Ids, geometry and levels are left to the caller.
bool CopyWorkToLayer(int k) {
  if (!LayersReady || k < 0 || k >= kCharacterLayerCount) return true;
  SceneLockGuard lock;
  auto& b = CharacterLayerBuffers;
  const size_t bytes = ScreenBytes();
  std::memcpy(b.BodyColor[k], b.BodyColor[kWorkLayer], bytes);
  std::memcpy(b.BodyAlpha[k], b.BodyAlpha[kWorkLayer], bytes);
  std::memcpy(b.FaceColor[k], b.FaceColor[kWorkLayer], bytes);
  std::memcpy(b.FaceAlpha[k], b.FaceAlpha[kWorkLayer], bytes);
  return true;
}

void ResetLayerAnimation(int k) {
  if (k < 0 || k >= kCharacterLayerCount) return;
  // The random start in the delay table lets layers reset together blink at different times.
  BlinkCounters[k] = BlinkCounterRecord{RandomPhase(), 0, 0, 0, 0};
}

bool RandomizeBlink() {
  if (!LayersReady) return false;
  TransitionRecord& layer = Rec(kRecCharacterLayer0);
  // Bit 0x10 is a one-time request: State becomes 1 below, so the draw is not repeated next time.
  // The draw gives 0 to 59.
  if (layer.State & 0x10) {
    SceneLockGuard lock;
    Rec(kRecCharacterFace0).State = int32_t(int64_t(Random15()) * 60 / 32768);
    layer.State = 1;
  }
  return true;
}

// Layers are drawn in rising order, so a later one covers an earlier one. A body being faded in is
// drawn right after the layer it replaces, which keeps it beneath the higher layers.
bool DrawCharacterLayers(uint8_t* frame_pixels) {
  if (!LayersReady) return false;
  if (!frame_pixels) return true;
  const BlitPlane frame = Plane(frame_pixels);
  auto& b = CharacterLayerBuffers;
  const TransitionRecord& work_body = Rec(kRecWorkBody);
  const TransitionRecord& work_face = Rec(kRecWorkFace);
  for (int k = 0; k < kCharacterLayerCount; ++k) {
    const TransitionRecord& layer = Rec(kRecCharacterLayer0 + k);
    if (layer.State == 0) continue;
    CopyRectBiased(frame, layer.X, layer.Y, Plane(b.BodyColor[k]), Plane(b.BodyAlpha[k]), layer.Width,
                   layer.Height, layer.SourceX, layer.SourceY, BodyAlpha(layer.Level));
    // The blink advances once per drawn frame, so its delays count draws and not milliseconds.
    if (layer.State == 1 && Rec(kRecCharacterFace0 + k).State != 0) StepBlink(k);
    // During a body fade the work face's Id must hold a layer number. LoadCharacterLayer leaves a
    // picture number there, so it has to be set again before the fade begins.
    if (work_body.State != 0 && work_face.Id == k) {
      const BlitPlane mask = Plane(b.BodyAlpha[kWorkLayer]);
      CopyRect(frame, work_body.X, work_body.Y, Plane(b.BodyColor[kWorkLayer]), &mask, work_body.Width,
               work_body.Height, work_body.SourceX, work_body.SourceY, work_body.Level);
      DrawFace(frame, layer, work_face, b.FaceColor[kWorkLayer], b.FaceAlpha[kWorkLayer], work_body.Level);
    }
  }
  if (work_body.State == 0 && work_face.State != 0) {
    // In a face-only fade the same Id holds a record number instead, so the first face record is
    // subtracted to find the layer.
    const int k = work_face.Id - kRecCharacterFace0;
    if (k >= 0 && k < kCharacterLayerCount)
      DrawFace(frame, Rec(kRecCharacterLayer0 + k), work_face, b.FaceColor[k], b.FaceAlpha[k], work_face.Level);
  }
  return true;
}

bool StepCharacterCrossFades() {
  TransitionRecord& body = Rec(kRecWorkBody);
  TransitionRecord& face = Rec(kRecWorkFace);
  if (body.State != 0) {
    SceneLockGuard lock;
    // The new body rises over t 0 to 255, and the old layer starts to fall only at 129. At t 200
    // they stand at 200 and 183, at t 300 at 255 and 83; the old one reaches 0 at 383 and the fade
    // ends at 385.
    const int32_t t = LevelOf(body.Rate);
    if (t >= 385) {
      EndLayerCrossFade();
      return true;
    }
    body.Level = std::clamp(t, 0, 255);
    const int k = face.Id;
    if (t >= 129 && k >= 0 && k < kCharacterLayerCount) Rec(kRecCharacterLayer0 + k).Level = std::clamp(383 - t, 0, 255);
    return true;
  }
  // Reached only when no body fade is running, so a body fade holds back the face fade.
  if (face.State & 2) {
    SceneLockGuard lock;
    const int32_t t = LevelOf(face.Rate);
    if (t < 256) {
      face.Level = std::max(t, 0);
      return true;
    }
    EndFaceCrossFade();
  }
  return true;
}

// Makes the faded-in face's geometry permanent and lets the script go on. Bit 0x10 has to be read
// before State is cleared. The work record is cleared and the script resumed even when the Id
// names no face record.
void EndFaceCrossFade() {
  SceneLockGuard lock;
  TransitionRecord& work = Rec(kRecWorkFace);
  const int k = work.Id - kRecCharacterFace0;
  if (k >= 0 && k < kCharacterLayerCount) {
    TransitionRecord& face = Rec(work.Id);
    CopyGeometry(face, work);
    if (work.State & 0x10) face.State = 1;
    ResetLayerAnimation(k);
  }
  work.Level = 0;
  work.State = 0;
  ScriptRuns = 1;
}

// Each overlay record holds a move's phase in State, its step per call in Rate and the geometry to
// end on. The phases grow or shrink the visible part (SourceX, SourceY) at an edge and shift the
// slot. They count on a positive Rate; where a step overshoots, the final CopyGeometry snaps the
// slot to its goal.
void MoveCharacterLayers() {
  // Slot 2 would move the message window's record: only the character slots move.
  for (int k = 0; k < 2; ++k) {
    TransitionRecord& m = Overlay(kOvlMoveTarget0 + k);
    TransitionRecord& r = Rec(kRecCharacterSlot0 + k);
    const int32_t s = m.Rate;
    const auto finish = [&m] {
      ScriptRuns = 1;
      CurrentTransition = 0;
      m.State = 0;
    };
    switch (m.State) {
      // Entering from the left: X stays while the visible width grows and the source corner moves
      // back. With a goal of 200, a Rate of 50 and a start at corner 200, the first step shows 50
      // columns from source column 150.
      case 1:
        AddTo(r.SourceX, s);
        AddTo(r.Width, -int64_t(s));
        if (r.SourceX >= m.SourceX) {
          r.SourceX = m.SourceX;
          m.State = 2;
        }
        break;
      case 2:
        AddTo(r.X, s);
        // From X 0 with a goal of 100 and a Rate of 30, X goes 30, 60, 90, 120 and is then set to
        // 100.
        if (r.X > m.X) {
          CopyGeometry(r, m);
          finish();
        }
        break;
      // Leaving to the left: the slot slides to X 0, then phase 8 cuts columns from its left side
      // until none remain.
      case 4:
        AddTo(r.X, -int64_t(s));
        if (r.X < 0) {
          r.X = 0;
          m.State = 8;
        }
        break;
      case 8:
        AddTo(r.Width, s);
        AddTo(r.SourceX, -int64_t(s));
        if (r.SourceX < 0) {
          r.State = 0;
          finish();
        }
        break;
      // Entering from the right: X falls as fast as the width grows, so the right edge stays put
      // until the full width shows; phase 32 then slides the slot to its goal.
      case 16:
        AddTo(r.SourceX, s);
        AddTo(r.X, -int64_t(s));
        if (r.SourceX >= m.SourceX) {
          r.SourceX = m.SourceX;
          m.State = 32;
        }
        break;
      case 32:
        AddTo(r.X, -int64_t(s));
        if (r.X < m.X) {
          CopyGeometry(r, m);
          finish();
        }
        break;
      case 64:
        AddTo(r.X, s);
        if (int64_t(r.X) + r.SourceX >= ScreenWidth) {
          // Sets the right edge exactly on the screen's: a width of 200 on an 800 wide screen
          // gives X 600. Phase 128 then narrows the slot against that edge.
          r.X = int32_t(std::clamp<int64_t>(int64_t(ScreenWidth) - r.SourceX, INT32_MIN, INT32_MAX));
          m.State = 128;
        }
        break;
      case 128:
        AddTo(r.X, s);
        AddTo(r.SourceX, -int64_t(s));
        if (r.SourceX <= 0) {
          r.State = 0;
          finish();
        }
        break;
      // Rising into view: the height grows as Y falls, so the bottom edge stays fixed. Phase 1024
      // is the reverse and ends with the slot's State at 0.
      case 256:
        AddTo(r.SourceY, s);
        AddTo(r.Y, -int64_t(s));
        if (r.SourceY > m.SourceY) {
          CopyGeometry(r, m);
          finish();
        }
        break;
      case 1024:
        AddTo(r.Y, s);
        AddTo(r.SourceY, -int64_t(s));
        if (r.SourceY < 0) {
          r.State = 0;
          finish();
        }
        break;
      // Coming down from a fixed top edge: Y stays, and the picture's lowest rows show first as
      // the source corner moves up. Phase 0x4000 draws it back up.
      case 4096:
        AddTo(r.SourceY, s);
        AddTo(r.Height, -int64_t(s));
        if (r.SourceY > m.SourceY) {
          CopyGeometry(r, m);
          r.State = 1;
          finish();
        }
        break;
      case 0x4000:
        AddTo(r.Height, s);
        AddTo(r.SourceY, -int64_t(s));
        if (r.SourceY < 0) {
          r.State = 0;
          finish();
        }
        break;
      default:
        break;
    }
  }
}

bool SetupCharaAnime(int track, int block) {
  if (!ValidTrack(track)) return true;
  SceneLockGuard lock;
  RunScreenDefinition(block, track);
  CharaAnimeCurrentFrame[track].Block = block;
  return true;
}

// A count out of range is ignored and the old one stays. The limit keeps a playing Rate inside the
// Frames array, since StepCharaAnime ends or wraps at FrameCount.
bool SetCharaAnimeFrameCount(int count, int track) {
  if (ValidTrack(track) && count >= 0 && count <= kCharaAnimeFrames) CharaAnimeTrack[track].FrameCount = count;
  return true;
}

bool SetCharaAnimeFrame(int track, const int32_t* a) {
  if (!ValidTrack(track) || a[1] < 0 || a[1] >= kCharaAnimeFrames) return true;
  CharaAnimeTrackRecord& t = CharaAnimeTrack[track];
  // The tick count and the pace belong to the whole track, so setting any frame restarts the tick,
  // and the last frame set decides the pace.
  t.TickCount = 0;
  t.TicksPerFrame = a[2];
  CharaAnimeFrameRecord& f = t.Frames[a[1]];
  f.Image = int16_t(a[0]);
  f.X = a[3];
  f.Y = a[4];
  f.Width = a[5];
  f.Height = a[6];
  f.SourceX = a[7];
  f.SourceY = a[8];
  return true;
}

bool GetCharaAnimeLastFrame(int track, int record) {
  // The answer goes into the record's Rate: 8 frames give 7, and an empty track gives -1, which
  // StepCharaAnime treats as no frame.
  if (ValidTrack(track) && record >= 0 && record < kTransitionCount)
    Rec(record).Rate = CharaAnimeTrack[track].FrameCount - 1;
  return true;
}

// Rate is the frame number. This call shows frame f even when the tick moves Rate on, because the
// geometry and image are taken beforehand. A Rate outside the frames loads nothing and keeps the
// geometry, but still counts ticks, so -1 reaches frame 0 in time.
bool StepCharaAnime(TransitionRecord& r, int track, uint8_t* color, uint8_t* mask) {
  if (!ValidTrack(track)) return true;
  CharaAnimeTrackRecord& t = CharaAnimeTrack[track];
  CharaAnimeCurrentFrameRecord& current = CharaAnimeCurrentFrame[track];
  const int32_t f = r.Rate;
  const bool framed = f >= 0 && f < kCharaAnimeFrames;
  if (framed) {
    const CharaAnimeFrameRecord& frame = t.Frames[f];
    r.X = frame.X;
    r.Y = frame.Y;
    r.Width = frame.Width;
    r.Height = frame.Height;
    r.SourceX = frame.SourceX;
    r.SourceY = frame.SourceY;
    current.Color = color;
    current.Mask = mask;
    current.Image = frame.Image;
  }
  t.TickCount = int32_t(uint32_t(t.TickCount) + 1);
  // With 3 ticks per frame, Rate advances on every third call; with 1 or less, on every call.
  if (t.TickCount >= t.TicksPerFrame) {
    AddTo(r.Rate, 1);
    t.TickCount = 0;
  }
  // Bit 0x2000 plays once and then wakes the script; bit 0x4000 goes back to frame 0.
  if (r.State & 0x2000) {
    if (r.Rate >= t.FrameCount) {
      r.State = 0x60000;
      AtomicStore(ScriptRuns, uint8_t(1));
    }
  } else if (r.State & 0x4000) {
    if (r.Rate >= t.FrameCount) r.Rate = 0;
  }
  if (framed) BlitCharaAnimeFrame(current);
  return true;
}

// Loads the image into the two buffers and draws nothing on the screen; with either buffer missing
// it does nothing.
bool BlitCharaAnimeFrame(CharaAnimeCurrentFrameRecord& frame) {
  if (frame.Color && frame.Mask) LoadRgbaImage(frame.Image, frame.Color, frame.Mask, ScreenWidth, ScreenHeight);
  return true;
}

// Only the counters are written, four words a track. The frames themselves are not, so they must
// be defined separately, and SetCharaAnimeFrame called after a load would reset the loaded tick
// count.
bool SaveCharaAnimeState(std::FILE* file) {
  int32_t words[kCharaAnimeTracks * 4];
  for (int i = 0; i < kCharaAnimeTracks; ++i) {
    const CharaAnimeTrackRecord& t = CharaAnimeTrack[i];
    words[i * 4 + 0] = t.TickCount;
    words[i * 4 + 1] = t.FrameCount;
    words[i * 4 + 2] = t.TicksPerFrame;
    words[i * 4 + 3] = t.Spare;
  }
  static_assert(sizeof words == kCharaAnimeStateBytes);
  return file && std::fwrite(words, 1, sizeof words, file) == sizeof words;
}

bool LoadCharaAnimeState(std::FILE* file) {
  int32_t words[kCharaAnimeTracks * 4];
  // Everything is read before a track is touched, so a short file leaves the tracks as they were.
  if (!file || std::fread(words, 1, sizeof words, file) != sizeof words) return false;
  for (int i = 0; i < kCharaAnimeTracks; ++i) {
    CharaAnimeTrackRecord& t = CharaAnimeTrack[i];
    t.TickCount = words[i * 4 + 0];
    // The file's count gets the same limits that SetCharaAnimeFrameCount enforces.
    t.FrameCount = std::clamp(words[i * 4 + 1], 0, kCharaAnimeFrames);
    t.TicksPerFrame = words[i * 4 + 2];
    t.Spare = words[i * 4 + 3];
  }
  return true;
}
