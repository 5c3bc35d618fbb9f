/*
 * Calls the message, window and name-plate script commands directly and checks the global tables
 * they leave behind, chiefly TransitionTable, WindowLayout and MessageHistory. A test packs its
 * arguments with Args, calls a command, then compares the return value and the records. Tests that
 * depend on a script install one and put ScriptCursor on a statement, because AddMessage and the
 * restore functions work from that place. The tokenizer tests need no engine state and compare two
 * statement readers on the same text. As the tables are global, steps inside a test often build on
 * what earlier steps left, so their order matters.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/scene_lock.h"
#include "core/display_modes.h"
#include "platform/system.h"
#include "platform/text.h"
#include "platform/window.h"
#include "scene/name_plate.h"
#include "scene/window_buttons.h"
#include "screens/screen_tables.h"
#include "script/commands.h"
#include "script/executor.h"
#include "script/script_position.h"
#include "script/script_store.h"
#include "script/statement_tokenizer.h"
#include "script/text_archive.h"
#include "script/variables.h"
#include "tests/scene/scene_fixture.h"
#include "tests/test_util.h"

namespace {

// Integers past kScriptIntSlots are dropped and slots not given stay 0. The copy stops one byte
// short of the buffer, so the zero from the initialiser ends even a cut text.
ScriptArgs Args(std::vector<int32_t> ints, const std::string& text = "") {
  ScriptArgs a{};
  for (size_t i = 0; i < ints.size() && i < kScriptIntSlots; ++i) a.a[i] = ints[i];
  std::strncpy(a.s[0], text.c_str(), kScriptTextSize - 1);
  return a;
}

// Joins first and converts once at the end, so the count is in characters, not bytes: five "あ"
// become ten Shift-JIS bytes, which the message commands count as five cells.
std::string Repeat(const char* utf8, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += utf8;
  return Sjis(out);
}

class MsgCommands : public ::testing::Test {
 protected:
  MsgCommands() : scene_(1024, 768) {}
  // The scene fixture has reset the engine.
  void SetUp() override { SetMessageBoxMode(MessageBoxMode::Record); }
  // Boxes left over are dropped here so that they can't be counted by the next test. The lock
  // count must be back at 0, so a command that returns early without giving up the logic lock
  // fails its test.
  void TearDown() override {
    TakeRecordedMessageBoxes();
    EXPECT_EQ(GetLogicLockCount(), 0);
  }
  // The second archive holds one empty block, as the tests use only the first set. Both strings
  // end with this call while CursorAt reads on through ActiveSetBase, so the installed sets must
  // not point into them.
  void Install(const std::string& script) {
    const std::string s = UnmaskedTextArchive({script}), a = UnmaskedTextArchive({""});
    InstallScriptSets(s.data(), s.size(), a.data(), a.size());
  }
  // The cursor on the ';' of the statement that starts with `statement`.
  void CursorAt(const std::string& statement) {
    // The first match wins, so the name has to be unique or the first of its kind in the script. A
    // failed ASSERT leaves only this helper: the calling test goes on with the old cursor.
    const char* p = std::strstr(ActiveSetBase, statement.c_str());
    ASSERT_NE(p, nullptr);
    ScriptCursor = std::strchr(p, ';');
  }
  SceneFixture scene_;
};

// A text made only of a wait code has no cells and counts as empty, just like "". The command
// still returns 1 and starts no transition, so the script isn't held up by the error.
TEST_F(MsgCommands, AnEmptyPageShowsTheBoxOnceAndGoesOn) {
  for (const char* text : {"", "/w"}) {
    // Old contents show what the failed command touches: the text is cleared, while the name index
    // survives.
    MessageHistory[0].NameIndex = 3;
    std::strcpy(MessageHistory[0].Text, "old");
    EXPECT_EQ(Cmd_SetMessage(Args({255, 255, 255}, text)), 1);
    const auto boxes = TakeRecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u) << text;
    EXPECT_EQ(boxes[0].caption, "文字数エラー");
    EXPECT_EQ(boxes[0].text, "SetMessage命令の文字列がありません。");
    EXPECT_EQ(MessageHistory[0].Text[0], 0);
    EXPECT_EQ(MessageHistory[0].NameIndex, 3);
    EXPECT_EQ(CurrentTransition, 0);
  }
}

// Follows how many cells a new page shows at once (Rate) and whether the typing transition 6
// starts. A page of 5 cells that is shown whole has Rate 5 and Width 1; a typed one starts at Rate
// 0 with a Width set by the speed, 6 for speed 2 and 12 for speed 3. Speed 0 shows the page whole
// but still goes through transition 6, unlike a skipped or already read page.
TEST_F(MsgCommands, TheRevealFollowsSkipReadMarksAndSpeed) {
  struct Case {
    const char* what;
    uint8_t skip;
    int32_t read_mode, speed, first, cells;
    bool read;
    int32_t rate, width, transition, runs, start_back;  // start_back: now - SourceX, -1 for SourceX 0
  };
  const Case cases[] = {
      {"typed", 0, 1, 2, 0, 5, false, 0, 6, 6, 0, 0},
      {"first cells", 0, 1, 2, 10, 20, false, 10, 6, 6, 0, 600},
      {"speed 0", 0, 1, 0, 0, 5, false, 5, 1, 6, 0, -1},
      {"speed 3", 0, 1, 3, 0, 5, false, 0, 12, 6, 0, 0},
      {"read page", 0, 0, 2, 0, 5, true, 5, 1, 0, 1, -1},
      {"skip", 1, 1, 2, 0, 5, false, 5, 1, 0, 0, -1},
      {"79 cells", 0, 1, 2, 0, 90, false, 0, 6, 6, 0, 0},
  };
  for (const Case& c : cases) {
    SkipFlag = c.skip;
    ReadTextMode = c.read_mode;
    TextSpeed = c.speed;
    AdvSetActive = 1;
    ReadMarkTable[0] = c.read ? 1 : 0;
    // Neither 0 nor 1, so both expected values prove that the command wrote ScriptRuns itself.
    ScriptRuns = 7;
    EXPECT_EQ(Cmd_SetMessage(Args({10, 20, 30, 0, c.first}, Repeat("あ", c.cells))), 1) << c.what;
    const TransitionRecord& r = TransitionTable[6];
    // The count of cells is capped at 78: the last case passes 90 and gets 78.
    EXPECT_EQ(r.SourceY, std::min(c.cells, 78)) << c.what;
    EXPECT_EQ(r.Rate, c.rate) << c.what;
    EXPECT_EQ(r.Width, c.width) << c.what;
    EXPECT_EQ(CurrentTransition, c.transition) << c.what;
    EXPECT_EQ(ScriptRuns, c.runs) << c.what;
    // With first cells given, the start time is set back as if they had been typed already: 10
    // cells at speed 2 give 600 ms, or 60 ms a cell. The unsigned subtraction stays right when the
    // clock wraps, and the exact match needs NowMs() to give the same value here as inside the
    // command.
    if (c.start_back < 0)
      EXPECT_EQ(r.SourceX, 0) << c.what;
    else
      EXPECT_EQ(int32_t(NowMs() - uint32_t(r.SourceX)), c.start_back) << c.what;
    EXPECT_EQ(r.Level, 255);
    // Colour: the layer in blue, green, red; the record too.
    EXPECT_EQ(GlyphBuffer[0], 30);
    EXPECT_EQ(GlyphBuffer[2], 10);
    EXPECT_EQ(MessageHistory[0].Color[0], 30);
  }
  EXPECT_TRUE(TakeRecordedMessageBoxes().empty());
}

// The cell text is the page with its codes resolved: "/s" and "/t" each become one full-width
// space, "/w" vanishes, and a lone "/" at the end is dropped.
TEST_F(MsgCommands, CellTextPadsLinesAndDropsCodes) {
  const std::string sp = "\x81\x40";
  auto spaces = [&](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += sp;
    return s;
  };
  struct Case {
    std::string text, cells;
  };
  const Case cases[] = {
      {"/rAB", "AB"},                       // at the start of a line: nothing
      {"AB/wCD", "ABCD"},                   // a wait code writes nothing
      {"A/sB/tC", "A" + sp + "B" + sp + "C"},
      {"AB/rC", "AB/r" + spaces(26) + "C"},  // o = 4 after "/r": k = 25, 26 spaces
      {"AB/", "AB"},
  };
  for (const Case& c : cases) {
    BuildMessageCellText(c.text.c_str());
    // Compares by length and then looks for the zero right behind it, so output that is too long
    // fails as well as output that is wrong.
    EXPECT_EQ(std::string(MessageCellText, c.cells.size()), c.cells) << c.text;
    EXPECT_EQ(MessageCellText[c.cells.size()], 0) << c.text;
  }
  // "/r" right after a full stop that opened a line: nothing more.
  const std::string stop = spaces(27) + Sjis("。") + "/rX";
  // The 27 two-byte spaces fill bytes 0 to 53, one whole line, so the full stop stands at 54, X at
  // 56 and the terminator at 57.
  BuildMessageCellText(stop.c_str());
  EXPECT_EQ(std::string(MessageCellText + 54, 4), Sjis("。") + "X" + std::string(1, '\0'));
  // A long text stops at 512 bytes.
  const std::string full(600, 'A');
  BuildMessageCellText(full.c_str());
  // Index 511 is the 512th byte and holds text, not a terminator, so a reader of a full buffer
  // must go by its size.
  EXPECT_EQ(MessageCellText[511], 'A');
}

// AddMessage has three outcomes: it joins text to the page and returns 0, jumps back to the
// SetAddLoadPos mark and returns 1, or starts a page of its own and returns 1. The cell count in
// TransitionTable[6].SourceY decides whether there is a page to join.
TEST_F(MsgCommands, AddMessageJoinsRewindsOnceOrStartsAPage) {
  // Joined to the page on screen.
  Cmd_SetMessage(Args({255, 255, 255}, Sjis("あい")));
  EXPECT_EQ(Cmd_AddMessage(Args({}, Sjis("う"))), 0);
  EXPECT_STREQ(MessageHistory[0].Text, Sjis("あいう").c_str());
  EXPECT_EQ(TransitionTable[6].SourceY, 3);
  // The overlay record holds the 2 cells from before the join, the main record all 3.
  EXPECT_EQ(OverlayTransitionTable[6].SourceY, 2);
  // After the page was advanced: the page comes back as record 0.
  MessageIndex = 4;
  AdvanceMessageHistory();
  EXPECT_EQ(Cmd_AddMessage(Args({}, Sjis("え"))), 0);
  EXPECT_STREQ(MessageHistory[0].Text, Sjis("あいうえ").c_str());
  EXPECT_EQ(MessageIndex, 3);
  MessageIndex = 0;
  AdvanceMessageHistory();
  Cmd_AddMessage(Args({}, Sjis("お")));
  // Taking the page back lowered the index from 4 to 3 above, but from 0 it stays at 0 instead of
  // going negative.
  EXPECT_EQ(MessageIndex, 0);

  // No text on the page: back to the mark once, then a page of its own.
  const std::string ya = Sjis("や"), yu = Sjis("ゆ");
  Install("%SetAddLoadPos();%SetMessage(255,255,255,\"x\");%AddMessage(\"y\");");
  // A count of 0 stands for a page without text, which is what sends AddMessage back to the mark.
  TransitionTable[6].SourceY = 0;
  CursorAt("%AddMessage");
  ScriptRuns = 0;
  EXPECT_EQ(Cmd_AddMessage(Args({}, ya)), 1);
  EXPECT_EQ(ScriptRuns, 1);
  EXPECT_EQ(std::strncmp(ScriptCursor, "%SetAddLoadPos", 14), 0);
  // The first call moved the cursor to the mark, so it has to be put back. The rewind is now used
  // up, and the same call must leave the cursor on its ';' and show the text; otherwise the script
  // would loop between mark and statement for ever.
  CursorAt("%AddMessage");
  TransitionTable[6].SourceY = 0;
  EXPECT_EQ(Cmd_AddMessage(Args({}, ya)), 1);
  EXPECT_EQ(std::strncmp(ScriptCursor, ";", 1), 0);
  EXPECT_STREQ(MessageHistory[0].Text, ya.c_str());
  EXPECT_EQ(TransitionTable[6].SourceY, 1);
  // Without a mark.
  Install("%AddMessage(\"z\");");
  CursorAt("%AddMessage");
  TransitionTable[6].SourceY = 0;
  // A text other than the one the step before left in record 0, so a leftover can't pass for a new
  // page.
  EXPECT_EQ(Cmd_AddMessage(Args({}, yu)), 1);
  EXPECT_STREQ(MessageHistory[0].Text, yu.c_str());
}

// Each round sets a window type, hides it, spoils the records and shows it again. The type and the
// picture id differ for some: type 3 uses id 4, type 4 uses id 8 and type 11 uses id 10. Type 10
// runs in two game modes because only mode 1 hides the quick buttons.
TEST_F(MsgCommands, ShowMessageWindowRestoresEveryLayoutType) {
  struct Case {
    int32_t type, id;
    int32_t game_mode;
    bool quick_message, quick_buttons_hidden;
  };
  const Case cases[] = {{1, 1, 0, false, false},  {2, 2, 0, false, false},  {3, 4, 0, false, false},
                        {4, 8, 0, false, false},  {10, 10, 0, true, false}, {10, 10, 1, true, true},
                        {11, 10, 0, true, true},  {20, 20, 0, true, false}};
  for (const Case& c : cases) {
    SceneFixture::ClearRecords();
    GameMode = c.game_mode;
    EXPECT_EQ(Cmd_SetWindow(Args({0, c.type, 7})), 1);
    EXPECT_EQ(TransitionTable[5].State, 1);
    EXPECT_EQ(TransitionTable[16].Id, c.id) << c.type;
    EXPECT_EQ(Cmd_HideMessageWindow(Args({2})), 0);
    EXPECT_EQ(TransitionTable[16].State, 0);
    EXPECT_EQ(CurrentTransition, 1);
    // Wiped so that the states checked below come from ShowMessageWindow and aren't left over from
    // SetWindow. The save button gets Kind 1 for the opposite reason: some types must clear it.
    TransitionTable[5].State = 0;
    TransitionTable[25] = {};
    WindowIconRecord = {};
    WindowLayout[kLayoutSave].Kind = 1;
    ScriptRuns = 1;
    EXPECT_EQ(Cmd_ShowMessageWindow(Args({0, 9})), 1);
    EXPECT_EQ(ScriptRuns, 1) << c.type;
    EXPECT_EQ(TransitionTable[5].State, 1);
    EXPECT_EQ(TransitionTable[5].Level, 255);
    EXPECT_EQ(TransitionTable[16].Id, c.id) << c.type;
    EXPECT_EQ(TransitionTable[16].State, 1) << c.type;
    EXPECT_EQ(TransitionTable[25].State, c.quick_message ? 1 : 0) << c.type;
    EXPECT_EQ(WindowLayout[kLayoutSave].Kind, c.quick_buttons_hidden ? 0 : 1) << c.type;
    EXPECT_EQ(WindowIconRecord.State, c.type == 3 || c.type == 4 ? 1 : 0) << c.type;
    // The 9 is the second argument of ShowMessageWindow, which replaces the 7 given to SetWindow.
    if (c.type == 20) {
      EXPECT_EQ(TransitionTable[18].Id, 9);
      EXPECT_EQ(TransitionTable[5].Width, 9);
    }
  }
  // A window that is shown: only the colour.
  TransitionTable[16].Id = 99;
  EXPECT_EQ(Cmd_SetWindow(Args({0, 1})), 1);
  EXPECT_EQ(TransitionTable[16].Id, 99);
}

TEST_F(MsgCommands, BuiltInLayoutsByScreenWidth) {
  for (int width : {640, 800}) {
    // A second fixture gives the engine another screen size for this round, in place of the 1024 x
    // 768 of the test class.
    SceneFixture scene(width, width == 640 ? 480 : 600);
    // Easily recognised values: at width 640 the record must keep them, at 800 the built-in layout
    // must write over them.
    WindowLayout[kLayoutSave] = {1, 2, 3, 4, 5, 6, 7, 8, 1, 0, 0, 0};
    Cmd_SetWindow(Args({0, 3}));
    if (width == 640) {
      EXPECT_EQ(WindowLayout[kLayoutSave].X, 1);
      EXPECT_EQ(TransitionTable[16].X, 552);
    } else {
      EXPECT_EQ(WindowLayout[kLayoutSave].X, 492);
      EXPECT_EQ(WindowLayout[13].AltSourceX, 469);
      // At 800 the bar and the icon both move right by the same 114, so 552 becomes 666 and 524
      // becomes 638.
      EXPECT_EQ(TransitionTable[16].X, 552 + 114);
      EXPECT_EQ(WindowIconRecord.X, 524 + 114);
      EXPECT_EQ(WindowIconRecord.Rate, 30);
    }
  }
  CustomWindowFlag = 1;
  SetWindowLayout1024();
  EXPECT_EQ(WindowLayout[kLayoutQuickSave].X, 948);
  EXPECT_EQ(WindowLayout[kLayoutIcon].Y, 707);
}

TEST_F(MsgCommands, NamePlatesComeFromTheSheet) {
  SceneFixture scene(800, 600);
  EXPECT_EQ(Cmd_SetNameWindow(Args({7, 0})), 1);
  // A reference into the table, so the checks below see the record as each later command leaves
  // it.
  const TransitionRecord& r = TransitionTable[8];
  EXPECT_EQ(r.Width, 272);
  EXPECT_EQ(r.Height, 34);
  EXPECT_EQ(r.X, 9);
  EXPECT_EQ(r.Y, 435);
  EXPECT_EQ(r.State, 1);
  EXPECT_EQ(MessageHistory[0].NameIndex, 7);
  // Outside the sheet: nothing.
  EXPECT_EQ(Cmd_SetNameWindow(Args({1000, 0})), 1);
  EXPECT_EQ(r.Id, 7);
  Cmd_SetNamePosition(Args({40, 50}));
  // With Kind 1 on the position record the plate takes X 40 from SetNamePosition instead of the
  // sheet's 9. The speed of 2 also makes this call start transition 8 and return 0.
  WindowLayout[kLayoutNamePosition].Kind = 1;
  EXPECT_EQ(Cmd_SetNameWindow(Args({1, 2})), 0);
  EXPECT_EQ(r.X, 40);
  EXPECT_EQ(r.State, 2);
  EXPECT_EQ(CurrentTransition, 8);
  EXPECT_EQ(Cmd_EraseNameWindow(Args({0})), 1);
  EXPECT_EQ(r.State, 0);
  EXPECT_EQ(MessageHistory[0].NameIndex, 0);
}

// Rebuilds the state by searching the script backwards from the cursor. The nearest message gives
// the page, the nearest name statement (7) the plate and the one before it (2) the pending name.
// The voice is the 4 that stands between the two messages, not the 9 that belongs to the older
// one.
TEST_F(MsgCommands, TheRestoreRebuildsPageNameAndVoice) {
  SceneFixture scene(800, 600);
  Install(
      "%SetCVEx(9,1,0);%SetMessage(1,2,3,\"old\");"
      "%SetNameWindow(2,0);%SetCVEx(4,2,5);%SetNameWindow(7,0);"
      "%SetMessage(10,20,30,\"" +
      Sjis("こんにちは") + "\");%Wait();");
  CursorAt("%Wait");
  std::strcpy(MessageHistory[0].Text, "saved");
  std::strcpy(MessageHistory[1].Text, "older");
  RestoreMessageWindow();
  RestoreVoiceArgs();
  EXPECT_STREQ(MessageHistory[1].Text, Sjis("こんにちは").c_str());
  // The old record 1 moved up to 2 to make room for the page read from the script.
  EXPECT_STREQ(MessageHistory[2].Text, "older");
  EXPECT_STREQ(MessageBackup.Text, MessageHistory[0].Text);
  // Five characters, five cells: the restored page is shown whole and isn't typed again.
  EXPECT_EQ(TransitionTable[6].Rate, 5);
  EXPECT_EQ(TransitionTable[6].State, 1);
  EXPECT_EQ(TransitionTable[6].X, 55);
  EXPECT_EQ(TransitionTable[8].Id, 7);
  EXPECT_EQ(TransitionTable[8].Width, 272);
  EXPECT_EQ(PendingName.Index, 2);
  EXPECT_EQ(PendingName.Set, 1);
  EXPECT_EQ(MessageHistory[1].VoiceNumber, 4);
  EXPECT_EQ(MessageHistory[1].VoiceChannel, 2);
  EXPECT_EQ(MessageHistory[1].VoiceArgument, 5);
  EXPECT_EQ(GlyphBuffer[0], 30);
  // A voice of an earlier page is not taken.
  Install("%SetCVEx(9,1,0);%SetMessage(1,2,3,\"a\");%SetMessage(1,2,3,\"b\");%Wait();");
  CursorAt("%Wait");
  // Cleared because the first half of the test left a 4 here, which would hide a wrong result.
  MessageHistory[1].VoiceNumber = 0;
  RestoreVoiceArgs();
  EXPECT_EQ(MessageHistory[1].VoiceNumber, 0);
}

// In a definition, signs and quotes are skipped, so -5 reads as 5 and "7" as 7. A '$' inside the
// brackets is passed over too, but between statements it ends the block: the reader returns false
// with the cursor on it, and C is never reached.
TEST(MsgTokenizer, DefinitionRulesReadUnsignedArgumentsToTheBlockEnd) {
  const std::string text = "x %A(1,-5,\"7\",$3); junk %B();  $ %C(9);";
  const char* p = text.data();
  const char* end = p + text.size();
  DefinitionArgs args;
  ASSERT_TRUE(ReadDefinitionStatement(&p, end, &args));
  EXPECT_STREQ(args.name, "A");
  EXPECT_EQ(args.a[0], 1);
  EXPECT_EQ(args.a[1], 5);
  EXPECT_EQ(args.a[2], 7);
  EXPECT_EQ(args.a[3], 3);
  EXPECT_EQ(args.a[4], 0);
  ASSERT_TRUE(ReadDefinitionStatement(&p, end, &args));
  EXPECT_STREQ(args.name, "B");
  EXPECT_FALSE(ReadDefinitionStatement(&p, end, &args));
  EXPECT_EQ(*p, '$');
  // The byte-by-byte reader agrees.
  const char* q = text.data();
  int32_t ints[20];
  char name[256];
  // The slots only point to buffers of the caller, so these must outlive the read.
  StatementSlots slots;
  slots.name = name;
  slots.name_size = 256;
  slots.ints = ints;
  slots.int_count = 20;
  ASSERT_TRUE(ReadStatementByteByByte(&q, end, kDefinitionRules, slots));
  EXPECT_EQ(ints[1], 5);
}

// The same set-up under a suite name of its own.
class MsgLayout : public MsgCommands {};

// A window definition in block 1 (block 0 is another screen).
const char* const kWindowDefinition =
    "the message window\n"
    "%SetWindowPos(10,400,780,190,0,1,0,0);\n"
    "%SetWindowMenu_SAVE(500,574,72,20,160,1,161,195,1);\n"
    "%SetWindowMenu_QSAVE(600,574,72,20,0,1,68,1,1);\n"
    "%SetWindowMenu_ICON(700,540,24,32,0,300,5);\n"
    "%SetFontPosition(120,100);\n"
    "%SetNamePosition(30,380);\n"
    "%SetWindowParts(1,2,3,4,5,6,2);\n"
    "%SetWindowParts(1,2,3,4,5,6,99);\n"
    "%CreateSideMenu(700,100,100,300,0,400,1);\n"
    "%SideMenu_LOAD();\n"
    "%SetSideMenu_Lock(700,80,20,20,0,500,20,500);\n"
    "%NoSuchKeyword(1,2);\n"
    "$\n"
    "%SetWindowMenu_EXIT(1,1,1,1,1,1,1,1,1);\n";

TEST_F(MsgLayout, AWindowDefinitionFillsTheLayout) {
  SceneFixture scene(800, 600);
  // Block 0 holds an EXIT button as well, so the check that EXIT stays off covers both reading the
  // wrong block and reading past the '$'.
  const std::string archive = UnmaskedTextArchive({"%SetWindowMenu_EXIT(1,1,1,1,1,1,1,1,1);$", kWindowDefinition});
  WindowLayout[30].Kind = 5;  // an old record of the range the definition owns
  WindowLayout[kLayoutLoad].Kind = 1;
  ASSERT_TRUE(ApplyWindowDefinition(archive.data(), archive.size(), 1));
  const PartRecord& window = WindowLayout[kLayoutWindow];
  EXPECT_EQ(window.X, 10);
  EXPECT_EQ(window.SourceY, 0);  // a source y of 1 stores 0
  EXPECT_EQ(window.Kind, 1);
  // One less than the 195 in the definition, the same shift that turns a source y of 1 into 0.
  EXPECT_EQ(WindowLayout[kLayoutSave].AltSourceY, 194);
  EXPECT_EQ(TransitionTable[25].State, 1);
  EXPECT_EQ(WindowLayout[kLayoutIcon].Extra1, 4);
  EXPECT_EQ(WindowLayout[kLayoutIcon].AltSourceX, 5);
  EXPECT_EQ(TransitionTable[6].X, 120);
  // The font's y of 100 isn't stored as written: on a screen 600 high it ends up at 476.
  EXPECT_EQ(TransitionTable[6].Y, 600 - 124);
  EXPECT_EQ(WindowLayout[kLayoutFontPosition].Kind, 1);
  EXPECT_EQ(TransitionTable[8].Y, 380);
  // Slot 2 is filled, and the statement with index 99 is passed over without stopping the
  // statements after it.
  EXPECT_EQ(WindowLayout[kLayoutExtraParts + 2].Kind, 1);
  EXPECT_EQ(WindowLayout[30].Kind, 0);
  EXPECT_EQ(WindowLayout[kLayoutExit].Kind, 0);  // after the '$'
  // LOAD belongs to the side menu, so it is flagged and its Kind of 1 from above is cleared until
  // the menu opens.
  EXPECT_EQ(SideMenuFlags[kLayoutLoad], 1);
  EXPECT_EQ(WindowLayout[kLayoutLoad].Kind, 0);
  EXPECT_EQ(WindowLayout[kLayoutSideLock].Kind, 1);

  // The side menu opens in its area, and stays open while the lock is on.
  EXPECT_TRUE(UpdateSideMenu(750, 200));
  EXPECT_EQ(WindowLayout[kLayoutLoad].Kind, 1);
  EXPECT_EQ(WindowLayout[kLayoutSideMenu].Extra1, 1);
  EXPECT_TRUE(UpdateSideMenu(10, 10));
  EXPECT_EQ(WindowLayout[kLayoutLoad].Kind, 0);
  // The menu was closed by the call before, so the lock doesn't just hold it open: it opens it
  // again from a point outside the area.
  WindowLayout[kLayoutSideLock].Extra2 = 1;
  EXPECT_TRUE(UpdateSideMenu(10, 10));
  EXPECT_EQ(WindowLayout[kLayoutLoad].Kind, 1);
  ClearWindowLayout();
  WindowLayout[kLayoutSideMenu].Kind = 0;
  EXPECT_FALSE(UpdateSideMenu(750, 200));

  // A block that is not there leaves the layout cleared.
  EXPECT_FALSE(ApplyWindowDefinition(archive.data(), archive.size(), 5));
  EXPECT_EQ(WindowLayout[kLayoutWindow].Kind, 0);
}

// Builds a small game folder with the pack tool, so the command reads a real data file. The second
// argument, 3, picks definitions/0003.txt.
TEST_F(MsgLayout, SetWindowExReadsTheGameFolderAndComesBackAfterAHide) {
  SceneFixture scene(800, 600);
  TempDir src, out;
  WriteTextFile(src / "system.txt", "title = t\nresolution = 800x600\n");
  std::filesystem::create_directories(src / "definitions");
  WriteTextFile(src / "definitions/0003.txt", kWindowDefinition);
  auto r = RunProgram({VNRT_PACK_PATH, src.path(), out.path()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // The command finds the packed data through the working folder. Declared after the temporary
  // folders, this object is destroyed before them.
  ScopedWorkingFolder folder(out.path());
  EXPECT_EQ(Cmd_SetWindowEx(Args({0, 3, 0})), 1);
  EXPECT_EQ(WindowLayout[kLayoutWindow].Width, 780);
  EXPECT_EQ(OverlayTransitionTable[11].State, 1);
  EXPECT_EQ(OverlayTransitionTable[11].SourceX, 780);
  EXPECT_EQ(TransitionTable[16].Id, 255);
  EXPECT_EQ(TransitionTable[5].State, 1);
  ASSERT_NE(WindowImage, nullptr);
  EXPECT_EQ(WindowImageWidth, 800);
  Cmd_HideMessageWindow(Args({0}));
  EXPECT_EQ(OverlayTransitionTable[11].State, 0);
  Cmd_ShowMessageWindow(Args({0}));
  EXPECT_EQ(OverlayTransitionTable[11].State, 1);
  // The definition's number is still known after the hide, so ShowMessageWindow can bring back the
  // same window.
  EXPECT_EQ(OverlayTransitionTable[11].Id, 3);
  EXPECT_EQ(Cmd_ChangeWindow(Args({0, 5, 6, 7, 8, 9, 1})), 0);
  EXPECT_EQ(WindowLayout[kLayoutWindow].SourceY, 0);
  EXPECT_EQ(Cmd_EraseWindow(Args({0})), 1);
  EXPECT_EQ(WindowLayout[kLayoutWindow].Kind, 0);
  // After the erase there is no window to change, so the same call that returned 0 now returns 1.
  EXPECT_EQ(Cmd_ChangeWindow(Args({0, 5, 6, 7, 8, 9, 1})), 1);
  // Without data06.odn: the fatal missing-file message.
  std::filesystem::remove(out / "data06.odn");
  // Empties the record first, so the count below covers just the next call.
  TakeRecordedMessageBoxes();
  Cmd_SetWindowEx(Args({0, 3, 0}));
  const auto boxes = TakeRecordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "エラーコード[0x17854606]");
  EXPECT_EQ(AtomicLoad(QuitRequested), 1);
  // The quit request is global and would reach the tests that follow.
  AtomicStore(QuitRequested, int32_t(0));
}
}  // namespace

namespace {
TEST_F(MsgLayout, BarButtonsHighlightAndToggle) {
  SceneFixture scene(800, 600);
  SetWindowLayout800();
  TransitionTable[16].State = 1;
  // At scale 1 the mouse positions below are layout positions.
  MouseScale = 1.0f;
  // SKIP at 735, 551, 64 x 20: the highlight takes its place and its highlighted source.
  EXPECT_TRUE(HoverWindowButtons(740, 560));
  const TransitionRecord& h = TransitionTable[17];
  EXPECT_EQ(h.State, 1);
  EXPECT_EQ(h.X, 735);
  EXPECT_EQ(h.SourceX, 64);
  // In the highlight record Width and Height hold 68 and 244, not the button's size of 64 x 20.
  EXPECT_EQ(h.Width, 68);
  EXPECT_EQ(h.Height, 244);
  EXPECT_TRUE(HoverWindowButtons(10, 10));
  EXPECT_EQ(h.State, 0);
  AutoFlag = 1;
  EXPECT_TRUE(ClickWindowButtons(740, 560));
  EXPECT_EQ(SkipFlag, 1);
  EXPECT_EQ(AutoFlag, 0);
  // Without the bar active SKIP does nothing.
  TransitionTable[16].State = 0;
  EXPECT_TRUE(ClickWindowButtons(740, 560));
  // Skip was already on, so a click that still toggled would have turned it off.
  EXPECT_EQ(SkipFlag, 1);
  EXPECT_TRUE(HitWindowRecord(kLayoutSkip, 735, 551));
  // The left and top edges count as inside. The button ends at 735 + 64 = 799, so 800 is outside.
  EXPECT_FALSE(HitWindowRecord(kLayoutSkip, 800, 551));
  EXPECT_FALSE(HitWindowRecord(99, 0, 0));
}
}  // namespace

namespace {
// At speed 0, or while skipping, a command clears the window at once and returns 1; otherwise it
// starts a fade, leaves the window in state 4 and returns 0. Erasing also forgets the font
// position, while hiding keeps it, as the window is meant to come back.
TEST_F(MsgCommands, EraseCommandsFadeOrClearAtOnce) {
  struct Case {
    const char* what;
    int (*command)(const ScriptArgs&);
    int32_t speed;
    uint8_t skip;
    int result, transition;
    int32_t window_state;
  };
  const Case cases[] = {
      {"EraseWindow 0", Cmd_EraseWindow, 0, 0, 1, 0, 0},
      {"EraseWindow 2", Cmd_EraseWindow, 2, 0, 0, 5, 4},
      {"EraseMessageWindow 0", Cmd_EraseMessageWindow, 0, 0, 1, 0, 0},
      {"EraseMessageWindow 3", Cmd_EraseMessageWindow, 3, 0, 0, 1, 4},
      {"EraseMessageWindow skipping", Cmd_EraseMessageWindow, 3, 1, 1, 0, 0},
      {"HideMessageWindow 0", Cmd_HideMessageWindow, 0, 0, 1, 0, 0},
      {"HideMessageWindow 9", Cmd_HideMessageWindow, 9, 0, 0, 1, 4},
  };
  for (const Case& c : cases) {
    SceneFixture::ClearRecords();
    SkipFlag = c.skip;
    Cmd_SetWindow(Args({0, 1}));
    Cmd_SetFontPosition(Args({100, 50}));
    WindowLayout[kLayoutWindow].Kind = 1;
    EXPECT_EQ(c.command(Args({c.speed})), c.result) << c.what;
    EXPECT_EQ(CurrentTransition, c.transition) << c.what;
    EXPECT_EQ(TransitionTable[5].State, c.window_state) << c.what;
    EXPECT_EQ(TransitionTable[16].State, 0) << c.what;
    const bool erase = c.command != Cmd_HideMessageWindow;
    EXPECT_EQ(ScriptFontPosition.Set, erase ? 0 : 1) << c.what;
    // The layout goes at once only when the window goes at once (or with the fade's end).
    EXPECT_EQ(WindowLayout[kLayoutWindow].Kind, erase && c.result == 1 ? 0 : 1) << c.what;
    if (c.speed == 9) {
      EXPECT_EQ(OverlayTransitionTable[1].Rate, 6200);
    }
    // A window that is off: nothing to erase.
    if (erase && c.result == 1) {
      // Speed 2 would start a fade and return 0 if a window were still there.
      EXPECT_EQ(c.command(Args({2})), 1) << c.what;
    }
  }
  SkipFlag = 0;
  // The text fades out at its own rate.
  EXPECT_EQ(Cmd_EraseMessage(Args({1})), 0);
  // While it fades, the text record has this marker as its state and the fade's rate in Id.
  EXPECT_EQ(TransitionTable[6].State, 0x20000000);
  EXPECT_EQ(TransitionTable[6].Id, SpeedTable(1));
  EXPECT_EQ(Cmd_EraseMessage(Args({0})), 1);
  EXPECT_EQ(TransitionTable[6].State, 0);
  // Bounded indexes.
  EXPECT_EQ(Cmd_SetWindowParts(Args({1, 2, 3, 4, 5, 6, 48})), 0);
  EXPECT_EQ(Cmd_SetWindowParts(Args({1, 2, 3, 4, 5, 6, -1})), 0);
  EXPECT_EQ(Cmd_SetWindowParts(Args({1, 2, 3, 4, 5, 6, 47})), 0);
  EXPECT_EQ(ScreenObjectTable[47].Kind, 1);
  ScreenObjectTable[47] = {};
}
}  // namespace

namespace {
// Both readers must agree on what they find, where they stop and what they store, for broken input
// as much as for valid statements. The fixed seed makes a failing round repeatable.
TEST(MsgTokenizer, DefinitionRulesAgreeWithTheByteByByteReader) {
  const char alphabet[] = "%(),;-\"$0123456789 aZ\n";
  TestRandom next(99);
  for (int round = 0; round < 20000; ++round) {
    // Purely random text seldom forms a statement, so every odd round starts inside an argument
    // list.
    std::string text = round % 2 ? "%SetWindowPos(" : "";
    const int length = int(next() % 70);
    // The - 1 keeps the string's closing zero out of the draw.
    for (int i = 0; i < length; ++i) text += alphabet[next() % (sizeof alphabet - 1)];
    struct Out {
      char name[kDefinitionNameSize];
      int32_t a[kMaxDefinitionInts];
      bool found[3];
      size_t cursor;
    } fast{}, plain{};
    // Up to three reads go on from the same cursor, so a reader that stops in the wrong place also
    // spoils the reads after it.
    for (Out* o : {&fast, &plain}) {
      StatementSlots slots;
      slots.name = o->name;
      slots.name_size = kDefinitionNameSize;
      slots.ints = o->a;
      slots.int_count = kMaxDefinitionInts;
      const char* p = text.c_str();
      const char* end = p + text.size();
      for (int k = 0; k < 3; ++k)
        o->found[k] = o == &fast ? ReadStatement(&p, end, kDefinitionRules, slots)
                                 : ReadStatementByteByByte(&p, end, kDefinitionRules, slots);
      o->cursor = size_t(p - text.c_str());
    }
    ASSERT_EQ(std::memcmp(fast.found, plain.found, sizeof fast.found), 0) << text;
    ASSERT_EQ(fast.cursor, plain.cursor) << text;
    ASSERT_STREQ(fast.name, plain.name) << text;
    // Compares the whole array. Both start zeroed, so a slot that only one reader writes shows up
    // as a difference.
    ASSERT_EQ(std::memcmp(fast.a, plain.a, sizeof fast.a), 0) << text;
  }
}
}  // namespace
