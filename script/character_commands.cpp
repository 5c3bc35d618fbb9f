// The character commands of the statement executor: the plain character slots, the base
// and face characters, the composite layers, their animation tracks, and the switches
// of the character systems and the name plate.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "core/game_state.h"
#include "core/image_archive.h"
#include "core/scene_lock.h"
#include "core/screen_buffers.h"
#include "core/settings.h"
#include "core/system_ini.h"
#include "platform/clock.h"
#include "scene/characters.h"
#include "scene/name_plate.h"
#include "scene/transition.h"
#include "scene/transition_internal.h"
#include "screens/change_menu.h"
#include "script/commands.h"
#include "script/executor.h"
#include "script/list_file.h"
#include "script/skip_executor.h"
#include "script/script_store.h"
#include "script/skip_commands.h"

namespace {

// Plain slots and tracks: 0 is slot 0, any other value slot 1.
int SlotOf(int32_t v) { return v == 0 ? 0 : 1; }
// Unlike SlotOf, which folds any nonzero value to slot 1, a layer number out of range is refused;
// the callers return before they touch a record.
bool IsLayer(int32_t v) { return v >= 0 && v < kCharacterLayerCount; }

// There is no range check here: `slot` must be 0 or 1, so callers pass it through SlotOf or test
// it first. Anything larger would reach a neighbouring record.
TransitionRecord& SlotRecord(int slot) { return Rec(kRecCharacterSlot0 + slot); }
uint8_t* SlotImage(int slot) { return slot == 0 ? LayerImage1 : LayerImage2; }
uint8_t* SlotMask(int slot) { return slot == 0 ? LayerMask1 : LayerMask2; }
TransitionRecord& Layer(int k) { return Rec(kRecCharacterLayer0 + k); }
TransitionRecord& Face(int k) { return Rec(kRecCharacterFace0 + k); }

// Level is left alone, so a caller that needs the fade to start from a given level sets it first.
// TransitionStartTime is one clock shared by the fades: starting another one restarts the time for
// those still running.
void StartFade(TransitionRecord& r, int32_t state, int32_t speed) {
  r.State = state;
  r.Rate = SpeedTable(speed);
  TransitionStartTime = NowMs();
}

// Stops the script and names the transition it waits for. Paths that finish at once must either
// not come here or set CurrentTransition back to 0 and ScriptRuns to 1.
void Wait(int32_t n) {
  CurrentTransition = n;
  ScriptRuns = 0;
}

void SetGeometry(TransitionRecord& r, int32_t x, int32_t y, int32_t width, int32_t height, int32_t source_x,
                 int32_t source_y) {
  r.X = x;
  r.Y = y;
  r.Width = width;
  r.Height = height;
  r.SourceX = source_x;
  r.SourceY = source_y;
}

// Only the six placement fields are copied. State, Level, Rate and Id stay with the target, which
// matters for the work records, whose Rate and Id carry other things than a fade speed and a
// picture.
void CopyGeometry(TransitionRecord& to, const TransitionRecord& from) {
  SetGeometry(to, from.X, from.Y, from.Width, from.Height, from.SourceX, from.SourceY);
}

// When either buffer is absent the decode is skipped without an error, though the caller's record
// still takes the picture number.
void DecodeSlotPicture(int32_t picture, uint8_t* image, uint8_t* mask) {
  if (image && mask) LoadRgbaImage(picture, image, mask, ScreenWidth, ScreenHeight);
}

// The plain-slot arguments: picture, x, y, source x, source y, width, height, speed, slot.
struct SlotArgs {
  int32_t picture, x, y, source_x, source_y, width, height, speed, slot;
};
// `a` points at x, not at the picture, because the list forms find the picture by name.
// SetCharactor passes args.a + 1 and so has its speed in a[7] and slot in a[8]; SetCharactorLst
// passes args.a and has them in a[6] and a[7].
SlotArgs SlotArgsAt(const int32_t* a, int32_t picture) {
  return {picture, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]};
}

// SetCharactor's steps 2 to 4.
int ShowSlot(const SlotArgs& s) {
  SceneLockGuard lock;
  const int slot = SlotOf(s.slot);
  TransitionRecord& r = SlotRecord(slot);
  // Zero is the start of a fade-in and also the mark tested at the end: at speed 0 it becomes 255,
  // so a Level still at 0 there means a fade was begun and the script has to wait.
  r.Level = 0;
  // Record fields: place on screen, place in the picture, size shown.
  SetGeometry(r, s.x, s.y, s.source_x, s.source_y, s.width, s.height);
  if (s.speed == 0) {
    r.State = 1;
    r.Level = 255;
  } else {
    StartFade(r, 2, s.speed);
  }
  r.Id = s.picture;
  DecodeSlotPicture(s.picture, SlotImage(slot), SlotMask(slot));
  if (r.Level == 0) Wait(kRecCharacterSlot0 + slot);
  return CommandDone;
}

// A picture that is already in the slot is not decoded or faded again, even when the place or size
// given differs. Picture 0 on an empty slot ends here too.
int SetSlot(const SlotArgs& s) {
  if (SlotRecord(SlotOf(s.slot)).Id == s.picture) return CommandDone;
  return ShowSlot(s);
}

// Three ways to go: an empty slot gets a plain show, a nonzero speed a cross-fade through the
// change record, and speed 0 an exchange on the spot with no wait.
int ChangeSlot(const SlotArgs& s) {
  const int slot = SlotOf(s.slot);
  TransitionRecord& r = SlotRecord(slot);
  // With no old picture there is nothing to cross-fade from. This comes before the guard below
  // because ShowSlot takes the scene lock itself.
  if (r.Id == 0) return ShowSlot(s);
  SceneLockGuard lock;
  if (s.speed != 0) {
    TransitionRecord& change = Rec(kRecCharacterChange);
    SetGeometry(change, s.x, s.y, s.source_x, s.source_y, s.width, s.height);
    // In the change record Id holds the slot number, not a picture; the new picture's number goes
    // to the slot's own record two lines below, while its geometry stays in the change record.
    change.Id = slot;
    StartFade(change, 0x80, s.speed);
    r.Id = s.picture;
    Wait(kRecCharacterChange);
    // The new picture goes to these two buffers so that the slot's own image and mask keep the old
    // one during the cross-fade. They are shared: the choice commands lay out their text in
    // WorkBuffer as well.
    DecodeSlotPicture(s.picture, NextBackGroundBuffer, WorkBuffer);
    return CommandDone;
  }
  r.State = 1;
  SetGeometry(r, s.x, s.y, s.source_x, s.source_y, s.width, s.height);
  r.Id = s.picture;
  DecodeSlotPicture(s.picture, SlotImage(slot), SlotMask(slot));
  return CommandDone;
}

// A slide's step in pixels a frame; a step below 0 counts as 0.
int32_t SlideRate(int32_t step) {
  // A step of 0 gives 8, 5 gives 48 and -3 counts as 0 and gives 8, so a slide has a nonzero rate.
  // The sum is made in 64 bits and capped, since a large step times 8 would overflow 32 bits.
  return int32_t(std::min<int64_t>(int64_t(std::max(step, 0)) * 8 + 8, INT32_MAX));
}

// Asked after a slide has been set up and its wait begun; when it holds, the caller overwrites the
// records with the end state and lets the script run on.
bool SlideAtOnce() { return EffectsSimple != 0 || KeyTestHolds(); }

// The composite layer's arguments: body, face, x, y, width, height, source x, source y.
void PlaceLayer(TransitionRecord& r, const int32_t* a) {
  // a[0] and a[1], the body and the face, are not placement: SetLayer and StageLayer store them,
  // each in its own way.
  r.X = a[2];
  r.Y = a[3];
  r.SourceX = a[4];
  r.SourceY = a[5];
  r.Width = a[6];
  r.Height = a[7];
}

// The face settings a0..a6: images a blink, place, size, place in the picture.
void SetFaceSettings(TransitionRecord& r, const int32_t* a) {
  // In a face record Rate is the blink's image count, not a fade speed. CopyGeometry does not
  // carry it, so a face that takes its place from the work record keeps its own count.
  r.Rate = a[0];
  r.X = a[1];
  r.Y = a[2];
  r.SourceX = a[3];
  r.SourceY = a[4];
  r.Width = a[5];
  r.Height = a[6];
}

// `id` is the number the script named and is what the record keeps; `picture` is what is loaded
// and may be a variant of it. State and Level are not touched, so a hidden layer stays hidden
// until one of the show commands.
int SetLayer(const int32_t* a, int32_t id, int32_t picture, int32_t layer) {
  if (!IsLayer(layer)) return CommandHalt;
  SceneLockGuard lock;
  LoadCharacterLayer(picture, a[1], layer);
  Layer(layer).Id = id;
  Face(layer).Id = a[1];
  PlaceLayer(Layer(layer), a);
  return CommandHalt;
}

// Prepares a picture in the work layer without changing what a visible layer holds;
// ShowCharactorChange brings it in later.
int StageLayer(const int32_t* a, int32_t id, int32_t picture) {
  SceneLockGuard lock;
  LoadCharacterLayer(picture, a[1], kWorkLayer);
  TransitionRecord& work = Rec(kRecWorkBody);
  work.Id = id;
  // The face number is parked in Rate, as the work record has one Id and the body uses it.
  // ShowCharactorChange must read it before it stores a fade speed in the same field.
  work.Rate = a[1];
  PlaceLayer(work, a);
  return CommandHalt;
}

// The all-layers fade of ShowCharaAllEx and ShowCharactorALL; at speed 0 every layer with
// a body is shown at once.
int FadeAllLayers(int32_t speed, bool shown_at_once) {
  TransitionRecord& all = Rec(kRecAllLayers);
  // Layers already at a nonzero level keep their state, so a character on screen does not fade in
  // again with the others.
  for (int k = 0; k < kCharacterLayerCount; ++k)
    if (Layer(k).Level == 0) Layer(k).State = 2;
  if (shown_at_once) {
    for (int k = 0; k < kCharacterLayerCount; ++k) {
      if (Layer(k).Id == 0) continue;
      Layer(k).Level = 255;
      Layer(k).State = 1;
    }
    // Undoes the wait the callers set before the call. On the fading path CurrentTransition stays
    // set and the callers stop the script themselves.
    CurrentTransition = 0;
    all.State = 0;
    return CommandDone;
  }
  StartFade(all, 2, speed);
  return CommandHalt;
}

// SetCharaEx: the statements of a run, and the count a nested SetCharaEx adds to it.
bool g_chara_ex_running = false;
// Kept in 64 bits because nested runs add whole 32-bit counts to what is left.
int64_t g_chara_ex_left = 0;

// A null cursor or end counts as the end, so a run stops instead of comparing against nothing.
bool AtSetEnd() { return !ScriptCursor || !ActiveSetEnd || ScriptCursor >= ActiveSetEnd; }

}  // namespace

int Cmd_SetCharactor(const ScriptArgs& args) { return SetSlot(SlotArgsAt(args.a + 1, args.a[0])); }

int Cmd_EraseCharactor(const ScriptArgs& args) {
  SceneLockGuard lock;
  const int slot = SlotOf(args.a[1]);
  TransitionRecord& r = SlotRecord(slot);
  // The Id goes before the State test, so a hidden slot forgets its picture too. It is also 0
  // during the fade-out, so SetSlot does not mistake the leaving picture for one already in place.
  r.Id = 0;
  if (r.State == 0) return CommandDone;
  if (args.a[0] == 0) {
    r.State = 0;
    r.Level = 0;
    return CommandDone;
  }
  StartFade(r, 4, args.a[0]);
  Wait(kRecCharacterSlot0 + slot);
  return CommandDone;
}

int Cmd_EraseCharaAll(const ScriptArgs& args) {
  SceneLockGuard lock;
  // With speed 0 or while skipping, both slots are cleared whatever a[1] says, and no wait begins.
  if (args.a[0] == 0 || SkipFlag != 0) {
    for (int slot = 0; slot < 2; ++slot) {
      TransitionRecord& r = SlotRecord(slot);
      r.State = r.Level = r.Id = 0;
    }
    return CommandDone;
  }
  const int slot = SlotOf(args.a[1]);
  // One record, that of the slot in a[1], carries the 0x200 state and is the one waited for. The
  // picture numbers are not cleared on this path.
  StartFade(SlotRecord(slot), 0x200, args.a[0]);
  Wait(kRecCharacterSlot0 + slot);
  return CommandDone;
}

int Cmd_ChangeCharactor(const ScriptArgs& args) { return ChangeSlot(SlotArgsAt(args.a + 1, args.a[0])); }

int Cmd_SetCharactorLst(const ScriptArgs& args) {
  const int32_t p = FindListIndex(args.s[0], "data01.lst", 10);
  // A name that is not found leaves the slot as it is. The plain and list forms share the same
  // code from here on.
  if (p == -1) return CommandHalt;
  return SetSlot(SlotArgsAt(args.a, p));
}

int Cmd_ChangeCharactorLst(const ScriptArgs& args) {
  const int32_t p = FindListIndex(args.s[0], "data01.lst", 10);
  if (p == -1) return CommandHalt;
  return ChangeSlot(SlotArgsAt(args.a, p));
}

namespace {
// SetCharaEx's run; `may_run` (when given) is asked before each statement.
int RunCharaEx(const ScriptArgs& args, bool (*may_run)()) {
  const int64_t n = std::max(args.a[0], 0);
  // A nested run adds its statements to the one that runs.
  if (g_chara_ex_running) {
    // Example: a run of 3 whose second statement is SetCharaEx 2 has 1 left at that point, becomes
    // 3, and executes 5 statements in all, the nested command included. Adding to the count avoids
    // a loop inside a loop.
    g_chara_ex_left += n;
    return CommandDone;
  }
  g_chara_ex_running = true;
  g_chara_ex_left = n;
  // The count is read again on each turn so that a nested addition takes effect. The loop tests
  // the count, the end of the set and `may_run`, but not ScriptRuns.
  while (g_chara_ex_left > 0 && !AtSetEnd() && (!may_run || may_run())) {
    // Counted down before the statement runs; the statement may itself add to the count.
    --g_chara_ex_left;
    ExecuteScriptCommand();
  }
  // A run cut short by the end of the set or by `may_run` drops what is left, so nothing carries
  // over into the next SetCharaEx.
  g_chara_ex_left = 0;
  g_chara_ex_running = false;
  return CommandDone;
}
}  // namespace

int Cmd_SetCharaEx(const ScriptArgs& args) { return RunCharaEx(args, nullptr); }

int Cmd_SetCharEffect(const ScriptArgs& args) {
  const int32_t* a = args.a;
  const int32_t x = a[0], y = a[1], width = a[2], height = a[3], source_x = a[4], source_y = a[5];
  const int slot = SlotOf(a[9]);
  SceneLockGuard lock;
  // The slide works on two records: `m` holds the destination and the direction, `c` is the
  // visible slot and starts at the screen edge. `m` must be complete before the at-once path below
  // copies it into `c`.
  TransitionRecord& m = Overlay(kOvlMoveTarget0 + slot);
  TransitionRecord& c = SlotRecord(slot);
  SetGeometry(m, x, y, source_x, source_y, width, height);
  m.Level = 255;
  // The screen edges of the original's 800 x 600 screen, at every screen size.
  switch (a[6]) {
    case 1:
      SetGeometry(c, 800, y, source_x, source_y, 0, height);
      c.State = 1;
      m.State = 0x10;
      break;
    case 2:
      SetGeometry(c, x, 600, source_x, 0, width, 0);
      c.State = 1;
      m.State = 0x100;
      break;
    case 3:
      SetGeometry(c, x, 0, source_x, 600, width, 0);
      c.State = 0x8000;
      m.State = 0x1000;
      break;
    default:
      // From the left edge the start depends on a sum: a[4] of 100 and a[2] of 300 give 400. It is
      // made in 64 bits and clamped, since two script values can exceed 32 bits together.
      SetGeometry(c, 0, y, int32_t(std::clamp<int64_t>(int64_t(source_x) + width, INT32_MIN, INT32_MAX)), source_y,
                  0, height);
      c.State = 1;
      m.State = 1;
      break;
  }
  c.Level = 255;
  m.Rate = SlideRate(a[7]);
  c.Id = a[8];
  ScriptRuns = 0;
  CurrentTransition = kCharacterMoveTransition;
  if (SlideAtOnce()) {
    // The slot jumps to the destination, the target's state is cleared so that no slide goes on,
    // and the wait set just above is taken back.
    CopyGeometry(c, m);
    c.Level = 255;
    c.State = 1;
    m.State = 0;
    ScriptRuns = 1;
    CurrentTransition = 0;
  }
  DecodeSlotPicture(a[8], SlotImage(slot), SlotMask(slot));
  return CommandDone;
}

int Cmd_EraseCharEffect(const ScriptArgs& args) {
  SceneLockGuard lock;
  const int slot = SlotOf(args.a[0]);
  TransitionRecord& c = SlotRecord(slot);
  TransitionRecord& m = Overlay(kOvlMoveTarget0 + slot);
  c.Id = 0;
  ScriptRuns = 0;
  CurrentTransition = kCharacterMoveTransition;
  m.Rate = SlideRate(args.a[1]);
  // Each leaving state is four times the entering state of the same a[6] value in SetCharEffect: 1
  // and 4, 0x10 and 0x40, 0x100 and 0x400, 0x1000 and 0x4000. Keep the two switches in step.
  switch (args.a[2]) {
    case 1: m.State = 0x40; break;
    case 2: m.State = 0x400; break;
    case 3: m.State = 0x4000; break;
    default: m.State = 4; break;
  }
  if (args.a[2] == 2 || args.a[2] == 3) c.State = 0x8000;
  // The slide out ends before it begins: both states go to 0 and the script is not held.
  if (SlideAtOnce()) {
    c.State = 0;
    m.State = 0;
    ScriptRuns = 1;
    CurrentTransition = 0;
  }
  return CommandHalt;
}

int Cmd_LoadBaseChar(const ScriptArgs& args) {
  const int32_t picture = args.a[0], index = args.a[1];
  // Four pictures can be loaded here, one more than there are layer records to keep them, so the
  // check is wider than IsLayer. Nothing is drawn yet: ShowCharaEx or ShowCharaAllEx puts the face
  // on the base.
  if (index < 0 || index > 3) return CommandDone;
  SceneLockGuard lock;
  // Index 3 has no layer record of its own: its picture alone.
  if (index < kCharacterLayerCount) {
    TransitionRecord& r = Layer(index);
    r.Id = picture;
    r.SourceX = args.a[2];
    r.SourceY = args.a[3];
  }
  LoadBaseFaceCharacter(picture, index, args.a[2], args.a[3], args.s[0]);
  return CommandDone;
}

int Cmd_LoadFaceChar(const ScriptArgs& args) {
  const int32_t picture = args.a[0], index = args.a[1];
  if (index < 0 || index > 3) return CommandDone;
  SceneLockGuard lock;
  if (index < kCharacterLayerCount) {
    TransitionRecord& r = Face(index);
    r.Id = picture;
    r.X = args.a[2];
    r.Y = args.a[3];
    r.SourceX = args.a[4];
    r.SourceY = args.a[5];
  } else {
    // Index 3 has no face record either, so its offset lives in these two variables, which
    // ShowCharaEx and its fast-forward form read back.
    FaceOffset3X = args.a[2];
    FaceOffset3Y = args.a[3];
  }
  // Bases and faces go through one loader; faces take the entries from kFirstFaceEntry on, so face
  // 1 does not replace base 1.
  LoadBaseFaceCharacter(picture, kFirstFaceEntry + index, args.a[4], args.a[5], args.s[0]);
  return CommandDone;
}

int Cmd_ShowCharaEx(const ScriptArgs& args) {
  const int32_t index = args.a[0], speed = args.a[3];
  if (index < 0 || index > 3) return CommandDone;
  SceneLockGuard lock;
  // Index 3 is composed and nothing more: it has no place, level or fade, so a[1] to a[3] are
  // ignored and the script goes on.
  if (index == 3) {
    ComposeFaceOnBase(3, FaceOffset3X, FaceOffset3Y);
    return CommandDone;
  }
  // The base and face must have been loaded before this. The face's offset comes from its record,
  // where LoadFaceChar put it.
  ComposeFaceOnBase(index, Face(index).X, Face(index).Y);
  TransitionRecord& r = Layer(index);
  r.X = args.a[1];
  r.Y = args.a[2];
  if (speed == 0) {
    r.State = 1;
    r.Level = 255;
    return CommandDone;
  }
  StartFade(r, 2, speed);
  Wait(kRecCharacterLayer0 + index);
  return CommandDone;
}

int Cmd_ShowCharaAllEx(const ScriptArgs& args) {
  const int32_t speed = args.a[0];
  SceneLockGuard lock;
  TransitionRecord& all = Rec(kRecAllLayers);
  all.State = 2;
  all.Level = 0;
  CurrentTransition = kRecAllLayers;
  for (int k = 0; k < kCharacterLayerCount; ++k) {
    ComposeFaceOnBase(k, Face(k).X, Face(k).Y);
    // The places come in pairs after the speed: layer 0 takes a[1] and a[2], layer 1 takes a[3]
    // and a[4].
    Layer(k).X = args.a[1 + 2 * k];
    Layer(k).Y = args.a[2 + 2 * k];
  }
  const int result = FadeAllLayers(speed, speed == 0);
  // At speed 0 FadeAllLayers has already cleared the wait; stopping the script then would leave it
  // with no transition to wait for.
  if (speed != 0) ScriptRuns = 0;
  return result;
}

int Cmd_SetCharactorEx(const ScriptArgs& args) { return SetLayer(args.a, args.a[0], args.a[0], args.a[8]); }

int Cmd_SetCharaPartsEx(const ScriptArgs& args) {
  if (!IsLayer(args.a[7])) return CommandHalt;
  SetFaceSettings(Face(args.a[7]), args.a);
  return CommandHalt;
}

int Cmd_ChangeCharactorEx(const ScriptArgs& args) { return StageLayer(args.a, args.a[0], args.a[0]); }

int Cmd_ChangeCharaPartsEx(const ScriptArgs& args) {
  SetFaceSettings(Rec(kRecWorkFace), args.a);
  return CommandHalt;
}

int Cmd_ShowCharactor(const ScriptArgs& args) {
  const int32_t speed = args.a[1], layer = args.a[5];
  if (!IsLayer(layer)) return CommandDone;
  SceneLockGuard lock;
  TransitionRecord& l = Layer(layer);
  TransitionRecord& b = Face(layer);
  l.State = 2;
  l.Level = 0;
  CurrentTransition = kRecCharacterLayer0 + layer;
  if (speed == 0)
    l.State = 1;
  else
    StartFade(l, 2, speed);
  // a[2] turns the face's record on or off and a[3] is its level. The same two arguments mean the
  // same in the other ShowCharactor forms that take them.
  b.Level = args.a[3];
  b.State = args.a[2] != 0 ? 1 : 0;
  ScriptRuns = 0;
  // Speed 0 takes back the wait prepared above and shows the body at full level at once.
  if (speed == 0) {
    CurrentTransition = 0;
    l.Level = 255;
    ScriptRuns = 1;
  }
  return CommandDone;
}

int Cmd_ShowCharactorALL(const ScriptArgs& args) {
  const int32_t speed = args.a[1];
  SceneLockGuard lock;
  TransitionRecord& all = Rec(kRecAllLayers);
  all.State = 2;
  all.Level = 0;
  CurrentTransition = kRecAllLayers;
  const int result = FadeAllLayers(speed, speed == 0);
  if (speed != 0) {
    // One record serves the faces of all layers during the common fade. At speed 0 there is no
    // such fade and it is left alone.
    TransitionRecord& faces = Rec(kRecAllLayersFace);
    faces.Level = args.a[3];
    faces.State = args.a[2] != 0 ? 1 : 0;
    ScriptRuns = 0;
  }
  return result;
}

int Cmd_ShowCharactorChange(const ScriptArgs& args) {
  const int32_t speed = args.a[1], layer = args.a[5];
  if (!IsLayer(layer)) return CommandDone;
  SceneLockGuard lock;
  TransitionRecord& l = Layer(layer);
  TransitionRecord& b = Face(layer);
  TransitionRecord& work = Rec(kRecWorkBody);
  TransitionRecord& work_face = Rec(kRecWorkFace);
  // A hidden layer has no old picture to blend with, so the staged one is moved in whole and faded
  // in like a new character. A visible layer goes on to the cross-fade below.
  if (l.State == 0) {
    CopyWorkToLayer(layer);
    l.Id = work.Id;
    b.Id = work.Rate;
    CopyGeometry(l, work);
    CopyGeometry(b, work_face);
    l.State = 2;
    l.Level = 0;
    CurrentTransition = kRecCharacterLayer0 + layer;
    if (speed == 0)
      l.State = 1;
    else
      StartFade(l, 2, speed);
    b.Level = args.a[3];
    b.State = args.a[2] != 0 ? 1 : 0;
    ScriptRuns = 0;
    if (speed == 0) {
      l.Level = 255;
      CurrentTransition = 0;
      ScriptRuns = 1;
    }
    return CommandDone;
  }
  // The layer takes the new numbers as the cross-fade starts. The face number must be read from
  // work.Rate here, because the fade speed replaces it further down.
  l.Id = work.Id;
  b.Id = work.Rate;
  work.State = 2;
  work.Level = 0;
  b.State = 0;
  b.Level = args.a[3];
  // The layer's own face is switched off for the duration of the cross-fade, so the wish for a
  // face in a[2] is noted as bit 0x10 in the work face's state.
  if (args.a[2] != 0) work_face.State |= 0x10;
  work_face.Id = layer;
  ScriptRuns = 0;
  if (speed == 0) {
    // Runs the normal end of the cross-fade at once, so both speeds finish through the same code;
    // the fields above must be set before it.
    EndLayerCrossFade();
    return CommandDone;
  }
  work.Rate = SpeedTable(speed);
  TransitionStartTime = NowMs();
  return CommandDone;
}

int Cmd_ShowCharactorChangeALL(const ScriptArgs& args) {
  SceneLockGuard lock;
  for (int k = 0; k < kCharacterLayerCount; ++k) {
    const int32_t body = args.a[k];
    // 0 leaves that layer as it is. The others get a new body with the face they already have, and
    // their State and Level do not change.
    if (body == 0) continue;
    LoadCharacterLayer(body, Face(k).Id, k);
    Layer(k).Id = body;
  }
  return CommandHalt;
}

int Cmd_ShowCharactorParts(const ScriptArgs& args) {
  const int32_t speed = args.a[1], layer = args.a[5];
  if (!IsLayer(layer)) return CommandHalt;
  SceneLockGuard lock;
  TransitionRecord& work_face = Rec(kRecWorkFace);
  TransitionRecord& b = Face(layer);
  // Only the face changes here. The layer's own face record rests while the work face record
  // carries the fade.
  b.State = 0;
  work_face.State = 2;
  work_face.Level = 0;
  if (speed == 0) {
    Layer(layer).State = 1;
  } else {
    work_face.Rate = SpeedTable(speed);
    TransitionStartTime = NowMs();
  }
  b.Level = args.a[3];
  if (args.a[2] != 0) work_face.State |= 0x10;
  // Here the work face's Id is a record number, whereas ShowCharactorChange stores a plain layer
  // number in the same field.
  work_face.Id = kRecCharacterFace0 + layer;
  ScriptRuns = 0;
  if (speed == 0) EndFaceCrossFade();
  return CommandHalt;
}

int Cmd_EraseCharactorEx(const ScriptArgs& args) {
  const int32_t speed = args.a[0], layer = args.a[1];
  if (!IsLayer(layer)) return CommandHalt;
  SceneLockGuard lock;
  // Done before the State test, so a request for a layer that is still hidden is dropped too.
  if (IsChangeMenuShown()) ForgetCharacterRequest(layer);
  TransitionRecord& l = Layer(layer);
  if (l.State == 0) return CommandDone;
  l.Id = 0;
  Face(layer).Id = 0;
  CurrentTransition = kRecCharacterLayer0 + layer;
  l.State = 4;
  l.Level = 255;
  ScriptRuns = 0;
  if (speed == 0) {
    l.State = 0;
    // Nothing is left to wait for: a click must not be spent on it.
    CurrentTransition = 0;
    ScriptRuns = 1;
  } else {
    StartFade(l, 4, speed);
  }
  return CommandHalt;
}

int Cmd_EraseCharaAllEx(const ScriptArgs& args) {
  SceneLockGuard lock;
  // The bound includes the work layer, so a request for a staged picture is dropped along with
  // those of the visible layers.
  if (IsChangeMenuShown())
    for (int k = 0; k <= kWorkLayer; ++k) ForgetCharacterRequest(k);
  if (args.a[0] == 0) {
    // Clears from the first layer's record up to, but not including, the work body, so a body
    // staged for a later change survives.
    for (int k = kRecCharacterLayer0; k < kRecWorkBody; ++k) Rec(k).State = Rec(k).Level = Rec(k).Id = 0;
    return CommandDone;
  }
  // The stepper fades all three layers from record 40.
  StartFade(Layer(0), 0x200, args.a[0]);
  Wait(kRecCharacterLayer0);
  return CommandDone;
}

int Cmd_SetCnCharctor(const ScriptArgs& args) {
  // Tested before the variant is chosen, since SelectCharacterVariant is given the layer number;
  // SetLayer's own test would come too late for that.
  if (!IsLayer(args.a[8])) return CommandHalt;
  const int v = SelectCharacterVariant(args.a[0], args.a[8]);
  return SetLayer(args.a, args.a[0], v, args.a[8]);
}

int Cmd_ChangeCnCharactor(const ScriptArgs& args) {
  const int v = SelectCharacterVariant(args.a[0], args.a[8]);
  return StageLayer(args.a, args.a[0], v);
}

int Cmd_SetCharaMode(const ScriptArgs&) {
  AllocCharacterLayers();
  return CommandHalt;
}

int Cmd_SetCharaModeEx(const ScriptArgs&) {
  EnableBaseFaceCharacters();
  return CommandHalt;
}

int Cmd_SetNameSystem(const ScriptArgs& args) {
  NameWindowSettingsRecord& n = NameWindowSettings;
  const size_t length = std::strlen(args.s[0]);
  // The closing zero needs a byte too, so a name as long as the array is already too long. The
  // test precedes any change: a refused name leaves the old settings whole.
  if (length >= sizeof n.ArchiveName) {
    std::fprintf(stderr, "SetNameSystem: archive name of %zu bytes refused\n", length);
    return CommandDone;
  }
  n.Enabled = args.a[0] != 0 ? 1 : 0;
  std::memcpy(n.ArchiveName, args.s[0], length + 1);
  SetupNameWindow(1, args.a[1], args.a[2], args.a[3], args.a[4]);
  return CommandDone;
}

int Cmd_Anime_Setup(const ScriptArgs& args) {
  // Tracks 0 and 1 only: a third would be the window's record.
  if (args.a[0] != 0 && args.a[0] != 1) return CommandHalt;
  const int track = args.a[0];
  SceneLockGuard lock;
  SetupCharaAnime(track, args.a[1]);
  SlotRecord(track).Id = args.a[1];
  return CommandHalt;
}

int Cmd_Anime_Srart(const ScriptArgs& args) {
  const int track = SlotOf(args.a[0]);
  SceneLockGuard lock;
  TransitionRecord& r = SlotRecord(track);
  // a[1] of 0 plays once (0x2000), anything else loops (0x4000). Anime_Wait relies on these bits
  // to tell which track will end.
  r.State = args.a[1] == 0 ? 0x2000 : 0x4000;
  r.Rate = 0;
  SetCharaAnimeFrameCount(args.a[2], track);
  return CommandHalt;
}

int Cmd_Anime_Wait(const ScriptArgs& args) {
  if (args.a[0] != 0 && args.a[0] != 1) return CommandDone;
  const int track = args.a[0];
  // Only a track playing once ends: an ended, idle or looping one is not waited for.
  if ((SlotRecord(track).State & 0x2000) == 0) return CommandDone;
  TransitionRecord& wait = Rec(kRecAnimeWait);
  wait.State = 0x10000;
  // Rate holds the number of the record to watch, not a speed, so one wait record serves both
  // tracks.
  wait.Rate = kRecCharacterSlot0 + track;
  Wait(kRecAnimeWait);
  return CommandDone;
}

// The fast-forward forms.

int Skip_SetCharactor(const ScriptArgs& args) {
  SlotArgs s = SlotArgsAt(args.a + 1, args.a[0]);
  // With speed 0 ShowSlot goes straight to full level and begins no wait. It is called instead of
  // SetSlot, so the picture is decoded even if the slot already has it.
  s.speed = 0;
  KeepWaitState keep;
  ShowSlot(s);
  return CommandDone;
}

int Skip_EraseCharactor(const ScriptArgs& args) {
  TransitionRecord& r = SlotRecord(SlotOf(args.a[1]));
  r.Level = r.Id = r.State = 0;
  return CommandDone;
}

int Skip_EraseCharaAll(const ScriptArgs&) {
  for (int slot = 0; slot < 2; ++slot) {
    TransitionRecord& r = SlotRecord(slot);
    r.Level = r.Id = r.State = 0;
  }
  return CommandDone;
}

int Skip_SetCharEffect(const ScriptArgs& args) {
  const int32_t* a = args.a;
  const int slot = SlotOf(a[9]);
  SceneLockGuard lock;
  TransitionRecord& c = SlotRecord(slot);
  // The slot goes straight to the place SetCharEffect gives its move target, with the arguments in
  // the same order; the edge and the step are not used.
  SetGeometry(c, a[0], a[1], a[4], a[5], a[2], a[3]);
  c.Id = a[8];
  c.Level = 255;
  c.State = 1;
  DecodeSlotPicture(a[8], SlotImage(slot), SlotMask(slot));
  return CommandDone;
}

int Skip_EraseCharEffect(const ScriptArgs& args) {
  TransitionRecord& c = SlotRecord(SlotOf(args.a[0]));
  c.Id = c.State = 0;
  return CommandDone;
}

// The statements count toward the run's bound.
int Skip_SetCharaEx(const ScriptArgs& args) { return RunCharaEx(args, TakeFastForwardStatement); }

int Skip_ShowCharactor(const ScriptArgs& args) {
  const int32_t layer = args.a[5];
  if (!IsLayer(layer)) return CommandDone;
  SceneLockGuard lock;
  TransitionRecord& l = Layer(layer);
  TransitionRecord& b = Face(layer);
  l.Level = 255;
  l.State = 1;
  b.Level = args.a[3];
  b.State = args.a[2] != 0 ? 1 : 0;
  ScriptRuns = 1;
  return CommandDone;
}

int Skip_ShowCharactorALL(const ScriptArgs&) {
  SceneLockGuard lock;
  for (int k = 0; k < kCharacterLayerCount; ++k) {
    // A layer with no body must not be switched on.
    if (Layer(k).Id == 0) continue;
    Layer(k).Level = 255;
    Layer(k).State = 1;
  }
  return CommandDone;
}

// The body and face staged by ChangeCharactorEx go to the layer named; the script's wait
// is left as it is.
int Skip_ShowCharactorChange(const ScriptArgs& args) {
  const int32_t layer = args.a[5];
  if (!IsLayer(layer)) return CommandDone;
  SceneLockGuard lock;
  TransitionRecord& l = Layer(layer);
  TransitionRecord& b = Face(layer);
  TransitionRecord& work = Rec(kRecWorkBody);
  TransitionRecord& work_face = Rec(kRecWorkFace);
  b.State = 0;
  b.Level = args.a[3];
  l.State = 1;
  CopyWorkToLayer(layer);
  l.Id = work.Id;
  // As in the normal form, the staged face number is in the work record's Rate.
  b.Id = work.Rate;
  // No cross-fade follows, so both work records are put to rest.
  work.State = work_face.State = 0;
  CopyGeometry(l, work);
  l.Level = 255;
  CopyGeometry(b, work_face);
  if (args.a[2] != 0) b.State = 1;
  return CommandDone;
}

int Skip_ShowCharactorParts(const ScriptArgs& args) {
  const int32_t layer = args.a[5];
  if (!IsLayer(layer)) return CommandDone;
  SceneLockGuard lock;
  TransitionRecord& b = Face(layer);
  Layer(layer).State = 1;
  // Takes the place set by ChangeCharaPartsEx straight from the work face, since there is no fade
  // whose end would do it.
  CopyGeometry(b, Rec(kRecWorkFace));
  b.Level = args.a[3];
  b.State = args.a[2] != 0 ? 1 : 0;
  return CommandDone;
}

int Skip_ShowCharaEx(const ScriptArgs& args) {
  const int32_t index = args.a[0];
  if (index < 0 || index > 3) return CommandDone;
  SceneLockGuard lock;
  if (index == 3) {
    ComposeFaceOnBase(3, FaceOffset3X, FaceOffset3Y);
  } else {
    ComposeFaceOnBase(index, Face(index).X, Face(index).Y);
    TransitionRecord& r = Layer(index);
    r.X = args.a[1];
    r.Y = args.a[2];
    r.Level = 255;
    r.State = 1;
  }
  CurrentTransition = 0;
  ScriptRuns = 1;
  return CommandDone;
}

int Skip_ShowCharaAllEx(const ScriptArgs& args) {
  SceneLockGuard lock;
  for (int k = 0; k < kCharacterLayerCount; ++k) {
    ComposeFaceOnBase(k, Face(k).X, Face(k).Y);
    TransitionRecord& l = Layer(k);
    l.X = args.a[1 + 2 * k];
    l.Y = args.a[2 + 2 * k];
    // Empty layers are still composed and placed, so their position is ready for a later body, but
    // they are not made visible.
    if (l.Id == 0) continue;
    l.Level = 255;
    l.State = 1;
  }
  return CommandDone;
}

int Skip_EraseCharactorEx(const ScriptArgs& args) {
  const int32_t layer = args.a[1];
  if (!IsLayer(layer)) return CommandDone;
  SceneLockGuard lock;
  if (IsChangeMenuShown()) ForgetCharacterRequest(layer);
  TransitionRecord& l = Layer(layer);
  TransitionRecord& b = Face(layer);
  // No State test here: the records are cleared even when the layer is already hidden.
  l.Id = l.State = l.Level = 0;
  b.Id = b.State = 0;
  return CommandDone;
}
