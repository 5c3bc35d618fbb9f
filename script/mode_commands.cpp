/*
 * Runs the script commands that switch the game's mode, build or clear menus and setup screens,
 * and hand files or addresses to the desktop. Handlers pass their arguments into shared globals
 * and Rec() records, leave the larger screens to other modules, and return a Command code.
 * GameMode, ScriptRuns and JumpTargetScript tie them together, so one command often decides what a
 * later one does. Button mode is such a chain: SetMode saves the mode it replaces, SetButton fills
 * the list, and EraseButton empties it and restores that mode.
 */
#include "script/mode_commands.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "input/disc_folder.h"
#include "core/game_state.h"
#include "core/image_archive.h"
#include "core/picture_presenter.h"
#include "core/scene_lock.h"
#include "core/screen_buffers.h"
#include "core/system_ini.h"
#include "input/confirm_box.h"
#include "input/system_commands.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/random.h"
#include "platform/system.h"
#include "platform/text.h"
#include "platform/window.h"
#include "scene/name_plate.h"
#include "screens/backlog.h"
#include "screens/change_menu.h"
#include "screens/chart.h"
#include "screens/option_screen.h"
#include "screens/process_menu.h"
#include "screens/save_menu.h"
#include "screens/screen_definition.h"
#include "screens/system_menu.h"
#include "script/picture_font.h"
#include "state/display.h"
#include "state/settings.h"
#include "scene/transition.h"
#include "scene/window_layout.h"
#include "screens/screen_tables.h"
#include "script/commands.h"
#include "script/executor.h"
#include "script/skip_commands.h"

namespace {
// `fast_forward`: the fast-forward's form, which keeps the menu animations, hides the
// page-wait icon only for the story and the movie preview, lets the script run on in the
// replay and the clicked story and does not stop it for a movie.
int SetModeSteps(int32_t m, bool fast_forward) {
  // The lock is held to the end because the mode, its records and the menu tables change together.
  SceneLockGuard lock;
  const int32_t old_mode = GameMode;
  GameMode = m;
  // Cleared for every mode; the kModeButtons case sets it to 1 again.
  Rec(kRecButtonMode).State = 0;
  if (m == kModeStory && !fast_forward) std::memset(MenuAnimeTable, 0, sizeof(PartRecord) * kMenuAnimeCount);
  TransitionRecord& icon = Rec(kRecHoverHighlight);
  if (!fast_forward || m == kModeStory || m == kModeMoviePreview) icon.State = 0;
  switch (m) {
    // These two return CommandHalt instead of CommandDone. In the plain form ScriptRuns keeps the
    // value it had.
    case kModeReplay:
    case kModeStoryClick:
      SkipFlag = 0;
      if (fast_forward) ScriptRuns = 1;
      return CommandHalt;
    case kModeMenu:
    case kModeMenuAlt:
      ScriptRuns = 0;
      break;
    // Both the highlight's Id and the selection become -1, since 0 could be a real entry.
    case kModeSlotList:
      icon.Id = -1;
      SlotListSelection = -1;
      ScriptRuns = 0;
      Rec(kRecScreenObjects).State = 1;
      break;
    case kModeSlotListLeaving:
      Rec(kRecScreenObjects).State = 1;
      break;
    case kModeFlagMenu:
    case kModeCountMenu:
    case kModeFlagMenuAlt:
      ScriptRuns = 0;
      break;
    // old_mode must be read before GameMode is overwritten: EraseButton takes the mode to return
    // to from this Id.
    case kModeButtons: {
      TransitionRecord& r = Rec(kRecButtonMode);
      r.X = 30, r.Y = 30, r.Width = 0, r.Height = 200, r.SourceX = 120, r.SourceY = 30;
      r.Level = 255, r.State = 1, r.Id = old_mode;
      break;
    }
    case kModeMenuLink:
      AutoFlag = 0;
      SkipFlag = 0;
      ScriptRuns = 0;
      break;
    case kModeMenuLinkJump:
      std::memset(MenuButtonTable, 0, sizeof MenuButtonTable);
      std::memset(ScreenObjectTable, 0, sizeof ScreenObjectTable);
      break;
    case kModeMenuLinkWait:
      ScriptRuns = 0;
      break;
    case kModeMovie:
      if (!fast_forward) ScriptRuns = 0;
      break;
    default:
      break;
  }
  return CommandDone;
}
}  // namespace

int Cmd_SetMode(const ScriptArgs& args) { return SetModeSteps(args.a[0], false); }

// The code from SetModeSteps is dropped, so fast-forward gets CommandStopPoint even for the modes
// that return CommandHalt.
int Skip_SetMode(const ScriptArgs& args) {
  SetModeSteps(args.a[0], true);
  return CommandStopPoint;
}

namespace {

// The confirmation box's quick-load question.
constexpr int kQuickLoadQuestion = 24;

// Clears ScreenObjectTable with its entry 0, which BuildMenu spares in temp movie mode.
void ClearMenuTables() {
  std::memset(MenuButtonTable, 0, sizeof MenuButtonTable);
  std::memset(ScreenObjectTable, 0, sizeof ScreenObjectTable);
}

// A menu block: the tables made ready, the block kept for a load, then run.
void BuildMenu(int32_t block, int32_t kept) {
  // In temp movie mode old buttons and objects go, but entry 0 of ScreenObjectTable survives,
  // hence the + 1 and the count less one. In other modes the tables are left as they are and only
  // the hover highlight is hidden.
  if (GameMode == kModeTempMovie) {
    std::memset(MenuButtonTable, 0, sizeof MenuButtonTable);
    std::memset(ScreenObjectTable + 1, 0, sizeof(PartRecord) * (kScreenObjectCount - 1));
  } else {
    Rec(kRecHoverHighlight).State = 0;
  }
  // kept may differ from block: SetRandMenu runs the drawn block but keeps the first of its range.
  Rec(kRecScreenObjects).Id = kept;
  Rec(kRecAnimeSlots).Id = kept;
  SceneLockGuard lock;
  RunScreenDefinition(block, 0);
}

// The text of a text slot, cut to `capacity` bytes with its zero.
void CopyText(char* out, size_t capacity, const char* text) {
  // The buffer is zeroed first and at most capacity - 1 bytes are copied, so a zero always follows
  // the text. The capacity must be at least 1, as 0 would wrap around in the subtraction.
  std::memset(out, 0, capacity);
  std::memcpy(out, text, strnlen(text, capacity - 1));
}

// A file the game folder holds, named relative to it.
bool IsGameRelativePath(const std::string& path) {
  // Refuses an empty name, a leading slash of either kind, and a colon anywhere, which covers
  // drive letters.
  if (path.empty() || path[0] == '/' || path[0] == '\\' || path.find(':') != std::string::npos) return false;
  size_t start = 0;
  while (start <= path.size()) {
    // Checks one path part at a time, so "a/../b" is refused while "a..b" passes. After a trailing
    // slash start equals the size, which substr still accepts, giving an empty last part.
    const size_t end = path.find_first_of("/\\", start);
    const std::string part = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (part == "..") return false;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return true;
}

bool IsWebAddress(const std::string& address) {
  auto starts = [&](const char* p) { return address.compare(0, std::strlen(p), p) == 0; };
  return (starts("http://") || starts("https://")) &&
         address.find_first_of(std::string("\0 \t\r\n\"'`", 8)) == std::string::npos;
}

// With AltTabAllowed at 0 the game first becomes an ordinary window at its saved position, and
// FullScreen drops to 0, so the next SetURL skips this step. Otherwise FullScreen stays set and
// the window is only minimized.
void LeaveFullScreenForDesktop() {
  SceneLockGuard lock;
  if (AltTabAllowed == 0) {
    FullScreen = 0;
    SetWindowMode(true, false, float(ScreenWidth), float(ScreenHeight));
    SetGameWindowCoversDesktop(false);
    SetGameWindowTopmost(false);
    SetGameWindowBorderless(false);
    FocusGameWindow();
    SetGameWindowPosition(WindowedRect.X, WindowedRect.Y);
  }
  MinimizeGameWindow();
}

}  // namespace

// A kind other than 0 or 1 does nothing, not even the load. Block 0 skips the load and changes the
// mode alone. Kind 0 also stops the script, while kind 1 leaves ScriptRuns untouched.
int Cmd_SetModeEx(const ScriptArgs& args) {
  SceneLockGuard lock;
  const int32_t kind = args.a[0], block = args.a[1];
  if (kind != 0 && kind != 1) return CommandDone;
  if (block != 0) LoadProcessMenuDefinition(block);
  if (kind == 0) {
    GameMode = kModeProcessMenu;
    ScriptRuns = 0;
  } else {
    GameMode = kModeProcessMenuShown;
  }
  return CommandDone;
}

// The block number goes both to the overlay's Id and to CustomMenuBlock. Click waits, skip and
// auto are reset together with the script, so none of them carries over into the menu.
int Cmd_SetCstMenuMode(const ScriptArgs& args) {
  SceneLockGuard lock;
  const int32_t block = args.a[0];
  Overlay(kOvlCustomMenuFade).State = 2;
  Overlay(kOvlCustomMenuFade).Id = block;
  TransitionStartTime = 0;
  TransitionRecord& fade = Rec(kRecScreenFade);
  fade.Rate = 2800;
  fade.State = 1;
  fade.Level = 255;
  Rec(kRecQuickSaveNotice).Level = 0;
  CustomMenuBlock = block;
  ClickWaitCount = 0;
  ScriptRuns = 0;
  SkipFlag = 0;
  AutoFlag = 0;
  return CommandHalt;
}

int Cmd_SetQldDialog(const ScriptArgs&) {
  OpenConfirmBox(kQuickLoadQuestion, 0);
  return CommandHalt;
}

// The first zero ends the list: arguments 5, 7, 0 fill entries 0 and 1. Later entries keep their
// old contents, so a shorter list needs EraseButton before it. JumpTargetScript is zeroed so that
// EraseButton reacts only to a value set afterwards.
int Cmd_SetButton(const ScriptArgs& args) {
  for (int i = 0; i < kButtonListCount && args.a[i] != 0; ++i) ButtonList[i] = {args.a[i], 0, {}};
  JumpTargetScript = 0;
  return CommandDone;
}

int Cmd_EraseButton(const ScriptArgs&) {
  SceneLockGuard lock;
  std::memset(ButtonList, 0, sizeof ButtonList);
  GameMode = Rec(kRecButtonMode).Id;
  Rec(kRecButtonMode).State = 0;
  // A nonzero value, as SetMenubar or EraseMenubar can leave, reloads the background into the next
  // buffer and starts its change from level 0. It is then zeroed so that the change starts once.
  if (JumpTargetScript != 0) {
    LoadRgbImage(NextBackGroundBuffer, 0, Rec(kRecBackground).Id);
    TransitionRecord& change = Rec(kRecBackgroundChange);
    change.State = 0x800000;
    change.Level = 0;
    change.Rate = SpeedTable(4);
    JumpTargetScript = 0;
    CurrentTransition = kRecBackgroundChange;
  }
  return CommandDone;
}

int Cmd_SetMenu(const ScriptArgs& args) {
  BuildMenu(args.a[0], args.a[0]);
  return CommandHalt;
}

// Scales the draw onto the range from first to last: with 10 and 13, a draw of 0 gives 10, 16383
// gives 10 + 49149 / 32767 = 11, and 32767 gives 13. The 64-bit product cannot overflow for 32-bit
// arguments.
int Cmd_SetRandMenu(const ScriptArgs& args) {
  const int64_t first = args.a[0], last = args.a[1];
  const int64_t block = first + int64_t(Random15()) * (last - first) / 32767;
  BuildMenu(int32_t(block), args.a[0]);
  return CommandHalt;
}

// Empties the menu but leaves GameMode and ScriptRuns alone.
int Cmd_ResetMenu(const ScriptArgs&) {
  SceneLockGuard lock;
  Rec(kRecHoverHighlight).State = 0;
  ClearMenuTables();
  return CommandDone;
}

// With a second argument of 0 no option screen is requested, yet the result is still CommandHalt.
int Cmd_SetOptionSetup(const ScriptArgs& args) {
  if (args.a[1] != 0) RequestOptionScreen(args.a[0]);
  return CommandHalt;
}

int Cmd_SetSaveSysSetup(const ScriptArgs& args) {
  SetupSaveMenu(args.a[0], args.a[1]);
  return CommandHalt;
}

int Cmd_CloseSaveMenu(const ScriptArgs&) {
  MenubarShown = 1;
  return CommandHalt;
}

int Cmd_OpenSaveMenu(const ScriptArgs&) {
  MenubarShown = 0;
  return CommandHalt;
}

// The argument stays in JumpTargetScript, where EraseButton tests it. The special word is
// converted to Shift-JIS once, because script texts are compared in that encoding byte for byte.
int Cmd_SetMenubar(const ScriptArgs& args) {
  MenubarShown = 1;
  JumpTargetScript = args.a[0];
  static const std::string kSpecial = Sjis("ＳＰＥＣＩＡＬ");
  SetMenubarFlag(kSpecial == args.s[0] ? 1 : 0);
  return CommandDone;
}

// Leaves JumpTargetScript at 1, so an EraseButton that follows without a SetButton in between
// starts a background change.
int Cmd_EraseMenubar(const ScriptArgs&) {
  MenubarShown = 0;
  JumpTargetScript = 1;
  SetMenubarFlag(0);
  return CommandDone;
}

int Cmd_SetOptionSetting(const ScriptArgs&) {
  DoSystemCommand(GetMainWindow(), kCommandOption);
  return CommandDone;
}

// Block and second argument are stored twice, in the fade record and in the window record. The
// inner scope ends the lock before the chart definition is loaded.
int Cmd_SetChartMode(const ScriptArgs& args) {
  const int32_t block = args.a[0];
  TransitionRecord& fade = Rec(kRecScreenFade);
  fade.Id = block;
  fade.SourceY = args.a[1];
  Rec(kRecWindow).SourceX = block;
  Rec(kRecWindow).Height = args.a[1];
  {
    SceneLockGuard lock;
    if (PartsMask) std::memset(PartsMask, 0, size_t(ScreenWidth) * size_t(ScreenHeight) * 3);
    CurrentTransition = kChartFadeTransition;
    GameMode = kModeChartFadeOut;
    fade.Level = 255;
    fade.State = 4;
    fade.Rate = 4500;
    TransitionStartTime = NowMs();
    // Must follow the normal fade values, since it overwrites two of them: simple effects start at
    // level 15 with a start time of 0.
    if (EffectsSimple != 0) {
      TransitionStartTime = 0;
      fade.Level = 15;
    }
    ScriptRuns = 0;
    ClickWaitCount = 1;
  }
  LoadChartDefinition(block);
  return CommandHalt;
}

// Prepares pictures, fade and records under one lock, and calls AnimateSystemMenu last, when
// everything it may draw from is in place.
int Cmd_SetupRChart(const ScriptArgs& args) {
  SceneLockGuard lock;
  AutoFlag = 0;
  SkipFlag = 0;
  ScriptRuns = 0;
  GameMode = kModeSystemMenuFadeIn;
  LoadRgbImage(BackGroundBuffer, 0, args.a[1]);
  LoadRgbaImage(args.a[2], LayerImage0, LayerMask0, ScreenWidth, ScreenHeight);
  LoadRgbaImage(args.a[3], LayerImage2, LayerMask2, ScreenWidth, ScreenHeight);
  // The fade picture: the system menu fades from and to black.
  if (PartsMask) std::memset(PartsMask, 0, size_t(ScreenWidth) * size_t(ScreenHeight) * 3);
  TransitionRecord& fade = Rec(kRecScreenFade);
  fade.State = 4;
  fade.Rate = 4500;
  TransitionStartTime = NowMs();
  // A rule picture is optional. When given, State 0x40 replaces the plain fade's 4, and WorkBuffer
  // is filled with white.
  if (args.a[4] != 0) {
    LoadRgbImage(RuleMaskBuffer, 1, args.a[4]);
    if (WorkBuffer) std::memset(WorkBuffer, 255, size_t(ScreenWidth) * size_t(ScreenHeight) * 3);
    fade.State = 0x40;
    fade.Id = 1;
  }
  LoadSystemMenuDefinition(args.a[0]);
  // Comes after the definition load and replaces the Id of 1 that the rule branch set.
  fade.Id = args.a[5];
  Rec(kRecScreenObjects).Id = args.a[6];
  Rec(kRecScreenObjects).Rate = 0;
  Rec(kRecBackgroundChange).Id = 0;
  for (int r : {kRecHoverHighlight, kRecWindow, kRecText, kRecNamePlate, kRecQuickSaveNotice}) Rec(r).State = 0;
  AnimateSystemMenu();
  return CommandPageEnd;
}

int Cmd_SetFullLogMode(const ScriptArgs& a) {
  SetupBacklog(a.a[0], a.a[1], a.a[2], a.a[3], a.a[4]);
  return CommandHalt;
}

int Cmd_SelectExcMode(const ScriptArgs& a) {
  SetupChangeMenu(a.a);
  return CommandHalt;
}

int Cmd_SetChMenu(const ScriptArgs&) {
  ShowChangeMenu(1);
  return CommandHalt;
}

int Cmd_EraseChMenu(const ScriptArgs&) {
  ShowChangeMenu(0);
  return CommandHalt;
}

int Cmd_SetPicFont(const ScriptArgs& a) {
  PicFontParams[0] = a.a[0];
  PicFontParams[1] = a.a[1];
  SceneLockGuard lock;
  // The buffers are allocated on first use and kept for later calls. If one allocation fails, the
  // next call retries only the missing one.
  if (!PicFontImage) PicFontImage = static_cast<uint8_t*>(std::calloc(kPicFontBytes, 1));
  if (!PicFontMask) PicFontMask = static_cast<uint8_t*>(std::calloc(kPicFontBytes, 1));
  if (!PicFontImage || !PicFontMask) return CommandHalt;
  const NameWindowSettingsRecord& n = NameWindowSettings;
  // Checked before loading, because the picture is written at three bytes a pixel: a plate of 400
  // x 50 needs 60000 bytes. Widening to 64 bits keeps the product from overflowing.
  if (int64_t(n.PlateWidth) * n.PlateHeight * 3 > int64_t(kPicFontBytes)) {
    std::fprintf(stderr, "SetPicFont: a picture of %d x %d does not fit the picture font\n", n.PlateWidth,
                 n.PlateHeight);
    return CommandHalt;
  }
  LoadNameImage(a.a[0], PicFontImage, PicFontMask);
  return CommandHalt;
}

// Text 0 is the title and texts 1 to 3 name the voice channels, each cut to 47 bytes plus its
// zero.
int Cmd_SetInitialize(const ScriptArgs& a) {
  CopyText(GameTitle, sizeof GameTitle, a.s[0]);
  for (int i = 0; i < 3; ++i) CopyText(VoiceChannelNames[i], 48, a.s[1 + i]);
  ScriptRuns = 1;
  return CommandDone;
}

int Cmd_OpenFile(const ScriptArgs& a) {
  // Converted before the check because the second byte of a CP932 character can equal a backslash,
  // which would split a name in the wrong place.
  const std::string name = Cp932ToUtf8(a.s[0]);
  if (!IsGameRelativePath(name)) {
    std::fprintf(stderr, "OpenFile: only files of the game's folder are opened\n");
  } else {
    const std::string path = FindPath(name);
    if (path.empty()) std::fprintf(stderr, "OpenFile: no such file in the game's folder\n");
    else OpenWithDesktop(path);
  }
  ScriptRuns = 1;
  return CommandDone;
}

// On quitting it returns without setting ScriptRuns; a refused address still sets it, so the
// script does not stay stopped.
int Cmd_SetURL(const ScriptArgs& a) {
  if (QuitRequested) return CommandDone;
  const std::string address = a.s[0];
  if (!IsWebAddress(address)) {
    std::fprintf(stderr, "SetURL: only http and https addresses are opened\n");
    ScriptRuns = 1;
    return CommandDone;
  }
  // Done before opening, so that a full-screen game does not cover the browser.
  if (FullScreen == 1) LeaveFullScreenForDesktop();
  OpenWithDesktop(address);
  SleepMs(100);
  ScriptRuns = 1;
  return CommandDone;
}

// Unlike SetURL, sets ScriptRuns even when the game is quitting.
int Cmd_OpenExplore(const ScriptArgs& a) {
  if (!QuitRequested) OpenDiscFolder(a.s[0]);
  ScriptRuns = 1;
  return CommandDone;
}
