// The backlog screen: opening by mode, the ring's scrolling, the knob step, the icons.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/compositor_blit.h"
#include "core/game_state.h"
#include "input/system_commands.h"
#include "screens/backlog.h"
#include "screens/screen_pieces.h"
#include "state/message.h"
#include "state/option_screen.h"
#include "state/screen_buffers.h"
#include "state/settings.h"
#include "tests/scene/scene_fixture.h"
#include "tests/test_util.h"

namespace {

// A 1024 x 768 scene whose history holds `messages` records from 1 on, each voiced.
class Backlog {
 public:
  explicit Backlog(int messages, int w = 1024, int h = 768) : scene_(w, h) {
    for (int r = 1; r <= messages && r < kMessageHistorySize; ++r) {
      SetMessageText(&MessageHistory[r], ("m" + std::to_string(r)).c_str());
      MessageHistory[r].VoiceChannel = 2;
      MessageHistory[r].VoiceNumber = 100 + r;
    }
    FullLogEnabled = 1;
    SetupBacklog(0, 0, 0, 0, 0);
    GameMode = kModeHistory;
  }

 private:
  SceneFixture scene_;
};

int ShownTop() { return BacklogState.Top; }

}  // namespace

TEST(BacklogScreen, KnobStepFollowsTheMessageCount) {
  struct Case {
    int messages;
    float step;
  } cases[] = {{105, 5.12f}, {5, 4.0f}, {3, 4.0f}, {6, 512.0f}};
  for (const Case& c : cases) {
    Backlog b(c.messages);
    ASSERT_TRUE(OpenBacklog());
    EXPECT_EQ(BacklogState.Count, c.messages);
    EXPECT_FLOAT_EQ(BacklogState.Step, c.step) << c.messages;
    EXPECT_EQ(GameMode, kModeBacklog);
  }
}

TEST(BacklogScreen, ScrollingStopsAtAnEmptyRecordRecord134AndRecord1) {
  {
    Backlog b(8);
    OpenBacklog();
    for (int i = 0; i < 10; ++i) ScrollBacklog(1);
    EXPECT_EQ(ShownTop(), 4);  // records 4-8 shown; record 9 is empty
    EXPECT_EQ(BacklogState.Position, 3);
    for (int i = 0; i < 10; ++i) ScrollBacklog(-1);
    EXPECT_EQ(ShownTop(), 1);
    EXPECT_EQ(BacklogState.Position, 0);
  }
  {
    Backlog b(139);
    OpenBacklog();
    EXPECT_EQ(BacklogState.Count, 133);
    for (int i = 0; i < 200; ++i) ScrollBacklog(1);
    EXPECT_EQ(ShownTop() + 4, 133);  // record 134 is never shown
  }
  {
    Backlog b(3);
    OpenBacklog();
    ScrollBacklog(1);
    EXPECT_EQ(ShownTop(), 1);
    EXPECT_EQ(BacklogState.Ring[3].CellCount, 0);
  }
}

TEST(BacklogScreen, OpensOnlyInItsModes) {
  struct Case {
    int32_t mode;
    int32_t clicks;
    bool result;
    bool opens;
  } cases[] = {
      {kModeStory, 0, true, false},  {kModeStory, 1, true, true},   {kModeHistory, 0, true, true},
      {kModeSlotList, 1, false, false}, {kModeButtons, 1, false, false}, {kModeButtonsAlt, 1, false, false},
      {kModeChoice2, 0, true, true}, {kModeCustomSelect, 0, true, true},
  };
  for (const Case& c : cases) {
    Backlog b(7);
    GameMode = c.mode;
    ClickWaitCount = c.clicks;
    EXPECT_EQ(OpenBacklog(), c.result) << c.mode;
    EXPECT_EQ(GameMode == kModeBacklog, c.opens) << c.mode;
    if (c.opens) {
      EXPECT_EQ(BacklogState.ReturnMode, c.mode);
      CloseBacklog();
      EXPECT_EQ(GameMode, c.mode);
    }
  }
  // Off, or nothing in the history: nothing.
  Backlog b(0);
  EXPECT_FALSE(OpenBacklog());
  SetMessageText(&MessageHistory[1], "a");
  SetBacklogEnabled(false);
  EXPECT_FALSE(OpenBacklog());
  EXPECT_FALSE(IsBacklogEnabled());
}

TEST(BacklogScreen, HistoryCommandsScrollFiveWhileOpen) {
  Backlog b(30);
  Rec(kRecText).State = 1;
  OpenBacklog();
  DoSystemCommand(nullptr, kCommandHistoryOlder);
  EXPECT_EQ(ShownTop(), 6);
  DoSystemCommand(nullptr, kCommandHistoryOlder);
  EXPECT_EQ(ShownTop(), 11);
  DoSystemCommand(nullptr, kCommandHistoryNewer);
  EXPECT_EQ(ShownTop(), 6);
}

TEST(BacklogScreen, VoiceIconsAndScrollButtons) {
  Backlog b(30);
  OpenBacklog();
  struct Case {
    int x, y, hover;
  } cases[] = {{130, 660, 0}, {160, 690, 0}, {129, 660, -1}, {130, 659, -1}, {130, 60, 4}, {130, 360, 2}};
  for (const Case& c : cases) {
    HoverBacklog(c.x, c.y, 1.0f);
    EXPECT_EQ(BacklogState.VoiceHover, c.hover) << c.x << "," << c.y;
  }
  ClickBacklog(870, 40, 1.0f);  // five older
  EXPECT_EQ(ShownTop(), 6);
  ClickBacklog(870, 70, 1.0f);  // one older
  EXPECT_EQ(ShownTop(), 7);
  ClickBacklog(870, 58, 1.0f);  // the edge between them: neither
  EXPECT_EQ(ShownTop(), 7);
  ClickBacklog(870, 700, 1.0f);
  EXPECT_EQ(ShownTop(), 6);
  ClickBacklog(870, 720, 1.0f);
  EXPECT_EQ(ShownTop(), 1);
  // Slot 4 now shows record 5, the oldest on screen, in ring row 4.
  HoverBacklog(130, 60, 1.0f);
  EXPECT_EQ(BacklogState.Ring[BacklogState.VoiceHover].VoiceNumber, 105);
  ClickBacklog(950, 700, 1.0f);
  EXPECT_EQ(GameMode, kModeHistory);
}

TEST(BacklogScreen, OtherScreenSizesHaveNoRows) {
  Backlog b(30, 800, 600);
  ASSERT_TRUE(OpenBacklog());
  EXPECT_EQ(BacklogState.Rows, 0);
  ScrollBacklog(1);
  EXPECT_EQ(ShownTop(), 1);
  DrawBacklog();
  ClickBacklog(130, 660, 0.78125f);
  HoverBacklog(870, 300, 0.78125f);
}

TEST(BacklogScreen, DrawsRowsIconsAndTheKnob) {
  Backlog b(30);
  OpenBacklog();
  for (int y = 0; y < 500; ++y)
    for (int x = 0; x < 120; ++x)
      for (int c = 0; c < 3; ++c) {
        SceneFixture::Pixel(LayerImage0, x, y, c) = 250;
        SceneFixture::Pixel(LayerMask0, x, y, c) = 255;
      }
  std::memset(FrameBuffer, 0, ScreenBufferSize());
  DrawBacklog();
  // The voice icon of slot 0 and of slot 4, and the knob at its newest place.
  EXPECT_GT(SceneFixture::Pixel(FrameBuffer, 140, 670), 200);
  EXPECT_GT(SceneFixture::Pixel(FrameBuffer, 140, 70), 200);
  EXPECT_GT(SceneFixture::Pixel(FrameBuffer, 870, 610), 200);
  EXPECT_EQ(SceneFixture::Pixel(FrameBuffer, 870, 600), 0);
  // Glyph pixels in the first row's text: a cell whose coverage is full.
  BacklogState.Ring[0].CellCount = 1;
  std::memcpy(BacklogState.Ring[0].Prepared, "ab", 3);
  std::memset(BacklogBuffers.RowText[0], 0, GlyphBufferSize());
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 24; ++x)
      for (int c = 0; c < 3; ++c) BacklogBuffers.RowText[0][(size_t(y) * kGlyphLayerWidth + x) * 3 + c] = 255;
  DrawBacklog();
  int lit = 0;
  for (int y = 644; y < 676; ++y)
    for (int x = 175; x < 240; ++x) lit += SceneFixture::Pixel(FrameBuffer, x, y, 1) > 100;
  EXPECT_GT(lit, 0);
}

// The backlog frame as the snapshot, the background over it, then every text cell one by
// one: its shadow from the parts sheet, then its text, each through the cell's coverage.
std::vector<uint8_t> CellByCellFrame() {
  const ScreenMetricsRecord& m = ScreenMetrics;
  const int n = m.LinePitch, g = m.GlyphRows;
  std::vector<uint8_t> frame(BacklogBuffers.Snapshot, BacklogBuffers.Snapshot + ScreenBufferSize());
  DrawScreenPiece(frame.data(), BacklogBuffers.Background, BacklogBuffers.BackgroundMask, 0, 0, 0, 0, ScreenWidth,
                  ScreenHeight, 255);
  const BlitPlane out{frame.data(), ScreenWidth, ScreenHeight};
  for (int slot = 0; slot < BacklogState.Rows; ++slot) {
    const int row = (BacklogState.RingStart + slot) % BacklogState.Rows;
    const BlitPlane coverage{BacklogBuffers.RowText[row], kGlyphLayerWidth, kGlyphLayerHeight};
    const BlitPlane colour{BacklogBuffers.TextColour, kGlyphLayerWidth, kGlyphLayerHeight};
    for (int c = 0; c < BacklogState.Ring[row].CellCount; ++c) {
      const int line = c / 26, column = c % 26, w = column == 25 ? 2 * n : n;
      const int x = m.TextOriginX + column * m.CharAdvance;
      const int top_row = ScreenHeight - 1 - (676 - g - 150 * slot + line * (n + m.ExtraLineGap));
      const BlitRows cell{column * n, line * n, 1};
      if (TextShadow != 0)
        BlendRect(out, {x + 1, top_row - 1, -1}, {LayerImage0, ScreenWidth, ScreenHeight},
                  {440, ScreenHeight - 1 - 172, 0}, &coverage, cell, w, g, 255);
      BlendRect(out, {x, top_row, -1}, colour, cell, &coverage, cell, w, g, 255);
    }
    const NameWindowSettingsRecord& p = NameWindowSettings;
    if (BacklogState.Ring[row].NameIndex != 0)
      DrawPieceInto(frame.data(), ScreenWidth, ScreenHeight, BacklogBuffers.PlateColour[row],
                    BacklogBuffers.PlateMask[row], p.PlateWidth, p.PlateHeight, p.PlateX,
                    674 - 150 * slot - 2 * BacklogState.PlateRows + 1, 0, p.PlateHeight - BacklogState.PlateRows,
                    BacklogState.PlateWidth, BacklogState.PlateRows, 255);
  }
  return frame;
}

// The text drawn with the background, or line by line when a name plate reaches into the
// next slot's text, gives the very frame of the cells drawn one by one: random pictures,
// coverage with empty runs, full, short and empty rows, shadow on and off.
TEST(BacklogScreen, RowsDrawTheSameFrameAsCellByCell) {
  struct Case {
    int shadow, plates;
  } cases[] = {{1, 0}, {0, 0}, {1, 1}};
  for (const Case& k : cases) {
    const int shadow = k.shadow;
    Backlog b(12);
    NameWindowSettings.PlateWidth = NameWindowSettings.PlateHeight = k.plates ? 200 : 0;
    NameWindowSettings.PlateX = 300;
    ASSERT_TRUE(OpenBacklog());
    BacklogState.PlateWidth = 120;
    BacklogState.PlateRows = 100;  // slot 0's plate on rows 475 to 574, slot 1's text from 494
    TestRandom random(7 + shadow + k.plates);
    auto fill = [&](uint8_t* p, size_t bytes, int zero_in_16) {
      for (size_t i = 0; i < bytes;) {
        const bool empty = int(random() % 16) < zero_in_16;
        const size_t run = std::min<size_t>(bytes - i, 1 + random() % 400);
        for (size_t k = 0; k < run; ++k, ++i) p[i] = empty ? 0 : uint8_t(random());
      }
    };
    fill(BacklogBuffers.Snapshot, ScreenBufferSize(), 0);
    fill(BacklogBuffers.Background, ScreenBufferSize(), 0);
    fill(BacklogBuffers.BackgroundMask, ScreenBufferSize(), 8);
    fill(BacklogBuffers.TextColour, GlyphBufferSize(), 0);
    fill(LayerImage0, ScreenBufferSize(), 0);
    fill(LayerMask0, ScreenBufferSize(), 0);
    const int counts[] = {78, 30, 1, 0, 77};
    for (int r = 0; r < kBacklogRingRows; ++r) {
      BacklogRowRecord& row = BacklogState.Ring[r];
      row = {};
      row.CellCount = counts[r];
      for (int c = 0; c + 1 < kBacklogPreparedBytes; c += 2) std::memcpy(row.Prepared + c, "\x82\xa0", 2);
      fill(BacklogBuffers.RowText[r], GlyphBufferSize(), 6);
      if (k.plates) {
        row.NameIndex = 1;
        fill(BacklogBuffers.PlateColour[r], BacklogBuffers.PlateBytes, 0);
        fill(BacklogBuffers.PlateMask[r], BacklogBuffers.PlateBytes, 4);
      }
    }
    BacklogState.RingStart = 2;
    BacklogState.Count = 0;  // no knob
    TextShadow = shadow;
    const std::vector<uint8_t> expected = CellByCellFrame();
    DrawBacklog();
    EXPECT_EQ(std::memcmp(FrameBuffer, expected.data(), expected.size()), 0) << "shadow " << shadow << " plates "
                                                                             << k.plates;
  }
}

// History texts with odd bytes, cut-off double-byte characters and no room left: the rows
// stay inside their buffers and the prepared text ends in a zero.
TEST(BacklogScreen, OddAndOverlongHistoryTexts) {
  Backlog b(0);
  const std::string texts[] = {std::string(511, '\x82'), std::string(511, 'a'), "\x82", "~~~~/t/t&", "@9+z*-\xff\xfe/r/w",
                               std::string(300, '~') + std::string(211, '\x81')};
  for (int r = 0; r < 6; ++r) SetMessageText(&MessageHistory[r + 1], texts[r].c_str());
  ASSERT_TRUE(OpenBacklog());
  for (int i = 0; i < 3; ++i) ScrollBacklog(1);
  for (const BacklogRowRecord& row : BacklogState.Ring) {
    EXPECT_LE(row.CellCount, 78);
    EXPECT_EQ(row.Prepared[kBacklogPreparedBytes - 1], 0);
  }
  DrawBacklog();
}
