// The background and screen-effect commands of the statement executor.
#include "script/background_commands.h"

#include <algorithm>
#include <cstring>

#include "core/baked_objects.h"
#include "core/game_state.h"
#include "core/image_archive.h"
#include "core/scene_lock.h"
#include "core/screen_buffers.h"
#include "core/settings.h"
#include "core/system_ini.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "platform/window.h"
#include "scene/screen_effects.h"
#include "scene/transition.h"
#include "scene/transition_internal.h"
#include "screens/change_menu.h"
#include "script/commands.h"
#include "script/executor.h"
#include "script/movie_script.h"
#include "script/skip_commands.h"
#include "script/variables.h"
#include "input/system_commands.h"

namespace {

size_t ScreenBytes() { return size_t(ScreenWidth) * size_t(ScreenHeight) * 3; }

void ClearBuffer(uint8_t* buffer) {
  if (buffer) std::memset(buffer, 0, ScreenBytes());
}
void CopyBuffer(uint8_t* to, const uint8_t* from) {
  if (to && from) std::memcpy(to, from, ScreenBytes());
}

// Pictures of Data00.odn (backgrounds) and Data07.odn (rules and masks).
void LoadBackground(uint8_t* to, int32_t n) {
  if (to) LoadRgbImage(to, 0, n);
}
void LoadRule(int32_t n) {
  if (!RuleMaskBuffer) return;
  LoadRgbImage(RuleMaskBuffer, 7, n);
  PrepareRuleMask();
}

bool CtrlDown() { return IsKeyDown(Key::Ctrl); }
// Effects off, Ctrl with a mode below 3, or skip mode.
bool Fast(int32_t mode) { return EffectsSimple != 0 || (CtrlDown() && mode < 3) || SkipFlag != 0; }

// Level is left to the caller, which sets its own starting value: 0 for a picture coming in, 255
// for one going out.
void StartFade(TransitionRecord& r, int32_t bit, int32_t rate) {
  r.State = bit;
  r.Rate = rate;
  TransitionStartTime = NowMs();
}
// Names the record being waited on and stops the script. A command that then drops its transition
// has to undo both settings, as Cmd_SetEffect does.
void WaitFor(int32_t n) {
  CurrentTransition = n;
  ScriptRuns = 0;
}

// The masked change's pattern by mode; an unknown mode runs as mode 0.
int32_t MaskModeState(int32_t mode) {
  switch (mode) {
    case 1: return 4;
    case 2: return 0x12;
    case 3: return 0x14;
    case 4: return 8;
    default: return 2;
  }
}
// The same patterns as MaskModeState, moved up eight bits: mode 2 is 0x12 there and 0x1200 here. A
// mode added to one switch needs its partner in the other.
int32_t PatternInState(int32_t mode) {
  switch (mode) {
    case 1: return 0x400;
    case 2: return 0x1200;
    case 3: return 0x1400;
    case 4: return 0x800;
    default: return 0x200;
  }
}

// The negative effect's skip-mode end state.
void NegaAtEnd(bool on, int32_t mask) {
  NegaState = on ? 1 : 0;
  NegaLevel = on ? 255 : 0;
  if (on) ResetTransitionBuffers();
  if (mask != 0) LoadRule(mask);
}

// The fast-forward's background: decoded also when it is shown, record 1 shown at once.
void ShowBackgroundAtOnce(int32_t picture, int32_t id) {
  // ShowRandomBackground calls this with the scene lock already held, so the guard has to allow
  // nesting on one thread. A negative picture keeps the buffer as it is, but the id is still
  // recorded.
  SceneLockGuard lock;
  if (picture >= 0) {
    LoadBackground(BackGroundBuffer, picture);
    BackgroundPictureShown = picture;
  }
  TransitionRecord& bg = Rec(kRecBackground);
  bg.Id = id;
  bg.Level = 255;
  bg.State = 1;
}

// SetBackGround and SetCnBackGround: `picture` decoded (unless it is shown), `id` recorded.
int ShowBackground(int32_t picture, int32_t id, int32_t speed, bool clear_variant) {
  SceneLockGuard lock;
  if (clear_variant) ClearBackgroundVariant();
  TransitionRecord& bg = Rec(kRecBackground);
  // Has to be worked out before bg.Id is overwritten below. Decoding is skipped only when both the
  // record and BackgroundPictureShown name the picture; commands that compose into the background
  // set the latter to -1, which forces a fresh decode here. Picture 8 is decoded on every call.
  const bool shown = picture == bg.Id && picture == BackgroundPictureShown && picture != 8;
  if (picture >= 0 && !shown) {
    LoadBackground(BackGroundBuffer, picture);
    BackgroundPictureShown = picture;
  }
  bg.Id = id;
  bg.Level = 0;
  MovieBackgroundRecord = MovieBackgroundRecordData{};
  // Speed 0 goes straight to the end state and never calls WaitFor, so the script is not held up.
  if (speed == 0) {
    bg.State = 1;
    bg.Level = 255;
    return CommandDone;
  }
  StartFade(bg, 2, SpeedTable(speed));
  WaitFor(kRecBackground);
  return CommandDone;
}

// ChangeBackGround and ChangeCnBackGround.
int CrossFadeBackground(int32_t picture, int32_t id, int32_t speed, int32_t wipe, bool cn) {
  SceneLockGuard lock;
  // With cn set the passed picture is ignored (the callers give -1) and the variant chosen for the
  // group id takes its place. A negative result skips the decode, while the id is recorded all the
  // same.
  if (cn)
    picture = SelectBackgroundVariant(id);
  else
    ClearBackgroundVariant();
  ClearBuffer(WorkBuffer);
  MovieBackgroundRecord = MovieBackgroundRecordData{};
  if (picture >= 0) {
    LoadBackground(NextBackGroundBuffer, picture);
    BackgroundPictureShown = picture;
  }
  TransitionRecord& change = Rec(kRecBackgroundChange);
  Rec(kRecBackground).Id = id;
  change.Level = 0;
  WaitFor(kRecBackgroundChange);
  // WaitFor has already run, so unlike in ShowBackground the script is held here even at speed 0.
  // The record gets its end values and the wipe argument is not looked at.
  if (speed == 0) {
    change.State = 8;
    change.Level = 255;
    change.Rate = 255;
    TransitionStartTime = 0;
    return CommandDone;
  }
  StartFade(change, 8, SpeedTable(speed));
  if (wipe == 0) return CommandDone;
  // When the key test holds, the new picture is copied at once and the wipe is not set up; the
  // record keeps the plain cross-fade started above.
  if (KeyTestHolds()) {
    CopyNextBackground();
    return CommandDone;
  }
  // Blinds replace the cross-fade state and level that StartFade has just set. A wipe value
  // outside 0 to 3 falls past this block and runs as the plain cross-fade.
  if (wipe == 1 || wipe == 2 || wipe == 3) {
    change.State = 0x10;
    change.Level = 255;
    change.X = change.Y = change.SourceX = 0;
    if (wipe == 1) {
      change.Width = 32;
      change.Height = 0;
      change.SourceY = ScreenHeight;
      BlindsMode = 1;
    } else if (wipe == 2) {
      change.Width = 0;
      change.Height = 32;
      change.SourceY = 0;
      BlindsMode = 2;
    } else {
      change.Width = change.Height = change.SourceY = 0;
      BlindsMode = 3;
    }
    // Overwrites the SpeedTable rate from StartFade with a small blinds rate that falls as speed
    // rises: speed 1 gives 3 for wipe 3 and 2 for wipes 1 and 2.
    change.Rate = (wipe == 3 ? 4 : 3) - speed;
    if (wipe != 3) ClearBuffer(WorkBuffer);
  }
  return CommandDone;
}

// EffectBackGround and EffectCnBackGround.
int MaskBackground(int32_t picture, int32_t id, int32_t mask, int32_t step, int32_t mode, bool cn) {
  SceneLockGuard lock;
  if (cn)
    picture = SelectBackgroundVariant(id);
  else
    ClearBackgroundVariant();
  if (picture >= 0) {
    LoadBackground(NextBackGroundBuffer, picture);
    BackgroundPictureShown = picture;
  }
  // The short way shows the picture without loading a rule or stopping the script. The copy
  // depends on a picture having been decoded, since otherwise NextBackGroundBuffer still holds an
  // older one. Ctrl alone does not shorten modes 3 and 4.
  if (Fast(mode)) {
    if (picture >= 0) CopyNextBackground();
    Rec(kRecBackground).Id = id;
    return CommandDone;
  }
  LoadRule(mask);
  ClearBuffer(WorkBuffer);
  TransitionRecord& r = Rec(kRecMaskChange);
  r.Rate = step;
  r.Level = 255;
  Rec(kRecBackground).Id = id;
  WaitFor(kRecMaskChange);
  r.State = MaskModeState(mode);
  return CommandHalt;
}

// The entries a3 .. a3 + count - 1 of an unlock bank that are set.
int CountUnlocked(int32_t bank, int32_t offset, int32_t count) {
  if (bank < 0 || bank >= kOmakeBanks || count <= 0) return 0;
  int n = 0;
  for (int64_t k = 0; k < count; ++k) {
    // The index is 64 bits wide so that a large offset plus k cannot wrap round. Positions outside
    // the bank count as not set: with offset -2 and count 5, k = 0 and k = 1 are passed over.
    const int64_t i = int64_t(offset) + k;
    if (i >= 0 && i < kOmakeEntries && OmakeTable[bank][i] != 0) ++n;
  }
  return n;
}

void KeepBackgroundUnderSlideshow(bool masked) {
  CopyBuffer(LayerImage1, BackGroundBuffer);
  if (masked) ClearBuffer(LayerMask1);
}

// The fields every slideshow command sets.
void StartSlideshow(int32_t first, int32_t count) {
  TransitionRecord& r = Rec(kRecSlideshow);
  r.Id = first;
  r.X = count;
  r.Width = first == Rec(kRecBackground).Id ? 1 : 0;
}

int32_t SlideRate(int32_t speed) { return speed == 0 ? -1 : SpeedTable(speed); }

// ScreenBackGround and ScreenBackGroundRnd.
int PlainSlideshow(const int32_t* a, int32_t state) {
  SceneLockGuard lock;
  TransitionRecord& r = Rec(kRecSlideshow);
  StartSlideshow(a[0], a[1]);
  r.State = state;
  r.Y = r.Height = 0;
  // SourceX is the hold time in milliseconds and SourceY the moment it started, the pair that
  // Skip_StopScreen adds up. An argument of 500 holds a picture for 2500 ms.
  r.SourceX = int32_t(int64_t(a[3]) + 2000);
  r.SourceY = int32_t(NowMs());
  r.Rate = SlideRate(a[4]);
  KeepBackgroundUnderSlideshow(false);
  SlideshowRunning = 1;
  SetScreenEffectActive(1);
  return CommandHalt;
}

// ScreenMaskBackGroundEx and ScreenMaskBackGroundRnd.
int UnlockedSlideshow(const int32_t* a, int32_t state, int needed) {
  SceneLockGuard lock;
  TransitionRecord& r = Rec(kRecSlideshow);
  // The range must hold at least `needed` unlocked entries, 1 for the Ex form and 2 for the Rnd
  // form. Otherwise the record is switched off and no slideshow starts.
  if (a[1] <= 0 || CountUnlocked(a[2], a[3], a[1]) < needed) {
    r.State = 0;
    return CommandDone;
  }
  // Rule 0 loads nothing, so RuleMaskBuffer keeps the rule it already has.
  if (a[4] != 0) LoadRule(a[4]);
  StartSlideshow(a[0], a[1]);
  r.State = state;
  // Here Y and Height carry the unlock bank and the offset into it, while Cmd_ScreenMaskBackGround
  // stores its rule number in Y.
  r.Y = a[2];
  r.Height = a[3];
  r.Level = 255;
  r.SourceX = a[5];
  r.SourceY = 0;
  r.Rate = a[7];
  if (a[6] != 0) {
    // Bit 0x10 records that the old background was kept in LayerImage1. It is added to the base
    // state, giving 0x110 or 0x210, so State must be assigned first.
    r.State |= 0x10;
    KeepBackgroundUnderSlideshow(true);
  }
  SlideshowRunning = 1;
  SetScreenEffectActive(1);
  // Without the kept background the first wipe shows the range's first picture.
  if (a[6] == 0) StartSlideshowChange();
  return CommandHalt;
}

// Switches off the two records but leaves SlideshowRunning alone. Cmd_StopScreen does the
// opposite: it clears the flag and leaves the records.
void EndSlideshow() {
  Rec(kRecSlideshow).State = 0;
  Rec(kRecObjectAnime).State = 0;
}

// SetEffect's records: kind (an unknown kind shakes as kind 0), strength, duration.
void FillTimedEffect(const int32_t* a) {
  TransitionRecord& r = Rec(kRecTimedEffect);
  r = TransitionRecord{};
  static constexpr int32_t kKinds[] = {0x1000000, 0x2000000, 0x4000000, 0x8000000};
  r.State = a[0] >= 0 && a[0] < 4 ? kKinds[a[0]] : kKinds[0];
  static constexpr int32_t kStrengths[] = {4, 8, 16};
  if (a[1] >= 0 && a[1] < 3) r.X = kStrengths[a[1]];
  r.Y = a[2];
  r.Width = 0;
  r.Rate = 0;
  r.Level = int32_t(NowMs());
}

}  // namespace

// Returns a picture number from first to first + count - 1, or -1 when nothing qualifies. Filter 0
// takes the whole range, 1 asks FlagTable, and 2 upwards asks OmakeTable bank filter - 2.
// RandomPickList and RandomPickCount are shared and rewritten on each call, so the callers hold
// the scene lock.
int32_t PickRandomBackground(int32_t filter, int32_t first, int32_t offset, int32_t count) {
  std::memset(RandomPickList, 0, sizeof RandomPickList);
  RandomPickCount = 0;
  if (count <= 0) return -1;
  // The cap keeps k inside both `candidate` and RandomPickList, which are indexed by it below.
  count = std::min(count, int32_t(kRandomPickSize));
  const float draw = float(double(Random15()) * double(count) / 32767.0);
  // A draw of 32767 scales to exactly count, one past the end, and the clamp brings it back. With
  // count 4, 16383 gives 1 and 32767 gives 3.
  const int32_t r = std::clamp(int32_t(draw), 0, count - 1);
  if (filter == 0) {
    int32_t pick = int32_t(int64_t(first) + r);
    // Steps past the picture already recorded, wrapping at the end of the range: with first 10,
    // count 4 and r 3, a recorded 13 becomes 10. With count 1 the same picture comes back.
    if (pick == Rec(kRecBackground).Id) pick = int32_t(int64_t(first) + (r + 1) % count);
    return pick;
  }
  if (filter < 0) return -1;
  bool candidate[kRandomPickSize] = {};
  for (int32_t k = 0; k < count; ++k) {
    const int64_t i = int64_t(offset) + k;
    if (filter == 1)
      candidate[k] = i >= 0 && i < kFlagCount && FlagTable[i] != 0;
    else if (filter - 2 < kOmakeBanks)
      candidate[k] = i >= 0 && i < kOmakeEntries && OmakeTable[filter - 2][i] != 0;
    if (candidate[k]) {
      // The list is sparse: a picture sits at its own position k and the rejected positions stay
      // 0, so RandomPickCount is not the index of the last entry.
      RandomPickList[k] = int32_t(int64_t(first) + k);
      ++RandomPickCount;
    }
  }
  // This return also protects the loop below, which would never end without a candidate.
  if (RandomPickCount == 0) return -1;
  // Starts at the drawn position and walks on, with wrap, to the next candidate. If only positions
  // 0 and 3 of 4 qualify, a draw of 1 ends at 3.
  int32_t index = r;
  while (!candidate[index]) index = (index + 1) % count;
  return int32_t(int64_t(first) + index);
}

int Cmd_SetBackGround(const ScriptArgs& args) { return ShowBackground(args.a[0], args.a[0], args.a[1], true); }

int Cmd_EraseBackGround(const ScriptArgs& args) {
  SceneLockGuard lock;
  TransitionRecord& bg = Rec(kRecBackground);
  bg.Id = 0;
  // The fade out starts from full level. The picture buffer is not touched; only the record's Id
  // is cleared.
  bg.Level = 255;
  if (args.a[0] == 0) {
    bg.State = 0;
    bg.Level = 0;
    return CommandDone;
  }
  StartFade(bg, 4, SpeedTable(args.a[0]));
  WaitFor(kRecBackground);
  return CommandDone;
}

int Cmd_ChangeBackGround(const ScriptArgs& args) {
  return CrossFadeBackground(args.a[0], args.a[0], args.a[1], args.a[2], false);
}

int Cmd_EffectBackGround(const ScriptArgs& args) {
  const int32_t* a = args.a;
  return MaskBackground(a[0], a[0], a[1], a[2], a[3], false);
}

int Cmd_SetBGRandam(const ScriptArgs& args) {
  const int32_t* a = args.a;
  SceneLockGuard lock;
  const int32_t pick = PickRandomBackground(a[0], a[1], a[2], a[3]);
  // With nothing to pick, the command ends before any transition record is touched, so the present
  // background stays and no wait begins.
  if (pick < 0) return CommandHalt;
  LoadBackground(NextBackGroundBuffer, pick);
  BackgroundPictureShown = pick;
  TransitionRecord& change = Rec(kRecBackgroundChange);
  WaitFor(kRecBackgroundChange);
  change.Level = 0;
  Rec(kRecBackground).Id = pick;
  if (a[4] == 0) {
    change.State = 8;
    change.Level = 255;
    change.Rate = 255;
    TransitionStartTime = 0;
    return CommandDone;
  }
  StartFade(change, 8, SpeedTable(a[4] >= 1 && a[4] <= 3 ? a[4] : 4));
  return CommandHalt;
}

int Cmd_EffectBGRandam(const ScriptArgs& args) {
  const int32_t* a = args.a;
  SceneLockGuard lock;
  LoadRule(a[4]);
  ClearBuffer(WorkBuffer);
  TransitionRecord& r = Rec(kRecMaskChange);
  r.Level = 255;
  r.Rate = a[6];
  WaitFor(kRecMaskChange);
  r.State = MaskModeState(a[5]);
  const int32_t pick = PickRandomBackground(a[0], a[1], a[2], a[3]);
  if (pick >= 0) {
    LoadBackground(NextBackGroundBuffer, pick);
    BackgroundPictureShown = pick;
    Rec(kRecBackground).Id = pick;
    Rec(kRecBackgroundChange).Level = 0;
  }
  return CommandHalt;
}

int Cmd_ScreenBackGround(const ScriptArgs& args) { return PlainSlideshow(args.a, 2); }
int Cmd_ScreenBackGroundRnd(const ScriptArgs& args) { return PlainSlideshow(args.a, 0x20); }

int Cmd_ScreenMaskBackGround(const ScriptArgs& args) {
  const int32_t* a = args.a;
  SceneLockGuard lock;
  if (a[2] != 0) LoadRule(a[2]);
  TransitionRecord& r = Rec(kRecSlideshow);
  StartSlideshow(a[0], a[1]);
  r.State = 4;
  r.Y = a[2];
  r.Level = 255;
  r.SourceX = int32_t(int64_t(a[3]) + 2000);
  r.SourceY = int32_t(NowMs());
  r.Rate = a[5];
  if (a[4] != 0) {
    r.State |= 0x10;
    KeepBackgroundUnderSlideshow(true);
  }
  // It starts the slideshow itself, as its sisters do.
  SlideshowRunning = 1;
  SetScreenEffectActive(1);
  if (a[4] == 0) StartSlideshowChange();
  return CommandHalt;
}

int Cmd_ScreenMaskBackGroundEx(const ScriptArgs& args) { return UnlockedSlideshow(args.a, 0x100, 1); }
int Cmd_ScreenMaskBackGroundRnd(const ScriptArgs& args) { return UnlockedSlideshow(args.a, 0x200, 2); }

int Cmd_RenderToBackGround(const ScriptArgs& args) {
  const int32_t* a = args.a;
  SceneLockGuard lock;
  ClearBackgroundVariant();
  ClearBuffer(WorkBuffer);
  MovieBackgroundRecord = MovieBackgroundRecordData{};
  LoadBackground(NextBackGroundBuffer, a[0]);
  // The background will no longer be one plain decoded picture, so no number is recorded as shown
  // and a later ShowBackground has to decode.
  BackgroundPictureShown = -1;
  TransitionRecord& band = Overlay(kOvlBandFade);
  band.State = 1;
  band.Level = 0;
  // The band fade lives in an overlay record, so the script is stopped directly and
  // CurrentTransition is not pointed at it, as WaitFor would do.
  ScriptRuns = 0;
  if (a[1] == 0) {
    band.Level = 255;
    band.Rate = 255;
    TransitionStartTime = 0;
  } else {
    band.Rate = SpeedTable(a[1] >= 1 && a[1] <= 4 ? a[1] : 4);
    TransitionStartTime = NowMs();
  }
  band.X = a[2];
  band.Y = a[3];
  band.SourceX = a[4];
  band.SourceY = a[5];
  return CommandHalt;
}

int Cmd_StopScreen(const ScriptArgs&) {
  SceneLockGuard lock;
  SlideshowRunning = 0;
  return CommandHalt;
}

int Cmd_EraseScreen(const ScriptArgs&) {
  SceneLockGuard lock;
  EndSlideshow();
  return CommandHalt;
}

int Cmd_RenderScreen(const ScriptArgs&) {
  SceneLockGuard lock;
  // Baking comes first, while the slideshow record still has its state; EndSlideshow then clears
  // it. The -1 makes a later ShowBackground decode afresh over the baked result.
  BakeScreenOverlay();
  BackgroundPictureShown = -1;
  EndSlideshow();
  return CommandHalt;
}

// Holds the script until the slideshow's next change raises the screen-effect flag, or until the
// slideshow or the program stops. The slideshow is then ended in each of these cases; with none
// running it returns at once.
int Cmd_WaitScreen(const ScriptArgs&) {
  const auto running = [] {
    return Rec(kRecSlideshow).State != 0 && SlideshowRunning == 1 && AtomicLoad(QuitRequested) == 0;
  };
  if (!running()) return CommandHalt;
  // The commands that start a slideshow leave this flag at 1. Without clearing it the loop would
  // be over before its first step.
  SetScreenEffectActive(0);
  while (running() && !IsScreenEffectActive()) {
    StepSlideshow();
    if (IsScreenEffectActive()) break;
    // Each 1-ms pass sleeps with the scene free, so frames keep coming; the window keeps
    // answering and may be closed, other input waits for the turns after.
    YieldSceneLock(1);
    if (TakeCloseEvent()) OnWindowClose();
  }
  SceneLockGuard lock;
  EndSlideshow();
  return CommandHalt;
}

int Cmd_ScrollBackGround(const ScriptArgs& args) {
  const int32_t picture = args.a[0];
  if (EffectsSimple != 0 || SkipFlag != 0) {
    SceneLockGuard lock;
    LoadBackground(BackGroundBuffer, picture);
    BackgroundPictureShown = picture;
    Rec(kRecBackground).Id = picture;
    return CommandDone;
  }
  // An unknown side runs as side 0, and a step below 1 is raised to 1 so that the slide cannot
  // stand still or run backwards.
  const int32_t side = args.a[1] >= 0 && args.a[1] <= 3 ? args.a[1] : 0;
  const int32_t step = std::max(args.a[2], 1);
  SceneLockGuard lock;
  LoadBackground(NextBackGroundBuffer, picture);
  BackgroundPictureShown = picture;
  TransitionRecord& bg = Rec(kRecBackground);
  TransitionRecord& slide = Rec(kRecBackgroundChange);
  bg.Id = picture;
  // The slide is split over two records: the background record holds the state and is the one
  // waited on, while the change record holds the position, the step in Rate and the side in Level,
  // numbered from 1.
  bg.State = 0x20000;
  slide.X = slide.Y = 0;
  slide.Level = side + 1;
  slide.Rate = step;
  // Sides 0 and 3 start with the screen size in X or Y, sides 1 and 2 with it in Width or Height.
  // Side 1, for instance, begins at Width = ScreenWidth with X and Y at 0.
  switch (side) {
    case 0:
      slide.Width = slide.Height = slide.SourceX = 0;
      slide.X = ScreenWidth;
      break;
    case 1:
      slide.Width = ScreenWidth;
      slide.Height = slide.SourceX = 0;
      break;
    case 2:
      slide.Width = 0;
      slide.Height = ScreenHeight;
      break;
    default:
      slide.Width = slide.Height = 0;
      slide.Y = ScreenHeight;
      break;
  }
  WaitFor(kRecBackground);
  return CommandHalt;
}

int Cmd_FadeOUT(const ScriptArgs& args) {
  const int32_t* a = args.a;
  TransitionRecord& fade = Rec(kRecScreenFade);
  // Level 255 means the screen is already covered, or blinds are under way, so a second fade out
  // is ignored.
  if (fade.Level == 255) return CommandDone;
  // Fading to the picture that is already the background would show no change, so it is treated as
  // speed 0 and finishes at once.
  int32_t speed = a[0] == Rec(kRecBackground).Id ? 0 : a[1];
  SceneLockGuard lock;
  fade.Id = a[3];
  // A non-zero fourth argument loads a picture with alpha, whose two parts go into
  // NextBackGroundBuffer and WorkBuffer, so both must exist. The argument is also kept as the
  // record's Id.
  if (a[3] == 0)
    LoadBackground(NextBackGroundBuffer, a[0]);
  else if (NextBackGroundBuffer && WorkBuffer)
    LoadRgbaImage(a[0], NextBackGroundBuffer, WorkBuffer, ScreenWidth, ScreenHeight);
  CurrentTransition = kRecScreenFade;
  fade.Level = 0;
  if (speed == 0) {
    fade.State = 1;
    fade.Level = 255;
    CurrentTransition = 0;
    return CommandDone;
  }
  if (speed < 1 || speed > 5) speed = 4;
  StartFade(fade, 2, SpeedTable(speed, true));
  ScriptRuns = 0;
  if (a[2] == 1 || a[2] == 2) {
    // Blinds over the fade picture: columns (wipe 1) or rows (wipe 2).
    fade.State = 0x10;
    fade.Level = 255;
    fade.X = fade.Y = fade.SourceX = 0;
    if (a[2] == 1) {
      fade.Width = 32;
      fade.Height = 0;
      fade.SourceY = ScreenHeight;
      BlindsMode = 1;
    } else {
      fade.Width = 0;
      fade.Height = 32;
      fade.SourceY = 0;
      BlindsMode = 2;
    }
    // Unlike the SpeedTable rate it replaces, this one grows with speed and stops at 2: speed 1
    // gives 1, and speeds 2 to 5 give 2.
    fade.Rate = std::clamp(speed, 0, 2);
    ClearBuffer(WorkBuffer);
  }
  return CommandDone;
}

int Cmd_FadeIN(const ScriptArgs& args) {
  TransitionRecord& fade = Rec(kRecScreenFade);
  // No fade out is in force, so there is nothing to bring back; the script is set running again
  // instead of waiting.
  if (fade.State == 0) {
    ScriptRuns = 1;
    return CommandDone;
  }
  SceneLockGuard lock;
  fade.Level = 255;
  int32_t speed = args.a[0];
  if (speed == 0) {
    fade.State = 0;
    fade.Level = 0;
    return CommandDone;
  }
  if (speed < 1 || speed > 5) speed = 4;
  StartFade(fade, 4, SpeedTable(speed, true));
  fade.Id = 0;
  WaitFor(kRecScreenFade);
  return CommandDone;
}

int Cmd_EffectFadeOut(const ScriptArgs& args) {
  const int32_t* a = args.a;
  SceneLockGuard lock;
  TransitionRecord& fade = Rec(kRecScreenFade);
  if (Fast(a[3])) {
    ClearBuffer(WorkBuffer);
    LoadBackground(NextBackGroundBuffer, a[0]);
    fade.State = 1;
    fade.Level = 255;
    fade.Id = 0;
    return CommandDone;
  }
  // A fade already in place makes this call do nothing. The short way above has no such test and
  // sets its end state over whatever was there.
  if (fade.State != 0) return CommandDone;
  LoadBackground(NextBackGroundBuffer, a[0]);
  LoadRule(a[1]);
  ClearBuffer(WorkBuffer);
  // The overlay record carries the pattern's step and state, while the script waits on the
  // screen-fade record, which only takes the picture number as Id.
  TransitionRecord& pattern = Overlay(kOvlPatternFade);
  pattern.Rate = a[2];
  pattern.Level = 255;
  pattern.Id = a[1];
  fade.Id = a[0];
  WaitFor(kRecScreenFade);
  pattern.State = MaskModeState(a[3]);
  return CommandHalt;
}

int Cmd_EffectFadeIn(const ScriptArgs& args) {
  const int32_t* a = args.a;
  SceneLockGuard lock;
  TransitionRecord& fade = Rec(kRecScreenFade);
  if (Fast(a[2])) {
    fade.State = fade.Level = fade.Id = 0;
    return CommandDone;
  }
  // The screen-fade record is switched off before the pattern starts; from here the overlay record
  // alone runs, counting from Level 0 where the fade out began at 255.
  fade.State = fade.Id = 0;
  LoadRule(a[0]);
  TransitionRecord& pattern = Overlay(kOvlPatternFade);
  pattern.Level = 0;
  pattern.Rate = a[1];
  WaitFor(kRecScreenFade);
  pattern.State = PatternInState(a[2]);
  return CommandHalt;
}

int Cmd_SetEffect(const ScriptArgs& args) {
  SceneLockGuard lock;
  FillTimedEffect(args.a);
  WaitFor(kRecTimedEffect);
  // FillTimedEffect and WaitFor have already run, so all three settings are taken back: the effect
  // is switched off, nothing is waited on and the script runs on.
  if (KeyTestHoldsUnlessForbidden()) {
    Rec(kRecTimedEffect).State = 0;
    CurrentTransition = 0;
    ScriptRuns = 1;
  }
  return CommandDone;
}

int Cmd_SetEffectSync(const ScriptArgs& args) {
  // The effect accompanies a text reveal, so without an active text record there is nothing to go
  // along with.
  if (Rec(kRecText).State == 0) return CommandDone;
  SceneLockGuard lock;
  FillTimedEffect(args.a);
  if (KeyTestHoldsUnlessForbidden()) {
    // Dropped: the reveal goes on as it was.
    Rec(kRecTimedEffect).State = 0;
    return CommandDone;
  }
  // Set directly rather than through WaitFor, which would also stop the script.
  CurrentTransition = kRecTimedEffect;
  Overlay(kOvlSyncEffect).State = 1;
  return CommandDone;
}

int Cmd_SetNegaEffect(const ScriptArgs& args) {
  const int32_t mode = args.a[0], mask = args.a[1], speed = args.a[2];
  if (mode < 0 || mode > 5) return CommandDone;
  SceneLockGuard lock;
  // Odd modes turn the negative on and even ones turn it off, in the pairs 0/1, 2/3 and 4/5.
  const bool on = mode == 1 || mode == 3 || mode == 5;
  if (SkipFlag != 0) {
    NegaAtEnd(on, mask);
    return CommandDone;
  }
  static constexpr int32_t kStates[] = {4, 2, 0x10, 8, 0x200, 0x100};
  // Starting levels. Modes 0 and 1 begin at the level they are leaving (off from 255, on from 0);
  // the other two pairs begin the other way round.
  static constexpr int32_t kLevels[] = {255, 0, 0, 255, 0, 255};
  NegaState = kStates[mode];
  NegaLevel = kLevels[mode];
  if (on) ResetTransitionBuffers();
  NegaRulePicture = mask;
  TransitionStartTime = NowMs();
  if (mask != 0) {
    LoadRule(mask);
    // With a rule, speed is used directly as the step; without one it goes through SpeedTable
    // below, where values other than 1 to 3 count as 4.
    NegaStep = speed;
    ScriptRuns = 0;
    return CommandPageEnd;
  }
  if (speed == 0) {
    const bool now_on = (NegaState & 2) != 0;
    NegaState = now_on ? 1 : 0;
    NegaLevel = now_on ? 255 : 0;
    return CommandHalt;
  }
  NegaStep = SpeedTable(speed >= 1 && speed <= 3 ? speed : 4);
  ScriptRuns = 0;
  return CommandPageEnd;
}

int Cmd_SetWait(const ScriptArgs& args) {
  if (KeyTestHolds()) return CommandDone;
  SceneLockGuard lock;
  TransitionRecord& r = Rec(kRecTimedEffect);
  r.State = 0x10000000;
  // Level holds the moment the wait ends, not its start as in FillTimedEffect.
  r.Level = int32_t(NowMs() + uint32_t(args.a[0]));
  CurrentTransition = kRecTimedEffect;
  // Must be saved before GameMode becomes kModeWait below, or the mode to go back to would be
  // lost.
  PreviousGameMode = GameMode;
  ScriptRuns = 0;
  if (args.a[1] != 0) ClickWaitCount = args.a[1];
  GameMode = kModeWait;
  return CommandDone;
}

int Cmd_SetCnBackGround(const ScriptArgs& args) {
  const int32_t group = args.a[0];
  int32_t v = -1;
  {
    SceneLockGuard lock;
    v = SelectBackgroundVariant(group);
  }
  // The group is recorded as the Id, not the variant picture. clear_variant is false because
  // clearing would throw away the variant just selected.
  return ShowBackground(v, group, args.a[1], false);
}

int Cmd_ChangeCnBackGround(const ScriptArgs& args) {
  return CrossFadeBackground(-1, args.a[0], args.a[1], args.a[2], true);
}

int Cmd_EffectCnBackGround(const ScriptArgs& args) {
  const int32_t* a = args.a;
  return MaskBackground(-1, a[0], a[1], a[2], a[3], true);
}

int Cmd_EraseCnBackGround(const ScriptArgs&) {
  SceneLockGuard lock;
  Rec(kRecBackground).Id = 0;
  ClearBackgroundVariant();
  return CommandDone;
}

// The fast-forward forms.

int Skip_SetBackGround(const ScriptArgs& args) {
  {
    SceneLockGuard lock;
    ClearBackgroundVariant();
  }
  ShowBackgroundAtOnce(args.a[0], args.a[0]);
  return CommandDone;
}

int Skip_ScrollBackGround(const ScriptArgs& args) {
  ShowBackgroundAtOnce(args.a[0], args.a[0]);
  return CommandDone;
}

int Skip_EraseBackGround(const ScriptArgs&) {
  TransitionRecord& bg = Rec(kRecBackground);
  bg.Id = 0;
  bg.State = 0;
  return CommandHalt;
}

namespace {
int ShowRandomBackground(int32_t filter, int32_t first, int32_t offset, int32_t count) {
  SceneLockGuard lock;
  const int32_t pick = PickRandomBackground(filter, first, offset, count);
  // Without a match the present background stays.
  if (pick >= 0) ShowBackgroundAtOnce(pick, pick);
  return CommandDone;
}
}  // namespace

int Skip_SetBGRandam(const ScriptArgs& args) {
  return ShowRandomBackground(args.a[0], args.a[1], args.a[2], args.a[3]);
}
int Skip_EffectBGRandam(const ScriptArgs& args) {
  return ShowRandomBackground(args.a[0], args.a[1], args.a[2], args.a[3]);
}

int Skip_StopScreen(const ScriptArgs&) {
  SceneLockGuard lock;
  TransitionRecord& show = Rec(kRecSlideshow);
  show.State = 0;
  Rec(kRecObjectAnime).State = 0;
  // A change shown less than its hold time ago: its picture stays.
  if (int64_t(NowMs()) < int64_t(show.SourceY) + int64_t(show.SourceX)) CopyBuffer(BackGroundBuffer, NextBackGroundBuffer);
  return CommandHalt;
}

int Skip_FadeOUT(const ScriptArgs& args) {
  const int32_t* a = args.a;
  SceneLockGuard lock;
  TransitionRecord& fade = Rec(kRecScreenFade);
  if (a[3] == 0)
    LoadBackground(NextBackGroundBuffer, a[0]);
  else if (NextBackGroundBuffer && WorkBuffer)
    LoadRgbaImage(a[0], NextBackGroundBuffer, WorkBuffer, ScreenWidth, ScreenHeight);
  fade.Id = a[3];
  fade.Level = 255;
  fade.State = 1;
  return CommandDone;
}

int Skip_FadeIN(const ScriptArgs&) {
  TransitionRecord& fade = Rec(kRecScreenFade);
  fade.State = fade.Id = fade.Level = 0;
  return CommandDone;
}

int Skip_EffectFadeOut(const ScriptArgs& args) {
  SceneLockGuard lock;
  ClearBuffer(WorkBuffer);
  LoadBackground(NextBackGroundBuffer, args.a[0]);
  // Id 0: the skip end state (over the mask just cleared an Id would draw nothing).
  TransitionRecord& fade = Rec(kRecScreenFade);
  fade.Id = 0;
  fade.Level = 255;
  fade.State = 1;
  return CommandDone;
}

int Skip_EffectFadeIn(const ScriptArgs&) {
  SceneLockGuard lock;
  // The pattern is switched off too, so one begun by Cmd_EffectFadeOut does not stay active after
  // the screen fade is cleared.
  Overlay(kOvlPatternFade).State = 0;
  TransitionRecord& fade = Rec(kRecScreenFade);
  fade.State = fade.Level = fade.Id = 0;
  return CommandDone;
}

int Skip_SetNegaEffect(const ScriptArgs& args) {
  const int32_t mode = args.a[0];
  SceneLockGuard lock;
  // Both branches jump to the finished state. A mode outside 0 to 5 leaves the negative as it is
  // and loads only a non-zero rule.
  if (mode == 1 || mode == 3 || mode == 5)
    NegaAtEnd(true, args.a[1]);
  else if (mode == 0 || mode == 2 || mode == 4)
    NegaAtEnd(false, args.a[1]);
  else if (args.a[1] != 0)
    LoadRule(args.a[1]);
  return CommandDone;
}

int Skip_SetCnBackGround(const ScriptArgs& args) {
  int32_t v = -1;
  {
    SceneLockGuard lock;
    v = SelectBackgroundVariant(args.a[0]);
  }
  ShowBackgroundAtOnce(v, args.a[0]);
  return CommandDone;
}

int Skip_EraseCnBackGround(const ScriptArgs&) {
  SceneLockGuard lock;
  ClearBackgroundVariant();
  return CommandDone;
}
