// The transition table: every timed change the story puts on screen is one record, and
// most records also hold the placement of what they animate.
#pragma once
#include <cstdint>

struct TransitionRecord {
  int32_t X, Y, Width, Height;
  int32_t SourceX, SourceY;
  int32_t Level;  // 0..255
  int32_t Id;
  int32_t State;  // bits
  int32_t Rate;
};
static_assert(sizeof(TransitionRecord) == 40);

constexpr int kTransitionCount = 64;
constexpr int kOverlayTransitionCount = 32;
inline TransitionRecord TransitionTable[kTransitionCount] = {};
inline TransitionRecord OverlayTransitionTable[kOverlayTransitionCount] = {};

// The records of TransitionTable (a record's number is also its transition number).
constexpr int kRecNone = 0;
constexpr int kRecBackground = 1;
constexpr int kRecBackgroundChange = 2;
constexpr int kRecCharacterSlot0 = 3;
constexpr int kRecCharacterSlot1 = 4;
constexpr int kRecWindow = 5;
constexpr int kRecText = 6;
// The page-wait icon in the story, the hover highlight of menus and screens.
constexpr int kRecHoverHighlight = 7;
constexpr int kRecNamePlate = 8;
// The screen objects of the menus and the movie control bar.
constexpr int kRecScreenObjects = 9;
constexpr int kRecMovieControlBar = kRecScreenObjects;
constexpr int kRecScreenFade = 10;
// The animation slots' picture and the menu block a load rebuilds.
constexpr int kRecAnimeSlots = 11;
// Timed screen effects, the timed wait and the sound-line wait.
constexpr int kRecTimedEffect = 12;
constexpr int kRecButtonMode = 13;
constexpr int kRecMovie = 14;
constexpr int kRecCharacterChange = 15;
constexpr int kRecButtonBar = 16;
constexpr int kRecButtonHighlight = 17;
// The bar's chart button, or the extra part of window layout type 20.
constexpr int kRecChartButton = 18;
constexpr int kRecAnimeWait = 19;
constexpr int kRecWindowOption = 21;
constexpr int kRecChoiceButtons = 22;
constexpr int kRecObjectPart = 23;
constexpr int kRecObjectPartStep = 24;
// Id 1 when a quick save exists, State 1 while the quick-save buttons work; also the
// quick-load fade.
constexpr int kRecQuickSaveMessage = 25;
constexpr int kRecQuickSaveNotice = 26;
constexpr int kRecMaskChange = 27;
constexpr int kRecMenuAnimePlayer = 28;
constexpr int kRecObjectAnime = 29;
constexpr int kRecSlideshow = 30;
// Window text effects and the telop.
constexpr int kRecTelop = 31;
// Character layers 0 to 2, their face records, the work slot of a cross-fade, and the
// fade of all three layers with its face level.
constexpr int kRecCharacterLayer0 = 40;
constexpr int kRecCharacterFace0 = 43;
constexpr int kRecWorkBody = 46;
constexpr int kRecWorkFace = 47;
constexpr int kRecAllLayers = 48;
constexpr int kRecAllLayersFace = 49;

// Transition numbers without a record of their own.
constexpr int32_t kChartFadeTransition = 32;       // steps kRecScreenFade
constexpr int32_t kFreePartsTransition = 100;      // steps kOvlFreeParts
constexpr int32_t kCharacterMoveTransition = 200;  // the movement slots

// The records of OverlayTransitionTable.
constexpr int kOvlWindowFadeOut = 1;
constexpr int kOvlFreeParts = 2;
constexpr int kOvlBandFade = 5;
constexpr int kOvlAddMessage = 6;
// The pattern fade and the system-menu fade.
constexpr int kOvlPatternFade = 10;
// The custom window of SetWindowEx; its Id also keeps the custom-menu block.
constexpr int kOvlCustomWindow = 11;
constexpr int kOvlCustomChoice = 15;
// The button bar kept while the window is hidden.
constexpr int kOvlKeptButtonBar = 16;
constexpr int kOvlMoveTarget0 = 25;
constexpr int kOvlCustomMenuFade = 30;
// State 1: a synchronous effect was started during the text reveal.
constexpr int kOvlSyncEffect = 31;

// The one way to a record by its name.
inline TransitionRecord& Rec(int slot) { return TransitionTable[slot]; }
inline TransitionRecord& Overlay(int slot) { return OverlayTransitionTable[slot]; }

// Background record state bits of script-timed movies.
constexpr int32_t kStateLoopingMovie = 0x800;
constexpr int32_t kStateOneShotMovie = 0x1000;
constexpr int32_t kStateRandomClipMovie = 0x2000;
constexpr int32_t kStateMovieToEnd = 0x4000;
// The background shows its picture (every movie mode ends here).
constexpr int32_t kStatePlainPicture = 1;
// The sound-line wait of the timed-effect record.
constexpr int32_t kStateSoundLineWait = 0x80000;

// 1 column blinds, 2 row blinds (3: set by one wipe, ended at once).
inline int32_t BlindsMode = 0;
