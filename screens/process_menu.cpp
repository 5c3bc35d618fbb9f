// The process menu: its definition keywords, its pointer handlers and its composer.
#include "screens/process_menu.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/blend.h"
#include "core/compositor_blit.h"
#include "core/image_archive.h"
#include "core/scene_lock.h"
#include "input/pointer_input.h"
#include "media/ogg_decoder.h"
#include "media/sound_device.h"
#include "media/sound_dispatcher.h"
#include "platform/clock.h"
#include "scene/characters.h"
#include "screens/definition_reader.h"
#include "screens/menu_hit.h"
#include "script/script_store.h"
#include "state/game_state.h"
#include "state/menu_screens.h"
#include "state/modes.h"
#include "state/scene_state.h"
#include "state/screen_buffers.h"
#include "state/script_state.h"
#include "state/settings.h"
#include "state/transitions.h"

namespace {

using Args = DefinitionArgs;

// Both loaders pass these rules, so a block read from memory and one read from the file run under
// the same argument limit and the same policy for a missing definition.
constexpr DefinitionRules kProcessRules{"process menu", kMaxDefinitionInts, MissingDefinition::Fatal,
                                      kMissingDefinitionCode};
constexpr int32_t kReplayFadeRate = 4500;
// Tested on the State of the quick-save message record. ComposeProcessMenu consults it only while
// the screen fade's own State is 0.
constexpr int32_t kQuickSaveFadeBit = 0x40000000;
// The fade bits of the music that a sound test cancels.
constexpr int32_t kBgmFadeBits = 1 | 2;

// The unsigned cast lets one comparison reject both ends: -1 turns into 4294967295 and fails like
// any index past the table. The composer relies on this when ProcessHoverOwner is still -1.
ProcessMenuOwnerRecord* Owner(int32_t k) {
  return uint32_t(k) < uint32_t(kProcessOwnerCount) ? &ProcessMenuOwner[k] : nullptr;
}

// Reads six arguments in the order X, Y, Width, Height, SourceX, SourceY and marks the piece as
// shown.
void Piece(MenuPiece& p, const int32_t* a) {
  p = {a[0], a[1], a[2], a[3], a[4], a[5], 1};
}

// Gives the owner its picture and the jump kind but no mouse area, so it cannot be hit until
// SetMouseArea adds one. SetSoundMode, SetPageMove and SetFlagMode overwrite Kind, so in a block
// they have to follow this command.
void CreateProcess(const Args& s, DefinitionRun&) {
  if (ProcessMenuOwnerRecord* o = Owner(s.a[0])) {
    o->Kind = kProcessJump;
    o->Param = s.a[1];
    o->X = s.a[2];
    o->Y = s.a[3];
    o->Width = s.a[4];
    o->Height = s.a[5];
    o->SourceX = s.a[6];
    o->SourceY = s.a[7];
  }
}
// Takes the first unused area of the owner. Once they are all used, further rectangles are
// dropped. The areas are separate from the owner's picture rectangle, which only places the
// highlight.
void SetMouseArea(const Args& s, DefinitionRun&) {
  ProcessMenuOwnerRecord* o = Owner(s.a[4]);
  if (!o) return;
  for (ProcessMouseArea& m : o->Areas) {
    if (m.Used) continue;
    m = {1, s.a[0], s.a[1], s.a[2], s.a[3]};
    return;
  }
}
void SetSoundMode(const Args& s, DefinitionRun&) {
  if (ProcessMenuOwnerRecord* o = Owner(s.a[0])) {
    o->Kind = kProcessSoundTest;
    o->Param = s.a[1];
  }
}
// Param stays as CreateProcess left it and is the label that the click jumps to.
void SetPageMove(const Args& s, DefinitionRun&) {
  if (ProcessMenuOwnerRecord* o = Owner(s.a[0])) o->Kind = kProcessPageMove;
}
// An entry that is not set gives Kind 0, which HitOwner skips, so the owner neither lights up nor
// reacts to a click.
void SetFlagMode(const Args& s, DefinitionRun&) {
  if (ProcessMenuOwnerRecord* o = Owner(s.a[0])) o->Kind = MenuEntrySet(s.a[1], s.a[2]) ? kProcessReplay : 0;
}
// The owner index comes last, after the six piece values. StartSoundTest copies this piece into
// SoundTestMark when the owner's music starts.
void SetSelectAct(const Args& s, DefinitionRun&) {
  if (ProcessMenuOwnerRecord* o = Owner(s.a[6])) Piece(o->Act, s.a);
}
void SetSelectRollBuff(const Args& s, DefinitionRun&) {
  if (ProcessMenuOwnerRecord* o = Owner(s.a[6]))
    o->Rollover = {kRolloverBuffer, s.a[0], s.a[1], s.a[2], s.a[3], s.a[4], s.a[5], 0};
}
// The picture number comes first here, so the rectangle and the owner index sit one argument later
// than in SetSelectRollBuff.
void SetSelectRollFile(const Args& s, DefinitionRun&) {
  if (ProcessMenuOwnerRecord* o = Owner(s.a[7]))
    o->Rollover = {kRolloverFile, s.a[1], s.a[2], s.a[3], s.a[4], s.a[5], s.a[6], s.a[0]};
}
// Shown doubles as the "in use" mark, so pieces fill the table in block order. ComposeProcessMenu
// draws them in that order, a later one over an earlier one, and a full table ignores the rest.
void SetSpriteParts(const Args& s, DefinitionRun&) {
  for (MenuPiece& p : SpritePart) {
    if (p.Shown) continue;
    Piece(p, s.a);
    return;
  }
}

constexpr DefinitionKeyword kProcessKeywords[] = {
    {"CreateProcess", CreateProcess},         {"SetMouseArea", SetMouseArea},
    {"SetSoundMode", SetSoundMode},           {"SetPageMove", SetPageMove},
    {"SetFlagMode", SetFlagMode},             {"SetSelectAct", SetSelectAct},
    {"SetSelectRoll_Buff", SetSelectRollBuff}, {"SetSelectRoll_File", SetSelectRollFile},
    {"SetSpriteParts", SetSpriteParts},
};
constexpr DefinitionTable kProcessTable = MakeDefinitionTable(kProcessKeywords);

// Zeroing makes each owner Kind 0 and each sprite free for the first-free searches. The two
// indices need -1 instead, because 0 is a valid owner and could be a music number.
void ClearProcessMenu() {
  std::memset(ProcessMenuOwner, 0, sizeof ProcessMenuOwner);
  std::memset(SpritePart, 0, sizeof SpritePart);
  ProcessHighlight = {};
  SoundTestMark = {};
  SoundTestPlaying = -1;
  ProcessHoverOwner = -1;
}

// The first owner hit, or -1.
int HitOwner(int x, int y) {
  const float s = MenuHitScale();
  // Where areas of two owners overlap, the lower index wins.
  for (int k = 0; k < kProcessHitOwners; ++k) {
    const ProcessMenuOwnerRecord& o = ProcessMenuOwner[k];
    if (o.Kind == 0) continue;
    for (const ProcessMouseArea& m : o.Areas)
      if (m.Used && HitRect(x, y, m.X, m.Y, m.Width, m.Height, s)) return k;
  }
  return -1;
}

BlitPlane Screen(uint8_t* p) { return {p, ScreenWidth, ScreenHeight}; }

void SheetPiece(uint8_t* frame, const MenuPiece& p) {
  if (!LayerImage0 || !LayerMask0) return;
  const BlitPlane mask = Screen(LayerMask0);
  CopyRect(Screen(frame), p.X, p.Y, Screen(LayerImage0), &mask, p.SourceX, p.SourceY, p.Width, p.Height, 255);
}

// The file-kind rollover from the free-space picture, its rows `Width` pixels apart; only
// the rows that lie inside the picture are read.
void DrawRollover(uint8_t* frame, const ProcessRollover& r) {
  if (!FreeSpaceImage || !FreeSpaceMask || r.Width <= 0) return;
  const int64_t pixels = int64_t(FreeSpaceWidth) * FreeSpaceHeight;
  // The picture is read as a packed run of pixels with r.Width as its row length: 800 by 600
  // pixels and a Width of 200 give 2400 rows. The division drops an incomplete last row, and the
  // cap below keeps the count within int.
  const int64_t rows = pixels / r.Width;
  if (rows <= 0) return;
  const BlitPlane image{FreeSpaceImage, r.Width, int(std::min<int64_t>(rows, 1 << 30))};
  const BlitPlane mask{FreeSpaceMask, image.width, image.height};
  CopyRect(Screen(frame), r.X, r.Y, image, &mask, r.SourceX, r.SourceY, r.Width, r.Height, 255);
}

// The count n is in bytes, three per pixel. A null mask blends the whole frame evenly at `level`,
// and level 0 leaves it untouched.
void BlendWholeFrame(uint8_t* frame, const uint8_t* src, const uint8_t* mask, int level) {
  level = std::clamp(level, 0, 255);
  if (!src || level == 0) return;
  const int n = ScreenWidth * ScreenHeight * 3;
  if (mask)
    BlendSpanMasked(frame, src, mask, n, level);
  else
    BlendSpan(frame, src, n, level);
}

// The six steps of the composer into `frame`.
void ComposeProcessMenu(uint8_t* frame) {
  if (!frame) return;
  BlendWholeFrame(frame, BackGroundBuffer, nullptr, Rec(kRecBackground).Level);
  for (const MenuPiece& p : SpritePart)
    if (p.Shown) SheetPiece(frame, p);
  if (SoundTestMark.Shown) SheetPiece(frame, SoundTestMark);
  // Shown has to be checked first, because ProcessHoverOwner keeps its value after the pointer has
  // left the owner.
  if (ProcessHighlight.Shown) {
    SheetPiece(frame, ProcessHighlight);
    if (const ProcessMenuOwnerRecord* o = Owner(ProcessHoverOwner); o && o->Rollover.Kind == kRolloverFile)
      DrawRollover(frame, o->Rollover);
  }
  DrawCharacterLayers(frame);
  // The fade comes last so that it covers menu and characters alike. An active screen fade takes
  // precedence; the quick-save case borrows the same record's Level but uses no mask.
  const TransitionRecord& fade = Rec(kRecScreenFade);
  if (fade.State != 0)
    BlendWholeFrame(frame, NextBackGroundBuffer, fade.Id != 0 ? WorkBuffer : nullptr, fade.Level);
  else if (Rec(kRecQuickSaveMessage).State & kQuickSaveFadeBit)
    BlendWholeFrame(frame, NextBackGroundBuffer, nullptr, fade.Level);
}

// The menu as it stands composed into BackGroundBuffer, through a buffer of its own (the
// render thread may be converting FrameBuffer).
void ComposeIntoBackground() {
  if (!BackGroundBuffer) return;
  static std::vector<uint8_t> scratch;
  const size_t bytes = size_t(ScreenWidth) * size_t(ScreenHeight) * 3;
  // The buffer is static to keep its memory between calls, so callers must not overlap;
  // ClickProcessMenu holds the scene lock around it. BackGroundBuffer is itself a source of the
  // composition and may only be overwritten once that is finished.
  scratch.resize(ScreenBufferSize());
  if (FrameBuffer)
    std::memcpy(scratch.data(), FrameBuffer, bytes);
  else
    std::memset(scratch.data(), 0, bytes);
  ComposeProcessMenu(scratch.data());
  std::memcpy(BackGroundBuffer, scratch.data(), bytes);
}

// The script state changes only after the jump has succeeded, so a label that fails leaves the
// running script as it was.
bool JumpTo(int32_t label) {
  if (!JumpToScript(label)) return false;
  CurrentTransition = 0;
  StatementCount = 0;
  ScriptNumber = label;
  ScriptRuns = 1;
  return true;
}

// Clicking the music that is already playing changes nothing. Otherwise the old playback and its
// decoder are shut down before the new piece starts.
void StartSoundTest(const ProcessMenuOwnerRecord& o) {
  if (o.Param == SoundTestPlaying) return;
  SoundTestMark = o.Act;
  SoundTestMark.Shown = 1;
  SoundTestPlaying = o.Param;
  StopBgmPlayback();
  ClearBgmDecoder();
  // Clears bits 1 and 2 and keeps the others: a state of 7 becomes 4. A fade still pending would
  // otherwise act on the new music.
  SoundSettings.BgmFadeState &= ~kBgmFadeBits;
  PlaySoundByCode(kSoundMusic, o.Param);
}

void StartReplay(const ProcessMenuOwnerRecord& o) {
  if (!JumpToScript(o.Param)) return;
  // Must come before the character layers and NextBackGroundBuffer are cleared below, since the
  // composer draws from both.
  ComposeIntoBackground();
  for (int k = kRecCharacterLayer0; k < kRecCharacterLayer0 + 6; ++k) {
    TransitionRecord& r = Rec(k);
    r.Level = r.Id = r.State = 0;
  }
  ScriptNumber = o.Param;
  StatementCount = 0;
  // Zeroed pixels make the fade target black, and Id 0 below selects the even blend without
  // WorkBuffer.
  if (NextBackGroundBuffer) std::memset(NextBackGroundBuffer, 0, size_t(ScreenWidth) * size_t(ScreenHeight) * 3);
  TransitionRecord& fade = Rec(kRecScreenFade);
  fade.State = 2;
  fade.Level = 0;
  fade.Id = 0;
  fade.Rate = kReplayFadeRate;
  TransitionStartTime = NowMs();
  CurrentTransition = kRecScreenFade;
  GameMode = kModeSystemRun;
  ClickWaitCount = 0;
}

}  // namespace

bool LoadProcessMenuDefinitionBytes(const char* bytes, size_t size, int block) {
  SceneLockGuard lock;
  ClearProcessMenu();
  return RunDefinitionBytes(kProcessRules, kProcessTable, bytes, size, block);
}

// The old menu is cleared before reading, so a failed read leaves an empty menu rather than the
// previous page.
bool LoadProcessMenuDefinition(int block) {
  SceneLockGuard lock;
  ClearProcessMenu();
  return RunDefinitionFile(kProcessRules, kProcessTable, block) == DefinitionStatus::Read;
}

bool HoverProcessMenu(int x, int y) {
  SceneLockGuard lock;
  ProcessHighlight.Shown = 0;
  const int k = HitOwner(x, y);
  if (k < 0) return false;
  const ProcessMenuOwnerRecord& o = ProcessMenuOwner[k];
  ProcessHighlight = {o.X, o.Y, o.Width, o.Height, o.SourceX, o.SourceY, 1};
  // The picture is loaded only when the hovered owner changes, not on each pointer move. A miss
  // keeps ProcessHoverOwner, so returning to the same owner reuses the loaded picture.
  if (k != ProcessHoverOwner && o.Rollover.Kind != kRolloverNone && FreeSpaceImage && FreeSpaceMask) {
    const int32_t picture = o.Rollover.Kind == kRolloverFile ? o.Rollover.Picture : 0;
    LoadPartsImage(picture, FreeSpaceImage, FreeSpaceMask, FreeSpaceWidth, FreeSpaceHeight);
  }
  ProcessHoverOwner = k;
  return true;
}

bool ClickProcessMenu(int x, int y) {
  SceneLockGuard lock;
  const int k = HitOwner(x, y);
  if (k < 0) return false;
  const ProcessMenuOwnerRecord& o = ProcessMenuOwner[k];
  switch (o.Kind) {
    case kProcessJump:
      // The finished menu picture becomes the background for the script jumped to. A page move
      // below skips this step.
      if (JumpTo(o.Param)) ComposeIntoBackground();
      break;
    case kProcessSoundTest:
      StartSoundTest(o);
      break;
    case kProcessPageMove:
      JumpTo(o.Param);
      break;
    case kProcessReplay:
      StartReplay(o);
      break;
    default:
      break;
  }
  // True means an owner was hit, even if its jump failed.
  return true;
}

void DrawProcessMenu() { ComposeProcessMenu(FrameBuffer); }
