#include "core/shell/frame_hold.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/baked_objects.h"
#include "scene/glyph_raster.h"
#include "scene/message_cells.h"
#include "scene/message_text.h"
#include "script/picture_font.h"
#include "state/change_menu.h"
#include "state/characters.h"
#include "state/chart.h"
#include "state/choice.h"
#include "state/display.h"
#include "state/game_state.h"
#include "state/input_state.h"
#include "state/menu_screens.h"
#include "state/message.h"
#include "state/movie.h"
#include "state/option_screen.h"
#include "state/parts.h"
#include "state/save_state.h"
#include "state/scene_state.h"
#include "state/screen_buffers.h"
#include "state/script_state.h"
#include "state/settings.h"
#include "state/system_info.h"
#include "state/system_menu.h"
#include "state/transitions.h"
#include "state/view_mode.h"
#include "core/screen_buffers.h"
#include "core/shell/render_thread.h"
#include "platform/clock.h"
#include "screens/sound_dialogs.h"
#include "state/scene_changes.h"

#if defined(__SANITIZE_THREAD__)
#define VNRT_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VNRT_TSAN 1
#endif
#endif
#ifdef VNRT_TSAN
extern "C" void AnnotateIgnoreReadsBegin(const char* file, int line);
extern "C" void AnnotateIgnoreReadsEnd(const char* file, int line);
#endif

namespace {
struct Block {
  const void* at;
  size_t size;
};
#define B(x) Block{&(x), sizeof(x)}
// What the composers read: records, the pictures' pointers and sizes, the modes and the
// settings drawn. Histories and read marks change only with statements and events.
const Block kWatched[] = {
    // core/baked_objects.h
    B(BakedObjectTable),
    // scene/glyph_raster.h
    B(MessageLogFont),
    // scene/message_cells.h
    B(MessageCellText),
    // scene/message_text.h
    B(PreparedLines), B(PreparedLinesAlt), B(PreparedSlots),
    // script/picture_font.h
    B(PicFontImage), B(PicFontMask), B(PicFontParams),
    // state/change_menu.h
    B(ChangeMenuButton), B(ChangeMenuConditions), B(ChangeMenuConditionsOn),
    B(ChangeMenuCurrentGroup), B(ChangeMenuImage), B(ChangeMenuInside), B(ChangeMenuLevel),
    B(ChangeMenuMask), B(ChangeMenuRadioMode), B(ChangeMenuSetUp), B(ChangeMenuSetup),
    B(CharaRequest), B(CharaVariant), B(CharaVariantEx),
    // state/characters.h
    B(BaseFaceEnabled), B(BaseFaceTable), B(BlinkCounters), B(BlinkDelayTable),
    B(CharaAnimeCurrentFrame), B(CharaAnimeTrack), B(CharacterLayerBuffers), B(FaceOffset3X),
    B(FaceOffset3Y), B(LayersReady),
    // state/chart.h
    B(ChartExitButton), B(ChartExitLink), B(ChartHighlight), B(ChartHoverIndex), B(ChartLinkTable),
    B(ChartLoadButton), B(ChartObject), B(ChartPositionMarker), B(ChartPreview), B(ChartSaveButton),
    B(ChartTitleButton), B(ChartValueDisplay), B(RouteObject),
    // state/choice.h
    B(ChoiceFont), B(ChoiceHoverLook), B(ChoiceMouseOwner), B(ChoiceSheetImage), B(ChoiceSheetMask),
    B(ChoiceTextColorRow), B(ChoiceTexts), B(ChoiceWindowLook), B(ChoiceWindowReaded),
    B(ChoiceWindowRoll), B(LastHoveredChoice),
    // state/display.h
    B(MouseScale), B(PresenterState),
    // state/game_state.h
    B(AutoFlag), B(ClickWaitCount), B(CurrentTransition), B(Direct3DPresent), B(GameMode),
    B(MovieState), B(PreviousGameMode), B(RenderEnabled), B(ScriptRuns), B(SkipFlag),
    B(TransitionStartTime),
    // state/input_state.h
    B(ChoiceKeyIndex), B(ConfirmBoxKind), B(CursorPosition), B(HoveredButton),
    // state/menu_screens.h
    B(CustomMenuArea), B(CustomMenuExit), B(CustomMenuHover), B(CustomMenuLoad), B(CustomMenuSave),
    B(CustomMenuSes), B(ProcessHighlight), B(ProcessHoverOwner), B(ProcessMenuOwner),
    B(SoundTestMark), B(SoundTestPlaying), B(SpritePart),
    // state/message.h
    B(CellWidthLayout), B(CellsPerLine), B(HistoryCursor), B(LinePitch), B(MessageBackup),
    B(NameTemplateLoaded), B(NameWindowSettings), B(PendingName), B(ScriptFontPosition),
    B(WaitCellList), B(WindowIconRecord), B(WindowImage), B(WindowImageHeight), B(WindowImageWidth),
    B(WindowMask), B(WindowOptionFlag),
    // state/movie.h
    B(ClipCycle), B(MovieBackgroundRecord), B(MovieWaitsForEnd), B(TempMovieRecord),
    // state/option_screen.h
    B(BacklogBuffers), B(BacklogState), B(OptionBackground), B(OptionImage), B(OptionImageMask),
    B(OptionScreenState), B(OptionTables),
    // state/parts.h
    B(ButtonList), B(CurrentWindowColor), B(CustomMenuBlock), B(CustomWindowFlag),
    B(MenuButtonTable), B(MenuLinkTable), B(MenubarShown), B(ObjectAnimeStart), B(SavedWindowColor),
    B(ScreenObjectTable), B(ScriptWindowColor), B(SideMenuFlags), B(SlotListSelection),
    B(TitleAnime), B(WindowLayout),
    // state/save_state.h
    B(ConfirmBox), B(ConfirmBoxPicture), B(ConfirmBoxPlainCopy), B(MenubarTitleEntry), B(SaveMenu),
    B(SaveMenuFontColor), B(SaveMenuItems), B(SlotTimeTable),
    // state/scene_state.h
    B(AnimeBufferPicture), B(AnimeObject), B(ChoiceTimeLimit), B(FreeSpaceHeight),
    B(FreeSpaceImage), B(FreeSpaceMask), B(FreeSpaceWidth), B(LastShakePhase), B(NegaLevel),
    B(NegaRulePicture), B(NegaState), B(NegaStep), B(ObjectPartHeight), B(ObjectPartImage),
    B(ObjectPartMask), B(ObjectPartWidth), B(ScreenEffectActive), B(SlideshowRunning),
    B(SpriteExHeight), B(SpriteExImages), B(SpriteExWidth),
    // state/screen_buffers.h
    B(BackGroundBuffer), B(ConfirmSheetBuffer), B(FrameBuffer), B(GlyphBuffer), B(GlyphMask),
    B(LayerImage0), B(LayerImage1), B(LayerImage2), B(LayerMask0), B(LayerMask1), B(LayerMask2),
    B(NameTemplateImage), B(NameTemplateMask), B(NextBackGroundBuffer), B(PartsImage), B(PartsMask),
    B(RuleMaskBuffer), B(ScreenMetrics), B(WorkBuffer),
    // state/script_state.h
    B(BackgroundPictureShown), B(CountTable), B(FlagTable), B(LCountTable), B(MessageIndex),
    B(OmakeTable), B(ScriptNumber),
    // state/settings.h
    B(EffectsSimple), B(FullScreen), B(ModeFlag), B(MovieHideMenu), B(OptionScreenSetUp),
    B(QuickSavePresent), B(ReadTextMode), B(TextShadow), B(TextSpeed),
    // state/system_info.h
    B(ScreenHeight), B(ScreenWidth),
    // state/system_menu.h
    B(MemoryMode), B(MemoryPicture), B(MemoryPictureRows), B(SelectSe), B(SubMenuOpen),
    B(SystemMenuExit), B(SystemMenuHover), B(SystemMenuLoad), B(SystemMenuObject), B(SystemMenuPin),
    B(SystemMenuRoll), B(SystemMenuRollShown), B(SystemMenuSave), B(SystemMenuSprite),
    B(SystemMenuSystem),
    // state/transitions.h
    B(BlindsMode), B(OverlayTransitionTable), B(TransitionTable),
    // state/view_mode.h
    B(ViewModeState),
};
#undef B

// A frame is composed at least once a second whatever holds.
constexpr int32_t kLongestHoldMs = 1000;

struct Watch {
  std::vector<uint8_t> records;  // as the last composition left them
  uint64_t changes = 0;          // SceneChangeCount before it
  uint32_t composed_at = 0;
  ClockDrawnRecord clock{};
  bool stable = false;   // it left the records as it found them
  bool settled = false;  // it started as the one before and gave its bytes again
  bool valid = false;
};
Watch g_watch;
bool g_check = std::getenv("VNRT_CHECK_KEPT_FRAMES") != nullptr;
std::vector<uint8_t> g_before;  // the frame before a composition that starts as the last one

// Other threads store a few of these flags atomically; a torn read only composes once more.
class IgnoreRacyReads {
 public:
#ifdef VNRT_TSAN
  IgnoreRacyReads() { AnnotateIgnoreReadsBegin(__FILE__, __LINE__); }
  ~IgnoreRacyReads() { AnnotateIgnoreReadsEnd(__FILE__, __LINE__); }
#else
  IgnoreRacyReads() {}
#endif
};

size_t WatchedRecordBytes() {
  static const size_t bytes = [] {
    size_t n = 0;
    for (const Block& b : kWatched) n += b.size;
    return n;
  }();
  return bytes;
}

bool RecordsAsWatched() {
  if (g_watch.records.size() != WatchedRecordBytes()) return false;
  const IgnoreRacyReads ignore;
  const uint8_t* p = g_watch.records.data();
  for (const Block& b : kWatched) {
    if (std::memcmp(p, b.at, b.size) != 0) return false;
    p += b.size;
  }
  return true;
}

void WatchRecords() {
  g_watch.records.resize(WatchedRecordBytes());
  const IgnoreRacyReads ignore;
  uint8_t* p = g_watch.records.data();
  for (const Block& b : kWatched) {
    std::memcpy(p, b.at, b.size);
    p += b.size;
  }
}

// Whether a composition from now on would start from what the last one had: the records it
// left, no change since, and no layer drawn from the clock due. `same`: the records are those
// the last composition left.
bool StartsAsLast(uint32_t now, uint64_t changes, bool same) {
  if (!same || !g_watch.valid || !g_watch.stable || changes != g_watch.changes) return false;
  if (IsSoundDialogOpen()) return false;
  return !(g_watch.clock.Drawn && int32_t(now - g_watch.clock.ChangesAt) >= 0);
}

// A frame holds once a composition that started as the last one gave its bytes again
// (some layers blend over the frame before, so a frame may take a few compositions to settle).
bool Holds(uint32_t now, uint64_t changes, bool same) {
  return g_watch.settled && StartsAsLast(now, changes, same) && int32_t(now - g_watch.composed_at) < kLongestHoldMs;
}

void ComposeWatched(uint32_t now, uint64_t changes, bool same) {
  const bool again = FrameBuffer && StartsAsLast(now, changes, same);
  const size_t frame_bytes = size_t(ScreenWidth) * size_t(ScreenHeight) * 3;
  if (again) g_before.assign(FrameBuffer, FrameBuffer + frame_bytes);
  if (!same) WatchRecords();
  ClockDrawn = {};
  uint32_t chance_reads = 0;
  ChanceReadCount = &chance_reads;
  ComposeFrameByMode();
  ChanceReadCount = nullptr;
  // A frame drawn from the clock or from chance may differ on the next one.
  if (chance_reads != 0) NoteClockDrawn(now, 0);
  g_watch.stable = RecordsAsWatched();
  if (!g_watch.stable) WatchRecords();
  g_watch.settled = again && g_watch.stable && std::memcmp(g_before.data(), FrameBuffer, frame_bytes) == 0;
  g_watch.changes = changes;
  g_watch.composed_at = now;
  g_watch.clock = ClockDrawn;
  g_watch.valid = true;
}
}  // namespace

bool ComposeUnlessFrameHolds(uint32_t now) {
  const uint64_t changes = SceneChanges();
  const bool same = RecordsAsWatched();
  if (Holds(now, changes, same)) return false;
  ComposeWatched(now, changes, same);
  return true;
}

void ComposeCheckingHold(uint32_t now) {
  if (!g_check) {
    g_watch.valid = false;
    ComposeFrameByMode();
    return;
  }
  const uint64_t changes = SceneChanges();
  const bool same = RecordsAsWatched();
  // A frame that holds starts as the last one, so the composition keeps it in g_before.
  const bool holds = FrameBuffer && Holds(now, changes, same);
  const uint32_t kept_since = g_watch.composed_at;
  ComposeWatched(now, changes, same);
  if (holds && std::memcmp(g_before.data(), FrameBuffer, g_before.size()) != 0) {
    size_t first = 0, last = g_before.size();
    while (g_before[first] == FrameBuffer[first]) ++first;
    while (g_before[last - 1] == FrameBuffer[last - 1]) --last;
    const size_t w = size_t(ScreenWidth) * 3;
    std::fprintf(stderr,
                 "vnrt: a frame kept as unchanged differs from its composition (mode %d, rows %d to %d "
                 "from the top, %u ms after the last)\n",
                 int(GameMode), int(ScreenHeight - 1 - int((last - 1) / w)), int(ScreenHeight - 1 - int(first / w)),
                 unsigned(now - kept_since));
    std::abort();
  }
}

void ForgetComposedFrame() { g_watch.valid = false; }
