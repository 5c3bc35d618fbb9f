// The fast-forward's end states on a packed game of solid pictures: each row through the
// fast-forward's own table.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "core/image_archive.h"
#include "core/scene_lock.h"
#include "core/screen_buffers.h"
#include "platform/png_io.h"
#include "platform/system.h"
#include "platform/text.h"
#include "platform/window.h"
#include "script/command_table.h"
#include "script/script_position.h"
#include "script/script_store.h"
#include "script/skip_command_table.h"
#include "scene/message_cells.h"
#include "state/message.h"
#include "state/parts.h"
#include "state/scene_state.h"
#include "state/script_state.h"
#include "tests/scene/scene_fixture.h"
#include "tests/test_util.h"

namespace {
// Runs single script commands through the fast-forward's handlers and checks the records, counters
// and modes they leave behind. Skip looks a keyword up in the command table, takes the
// fast-forward handler of the same index and calls it with the slots that Args packs. The pictures
// are drawn and packed once for the suite; the scene, the working folder and the read buffer are
// made anew for each test. The handlers work on global engine state, so tests often plant odd
// values first to prove that a field was left alone, and TearDown resets the engine.
ScriptArgs Args(std::vector<int32_t> ints, std::vector<std::string> texts = {}) {
  // Slots that are not given keep their zero or empty start value, and values beyond the slots are
  // dropped.
  ScriptArgs a{};
  for (size_t i = 0; i < ints.size() && i < kScriptIntSlots; ++i) a.a[i] = ints[i];
  // Copying at most kScriptTextSize - 1 bytes leaves the last byte of the slot at zero, so an
  // overlong text is cut but still terminated.
  for (size_t k = 0; k < texts.size() && k < kScriptTextSlots; ++k)
    std::strncpy(a.s[k], texts[k].c_str(), kScriptTextSize - 1);
  return a;
}

// The fast-forward row of a keyword.
int Skip(const char* name, ScriptArgs a) {
  // The handler is found by position: the distance of the entry from the first one is the index
  // shared by both tables. In a failed expectation -1 means an unknown keyword and -2 a known one
  // without a fast-forward handler.
  const CommandEntry* c = FindCommand(name, std::strlen(name));
  if (!c) return -1;
  const CommandHandler run = SkipHandlerAt(int(c - &CommandAt(0)));
  return run ? run(a) : -2;
}

// A failing ASSERT leaves only this helper, so the suite setup that called it carries on to the
// packing.
void WriteSolid(const std::string& path, int w, int h, uint8_t r, uint8_t g, uint8_t b) {
  // The cast makes the product a size_t: 640 x 480 x 3 gives 921600 bytes.
  std::vector<uint8_t> rgb(size_t(w) * h * 3);
  for (size_t i = 0; i < rgb.size(); i += 3) rgb[i] = r, rgb[i + 1] = g, rgb[i + 2] = b;
  ASSERT_TRUE(WritePngRgb(path, w, h, rgb.data()));
}

// The two folders are static because packing is done once for the suite; the other members belong
// to a single test.
class ScrSkipCommands : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    src_ = new TempDir;
    game_ = new TempDir;
    WriteTextFile(*src_ / "system.txt", "title = 早送り\nresolution = 640x480\n");
    std::filesystem::create_directories(*src_ / "pictures/data00");
    std::filesystem::create_directories(*src_ / "pictures/data01");
    WriteSolid(*src_ / "pictures/data00/0.png", 640, 480, 200, 0, 0);
    // Picture 1 is the one the tests look for. Its only non-zero colour is the middle one, so the
    // checks for 0 and 180 at offsets 0 and 1 hold in RGB and BGR order alike.
    WriteSolid(*src_ / "pictures/data00/1.png", 640, 480, 0, 180, 0);
    WriteSolid(*src_ / "pictures/data01/0001.png", 640, 480, 10, 20, 30);
    PackFixture(src_->path(), game_->path());
  }
  static void TearDownTestSuite() {
    delete game_;
    delete src_;
  }
  void SetUp() override {
    scene_ = std::make_unique<SceneFixture>(640, 480);
    // Relative paths resolve inside the packed game from here until TearDown resets cwd_.
    cwd_ = std::make_unique<ScopedWorkingFolder>(game_->path());
    read_.assign(ArchiveReadBufferSize(), 0);
    // The engine gets a bare pointer into read_, so the vector must not be resized while a test
    // runs.
    ArchiveReadBuffer = read_.data();
    // The script counts as running. Tests that must show a handler leaves this alone set it to 0
    // first.
    ScriptRuns = 1;
    GameMode = kModeStory;
    // The focus override goes with the held key: Ctrl counts for skipping while the game's window
    // is in front.
    SetFocusOverride(1);
    HoldCtrl(true);
  }
  void TearDown() override {
    HoldCtrl(false);
    SetFocusOverride(-1);
    // The pointer is cleared before read_ is destroyed with the fixture.
    ArchiveReadBuffer = nullptr;
    // A handler that takes the logic lock has to give it back, whichever way it returns; a count
    // left over fails the test here.
    EXPECT_EQ(GetLogicLockCount(), 0);
    // The members go in the reverse of their order in SetUp, and the engine reset comes after the
    // scene is gone.
    cwd_.reset();
    scene_.reset();
    ResetEngineForTest();
    FreeImageScratch();
  }
  static TempDir* src_;
  static TempDir* game_;
  std::unique_ptr<SceneFixture> scene_;
  std::unique_ptr<ScopedWorkingFolder> cwd_;
  std::vector<uint8_t> read_;
};
TempDir* ScrSkipCommands::src_ = nullptr;
TempDir* ScrSkipCommands::game_ = nullptr;
}  // namespace

TEST_F(ScrSkipCommands, BackgroundsAreDecodedAgainAndShownAtOnceLeavingTheWait) {
  ScriptRuns = 0;
  // 5 is a marker: a handler that started a transition and waited for it would change this value
  // or ScriptRuns.
  CurrentTransition = 5;
  const uint64_t before = PictureDecodeCount();
  // SetBackGround runs twice with the same picture, so the count of 4 also proves that a repeated
  // picture is not taken from what is already loaded.
  for (const char* name : {"SetBackGround", "SetBackGround", "ChangeBackGround", "EffectBackGround"})
    EXPECT_EQ(Skip(name, Args({1, 3, 1, 2})), CommandDone) << name;
  EXPECT_EQ(PictureDecodeCount() - before, 4u) << "the picture shown is decoded again";
  EXPECT_EQ(BackGroundBuffer[0], 0);
  EXPECT_EQ(BackGroundBuffer[1], 180);
  // A reference, so the checks after the erase read the live record.
  const TransitionRecord& bg = Rec(kRecBackground);
  EXPECT_EQ(bg.Id, 1);
  EXPECT_EQ(bg.Level, 255);
  EXPECT_EQ(bg.State, 1);
  EXPECT_EQ(ScriptRuns, 0);
  EXPECT_EQ(CurrentTransition, 5);
  // Erasing reports CommandHalt where the showing commands report CommandDone.
  EXPECT_EQ(Skip("EraseBackGround", Args({2})), CommandHalt);
  EXPECT_EQ(bg.Id, 0);
  EXPECT_EQ(bg.State, 0);
  EXPECT_EQ(bg.Level, 255) << "its level is left";
}

TEST_F(ScrSkipCommands, ARandomBackgroundWithoutCandidatesChangesNothing) {
  // Level 255, Id 7 and State 1 stand for a shown background; an Id of 7 afterwards proves it was
  // not replaced.
  Rec(kRecBackground) = {0, 0, 0, 0, 0, 0, 255, 7, 1, 0};
  const uint64_t before = PictureDecodeCount();
  // Filter 1: candidates are those whose flag is set; none is.
  EXPECT_EQ(Skip("SetBGRandam", Args({1, 0, 10, 2})), CommandDone);
  EXPECT_EQ(PictureDecodeCount(), before);
  EXPECT_EQ(Rec(kRecBackground).Id, 7);
  // The flags looked at are 10 and 11. With only 11 set the second candidate is the sole choice,
  // so the random pick must give picture 0 + 1 = 1.
  FlagTable[11] = 1;
  EXPECT_EQ(Skip("SetBGRandam", Args({1, 0, 10, 2})), CommandDone);
  EXPECT_EQ(Rec(kRecBackground).Id, 1);
  EXPECT_EQ(Rec(kRecBackground).State, 1);
}

TEST_F(ScrSkipCommands, FadesAtTheirEnds) {
  TransitionRecord& fade = Rec(kRecScreenFade);
  // Level 255 with State 1 is the finished fade out, the state in which a handler could be tempted
  // to do nothing.
  fade.Level = 255;
  fade.State = 1;
  const uint64_t before = PictureDecodeCount();
  // Already faded out: the picture is loaded again.
  EXPECT_EQ(Skip("FadeOUT", Args({1, 2, 0, 0})), CommandDone);
  EXPECT_EQ(PictureDecodeCount() - before, 1u);
  // The picture of a fade out goes to the next background's buffer; 180 is the green of picture 1.
  EXPECT_EQ(NextBackGroundBuffer[1], 180);
  EXPECT_EQ(fade.State, 1);
  EXPECT_EQ(fade.Level, 255);
  EXPECT_EQ(Skip("FadeIN", Args({2})), CommandDone);
  EXPECT_EQ(fade.State, 0);
  EXPECT_EQ(fade.Level, 0);
  // The masked fade out ends with Id 0 over the cleared mask.
  EXPECT_EQ(Skip("EffectFadeOut", Args({1, 0, 20, 4})), CommandDone);
  EXPECT_EQ(fade.Id, 0);
  EXPECT_EQ(fade.State, 1);
  EXPECT_EQ(fade.Level, 255);
  // None of the three fades may leave the script waiting: it still runs and no transition is
  // current.
  EXPECT_EQ(ScriptRuns, 1);
  EXPECT_EQ(CurrentTransition, 0);
}

TEST_F(ScrSkipCommands, TheFreePartSitsARowHigher) {
  // The first number becomes the Id, the other six the position, source and size in that order.
  // Only Y is changed on the way: 20 is stored as 19.
  EXPECT_EQ(Skip("SetFreeParts", Args({3, 10, 20, 30, 40, 50, 60})), CommandDone);
  const TransitionRecord& r = Overlay(kOvlFreeParts);
  EXPECT_EQ(r.X, 10);
  EXPECT_EQ(r.Y, 19);
  EXPECT_EQ(r.SourceX, 30);
  EXPECT_EQ(r.SourceY, 40);
  EXPECT_EQ(r.Width, 50);
  EXPECT_EQ(r.Height, 60);
  EXPECT_EQ(r.Id, 3);
  EXPECT_EQ(r.Level, 255);
  EXPECT_EQ(r.State, 1);
  EXPECT_EQ(Skip("EraseFreeParts", Args({})), CommandDone);
  EXPECT_EQ(r.State, 0);
  EXPECT_EQ(r.Id, 0);
}

TEST_F(ScrSkipCommands, TheTelopFadesAtItsOwnRatesWhileTheRunGoesOn) {
  // Speeds 1 and 2 have rates of their own; 3 and 7 share 4500, so a speed above 3 is not refused.
  const int32_t rates[][2] = {{1, 1593}, {2, 2800}, {3, 4500}, {7, 4500}};
  for (const auto& [speed, rate] : rates) {
    // Set again for each speed, so a value left by the round before cannot decide the check below.
    ScriptRuns = 1;
    EXPECT_EQ(Skip("SetTelopMode", Args({1, 200, speed})), CommandHalt) << speed;
    EXPECT_EQ(Rec(kRecTelop).Rate, rate) << speed;
    // State 2 is a fade still under way. Unlike the other commands here the telop is not put at
    // its end state, yet ScriptRuns stays 1.
    EXPECT_EQ(Rec(kRecTelop).State, 2) << speed;
    EXPECT_EQ(ScriptRuns, 1) << speed;
    EXPECT_EQ(GameMode, kModeChoiceBuild);
  }
  // Speed 0 has no fade: the record is at State 1 and Level 255 at once, and the result is
  // CommandDone.
  EXPECT_EQ(Skip("SetTelopMode", Args({1, 200, 0})), CommandDone);
  EXPECT_EQ(Rec(kRecTelop).State, 1);
  EXPECT_EQ(Rec(kRecTelop).Level, 255);
  // The end restores the text origin and the mode, and stops the run.
  Rec(kRecTelop).Y = 77;
  // Cleared so that the 1 expected at the end can only come from EndTelopMode.
  ScriptRuns = 0;
  EXPECT_EQ(Skip("EndTelopMode", Args({0, 2})), CommandStopPoint);
  EXPECT_EQ(GameMode, kModeStory);
  // The text record takes over the Y held by the telop's record, here 77.
  EXPECT_EQ(Rec(kRecText).Y, 77);
  EXPECT_EQ(Rec(kRecTelop).State, 0);
  EXPECT_EQ(SystemLocked, 0);
  EXPECT_EQ(ScriptRuns, 1);
}

TEST_F(ScrSkipCommands, LoadAdvScriptKeepsTheLog) {
  const std::string adv = "0000000000000000" "00000000ffffffff" "%SetCount(1,1);";
  const std::string system = "00000000ffffffff";
  InstallScriptSets(system.data(), system.size(), adv.data(), adv.size());
  // Entry 1 is a past page of the log; entry 0 is the current page.
  std::strcpy(MessageHistory[1].Text, "kept");
  // Both counters start away from zero, so the zeros below show that the command reset them.
  StatementCount = 9;
  MessageIndex = 4;
  EXPECT_EQ(Skip("LoadAdvScript", Args({0})), CommandStopPoint);
  EXPECT_STREQ(MessageHistory[1].Text, "kept");
  EXPECT_EQ(StatementCount, 0);
  EXPECT_EQ(MessageIndex, 0);
  EXPECT_EQ(ScriptNumber, 0);
  EXPECT_NE(AdvSetActive, 0);
  // Neither this fixture's TearDown nor the end of the test releases the sets by name, so it is
  // done here.
  ReleaseScriptSets();
}

TEST_F(ScrSkipCommands, CharactersShownAtOnceAndTheStagedChangeTakenOver) {
  ScriptRuns = 0;
  // 9 and the cleared ScriptRuns are markers again: showing a character must touch neither.
  CurrentTransition = 9;
  EXPECT_EQ(Skip("SetCharactor", Args({1, 80, 0, 312, 0, 400, 480, 2, 0})), CommandDone);
  const TransitionRecord& slot = Rec(kRecCharacterSlot0);
  EXPECT_EQ(slot.Id, 1);
  EXPECT_EQ(slot.Level, 255);
  EXPECT_EQ(slot.State, 1);
  EXPECT_EQ(ScriptRuns, 0);
  EXPECT_EQ(CurrentTransition, 9);
  EXPECT_EQ(Skip("EraseCharactor", Args({2, 0})), CommandDone);
  EXPECT_EQ(slot.Id, 0);
  EXPECT_EQ(slot.State, 0);
  // Erasing a character also clears the level, whereas an erased background keeps its 255.
  EXPECT_EQ(slot.Level, 0);

  // The staged body and face go to the layer named; the wait is left as it is.
  Rec(kRecWorkBody) = {11, 12, 13, 14, 15, 16, 0, 23, 2, 25};
  // The staged face has Id 0 in its own record, so the face Id of 25 expected below is not a copy
  // of that field.
  Rec(kRecWorkFace) = {21, 22, 23, 24, 25, 26, 0, 0, 2, 0};
  // Both values are tried because a handler that wrote a fixed value into ScriptRuns would still
  // match one of them.
  for (uint8_t runs : {uint8_t(0), uint8_t(1)}) {
    ScriptRuns = runs;
    EXPECT_EQ(Skip("ShowCharactorChange", Args({0, 1, 1, 200, 0, 1})), CommandDone);
    EXPECT_EQ(ScriptRuns, runs);
  }
  // The positions come from the staged records, 11 for the body and 21 for the face. The 200 of
  // the call becomes the level of the face, while the body gets the full 255.
  const TransitionRecord& layer = Rec(kRecCharacterLayer0 + 1);
  const TransitionRecord& face = Rec(kRecCharacterFace0 + 1);
  EXPECT_EQ(layer.Id, 23);
  EXPECT_EQ(face.Id, 25);
  EXPECT_EQ(layer.X, 11);
  EXPECT_EQ(layer.Level, 255);
  EXPECT_EQ(layer.State, 1);
  EXPECT_EQ(face.X, 21);
  EXPECT_EQ(face.Level, 200);
  EXPECT_EQ(face.State, 1);
  EXPECT_EQ(Rec(kRecWorkBody).State, 0);
  EXPECT_EQ(Rec(kRecWorkFace).State, 0);
}

TEST_F(ScrSkipCommands, TheButtonChoiceKeepsItsBuiltInLayoutAt1024) {
  // The old scene must be gone before the new one is built. Assigning alone would construct the
  // second while the first still lives, and the first's destructor would then run over the state
  // the second had set up.
  scene_.reset();
  scene_ = std::make_unique<SceneFixture>(1024, 768);
  GameMode = kModeStory;
  EXPECT_EQ(Skip("SetSelectEx", Args({0}, {"a", "b", "c", "d"})), CommandStopPoint);
  // The rows are 78 apart: 128, 206, 284, 362. All four share X 76.
  const int32_t ys[] = {128, 206, 284, 362};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(ScreenObjectTable[i].Y, ys[i]) << i;
    EXPECT_EQ(ScreenObjectTable[i].X, 76) << i;
  }
  EXPECT_EQ(GameMode, kModeChoice3);
}

TEST_F(ScrSkipCommands, TheWindowLaidOutAlsoWhenShownAndErasedAlsoWhenNot) {
  // Type 11 is laid out as type 10 without a bar id, the quick buttons kept.
  for (int k = kLayoutSave; k <= kLayoutQuickLoad; ++k) WindowLayout[k].Kind = 1;
  EXPECT_EQ(Skip("SetWindow", Args({2, 11, 0})), CommandDone);
  EXPECT_EQ(Rec(kRecWindow).State, 1);
  EXPECT_EQ(Rec(kRecWindow).Level, 255);
  // The bar is shown with Id 0: State 1 alone says that it is there.
  EXPECT_EQ(Rec(kRecButtonBar).Id, 0);
  EXPECT_EQ(Rec(kRecButtonBar).State, 1);
  // The kinds set to 1 above must survive the layout, from the save to the quick load button.
  for (int k = kLayoutSave; k <= kLayoutQuickLoad; ++k) EXPECT_EQ(WindowLayout[k].Kind, 1) << k;
  EXPECT_EQ(ScriptRuns, 1);
  EXPECT_EQ(CurrentTransition, 0);
  // Over the window shown: the new type's layout.
  EXPECT_EQ(Skip("SetWindow", Args({0, 2, 0})), CommandDone);
  EXPECT_EQ(Rec(kRecButtonBar).Id, 2);

  // 200 is a level the showing command did not set, so finding it again proves that erasing leaves
  // the field alone.
  Rec(kRecWindow).Level = 200;
  Overlay(kOvlCustomWindow) = {0, 0, 0, 0, 0, 0, 0, 3, 1, 0};
  EXPECT_EQ(Skip("EraseWindow", Args({2})), CommandDone);
  EXPECT_EQ(Rec(kRecWindow).State, 0);
  EXPECT_EQ(Rec(kRecWindow).Level, 200) << "its level is left";
  EXPECT_EQ(Rec(kRecButtonBar).State, 0);
  EXPECT_EQ(Overlay(kOvlCustomWindow).Id, 0);
  EXPECT_EQ(Overlay(kOvlCustomWindow).State, 1) << "the custom window's state is left";
  // The window is already hidden by the erase above. Set must still be cleared, so the handler may
  // not return early on a hidden window.
  ScriptFontPosition = {1, 5, 6};
  EXPECT_EQ(Skip("EraseWindow", Args({0})), CommandDone) << "also when not shown";
  EXPECT_EQ(ScriptFontPosition.Set, 0);
}

TEST_F(ScrSkipCommands, TheNamePlateTakesTheLayoutsSize) {
  PartRecord& place = WindowLayout[kLayoutNamePosition];
  // Cleared first so that only the fields set here can reach the plate.
  place = {};
  place.X = 40;
  place.Y = 300;
  place.Width = 90;
  place.Height = 20;
  place.Kind = 1;
  EXPECT_EQ(Skip("SetNameWindow", Args({1, 2})), CommandDone);
  const TransitionRecord& r = Rec(kRecNamePlate);
  EXPECT_EQ(r.X, 40);
  EXPECT_EQ(r.Y, 300);
  // The size of the place, 90 x 20, arrives in the source fields of the record.
  EXPECT_EQ(r.SourceX, 90);
  EXPECT_EQ(r.SourceY, 20);
  EXPECT_EQ(r.Level, 255);
  EXPECT_EQ(r.State, 1);
  EXPECT_EQ(CurrentTransition, 0);
  // The first argument is also noted as the name of the current page.
  EXPECT_EQ(MessageHistory[0].NameIndex, 1);
  // A place without a size keeps the plate's own.
  place.Width = place.Height = 0;
  EXPECT_EQ(Skip("SetNameWindow", Args({1, 0})), CommandDone);
  // With width and height 0 the plate falls back to 120 x 30; the fallback must also replace the
  // 90 x 20 of the first call.
  EXPECT_EQ(r.SourceX, 120);
  EXPECT_EQ(r.SourceY, 30);
}

TEST_F(ScrSkipCommands, APageWholeAtOnceWithoutItsEffect) {
  // Message boxes are recorded instead of shown, which lets the last line check that none came up.
  SetMessageBoxMode(MessageBoxMode::Record);
  MessageHistory[0].SoundEffect = 5;
  MessageHistory[0].VoiceNumber = 7;
  ScriptRuns = 0;
  EXPECT_EQ(Skip("SetMessage", Args({255, 255, 255, 0}, {Sjis("あいうえお")})), CommandDone);
  const TransitionRecord& text = Rec(kRecText);
  // The length counts characters, not bytes: five kana are ten bytes in Shift-JIS and give 5. Rate
  // at the same value means the whole page is out.
  EXPECT_EQ(text.SourceY, 5);
  EXPECT_EQ(text.Rate, 5);
  EXPECT_EQ(text.State, 1);
  EXPECT_EQ(text.Level, 255);
  EXPECT_EQ(ScriptRuns, 0) << "the wait is left as it is";
  EXPECT_EQ(CurrentTransition, 0);
  // The new page drops the effect noted for it but keeps the voice number, which may have been set
  // ahead of the text.
  EXPECT_EQ(MessageHistory[0].SoundEffect, 0);
  EXPECT_EQ(MessageHistory[0].VoiceNumber, 7);
  EXPECT_NE(MessageCellText[0], 0);
  // A page of per-cell widths.
  EXPECT_EQ(Skip("SetMessage", Args({255, 255, 255, 1}, {Sjis("あいう")})), CommandDone);
  EXPECT_EQ(MessageHistory[0].LayoutKind, 1);
  // Three characters again count as 3, so the layout kind does not change how the length is
  // counted.
  EXPECT_EQ(text.SourceY, 3);
  // An empty page is shown at once without a box.
  EXPECT_EQ(Skip("SetMessage", Args({255, 255, 255, 0}, {""})), CommandDone);
  EXPECT_EQ(text.SourceY, 0);
  EXPECT_EQ(text.State, 1);
  EXPECT_TRUE(TakeRecordedMessageBoxes().empty());
}

TEST_F(ScrSkipCommands, TheMessageWindowGoneAlsoWhenHiddenAndOnlyBodiesShown) {
  // All five records start as shown, with Id 4 and level 255, so each zero below is the work of
  // the erase.
  for (int k : {kRecWindow, kRecNamePlate, kRecText, kRecButtonBar, kRecQuickSaveNotice})
    Rec(k) = {0, 0, 0, 0, 0, 0, 255, 4, 1, 0};
  Rec(kRecWindow).State = 0;  // hidden already
  EXPECT_EQ(Skip("EraseMessageWindow", Args({2})), CommandDone);
  for (int k : {kRecWindow, kRecNamePlate, kRecText, kRecButtonBar, kRecQuickSaveNotice})
    EXPECT_EQ(Rec(k).State, 0) << k;
  // For the name plate the Id and level are cleared as well, not just the state.
  EXPECT_EQ(Rec(kRecNamePlate).Id, 0);
  EXPECT_EQ(Rec(kRecNamePlate).Level, 0);
  EXPECT_EQ(CurrentTransition, 0);

  // Only the layers with a body are shown; an empty one is left as it is.
  Rec(kRecCharacterLayer0 + 0).Id = 20;
  // Layers 0 and 2 get a body, layer 1 stays without one.
  Rec(kRecCharacterLayer0 + 2).Id = 22;
  EXPECT_EQ(Skip("ShowCharaAllEx", Args({2, 10, 11, 12, 13, 14, 15})), CommandDone);
  // The numbers after the first are pairs of X and Y. Layer 1 still takes its position, 12 and 13;
  // only its state and level stay at 0.
  for (int k = 0; k < 3; ++k) {
    const TransitionRecord& l = Rec(kRecCharacterLayer0 + k);
    EXPECT_EQ(l.X, 10 + 2 * k) << k;
    EXPECT_EQ(l.Y, 11 + 2 * k) << k;
    EXPECT_EQ(l.State, k == 1 ? 0 : 1) << k;
    EXPECT_EQ(l.Level, k == 1 ? 0 : 255) << k;
  }
  EXPECT_EQ(ScriptRuns, 1);
}
