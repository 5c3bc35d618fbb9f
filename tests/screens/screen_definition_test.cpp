/*
 * Runs short hand-written definition texts through the screen definition reader and checks what
 * they leave in global record tables, the background picture and the caption buffers. A text is
 * wrapped into an archive in memory, or packed into a game folder on disk, then one block is run
 * by its number and its statements write into the tables that the expectations read. Because those
 * tables are globals, a test that runs blocks makes a SceneFixture first and calls ClearRecords
 * between runs whose results must not mix. The statement parser, the line drawing and the
 * table-driven reader are also called directly.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/format_keys.h"
#include "core/game_state.h"
#include "platform/system.h"
#include "platform/text.h"
#include "scene/transition.h"
#include "screens/definition_reader.h"
#include "screens/screen_definition.h"
#include "state/scene_state.h"
#include "state/characters.h"
#include "state/parts.h"
#include "state/save_state.h"
#include "state/script_state.h"
#include "state/settings.h"
#include "tests/scene/scene_fixture.h"
#include "tests/test_util.h"

namespace {

using F = SceneFixture;

// Runs `text` as block 1 of a hand-made archive (block 0 is another screen).
bool RunBlock(const std::string& text, int slot = 0) {
  // Block 0 would set button 40, so a run of the wrong block shows up as an unexpected 40 in
  // ButtonsWithKind.
  const std::string archive = UnmaskedTextArchive({"%SetMenu(9,9,9,9,9,9,9,40);$", text});
  return RunScreenDefinitionBytes(archive.data(), archive.size(), 1, slot);
}

// Returns the indexes in ascending order, so a test can compare the result with a plain list. A
// Kind of 0 counts as an empty record.
std::vector<int> ButtonsWithKind() {
  std::vector<int> out;
  for (int i = 0; i < kMenuButtonCount; ++i)
    if (MenuButtonTable[i].Kind != 0) out.push_back(i);
  return out;
}

// Builds an expected record from its leading fields. The order is that of Dump: place, size,
// source, second source, Kind, Value, Extra1, Extra2. Fields left off the end become 0, so a stray
// write to one of them makes the comparison fail.
PartRecord Fields(std::vector<int32_t> v) {
  v.resize(12, 0);
  return {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11]};
}

// Compares the raw bytes, which is exact only as long as the record has no padding between its
// members.
bool Same(const PartRecord& a, const PartRecord& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

std::string Dump(const PartRecord& r) {
  std::string s;
  for (int32_t v : {r.X, r.Y, r.Width, r.Height, r.SourceX, r.SourceY, r.AltSourceX, r.AltSourceY, r.Kind, r.Value,
                    r.Extra1, r.Extra2})
    s += std::to_string(v) + " ";
  return s;
}

}  // namespace

// Each keyword fills the fields its table gives, and no other.
TEST(ScreenDefinition, EachKeywordFillsItsRecord) {
  // Most cases aim at record 3, so the argument 3 in a statement is usually the record index and
  // does not turn up in the wanted fields. SetRbutton has no index argument and lands in record
  // 31.
  F scene(800, 600);
  struct Case {
    const char* statement;
    PartRecord* record;
    PartRecord want;
  } cases[] = {
      {"%SetMenu(1,2,3,4,5,6,7,3);", &MenuButtonTable[3], Fields({1, 2, 3, 4, 0, 0, 5, 6, 1, 7})},
      {"%SetMenu_Flg(1,2,3,4,5,6,7,3,8);", &MenuButtonTable[3], Fields({1, 2, 3, 4, 0, 0, 5, 6, 1, 7, 8})},
      {"%SetMenu_Cnt(1,2,3,4,5,6,7,3,8,9);", &MenuButtonTable[3], Fields({1, 2, 3, 4, 0, 0, 5, 6, 1, 7, 8, 9})},
      {"%SetPageButton(1,2,3,4,5,6,7,3);", &MenuButtonTable[3], Fields({1, 2, 3, 4, 5, 6, 0, 0, 2, 7})},
      {"%SetExtraMenu(1,2,3,4,5,6,7,3,1,9);", &MenuButtonTable[3], Fields({1, 2, 3, 4, 0, 0, 5, 6, 2, 7, 1, 9})},
      {"%SetExtraSPMenu(1,2,3,4,5,6,7,3,1,9);", &MenuButtonTable[3], Fields({1, 2, 3, 4, 0, 0, 5, 6, 32, 7, 1, 9})},
      {"%SetSysMenu(1,2,3,4,5,6,7,3,1,9);", &MenuButtonTable[3], Fields({1, 2, 3, 4, 0, 0, 5, 6, 18, 7, 1, 9})},
      {"%SetRbutton(77);", &MenuButtonTable[31], Fields({0, 0, 0, 0, 0, 0, 0, 0, 1, 77})},
      {"%SetMovieModeMenu(1,2,3,4,5,6,3,8);", &MenuButtonTable[3], Fields({1, 2, 5, 6, 0, 0, 3, 4, 1, 8})},
      {"%SetSymtemMenu(1,2,3,4,5,6,3);", &MenuButtonTable[3], Fields({1, 2, 5, 6, 0, 0, 3, 4, 256})},
      {"%SetMovieModeAutoMatic(1,2,3,4,5,6,7,8,9,3);", &MenuButtonTable[3], Fields({2, 3, 4, 5, 8, 9, 6, 7, 4})},
      {"%SetObject(1,2,3,4,5,6,3);", &ScreenObjectTable[3], Fields({1, 2, 3, 4, 5, 6, 0, 0, 1})},
      {"%SetObjectEx(1,2,3,4,5,6,3,8);", &ScreenObjectTable[3], Fields({1, 2, 3, 4, 5, 6, 0, 0, 2, 0, 0, 8})},
      {"%RollAnime(4,1,2,300,6,0,8,5,3);", &MenuAnimeTable[3], Fields({1, 2, 300, 6, 0, 8, 0, 0, 1, 2, 4, 5})},
      {"%SelectAnime(4,1,2,30,6,7,8,5,3);", &MenuAnimeTable[3], Fields({1, 2, 30, 6, 7, 8, 0, 0, 16, 5, 4, 5})},
      {"%SetAnimeParts(1,2,3,4,0,0,0,0,0,3);", &MenuAnimeTable[3], Fields({1, 2, 3, 4})},
      {"%RollLink(9,1,2,3,4,3);", &MenuLinkTable[3], Fields({1, 0, 2, 3, 0, 0, 0, 0, 2, 0, 4})},
      {"%LinkPopUp(3,1,2,3,4,5,6);", &MenuLinkTable[3], Fields({1, 2, 5, 6, 3, 4, 0, 0, 32})},
      {"%LinkExtraMenu(3,4,1,10,100,50,7,8,20,10);", &MenuLinkTable[3],
       Fields({80, 40, 20, 10, 7, 8, 0, 0, 16, 4, 0, 2})},
  };
  for (const Case& c : cases) {
    F::ClearRecords();
    // These serve the LinkExtraMenu case, which looks at 4 entries of row 1 starting at 10, that
    // is 10 to 13. Entries 11 and 13 are set, so Extra2 must be 2; counting entry 14 too would
    // give 3. The wanted place 80, 40 equals 100 - 20 and 50 - 10.
    OmakeTable[1][11] = OmakeTable[1][13] = 1;
    OmakeTable[1][14] = 1;  // past the range
    ASSERT_TRUE(RunBlock(c.statement)) << c.statement;
    EXPECT_TRUE(Same(*c.record, c.want)) << c.statement << ": " << Dump(*c.record);
  }
  // Lists of arguments: empty places are 0, other characters are passed over.
  F::ClearRecords();
  // The seven arguments read as 3, 0, 7, 12, 5, 6 and 0: digits parted by a space join into one
  // number, and letters, quotes and the minus sign drop out.
  ASSERT_TRUE(RunBlock("%SetObject(3,,7, 1 2 ,a5-,\"6\",0);"));
  EXPECT_TRUE(Same(ScreenObjectTable[0], Fields({3, 0, 7, 12, 5, 6, 0, 0, 1})));
  EXPECT_EQ(Rec(kRecScreenObjects).State, 1);
}

TEST(ScreenDefinition, ValuesTitleAnimationsAndFrames) {
  // Each SetValue names a kind of variable and an index in it: 1 reads FlagTable[4], 2 reads
  // CountTable[5], 3 reads LCountTable[2] and 6 reads OmakeTable[2][9]. The index 4000000000 and
  // the unknown kind 9 must both give 0.
  F scene(800, 600);
  FlagTable[4] = 1;
  CountTable[5] = 17;
  LCountTable[2] = -3;
  OmakeTable[2][9] = 6;
  ASSERT_TRUE(RunBlock(
      "%SetValue(1,2,3,4,5,6,1,4,0);%SetValue(1,2,3,4,5,6,2,5,1);%SetValue(1,2,3,4,5,6,3,2,2);"
      "%SetValue(1,2,3,4,5,6,6,9,3);%SetValue(1,2,3,4,5,6,2,4000000000,4);%SetValue(1,2,3,4,5,6,9,1,5);"
      "%SetTitleAnime(2,40,3,4,5,6);%ObjectFrame(1,2,3,4,5,6,7,8,9,31,2);%ObjectFrame(1,2,3,4,5,6,7,8,9,32,2);"
      "%SetFrame(1,2,3,4,5,6,7,31);%SetFile(11,12,30);",
      3));
  // The value is stored in both Value and Extra2, and a variable that cannot be read still leaves
  // a record of Kind 2.
  const int32_t want[] = {1, 17, -3, 6, 0, 0};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(ScreenObjectTable[i].Value, want[i]) << i;
    EXPECT_EQ(ScreenObjectTable[i].Extra2, want[i]) << i;
    EXPECT_EQ(ScreenObjectTable[i].Kind, 2) << i;
  }
  const TitleAnimeRecord& t = TitleAnime[2];
  // SetTitleAnime asked for 40 frames. With 32 frames the last index is 31, so of the two
  // ObjectFrame statements the first hits the last frame and the second names one past it.
  EXPECT_EQ(t.FrameCount, 32) << "at most 32 frames";
  EXPECT_EQ(t.CycleLength, 3);
  EXPECT_EQ(t.PauseTicks, 4);
  EXPECT_EQ(t.CycleStep, 5);
  EXPECT_EQ(t.State, 1);
  EXPECT_EQ(t.Frames[31].Ticks, 9);
  EXPECT_EQ(t.Frames[31].StepY, 8);
  // SetFrame and SetFile carry no animation number; they write to the one given by the slot passed
  // to RunBlock, here 3.
  const AnimeFrame& f = AnimeObject[3].Frames[31];
  EXPECT_EQ(f.SourceX, 5);
  EXPECT_EQ(f.X, 1);
  EXPECT_EQ(f.Duration, 7);
  EXPECT_EQ(AnimeObject[3].Frames[30].RawFrame, 11);
  EXPECT_EQ(AnimeObject[3].Frames[30].Duration, 12);
}

TEST(ScreenDefinition, RollAnimeCountsThePicturesOfTheFirstRow) {
  // The wanted row is how many whole pictures fit across the screen, kept between 1 and the number
  // of pictures. 800 / 300 gives 2 and 1024 / 300 gives 3, while 800 / 100 gives 8 and is cut to
  // 5. A strip starting at 700 or 900 still counts 1. A picture width of 0 gives all 5, and no
  // pictures give 0.
  struct Case {
    int width, source_x, picture_width, pictures, row;
  } cases[] = {{800, 0, 300, 5, 2}, {1024, 0, 300, 5, 3}, {800, 0, 100, 5, 5}, {800, 700, 200, 5, 1},
               {800, 900, 200, 5, 1}, {800, 0, 0, 5, 5}, {640, 0, 100, 0, 0}};
  for (const Case& c : cases) {
    // A new scene for each case, because the result depends on the screen width.
    F scene(c.width, c.width * 3 / 4);
    ASSERT_TRUE(RunBlock("%RollAnime(0,0,0," + std::to_string(c.picture_width) + ",10," + std::to_string(c.source_x) +
                         ",0," + std::to_string(c.pictures) + ",0);"));
    EXPECT_EQ(MenuAnimeTable[0].Value, c.row) << c.width << " " << c.source_x << " " << c.picture_width;
    EXPECT_EQ(MenuAnimeTable[0].Extra2, c.pictures);
  }
}

TEST(ScreenDefinition, IfBlocksRunTheirBranch) {
  // Each SetMenu differs only in its last argument, the button index, so the list of filled
  // buttons tells which statements ran.
  struct Case {
    const char* text;
    std::vector<int> buttons;
  } cases[] = {
      // A false IfFlag without else: skipped up to its endif, the statement after runs.
      {"%IfFlag(1,0);%SetMenu(0,0,8,8,0,0,1,1);%endif();%SetMenu(0,0,8,8,0,0,1,2);", {2}},
      {"%IfFlag(0,0);%SetMenu(0,0,8,8,0,0,1,1);%endif();%SetMenu(0,0,8,8,0,0,1,2);", {1, 2}},
      {"%IfFlag(1,1);%SetMenu(0,0,8,8,0,0,1,1);%endif;", {1}},
      {"%IfFlag(0,2);%SetMenu(0,0,8,8,0,0,1,1);%endif();", {}},
      // A true IfCounter with an else whose part holds a nested If ... else ... endif.
      {"%IfCounter(0,5,0);%SetMenu(0,0,8,8,0,0,1,1);%else();%IfFlag(0,1);%SetMenu(0,0,8,8,0,0,1,2);%else();"
       "%SetMenu(0,0,8,8,0,0,1,3);%endif();%SetMenu(0,0,8,8,0,0,1,4);%endif();%SetMenu(0,0,8,8,0,0,1,5);",
       {1, 5}},
      // A false outer IfOmake holding a nested IfFlag ... else ... endif before its else.
      {"%IfOmake(0,0,0);%IfFlag(0,0);%SetMenu(0,0,8,8,0,0,1,1);%else();%SetMenu(0,0,8,8,0,0,1,2);%endif();"
       "%SetMenu(0,0,8,8,0,0,1,3);%else();%SetMenu(0,0,8,8,0,0,1,4);%endif();%SetMenu(0,0,8,8,0,0,1,5);",
       {4, 5}},
      // A true nested block inside a true block: its endif does not end the outer one.
      {"%IfFlag(0,0);%IfFlag(0,0);%SetMenu(0,0,8,8,0,0,1,1);%endif();%SetMenu(0,0,8,8,0,0,1,2);%endif();"
       "%SetMenu(0,0,8,8,0,0,1,3);",
       {1, 2, 3}},
      // IfCounter op 3: at least v and not 20; op 4 is always false.
      {"%IfCounter(1,5,3);%SetMenu(0,0,8,8,0,0,1,1);%endif();%IfCounter(2,5,3);%SetMenu(0,0,8,8,0,0,1,2);%endif();"
       "%IfCounter(2,5,4);%SetMenu(0,0,8,8,0,0,1,3);%else();%SetMenu(0,0,8,8,0,0,1,4);%endif();",
       {2, 4}},
      // IfLCounter compares signed; inside an If block it is passed over, and its else/endif
      // belong to the enclosing block.
      {"%IfLCounter(0,0,0);%SetMenu(0,0,8,8,0,0,1,1);%endif();", {1}},
      {"%IfFlag(0,0);%IfLCounter(0,0,2);%SetMenu(0,0,8,8,0,0,1,1);%else();%SetMenu(0,0,8,8,0,0,1,2);%endif();"
       "%SetMenu(0,0,8,8,0,0,1,3);",
       {1, 3}},
      // Statements a block does not know inside an If are ignored.
      {"%IfFlag(0,0);%SetPageButton(0,0,8,8,0,0,1,1);%SetMenu(0,0,8,8,0,0,1,2);%endif();", {2}},
      // A '$' inside an open block ends the whole definition.
      {"%IfFlag(0,0);%SetMenu(0,0,8,8,0,0,1,1);$%endif();%SetMenu(0,0,8,8,0,0,1,2);", {1}},
      {"%IfFlag(1,0);%SetMenu(0,0,8,8,0,0,1,1);$%endif();%SetMenu(0,0,8,8,0,0,1,2);", {}},
      // Variables outside their tables read as 0.
      {"%IfFlag(4000000000,1);%SetMenu(0,0,8,8,0,0,1,1);%endif();"
       "%IfOmake(7,1,1);%SetMenu(0,0,8,8,0,0,1,2);%endif();",
       {1, 2}},
  };
  for (const Case& c : cases) {
    F scene(800, 600);
    // With flag 0 set and the others 0, IfFlag(0,0) and IfFlag(1,1) are true, IfFlag(1,0) and
    // IfFlag(0,1) are false. The second argument 0 asks for a set flag and 1 for a clear one; 2 is
    // never true here.
    FlagTable[0] = 1;
    // Counter 0 holds 3, so IfCounter(0,5,0) is true. Counters 1 and 2 sit on both sides of the
    // special value: for op 3 with 5, both are large enough, but 20 is refused and 19 accepted.
    CountTable[0] = 3;
    CountTable[1] = 20;
    CountTable[2] = 19;
    // Read as unsigned, -1 would be a huge number and IfLCounter(0,0,0) would turn false.
    LCountTable[0] = -1;
    ASSERT_TRUE(RunBlock(c.text)) << c.text;
    EXPECT_EQ(ButtonsWithKind(), c.buttons) << c.text;
  }
}

TEST(ScreenDefinition, ParseMenuStatementReadsOneStatement) {
  const std::string text = "junk %SetRbutton(1,2 3,-4;rest %else; %x(1) $ %y();";
  DefinitionArgs a;
  const char* p = text.data();
  const char* end = p + text.size();
  // The result is the number of bytes used from p on, including text passed over before the '%',
  // so adding it to p gives the start of the next search.
  int n = ParseMenuStatement(p, end, &a);
  ASSERT_GT(n, 0);
  EXPECT_STREQ(a.name, "SetRbutton");
  EXPECT_EQ(a.a[0], 1);
  // The space inside "2 3" does not end the number, and in the next argument the minus sign is
  // lost. The ';' closes the statement although the ')' is absent.
  EXPECT_EQ(a.a[1], 23);
  EXPECT_EQ(a.a[2], 4);
  p += n;
  EXPECT_EQ(*p, 'r');
  n = ParseMenuStatement(p, end, &a);
  EXPECT_STREQ(a.name, "else") << "a keyword may end at the ';'";
  p += n;
  n = ParseMenuStatement(p, end, &a);
  EXPECT_STREQ(a.name, "x");
  p += n;
  EXPECT_EQ(ParseMenuStatement(p, end, &a), -1) << "the '$' comes first";
  // A statement that the text cuts off is not handed out half filled; the answer is the same -1 as
  // for '$'.
  const std::string cut = "%SetMenu(1,2";
  EXPECT_EQ(ParseMenuStatement(cut.data(), cut.data() + cut.size(), &a), -1);
}

// Damaged definitions: the tables keep what was built, nothing is read past the text.
TEST(ScreenDefinition, BadDefinitionsKeepWhatWasBuilt) {
  F scene(800, 600);
  // The damage comes in four forms: a keyword of 300 letters, a number of 12 digits, a record
  // index far outside its table, and a frame and animation number of 99 with the last ';' gone.
  const std::string long_name(300, 'K');
  const std::string twelve = "%SetMenu(1,2,3,4,5,6,7,123456789012);";
  for (const std::string& text :
       {std::string("%SetMenu(0,0,8,8,0,0,1,1);%" + long_name + "(1);%SetMenu(0,0,8,8,0,0,1,2);"),
        std::string("%SetMenu(0,0,8,8,0,0,1,1);") + twelve + "%SetMenu(0,0,8,8,0,0,1,2);",
        std::string("%SetMenu(0,0,8,8,0,0,1,1);%SetObject(1,1,1,1,1,1,4000000000);%SetMenu(0,0,8,8,0,0,1,2);"),
        std::string("%SetMenu(0,0,8,8,0,0,1,1);%ObjectFrame(1,1,1,1,1,1,1,1,1,99,99);%SetMenu(0,0,8,8,0,0,1,2)")}) {
    F::ClearRecords();
    // The block is the last entry and has no '$': it ends with the text.
    const std::string archive = UnmaskedTextArchive({"$", text});
    ASSERT_TRUE(RunScreenDefinitionBytes(archive.data(), archive.size(), 1, 0));
    // Only the button set before the damage is checked. Whether the statement after it still runs
    // is left open here.
    EXPECT_EQ(MenuButtonTable[1].Kind, 1) << text;
  }
  // A statement cut by the end of the text inside an If block.
  F::ClearRecords();
  // Flag 0 is clear in this scene, so IfFlag(0,1) is true and its branch is running when the text
  // stops. Button 1 is complete and stays; button 2 must not appear.
  const std::string cut = UnmaskedTextArchive({"$", "%IfFlag(0,1);%SetMenu(0,0,8,8,0,0,1,1);%SetMenu(0,0,8"});
  ASSERT_TRUE(RunScreenDefinitionBytes(cut.data(), cut.size(), 1, 0));
  EXPECT_EQ(ButtonsWithKind(), std::vector<int>({1}));
  // Deep nesting is passed over, not followed down.
  F::ClearRecords();
  // 5000 blocks inside one another would strain the stack if each level were a nested call. Button
  // 2 stands after the last endif, so it is filled only if the reader finds its way out again.
  std::string deep;
  for (int i = 0; i < 5000; ++i) deep += "%IfFlag(0,1);";
  deep += "%SetMenu(0,0,8,8,0,0,1,1);";
  for (int i = 0; i < 5000; ++i) deep += "%endif();";
  deep += "%SetMenu(0,0,8,8,0,0,1,2);";
  const std::string deep_archive = UnmaskedTextArchive({"$", deep});
  ASSERT_TRUE(RunScreenDefinitionBytes(deep_archive.data(), deep_archive.size(), 1, 0));
  EXPECT_EQ(MenuButtonTable[2].Kind, 1);
  // Capital hexadecimal digits and a block past the directory name no block.
  F::ClearRecords();
  std::string capital = UnmaskedTextArchive({"%SetMenu(0,0,8,8,0,0,1,1);$"});
  // Bytes 8 to 15 belong to the directory at the head of the archive. They become AFFFFFFF,
  // written in capitals.
  for (int i = 8; i < 16; ++i) capital[size_t(i)] = 'F';
  capital[8] = 'A';
  EXPECT_FALSE(RunScreenDefinitionBytes(capital.data(), capital.size(), 0, 0));
  const std::string one = UnmaskedTextArchive({"%SetMenu(0,0,8,8,0,0,1,1);$"});
  // This archive has a single block, number 0, so number 1 is the first one past its directory.
  EXPECT_FALSE(RunScreenDefinitionBytes(one.data(), one.size(), 1, 0));
  EXPECT_FALSE(RunScreenDefinitionBytes(one.data(), 10, 0, 0)) << "a truncated directory";
  // None of the three refused runs may have filled a button.
  EXPECT_EQ(ButtonsWithKind(), std::vector<int>());
}

TEST(ScreenDefinition, EntryAnimationsStartOffTheirPlace) {
  // The seven statements share place, size, source and speed. Only the last two arguments change:
  // the direction of entry and the record index.
  F scene(800, 600);
  ASSERT_TRUE(RunBlock(
      "%SetAnimeObject(100,50,64,32,200,40,8,10,0,0);%SetAnimeObject(100,50,64,32,200,40,8,10,1,1);"
      "%SetAnimeObject(100,50,64,32,200,40,8,10,2,2);%SetAnimeObject(100,50,64,32,200,40,8,10,3,3);"
      "%SetAnimeObject(100,50,64,32,200,40,8,10,4,4);%SetAnimeObject(100,50,64,32,200,40,8,10,5,5);"
      "%SetAnimeObject(100,50,64,32,200,40,8,10,9,6);"));
  // The piece belongs at 100, 50. Directions 0 to 2 start 80 pixels, 10 * 8, beyond the right,
  // left and top edges, and direction 3 starts at 600, the screen height. These begin with no
  // width or no height; from the left the source starts at 200 + 64 = 264, from the top at 40 + 32
  // = 72. Directions 4 and 5 start 20 pixels to the side at full size. The unknown 9 starts in
  // place, with 9 in Extra2.
  struct Want {
    int32_t x, y, w, h, sx, sy, value, speed;
  } want[] = {{880, 50, 0, 32, 200, 40, 0, 8},   {-80, 50, 0, 32, 264, 40, 0, 8}, {100, -80, 64, 0, 200, 72, 0, 8},
              {100, 600, 64, 0, 200, 40, 0, 8},  {120, 50, 64, 32, 200, 40, 10, 8}, {80, 50, 64, 32, 200, 40, 10, 8},
              {100, 50, 64, 32, 200, 40, 0, 9}};
  for (int i = 0; i < 7; ++i) {
    const PartRecord& a = ObjectAnimeStart[i];
    const Want& w = want[i];
    EXPECT_EQ(ScreenObjectTable[i].Kind, 4) << i;
    // Field by field, since the start record may hold more than this table lists; Dump prints all
    // of it on a failure.
    EXPECT_TRUE(a.X == w.x && a.Y == w.y && a.Width == w.w && a.Height == w.h && a.SourceX == w.sx &&
                a.SourceY == w.sy && a.Value == w.value && a.Extra2 == w.speed)
        << i << ": " << Dump(a);
  }
  F::ClearRecords();
  // With simple effects the object is an ordinary one of Kind 1, and no start record is written.
  EffectsSimple = 1;
  ASSERT_TRUE(RunBlock("%SetAnimeObject(100,50,64,32,200,40,8,10,0,0);"));
  EXPECT_EQ(ScreenObjectTable[0].Kind, 1);
  EXPECT_EQ(ObjectAnimeStart[0].X, 0);
  EffectsSimple = 0;
}

TEST(ScreenDefinition, LinesGoIntoTheBackground) {
  F scene(800, 600);
  ASSERT_TRUE(RunBlock("%LineSprite(0,0,10,0,255,0,0);"));
  int red = 0;
  // Pixels are stored blue, green, red, so channel 2 is red and channel 0 is blue.
  for (int x = 0; x < 800; ++x) red += F::Pixel(BackGroundBuffer, x, 0, 2) == 255 && F::Pixel(BackGroundBuffer, x, 0, 0) == 0;
  // From 0 to 10 with both ends drawn makes 11 pixels.
  EXPECT_EQ(red, 11);
  // The picture is stored bottom row first. Pixel 10 of screen row 0 therefore has its red byte at
  // (599 * 800 + 10) * 3 + 2 = 1437632.
  EXPECT_EQ(BackGroundBuffer[(size_t(599) * 800 + 10) * 3 + 2], 255) << "screen row 0 is stored row 599";
  // Dotted: every fifth pixel; a flat line's end point always, a steep one's only on the pattern.
  F::ClearRecords();
  // Removes the solid line drawn above, so that only the dotted ones are counted.
  std::memset(BackGroundBuffer, 0, F::FrameBytes());
  DrawLineSpriteEx(0, 10, 12, 10, 0, 0, 200);
  std::vector<int> dots;
  for (int x = 0; x < 20; ++x)
    if (F::Pixel(BackGroundBuffer, x, 10, 0) == 200) dots.push_back(x);
  // 12 is not a multiple of 5; it is there only because it is the end point.
  EXPECT_EQ(dots, std::vector<int>({0, 5, 10, 12}));
  DrawLineSpriteEx(30, 0, 30, 12, 0, 0, 200);
  dots.clear();
  for (int y = 0; y < 20; ++y)
    if (F::Pixel(BackGroundBuffer, 30, y, 0) == 200) dots.push_back(y);
  // The same length drawn downwards stops at 10, because 12 is off the pattern.
  EXPECT_EQ(dots, std::vector<int>({0, 5, 10}));
  // At 45 degrees the end point is drawn.
  DrawLineSpriteEx(100, 100, 107, 107, 0, 0, 200);
  // The end lies 7 steps from the start, off the pattern, so an equal slope follows the rule for
  // flat lines.
  EXPECT_EQ(F::Pixel(BackGroundBuffer, 107, 107, 0), 200);
  // Points off the screen are not drawn; the rest of the line is.
  DrawLineSprite(-5, 300, 5, 300, 0, 90, 0);
  EXPECT_EQ(F::Pixel(BackGroundBuffer, 0, 300, 1), 90);
  EXPECT_EQ(F::Pixel(BackGroundBuffer, 5, 300, 1), 90);
  // The two x values are 4294967295 apart, more than 32 bits with a sign can hold. Nothing is
  // compared afterwards; the call only has to come back.
  DrawLineSprite(INT32_MIN, 0, INT32_MAX, 599, 1, 1, 1);
}

TEST(ScreenDefinition, WriteObjectCopiesThePieceIntoTheBackground) {
  F scene(800, 600);
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) F::Pixel(LayerImage0, x, y, 0) = uint8_t(x + y);
  ASSERT_TRUE(RunBlock("%WriteObject(40,30,16,8,100,200,5);"));
  // The blend loses a little: 100 + 200 = 300 is stored as the byte 44, and 44 * 255 / 256 gives
  // 43.
  auto at255 = [](int v) { return uint8_t(uint8_t(v) * 255 / 256); };  // a blend at 255 over 0
  EXPECT_EQ(F::Pixel(BackGroundBuffer, 40, 30, 0), at255(100 + 200));
  // The last pixel of the 16 by 8 piece, 15 to the right and 7 down from 40, 30. The next one to
  // the right, 56, must still be black.
  EXPECT_EQ(F::Pixel(BackGroundBuffer, 55, 37, 0), at255(115 + 207));
  EXPECT_EQ(F::Pixel(BackGroundBuffer, 56, 37, 0), 0);
  EXPECT_EQ(ScreenObjectTable[5].Kind, 0) << "its kind stays";
}

namespace {
// A slot file of the right size: the date at 10,958 and a masked title at 158,430 and 205.
void WriteSlotFile(const std::string& path, const std::string& title, size_t size = 160830) {
  std::string bytes(size, '\0');
  // Eight 16-bit values in the order of the Windows SYSTEMTIME, so the day of the week stands
  // between month and day.
  const uint16_t date[8] = {2026, 12, 6, 19, 8, 30, 15, 0};
  // The size checks let a test ask for a shorter file without writing past the string: the date
  // ends at 10958 + 16 = 10974 and the long title at 158430 + 50 = 158480. The short title is
  // written unchecked, so a file needs at least 205 + 30 = 235 bytes.
  if (size >= 10974) std::memcpy(&bytes[10958], date, sizeof date);
  for (size_t i = 0; i < title.size(); ++i) {
    if (size >= 158480) bytes[158430 + i] = char(uint8_t(title[i]) ^ SaveMaskA);
    if (i < 30) bytes[205 + i] = char(uint8_t(title[i]) ^ SaveMaskA);
  }
  // The rest of each title is a masked zero, which is the mask byte itself, so it unmasks to an
  // ended string. Plain zeros would unmask to stray characters.
  for (size_t i = title.size(); i < 50 && size >= 158480; ++i) bytes[158430 + i] = char(SaveMaskA);
  for (size_t i = title.size(); i < 30; ++i) bytes[205 + i] = char(SaveMaskA);
  WriteTextFile(path, bytes);
}
}  // namespace

TEST(ScreenDefinition, SlotRowsShowTheSavedTitlesOrDashes) {
  // Both widths are run because the row width and the caption height depend on the resolution.
  for (int width : {640, 800}) {
    F scene(width, width * 3 / 4);
    TempDir dir;
    std::filesystem::create_directories(dir / "data");
    WriteSlotFile(dir / "data/save03.odn", Sjis("はじまり"));
    WriteSlotFile(dir / "data/save04.odn", "short", 13358);
    // The slot files are looked up by relative path, so the test has to stand in the folder that
    // holds data.
    ScopedWorkingFolder folder(dir.path());
    // 7 marks bytes that nobody has written, which the strip checks below count.
    std::memset(WorkBuffer, 7, LargeBufferSize());
    // Slot 3 has a good file, slot 4 one of the wrong size, and slots 5 and 6 have none. The last
    // argument is the row: it picks the button and the caption strip.
    ASSERT_TRUE(RunBlock("%SetLoadMenu(10,20,3,0);%SetLoadMenu(10,50,4,1);%SetLoadMenu(10,80,5,2);"
                         "%SetLoadMenu(10,80,500,3);%SetLoadMenu(1,1,1,48);"
                         "%IfFlag(0,1);%SetLoadMenu(10,110,3,4);%SetLoadMenu(10,140,6,5);%endif();"));
    const int wide = width == 640 ? 288 : 435;
    // Value keeps the slot number and Extra2 tells that the slot holds a save.
    EXPECT_TRUE(Same(MenuButtonTable[0], Fields({10, 20, wide, 20, 0, 0, 400, 0, 1, 3, 0, 1})))
        << Dump(MenuButtonTable[0]);
    EXPECT_EQ(SlotTimeTable[3].Year, 2026);
    EXPECT_EQ(SlotTimeTable[3].Minute, 30);
    EXPECT_EQ(MenuButtonTable[1].Extra2, 0) << "a file of another size is no slot";
    EXPECT_EQ(MenuButtonTable[2].Extra2, 0);
    EXPECT_EQ(MenuButtonTable[3].Value, 500);
    // Inside an If block the same slot gives a different row: 240 wide at either resolution, and
    // with Value 0 instead of the slot number 3.
    EXPECT_TRUE(Same(MenuButtonTable[4], Fields({10, 110, 240, 20, 0, 0, 400, 0, 1, 0, 0, 1}))) << Dump(MenuButtonTable[4]);
    EXPECT_EQ(MenuButtonTable[5].Extra2, 0);
    EXPECT_EQ(GlyphBuffer[383], 255);
    EXPECT_EQ(GlyphBuffer[384], 0);
    // Bytes in one caption strip, 880 pixels wide at 3 bytes each: 63360 at width 640 and 84480 at
    // 800.
    const size_t block = size_t(width == 640 ? 24 : 32) * 880 * 3;
    // Each caption strip is cleared before the caption goes in; inside an If block it is not.
    auto untouched = [&](int k) {
      // Counts how many bytes of strip k still hold the marker: 0 means fully overwritten, the
      // strip size means never touched.
      size_t seven = 0;
      for (size_t i = block * size_t(k); i < block * size_t(k + 1); ++i) seven += WorkBuffer[i] == 7;
      return seven;
    };
    EXPECT_EQ(untouched(0), 0u);
    EXPECT_EQ(untouched(2), 0u);
    EXPECT_EQ(untouched(4), block);
    if (width != 640) {
      // Four characters of two bytes each in Shift-JIS make the 8 bytes compared. The empty slot
      // shows the two-byte dash 81 7C repeated.
      EXPECT_EQ(std::string(PreparedSlots[0]).substr(0, 8), Sjis("はじまり"));
      EXPECT_EQ(std::string(PreparedSlots[2]).substr(0, 4), "\x81\x7c\x81\x7c");
    }
  }
}

TEST(ScreenDefinition, QuickLoadMenuDisablesTheButtonWithoutAQuickSave) {
  F scene(800, 600);
  TempDir dir;
  std::filesystem::create_directories(dir / "data");
  ScopedWorkingFolder folder(dir.path());
  // QuickLoadMenu changes records that must already be there, so SetObject and SetMenu for index 2
  // come first.
  const char* block = "%SetObject(100,100,64,20,300,40,2);%SetMenu(100,100,64,20,0,0,5,2);%QuickLoadMenu(2);";
  ASSERT_TRUE(RunBlock(block));
  // Without a quick save the source moves left by the width of the button, 300 - 64 = 236, and the
  // button loses its Kind so it cannot be chosen.
  EXPECT_EQ(ScreenObjectTable[2].SourceX, 236);
  EXPECT_EQ(MenuButtonTable[2].Kind, 0);
  EXPECT_EQ(ObjectAnimeStart[2].SourceX, 236);
  F::ClearRecords();
  // The content is all zeros, so here the presence of a file of this size is enough to enable the
  // button.
  WriteTextFile(dir / "data/save99.odn", std::string(13358, '\0'));
  ASSERT_TRUE(RunBlock(block));
  EXPECT_EQ(ScreenObjectTable[2].SourceX, 300);
  EXPECT_EQ(MenuButtonTable[2].Kind, 1);
}

TEST(ScreenDefinition, TracksAndSlotsTakeTheFramesOfTheirBlock) {
  F scene(800, 600);
  // Neither statement names the track or animation; both follow slot 1, while their own arguments
  // choose the frame, 2 and 0.
  ASSERT_TRUE(RunBlock("%Anime_SetFrame(7,2,3,10,20,64,32,100,200);%SetFrame(1,2,3,4,5,6,7,0);", 1));
  EXPECT_EQ(CharaAnimeTrack[1].Frames[2].X, 10);
  EXPECT_EQ(CharaAnimeTrack[1].Frames[2].Image, 7);
  EXPECT_EQ(AnimeObject[1].Frames[0].Duration, 7);
  EXPECT_EQ(AnimeObject[0].Frames[0].Duration, 0);
  // For slot 9 only the return value is checked: the run must still report success.
  ASSERT_TRUE(RunBlock("%SetFrame(1,2,3,4,5,6,7,0);", 9));
}

// Blocks written by the packer, read from the game folder anew on every call.
TEST(ScreenDefinition, PackedDefinitionsReadFromTheGameFolder) {
  F scene(800, 600);
  TempDir src, out;
  WriteTextFile(src / "system.txt", "title = t\nresolution = 800x600\n");
  std::filesystem::create_directories(src / "definitions");
  // The heading before the first '%' is passed over, and the '$' ends the block, so button 9 must
  // never be filled.
  WriteTextFile(src / "definitions/0002.txt",
                "the title menu\n%SetMenu(10,20,64,20,0,0,5,0);\n%IfFlag(3,0);\n%SetMenu(10,50,64,20,0,0,6,1);\n"
                "%else();\n%SetObject(1,2,3,4,5,6,0);\n%endif();\n$\n%SetMenu(1,1,1,1,1,1,1,9);\n");
  PackFixture(src.path(), out.path());
  ScopedWorkingFolder folder(out.path());
  // Flag 3 is clear, so the else part runs: button 1 stays empty and object 0 is set.
  ASSERT_TRUE(RunScreenDefinition(2, 0));
  EXPECT_EQ(ButtonsWithKind(), std::vector<int>({0}));
  EXPECT_EQ(ScreenObjectTable[0].Kind, 1);
  FlagTable[3] = 1;
  // Emptied by hand, so that object 0 staying at Kind 0 proves the else part did not run this
  // time.
  std::memset(ScreenObjectTable, 0, sizeof ScreenObjectTable);
  ASSERT_TRUE(RunScreenDefinition(2, 0));
  EXPECT_EQ(ButtonsWithKind(), std::vector<int>({0, 1}));
  EXPECT_EQ(ScreenObjectTable[0].Kind, 0);
  // A block with no entry touches nothing; without the file, the fatal missing-file error.
  EXPECT_FALSE(RunScreenDefinition(40, 0));
  EXPECT_EQ(QuitRequested, 0);
  std::filesystem::remove(out / "data06.odn");
  // Drops messages recorded earlier, so the count below covers the next call alone.
  TakeRecordedMessageBoxes();
  EXPECT_FALSE(RunScreenDefinition(2, 0));
  EXPECT_EQ(QuitRequested, 1);
  const auto boxes = TakeRecordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "エラーコード[0x17854606]");
  EXPECT_EQ(boxes[0].caption, "ファイルが存在しません。");
  // The request to quit is a global and is taken back once it has been checked.
  QuitRequested = 0;
}

// The readers' own reactions to a missing data06.odn, and the end keyword.
TEST(DefinitionReader, SpecsGiveEachReaderItsDifferences) {
  F scene(800, 600);
  TempDir dir;
  ScopedWorkingFolder folder(dir.path());
  // Static, because the handlers below are lambdas without captures and can reach only variables
  // that need none. They are set again at each run since statics keep their values.
  static int runs = 0;
  static int last = 0;
  runs = 0;
  constexpr DefinitionKeyword kKeys[] = {
      {"A", [](const DefinitionArgs& a, DefinitionRun&) { ++runs, last = a.a[15] + a.a[16]; }},
      {"A", [](const DefinitionArgs&, DefinitionRun&) { ++runs; }},
      {"End", [](const DefinitionArgs&, DefinitionRun&) { ++runs; }},
  };
  const DefinitionTable table = MakeDefinitionTable(kKeys);
  // The two rule sets differ in how many arguments they keep, 20 or 16, in what a missing file
  // does, and in that only the second has a keyword that ends the block.
  const DefinitionRules change{"change menu", 20, MissingDefinition::Message, kMissingChangeMenuDefinitionCode};
  const DefinitionRules system{"system menu", 16, MissingDefinition::Silent, kMissingDefinitionCode, "End"};
  TakeRecordedMessageBoxes();
  EXPECT_EQ(RunDefinitionFile(change, table, 0), DefinitionStatus::MissingFile);
  // Unlike the screen definitions, this reader shows its message and lets the game go on.
  EXPECT_EQ(QuitRequested, 0);
  auto boxes = TakeRecordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "エラーコード[0x99854606]");
  EXPECT_EQ(RunDefinitionFile(system, table, 0), DefinitionStatus::MissingFile);
  // The silent reader returns the same status but shows nothing.
  EXPECT_TRUE(TakeRecordedMessageBoxes().empty());
  // A keyword listed twice runs twice; 16 arguments leave the 17th at 0; End ends the block.
  const std::string archive = UnmaskedTextArchive({"%A(0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,4,5);%End();%A();$"});
  ASSERT_TRUE(RunDefinitionBytes(system, table, archive.data(), archive.size(), 0));
  // The first %A calls both handlers named A and %End calls its own, which makes 3. The %A after
  // End would raise the count to 5.
  EXPECT_EQ(runs, 3);
  // Argument 16 has the value 4 and argument 17, the 5, is dropped. Had it been kept, the sum
  // would be 9.
  EXPECT_EQ(last, 4);
}
