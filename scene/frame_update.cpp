// The scene half of each logic turn, the click that finishes a text, and the resets.
#include "scene/frame_update.h"

#include <algorithm>
#include <cstring>

#include "core/baked_objects.h"
#include "core/game_state.h"
#include "core/picture_presenter.h"
#include "core/scene_lock.h"
#include "core/settings.h"
#include "input/pointer_input.h"
#include "input/system_commands.h"
#include "media/file_movie.h"
#include "media/memory_movie.h"
#include "media/jpeg_movie.h"
#include "media/sound_dispatcher.h"
#include "media/sound_lines.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "scene/anime_slots.h"
#include "scene/characters.h"
#include "scene/message_text.h"
#include "scene/screen_effects.h"
#include "scene/transition.h"
#include "scene/transition_internal.h"
#include "scene/window_layout.h"
#include "screens/screen_tables.h"
#include "screens/system_menu.h"
#include "screens/window_color.h"
#include "script/flow_commands.h"
#include "script/message_commands.h"
#include "script/mode_commands.h"
#include "script/movie_script.h"
#include "script/script_position.h"
#include "script/script_store.h"
#include "script/variables.h"
#include "script/view_mode.h"
#include "state/movie.h"

namespace {

// The full-screen movie ends: back to the scene run.
void EndFullScreenMovie(bool focus_first) {
  SceneLockGuard lock;
  if (focus_first) FocusGameWindow();
  StopFileMovie();
  AtomicStore(MovieState, int32_t(0));
  ScriptRuns = 1;
  GameMode = kModeSceneRun;
  AtomicStore(RenderEnabled, uint8_t(1));
  FocusGameWindow();
}

// The parts effect has ended when every one of its objects shows.
bool EndPartsEffect() {
  const int n = std::clamp(Rec(kRecScreenObjects).Rate, 0, kScreenObjectCount);
  for (int i = 0; i < n; ++i)
    if (ScreenObjectTable[i].Kind != 1) return false;
  SceneLockGuard lock;
  BakeChoiceButtons(n);
  std::memcpy(BakedObjectTable, ScreenObjectTable, sizeof BakedObjectTable);
  std::memset(ScreenObjectTable, 0, sizeof ScreenObjectTable);
  Rec(kRecScreenObjects).State = 0;
  ScriptRuns = 1;
  GameMode = kModeSystemRun;
  return true;
}

// Auto mode: the page has waited its delay (and its voice, when auto mode waits for it).
void AdvanceAutoPage(uint32_t now) {
  if (!AutoFlag || ClickWaitCount == 0 || GameMode > kModeReplay) return;
  if (int32_t(now - SoundSettings.AutoDelayStart) < AutoDelay) return;
  if (AutoWaitVoice != 0 && int32_t(now - SoundSettings.AutoWaitEnd) < 0) return;
  if (FullScreen && PresenterState.Letterbox == 1)
    OnLeftClick(int(PresenterState.XOffset), int(PresenterState.YOffset));
  else
    OnLeftClick(0, 0);
  AutoDelay = 0;
}

// A timed movie wait: the count goes down once its end time has passed.
void CountTimedMovieWait(uint32_t now) {
  if (int32_t(now - MovieEndTime) <= 0) return;
  ClickWaitCount -= 1;
  if (ClickWaitCount <= 0) {
    AtomicStore(MovieState, int32_t(0));
    ScriptRuns = 1;
  }
}

void StepMovieWaits(uint32_t now) {
  const int32_t state = AtomicLoad(MovieState);
  if (state == 0) return;
  // A file movie that reached its end holds its last frame; the wait it started ends. One
  // that started no wait leaves the script's own wait alone.
  if ((state == 1 || state == 2) && FileMovieEnded()) {
    if (MovieWaitsForEnd)
      EndMovieMode();
    else
      AtomicStore(MovieState, int32_t(0));
    return;
  }
  if (state & 4) {
    CountTimedMovieWait(now);
  } else if (state & 8) {
    if (IsLeftButtonDown() || IsKeyDown(Key::Enter)) {
      AtomicStore(MovieState, int32_t(0));
      ScriptRuns = 1;
      ClickWaitCount = 0;
    } else {
      CountTimedMovieWait(now);
    }
  }
  const int32_t after = AtomicLoad(MovieState);
  if (after != 0x1000) AtomicStore(MovieState, PollWindowMovie(after));
}

// A text choice with a time limit: when it runs out the branch behind the last choice
// is taken, then the last second is counted down on the digit.
void StepChoiceTimeLimit(uint32_t now) {
  ChoiceTimeLimitRecord& t = ChoiceTimeLimit;
  const int32_t mode = GameMode;
  if ((t.Flags & 1) && (IsStoryChoiceMode(mode) || IsReplayChoiceMode(mode))) {
    SceneLockGuard lock;
    if (int64_t(int32_t(now - t.StartTime)) <= int64_t(t.LimitMs)) return;
    // The first choice mode has two choices, each next one a choice more.
    const bool story = IsStoryChoiceMode(mode);
    const int choices = 2 + (story ? mode - kModeChoice : mode - kModeReplayChoice);
    SkipPastChar('#', choices + 1);
    t.Flags = 2;
    GameMode = story ? kModeStory : kModeReplay;
    t.Digit = 0;
  } else if (t.Flags & 2) {
    SceneLockGuard lock;
    const uint32_t elapsed = uint32_t(std::max<int32_t>(int32_t(now - t.StartTime), 0));
    t.Digit = int32_t((elapsed / 100) % 10);
    if (t.Digit == 9) {
      t.Flags = 0;
      ScriptRuns = 1;
    }
  }
}

// The play-state words and tables that both resets clear.
void ClearPlayState() {
  ScriptRuns = 1;
  Rec(kRecButtonHighlight).State = 0;
  MessageHistory[0].VoiceChannel = 0;
  MessageHistory[0].VoiceNumber = 0;
  PreviousGameMode = kModeStory;
  MessageIndex = 0;
  SetCurrentFixedVoiceChannel(0);
  JumpTargetScript = 0;
  OptionReturn = OptionReturnRecord{};
  ChoiceKeyIndex = -1;
  ScriptWindowColor = WindowColorRecord{};
  BlindsMode = 0;
  std::memset(MenuButtonTable, 0, sizeof MenuButtonTable);
  std::memset(ScreenObjectTable, 0, sizeof ScreenObjectTable);
  ClearAnimeObjects();
  std::memset(MenuAnimeTable, 0, sizeof(PartRecord) * 32);
  std::memset(MenuLinkTable, 0, sizeof MenuLinkTable);
  WindowIconRecord = TransitionRecord{};
  MovieBackgroundRecord = MovieBackgroundRecordData{};
  TempMovieRecord = TempMovieRecordData{};
  FakePoint = FakePointRecord{};
  Rec(kRecAnimeWait) = TransitionRecord{};
  ChoiceTimeLimit = ChoiceTimeLimitRecord{};
  ClickWaitCount = 0;
  MenubarShown = 0;
  GameMode = kModeSceneRun;
  CurrentTransition = 0;
}

}  // namespace

void UpdateScene() {
  const uint32_t start = NowMs();
  TickBgmFade();
  PollKeyboard();
  OnMouseMove();
  const int32_t mode = GameMode;
  if (mode == kModeConfirm) return;
  if (mode == kModeSystemMenuFadeIn || mode == kModeSystemMenuEntry || mode == kModeSystemMenuLeaving) {
    StepSystemMenuFade();
    return;
  }
  if (CurrentTransition == kFreePartsTransition) {
    StepFreePartsTransition();
    return;
  }
  if (StepTransition() == 2) {
    LastFrameUpdateMs = NowMs() - start;
    return;
  }
  UpdateEffects();
  RandomizeBlink();
  if (TempMovieRecord.Active != 0 && GameMode == kModeTempMovie) PollSoundLines();
  if (GameMode == kModeMovie) {
    if (IsLeftButtonDown())
      EndFullScreenMovie(true);
    else if (Direct3DPresent && WatchMovieThread())
      EndFullScreenMovie(false);
  }
  if (GameMode == kModePartsEffect && EndPartsEffect()) return;
  TickAnimeObjects();
  const uint32_t now = NowMs();
  AdvanceAutoPage(now);
  StepMovieWaits(now);
  StepChoiceTimeLimit(now);
}

bool FinishTextOnClick() {
  TransitionRecord& text = Rec(kRecText);
  // The window text effects and the telop.
  TransitionRecord& effect = Rec(kRecTelop);
  if (text.State & 0x40) {
    SceneLockGuard lock;
    ForgetRevealPause();
    text.Width = 1;
    text.Rate = text.SourceY;
    text.State = 1;
    CurrentTransition = 0;
    ScriptRuns = 1;
  } else if (text.State & 0x200) {
    SceneLockGuard lock;
    text.Rate = text.SourceY;
    text.State = 1;
    effect.State = 1;
    ScriptRuns = 1;
  }
  const int32_t s = effect.State;
  if (!(s & (0x20 | 0x40 | 0x80 | 0x100))) return true;
  SceneLockGuard lock;
  if (s & (0x20 | 0x40)) {
    text.Level = 0;
  } else if (s & 0x80) {
    CurrentTransition = 0;
    text.Rate = 0;
  } else {
    text.Rate = 0;
  }
  text.State = 0;
  effect.State = 1;
  ScriptRuns = 1;
  return true;
}

void ResetGameState() {
  SceneLockGuard lock;
  std::memset(FlagTable, 0, sizeof FlagTable);
  std::memset(CountTable, 0, sizeof CountTable);
  AutoFlag = 0;
  SkipFlag = 0;
  ClearPlayState();
  ClipCycle = ClipCycleRecord{};
  CloseJpegMovie();
  ClearMessageHistory();
  for (int k : {kRecQuickSaveNotice, kRecMenuAnimePlayer, kRecObjectAnime}) Rec(k).State = 0;
  // StartMovieEx's movie plays under its watch: releasing the file movie would leave it playing.
  if (AtomicLoad(MovieState) == kMovieStatePictures) {
    SetMovieCopyMode(0);
    StopMovieWatch();
  }
  SetMovieCopyMode(0);
  AtomicStore(MovieState, int32_t(0));
  ViewSkipPending = 0;
}

void ReleaseGameState() {
  SceneLockGuard lock;
  ClearPlayState();
}
