// A save is never lost or half-written: a child that saves over a slot again and again is
// killed at random moments, and every time the slot holds one of its two saves, whole.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "input/save_files.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/local_date.h"
#include "script/script_store.h"
#include "state/script_state.h"
#include "tests/engine_reset.h"
#include "tests/test_util.h"

namespace {
TEST(SaveCrash, AKilledSaveLeavesTheOldOrTheNewSlotWhole) {
  TempDir game;
  const std::string cwd = GetWorkingFolder();
  ASSERT_TRUE(SetWorkingFolder(game.path()));
  ASSERT_TRUE(MakeDirectory("data"));
  ResetEngineForTest();
  const std::string story = UnmaskedTextArchive({"%Wait(1);"});
  InstallScriptSets(story.data(), story.size(), story.data(), story.size());
  UseVirtualClock(true);
  const LocalDate date{2026, 1, 4, 1, 12, 0, 0, 0};
  SetFixedLocalDate(&date);
  // The two saves the child alternates between.
  std::vector<uint8_t> saves[2];
  for (int k = 0; k < 2; ++k) {
    FlagTable[0] = uint8_t(k);
    CountTable[0] = uint8_t(10 + k);
    ASSERT_TRUE(SaveGameToSlot(1));
    ASSERT_TRUE(ReadWholeFile(SlotFileName(1), &saves[k]));
    ASSERT_EQ(saves[k].size(), 160830u);
  }
  ASSERT_NE(saves[0], saves[1]);
  std::srand(12345);
  for (int run = 0; run < 40; ++run) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int k = 0;; k ^= 1) {
        FlagTable[0] = uint8_t(k);
        CountTable[0] = uint8_t(10 + k);
        SaveGameToSlot(1);
      }
    }
    usleep(useconds_t(std::rand() % 20000));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    std::vector<uint8_t> now;
    ASSERT_TRUE(ReadWholeFile(SlotFileName(1), &now)) << run;
    EXPECT_TRUE(now == saves[0] || now == saves[1]) << "run " << run << ": " << now.size() << " bytes";
    EXPECT_TRUE(CheckSlotFile(1)) << run;
  }
  SetFixedLocalDate(nullptr);
  UseVirtualClock(false);
  ReleaseScriptSets();
  ResetEngineForTest();
  SetWorkingFolder(cwd);
}
}  // namespace
