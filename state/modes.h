// The values of GameMode, the state of the whole program. Every value below
// kModeOption is a sub-state of story play and is drawn by the scene compositor.
#pragma once
#include <cstdint>

constexpr int32_t kModeStory = 0;
// A called scene replayed (view and replay menus).
constexpr int32_t kModeReplay = 1;
// In-story menus built by the screen definitions.
constexpr int32_t kModeMenu = 2;
constexpr int32_t kModeMenuAlt = 3;
constexpr int32_t kModeSlotList = 4;
constexpr int32_t kModeWindowHidden = 5;
constexpr int32_t kModeHistory = 6;
constexpr int32_t kModeSceneRun = 7;
// The system script runs; also the text reveal stopped at a wait point.
constexpr int32_t kModeSystemRun = 8;
// Choices of the story.
constexpr int32_t kModeChoice = 9;
constexpr int32_t kModeChoice2 = 10;
constexpr int32_t kModeChoice3 = 11;
// The button mode of SetMode and a second story sub-state of it.
constexpr int32_t kModeButtons = 12;
constexpr int32_t kModeButtonsAlt = 13;
// Menus gated by flags (14, 16), by counters (15) and by unlock bytes (17).
constexpr int32_t kModeFlagMenu = 14;
constexpr int32_t kModeCountMenu = 15;
constexpr int32_t kModeFlagMenuAlt = 16;
constexpr int32_t kModeOmakeMenu = 17;
constexpr int32_t kModeMenuChosen = 19;
// The slot list leaving behind a fade.
constexpr int32_t kModeSlotListLeaving = 20;
constexpr int32_t kModeChoiceBuild = 21;
// A story sub-state in which the left click advances as in the story.
constexpr int32_t kModeStoryClick = 22;
constexpr int32_t kModeView = 23;
// A wait that clicks end.
constexpr int32_t kModeClickWait = 24;
constexpr int32_t kModeMoviePreview = 25;
constexpr int32_t kModeWait = 27;
// The single-button choice with the whole or a reduced button bar.
constexpr int32_t kModeSingleChoice = 28;
constexpr int32_t kModeSingleChoiceReduced = 29;
// The menu links.
constexpr int32_t kModeMenuLink = 30;
constexpr int32_t kModeMenuLinkJump = 31;
constexpr int32_t kModeMenuLinkWait = 32;
// Choices of a replayed scene.
constexpr int32_t kModeReplayChoice = 33;
constexpr int32_t kModeReplayChoice2 = 34;
constexpr int32_t kModeReplayChoice3 = 35;
// The temporary movie with its control bar.
constexpr int32_t kModeTempMovie = 40;
constexpr int32_t kModeTempMovieBar = 41;
constexpr int32_t kModeTempMovieObjects = 42;
constexpr int32_t kModePartsEffect = 43;
// The screens.
constexpr int32_t kModeOption = 50;
constexpr int32_t kModeSaveMenu = 51;
constexpr int32_t kModeLoadMenu = 52;
constexpr int32_t kModeMovie = 53;
// The flow chart: fading out (54), shown (55, 56), entered from the bar (58), leaving (59).
constexpr int32_t kModeChartFadeOut = 54;
constexpr int32_t kModeChart = 55;
constexpr int32_t kModeChartAlt = 56;
constexpr int32_t kModeChartFromBar = 58;
constexpr int32_t kModeChartExit = 59;
constexpr int32_t kModeBacklog = 60;
constexpr int32_t kModeProcessMenu = 61;
constexpr int32_t kModeProcessMenuShown = 62;
constexpr int32_t kModeCustomSelect = 63;
constexpr int32_t kModeCustomMenu = 64;
// The system menu: fading in from black, its entry animation, shown, leaving.
constexpr int32_t kModeSystemMenuFadeIn = 65;
constexpr int32_t kModeSystemMenuEntry = 66;
constexpr int32_t kModeSystemMenu = 67;
constexpr int32_t kModeSystemMenuLeaving = 68;
constexpr int32_t kModeConfirm = 70;

// Every mode below the first screen is drawn by the scene compositor.
constexpr bool IsSceneMode(int32_t m) { return m < kModeOption; }
// Story play proper: the story and a replayed scene.
constexpr bool IsStoryMode(int32_t m) { return m == kModeStory || m == kModeReplay; }
constexpr bool IsStoryChoiceMode(int32_t m) { return m >= kModeChoice && m <= kModeChoice3; }
constexpr bool IsReplayChoiceMode(int32_t m) { return m >= kModeReplayChoice && m <= kModeReplayChoice3; }
// The choice modes: text choices of the story and of a replay, and the single-button choice.
constexpr bool IsChoiceMode(int32_t m) {
  return IsStoryChoiceMode(m) || IsReplayChoiceMode(m) || m == kModeSingleChoice ||
         m == kModeSingleChoiceReduced;
}
constexpr bool IsChartMode(int32_t m) {
  return m == kModeChartFadeOut || m == kModeChart || m == kModeChartAlt || m == kModeChartFromBar ||
         m == kModeChartExit;
}
constexpr bool IsSystemMenuMode(int32_t m) { return m >= kModeSystemMenuFadeIn && m <= kModeSystemMenuLeaving; }
