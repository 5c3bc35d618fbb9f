// The script's sound commands and their skip handling.
#include <gtest/gtest.h>

#include "core/game_state.h"
#include "core/settings.h"
#include "media/background_sounds.h"
#include "scene/message_sound.h"
#include "scene/message_text.h"
#include "media/sound_device.h"
#include "media/sound_dispatcher.h"
#include "platform/clock.h"
#include "platform/system.h"
#include "platform/window.h"
#include "script/executor.h"
#include "script/script_position.h"
#include "script/sound_commands.h"
#include "script/variables.h"
#include "tests/media/sound_fixture.h"

namespace {
// Calls the script's sound commands directly and checks which sounds start, what is noted for the
// current page in MessageHistory[0], and when skipping keeps them silent. A started sound shows in
// the music, voice and effect buffers, or for effects in a rotation index that has moved on. The
// skip rules read global flags, the Ctrl key, the focus and the read marks, so the tests put these
// back as they go; a flag left set would silence the steps after it.
class SndCommands : public SoundFixture {
 protected:
  void MarkCurrentMessageRead(bool read) {
    // The marks lie in one flat table with a block per script, so ScriptNumber and MessageIndex
    // must be set before this is called.
    ReadMarkTable[ScriptNumber * kReadMarksPerScript + MessageIndex] = read ? 1 : 0;
  }
};
}  // namespace

TEST_F(SndCommands, SetBGMPlaysOnlyANewNumber) {
  EXPECT_EQ(SetBGM(1), 0);
  ASSERT_TRUE(BgmBuffer);
  const SoundBuffer* b = BgmBuffer.get();
  // The number already playing returns 1 and keeps the same buffer, so the music does not start
  // over.
  EXPECT_EQ(SetBGM(1), 1);
  EXPECT_EQ(BgmBuffer.get(), b);
  // New music must clear a fade in progress, including the flag for a stop on the next turn, or it
  // would be faded out itself.
  SoundSettings.BgmFadeState = kBgmFading | kBgmStopNextTurn;
  EXPECT_EQ(SetBGM(2), 0);
  EXPECT_NE(BgmBuffer.get(), b);
  EXPECT_EQ(CurrentBgmNo, 2);
  EXPECT_EQ(SoundSettings.BgmFadeState, 0);
}

TEST_F(SndCommands, StopBGMFadesOrStopsAtOnce) {
  EXPECT_EQ(StopBGM(1), 1);  // no music: nothing
  EXPECT_EQ(SoundSettings.BgmFadeState, 0);
  SetBGM(1);
  EXPECT_EQ(StopBGM(1), 1);
  EXPECT_EQ(SoundSettings.BgmFadeState, kBgmFading);
  EXPECT_EQ(SoundSettings.BgmFadeDuration, 3500);
  // The number is cleared as soon as the fade begins while the buffer plays on. That is why
  // SetBGM(1) below starts music 1 again instead of taking it as already playing.
  EXPECT_EQ(CurrentBgmNo, 0);
  ASSERT_TRUE(BgmBuffer);
  SetBGM(1);
  StopBGM(2);
  EXPECT_EQ(SoundSettings.BgmFadeDuration, 2500);
  SetBGM(2);
  StopBGM(0);
  EXPECT_FALSE(BgmBuffer);
  EXPECT_EQ(SoundSettings.BgmFadeState, 0);
  SetBGM(1);
  // With Ctrl held mode 1 does not fade: the buffer is gone at once and no fade state is left.
  HoldCtrl(true);
  StopBGM(1);
  HoldCtrl(false);
  EXPECT_FALSE(BgmBuffer);
  EXPECT_EQ(SoundSettings.BgmFadeState, 0);
  // A mode that keeps a fade time never set: at once.
  SoundSettings.BgmFadeDuration = 0;
  SetBGM(2);
  // Mode 7 brings no duration of its own, so the 0 set above applies and there is nothing to fade
  // over.
  StopBGM(7);
  EXPECT_FALSE(BgmBuffer);
}

TEST_F(SndCommands, SetSEAndItsSkipRules) {
  // The first four fields are the state to set up; plays says whether the effect should start.
  struct Case {
    uint8_t skip, forbidden, random;
    bool ctrl;
    bool plays;
  } cases[] = {
      {0, 0, 0, false, true},
      {1, 0, 0, false, false},  // skip mode
      {0, 0, 0, true, false},   // Ctrl held in front
      {0, 1, 0, true, true},    // ... after System_Skip(0)
      {0, 0, 1, false, false},  // random-effect mode
  };
  for (const auto& c : cases) {
    StopSE();
    SkipFlag = c.skip;
    SkipForbidden = c.forbidden;
    HoldCtrl(c.ctrl);
    RandomSeList.Mode = c.random;
    // Taken before the call because the page must note the index from before the request, whether
    // or not the effect plays.
    const int32_t rotation = GetSeRotationIndex();
    EXPECT_EQ(SetSE(2, 0), 1);
    HoldCtrl(false);
    EXPECT_EQ(MessageHistory[0].SoundEffect, 2);
    EXPECT_EQ(MessageHistory[0].EffectRotation, rotation);
    // A moved index is the sign that the effect was started.
    EXPECT_EQ(GetSeRotationIndex() != rotation, c.plays);
  }
  SkipFlag = 0;
  SkipForbidden = 0;
  RandomSeList.Mode = 0;
  // A repeat count plays the repeated effect; a negative one plays it once.
  SetSE(1, 2);
  ASSERT_TRUE(MainSeBuffer);
  // The repeats are put into one buffer: 2 x 26460 bytes. The count of -3 below gives a single
  // length.
  EXPECT_EQ(MainSeBuffer->Size(), 26460u * 2);
  SetSE(1, -3);
  EXPECT_EQ(MainSeBuffer->Size(), 26460u);
  EXPECT_TRUE(TakeRecordedMessageBoxes().empty());
  StopSE();
  EXPECT_FALSE(MainSeBuffer);
}

TEST_F(SndCommands, SetRandSEPlaysOneAtOnce) {
  const int32_t numbers[8] = {1, 2, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(SetRandSE(2, 10, numbers), 0);
  EXPECT_EQ(RandomSeList.Count, 2);
  EXPECT_EQ(RandomSeList.Interval, 10);
  EXPECT_EQ(RandomSeList.Mode, 0);
  EXPECT_EQ(GetSeRotationIndex(), 1);
  // The pick is random, so either of the two listed numbers is right.
  EXPECT_TRUE(MessageHistory[0].SoundEffect == 1 || MessageHistory[0].SoundEffect == 2);
  EXPECT_EQ(MessageHistory[0].EffectRotation, 1);  // read after the request
  EXPECT_EQ(SetRandSE(0, 10, numbers), 0);  // nothing to pick
  // With a count of 0 nothing is requested and the index stays at 1.
  EXPECT_EQ(GetSeRotationIndex(), 1);
}

TEST_F(SndCommands, SetCVAndTheFastForwardRule) {
  ScriptNumber = 3;
  MessageIndex = 4;
  CurrentBgmNo = 1;  // music set: no music request
  EXPECT_EQ(SetCV(7, 1, 2), 1);
  EXPECT_EQ(MessageHistory[0].VoiceNumber, 7);
  EXPECT_EQ(MessageHistory[0].VoiceChannel, 1);
  EXPECT_EQ(MessageHistory[0].VoiceArgument, 2);
  ASSERT_TRUE(VoiceBuffer);  // code 3, entry 7
  EXPECT_EQ(VoiceBufferOrigin.Kind, 1);
  EXPECT_EQ(VoiceBufferOrigin.File, 1);
  EXPECT_EQ(VoiceBufferOrigin.Entry, 7);
  // The third argument sets the side: 2 is right here, and 1 is left in the SetCVEx test.
  EXPECT_EQ(VoiceBuffer->GetPan(), kPanRight);
  StopCV();
  EXPECT_FALSE(VoiceBuffer);
  // Ctrl held: only at an unread message with read-only skipping on.
  HoldCtrl(true);
  SkipReadOnly = 1;
  MarkCurrentMessageRead(true);
  // Read message, read-only skipping and Ctrl: silent. The same call plays once the message is
  // marked unread.
  SetCV(7, 1, 0);
  EXPECT_FALSE(VoiceBuffer);
  MarkCurrentMessageRead(false);
  SetCV(7, 1, 0);
  EXPECT_TRUE(VoiceBuffer);
  StopCV();
  // In game mode 1 the unread message no longer helps, and the voice stays silent.
  GameMode = 1;
  SetCV(7, 1, 0);
  EXPECT_FALSE(VoiceBuffer);
  GameMode = 0;
  HoldCtrl(false);
  SkipReadOnly = 0;
  // Skip mode silences the voice without Ctrl and with read-only skipping off.
  SkipFlag = 1;
  SetCV(7, 1, 0);
  EXPECT_FALSE(VoiceBuffer);
  SkipFlag = 0;
  // No music set: music entry 0 is requested first.
  CurrentBgmNo = 0;
  SetCV(1, 0, 0);
  EXPECT_TRUE(BgmBuffer);
  EXPECT_TRUE(VoiceBuffer);
  SetCV(1, -1, 0);  // a negative channel is refused
  EXPECT_TRUE(TakeRecordedMessageBoxes().empty());
}

TEST_F(SndCommands, SetCVExHonoursSkipForbidden) {
  EXPECT_EQ(SetCVEx(2, 3, 1), 0);
  ASSERT_TRUE(VoiceBuffer);
  EXPECT_EQ(VoiceBufferOrigin.Kind, 3);
  EXPECT_EQ(VoiceBuffer->GetPan(), kPanLeft);
  EXPECT_EQ(MessageHistory[0].VoiceChannel, 3);
  StopCV();
  SkipFlag = 1;
  // In skip mode the result is 1 and no voice starts; a played voice returned 0 above.
  EXPECT_EQ(SetCVEx(2, 3, 0), 1);
  EXPECT_FALSE(VoiceBuffer);
  SkipFlag = 0;
  HoldCtrl(true);
  // Entry 0 belongs to script 0, message 0, the position set on the next line, so the current
  // message counts as read.
  ReadMarkTable[0] = 1;
  ScriptNumber = MessageIndex = 0;
  SetCVEx(3, 3, 0);
  EXPECT_FALSE(VoiceBuffer);
  SkipForbidden = 1;
  SetCVEx(3, 3, 0);
  EXPECT_TRUE(VoiceBuffer);
  SkipForbidden = 0;
  // Stopped and with SkipForbidden back at 0, so the next voice can only be due to the missing
  // focus.
  StopCV();
  SetFocusOverride(0);  // Ctrl held while another window is in front
  SetCVEx(4, 3, 0);
  EXPECT_TRUE(VoiceBuffer);
  HoldCtrl(false);
}

TEST_F(SndCommands, SetCVRandamPicksAValidCandidate) {
  std::fill(std::begin(FlagTable), std::end(FlagTable), uint8_t(0));
  FlagTable[22] = 1;
  // Filter 1 looks at flags 20 to 23. Only 22 is set, so the pick is offset 2 for every random
  // value.
  for (int r : {0, 5000, 16000, 32767}) EXPECT_EQ(PickRandomVoice(1, 20, 4, r), 2) << r;
  EXPECT_EQ(PickRandomVoice(0, 0, 4, 0), 0);
  EXPECT_EQ(PickRandomVoice(0, 0, 4, 32767), 0);  // r = count wraps to the first
  // With no filter all four are candidates, and the middle of the range, 16384, falls on the
  // third, offset 2.
  EXPECT_EQ(PickRandomVoice(0, 0, 4, 16384), 2);
  FlagTable[22] = 0;
  EXPECT_EQ(PickRandomVoice(1, 20, 4, 0), -1);
  EXPECT_EQ(PickRandomVoice(0, 0, 0, 0), -1);
  // Filter 3 takes its candidates from OmakeTable[1]: entry 7 is 5 + 2, so the pick is 2.
  OmakeTable[1][7] = 1;
  EXPECT_EQ(PickRandomVoice(3, 5, 4, 0), 2);
  OmakeTable[1][7] = 0;
  EXPECT_EQ(PickRandomVoice(9, 5, 4, 0), -1);     // no such bank
  EXPECT_EQ(PickRandomVoice(1, 98, 10, 0), -1);   // flags past the table are not candidates
  // Played as character 3's voice first + pick.
  FlagTable[22] = 1;
  // The pick is 2 again, and the voice played is entry 1 + 2 = 3.
  EXPECT_EQ(SetCVRandam(1, 1, 20, 4, 3), 0);
  ASSERT_TRUE(VoiceBuffer);
  EXPECT_EQ(VoiceBufferOrigin.Kind, 3);
  EXPECT_EQ(VoiceBufferOrigin.File, 3);
  EXPECT_EQ(VoiceBufferOrigin.Entry, 3);
  FlagTable[22] = 0;
}

TEST_F(SndCommands, BackgroundSoundSlotsAndSystemEffects) {
  EXPECT_EQ(LoadBGSE(7, 2), 0);
  // The sound number goes to the slot named second; slot 2 is used throughout so that number and
  // slot cannot be mixed up.
  EXPECT_EQ(BackgroundSoundSlots.BgseEntry[2], 7);
  SetBGSE(2);
  EXPECT_EQ(BackgroundSoundSlots.BgsePlaying[2], 1);
  StopBGSE(2);
  EXPECT_EQ(BackgroundSoundSlots.BgsePlaying[2], 0);
  LoadBGCV(4, 2, "snd\\bgcv.odn");
  EXPECT_EQ(BackgroundSoundSlots.BgcvEntry[2], 4);
  EXPECT_STREQ(BackgroundSoundSlots.BgcvFile[2], "snd\\bgcv.odn");
  LoadBGCV(4, 1, std::string(400, 'n'));
  // The file name is cut to 254 characters.
  EXPECT_EQ(std::string(BackgroundSoundSlots.BgcvFile[1]).size(), 254u);
  SetBGCV(2);
  EXPECT_EQ(BackgroundSoundSlots.BgcvPlaying[2], 1);
  StopBGCV(2);
  // Stopping a background voice also empties its slot, so it has to be loaded again before it can
  // play.
  EXPECT_EQ(BackgroundSoundSlots.BgcvEntry[2], 0);
  EXPECT_EQ(BackgroundSoundSlots.BgcvPlaying[2], 0);
  // Slot 0 and slot 4 are the two ends of the range, which shows that the stop-all commands reach
  // both.
  SetBGSE(0);
  SetBGCV(4);
  StopBGSEAll();
  StopBGCVAll();
  EXPECT_EQ(BackgroundSoundSlots.BgsePlaying[0], 0);
  EXPECT_EQ(BackgroundSoundSlots.BgcvPlaying[4], 0);
  // Slots outside 0..4 do nothing.
  EXPECT_EQ(LoadBGSE(3, 5), 0);
  EXPECT_EQ(SetBGCV(-1), 0);
  // DebugBGSound takes its value from CountTable[0] and sets both the effect and the voice level
  // to it.
  CountTable[0] = 9;
  DebugBGSound();
  EXPECT_EQ(BgsSettings.EffectLevel, 9);
  EXPECT_EQ(BgsSettings.VoiceLevel, 9);
  CountTable[0] = 0;
  EXPECT_EQ(SetSystemSE(1, 2, 3), 0);
  // The first and third buffers have different sizes, so effects loaded into the wrong place would
  // show.
  EXPECT_EQ(SystemSeBuffers[0]->Size(), 26476u);
  EXPECT_EQ(SystemSeBuffers[2]->Size(), 308716u);
}
