// A chart block and a system-menu block written by the packer read back as the same
// blocks in a hand-made archive do.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "screens/chart.h"
#include "screens/system_menu.h"
#include "state/chart.h"
#include "state/script_state.h"
#include "state/system_menu.h"
#include "tests/screens/chart_fixture.h"

namespace {

// The checks below trace a few arguments of this block: 1502 becomes the preview picture of object
// 0, the final 7 of SetLootObject is the route it fills, and the final 4 of SetValue picks
// CountTable[4].
const char kChartBlock[] =
    "%SetChartObject(16,16,64,31,0,0,1502,1,2,48,24,0);%SetLootObject(80,24,16,8,0,0,0,200,7);"
    "%SetChartExit(900,700,64,32,64,64);%SetChartPosition(2);%SetValue(600,20,16,24,0,80,2,4);"
    "%SetChartSave(800,700,64,32,0,128);%SetChartLink(0,3);%SetExitLink(4);$";
// SetMemoryMode and CreateSysMenu stand after End, where they must have no effect: memory_mode is
// expected to be 0 and button 3 to be disabled.
const char kMenuBlock[] =
    "%SetPinObject(0,0,64,32,64,0,0,3);%SetSelectSE(9);%CreateMenuObject(100,100,3,5,0,0,0,0,0,0,0,2);"
    "%AddMenuRoll(2,1600,1,0,0,0,0,0,0);%CreateLoadMenu(10,10,64,32,0,64,64,64);"
    "%CreateValObject(300,20,16,24,0,80,0,1);%End();%SetMemoryMode();%CreateSysMenu(1,1,8,8,0,0,0,0);$";

// A snapshot of the global tables the two blocks fill, so that the first reading survives the
// second and both can be compared as raw bytes.
struct Tables {
  ChartObjectRecord objects[kChartObjectCount];
  ChartPiece routes[kRouteObjectCount];
  ChartPiece singles[8];
  int32_t links[kChartObjectCount];
  int32_t exit_link;
  SystemMenuObjectRecord menu[kSystemMenuObjectCount];
  SystemMenuPinRecord pins[kSystemMenuPinCount];
  SystemMenuRollRecord rolls[kSystemMenuRollCount];
  SystemMenuSpriteRecord sprites[kSystemMenuSpriteCount];
  SystemMenuButtonRecord buttons[4];
  int32_t select_se;
  uint8_t memory_mode;
};
void Take(Tables& t) {
  // The whole struct is compared with memcmp, so the padding between its members has to hold the
  // same bytes in both snapshots.
  std::memset(&t, 0, sizeof t);
  std::memcpy(t.objects, ChartObject, sizeof ChartObject);
  std::memcpy(t.routes, RouteObject, sizeof RouteObject);
  // The order here sets the indices used in the checks: singles[7] is ChartValueDisplay. In the
  // button array below, 1 is load and 3 is system.
  const ChartPiece singles[8] = {ChartExitButton, ChartSaveButton, ChartLoadButton, ChartTitleButton,
                                 ChartHighlight,  ChartPositionMarker, ChartPreview, ChartValueDisplay};
  std::memcpy(t.singles, singles, sizeof singles);
  std::memcpy(t.links, ChartLinkTable, sizeof ChartLinkTable);
  t.exit_link = ChartExitLink;
  std::memcpy(t.menu, SystemMenuObject, sizeof SystemMenuObject);
  std::memcpy(t.pins, SystemMenuPin, sizeof SystemMenuPin);
  std::memcpy(t.rolls, SystemMenuRoll, sizeof SystemMenuRoll);
  std::memcpy(t.sprites, SystemMenuSprite, sizeof SystemMenuSprite);
  const SystemMenuButtonRecord buttons[4] = {SystemMenuSave, SystemMenuLoad, SystemMenuExit, SystemMenuSystem};
  std::memcpy(t.buttons, buttons, sizeof buttons);
  t.select_se = SelectSe;
  t.memory_mode = MemoryMode;
}

}  // namespace

TEST(MenuScreensPack, PackedBlocksReadAsTheHandMadeArchive) {
  MenuScreenScene scene;
  // The counters have to be set before the first reading and stay the same until the second,
  // because their values end up in the records: 17 from CountTable[4], 321 from LCountTable[0].
  CountTable[2] = 0;
  CountTable[4] = 17;
  LCountTable[0] = 321;
  // The hand-made archive: blocks 0 (empty), 1 (chart) and 2 (menu).
  const std::string archive = UnmaskedTextArchive({"$", kChartBlock, kMenuBlock});
  ASSERT_TRUE(RunChartDefinitionBytes(archive.data(), archive.size(), 1));
  ASSERT_TRUE(RunSystemMenuDefinitionBytes(archive.data(), archive.size(), 2));
  static Tables hand, packed;
  Take(hand);
  EXPECT_EQ(hand.objects[0].PreviewPicture, 1502);
  EXPECT_EQ(hand.routes[7].Shown, 2);
  EXPECT_EQ(hand.singles[7].Value, 17);
  EXPECT_EQ(hand.menu[2].Label, 5);
  EXPECT_EQ(hand.rolls[2].Picture, 1600);
  EXPECT_EQ(hand.sprites[1].Number, 321);
  EXPECT_EQ(hand.buttons[1].Enabled, 1);
  EXPECT_EQ(hand.buttons[3].Enabled, 0);  // after End
  EXPECT_EQ(hand.memory_mode, 0);

  TempDir src, game;
  WriteTextFile(src / "system.txt", "title = Blocks\nresolution = 1024x768\n");
  WriteTextFile(src / "scripts/system/0000.txt", "%LoadAdvScript(0);");
  WriteTextFile(src / "scripts/story/0000.txt", "%Game_END(1);");
  std::filesystem::create_directories(src / "definitions");
  WriteTextFile(src / "definitions/0000.txt", "$");
  // The heading line before the first keyword is absent from the hand-made archive, so equal
  // tables also show that it has no effect.
  WriteTextFile(src / "definitions/0001.txt", std::string("The chart.\n") + kChartBlock);
  WriteTextFile(src / "definitions/0002.txt", std::string("The system menu.\n") + kMenuBlock);
  PackFixture(src.path(), game.path());
  // The loaders get just a block number and find the packed file through the working folder.
  ScopedWorkingFolder cwd(game.path());
  ASSERT_TRUE(LoadChartDefinition(1));
  ASSERT_TRUE(LoadSystemMenuDefinition(2));
  Take(packed);
  EXPECT_EQ(std::memcmp(&hand, &packed, sizeof hand), 0);
}
