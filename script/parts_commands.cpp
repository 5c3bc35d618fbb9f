// The parts and animation commands: the free part, the object part, the animation slots,
// the parts effect, the title animations, the page-wait icon and the SetSpriteEx pictures.
#include <algorithm>
#include <climits>
#include <cstdint>

#include "core/game_state.h"
#include "core/image_archive.h"
#include "core/post_effects.h"
#include "core/scene_lock.h"
#include "core/screen_buffers.h"
#include "platform/clock.h"
#include "scene/anime_slots.h"
#include "scene/transition.h"
#include "screens/screen_definition.h"
#include "script/commands.h"
#include "script/executor.h"
#include "script/list_file.h"

namespace {

// Makes the script wait for transition `n`. Commands that turn out to finish at once undo this by
// setting CurrentTransition to 0 and ScriptRuns to 1.
void StartWait(int32_t n) {
  CurrentTransition = n;
  ScriptRuns = 0;
}

// The free part's picture decoded at the free space's size (nothing without one).
void LoadFreePart(int32_t part) {
  if (FreeSpaceImage && FreeSpaceMask && part >= 0)
    LoadPartsImage(part, FreeSpaceImage, FreeSpaceMask, FreeSpaceWidth, FreeSpaceHeight);
}

// Fills the position, source and size from the script arguments. `y` is passed separately because
// FastSetFreeParts shifts it. State is left to the caller, which must hold the scene lock and set
// it afterwards.
void PlaceFreePart(const int32_t* a, int32_t y) {
  TransitionRecord& r = Overlay(kOvlFreeParts);
  r.X = a[1];
  r.Y = y;
  r.SourceX = a[3];
  r.SourceY = a[4];
  r.Width = a[5];
  r.Height = a[6];
  r.Id = a[0];
  r.Level = 0;
}

// SetObjParts with its arguments from `a`: picture, x, y, w, h, first column and row,
// speed, flag, depth.
int ShowObjectPart(const int32_t* a) {
  // Shared by SetObjParts and SetObjPartsLst. The part record holds what is shown, the step record
  // how it gets there; both change under one lock.
  TransitionRecord& part = Rec(kRecObjectPart);
  TransitionRecord& step = Rec(kRecObjectPartStep);
  {
    SceneLockGuard lock;
    // The buffers must exist at the new size before the part is switched on. If they cannot be
    // had, both records are cleared and the script runs on without a wait.
    if (!AllocateObjectPart(a[3], a[4])) {
      part = TransitionRecord{};
      step.State = step.Level = 0;
      return CommandHalt;
    }
    part.X = a[1];
    part.Y = a[2];
    part.SourceX = a[3];
    part.SourceY = a[4];
    part.Width = a[5];
    part.Height = a[6];
    part.Level = 0;
    part.State = 1;
    part.Id = a[0];
    StartWait(kRecObjectPartStep);
    step.Level = 1;
    // Speed 0 shows the part fully, at level 255, and takes back the wait just started. Any other
    // speed starts from level 0 and leaves the script waiting.
    if (a[7] == 0) {
      step.State = step.Level = 0;
      part.Level = 255;
      CurrentTransition = 0;
      ScriptRuns = 1;
    } else {
      step.State = 0x2000;
      step.Rate = SpeedTable(a[7]);
      TransitionStartTime = NowMs();
    }
    // The flag and depth bits are added to the State of 1 set above. A set flag with depth 2 gives
    // 0x14000001; a depth other than 1 or 2 gets the 0x1000000 bit.
    if (a[8] != 0) part.State |= 0x10000000;
    part.State |= a[9] == 1 ? 0x2000000 : a[9] == 2 ? 0x4000000 : 0x1000000;
  }
  // The picture number is summed in 64 bits and checked, so a huge argument skips the load instead
  // of overflowing into another number.
  const int64_t entry = int64_t(a[0]) + kFirstObjectPicture;
  if (a[0] >= 0 && entry <= INT32_MAX)
    LoadRgbaImage(int(entry), ObjectPartImage, ObjectPartMask, ObjectPartWidth, ObjectPartHeight);
  return CommandHalt;
}

}  // namespace

int Cmd_CreateFreeSpace(const ScriptArgs& args) {
  SceneLockGuard lock;
  AllocateFreeSpace(args.a[0], args.a[1]);
  TransitionRecord& r = Overlay(kOvlFreeParts);
  r.SourceX = args.a[0];
  r.SourceY = args.a[1];
  return CommandHalt;
}

int Cmd_SetFreeParts(const ScriptArgs& args) {
  const int32_t* a = args.a;
  // Decoded before the lock is taken, so the lock is held just for the record changes.
  LoadFreePart(a[0]);
  SceneLockGuard lock;
  PlaceFreePart(a, a[2]);
  TransitionRecord& r = Overlay(kOvlFreeParts);
  if (a[7] == 0) {
    r.State = 1;
    r.Level = 255;
    return CommandDone;
  }
  // A speed other than 0 starts a timed appearance with the script paused. CommandDone is returned
  // either way; it is ScriptRuns that holds the script.
  r.State = 2;
  r.Rate = SpeedTable(a[7]);
  TransitionStartTime = NowMs();
  StartWait(kFreePartsTransition);
  return CommandDone;
}

int Cmd_EraseFreeParts(const ScriptArgs& args) {
  SceneLockGuard lock;
  TransitionRecord& r = Overlay(kOvlFreeParts);
  r.Id = 0;
  // Speed 0 removes the part at once; otherwise State 4 runs the timed removal and the script
  // waits for it.
  if (args.a[0] == 0) {
    r.State = r.Level = 0;
    return CommandDone;
  }
  r.State = 4;
  r.Rate = SpeedTable(args.a[0]);
  TransitionStartTime = NowMs();
  StartWait(kFreePartsTransition);
  return CommandDone;
}

int FastSetFreeParts(const ScriptArgs& args) {
  const int32_t* a = args.a;
  SceneLockGuard lock;
  LoadFreePart(a[0]);
  // Places the part one pixel higher than asked: y 100 becomes 99. The 64-bit step and the lower
  // bound keep the smallest y from overflowing.
  PlaceFreePart(a, int32_t(std::max<int64_t>(int64_t(a[2]) - 1, INT32_MIN)));
  TransitionRecord& r = Overlay(kOvlFreeParts);
  r.State = 1;
  r.Level = 255;
  return CommandDone;
}

int FastEraseFreeParts(const ScriptArgs&) {
  SceneLockGuard lock;
  TransitionRecord& r = Overlay(kOvlFreeParts);
  r.Id = r.State = r.Level = 0;
  return CommandDone;
}

int Cmd_SetObjParts(const ScriptArgs& args) { return ShowObjectPart(args.a); }

int Cmd_SetObjPartsLst(const ScriptArgs& args) {
  const int32_t k = FindListIndex(args.s[0], "data05.lst", 0);
  if (k < 0) return CommandHalt;
  // The index found for the name becomes the picture, and the nine script arguments move up by
  // one: a0 of this command is the x that ShowObjectPart expects in a[1]. A name that is not found
  // shows nothing.
  int32_t a[10] = {k};
  std::copy(args.a, args.a + 9, a + 1);
  return ShowObjectPart(a);
}

int Cmd_EraseObjParts(const ScriptArgs& args) {
  SceneLockGuard lock;
  TransitionRecord& part = Rec(kRecObjectPart);
  TransitionRecord& step = Rec(kRecObjectPartStep);
  part.Id = 0;
  // Level tells the step what it does: 1 shows the part, 2 moves it and 3 erases it.
  step.Level = 3;
  StartWait(kRecObjectPartStep);
  if (args.a[0] == 0) {
    part.State = 0;
    CurrentTransition = 0;
    step.Level = 0;
    ScriptRuns = 1;
    return CommandDone;
  }
  step.State = 0x2000;
  step.Rate = SpeedTable(args.a[0]);
  TransitionStartTime = NowMs();
  return CommandHalt;
}

int Cmd_MoveObjParts(const ScriptArgs& args) {
  SceneLockGuard lock;
  TransitionRecord& step = Rec(kRecObjectPartStep);
  // The target goes into the step record and the part keeps its present position. Width and Height
  // carry the step sizes here, not a size.
  step.X = args.a[0];
  step.Y = args.a[1];
  // A step of 0 or less arrives at once.
  step.Width = std::max(args.a[2], 0);
  step.Height = std::max(args.a[3], 0);
  step.Level = 2;
  step.State = 0x2000;
  StartWait(kRecObjectPartStep);
  return CommandHalt;
}

int Cmd_LoadAnimeFile(const ScriptArgs& args) {
  AnimeObjectRecord* slot = AnimeSlot(args.a[1]);
  if (!slot) return CommandDone;
  SceneLockGuard lock;
  // The definition runs first, so the slot fields set below hold whatever it did. The last index
  // is kept within the frame table, and Mode 0 leaves the slot still until StartAnime.
  RunScreenDefinition(args.a[0], args.a[1]);
  slot->Block = args.a[0];
  slot->LastChange = int32_t(NowMs());
  slot->Current = 0;
  slot->LastIndex = std::clamp(args.a[2], 0, kAnimeFrameCount - 1);
  slot->Mode = 0;
  return CommandDone;
}

int Cmd_LoadAnimeBuffer(const ScriptArgs& args) {
  if (WorkBuffer) LoadRgbImage(WorkBuffer, 0, args.a[0]);
  AnimeBufferPicture = args.a[0];
  return CommandDone;
}

int Cmd_StartAnime(const ScriptArgs& args) {
  AnimeObjectRecord* slot = AnimeSlot(args.a[0]);
  if (!slot) return CommandHalt;
  const int32_t play = args.a[1];
  const bool disk = args.a[2] != 0;
  // Play values 1, 0 and others give modes 1, 2 and 8, or the same bits shifted up by eight when
  // the frames come from disk: play 0 from disk gives 0x200.
  slot->Hold = play;
  if (!disk)
    slot->Mode = play == 1 ? 1 : play == 0 ? 2 : 8;
  else
    slot->Mode = play == 1 ? 0x100 : play == 0 ? 0x200 : 0x800;
  // A disk animation needs its first picture in WorkBuffer before it starts. LoadAnimeBuffer fills
  // the same buffer, so its picture is replaced.
  if (disk && WorkBuffer) LoadRgbImage(WorkBuffer, 0, slot->Frames[0].RawFrame);
  slot->Current = 0;
  Rec(kRecAnimeSlots).State = 1;
  return CommandHalt;
}

int Cmd_StopAnime(const ScriptArgs& args) {
  // Clears the whole slot, frames included, so LoadAnimeFile has to fill it before it can play
  // again. The shared slot record stays on for the other slots.
  if (AnimeObjectRecord* slot = AnimeSlot(args.a[0])) *slot = AnimeObjectRecord{};
  return CommandHalt;
}

int Cmd_StartPatrsEffect(const ScriptArgs& args) {
  TransitionRecord& r = Rec(kRecScreenObjects);
  r.State = 1;
  r.Rate = args.a[0];
  // The script stops here and the new game mode takes over, with a0 passed on in Rate.
  ScriptRuns = 0;
  GameMode = kModePartsEffect;
  return CommandHalt;
}

int Cmd_StartObjectAnime(const ScriptArgs&) {
  Rec(kRecObjectAnime).State = 1;
  return CommandHalt;
}

int Cmd_EraseRoll(const ScriptArgs&) {
  TransitionRecord& r = Rec(kRecHoverHighlight);
  r.State = r.Level = 0;
  return CommandDone;
}

int Cmd_SetSpriteEx(const ScriptArgs&) {
  AllocateSpriteExBuffers();
  return CommandHalt;
}
