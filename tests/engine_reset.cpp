/*
 * Copies the raw bytes of the engine's shared records before main runs and writes them back on
 * request, so that tests sharing one process don't inherit each other's state. StartValues takes
 * the copies in its constructor, one Record per global, and Restore puts them back.
 * ResetEngineForTest wraps this in a fixed order: stop and free what the records refer to, reset
 * the game state, restore the bytes, then reset the platform state kept elsewhere. Restoring first
 * would overwrite the pointers and handles that the release calls need.
 */
#include "tests/engine_reset.h"

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "core/post_effects.h"
#include "media/background_sounds.h"
#include "media/file_movie.h"
#include "media/memory_movie.h"
#include "media/sound_lines.h"
#include "platform/local_date.h"
#include "platform/presenter.h"
#include "platform/system.h"
#include "platform/window.h"
#include "scene/characters.h"
#include "scene/frame_update.h"
#include "scene/name_plate.h"
#include "screens/change_menu.h"
#include "scene/message_cells.h"
#include "screens/backlog.h"
#include "screens/option_screen.h"
#include "script/script_store.h"
#include "state/choice.h"
#include "state/change_menu.h"
#include "state/characters.h"
#include "state/chart.h"
#include "state/display.h"
#include "state/game_state.h"
#include "state/input_state.h"
#include "state/menu_screens.h"
#include "state/message.h"
#include "state/movie.h"
#include "state/parts.h"
#include "state/save_state.h"
#include "state/scene_state.h"
#include "state/caption_bar.h"
#include "state/save_state.h"
#include "state/scene_state.h"
#include "state/script_state.h"
#include "state/settings.h"
#include "state/sound_state.h"
#include "state/system_menu.h"
#include "state/transitions.h"
#include "state/view_mode.h"

namespace {

// The bytes of each record as the program started.
class StartValues {
 public:
  // A new shared record has to be listed here unless ResetGameState or a call in
  // ResetEngineForTest resets it; otherwise its value carries over from test to test. Listing one
  // twice is harmless, as with ButtonList or AnimeObject: both copies are taken before main and
  // hold the same bytes.
  StartValues() {
    // The run state.
    Keep(GameMode, PreviousGameMode, ScriptRuns, SkipFlag, AutoFlag, ClickWaitCount, QuitRequested,
         RenderEnabled, Direct3DPresent, MovieState, CurrentTransition, TransitionStartTime);
    Keep(TransitionTable, OverlayTransitionTable, BlindsMode);
    // The settings.
    Keep(SoundSettings, BgsSettings, FullScreen, AltTabAllowed, AutoSpeed, ReadTextMode, TextSpeed,
         EffectsSimple, SkipReadOnly, AutoWaitVoice, VoiceContinue, ModeFlag, TextShadow, MovieHideMenu,
         MovieRepeat, OptionScreenSetUp, QuickSavePresent, FullLogEnabled);
    // The message records and the window.
    Keep(MessageHistory, HistoryCursor, WaitCellList, NameTemplateLoaded, WindowOptionFlag, WindowIconRecord,
         ScriptFontPosition, CellWidthLayout, MessageBackup, PendingName, NameWindowSettings, MessageCellText);
    // The part tables and the window colours.
    Keep(ButtonList, WindowLayout, SideMenuFlags, CustomWindowFlag, MenuButtonTable, ScreenObjectTable,
         CurrentWindowColor, SavedWindowColor, ScriptWindowColor, MenubarShown, SlotListSelection);
    Keep(MenuLinkTable, ObjectAnimeStart, TitleAnime, AnimeObject, SlotTimeTable, CustomMenuBlock);
    // The script's variables, position and flow state.
    Keep(FlagTable, CountTable, LCountTable, ReadMarkTable, OmakeTable, ScriptNumber, StatementCount,
         MessageIndex, SystemLocked, SaveTitle, FakePoint, PendingStatementCount, PageEndFlags, AutoDelay,
         SkipForbidden, ViewSkipPending, LoadTargetSlot, BackgroundPictureShown,
         RandomPickList, RandomPickCount, AdvSetActive, CallFrame, ViewModeState);
    // The change menu (its pictures are freed first).
    Keep(ChangeMenuSetup, ChangeMenuSetUp, ChangeMenuRadioMode, ChangeMenuConditionsOn, ChangeMenuConditions,
         ChangeMenuCurrentGroup, ChangeMenuImage, ChangeMenuMask, ChangeMenuInside, ChangeMenuLevel,
         ChangeMenuButton, CharaVariant, CharaVariantEx, BackgroundVariant, CharaRequest);
    // Movies.
    Keep(TempMovieRecord, MovieBackgroundRecord, ClipCycle, MovieEndTime, MovieWaitsForEnd, LastMoviePath,
         RandmizeHistory, LastMovieSegment, DisplayRestorePending, MovieWatchState);
    // The display.
    Keep(WindowedRect, WindowedWidth, MouseScale, StretchedFullScreen, DesktopAspect4x3, DesktopSize,
         ModeSwitching, KeyUpLatch, PresenterState);
    // The caption bar, the key guard and the sound dialog.
    Keep(CaptionBarState, WinLockGuard, KeyboardHookInstalled, SoundDialogState, SoundDialogCopy);
    // Input.
    Keep(CursorPosition, HoveredButton, ClickGuard, EnterRepeatCount, KeysReleased, ChoiceKeyIndex,
         JumpTargetScript, OptionReturn, ConfirmBoxKind, ConfirmBoxReturnMode);
    // Saves, the confirmation box and the load fades.
    Keep(ButtonList, AnimeObject, SlotTimeTable, SaveReservedWord, BlinkReserved, LoadTargetSlot,
         MenubarTitleEntry, ConfirmBox, SaveMenuFontColor, SaveMenuItems, SaveMenu);
    // Sound.
    Keep(CurrentBgmNo, RandomSeList, LastVoice, BackgroundSoundSlots, SoundLines);
    // Screen effects, the slideshow and timed choices.
    Keep(NegaState, NegaLevel, NegaStep, NegaRulePicture, SlideshowRunning, ScreenEffectActive,
         ChoiceTimeLimit, LastFrameUpdateMs, LastShakePhase, AnimeObject, AnimeBufferPicture);
    // The custom choice window.
    Keep(ChoiceWindowLook, ChoiceWindowRoll, ChoiceWindowReaded, ChoiceMouseOwner, ChoiceFont, ChoiceTexts,
         ChoiceHoverLook, LastHoveredChoice);
    // The flow chart and the system menu.
    Keep(ChartObject, RouteObject, ChartExitButton, ChartSaveButton, ChartLoadButton, ChartTitleButton,
         ChartHighlight, ChartPositionMarker, ChartPreview, ChartValueDisplay, ChartLinkTable, ChartExitLink,
         ChartHoverIndex);
    Keep(SystemMenuObject, SystemMenuPin, SystemMenuRoll, SystemMenuSprite, SystemMenuSave, SystemMenuLoad,
         SystemMenuExit, SystemMenuSystem, SelectSe, MemoryMode, SubMenuOpen, MemoryPicture, MemoryPictureRows,
         SystemMenuHover, SystemMenuRollShown);
    // The process menu and the custom menu.
    Keep(ProcessMenuOwner, SpritePart, ProcessHighlight, ProcessHoverOwner, SoundTestMark, SoundTestPlaying,
         CustomMenuArea, CustomMenuSave, CustomMenuLoad, CustomMenuExit, CustomMenuHover, CustomMenuSes);
    // The character systems (their pictures are freed first).
    Keep(BlinkCounters, BlinkDelayTable, CharaAnimeTrack, CharaAnimeCurrentFrame, BaseFaceEnabled, FaceOffset3X,
         FaceOffset3Y);
    // The option and backlog screens (their pictures are freed first).
    Keep(OptionTables, OptionScreenState, BacklogState, BacklogBuffers);
  }

  // Writes plain bytes and frees nothing, so a buffer still held by a record would be leaked when
  // its pointer is overwritten. The copies stay unchanged, so this can run any number of times.
  void Restore() const {
    for (const Record& r : records_) std::memcpy(r.where, r.bytes.data(), r.bytes.size());
  }

 private:
  // The address of a global and its start-up bytes; the vector's size is also the length to write
  // back. The address must stay valid for the whole run, so only objects of static storage belong
  // here.
  struct Record {
    void* where;
    std::vector<uint8_t> bytes;
  };
  // Takes references, so KeepOne sees the globals themselves and arrays keep their full type: an
  // int32_t[4] is saved as 16 bytes, not as a pointer.
  template <class... T>
  void Keep(T&... values) {
    (KeepOne(values), ...);
  }
  // For a pointer only the address is saved, not what it points to.
  template <class T>
  void KeepOne(T& value) {
    // Copying bytes back is valid only for such types. A std::string or std::vector among the
    // records would get stale internal pointers, so it is refused at compile time.
    static_assert(std::is_trivially_copyable_v<T>);
    const auto* p = reinterpret_cast<const uint8_t*>(&value);
    records_.push_back({&value, std::vector<uint8_t>(p, p + sizeof value)});
  }
  std::vector<Record> records_;
};

// Taken before main: the records are constant-initialised, so these are the start-up values.
const StartValues kStartValues;

}  // namespace

// Call it from main onwards, not from another file's static initialiser, which could run before
// kStartValues is built.
void ResetEngineForTest() {
  for (int line = 0; line < kSoundLineCount; ++line) StopSoundLine(line);
  StopMovieWatch();
  ReleaseFileMovie();
  ReleaseWindowMovie();
  ReleaseBackgroundSounds();
  FreeCharacterLayers();
  FreeBaseFaceCharacters();
  FreeNameWindow();
  FreePartPictures();
  FreeBacklog();
  FreeOptionImages();
  FreeChangeMenu();
  // Comes before Restore, so for any record that both write, the start-up bytes win.
  ResetGameState();
  kStartValues.Restore();
  // From here on the state is not in the saved records, so it goes through the platform's own
  // functions.
  ResetKeyState();
  SetKeyFilter(nullptr);
  SetPresentStrip(nullptr, 0, 0);
  PublishPresentGeometry(PresentGeometry{});
  SetFixedLocalDate(nullptr);
  // The result is dropped on purpose: taking the boxes empties the list, and doing it last
  // includes any recorded during the steps above.
  TakeRecordedMessageBoxes();
}
