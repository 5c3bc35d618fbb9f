// The character commands' records, the list files and the name plate.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "core/image_archive.h"
#include "core/screen_buffers.h"
#include "core/settings.h"
#include "platform/clock.h"
#include "platform/system.h"
#include "scene/characters.h"
#include "scene/name_plate.h"
#include "scene/rle_archive.h"
#include "scene/transition.h"
#include "core/scene_lock.h"
#include "script/commands.h"
#include "state/script_state.h"
#include "script/executor.h"
#include "script/list_file.h"
#include "script/script_store.h"
#include "script/variables.h"
#include "tests/scene/scene_fixture.h"
#include "tests/test_util.h"

namespace {

ScriptArgs Args(std::initializer_list<int32_t> ints, const char* s0 = "") {
  ScriptArgs a{};
  int i = 0;
  for (int32_t v : ints) a.a[i++] = v;
  std::strncpy(a.s[0], s0, sizeof a.s[0] - 1);
  return a;
}

// A game folder without picture archives: the commands' decodes end in the missing-file
// message, which the tests take away.
class ScrCharacters : public ::testing::Test {
 protected:
  ScrCharacters() : in_(dir_.path()), read_(ArchiveReadBufferSize()) { ArchiveReadBuffer = read_.data(); }
  ~ScrCharacters() override {
    ResetEngineForTest();
    ArchiveReadBuffer = nullptr;
  }
  SceneFixture scene_;
  TempDir dir_;
  ScopedWorkingFolder in_;
  std::vector<uint8_t> read_;
};

TEST_F(ScrCharacters, FindListIndex) {
  std::string lines;
  for (int k = 0; k < 102; ++k) lines += "name" + std::to_string(k) + "\n";
  WriteTextFile(dir_ / "data01.lst", lines);
  WriteTextFile(dir_ / "other.lst", "abc\r\nlong" + std::string(300, 'x') + "\nlast");
  struct Case {
    std::string name, file;
    int32_t want;
  };
  const Case cases[] = {
      {"name0", "data01.lst", 10},
      {"name100", "data01.lst", 110},
      {"name101", "data01.lst", -1},  // past the searched lines
      {"last", "other.lst", 2},       // a last line without a line feed
      {"abc", "other.lst", -1},       // the carriage return belongs to the name
      {"abc\r", "other.lst", 0},
      {"long" + std::string(251, 'x'), "other.lst", 1},  // 255 bytes kept
      {"name0", "missing.lst", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(FindListIndex(c.name, c.file, c.file == "data01.lst" ? 10 : 0), c.want) << c.name;
  // By name through the command: line 0 is picture 10; an unknown name does nothing.
  EXPECT_EQ(Cmd_SetCharactorLst(Args({0, 0, 0, 0, 64, 64, 0, 0}, "nobody")), CommandHalt);
  EXPECT_EQ(Rec(kRecCharacterSlot0).Id, 0);
  EXPECT_EQ(Cmd_SetCharactorLst(Args({0, 0, 0, 0, 64, 64, 0, 0}, "name0")), CommandDone);
  EXPECT_EQ(Rec(kRecCharacterSlot0).Id, 10);
  TakeRecordedMessageBoxes();
}

TEST_F(ScrCharacters, PlainSlots) {
  // Speed 2 gives 2800 whatever the place; slot 7 is slot 1.
  EXPECT_EQ(Cmd_SetCharactor(Args({5, 900, 10, 0, 0, 64, 32, 2, 7})), CommandDone);
  TransitionRecord& slot1 = Rec(kRecCharacterSlot1);
  EXPECT_EQ(slot1.Rate, 2800);
  EXPECT_EQ(slot1.State, 2);
  EXPECT_EQ(slot1.SourceX, 64);
  EXPECT_EQ(CurrentTransition, kRecCharacterSlot1);
  EXPECT_EQ(ScriptRuns, 0);
  // The picture already in the slot: nothing, no pause.
  ScriptRuns = 1;
  CurrentTransition = 0;
  Cmd_SetCharactor(Args({5, 0, 0, 0, 0, 8, 8, 1, 1}));
  EXPECT_EQ(ScriptRuns, 1);
  EXPECT_EQ(slot1.X, 900);
  // On an occupied slot ChangeCharactor waits for record 15; on an empty one it shows.
  Cmd_ChangeCharactor(Args({6, 1, 2, 3, 4, 16, 16, 3, 1}));
  EXPECT_EQ(CurrentTransition, kRecCharacterChange);
  EXPECT_EQ(Rec(kRecCharacterChange).State, 0x80);
  EXPECT_EQ(Rec(kRecCharacterChange).Id, 1);
  EXPECT_EQ(slot1.Id, 6);
  Cmd_ChangeCharactor(Args({8, 1, 2, 3, 4, 16, 16, 0, 0}));
  EXPECT_EQ(Rec(kRecCharacterSlot0).State, 1);
  EXPECT_EQ(Rec(kRecCharacterSlot0).Level, 255);
  // EraseCharaAll in skip mode clears both at once.
  SkipFlag = 1;
  Cmd_EraseCharaAll(Args({2, 0}));
  EXPECT_EQ(slot1.State | slot1.Id | Rec(kRecCharacterSlot0).State, 0);
  SkipFlag = 0;
  TakeRecordedMessageBoxes();
}

TEST_F(ScrCharacters, SlidesStartAtTheOriginalsEdges) {
  // Mode 1 at a width of 1024 starts at x 800.
  Cmd_SetCharEffect(Args({300, 20, 64, 100, 8, 16, 1, 2, 5, 0}));
  const TransitionRecord& c = Rec(kRecCharacterSlot0);
  const TransitionRecord& m = Overlay(kOvlMoveTarget0);
  EXPECT_EQ(c.X, 800);
  EXPECT_EQ(c.SourceX, 0);
  EXPECT_EQ(m.State, 0x10);
  EXPECT_EQ(m.Rate, 24);
  EXPECT_EQ(m.SourceX, 64);
  EXPECT_EQ(CurrentTransition, kCharacterMoveTransition);
  // A mode outside 0-3 acts as 0, a step below 0 as 0.
  Cmd_SetCharEffect(Args({300, 20, 64, 100, 8, 16, 9, -5, 5, 0}));
  EXPECT_EQ(m.State, 1);
  EXPECT_EQ(m.Rate, 8);
  EXPECT_EQ(c.Width, 72);
  // While skipping the character stands at its target at once, the slide forgotten.
  SkipFlag = 1;
  Cmd_SetCharEffect(Args({300, 20, 64, 100, 8, 16, 2, 1, 5, 0}));
  EXPECT_EQ(c.X, 300);
  EXPECT_EQ(c.Y, 20);
  EXPECT_EQ(c.State, 1);
  EXPECT_EQ(m.State, 0);
  EXPECT_EQ(ScriptRuns, 1);
  EXPECT_EQ(CurrentTransition, 0);
  EXPECT_EQ(Cmd_EraseCharEffect(Args({0, 1, 3})), CommandHalt);
  EXPECT_EQ(c.State, 0);
  SkipFlag = 0;
  Cmd_EraseCharEffect(Args({0, 1, 3}));
  EXPECT_EQ(m.State, 0x4000);
  EXPECT_EQ(c.State, 0x8000);
  TakeRecordedMessageBoxes();
}

TEST_F(ScrCharacters, CompositeLayers) {
  Cmd_SetCharaMode(Args({}));
  ASSERT_TRUE(AreCharacterLayersReady());
  Cmd_SetCharactorEx(Args({3, 0, 10, 20, 64, 128, 1, 2, 1}));
  TransitionRecord& l = Rec(kRecCharacterLayer0 + 1);
  EXPECT_EQ(l.Id, 3);
  EXPECT_EQ(l.SourceX, 64);
  EXPECT_EQ(l.Width, 1);
  // Layers outside 0-2 do nothing.
  Cmd_SetCharactorEx(Args({4, 0, 10, 20, 64, 128, 1, 2, 3}));
  EXPECT_EQ(Rec(kRecWorkBody).Id, 0);
  // ShowCharaAllEx at speed 0 shows every layer with a body and keeps the scene lock's count.
  Cmd_SetCharactorEx(Args({7, 0, 0, 0, 64, 128, 0, 0, 2}));
  const int32_t held = GetLogicLockCount();
  EXPECT_EQ(Cmd_ShowCharaAllEx(Args({0, 1, 2, 3, 4, 5, 6})), CommandDone);
  EXPECT_EQ(GetLogicLockCount(), held);
  EXPECT_EQ(l.State, 1);
  EXPECT_EQ(l.Level, 255);
  EXPECT_EQ(l.X, 3);
  EXPECT_EQ(Rec(kRecCharacterLayer0).State, 2);
  EXPECT_EQ(Rec(kRecCharacterLayer0).Level, 0);
  EXPECT_EQ(CurrentTransition, 0);
  // A change staged and shown on a shown layer at speed 0 ends at once.
  Cmd_ChangeCharactorEx(Args({9, 0, 30, 40, 64, 64, 0, 0}));
  Cmd_ChangeCharaPartsEx(Args({2, 1, 2, 8, 8, 0, 0}));
  EXPECT_EQ(Rec(kRecWorkBody).Id, 9);
  Cmd_ShowCharactorChange(Args({0, 0, 1, 4, 0, 1}));
  EXPECT_EQ(l.Id, 9);
  EXPECT_EQ(l.X, 30);
  EXPECT_EQ(Rec(kRecWorkBody).State, 0);
  EXPECT_EQ(Rec(kRecCharacterFace0 + 1).State, 1);
  EXPECT_EQ(ScriptRuns, 1);
  // With a speed the stepper's cross-fade runs it.
  Cmd_ShowCharactorChange(Args({0, 1, 0, 4, 0, 1}));
  EXPECT_EQ(Rec(kRecWorkBody).State, 2);
  EXPECT_EQ(Rec(kRecWorkBody).Rate, 1593);
  EXPECT_EQ(Rec(kRecWorkFace).Id, 1);
  EXPECT_EQ(ScriptRuns, 0);
  FinishTransitionOnClick();
  EXPECT_EQ(Rec(kRecWorkBody).State, 0);
  // The face-only change at speed 0 ends at once.
  Cmd_ChangeCharaPartsEx(Args({2, 5, 6, 8, 8, 0, 0}));
  EXPECT_EQ(Cmd_ShowCharactorParts(Args({0, 0, 1, 3, 0, 1})), CommandHalt);
  EXPECT_EQ(Rec(kRecWorkFace).State, 0);
  EXPECT_EQ(Rec(kRecCharacterFace0 + 1).X, 5);
  EXPECT_EQ(ScriptRuns, 1);
  // ShowCharactorChangeALL keeps each layer's face.
  Rec(kRecCharacterFace0 + 2).Id = 0;
  Cmd_ShowCharactorChangeALL(Args({0, 0, 11}));
  EXPECT_EQ(Rec(kRecCharacterLayer0 + 2).Id, 11);
  // EraseCharaAllEx fades from record 40 whatever a1.
  Cmd_EraseCharaAllEx(Args({1, 2}));
  EXPECT_EQ(Rec(kRecCharacterLayer0).State, 0x200);
  EXPECT_EQ(CurrentTransition, kRecCharacterLayer0);
  Cmd_EraseCharaAllEx(Args({0, 0}));
  EXPECT_EQ(l.State | l.Id | Rec(kRecCharacterFace0 + 1).Id, 0);
  TakeRecordedMessageBoxes();
}

TEST_F(ScrCharacters, AnimeCommandsUseSlotsZeroAndOne) {
  // Anime_Srart with track 2 uses record 4; Anime_Wait knows tracks 0 and 1 only.
  Cmd_Anime_Srart(Args({2, 1, 3}));
  EXPECT_EQ(Rec(kRecCharacterSlot1).State, 0x4000);
  EXPECT_EQ(CharaAnimeTrack[1].FrameCount, 3);
  ScriptRuns = 1;
  Cmd_Anime_Wait(Args({2}));
  EXPECT_EQ(CurrentTransition, 0);
  // A looping track, or one that is not playing, is not waited for.
  Cmd_Anime_Wait(Args({1}));
  Cmd_Anime_Wait(Args({0}));
  EXPECT_EQ(ScriptRuns, 1);
  EXPECT_EQ(CurrentTransition, 0);
  // A track playing once is, until it leaves that state.
  Cmd_Anime_Srart(Args({1, 0, 3}));
  Cmd_Anime_Wait(Args({1}));
  EXPECT_EQ(Rec(kRecAnimeWait).Rate, kRecCharacterSlot1);
  EXPECT_EQ(CurrentTransition, kRecAnimeWait);
  EXPECT_EQ(ScriptRuns, 0);
  StepTransition();
  EXPECT_EQ(CurrentTransition, kRecAnimeWait);
  Rec(kRecCharacterSlot1).State = 0x60000;
  StepTransition();
  EXPECT_EQ(CurrentTransition, 0);
  EXPECT_EQ(ScriptRuns, 1);
}

TEST_F(ScrCharacters, NamePlate) {
  // Plate: 256 x 32 of blue at full alpha; name 1: its upper half red at full alpha (rows
  // stored bottom-up).
  auto pixels = [](uint8_t b, uint8_t g, uint8_t r, uint8_t a, int count) {
    std::string s;
    while (count > 0) {
      const int n = std::min(count, 65536);
      s += char(0x01);
      s += std::string{char(b), char(g), char(r), char(a)};
      s += char((n - 1) >> 8);
      s += char((n - 1) & 0xff);
      s += std::string(7 * 4, '\0');  // the other runs of the group: filled only when needed
      count -= n;
    }
    return s;
  };
  const std::string plate = pixels(200, 0, 0, 255, 256 * 32);
  const std::string name = pixels(0, 0, 0, 0, 256 * 16) + pixels(0, 0, 190, 255, 256 * 16);
  std::string index;
  const size_t offsets[] = {48, 48 + plate.size(), 48 + plate.size() + name.size()};
  for (size_t o : offsets) {
    char d[9];
    std::snprintf(d, sizeof d, "%08zx", o);
    index += std::string(8, ' ') + d;
  }
  WriteTextFile(dir_ / "name.odn", index + plate + name);
  EXPECT_EQ(Cmd_SetNameSystem(Args({1, 0, 0, 0, 0}, "name.odn")), CommandDone);
  const NameWindowSettingsRecord& n = NameWindowSettings;
  EXPECT_EQ(n.PlateWidth, 256);
  EXPECT_EQ(n.PlateHeight, 32);
  EXPECT_EQ(n.PlateY, 435);
  SetNameImage(1, 0, 0);
  Rec(kRecNamePlate).Id = 1;
  Rec(kRecNamePlate).Level = 255;
  std::memset(FrameBuffer, 0, SceneFixture::FrameBytes());
  DrawNameWindow(FrameBuffer, 255);
  // 31 rows at 435 to 465: the pictures' top row is left out.
  EXPECT_EQ(SceneFixture::Pixel(FrameBuffer, 0, 434, 0), 0);
  EXPECT_NE(SceneFixture::Pixel(FrameBuffer, 0, 435, 2), 0);
  EXPECT_NE(SceneFixture::Pixel(FrameBuffer, 255, 449, 2), 0);
  EXPECT_EQ(SceneFixture::Pixel(FrameBuffer, 255, 450, 2), 0);
  EXPECT_NE(SceneFixture::Pixel(FrameBuffer, 255, 465, 0), 0);
  EXPECT_EQ(SceneFixture::Pixel(FrameBuffer, 0, 466, 0), 0);
  EXPECT_EQ(SceneFixture::Pixel(FrameBuffer, 256, 440, 0), 0);
  // History: a record without a name shows no plate.
  std::memset(FrameBuffer, 0, SceneFixture::FrameBytes());
  GameMode = kModeHistory;
  HistoryCursor = 3;
  DrawNameWindow(FrameBuffer, 255);
  EXPECT_EQ(SceneFixture::Pixel(FrameBuffer, 0, 440, 0), 0);
  // A name too long for its field and sizes past 4096 are refused; a missing archive is fatal.
  EXPECT_EQ(Cmd_SetNameSystem(Args({1, 0, 0, 0, 0}, std::string(64, 'n').c_str())), CommandDone);
  EXPECT_STREQ(n.ArchiveName, "name.odn");
  Cmd_SetNameSystem(Args({1, 4097, 0, 0, 0}, "name.odn"));
  EXPECT_EQ(n.PlateColor, nullptr);
  EXPECT_TRUE(TakeRecordedMessageBoxes().empty());
  Cmd_SetNameSystem(Args({1, 0, 0, 0, 0}, "none.odn"));
  const auto boxes = TakeRecordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "エラーコード[0x28569509]");
  EXPECT_EQ(QuitRequested, 1);
}

TEST_F(ScrCharacters, SetCharaExRunsTheNextStatementsAndNestedRunsAddToIt) {
  // A nested SetCharaEx adds its count: the run of 2 takes the nested run's 2 more, then
  // stops; the statement after waits for the next call.
  const std::string story =
      "%SetCharaEx(2);%AddCount(2,1);%SetCharaEx(2);%AddCount(2,1);%AddCount(2,1);%AddCount(2,1);"
      "%SetCharaEx(100);%AddCount(2,1);";
  const std::string s = UnmaskedTextArchive({story}), a = UnmaskedTextArchive({""});
  InstallScriptSets(s.data(), s.size(), a.data(), a.size());
  ExecuteScriptCommand();
  EXPECT_EQ(CountTable[2], 3);
  ExecuteScriptCommand();
  EXPECT_EQ(CountTable[2], 4);
  // A run longer than the set stops at its end.
  ExecuteScriptCommand();
  EXPECT_EQ(CountTable[2], 5);
  ReleaseScriptSets();
}

TEST_F(ScrCharacters, BadArchivesAndNames) {
  // An entry longer than ArchiveReadBuffer is read up to the buffer's end; the rest of
  // the picture stays zero.
  const size_t groups = ArchiveReadBufferSize() / 33 + 1000;
  std::string entry;
  entry.reserve(groups * 33);
  for (size_t g = 0; g < groups; ++g) entry += std::string(1, '\0') + std::string(32, char(0x40));
  char index[49];
  std::snprintf(index, sizeof index, "        %08x        %08zx", 32u, size_t(32) + entry.size());
  WriteTextFile(dir_ / "long.odn", std::string(index, 32) + entry);
  const int w = 1024, h = int((groups * 8) / 1024);
  std::vector<uint8_t> colour(size_t(w) * h * 3, 0xAA), alpha(colour.size(), 0xAA);
  EXPECT_TRUE(ReadRleArchiveEntry("long.odn", 0, colour.data(), alpha.data(), w, h, kMissingNameArchiveCode));
  const size_t fitted = ArchiveReadBufferSize() / 33 * 8;
  EXPECT_EQ(colour[0], 0x40);
  EXPECT_EQ(colour[(fitted - 1) * 3], 0x40);
  EXPECT_EQ(colour[(fitted + 8) * 3], 0);
  EXPECT_EQ(alpha.back(), 0);
  EXPECT_TRUE(TakeRecordedMessageBoxes().empty());
  // A name that leaves the game folder is not opened: the archive is missing.
  WriteTextFile(dir_ / "inside.odn", std::string(index, 32));
  EXPECT_FALSE(ReadRleArchiveEntry("../inside.odn", 0, colour.data(), alpha.data(), 8, 1, kMissingNameArchiveCode));
  EXPECT_EQ(TakeRecordedMessageBoxes().size(), 1u);
}

}  // namespace
