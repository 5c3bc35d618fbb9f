// The option screen: its keywords, drags, clicks, hit edges, return and drawing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/system.h"
#include "platform/window.h"
#include "screens/backlog.h"
#include "screens/option_screen.h"
#include "state/display.h"
#include "state/input_state.h"
#include "state/movie.h"
#include "state/option_screen.h"
#include "state/settings.h"
#include "tests/scene/scene_fixture.h"
#include "tests/test_util.h"

namespace {

// Puts a button change into the platform queue and then empties the queue, so that no event is
// left for a later poll.
void HoldLeft(bool down) {
  PlatformEvent ev{};
  ev.type = down ? EventType::LeftDown : EventType::LeftUp;
  InjectEvent(ev);
  PlatformEvent got;
  while (PollEvent(&got)) {
  }
}

// A scene with the parts picture, focus on the window, and `text` as block 1.
class Options {
 public:
  // scene_ is built before this body runs, so the buffers are sized for its screen. Focus and the
  // voice switches go on because clicks do nothing without focus, nor on the notches of a
  // switched-off slot.
  explicit Options(const std::string& text, int w = 1024, int h = 768) : scene_(w, h) {
    PartsImage = static_cast<uint8_t*>(std::calloc(ScreenBufferSize(), 1));
    PartsMask = static_cast<uint8_t*>(std::calloc(ScreenBufferSize(), 1));
    SetFocusOverride(1);
    SoundSettings.MusicOn = SoundSettings.EffectsOn = 1;
    for (auto& v : SoundSettings.VoiceOn) v = 1;
    Load(text);
  }
  ~Options() {
    HoldLeft(false);
    SetFocusOverride(-1);
    std::free(PartsImage);
    std::free(PartsMask);
    PartsImage = PartsMask = nullptr;
  }
  // The text becomes block 1. Block 0 would put a return button at index 9, so running it by
  // mistake shows. Being static, this can also replace the definition on an existing scene.
  static void Load(const std::string& text) {
    const std::string archive = UnmaskedTextArchive({"%SetReturn(1,1,1,1,0,0,9);$", text});
    LoadOptionScreenBytes(archive.data(), archive.size(), 1);
  }

 private:
  SceneFixture scene_;
};

// Notches 0-20 of a slider in a row of 10-pixel cells from x 100 at row y.
std::string Slider(const char* keyword, int first_index, int y, const char* extra = "") {
  // Builds one keyword for each of the 21 levels. Slider("SetSEVolume", 30, 130) gives
  // (130,130,10,20,0,0,3,33) for level 3: x is 100 + 30 and the index 30 + 3. The extra text goes
  // between level and index, where SetCVVolume takes its slot.
  std::string s;
  for (int v = 0; v <= 20; ++v)
    s += "%" + std::string(keyword) + "(" + std::to_string(100 + 10 * v) + "," + std::to_string(y) + ",10,20,0,0," +
         std::to_string(v) + "," + extra + std::to_string(first_index + v) + ");";
  return s;
}
// The middle of notch v of a slider at row y (scale 1).
int NotchX(int v) { return 105 + 10 * v; }

const OptionButton& Button(int i) { return OptionTables.Buttons[i]; }

}  // namespace

TEST(OptionScreen, KeywordsFillTheirRecords) {
  Options o(
      "%SetBGMMute(1,2,3,4,5,6,7,8,10);"
      "%SetCVVolume(1,2,3,4,5,6,7,3,11,99);"
      "%SetCVMute(1,2,3,4,5,6,7,8,3,12);"
      "%SetFontRank(1,2,3,4,5,6,7,8,2,13);"
      "%SetFontShadow(1,2,3,4,5,6,7,8,14);"
      "%SetFullModeEx(1,2,3,4,5,6,7,8,15);"
      "%SetReset(1,2,3,4,5,6,16);"
      "%SetPopUp(10,1,2,3,4,5,6);"
      "%SetLogMode(1,2,3,4,0,0,7,8,1);"
      "%SetCvSelect(1,2,3,4,5,6,3,77);"
      "%SetBgsPopUp(1,1,2,3,4,5,6);"
      "%SetFontRank(1,2,3,4,5,6,7,8,9,17);"   // rank 9: no such choice
      "%SetBGMMute(1,2,3,4,5,6,7,8,999);"     // outside the table
      "%SetCvSelect(1,2,3,4,5,6,30,1);");
  // got refers to the live table entry, want is the whole expected record. The mute keywords' 7, 8
  // are stored ahead of their 5, 6, while the pop-ups keep their order. SetCVVolume's slot 3 goes
  // to the fifth field and its level 7 to the last.
  struct Case {
    const OptionButton& got;
    OptionButton want;
  } cases[] = {
      {Button(10), {1, 2, 3, 4, 7, 8, 5, 6, kOptMusicSwitch, 0}},
      {Button(11), {1, 2, 3, 4, 3, 0, 5, 6, kOptVoiceNotch, 7}},
      {Button(12), {1, 2, 3, 4, 7, 8, 5, 6, kOptVoiceSwitch, 3}},
      {Button(13), {1, 2, 3, 4, 7, 8, 5, 6, 0x41, 0}},
      {Button(14), {1, 2, 3, 4, 7, 8, 5, 6, kOptShadow, 0}},
      {Button(15), {1, 2, 3, 4, 7, 8, 5, 6, kOptFullScreen, 1}},
      {Button(16), {1, 2, 3, 4, 0, 0, 5, 6, kOptReset, 0}},
      {Button(17), {}},
      {Button(9), {}},  // block 0 was not run
      {OptionTables.PopUps[10], {1, 2, 3, 4, 5, 6, 0, 0, 1, 0}},
      {OptionTables.LogModes[1], {1, 2, 3, 4, 7, 8, 0, 0, 1, 1}},
      {OptionTables.VoiceSelect[3], {1, 2, 3, 4, 5, 6, 0, 0, 1, 0}},
      // SetBgsPopUp fills both tables.
      {OptionTables.BgsPopUps[1], {1, 2, 3, 4, 5, 6, 0, 0, 1, 0}},
      {OptionTables.LogPopUps[1], {1, 2, 3, 4, 5, 6, 0, 0, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "flags " << c.want.Flags);
    EXPECT_EQ(std::memcmp(&c.got, &c.want, sizeof c.want), 0)
        << c.got.X << " " << c.got.Y << " " << c.got.Width << " " << c.got.Height << " " << c.got.OnSourceX << " "
        << c.got.OnSourceY << " " << c.got.HoverSourceX << " " << c.got.HoverSourceY << " " << c.got.Flags << " "
        << c.got.Value;
  }
  EXPECT_EQ(OptionTables.VoiceTest[3], 77);
  EXPECT_EQ(GameMode, kModeOption);
  EXPECT_EQ(OptionScreenState.HoverId, -1);
}

TEST(OptionScreen, ResetAndDefaultButtons) {
  Options o("%SetReset(10,10,10,10,0,0,0);%SetDefaultButton(30,10,10,10,0,0);");
  // The start level 3 differs from the 10 and 12 that the two buttons set, so a level left alone
  // can be told apart.
  SoundSettings.MusicLevel = SoundSettings.EffectLevel = 3;
  for (auto& v : SoundSettings.VoiceLevel) v = 3;
  for (auto& v : SoundSettings.VoiceOn) v = 0;
  FullLogEnabled = 1;
  SetBacklogEnabled(true);
  ScriptWindowColor = {1, 2, 3, 4};
  TextShadow = 0;
  ClickOptionScreen(15, 15);
  EXPECT_EQ(SoundSettings.MusicLevel, 10);
  EXPECT_EQ(SoundSettings.EffectLevel, 10);
  // The reset reaches voice slots 0 to 3; slot 4 keeps its level and stays off.
  for (int k = 0; k < 4; ++k) EXPECT_EQ(SoundSettings.VoiceLevel[k], 10);
  EXPECT_EQ(SoundSettings.VoiceLevel[4], 3);
  EXPECT_EQ(SoundSettings.VoiceOn[3], 1);
  EXPECT_EQ(SoundSettings.VoiceOn[4], 0);
  EXPECT_EQ(TextShadow, 1);
  EXPECT_EQ(FullLogEnabled, 1);  // the reset keeps the backlog
  ClickOptionScreen(35, 15);
  EXPECT_EQ(SoundSettings.MusicLevel, 10);
  EXPECT_EQ(SoundSettings.EffectLevel, 12);
  // The default button reaches slots 0 to 20, and slot 21 marks the end. Voices go to 10, but the
  // effect level and both BgsSettings levels to 12.
  for (int k = 0; k <= 20; ++k) {
    EXPECT_EQ(SoundSettings.VoiceLevel[k], 10);
    EXPECT_EQ(SoundSettings.VoiceOn[k], 1);
  }
  EXPECT_EQ(SoundSettings.VoiceOn[21], 0);
  EXPECT_EQ(FullLogEnabled, 0);
  EXPECT_EQ(BgsSettings.EffectLevel, 12);
  EXPECT_EQ(BgsSettings.EffectOn, 1);
  EXPECT_EQ(BgsSettings.VoiceLevel, 12);
  EXPECT_EQ(BgsSettings.VoiceOn, 1);
  EXPECT_EQ(CurrentWindowColor.R, 1);
  EXPECT_EQ(SavedWindowColor.A, 4);
}

TEST(OptionScreen, ADragSetsEveryLevelOnItsWayAndNoOtherSlider) {
  Options o(Slider("SetBGMVolume", 0, 100) + Slider("SetSEVolume", 30, 130, ""));
  SoundSettings.MusicLevel = 0;
  SoundSettings.EffectLevel = 7;
  HoldLeft(true);
  std::vector<int> seen;
  // Goes from right to left, so seen[0] is 20 and seen[15] is 5. At 12 the pointer also visits y
  // 140, inside the effect row of 130 to 150, where the music slider's latch must keep the effect
  // level at 7.
  for (int v = 20; v >= 5; --v) {
    HoverOptionScreen(NotchX(v), 110);
    seen.push_back(SoundSettings.MusicLevel);
    if (v == 12) {
      HoverOptionScreen(NotchX(12), 140);  // across the effect slider
      EXPECT_EQ(SoundSettings.EffectLevel, 7);
    }
  }
  for (int i = 0; i < int(seen.size()); ++i) EXPECT_EQ(seen[i], 20 - i);
  EXPECT_EQ(OptionScreenState.DragLatch, kLatchMusic);
  HoldLeft(false);
  // A hover with the button up comes between the two drags, and the latch must be gone after it.
  // The next press can then take the effect slider at notch 3, while the music level keeps the 5
  // of the first drag.
  HoverOptionScreen(50, 300);  // released off the notches
  EXPECT_EQ(OptionScreenState.DragLatch, 0);
  HoldLeft(true);
  HoverOptionScreen(NotchX(3), 140);
  EXPECT_EQ(SoundSettings.EffectLevel, 3);
  EXPECT_EQ(SoundSettings.MusicLevel, 5);
}

TEST(OptionScreen, VoiceNotchesOfASwitchedOffSlotAndWithoutFocusDoNothing) {
  // Slot 0's notches, and the voice-system block selecting slot 0.
  Options o(Slider("SetCVVolume", 0, 100, "0,") +
            "%SetCvSystem_Parts(0,0,0,0,0,0,0,0,0);%SetCvSystem_Volume(100,200,10,20,0,0,9,0);");
  SoundSettings.VoiceLevel[0] = 4;
  ClickOptionScreen(NotchX(8), 110);
  EXPECT_EQ(SoundSettings.VoiceLevel[0], 8);
  SoundSettings.VoiceOn[0] = 0;
  ClickOptionScreen(NotchX(2), 110);
  EXPECT_EQ(SoundSettings.VoiceLevel[0], 8);
  SoundSettings.VoiceOn[0] = 1;
  // Without focus both the click and the held hover are ignored. The button is still down when
  // focus returns, so the next hover, over notch 6, begins a drag.
  SetFocusOverride(0);
  ClickOptionScreen(NotchX(2), 110);
  HoldLeft(true);
  HoverOptionScreen(NotchX(2), 110);
  EXPECT_EQ(SoundSettings.VoiceLevel[0], 8);
  SetFocusOverride(1);
  // Slot 0's drag leaves the voice-system notches alone.
  HoverOptionScreen(NotchX(6), 110);
  EXPECT_EQ(SoundSettings.VoiceLevel[0], 6);
  // This point is inside the voice-system notch of level 9. It must change nothing during slot 0's
  // drag, but sets 9 after a release and a new press.
  HoverOptionScreen(105, 210);
  EXPECT_EQ(SoundSettings.VoiceLevel[0], 6);
  HoldLeft(false);
  HoverOptionScreen(50, 400);
  HoldLeft(true);
  HoverOptionScreen(105, 210);
  EXPECT_EQ(SoundSettings.VoiceLevel[0], 9);
}

TEST(OptionScreen, ColourSliderClickBeyondTheTrackAndItsKnob) {
  Options o("%SetWindowColor_R(100,300,48,16,500,600);");
  SavedWindowColor = {0, 0, 0, 0};
  // The level is the distance from X, held at 255, so 300 is cut. The hit area is longer than the
  // track and ends at 100 + 48 + 255 = 403; the click at 404 misses and also lets go of the grab.
  ClickOptionScreen(100 + 300, 310);
  EXPECT_EQ(CurrentWindowColor.R, 255);  // X + 300: beyond the 256-pixel track
  EXPECT_EQ(OptionScreenState.ColourSliderGrab, kColourSliderFirst);
  ClickOptionScreen(100 + 48 + 255 + 1, 310);  // past X + Width + 255: a miss
  EXPECT_EQ(OptionScreenState.ColourSliderGrab, 0);
  ClickOptionScreen(100 + 40, 310);
  EXPECT_EQ(CurrentWindowColor.R, 40);
  // The knob: twice the width at X + Value.
  ClickOptionScreen(100 + 300, 310);
  // Paints the knob's 96 by 16 source solid. At level 255 the knob covers columns 355 to 355 + 95
  // = 450, so 354 and 451 must keep the 0 of the cleared frame.
  for (int y = 600; y < 616; ++y)
    for (int x = 500; x < 596; ++x) {
      SceneFixture::Pixel(PartsImage, x, y, 0) = 200;
      SceneFixture::Pixel(PartsMask, x, y, 0) = 255;
    }
  std::memset(FrameBuffer, 0, ScreenBufferSize());
  DrawOptionScreen();
  EXPECT_EQ(SceneFixture::Pixel(FrameBuffer, 354, 305), 0);
  EXPECT_GT(SceneFixture::Pixel(FrameBuffer, 355, 305), 150);
  EXPECT_GT(SceneFixture::Pixel(FrameBuffer, 450, 305), 150);
  EXPECT_EQ(SceneFixture::Pixel(FrameBuffer, 451, 305), 0);
}

TEST(OptionScreen, HitEdgesFollowTheScale) {
  // s is the expected scale. When stretched, it is the 4:3 height of the desktop's width over the
  // screen's height: 1280 gives 960, and 960 / 768 is 1.25.
  struct Case {
    float mouse_scale;
    uint8_t stretched;
    int desktop_width;
    float s;
  } cases[] = {{1.0f, 0, 0, 1.0f}, {0.78125f, 0, 0, 0.78125f}, {1.0f, 1, 1280, 960.0f / 768.0f}};
  for (const Case& c : cases) {
    Options o("%SetFontShadow(200,100,40,20,0,0,0,0,5);");
    MouseScale = c.mouse_scale;
    StretchedFullScreen = c.stretched;
    DesktopSize = {c.desktop_width, 1024};
    EXPECT_FLOAT_EQ(OptionScreenScale(), c.s);
    // The left edge is a miss and the right edge a hit. At 1.25 that means 250 misses, 300 hits
    // and 301 misses again.
    const int out_x = int(200 * c.s), in_x = int(240 * c.s), y = int(110 * c.s);
    TextShadow = 1;
    ClickOptionScreen(out_x, y);
    EXPECT_EQ(TextShadow, 1) << c.s;
    ClickOptionScreen(in_x, y);
    EXPECT_EQ(TextShadow, 0) << c.s;
    ClickOptionScreen(in_x + 1, y);
    EXPECT_EQ(TextShadow, 0) << c.s;
  }
}

TEST(OptionScreen, RightClickReturnsOnlyWithAReturnButton) {
  Options o("%SetFontShadow(200,100,40,20,0,0,0,0,5);");
  std::memset(OptionTables.Buttons, 0, sizeof OptionTables.Buttons);
  OptionReturn = {kModeChoice, 6, 1, 0};
  GameMode = kModeOption;
  ScriptRuns = 0;
  EXPECT_FALSE(CancelOptionScreen());
  EXPECT_EQ(GameMode, kModeOption);
  // The reload brings a return button and leaves OptionReturn as set above. The cancel takes mode
  // and transition from that record and clears its mode, so the movie case below has to fill it
  // again.
  Options::Load("%SetReturn(300,300,20,20,0,0,40);");
  CurrentWindowColor = {9, 8, 7, 6};
  EXPECT_TRUE(CancelOptionScreen());
  EXPECT_EQ(GameMode, kModeChoice);
  EXPECT_EQ(CurrentTransition, 6);
  EXPECT_EQ(ScriptRuns, 1);
  EXPECT_EQ(OptionReturn.Mode, 0);
  EXPECT_EQ(SavedWindowColor.R, 9);
  // From the movie preview: back to it, its movie asked for again.
  std::strcpy(LastMoviePath, "snd\\preview.wmv");
  OptionReturn = {kModeMoviePreview, 0, 0, 0};
  GameMode = kModeOption;
  EXPECT_TRUE(CancelOptionScreen());
  EXPECT_EQ(GameMode, kModeMoviePreview);
}

// Bad definitions: indices outside the tables, huge and negative sizes, sources past the sheet.
TEST(OptionScreen, BadDefinitionsStayInsideTheBuffers) {
  // Some extremes also test the sums: for SetWindowColor_A the right limit X + Width + 255 is -50
  // + 2147483647 + 255, more than a 32-bit int can hold.
  Options o(
      "%SetPopUp(-1,1,2,3,4,5,6);%SetSubPopUp(2,1,2,3,4,5,6);%SetCvSystem_Volume(1,1,1,1,0,0,1,10);"
      "%SetCVVolume(0,0,10,10,0,0,5,-3,1,1);%SetCVMute(0,0,10,10,0,0,0,0,99,2);"
      "%SetBGMMute(-2147483648,-2147483648,2147483647,2147483647,99999,99999,-99999,-99999,3);"
      "%SetWindowSample(0,0,2147483647,2147483647,0,0);%SetWindowColor_A(-50,0,2147483647,10,9999,-9999);"
      "%SetCvSystem_Parts(0,0,0,0,0,0,0,0,77);%SetCvSystem_Base(0,0,5000,5000,0,0,0,0);");
  HoldLeft(true);
  // The button is held, so each point goes through the drag path as well as the click path.
  for (int x : {-5, 0, 3, 5, 500, 5000})
    for (int y : {-5, 0, 5, 500}) {
      HoverOptionScreen(x, y);
      ClickOptionScreen(x, y);
    }
  DrawOptionScreen();
  EXPECT_EQ(OptionTables.VoiceSystemParts.Value, 0);
  EXPECT_EQ(GameMode, kModeOption);
}

// The packer's data06.odn read back from the game folder; without it, the missing-file
// error after GameMode became 50.
TEST(OptionScreen, PackedDefinitionReadFromTheGameFolder) {
  Options o("");
  TempDir src, out;
  WriteTextFile(src / "system.txt", "title = t\nresolution = 1024x768\n");
  std::filesystem::create_directories(src / "definitions");
  WriteTextFile(src / "definitions/0003.txt",
                "options\n%SetBGMVolume(10,20,30,40,50,60,7,8);\n%SetSEVolume(1,2,3,4,5,6,7,9,33);\n$\n");
  PackFixture(src.path(), out.path());
  ScopedWorkingFolder folder(out.path());
  RequestOptionScreen(3);
  GameMode = kModeStory;
  EXPECT_TRUE(OpenOptionScreen());
  EXPECT_EQ(GameMode, kModeOption);
  // The notch keywords have no second source pair, so those fields are 0. Argument 7 is the level
  // and 8 the index; SetSEVolume's extra 33 is the test sample.
  const OptionButton want{10, 20, 30, 40, 0, 0, 50, 60, kOptMusicNotch, 7};
  EXPECT_EQ(std::memcmp(&Button(8), &want, sizeof want), 0);
  EXPECT_EQ(Button(9).Flags, kOptEffectNotch);
  EXPECT_EQ(OptionTables.SeTestSample, 33);
  EXPECT_EQ(QuitRequested, 0);
  std::filesystem::remove(out / "data06.odn");
  // Empties the recorded boxes, so that the single one expected below comes from this opening.
  TakeRecordedMessageBoxes();
  GameMode = kModeStory;
  OpenOptionScreen();
  EXPECT_EQ(GameMode, kModeOption);
  EXPECT_EQ(QuitRequested, 1);
  const auto boxes = TakeRecordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "エラーコード[0x17854606]");
  QuitRequested = 0;
}
