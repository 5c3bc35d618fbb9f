/*
 * Calls the commands for menus, buttons, screen modes, titles and outside files directly, and
 * checks both their result codes and the global tables they change. Every case runs on an 800 by
 * 600 SceneFixture. The menu block test also packs a small game folder and works inside it, since
 * SetMenu gets its buttons from definition files there. Commands that would show a message box or
 * open something on the desktop are switched to recording, so that a test can count what happened
 * without any window appearing.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "input/confirm_box.h"
#include "platform/random.h"
#include "platform/system.h"
#include "platform/text.h"
#include "scene/transition.h"
#include "script/commands.h"
#include "script/executor.h"
#include "script/picture_font.h"
#include "state/parts.h"
#include "state/settings.h"
#include "state/system_info.h"
#include "tests/scene/scene_fixture.h"
#include "tests/test_util.h"

namespace {

using F = SceneFixture;

// Numbers beyond ten and texts beyond six are ignored. Missing ones stay zero or empty, and a text
// that is too long is cut one byte short of its field, which keeps the closing zero.
ScriptArgs Args(std::vector<int32_t> ints, std::vector<std::string> texts = {}) {
  ScriptArgs a{};
  for (size_t i = 0; i < ints.size() && i < 10; ++i) a.a[i] = ints[i];
  for (size_t i = 0; i < texts.size() && i < 6; ++i)
    std::strncpy(a.s[i], texts[i].c_str(), sizeof a.s[i] - 1);
  return a;
}

// A game folder whose blocks 10 to 12 each put one menu button (button = block).
class MenuGame {
 public:
  // The definitions are written as text and then packed into a second folder, the one path()
  // gives. Each block also sets screen object 40, which lets a test see that the whole block ran
  // and not just its first line.
  MenuGame() {
    WriteTextFile(src_ / "system.txt", "title = t\nresolution = 800x600\n");
    std::filesystem::create_directories(src_ / "definitions");
    for (int b = 10; b <= 12; ++b)
      WriteTextFile(src_ / ("definitions/00" + std::to_string(b) + ".txt"),
                    "%SetMenu(0,0,8,8,0,0,1," + std::to_string(b) + ");\n%SetObject(1,1,8,8,0,0,40);\n$\n");
    PackFixture(src_.path(), out_.path());
  }
  const std::string& path() const { return out_.path(); }

 private:
  // Held as members so that the packed files exist for as long as the game object does.
  TempDir src_, out_;
};

// As a block puts its button at its own number, the result tells which block ran. It gives the
// lowest button only, so buttons left over from an earlier block can hide a later one; -1 means an
// empty table.
int FirstButton() {
  for (int i = 0; i < kMenuButtonCount; ++i)
    if (MenuButtonTable[i].Kind != 0) return i;
  return -1;
}

}  // namespace

TEST(MenuCommands, SetMenuAndSetRandMenuRunTheirBlock) {
  F scene(800, 600);
  MenuGame game;
  // Declared after the game and so destroyed before it, while the game's folder still exists.
  ScopedWorkingFolder folder(game.path());
  TransitionTable[kRecHoverHighlight].State = 1;
  EXPECT_EQ(Cmd_SetMenu(Args({11})), CommandHalt);
  EXPECT_EQ(FirstButton(), 11);
  EXPECT_EQ(Rec(kRecScreenObjects).Id, 11);
  EXPECT_EQ(Rec(kRecAnimeSlots).Id, 11);
  EXPECT_EQ(Rec(kRecHoverHighlight).State, 0);
  EXPECT_EQ(Rec(kRecScreenObjects).State, 1);
  // The temporary movie's menu: the tables cleared first, screen object 0 kept.
  GameMode = kModeTempMovie;
  ScreenObjectTable[0].Kind = 9;
  EXPECT_EQ(Cmd_SetMenu(Args({12})), CommandHalt);
  // Button 11 from the call above would come first if the table had not been cleared.
  EXPECT_EQ(FirstButton(), 12);
  EXPECT_EQ(ScreenObjectTable[0].Kind, 9);
  EXPECT_EQ(ScreenObjectTable[40].Kind, 1);
  GameMode = kModeStory;
  // SetRandMenu(10, 12): 10 + rand() x 2 / 32767, so 12 only for 32767; the records keep 10.
  for (uint32_t seed : {1u, 2u, 77u, 12345u, 99999u}) {
    // Without this a lower button from the previous seed would be found instead of the new one.
    std::memset(MenuButtonTable, 0, sizeof MenuButtonTable);
    // Seeding twice lets the test look at the number the command is about to draw: the first draw
    // is read here, then the same seed makes the command draw it again.
    SeedRandom(seed);
    const int r = Random15();
    SeedRandom(seed);
    EXPECT_EQ(Cmd_SetRandMenu(Args({10, 12})), CommandHalt);
    // The product is cut to a whole number: a draw of 16383 gives 10 + 0, 16384 gives 10 + 1, and
    // 32767 gives 10 + 2.
    EXPECT_EQ(FirstButton(), 10 + r * 2 / 32767) << seed;
    EXPECT_EQ(Rec(kRecScreenObjects).Id, 10);
    EXPECT_EQ(Rec(kRecAnimeSlots).Id, 10);
  }
  EXPECT_EQ(Cmd_ResetMenu(Args({})), CommandDone);
  EXPECT_EQ(FirstButton(), -1);
  EXPECT_EQ(ScreenObjectTable[40].Kind, 0);
}

// SetButton fills the list and also clears an old jump target. EraseButton empties the list and
// goes back to the mode that was active before the button mode, here the menu link.
TEST(MenuCommands, ButtonsAndTheButtonMode) {
  F scene(800, 600);
  JumpTargetScript = 3;
  EXPECT_EQ(Cmd_SetButton(Args({5, 9, 0, 4})), CommandDone);
  EXPECT_EQ(ButtonList[0].Value, 5);
  EXPECT_EQ(ButtonList[1].Value, 9);
  EXPECT_EQ(ButtonList[2].Value, 0);
  EXPECT_EQ(JumpTargetScript, 0);
  // Ten values are offered, and the last place, index 7, holds the eighth.
  Cmd_SetButton(Args({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(ButtonList[7].Value, 8) << "eight at most";
  GameMode = kModeMenuLink;
  Cmd_SetMode(Args({kModeButtons}));
  EXPECT_EQ(GameMode, kModeButtons);
  EXPECT_EQ(Cmd_EraseButton(Args({})), CommandDone);
  EXPECT_EQ(GameMode, kModeMenuLink);
  EXPECT_EQ(Rec(kRecButtonMode).State, 0);
  EXPECT_EQ(ButtonList[0].Value, 0);
  EXPECT_EQ(CurrentTransition, 0);
  // With a jump target, the background fades in again from its own picture.
  Cmd_SetMode(Args({kModeButtons}));
  JumpTargetScript = 4;
  ScriptRuns = 1;
  Cmd_EraseButton(Args({}));
  EXPECT_EQ(Rec(kRecBackgroundChange).State, 0x800000);
  EXPECT_EQ(Rec(kRecBackgroundChange).Rate, 6200);
  // The transition becomes the current one, yet the script keeps running, unlike the wait started
  // by BeginTransitionWait.
  EXPECT_EQ(CurrentTransition, kRecBackgroundChange);
  EXPECT_EQ(JumpTargetScript, 0);
  EXPECT_EQ(ScriptRuns, 1);
}

// The menu bar and the save menu exclude each other: closing the save menu shows the bar, and
// opening it hides the bar. Erasing the bar sets the jump target to 1 and not to 0.
TEST(MenuCommands, MenuBarAndSaveMenuFlags) {
  F scene(800, 600);
  EXPECT_EQ(Cmd_SetMenubar(Args({3}, {Sjis("ＳＰＥＣＩＡＬ")})), CommandDone);
  EXPECT_EQ(MenubarShown, 1);
  EXPECT_EQ(JumpTargetScript, 3);
  EXPECT_EQ(Cmd_EraseMenubar(Args({})), CommandDone);
  EXPECT_EQ(MenubarShown, 0);
  EXPECT_EQ(JumpTargetScript, 1);
  EXPECT_EQ(Cmd_CloseSaveMenu(Args({})), CommandHalt);
  EXPECT_EQ(MenubarShown, 1);
  EXPECT_EQ(Cmd_OpenSaveMenu(Args({})), CommandHalt);
  EXPECT_EQ(MenubarShown, 0);
}

TEST(MenuCommands, ModeChangesOfTheScreens) {
  // The last two fields are the mode and the running state afterwards. For SetModeEx the first
  // argument decides: 0 stops the script, 1 lets it run in the shown variant, and 2 changes
  // neither.
  struct Case {
    const char* what;
    int (*command)(const ScriptArgs&);
    std::vector<int32_t> args;
    int result;
    int32_t mode;
    uint8_t runs;
  } cases[] = {
      {"process menu, script waits", Cmd_SetModeEx, {0, 4}, CommandDone, kModeProcessMenu, 0},
      {"process menu, script runs", Cmd_SetModeEx, {1, 4}, CommandDone, kModeProcessMenuShown, 1},
      {"another kind", Cmd_SetModeEx, {2, 4}, CommandDone, kModeStory, 1},
      {"custom menu", Cmd_SetCstMenuMode, {6}, CommandHalt, kModeStory, 0},
      {"flow chart", Cmd_SetChartMode, {7, 2}, CommandHalt, kModeChartFadeOut, 0},
      {"system menu", Cmd_SetupRChart, {1, 0, 0, 0, 0, 5, 6}, CommandPageEnd, kModeSystemMenuFadeIn, 0},
  };
  for (const Case& c : cases) {
    F scene(800, 600);
    TempDir dir;
    ScopedWorkingFolder folder(dir.path());
    // The folder is empty, so a command that misses its data may raise a box; recording keeps the
    // test from stopping there.
    SetMessageBoxMode(MessageBoxMode::Record);
    GameMode = kModeStory;
    ScriptRuns = 1;
    SkipFlag = AutoFlag = 1;
    EXPECT_EQ(c.command(Args(c.args)), c.result) << c.what;
    EXPECT_EQ(GameMode, c.mode) << c.what;
    EXPECT_EQ(ScriptRuns, c.runs) << c.what;
    // Boxes and quit requests from this row are dropped, so the next one starts without them.
    TakeRecordedMessageBoxes();
    QuitRequested = 0;
  }
  F scene(800, 600);
  Cmd_SetCstMenuMode(Args({6}));
  EXPECT_EQ(Overlay(kOvlCustomMenuFade).State, 2);
  EXPECT_EQ(Overlay(kOvlCustomMenuFade).Id, 6);
  // The mode was still the story in the table above; the screen's number waits in the overlay and
  // in CustomMenuBlock.
  EXPECT_EQ(CustomMenuBlock, 6);
  EXPECT_EQ(Rec(kRecScreenFade).Rate, 2800);
  EXPECT_EQ(SkipFlag, 0);
  // The chart with simplified effects starts its fade at 15.
  EffectsSimple = 1;
  Cmd_SetChartMode(Args({7, 2}));
  EXPECT_EQ(Rec(kRecScreenFade).Level, 15);
  EXPECT_EQ(Rec(kRecScreenFade).Id, 7);
  // The chart's number is kept twice, in the fade record and in the window record.
  EXPECT_EQ(Rec(kRecWindow).SourceX, 7);
  EXPECT_EQ(CurrentTransition, kChartFadeTransition);
  EffectsSimple = 0;
  Cmd_SetChartMode(Args({7, 2}));
  // With full effects the same command starts from 255.
  EXPECT_EQ(Rec(kRecScreenFade).Level, 255);
}

TEST(MenuCommands, TitleNamesAndThePictureFont) {
  F scene(800, 600);
  // The title and the names are globals used by the whole program, so the test saves them and puts
  // them back at the end.
  char saved_title[sizeof GameTitle];
  char saved_names[sizeof VoiceChannelNames];
  std::memcpy(saved_title, GameTitle, sizeof GameTitle);
  std::memcpy(saved_names, VoiceChannelNames, sizeof VoiceChannelNames);
  ScriptRuns = 0;
  EXPECT_EQ(Cmd_SetInitialize(Args({}, {std::string(200, 'T'), "a", std::string(80, 'b'), "c"})), CommandDone);
  // The first text is the title and the others are channel names counted from 0. The title is cut
  // to 99 bytes and a name to 47, each followed by its closing zero.
  EXPECT_EQ(std::string(GameTitle), std::string(99, 'T'));
  EXPECT_EQ(std::string(VoiceChannelNames[0]), "a");
  EXPECT_EQ(std::string(VoiceChannelNames[1]), std::string(47, 'b'));
  EXPECT_EQ(ScriptRuns, 1);
  std::memcpy(GameTitle, saved_title, sizeof GameTitle);
  std::memcpy(VoiceChannelNames, saved_names, sizeof VoiceChannelNames);
  // The picture font's buffers are made once; a plate larger than them is not decoded.
  NameWindowSettings.PlateWidth = 800;
  NameWindowSettings.PlateHeight = 600;
  EXPECT_EQ(Cmd_SetPicFont(Args({3, 16})), CommandHalt);
  EXPECT_EQ(PicFontParams[0], 3);
  EXPECT_EQ(PicFontParams[1], 16);
  ASSERT_NE(PicFontImage, nullptr);
  uint8_t* first = PicFontImage;
  Cmd_SetPicFont(Args({4, 16}));
  // The new number is taken over, but the buffer is the same one, so repeated calls do not
  // allocate again.
  EXPECT_EQ(PicFontImage, first);
  std::free(PicFontImage);
  std::free(PicFontMask);
  // The buffers are made only once, so the pointers must not keep pointing at freed memory when a
  // later call looks at them.
  PicFontImage = PicFontMask = nullptr;
}

// OpenFile opens only an existing file named below the working folder: a path through "..", an
// absolute path and a drive letter are refused. SetURL takes http and https addresses without a
// blank. A refusal is silent, with the same result and the script running on as after a success.
TEST(MenuCommands, FilesAndAddressesGoToTheDesktopOpener) {
  F scene(800, 600);
  TempDir dir;
  WriteTextFile(dir / "manual.txt", "read me");
  ScopedWorkingFolder folder(dir.path());
  RecordShellOpens(true);
  struct Case {
    int (*command)(const ScriptArgs&);
    std::string text;
    bool opened;
  } cases[] = {
      {Cmd_OpenFile, "manual.txt", true},           {Cmd_OpenFile, "../manual.txt", false},
      {Cmd_OpenFile, "/etc/passwd", false},         {Cmd_OpenFile, "missing.txt", false},
      {Cmd_OpenFile, "C:\\x.txt", false},           {Cmd_SetURL, "https://example.org/a", true},
      {Cmd_SetURL, "http://example.org", true},     {Cmd_SetURL, "file:///etc/passwd", false},
      {Cmd_SetURL, "javascript:alert(1)", false},   {Cmd_SetURL, "https://x.org/a b", false},
  };
  for (const Case& c : cases) {
    ScriptRuns = 0;
    EXPECT_EQ(c.command(Args({}, {c.text})), CommandDone) << c.text;
    // Taking the list also empties it, so each row counts its own openings.
    const auto opens = TakeRecordedShellOpens();
    EXPECT_EQ(opens.size(), c.opened ? 1u : 0u) << c.text;
    if (c.opened && !opens.empty()) {
      // The recorded entry need only contain the text, as a file name may be handed over in a
      // longer form.
      EXPECT_NE(opens[0].find(c.text), std::string::npos) << opens[0];
    }
    EXPECT_EQ(ScriptRuns, 1) << c.text;
  }
  // After a quit request SetURL does nothing.
  QuitRequested = 1;
  ScriptRuns = 0;
  Cmd_SetURL(Args({}, {"https://example.org"}));
  EXPECT_TRUE(TakeRecordedShellOpens().empty());
  // The script is not set going either, which tells this early return from an ordinary refusal.
  EXPECT_EQ(ScriptRuns, 0);
  QuitRequested = 0;
  RecordShellOpens(false);
}
