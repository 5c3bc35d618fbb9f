// The pointer over a temporary movie (modes 40 and 41): its control bar and the bar's
// buttons, which the definitions put into MenuButtonTable.
#include "core/game_state.h"
#include "core/scene_lock.h"
#include "core/settings.h"
#include "input/mode_input.h"
#include "input/pointer_input.h"
#include "input/pointer_internal.h"
#include "screens/option_screen.h"
#include "media/jpeg_movie.h"
#include "media/ogg_decoder.h"
#include "media/sound_lines.h"
#include "platform/clock.h"
#include "script/script_store.h"
#include "state/movie.h"
#include "state/parts.h"
#include "state/scene_state.h"
#include "state/script_state.h"
#include "state/settings.h"
#include "state/system_info.h"
#include "state/screen_buffers.h"

namespace {
constexpr int kBarButtons = 21;  // records 0-20
constexpr int32_t kKindJump = 1, kKindRepeatOff = 2, kKindRepeatOn = 4, kKindOptions = 256;
constexpr int32_t kEffectHeld = 0x80000;

// Level serves as the flag as well as the opacity: ClickMovieBar accepts clicks while it is 255.
void ShowBar(bool shown) {
  TransitionRecord& bar = Rec(kRecMovieControlBar);
  bar.Level = shown ? 255 : 0;
  bar.State = shown ? 1 : 0;
}

bool HitButtonRecord(int k, int x, int y, float s) {
  const PartRecord& b = MenuButtonTable[k];
  return HitRect(x, y, b.X, b.Y, b.Width, b.Height, s);
}

// Back to the movie's script start: the lines stop and the movie restarts from the frame
// the background record names.
void JumpFromBar(int32_t script) {
  SceneLockGuard lock;
  // A failed jump returns before the sound lines are touched, so the movie goes on undisturbed.
  if (!JumpToScript(script)) return;
  for (int line = 0; line < kSoundLineCount; ++line) StopSoundLine(line);
  ScriptNumber = script;
  StatementCount = 0;
  ScriptRuns = 1;
  TransitionRecord& background = Rec(kRecBackground);
  background.State = 1;
  if (BackGroundBuffer) DecodeJpegMovieFrame(BackGroundBuffer, background.Rate);
  Rec(kRecTimedEffect).State &= ~kEffectHeld;
  // The record is reset as a whole, loop count included, and the two kept fields are carried
  // across; without the copy the reset would lose them.
  const TempMovieRecordData kept = TempMovieRecord;
  TempMovieRecord = TempMovieRecordData{};
  TempMovieRecord.KeptScript = kept.KeptScript;
  TempMovieRecord.KeptCount = kept.KeptCount;
}

// The option screen over the movie; it gives the movie back as it was.
void OpenOptionsFromBar() {
  if (!IsOptionScreenRequested()) return;
  SceneLockGuard lock;
  // Taken before the lines below overwrite mode, transition and ScriptRuns, since this is the
  // state to come back to.
  OptionReturn = {GameMode, CurrentTransition, ScriptRuns, HistoryCursor};
  ScriptRuns = 0;
  OpenOptionScreen();
  CurrentTransition = 0;
  GameMode = kModeOption;
  PauseSoundLines(false);
  TransitionRecord& effect = Rec(kRecTimedEffect);
  if (effect.State != 0) {
    effect.State = 0;
    // Level held a time on the NowMs clock and now holds its distance from the present, so time
    // spent in the options does not count. With Level 12000 at time 10000 it becomes 2000.
    // Subtracting unsigned keeps the result right when the clock wraps.
    effect.Level = int32_t(uint32_t(effect.Level) - NowMs());
    effect.Rate = 1;
  }
  ShowBar(false);
}
}  // namespace

void HoverMovieBar(int x, int y) {
  const float s = PointerScale();
  // With MovieHideMenu set the bar stays up wherever the pointer is; otherwise it shows while the
  // pointer is inside the first screen object's rectangle.
  if (MovieHideMenu) {
    ShowBar(true);
  } else {
    const PartRecord& area = ScreenObjectTable[0];
    ShowBar(HitRect(x, y, area.X, area.Y, area.Width, area.Height, s));
  }
  TransitionRecord& h = Rec(kRecHoverHighlight);
  h.State = 0;
  for (int k = 0; k < kBarButtons; ++k) {
    const PartRecord& b = MenuButtonTable[k];
    // A record with no value and a kind of 0 or 1 is no button. Kinds 2, 4 and 256 need no value,
    // as they name no script.
    if ((b.Value == 0 && b.Kind <= 1) || !HitButtonRecord(k, x, y, s)) continue;
    // The repeat button for the state already in force does not light.
    if ((b.Kind == kKindRepeatOn && MovieRepeat) || (b.Kind == kKindRepeatOff && !MovieRepeat)) return;
    h.X = b.X;
    h.Y = b.Y;
    h.Width = b.AltSourceX;
    h.Height = b.AltSourceY;
    h.SourceX = b.Width;
    h.SourceY = b.Height;
    h.Level = 255;
    h.State = 1;
    return;
  }
}

void ClickMovieBar(int x, int y) {
  // Hovering raises the bar, so a click counts once a pointer move has shown it.
  if (Rec(kRecMovieControlBar).Level != 255) return;
  const float s = PointerScale();
  for (int k = 0; k < kBarButtons; ++k) {
    const PartRecord& b = MenuButtonTable[k];
    if (!HitButtonRecord(k, x, y, s)) continue;
    if (b.Kind == kKindJump && b.Value != 0) {
      JumpFromBar(b.Value);
    } else if (b.Kind == kKindRepeatOff && MovieRepeat) {
      MovieRepeat = 0;
      // The count restarts so that loops already played do not weigh on the new repeat setting.
      TempMovieRecord.LoopsDone = 0;
    } else if (b.Kind == kKindRepeatOn && !MovieRepeat) {
      MovieRepeat = 1;
      TempMovieRecord.LoopsDone = 0;
    } else if (b.Kind == kKindOptions && OptionScreenSetUp) {
      OpenOptionsFromBar();
    } else {
      // A hit record that cannot act lets the scan go on, so the repeat-on and repeat-off buttons
      // may share one place and the fitting one takes the click.
      continue;
    }
    return;
  }
}
