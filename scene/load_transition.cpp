// The load and title-return transitions: fades that end in another script, a loaded game
// or the title.
#include "scene/load_transition.h"

#include <cstring>

#include "core/game_state.h"
#include "core/scene_lock.h"
#include "input/save_files.h"
#include "input/system_commands.h"
#include "media/background_sounds.h"
#include "media/sound_device.h"
#include "media/sound_dispatcher.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "scene/frame_update.h"
#include "screens/custom_menu.h"
#include "screens/window_color.h"
#include "script/script_store.h"
#include "state/message.h"
#include "state/movie.h"
#include "state/save_state.h"
#include "state/screen_buffers.h"
#include "state/script_state.h"
#include "state/settings.h"

namespace {
constexpr int32_t kPostLoadRate = 3000;
constexpr int32_t kCustomMenuAfterLoadRate = 2800;
constexpr int32_t kChartAfterLoadRate = 4500;

// While the fade's level (by `rate`) is at most 255 it becomes `shown`'s Level: true.
bool Fading(TransitionRecord& shown, int32_t rate) {
  // Past 255 nothing is written to shown, so a caller that still needs the record sets the full
  // level itself.
  const int32_t level = LevelOf(rate);
  if (level > 255) return false;
  shown.Level = level < 0 ? 0 : level;
  return true;
}

void EndTransition() {
  CurrentTransition = 0;
  ScriptRuns = 1;
}

// Also blanks the whole message history. Both load paths call it before reading the save, so
// nothing of the old page is left when the load begins.
void StopMusicAndVoices() {
  StopBgmPlayback();
  SoundSettings.BgmFadeState = 0;
  StopSounds(3);
  std::memset(MessageHistory, 0, sizeof MessageHistory);
}

// Puts back what the modes share after a load. A menu-link save gets its mode back with no click
// pending, and a quick load into the story also clears the text state.
void CommonRestore(bool quick) {
  AutoFlag = 0;
  SkipFlag = 0;
  Rec(kRecNamePlate).State = 1;
  Rec(kRecNamePlate).Level = 255;
  Rec(kRecText).SourceY = 0;
  if (PreviousGameMode == kModeMenuLink) {
    GameMode = kModeMenuLink;
    ClickWaitCount = 0;
  }
  if (quick && PreviousGameMode == kModeStory) Rec(kRecText).State = 0;
  Rec(kRecCharacterSlot0).State &= ~0x8000;
  Rec(kRecCharacterSlot1).State &= ~0x8000;
  if (MovieBackgroundRecord.Kind == 1) Rec(kRecBackground).State = kStateLoopingMovie;
  if (MovieBackgroundRecord.Kind == 2) Rec(kRecBackground).State = 0x2000;
  if (RandomSeList.Mode) {
    // At most the first ten numbers are drawn from, and the test on count keeps the modulo from
    // dividing by zero.
    const int count = RandomSeList.Count > 10 ? 10 : RandomSeList.Count;
    if (count > 0) PlaySoundByCode(kSoundEffect, RandomSeList.Numbers[Random15() % count]);
  }
  ApplyWindowColor();
}

// A file that fails at the fade's end: the game goes back to the title.
void ReturnToTitleAfterFailedLoad() {
  // The screen fade becomes the current transition before it is stepped by hand. If its fade is
  // not over yet, later turns can carry on from the same record.
  TransitionRecord& fade = Rec(kRecScreenFade);
  fade.State = int32_t(0x80000000u);
  fade.Level = 255;
  fade.Rate = 4500;
  CurrentTransition = kRecScreenFade;
  TransitionStartTime = 0;
  GameMode = kModeSystemRun;
  StepBackToTitle(fade);
}

// After the load: by the mode the save recorded. Returns what the stepper returns.
int AfterLoad(TransitionRecord& r, bool quick) {
  // A custom-menu save returns early and skips CommonRestore. On the quick path r is the screen
  // fade itself, so r has to be cleared before the fade is set up; the other way round would wipe
  // the new fade.
  if (PreviousGameMode == kModeCustomMenu) {
    r.State = 0;
    r.Rate = 0;
    TransitionStartTime = NowMs();
    CurrentTransition = 0;
    GameMode = kModeSceneRun;
    TransitionRecord& fade = Rec(kRecScreenFade);
    fade.Level = 255;
    fade.Rate = kCustomMenuAfterLoadRate;
    fade.State = 4;
    Rec(kRecNamePlate).State = 0;
    Rec(kRecText).State = 0;
    LoadCustomMenuDefinition(Overlay(kOvlCustomWindow).Id);
    Overlay(kOvlCustomMenuFade).State = 4;
    if (NextBackGroundBuffer) std::memset(NextBackGroundBuffer, 0, ScreenBufferSize());
    return 2;
  }
  // A save made in the system menu restarts its script from the first statement and ends the
  // transition, then goes on through CommonRestore like the other modes.
  if (PreviousGameMode == kModeSystemMenu) {
    StatementCount = 0;
    JumpToScript(ScriptNumber);
    r.State = 1;
    EndTransition();
  }
  CommonRestore(quick);
  if (PreviousGameMode == kModeChart) {
    // As in the custom-menu case, r can be the same record as fade, so these writes must stay
    // ahead of the ones to fade.
    r.State = 0;
    r.Rate = kPostLoadRate;
    if (PartsMask) std::memset(PartsMask, 0, size_t(ScreenWidth) * ScreenHeight * 3);
    CurrentTransition = kChartFadeTransition;
    GameMode = kModeChartFadeOut;
    TransitionRecord& fade = Rec(kRecScreenFade);
    fade.Level = 255;
    fade.State = 4;
    fade.Rate = kChartAfterLoadRate;
    TransitionStartTime = NowMs();
    if (EffectsSimple) {
      TransitionStartTime = 0;
      fade.Level = 15;
    }
    // The script is held, with one click wait pending, while the chart fade runs.
    ScriptRuns = 0;
    ClickWaitCount = 1;
  }
  // When no mode above matched, r and CurrentTransition are left as they are, so the 0x400 state
  // set before the load leads on to StepPostLoadFade.
  return 2;
}
}  // namespace

// Returns 1 on each turn, also on the last one. The jump happens under the scene lock once Fading
// reports the end.
int StepFadeAndJump(TransitionRecord& r) {
  if (Fading(r, r.Rate)) return 1;
  SceneLockGuard lock;
  JumpToScript(JumpTargetScript);
  StatementCount = 0;
  ScriptNumber = LoadTargetSlot;
  ScriptRuns = 1;
  r.Level = 255;
  CurrentTransition = 0;
  return 1;
}

// Serves two loads. When the quick-save message is the current transition, the screen fade is
// stepped in place of r and the quick-save file is read; otherwise r fades and LoadTargetSlot is
// read. Either way the sounds stop only at full level, and a failed read leads to the title.
int StepLoadFade(TransitionRecord& r) {
  if (CurrentTransition == kRecQuickSaveMessage) {
    TransitionRecord& fade = Rec(kRecScreenFade);
    if (Fading(fade, fade.Rate)) return 1;
    SceneLockGuard lock;
    StopMusicAndVoices();
    TransitionStartTime = NowMs();
    // The screen fade takes over from the message record here, so the next turns step the fade
    // that carries the 0x400 state.
    CurrentTransition = kRecScreenFade;
    fade.Level = 255;
    fade.State = 0x400;
    fade.Rate = kPostLoadRate;
    Rec(kRecQuickSaveMessage).State = 1;
    Rec(kRecQuickSaveNotice).State = 0;
    Rec(kRecButtonHighlight).State = 0;
    if (!LoadGameFromFile(kQuickSaveFile)) {
      ReturnToTitleAfterFailedLoad();
      return 2;
    }
    // Set again after the read, so that the time spent loading does not use up the fade that
    // follows.
    TransitionStartTime = NowMs();
    return AfterLoad(fade, true);
  }
  if (Fading(r, r.Rate)) return 1;
  SceneLockGuard lock;
  StopMusicAndVoices();
  r.Level = 255;
  if (BackGroundBuffer) std::memset(BackGroundBuffer, 0, 4);
  if (GlyphMask) std::memset(GlyphMask, 0, GlyphBufferSize() - 8);
  r.State = 0x400;
  r.Rate = kPostLoadRate;
  GameMode = kModeSystemRun;
  if (!LoadGameFromSlot(LoadTargetSlot)) {
    ReturnToTitleAfterFailedLoad();
    return 2;
  }
  // The post-load fade counts from the end of the load.
  TransitionStartTime = NowMs();
  return AfterLoad(r, false);
}

int StepPostLoadFade(TransitionRecord& r) {
  // Runs the level downwards: LevelOf 100 shows 155, 255 shows 0, and 256 gives -1, which ends the
  // fade.
  const int32_t level = 255 - LevelOf(r.Rate);
  if (level >= 0) {
    r.Level = level;
    return 2;
  }
  r.Level = 0;
  r.State = 0;
  EndTransition();
  // The mode recorded by the save takes effect only now, after the picture is fully back.
  GameMode = PreviousGameMode;
  Rec(kRecHoverHighlight).State = 0;
  for (int k : {kRecCharacterSlot0, kRecCharacterSlot1}) {
    TransitionRecord& slot = Rec(k);
    // The whole state word is compared, so a slot with any further bit set is left alone.
    if (slot.State == 0x60000) {
      slot.State = 0x2000;
      slot.Rate = 0;
      slot.Level = 255;
    }
  }
  // Record 0 is the message being built, so the last finished one, whose voice is heard again, is
  // record 1.
  const MessageRecord& voiced = MessageHistory[1];
  if (voiced.VoiceNumber != 0) PlaySoundByCode(kSoundCharacterVoice + voiced.VoiceChannel, voiced.VoiceNumber);
  for (int slot = 0; slot < kBackgroundSlotCount; ++slot) {
    const BackgroundSoundSlotsRecord& b = BackgroundSoundSlots;
    if (b.BgseEntry[slot] != 0 && b.BgsePlaying[slot]) PlayBackgroundSound(slot, 0);
    // A BGCV entry is loaded even when it was not playing, and started only if its flag is set. A
    // BGSE entry is touched only when it was playing.
    if (b.BgcvEntry[slot] != 0) {
      LoadBgcvFromFile(b.BgcvFile[slot], b.BgcvEntry[slot], slot);
      if (b.BgcvPlaying[slot]) PlayBackgroundSound(slot, 1);
    }
  }
  return 2;
}

int StepTitleReturnFade(TransitionRecord& r) {
  TransitionRecord& fade = Rec(kRecScreenFade);
  // The speed comes from r but the level goes to the screen fade, which is the record that shows.
  if (Fading(fade, r.Rate)) return 1;
  SceneLockGuard lock;
  SelectScriptSet(0);
  JumpToScript(JumpTargetScript);
  StatementCount = 0;
  ScriptNumber = JumpTargetScript;
  CurrentTransition = 0;
  fade.Level = 255;
  // The flag is cleared on use, so the caption is set once per entry.
  if (MenubarTitleEntry) {
    MenubarTitleEntry = 0;
    SetReturnMenuCaption("\x83\x5e\x83\x43\x83\x67\x83\x8b\x82\xd6\x96\xdf\x82\xe9(&T)", 1);
  }
  ScriptRuns = 1;
  return 1;
}

int StepBackToTitle(TransitionRecord& r) {
  if (Fading(r, r.Rate)) return 1;
  SceneLockGuard lock;
  SelectScriptSet(0);
  JumpToScript(1);
  StopSounds(3);
  StatementCount = 0;
  ScriptNumber = 1;
  // Copied by value because the memset below wipes the table. It is put back at the end only if
  // its Id was set, and its state is cleared in both cases.
  const TransitionRecord quick = Rec(kRecQuickSaveMessage);
  const bool keep_quick = quick.Id != 0;
  std::memset(TransitionTable, 0, sizeof TransitionTable);
  std::memset(OverlayTransitionTable, 0, sizeof OverlayTransitionTable);
  ScriptRuns = 1;
  // ResetGameState takes the scene lock while this function already holds it, so the lock has to
  // allow nesting.
  ResetGameState();
  CurrentTransition = 0;
  if (BackGroundBuffer && NextBackGroundBuffer)
    std::memcpy(BackGroundBuffer, NextBackGroundBuffer, size_t(ScreenWidth) * ScreenHeight * 3);
  // The tables were zeroed above, so the window and text positions must be given again. A 640-wide
  // screen keeps 100 and puts the text at (60, 62); other widths use 166 and (85, 88).
  Rec(kRecWindow).SourceY = 100;
  if (ScreenWidth == 640) {
    Rec(kRecText).Y = 62;
    Rec(kRecText).X = 60;
  } else {
    Rec(kRecWindow).SourceY = 166;
    Rec(kRecText).Y = 88;
    Rec(kRecText).X = 85;
  }
  if (keep_quick) Rec(kRecQuickSaveMessage) = quick;
  Rec(kRecQuickSaveMessage).State = 0;
  return 2;
}
