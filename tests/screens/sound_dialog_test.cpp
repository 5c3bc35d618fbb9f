// The sound dialog's rules on its copy of the settings: what a check box and a slider
// change and apply at once, what OK and Cancel leave, and its texts.
#include <gtest/gtest.h>

#include <cstring>

#include "core/game_state.h"
#include "media/file_movie.h"
#include "media/sound_device.h"
#include "media/sound_dispatcher.h"
#include "screens/sound_dialogs.h"
#include "state/display.h"
#include "state/message.h"
#include "state/system_info.h"
#include "tests/media/sound_fixture.h"

namespace {
// Sends messages straight to the sound dialog's procedures and reads the outcome from the live
// settings, the dialog state and the volumes of three playing buffers. The dialog edits a copy of
// SoundSettings: Toggle and Slide change the copy and may set a buffer at once, Ok writes the copy
// back, and Cancel drops it and restores the volumes. A test therefore opens the dialog, 106 with
// two voices or 109 with three, before it sends messages. Further tests route window events to the
// open dialog and check bounded text formatting and character codes.
class SoundDialog : public SoundFixture {
 protected:
  void SetUp() override {
    SoundFixture::SetUp();
    // The three kinds start at different levels (10, 12 and 14), so a Cancel that restored a
    // buffer from another kind's level would show.
    SoundSettings.MusicLevel = 10;
    SoundSettings.EffectLevel = 12;
    SoundSettings.VoiceLevel[0] = SoundSettings.VoiceLevel[1] = SoundSettings.VoiceLevel[2] = 14;
    ASSERT_TRUE(PlaySoundByCode(kSoundMusic, 1));
    ASSERT_TRUE(PlaySoundByCode(6, 2));   // the main effect
    ASSERT_TRUE(PlaySoundByCode(10, 2));  // a numbered voice
    // Music(), Effect() and Voice() dereference these pointers without a check, so a sound that
    // failed to start has to stop the test here.
    ASSERT_TRUE(BgmBuffer && MainSeBuffer && VoiceBuffer);
    WaitSoundDecoding();
    // Slot 1 becomes the slot of the current message, so sliding row kSoundRowVoice + 1 moves
    // VoiceBuffer while row kSoundRowVoice + 0 leaves it alone.
    MessageHistory[0].VoiceChannel = 1;
    // Copies all 3 x 49 bytes, so the zeros behind each one-letter name also replace whatever the
    // global table held.
    std::memcpy(VoiceChannelNames, names_, sizeof names_);
  }
  void TearDown() override {
    // The names are global and would otherwise show up in the dialog texts of later tests.
    std::memset(VoiceChannelNames, 0, sizeof VoiceChannelNames);
    SoundFixture::TearDown();
  }
  static int32_t Music() { return BgmBuffer->GetVolume(); }
  static int32_t Effect() { return MainSeBuffer->GetVolume(); }
  static int32_t Voice() { return VoiceBuffer->GetVolume(); }
  char names_[3][49] = {"A", "B", "C"};
};

using Proc = void (*)(SoundDialogMessage, int, int);
// A volume no rule sets: the buffer was left alone.
constexpr int32_t kSame = -7777;

TEST_F(SoundDialog, LiveRulesOfTheCheckBoxesAndSliders) {
  struct Case {
    const char* what;
    int dialog;
    // Runs after the flags are reset and before the snapshot, so its change belongs to the live
    // settings that the dialog copies on opening.
    void (*setup)();
    SoundDialogMessage message;
    int row, level;
    int32_t music, effect, voice;  // volumes after
  };
  // Level 20 is full volume, 0. Music level 5 is 15 steps below it and gives -2250, or 150 a step;
  // voice level 4 is 16 steps below and gives -1600, or 100 a step. Level 35 ends at 0 because it
  // is cut to 20 first.
  const Case cases[] = {
      {"music off", 109, nullptr, SoundDialogMessage::Toggle, kSoundRowMusic, 0, kVolumeOff, kSame, kSame},
      {"effects off applies nothing", 109, nullptr, SoundDialogMessage::Toggle, kSoundRowEffects, 0, kSame, kSame, kSame},
      {"music slider", 109, nullptr, SoundDialogMessage::Slide, kSoundRowMusic, 5, -2250, kSame, kSame},
      {"music slider while fading (three voices)", 109, [] { SoundSettings.BgmFadeState = 1; },
       SoundDialogMessage::Slide, kSoundRowMusic, 5, -2250, kSame, kSame},
      {"music slider while fading (two voices)", 106, [] { SoundSettings.BgmFadeState = 1; },
       SoundDialogMessage::Slide, kSoundRowMusic, 5, kSame, kSame, kSame},
      {"music slider, music off", 109, [] { SoundSettings.MusicOn = 0; }, SoundDialogMessage::Slide,
       kSoundRowMusic, 5, kSame, kSame, kSame},
      {"effect slider", 109, nullptr, SoundDialogMessage::Slide, kSoundRowEffects, 20, kSame, 0, kSame},
      {"voice slider of the message's slot", 109, nullptr, SoundDialogMessage::Slide, kSoundRowVoice + 1, 4, kSame,
       kSame, -1600},
      {"voice slider of another slot", 109, nullptr, SoundDialogMessage::Slide, kSoundRowVoice + 0, 4, kSame, kSame, kSame},
      {"third voice row of the two-voice dialog", 106, nullptr, SoundDialogMessage::Slide, kSoundRowVoice + 2, 4,
       kSame, kSame, kSame},
      {"level above 20 is clamped", 109, nullptr, SoundDialogMessage::Slide, kSoundRowMusic, 35, 0, kSame, kSame},
  };
  for (const Case& c : cases) {
    // The Ok that ends each case writes its copy back; "music off", for one, leaves MusicOn at 0.
    // The flags are therefore set again before every case, while the levels may carry over because
    // no expected volume depends on them.
    SoundSettings.MusicOn = SoundSettings.EffectsOn = 1;
    SoundSettings.BgmFadeState = 0;
    if (c.setup) c.setup();
    // The marker volumes go in before the dialog opens, so a volume written by the opening itself
    // would be noticed as well as one written by the message.
    BgmBuffer->SetVolume(kSame);
    MainSeBuffer->SetVolume(kSame);
    VoiceBuffer->SetVolume(kSame);
    const SoundSettingsRecord before = SoundSettings;
    RunSoundSettingsDialog(c.dialog);
    // The procedure has to match the dialog number: the fading case gives -2250 with three voices
    // but leaves the music alone with two.
    const Proc proc = c.dialog == 106 ? SoundDlgProcTwoVoices : SoundDlgProcThreeVoices;
    proc(c.message, c.row, c.level);
    EXPECT_EQ(Music(), c.music) << c.what;
    EXPECT_EQ(Effect(), c.effect) << c.what;
    EXPECT_EQ(Voice(), c.voice) << c.what;
    // The live settings wait for OK.
    EXPECT_EQ(std::memcmp(&SoundSettings, &before, sizeof before), 0) << c.what;
    // Closes the dialog, so the next case opens it on a fresh copy.
    proc(SoundDialogMessage::Ok, 0, 0);
    EXPECT_FALSE(IsSoundDialogOpen());
    EXPECT_EQ(SoundDialogState.Closed, 1);
  }
}

TEST_F(SoundDialog, OkKeepsTheCopyAndCancelPutsEveryLevelBack) {
  RunSoundSettingsDialog(109);
  SoundDlgProcThreeVoices(SoundDialogMessage::Slide, kSoundRowMusic, 5);
  SoundDlgProcThreeVoices(SoundDialogMessage::Slide, kSoundRowEffects, 3);
  // Row kSoundRowVoice + 1 is the message's slot, so this slide really moves VoiceBuffer and
  // Cancel has a volume to put back.
  SoundDlgProcThreeVoices(SoundDialogMessage::Slide, kSoundRowVoice + 1, 2);
  SoundDlgProcThreeVoices(SoundDialogMessage::Toggle, kSoundRowVoice + 2, 0);
  SoundDlgProcThreeVoices(SoundDialogMessage::Cancel, 0, 0);
  EXPECT_EQ(SoundSettings.MusicLevel, 10);
  EXPECT_EQ(SoundSettings.VoiceOn[2], 1);
  EXPECT_EQ(Music(), MusicVolumeOf(10));
  EXPECT_EQ(Effect(), EffectVolumeOf(12));
  EXPECT_EQ(Voice(), VoiceVolumeOf(14));

  RunSoundSettingsDialog(109);
  SoundDlgProcThreeVoices(SoundDialogMessage::Slide, kSoundRowMusic, 5);
  SoundDlgProcThreeVoices(SoundDialogMessage::Toggle, kSoundRowVoice + 2, 0);
  SoundDlgProcThreeVoices(SoundDialogMessage::Ok, 0, 0);
  EXPECT_EQ(SoundSettings.MusicLevel, 5);
  EXPECT_EQ(SoundSettings.VoiceOn[2], 0);
  // Ok leaves the volume where the slide put it; level 5 is now also the live level that the last
  // part of this test starts from.
  EXPECT_EQ(Music(), MusicVolumeOf(5));

  // Cancel with the music off keeps it silent.
  SoundSettings.MusicOn = 0;
  RunSoundSettingsDialog(106);
  SoundDlgProcTwoVoices(SoundDialogMessage::Toggle, kSoundRowMusic, 0);
  // Toggling turns the music on in the copy, so the buffer becomes audible at level 5 although the
  // live MusicOn is still 0.
  EXPECT_EQ(Music(), MusicVolumeOf(5));
  SoundDlgProcTwoVoices(SoundDialogMessage::Cancel, 0, 0);
  EXPECT_EQ(Music(), kVolumeOff);
  EXPECT_EQ(SoundSettings.MusicOn, 0);
}

TEST_F(SoundDialog, CheckBoxTexts) {
  struct Case {
    int dialog, row;
    bool toggle;
    const char* text;
  };
  // With three voices a voice row shows its name and its state. With two voices it shows the bare
  // name, toggled or not, while the music row keeps ON or OFF.
  const Case cases[] = {
      {109, kSoundRowMusic, false, "BGM ON"},       {109, kSoundRowMusic, true, "BGM OFF"},
      {109, kSoundRowEffects, false, "SE ON"},      {109, kSoundRowEffects, true, "SE OFF"},
      {109, kSoundRowVoice + 2, false, "C ON"},     {109, kSoundRowVoice + 1, true, "B OFF"},
      {106, kSoundRowVoice + 0, false, "A"},        {106, kSoundRowVoice + 1, true, "B"},
      {106, kSoundRowMusic, true, "BGM OFF"},
  };
  for (const Case& c : cases) {
    SoundSettings.MusicOn = SoundSettings.EffectsOn = 1;
    for (uint8_t& on : SoundSettings.VoiceOn) on = 1;
    RunSoundSettingsDialog(c.dialog);
    if (c.toggle) {
      const Proc proc = c.dialog == 106 ? SoundDlgProcTwoVoices : SoundDlgProcThreeVoices;
      // No Ok follows, so a text that turns to OFF was built from the dialog's copy and not from
      // the live settings.
      proc(SoundDialogMessage::Toggle, c.row, 0);
    }
    char text[256];
    SoundDialogCheckText(c.row, text);
    EXPECT_STREQ(text, c.text) << c.dialog << " row " << c.row;
    SoundDlgProcThreeVoices(SoundDialogMessage::Cancel, 0, 0);
  }
  RunSoundSettingsDialog(109);
  // Music and effects take two rows and the voices the rest: 2 + 3 here, 2 + 2 for dialog 106.
  EXPECT_EQ(SoundDialogRows(), 5);
  RunSoundSettingsDialog(106);
  EXPECT_EQ(SoundDialogRows(), 4);
}

TEST(SoundDialogText, FormatString256StaysInItsBuffer) {
  char buffer[300];
  // The fill makes a write past the 256 bytes visible: buffer[256] must still be 'x' after the
  // long name.
  std::memset(buffer, 'x', sizeof buffer);
  const std::string long_name(400, 'n');
  // The full text would be 403 characters. 255 are kept with the terminator behind them, and the
  // return value is the stored length, not the 403 that were wanted.
  EXPECT_EQ(FormatString256(buffer, "%s ON", long_name.c_str()), 255);
  EXPECT_EQ(std::strlen(buffer), 255u);
  EXPECT_EQ(buffer[256], 'x');
  EXPECT_EQ(FormatString256(buffer, "%s OFF", "voice"), 9);
  EXPECT_STREQ(buffer, "voice OFF");
}
}  // namespace

#include "core/shell/window_events.h"
#include "core/ui_text.h"

namespace {
// Modal: a close request waits, Esc is Cancel and Enter is OK.
TEST_F(SoundDialog, TheWindowGivesItsEventsToTheDialogAlone) {
  RunSoundSettingsDialog(109);
  // Moves the copy to 3 while the live level stays 10, so the level afterwards tells whether a key
  // acted as Cancel or as Ok.
  SoundDlgProcThreeVoices(SoundDialogMessage::Slide, kSoundRowMusic, 3);
  PlatformEvent ev{};
  ev.type = EventType::Close;
  MainWindowProc(ev);
  EXPECT_TRUE(IsSoundDialogOpen());
  EXPECT_EQ(QuitRequested, 0);
  ev.type = EventType::KeyDown;
  ev.key = Key::Escape;
  MainWindowProc(ev);
  EXPECT_FALSE(IsSoundDialogOpen());
  EXPECT_EQ(SoundSettings.MusicLevel, 10);
  RunSoundSettingsDialog(109);
  SoundDlgProcThreeVoices(SoundDialogMessage::Slide, kSoundRowMusic, 3);
  // The event is still a KeyDown from the Escape step; only the key changes.
  ev.key = Key::Enter;
  MainWindowProc(ev);
  EXPECT_FALSE(IsSoundDialogOpen());
  EXPECT_EQ(SoundSettings.MusicLevel, 3);
  EXPECT_EQ(KeyUpLatch, 0) << "the key that closed it does not act in the game until released";
}

// Texts that do not convert draw replacement marks; ASCII is drawn in its full-width form.
TEST(UiText, CodesOfATitle) {
  struct Case {
    const char* text;
    std::vector<uint16_t> codes;
  };
  // 0x81a0 is the replacement mark. A lead byte with a bad trail byte uses up one byte only, so
  // "\x83\x0a" gives two marks and the B after it is still read. That literal is split because B
  // would otherwise count as a hex digit of the escape.
  const Case cases[] = {
      {"", {}},
      {"A1", {0x8260, 0x8250}},
      {"\x83\x54", {0x8354}},                      // a two-byte character
      {"\x83", {0x81a0}},                          // a lead byte at the end
      {"\x83\x0a" "B", {0x81a0, 0x81a0, 0x8261}},  // a trail byte out of range
      {"\x01", {0x81a0}},                          // a control byte
      {"\xb1", {0x81a0}},                          // a half-width katakana
  };
  for (const Case& c : cases) {
    std::vector<uint16_t> got;
    const char* p = c.text;
    // The end is passed along so that a lead byte in last place is not paired with what lies
    // behind the text.
    const char* end = p + std::strlen(p);
    while (p < end) got.push_back(NextUiCode(&p, end));
    EXPECT_EQ(got, c.codes) << c.text;
  }
}
}  // namespace
