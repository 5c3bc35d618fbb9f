// The flow chart: its definition, its drawing order and sizes, the hover and the clicks of
// each chart mode.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/image_archive.h"
#include "platform/system.h"
#include "screens/chart.h"
#include "screens/system_menu.h"
#include "state/chart.h"
#include "state/input_state.h"
#include "state/modes.h"
#include "state/script_state.h"
#include "tests/screens/chart_fixture.h"

namespace {

using Scene = MenuScreenScene;

// The text goes into block 1 and the last argument selects that block, so block 0's exit and save
// button at (1,1) must not turn up in a test. The parser's result is passed back, and callers
// assert it before they look at the tables.
bool RunChart(const std::string& text) {
  const std::string archive = BlockArchive(text);
  return RunChartDefinitionBytes(archive.data(), archive.size(), 1);
}

// The chart sheet red, the second sheet green, the digits sheet a blue of 20 x (d + 1)
// for digit d (8 wide each from column 0), the background black.
void Sheets() {
  Scene::Fill(LayerImage1, LayerMask1, 0, 0, 200);
  Scene::Fill(LayerImage2, LayerMask2, 0, 200, 0);
  Scene::Fill(LayerImage0, LayerMask0, 0, 0, 0);
  // Digit 0 gets blue 20 rather than 0, which keeps a drawn zero apart from an empty slot on the
  // black background; digit 9 reaches 200. Rows from 16 down stay black.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 80; ++x) Scene::Pixel(LayerImage0, x, y, 0) = uint8_t(20 * (x / 8 + 1));
  Scene::Fill(BackGroundBuffer, nullptr, 0, 0, 0);
}

// The rows of column x that the frame shows non-black, from y0.
int LitRows(int x, int y0) {
  // Counting stops at the first black row or at the bottom of the screen, and a black row at y0
  // gives 0. The count is therefore the piece's height only while the background behind it is
  // black, as Sheets leaves it.
  int n = 0;
  while (y0 + n < ScreenHeight && FrameBuffer[PixelOffset(x, y0 + n) + 0] + FrameBuffer[PixelOffset(x, y0 + n) + 1] +
                                          FrameBuffer[PixelOffset(x, y0 + n) + 2] >
                                      0)
    ++n;
  return n;
}

}  // namespace

// Digits are aligned to the right: 42 leaves slot 0 empty, puts 4 in slot 1 (blue 100) and 2 in
// slot 2 (blue 60). Zero still draws one digit.
TEST(Chart, TheNumberTakesTheSlotsItsDigitsNeed) {
  Scene scene;
  Sheets();
  const struct {
    int flag_value;
    int first_slot;  // -1: none drawn
    int digits[3];
  } cases[] = {{0, 2, {-1, -1, 0}}, {7, 2, {-1, -1, 7}}, {42, 1, {-1, 4, 2}}, {123, 0, {1, 2, 3}}};
  for (const auto& c : cases) {
    // The number is read when the definition runs, not when the chart is drawn, so each case sets
    // the counter first and runs the definition again. The last two arguments of SetValue pick the
    // table and the entry: 2,3 is CountTable[3], and 3,2 further down is LCountTable[2].
    CountTable[3] = uint8_t(c.flag_value);
    // Digits 8 x 4 from (0, 0); slots at 100, 100 + 4 + 6, 100 + 8 + 12.
    ASSERT_TRUE(RunChart("%SetValue(100,50,8,4,0,0,2,3);$"));
    EXPECT_EQ(ChartValueDisplay.Value, c.flag_value);
    DrawChart();
    const int slots[3] = {100, 110, 120};
    for (int s = 0; s < 3; ++s) {
      const int d = c.digits[s];
      // One column and one row inside the slot, which keeps the sample clear of the digit's edges.
      const uint8_t blue = FrameBuffer[PixelOffset(slots[s] + 1, 51)];
      if (d < 0) EXPECT_EQ(blue, 0) << c.flag_value << " slot " << s;
      else EXPECT_NEAR(blue, 20 * (d + 1), 3) << c.flag_value << " slot " << s;
    }
    // Exactly Height rows.
    EXPECT_EQ(LitRows(121, 50), 4) << c.flag_value;
  }
  // Values past three digits are held at 999.
  LCountTable[2] = 123456;
  ASSERT_TRUE(RunChart("%SetValue(100,50,8,4,0,0,3,2);$"));
  EXPECT_EQ(ChartValueDisplay.Value, 999);
}

// A chart object or route of height 10 placed at y 16 covers rows 16 to 26, both included. The
// preview has no such extra row, so one shared size rule for the three would break this test. The
// colours also tell the sheets apart: objects come from the red one, routes from the green one.
TEST(Chart, RoutesAndObjectsTakeOneRowMoreThanTheirHeight) {
  Scene scene;
  Sheets();
  ASSERT_TRUE(RunChart(
      "%SetChartObject(16,16,16,10,0,0,1502,0,0,16,6,0);"
      "%SetLootObject(64,16,16,10,0,0,0,0,3);$"));
  DrawChart();
  EXPECT_EQ(LitRows(20, 16), 11);
  EXPECT_TRUE(Scene::Near(20, 16, 0, 0, 199));
  EXPECT_EQ(LitRows(70, 16), 11);
  EXPECT_TRUE(Scene::Near(70, 16, 0, 199, 0));
  // The preview: exactly its height, at (550, 450), from the preview picture.
  Scene::Fill(NextBackGroundBuffer, PartsImage, 50, 50, 50);
  // The preview is set by hand here because a definition does not show it; that normally takes a
  // hover. Height 6 at y 450 lights rows 450 to 455.
  ChartPreview = ChartPiece{kChartPreviewX, kChartPreviewY, 16, 6, 0, 0, 1, 0, 0};
  DrawChart();
  EXPECT_EQ(LitRows(552, 450), 6);
  // Mode 58 draws the background, the preview and the number only.
  GameMode = kModeChartFromBar;
  // The frame still holds the object from the draw before, so 0 lit rows also shows that the
  // background was painted over it.
  DrawChart();
  EXPECT_EQ(LitRows(20, 16), 0);
  EXPECT_EQ(LitRows(552, 450), 6);
}

// The chart and the system menu drawn into the background buffer: the picture that was
// shown there is no longer, so SetBackGround of it decodes it again.
TEST(Chart, DrawingIntoTheBackgroundForgetsThePictureShown) {
  Scene scene;
  for (void (*draw)() : {DrawChartToBase, DrawSystemMenuToBase}) {
    // Set again for each function, so that the -1 left by the first cannot pass for the work of
    // the second.
    BackgroundPictureShown = 12;
    draw();
    EXPECT_EQ(BackgroundPictureShown, -1);
  }
}

// The gate is a kind and an entry. Kind 0 is open, 1 reads FlagTable, 2 reads OmakeTable[0] and 4
// reads OmakeTable[2]; kind 3 with entry 7 stays closed although table 0 has that entry set.
// Unknown kinds and entries outside the tables count as closed.
TEST(Chart, GatesShowObjectsAndRoutes) {
  Scene scene;
  FlagTable[5] = 1;
  OmakeTable[0][7] = 1;
  OmakeTable[2][9] = 1;
  const struct {
    int kind, entry, object, route;
  } cases[] = {{0, 0, 1, 2}, {1, 5, 1, 2}, {1, 6, 0, 0}, {2, 7, 1, 2}, {3, 7, 0, 0}, {4, 9, 1, 2},
               {5, 0, 0, 0}, {-1, 0, 0, 0}, {1, 100, 0, 0}, {2, 5000, 0, 0}, {1, -3, 0, 0}};
  for (const auto& c : cases) {
    const std::string gate = std::to_string(c.kind) + "," + std::to_string(c.entry);
    // Slot 4 is used by each case, so a run has to start from cleared tables: the closed gate 1,6
    // follows the open 1,5 and must not inherit its shown state. An open gate stores 1 for an
    // object but 2 for a route.
    ASSERT_TRUE(RunChart("%SetChartObject(0,0,8,8," + gate + ",0,0,0,0,0,4);%SetLootObject(0,0,8,8," + gate +
                         ",0,0,4);$"));
    EXPECT_EQ(ChartObject[4].Shown, c.object) << gate;
    EXPECT_EQ(RouteObject[4].Shown, c.route) << gate;
  }
  // A second statement for a shown route keeps it shown though its own gate fails.
  ASSERT_TRUE(RunChart("%SetLootObject(0,0,8,8,0,0,0,0,9);%SetLootObject(5,5,8,8,1,6,0,0,9);$"));
  EXPECT_EQ(RouteObject[9].Shown, 2);
  // The later statement does replace the place, from 0 to 5; the shown state is what it cannot
  // take back.
  EXPECT_EQ(RouteObject[9].X, 5);
}

// The counter's value is an object index. Value 2 takes X 30 from object 2; value 200 is no
// object, so the marker is hidden and its X comes from object 0. Counter 500 does not exist and
// gives index 0, also hidden. Index 0 uses source row 100, the others row 0.
TEST(Chart, TheMarkerFollowsItsCounter) {
  Scene scene;
  CountTable[4] = 0;
  CountTable[5] = 2;
  CountTable[6] = 200;
  const std::string objects = "%SetChartObject(10,20,8,8,0,0,0,0,0,0,0,0);%SetChartObject(30,40,16,8,0,0,0,0,0,0,0,2);";
  const struct {
    const char* counter;
    int shown, x, source_y, index;
  } cases[] = {{"4", 1, 10, 100, 0}, {"5", 1, 30, 0, 2}, {"6", 0, 10, 0, 200}, {"500", 0, 10, 100, 0}};
  for (const auto& c : cases) {
    ASSERT_TRUE(RunChart(objects + "%SetChartPosition(" + c.counter + ");$"));
    EXPECT_EQ(ChartPositionMarker.Shown, c.shown) << c.counter;
    EXPECT_EQ(ChartPositionMarker.X, c.x) << c.counter;
    EXPECT_EQ(ChartPositionMarker.SourceX, 0) << c.counter;
    EXPECT_EQ(ChartPositionMarker.SourceY, c.source_y) << c.counter;
    EXPECT_EQ(ChartPositionMarker.ObjectIndex, c.index) << c.counter;
  }
}

// The indices used are the first one past a table, such as 128 for objects and 256 for routes, and
// 4294967295, which is -1 in 32 signed bits. The exit link comes last and must still arrive as 12,
// so a bad statement does not end the run.
TEST(Chart, IndicesOutsideTheTablesAreIgnored) {
  Scene scene;
  ASSERT_TRUE(RunChart(
      "%SetChartObject(0,0,8,8,0,0,0,0,0,0,0,128);%SetChartObject(0,0,8,8,0,0,0,0,0,0,0,4294967295);"
      "%SetLootObject(0,0,8,8,0,0,0,0,256);%SetChartLink(128,5);%SetChartLink(4294967295,5);"
      "%SetValue(0,0,8,8,0,0,4,99999);%SetChartSystem(0,0,0);%SetExitLink(12);$"));
  for (const ChartObjectRecord& o : ChartObject) EXPECT_EQ(o.Shown, 0);
  for (const ChartPiece& r : RouteObject) EXPECT_EQ(r.Shown, 0);
  for (int32_t l : ChartLinkTable) EXPECT_EQ(l, 0);
  EXPECT_EQ(ChartValueDisplay.Value, 0);
  EXPECT_EQ(ChartExitLink, 12);
  // Huge rectangles and sources draw nothing outside the frame.
  ASSERT_TRUE(RunChart(
      "%SetChartObject(4294967200,4294967200,4294967288,4294967295,0,0,0,0,0,0,0,1);"
      "%SetLootObject(1000000,1000000,2147483640,2147483647,0,0,4294967295,4294967295,1);"
      "%SetValue(2147483647,2147483647,2147483640,2147483647,2147483647,2147483647,1,1);$"));
  // Nothing is compared here: the draw has to return without touching memory outside its buffers.
  // In 32 signed bits 4294967200 is -96 and 4294967288 is -8, and adding a size to 2147483647
  // would overflow, so clipping has to cope with both.
  DrawChart();
  ChartPreview = ChartPiece{kChartPreviewX, kChartPreviewY, 2147483640, 2147483647, -2147483647, 2147483647, 1, 0, 0};
  DrawChart();
}

TEST(Chart, TheHoverLightsTheLowestObjectAndLoadsItsPreviewOnce) {
  Scene scene;
  // A jump sets this to 0, after which hovers and clicks are ignored, so a test of the pointer
  // starts from 1.
  ClickWaitCount = 1;
  GameMode = kModeChart;
  ASSERT_TRUE(RunChart(
      "%SetChartObject(100,100,64,32,0,0,1502,8,16,48,24,3);"
      "%SetChartObject(120,110,64,32,0,0,1503,0,0,48,24,5);"
      "%SetChartObject(400,100,64,32,0,0,1504,0,0,48,24,7);"
      "%SetChartSave(600,100,32,16,10,20);$"));
  // Decodes are counted from here, whatever the setup has already decoded.
  const uint64_t start = PictureDecodeCount();
  HoverChart(130, 115);  // on 3 and 5: the lower index wins
  EXPECT_EQ(ChartHoverIndex, 3);
  EXPECT_EQ(ChartHighlight.Shown, 1);
  EXPECT_EQ(ChartHighlight.SourceX, 64);
  EXPECT_EQ(ChartHighlight.X, 100);
  EXPECT_EQ(ChartPreview.Shown, 1);
  EXPECT_EQ(ChartPreview.X, 550);
  EXPECT_EQ(ChartPreview.Y, 450);
  EXPECT_EQ(ChartPreview.SourceX, 8);
  EXPECT_EQ(ChartPreview.SourceY, 16);
  EXPECT_EQ(ChartPreview.Width, 48);
  EXPECT_EQ(PictureDecodeCount(), start + 1);
  // Still on object 3, so its picture is not decoded a second time; the move to object 7 below
  // costs one more.
  HoverChart(140, 120);
  EXPECT_EQ(PictureDecodeCount(), start + 1);
  HoverChart(410, 120);
  EXPECT_EQ(ChartHoverIndex, 7);
  EXPECT_EQ(PictureDecodeCount(), start + 2);
  // A button lights with its own source; off everything the target is forgotten.
  HoverChart(610, 110);
  EXPECT_EQ(ChartHoverIndex, kChartHoverSave);
  EXPECT_EQ(ChartHighlight.SourceX, 10);
  EXPECT_EQ(ChartPreview.Shown, 0);
  HoverChart(900, 700);
  EXPECT_EQ(ChartHoverIndex, kChartHoverNone);
  EXPECT_EQ(ChartHighlight.Shown, 0);
  TakeRecordedMessageBoxes();
}

TEST(Chart, AJumpCoversTheChartAndStopsThePointer) {
  Scene scene;
  for (int32_t mode : {kModeChart, kModeChartAlt}) {
    ClickWaitCount = 1;
    GameMode = mode;
    ASSERT_TRUE(RunChart("%SetChartObject(100,100,64,32,0,0,0,0,0,0,0,2);%SetChartLink(2,44);$"));
    // The flag that follows a link differs by mode: 1 in kModeChart, 0 in kModeChartAlt.
    ClickChart(110, 110, mode == kModeChart ? 1 : 0);
    EXPECT_EQ(ClickWaitCount, 0);
    EXPECT_EQ(ScriptNumber, 44);
    EXPECT_EQ(JumpTargetScript, 44);
    EXPECT_EQ(CurrentTransition, kRecScreenFade);
    EXPECT_EQ(Rec(kRecScreenFade).State, 0x400000);
    EXPECT_EQ(Rec(kRecScreenFade).Rate, 4500);
    EXPECT_EQ(Rec(kRecHoverHighlight).State, 1);
    EXPECT_EQ(ChartHoverIndex, kChartHoverNone);
    EXPECT_EQ(ChartPreview.Shown, 0);
    // The hover index is forgotten but the highlight stays, unlike a pointer that merely moves off
    // an object, which hides it.
    EXPECT_EQ(ChartHighlight.Shown, 1);
    // Further pointer events do nothing.
    Rec(kRecScreenFade).State = 0;
    // The fade state was put back to 0 above, so a second jump would show up as 0x400000.
    HoverChart(110, 110);
    ClickChart(110, 110, 1);
    EXPECT_EQ(ChartHoverIndex, kChartHoverNone);
    EXPECT_EQ(Rec(kRecScreenFade).State, 0);
  }
}

TEST(Chart, TheClicksOfEachModeByFlag) {
  Scene scene;
  const std::string chart =
      "%SetChartObject(100,100,64,32,0,0,0,0,0,0,0,0);%SetChartLink(0,30);%SetExitLink(31);"
      "%SetChartExit(500,500,32,16,0,0);%SetChartSave(600,500,32,16,0,0);%SetChartLoad(700,500,32,16,0,0);"
      "%SetChartTitle(800,500,32,16,0,0);$";
  // Confirm, SaveScreen and LoadScreen are recognised by the mode they switch to; Jump and
  // ExitLink by the fade state together with the script number, 30 for the object's link and 31
  // for the exit link.
  enum Result { Nothing, Jump, ExitLink, Confirm, SaveScreen, LoadScreen };
  // In kModeChart flag 1 acts on what lies under the pointer and flag 0 does nothing. In
  // kModeChartAlt flag 0 acts on the object and the exit, while flag 1 takes the exit link from
  // anywhere, even on the object.
  const struct {
    int32_t mode;
    int x, y, flag;
    Result want;
  } cases[] = {
      {kModeChart, 110, 110, 1, Jump},      {kModeChart, 110, 110, 0, Nothing},    {kModeChart, 510, 505, 1, Confirm},
      {kModeChart, 610, 505, 1, SaveScreen}, {kModeChart, 610, 505, 0, Nothing},   {kModeChart, 710, 505, 1, LoadScreen},
      {kModeChart, 810, 505, 1, Confirm},   {kModeChart, 10, 10, 1, Nothing},      {kModeChartAlt, 110, 110, 0, Jump},
      {kModeChartAlt, 110, 110, 1, ExitLink}, {kModeChartAlt, 510, 505, 0, ExitLink}, {kModeChartAlt, 10, 10, 1, ExitLink},
      {kModeChartAlt, 10, 10, 0, Nothing},  {kModeChartAlt, 610, 505, 0, Nothing},
  };
  for (const auto& c : cases) {
    // Without this and the -1 in ScriptNumber, a fade left by one case could be read as the result
    // of the next.
    Scene::ClearRecords();
    ASSERT_TRUE(RunChart(chart));
    ClickWaitCount = 1;
    GameMode = c.mode;
    ScriptNumber = -1;
    ClickChart(c.x, c.y, c.flag);
    Result got = Nothing;
    if (GameMode == kModeConfirm) got = Confirm;
    else if (GameMode == kModeSaveMenu) got = SaveScreen;
    else if (GameMode == kModeLoadMenu) got = LoadScreen;
    else if (Rec(kRecScreenFade).State == 0x400000 && ScriptNumber == 30) got = Jump;
    else if (Rec(kRecScreenFade).State == 0x200000 && ScriptNumber == 31) got = ExitLink;
    EXPECT_EQ(got, c.want) << c.mode << " at " << c.x << "," << c.y << " flag " << c.flag;
    if (got == ExitLink) {
      EXPECT_EQ(ClickWaitCount, 0);
    }
  }
  TakeRecordedMessageBoxes();
}

TEST(Chart, LeavingTheBarChartFadesToTheRememberedMode) {
  Scene scene;
  ASSERT_TRUE(RunChart("%SetChartExit(500,500,32,16,64,8);$"));
  GameMode = kModeChartExit;
  HoverChartExit(510, 505);
  EXPECT_EQ(ChartHoverIndex, kChartHoverBarExit);
  EXPECT_EQ(ChartHighlight.SourceX, 64);
  HoverChartExit(10, 10);
  EXPECT_EQ(ChartHoverIndex, kChartHoverNone);
  // A left click off the exit does nothing; a right click leaves from anywhere.
  LeaveChart(10, 10, 0);
  EXPECT_EQ(GameMode, kModeChartExit);
  Scene::Fill(PartsMask, nullptr, 9, 9, 9);
  LeaveChart(10, 10, 1);
  EXPECT_EQ(GameMode, kModeChartFromBar);
  EXPECT_EQ(Rec(kRecScreenFade).State, 0x20);
  EXPECT_EQ(Rec(kRecScreenFade).Rate, 9000);
  EXPECT_EQ(Rec(kRecScreenFade).Level, 0);
  EXPECT_EQ(ChartHighlight.Shown, 1);
  // The mask was filled with 9 before the click, so the 0 shows that leaving clears it.
  EXPECT_EQ(PartsMask[100], 0);
}

TEST(Chart, AMissingDefinitionIsFatalAndLeavesTheTablesCleared) {
  Scene scene;
  TempDir dir;
  ScopedWorkingFolder cwd(dir.path());
  // Left dirty on purpose: the tables must be cleared even though the load then fails in the empty
  // folder.
  ChartObject[3].Shown = 1;
  ChartExitLink = 9;
  EXPECT_FALSE(LoadChartDefinition(2));
  EXPECT_EQ(QuitRequested, 1);
  EXPECT_EQ(ChartObject[3].Shown, 0);
  EXPECT_EQ(ChartExitLink, 0);
  const auto boxes = TakeRecordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find("0x17854606"), std::string::npos);
}

TEST(Chart, AJumpToAScriptThatIsMissingStillEndsItsFade) {
  Scene scene;
  ClickWaitCount = 1;
  GameMode = kModeChart;
  ASSERT_TRUE(RunChart("%SetChartObject(100,100,64,32,0,0,0,0,0,0,0,0);%SetChartLink(0,9999);$"));
  ClickChart(110, 110, 1);
  ASSERT_EQ(Rec(kRecScreenFade).State, 0x400000);
  // One second is enough for the fade to reach level 255 in a single step. The run is counted and
  // the current transition returns to 0 although script 9999 does not exist, so the game is not
  // left waiting behind the fade.
  SetVirtualClock(NowMs() + 1000);
  StepTransition();
  EXPECT_EQ(Rec(kRecScreenFade).State, 1);
  EXPECT_EQ(Rec(kRecScreenFade).Level, 255);
  EXPECT_EQ(CurrentTransition, 0);
  EXPECT_EQ(ScriptRuns, 1);
  TakeRecordedMessageBoxes();
}
