// The option screen: its definition keywords, hover, clicks, drags and drawing.
#include "screens/option_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/display_modes.h"
#include "core/game_state.h"
#include "core/image_archive.h"
#include "core/picture_presenter.h"
#include "core/scene_lock.h"
#include "core/screen_buffers.h"
#include "input/system_commands.h"
#include "media/background_sounds.h"
#include "media/file_movie.h"
#include "media/sound_device.h"
#include "media/sound_dispatcher.h"
#include "media/sound_lines.h"
#include "platform/files.h"
#include "platform/system.h"
#include "platform/window.h"
#include "screens/backlog.h"
#include "screens/definition_reader.h"
#include "screens/screen_pieces.h"
#include "screens/window_color.h"
#include "state/display.h"
#include "state/input_state.h"
#include "state/message.h"
#include "state/modes.h"
#include "state/movie.h"
#include "state/parts.h"
#include "state/settings.h"
#include "state/sound_state.h"

namespace {

using Args = DefinitionArgs;
// T holds what the definition block laid out, plus a few live values such as the selected voice
// slot. S holds the hover, drag and highlight state that the pointer handlers leave for
// DrawOptionScreen.
OptionTablesRecord& T = OptionTables;
OptionScreenStateRecord& S = OptionScreenState;

constexpr DefinitionRules kOptionRules{"option screen", 16, MissingDefinition::Fatal, kMissingDefinitionCode};

// Every level set through the notches passes through here and lands in 0-20; a notch value of 25
// gives 20.
int32_t Level(int32_t v) { return std::clamp(v, 0, 20); }
// For areas and notches outside the main button table. Entries whose Flags carry a kind, such as
// 0x11, fail this test, so those are compared with 0 instead.
bool Enabled(const OptionButton& b) { return b.Flags == 1 || b.Flags == 2; }
bool VoiceSlotOk(int32_t s) { return s >= 0 && s < kVoiceSettingCount; }
// The unsigned compare turns a negative index into a huge one, so one test covers both ends.
// Callers drop the statement on null.
OptionButton* At(OptionButton* table, int count, int32_t k) { return uint32_t(k) < uint32_t(count) ? &table[k] : nullptr; }

void Rect(OptionButton& b, const int32_t* a) {
  b.X = a[0];
  b.Y = a[1];
  b.Width = a[2];
  b.Height = a[3];
}
void Hover(OptionButton& b, const int32_t* a) {
  b.HoverSourceX = a[4];
  b.HoverSourceY = a[5];
}
void On(OptionButton& b, const int32_t* a) {
  b.OnSourceX = a[6];
  b.OnSourceY = a[7];
}
// rect, hover, on and the flags: the switches and choices.
void Switch(int32_t index, const int32_t* a, int32_t flags, int32_t value = 0) {
  // An index outside the table drops the statement. Value carries extra data for some kinds: the
  // voice slot of a voice switch, or 0 and 1 for the two full-screen keywords.
  if (OptionButton* b = At(T.Buttons, kOptionButtonCount, index)) {
    Rect(*b, a);
    Hover(*b, a);
    On(*b, a);
    b->Flags = flags;
    b->Value = value;
  }
}
// rect and hover: the plain buttons.
void Plain(int32_t index, const int32_t* a, int32_t flags) {
  if (OptionButton* b = At(T.Buttons, kOptionButtonCount, index)) {
    Rect(*b, a);
    Hover(*b, a);
    b->Flags = flags;
  }
}
// Value is the level this notch stands for. Clicking or dragging over it sets that level, and
// NotchFilled compares it with the current one.
void Notch(OptionButton& b, const int32_t* a, int32_t flags) {
  Rect(b, a);
  Hover(b, a);
  b.Value = a[6];
  b.Flags = flags;
}
void Area(OptionButton& b, const int32_t* a) {
  Rect(b, a);
  Hover(b, a);
  b.Flags = 1;
}
// Unlike Area, the source point at a[4] and a[5] goes into the on-look fields, because these
// pieces are drawn with OnLook or at a slider's knob.
void Piece(OptionButton& b, const int32_t* a) {
  Rect(b, a);
  b.OnSourceX = a[4];
  b.OnSourceY = a[5];
  b.Flags = 1;
}
// The table index is the first argument here, not the last as in most keywords, so the record's
// own values start at a[1]. The whole record is replaced.
void PopUp(OptionButton* table, int count, const int32_t* a) {
  if (OptionButton* b = At(table, count, a[0])) {
    *b = {a[1], a[2], a[3], a[4], a[5], a[6], 0, 0, 1, 0};
  }
}
// 0 stands for "no such choice"; Choice then leaves the button table alone.
int32_t ChoiceFlags(const int32_t* flags, int count, int32_t n) { return uint32_t(n) < uint32_t(count) ? flags[n] : 0; }

bool MusicPlaying() { return CurrentBgmNo != 0; }

// The window colour's current copy and the sliders' Values.
uint8_t& ColourOf(WindowColorRecord& c, int k) {
  // Returns a reference so that callers can both read and write a channel. Index 0-2 is red, green
  // and blue; anything else is alpha.
  switch (k) {
    case 0: return c.R;
    case 1: return c.G;
    case 2: return c.B;
    default: return c.A;
  }
}
void SyncSliders() {
  for (int k = 0; k < 4; ++k) T.Buttons[kColourSliderFirst + k].Value = ColourOf(CurrentWindowColor, k);
}

void LoadParts(int entry) {
  if (PartsImage && PartsMask) LoadRgbaImage(entry, PartsImage, PartsMask, ScreenWidth, ScreenHeight);
}
// Takes the frame as it looks now as the screen's backdrop. The buffer is allocated on first use
// and kept until FreeOptionImages; if allocation fails, DrawOptionScreen skips the backdrop copy.
void SaveBackground() {
  if (!FrameBuffer) return;
  if (!OptionBackground) OptionBackground = static_cast<uint8_t*>(std::calloc(ScreenBufferSize(), 1));
  if (OptionBackground) std::memcpy(OptionBackground, FrameBuffer, ScreenBufferSize());
}

// The keywords.
void SetOptionState(const Args& s, DefinitionRun&) {
  // Both images go through the same parts buffers. The first is painted over the frame; the second
  // then replaces it and stays loaded as the source of the button looks. Loading the second any
  // earlier would paint the wrong picture into the backdrop.
  LoadParts(s.a[0]);
  {
    SceneLockGuard lock;
    if (FrameBuffer) {
      // When the screen was opened from this movie mode, the frame is first refilled from the
      // background buffer, so the first image is laid over that picture.
      if (OptionReturn.Mode == kModeTempMovie && BackGroundBuffer)
        std::memcpy(FrameBuffer, BackGroundBuffer, ScreenBufferSize());
      DrawScreenPiece(FrameBuffer, PartsImage, PartsMask, 0, 0, 0, 0, ScreenWidth, ScreenHeight, 255);
    }
    LoadParts(s.a[1]);
    SaveBackground();
  }
}
void SetOptionEx(const Args& s, DefinitionRun&) {
  LoadOptionImages(s.a[0]);
  SceneLockGuard lock;
  SaveBackground();
}
void SetBGMVolume(const Args& s, DefinitionRun&) {
  if (OptionButton* b = At(T.Buttons, kOptionButtonCount, s.a[7])) Notch(*b, s.a, kOptMusicNotch);
}
void SetBGMMute(const Args& s, DefinitionRun&) { Switch(s.a[8], s.a, kOptMusicSwitch); }
// Besides the notch this stores the sample that SetEffectLevel plays whenever the level changes.
void SetSEVolume(const Args& s, DefinitionRun&) {
  if (OptionButton* b = At(T.Buttons, kOptionButtonCount, s.a[7])) Notch(*b, s.a, kOptEffectNotch);
  T.SeTestSample = s.a[8];
}
void SetSEMute(const Args& s, DefinitionRun&) { Switch(s.a[8], s.a, kOptEffectSwitch); }
template <int32_t Flags>
void SetCVVolume(const Args& s, DefinitionRun&) {
  if (OptionButton* b = At(T.Buttons, kOptionButtonCount, s.a[8])) {
    Notch(*b, s.a, Flags);
    // For voice notches OnSourceX is not a picture coordinate: it holds the voice slot whose level
    // the notch sets. NotchFilled and both pointer handlers read it that way.
    b->OnSourceX = s.a[7];
  }
  // Checked separately from the button index, since the slot may lie outside the test-sample table
  // even when the notch itself is valid.
  if (uint32_t(s.a[7]) < uint32_t(kVoiceSelectCount)) T.VoiceTest[s.a[7]] = s.a[9];
}
template <int32_t Flags>
void SetCVMute(const Args& s, DefinitionRun&) {
  // The voice slot from a[8] travels in Value, where ClickButton and SettingHolds look it up.
  Switch(s.a[9], s.a, Flags, s.a[8]);
}
void SetBgsSample(const Args& s, DefinitionRun&) {
  // The samples are kept because each later level change sends a command for the same one, with
  // code 4000 for effects and 8000 for voices.
  T.BgsSeSample = s.a[0];
  T.BgsCvSample = s.a[1];
  BackgroundSoundCommand(s.a[0], 1000, 0);
  BackgroundSoundCommand(s.a[1], 2000, 0);
}
// rect, hover and on: an enabled area (or one of the given flags).
void LookedArea(OptionButton& b, const int32_t* a, int32_t flags = 1) {
  Rect(b, a);
  Hover(b, a);
  On(b, a);
  b.Flags = flags;
}
void SetBgsSEMute(const Args& s, DefinitionRun&) { LookedArea(T.BgsSeMute, s.a); }
void SetBgsCVMute(const Args& s, DefinitionRun&) { LookedArea(T.BgsCvMute, s.a); }
// Fills a background-sound notch. Flags 2 makes it pass Enabled, and the entry is found by a[8] in
// the block's own table.
void BgsNotch(OptionButton* table, const int32_t* a) {
  if (OptionButton* b = At(table, kOptionLevelNotches, a[8])) {
    Notch(*b, a, 2);
    b->OnSourceX = a[7];
  }
}
void SetBgsSEVolume(const Args& s, DefinitionRun&) { BgsNotch(T.BgsSeLevels, s.a); }
void SetBgsCVVolume(const Args& s, DefinitionRun&) { BgsNotch(T.BgsCvLevels, s.a); }

// Each choice sets the low bit, which IsSwitchOrChoice tests, plus one higher bit that tells the
// choices apart. The position in the array is the setting's value: 0x41 is entry 2, and clicking
// it sets TextSpeed to 2.
constexpr int32_t kFontRanks[] = {0x11, 0x21, 0x41, 0x81};
constexpr int32_t kFontFlags[] = {0x101, 0x201};
constexpr int32_t kSkipFlags[] = {0x401, 0x801};
constexpr int32_t kAutoRanks[] = {0x1001, 0x2001, 0x4001};
template <const int32_t* Flags, int N>
void Choice(const Args& s, DefinitionRun&) {
  // a[8] picks the choice and a[9] the button index. With the font ranks, a[8] = 3 gives kind
  // 0x81; a[8] = 4 is out of range and adds no button.
  const int32_t f = ChoiceFlags(Flags, N, s.a[8]);
  if (f != 0) Switch(s.a[9], s.a, f);
}
template <int32_t Flags, int32_t Value = 0>
void Toggle(const Args& s, DefinitionRun&) {
  Switch(s.a[8], s.a, Flags, Value);
}
template <int32_t Flags>
void Button(const Args& s, DefinitionRun&) {
  Plain(s.a[6], s.a, Flags);
}
void SetDefaultButton(const Args& s, DefinitionRun&) { Area(T.Default, s.a); }
template <int K>
void SetWindowColorSlider(const Args& s, DefinitionRun&) {
  OptionButton& b = T.Buttons[kColourSliderFirst + K];
  Piece(b, s.a);
  // The channel restarts from the saved colour, so the slider opens at the last colour that was
  // saved rather than at an abandoned one.
  ColourOf(CurrentWindowColor, K) = ColourOf(SavedWindowColor, K);
  b.Value = ColourOf(SavedWindowColor, K);
}
void SetWindowSample(const Args& s, DefinitionRun&) {
  Piece(T.WindowSample, s.a);
  // Applies the colour as it stands at this statement. A slider statement later in the block
  // changes its channel without applying it.
  ApplyWindowColor();
}
void SetCvSystemParts(const Args& s, DefinitionRun&) {
  OptionButton& p = T.VoiceSystemParts;
  Rect(p, s.a);
  p.OnSourceX = s.a[4];
  p.OnSourceY = s.a[5];
  // These two fields are the width and height of the slot's second picture in DrawVoiceSystem, not
  // a hover source.
  p.HoverSourceX = s.a[6];
  p.HoverSourceY = s.a[7];
  p.Flags = 1;
  // Value is the selected slot, and later code indexes the voice tables with it directly. An
  // out-of-range argument therefore falls back to slot 0.
  p.Value = VoiceSlotOk(s.a[8]) && s.a[8] <= kAllVoicesSlot ? s.a[8] : 0;
}
// DrawVoiceSystem reads this record in its own way: the on-look fields are the screen position of
// the second picture, and the hover fields are the column and row steps between its cells.
void SetCvSystemBase(const Args& s, DefinitionRun&) { LookedArea(T.VoiceSystemBase, s.a); }
// Only used as a source of coordinates: X and Y for the highlight of a voice selector, the hover
// fields for the highlight of the base.
void SetCvSystemRoll(const Args& s, DefinitionRun&) { LookedArea(T.VoiceSystemRoll, s.a); }
void SetCvSelect(const Args& s, DefinitionRun&) {
  if (OptionButton* b = At(T.VoiceSelect, kVoiceSelectCount, s.a[6])) {
    Rect(*b, s.a);
    b->OnSourceX = s.a[4];
    b->OnSourceY = s.a[5];
    b->Flags = 1;
    // Shares the index check above, because the sample table is bounded by the same count as the
    // selectors.
    T.VoiceTest[s.a[6]] = s.a[7];
  }
}
void SetCvSelectAll(const Args& s, DefinitionRun&) {
  OptionButton& b = T.VoiceSelectAll;
  LookedArea(b, s.a);
  // Value is an offset: a level change for all voices plays sound code Value + 100 with the sample
  // stored in AllVoiceTest.
  b.Value = s.a[9];
  T.AllVoiceTest = s.a[8];
}
void SetCvSystemVolume(const Args& s, DefinitionRun&) {
  if (OptionButton* b = At(T.VoiceLevels, kOptionLevelNotches, s.a[7])) Notch(*b, s.a, 2);
}
void SetHelp(const Args& s, DefinitionRun&) { Area(T.Help, s.a); }
template <int K, int32_t Flags>
void SetFullOption(const Args& s, DefinitionRun&) {
  // The flags are 0x11 or 0x21, which Enabled rejects, so these two areas are tested for non-zero
  // Flags everywhere.
  LookedArea(T.FullOptions[K], s.a, Flags);
}
void SetPopUp(const Args& s, DefinitionRun&) { PopUp(T.PopUps, kOptionButtonCount, s.a); }
void SetSubPopUp(const Args& s, DefinitionRun&) { PopUp(T.SubPopUps, 2, s.a); }
void SetBgsPopUp(const Args& s, DefinitionRun&) { PopUp(T.BgsPopUps, 2, s.a); }
void SetLogPopUp(const Args& s, DefinitionRun&) { PopUp(T.LogPopUps, 2, s.a); }
void SetCvContinue(const Args& s, DefinitionRun&) { LookedArea(T.VoiceContinueArea, s.a); }
void SetCvcPopUp(const Args& s, DefinitionRun&) { Piece(T.VoiceContinuePopUp, s.a); }
void SetLogMode(const Args& s, DefinitionRun&) {
  if (OptionButton* b = At(T.LogModes, 2, s.a[8])) {
    Rect(*b, s.a);
    On(*b, s.a);
    b->Value = s.a[8];
    b->Flags = 1;
  }
}

// SetBgsPopUp is listed twice on purpose of the lookup rule: every matching entry runs, so one
// statement fills the same index in both BgsPopUps and LogPopUps.
constexpr DefinitionKeyword kOptionKeywords[] = {
    {"SetOptionState", SetOptionState},
    {"SetOptionEx", SetOptionEx},
    {"SetBGMVolume", SetBGMVolume},
    {"SetBGMMute", SetBGMMute},
    {"SetSEVolume", SetSEVolume},
    {"SetSEMute", SetSEMute},
    {"SetCVVolume", SetCVVolume<kOptVoiceNotch>},
    {"SetCVMute", SetCVMute<kOptVoiceSwitch>},
    {"SetCVVolumeEx", SetCVVolume<kOptVoiceNotchEx>},
    {"SetCVMuteEx", SetCVMute<kOptVoiceSwitchEx>},
    {"SetBgsSample", SetBgsSample},
    {"SetBgsSEMute", SetBgsSEMute},
    {"SetBgsSEVolume", SetBgsSEVolume},
    {"SetBgsCVMute", SetBgsCVMute},
    {"SetBgsCVVolume", SetBgsCVVolume},
    {"SetFontRank", Choice<kFontRanks, 4>},
    {"SetFontFlag", Choice<kFontFlags, 2>},
    {"SetSkipFlag", Choice<kSkipFlags, 2>},
    {"SetFontShadow", Toggle<kOptShadow>},
    {"SetAutoRank", Choice<kAutoRanks, 3>},
    {"SetAutoWait", Toggle<kOptAutoWait>},
    {"SetEffectFlag", Toggle<kOptEffectsSimple>},
    {"SetMovieMenu", Toggle<kOptMovieMenu>},
    {"SetScreenMode", Toggle<kOptWindowed>},
    {"SetFullMode", Toggle<kOptFullScreen, 0>},
    {"SetFullModeEx", Toggle<kOptFullScreen, 1>},
    {"SetTitleBack", Button<kOptTitleBack>},
    {"SetGameExit", Button<kOptGameExit>},
    {"SetReturn", Button<kOptReturn>},
    {"SetReset", Button<kOptReset>},
    {"SetDefaultButton", SetDefaultButton},
    {"SetWindowColor_R", SetWindowColorSlider<0>},
    {"SetWindowColor_G", SetWindowColorSlider<1>},
    {"SetWindowColor_B", SetWindowColorSlider<2>},
    {"SetWindowColor_A", SetWindowColorSlider<3>},
    {"SetWindowSample", SetWindowSample},
    {"SetCvSystem_Parts", SetCvSystemParts},
    {"SetCvSystem_Base", SetCvSystemBase},
    {"SetCvSystem_Roll", SetCvSystemRoll},
    {"SetCvSelect", SetCvSelect},
    {"SetCvSelectAll", SetCvSelectAll},
    {"SetCvSystem_Volume", SetCvSystemVolume},
    {"SetHelp", SetHelp},
    {"SetFullOptionW", SetFullOption<0, 0x11>},
    {"SetFullOptionF", SetFullOption<1, 0x21>},
    {"SetPopUp", SetPopUp},
    {"SetSubPopUp", SetSubPopUp},
    {"SetBgsPopUp", SetBgsPopUp},
    {"SetCvContinue", SetCvContinue},
    {"SetCvcPopUp", SetCvcPopUp},
    {"SetLogMode", SetLogMode},
    {"SetBgsPopUp", SetLogPopUp},
};
// Adding or removing a keyword must change this count too, or the build stops.
static_assert(std::size(kOptionKeywords) == 52);
constexpr DefinitionTable kOptionTable = MakeDefinitionTable(kOptionKeywords);

// Must run before the block is read, since the handlers fill the tables cleared here. The mode
// changes first, so the option mode is entered even if no block is found.
void BeginLoad() {
  GameMode = kModeOption;
  std::memset(T.Buttons, 0, sizeof T.Buttons);
  std::memset(T.PopUps, 0, sizeof T.PopUps);
  std::memset(T.VoiceSelect, 0, sizeof T.VoiceSelect);
  std::memset(T.BgsPopUps, 0, sizeof T.BgsPopUps);
  std::memset(T.LogModes, 0, sizeof T.LogModes);
  S.HoverId = -1;
  S.SubPopUpId = -1;
  S.SubPopUpShown = 0;
  S.Highlight = {};
  S.DragLatch = 0;
  // The sliders live in the button table that was just zeroed, so their Values are refilled from
  // the current colour.
  SyncSliders();
}

// Hit tests in window coordinates.
bool Inside(const OptionButton& b, int x, int y, float s) {
  // Left and top edges are out, right and bottom edges are in, so adjoining rectangles do not both
  // claim a point. At scale 1.5, X 10 and width 20 hit for 15 < x <= 45. The sums are done in
  // double to avoid integer overflow.
  const double X = double(b.X) * s, Y = double(b.Y) * s;
  const double X2 = (double(b.X) + b.Width) * s, Y2 = (double(b.Y) + b.Height) * s;
  return X < x && x <= X2 && Y < y && y <= Y2;
}
// Width is that of the knob at value 0, and the knob can move 255 further right, so the track is
// tested instead. A width of 10 becomes 265.
bool InsideSlider(const OptionButton& b, int x, int y, float s) {
  OptionButton w = b;
  w.Width = int32_t(std::clamp<int64_t>(int64_t(b.Width) + 255, INT32_MIN, INT32_MAX));
  return Inside(w, x, y, s);
}
// Turns a window coordinate into a screen-definition one: 151 at scale 1.5 gives 100. A scale of 0
// or less returns x unchanged instead of dividing.
int32_t LogicalX(int x, float s) { return s > 0 ? int32_t(std::floor(double(x) / s)) : x; }

bool Foreground() { return IsGameWindowForeground(); }
// The kind selects the picture in DrawOptionScreen: 8 takes the parts image, 24 the option image.
// The source point is passed in, because it often comes from another record than the rectangle.
void HighlightFrom(const OptionButton& b, int32_t sx, int32_t sy, int32_t kind) {
  S.Highlight = {b.X, b.Y, b.Width, b.Height, sx, sy, kind};
}

// The level changes shared by drags and clicks; each returns true when the level changed.
bool SetMusicLevel(int32_t v) {
  // The level is stored in any case, but reaches the sound device only while music plays and the
  // screen was not opened from the movie preview.
  const int32_t level = Level(v);
  const bool changed = SoundSettings.MusicLevel != level;
  SoundSettings.MusicLevel = level;
  if (OptionReturn.Mode != kModeMoviePreview && MusicPlaying()) ApplySoundLevel(0, level);
  return changed;
}
bool SetEffectLevel(int32_t v) {
  const int32_t level = Level(v);
  // The early return matters during a drag: repeated pointer moves over the same notch would
  // otherwise restart the test sound each time.
  if (SoundSettings.EffectLevel == level) return false;
  SoundSettings.EffectLevel = level;
  PlaySoundByCode(0x1000, T.SeTestSample);
  ApplySoundLevel(1, level);
  return true;
}
// The two voice groups use separate ranges of sound codes: slot 3 plays code 10 in the first group
// and 265 in the second.
void PlayVoiceTest(int32_t slot, bool second_group) {
  if (uint32_t(slot) < uint32_t(kVoiceSelectCount)) PlaySoundByCode(slot + (second_group ? 262 : 7), T.VoiceTest[slot]);
}
int32_t ShownVoiceChannel() {
  // The cursor is clamped into the history before indexing. An entry without a voice gives -1,
  // which matches no slot.
  const int32_t h = std::clamp(OptionReturn.HistoryCursor, 0, kMessageHistorySize - 1);
  return MessageHistory[h].VoiceNumber != 0 ? MessageHistory[h].VoiceChannel : -1;
}
bool SetVoiceLevel(int32_t slot, int32_t v, bool second_group) {
  // A muted voice keeps its level, so its notches do nothing until it is switched on again.
  if (!VoiceSlotOk(slot) || !SoundSettings.VoiceOn[slot]) return false;
  const int32_t level = Level(v);
  if (SoundSettings.VoiceLevel[slot] == level) return false;
  SoundSettings.VoiceLevel[slot] = level;
  PlayVoiceTest(slot, second_group);
  // The new level goes to the device only if the message at the history cursor was spoken by this
  // slot; other voices just have it stored.
  if (ShownVoiceChannel() == slot) ApplySoundLevel(2, level);
  return true;
}
// The voice-system block's level: slot 20 sets slots 0-19 together.
void SetSystemVoiceLevel(int32_t v) {
  const int32_t slot = T.VoiceSystemParts.Value;
  if (slot == kAllVoicesSlot) {
    if (!SoundSettings.VoiceOn[kAllVoicesSlot]) return;
    const int32_t level = Level(v);
    if (SoundSettings.VoiceLevel[kAllVoicesSlot] == level) return;
    // The loop includes slot 20 itself, so the shared level read by the early return and by the
    // drawing stays in step with the individual ones.
    for (int k = 0; k <= kAllVoicesSlot; ++k) SoundSettings.VoiceLevel[k] = level;
    PlaySoundByCode(T.VoiceSelectAll.Value + 100, T.AllVoiceTest);
    return;
  }
  SetVoiceLevel(slot, v, false);
}

// The value is the pointer's distance from the slider's left edge, one unit per logical pixel,
// held to 0-255. With b.X 300 and scale 1.5, x = 600 gives 400 - 300 = 100. The button's Value and
// the colour channel are set together.
void SetColourSlider(int k, int x, float s) {
  OptionButton& b = T.Buttons[k];
  const int32_t v = int32_t(std::clamp<int64_t>(int64_t(LogicalX(x, s)) - b.X, 0, 255));
  b.Value = v;
  ColourOf(CurrentWindowColor, k - kColourSliderFirst) = uint8_t(v);
  ApplyWindowColor();
}

// The low bit marks switches and choices; the shadow switch is named separately so it is accepted
// whatever its bits are.
bool IsSwitchOrChoice(int32_t f) { return (f & 1) != 0 || f == kOptShadow; }
bool IsSecondGroup(int32_t f) { return f == kOptVoiceNotchEx || f == kOptVoiceSwitchEx; }

// Hover, step 3: the voice-system block.
bool HoverVoiceSystem(int x, int y, float s) {
  // True means the pointer was dealt with and HoverOptionScreen stops; false lets it go on to the
  // sliders and later areas.
  if (!Enabled(T.VoiceSystemParts)) return false;
  const OptionButton& roll = T.VoiceSystemRoll;
  if (Enabled(T.VoiceSystemBase) && Inside(T.VoiceSystemBase, x, y, s)) {
    S.HoverId = kOptHoverVoiceSystem;
    HighlightFrom(T.VoiceSystemBase, roll.HoverSourceX, roll.HoverSourceY, 24);
    return true;
  }
  for (const OptionButton& n : T.VoiceLevels) {
    if (!Enabled(n) || !Inside(n, x, y, s)) continue;
    // A drag begun on another slider swallows the hit without changing anything, so crossing these
    // notches cannot alter the voice level.
    if (S.DragLatch != 0 && S.DragLatch != kLatchVoiceSystemBlock) return true;
    if (IsLeftButtonDown() && Foreground()) {
      SetSystemVoiceLevel(n.Value);
      // The highlight is cleared while dragging, so no stale hover look is drawn over the notches.
      S.Highlight = {};
      S.DragLatch = kLatchVoiceSystemBlock;
    }
    return true;
  }
  for (int k = 0; k < kVoiceSelectTested; ++k) {
    const OptionButton& b = T.VoiceSelect[k];
    if (!Enabled(b) || !Inside(b, x, y, s)) continue;
    HighlightFrom(b, roll.X, roll.Y, 24);
    return true;
  }
  // On the 800-wide screen this highlight is cut from the parts image, on other sizes from the
  // option image.
  if (Enabled(T.VoiceSelectAll) && Inside(T.VoiceSelectAll, x, y, s)) {
    HighlightFrom(T.VoiceSelectAll, T.VoiceSelectAll.HoverSourceX, T.VoiceSelectAll.HoverSourceY,
                  ScreenWidth == 800 ? 8 : 24);
    return true;
  }
  return false;
}

// Hover, step 5: a background-sound block.
bool HoverBgs(const OptionButton& mute, const OptionButton* notches, int32_t id, int32_t* level, int32_t on,
              int32_t sample, int32_t code, int x, int y, float s) {
  // The mute area comes before the notches, so it wins where they overlap. It is just highlighted
  // here; ClickBgs does the toggling.
  if (Enabled(mute) && Inside(mute, x, y, s)) {
    HighlightFrom(mute, mute.HoverSourceX, mute.HoverSourceY, 8);
    S.HoverId = id;
    return true;
  }
  for (int k = 0; k < kOptionLevelNotches; ++k) {
    const OptionButton& n = notches[k];
    if (!Enabled(n) || !Inside(n, x, y, s)) continue;
    S.HoverId = id;
    // The hover id doubles as the drag latch, so the effect and voice blocks cannot take over each
    // other's drag.
    if (S.DragLatch != 0 && S.DragLatch != id) return true;
    if (on && IsLeftButtonDown() && Foreground()) {
      *level = Level(n.Value);
      BackgroundSoundCommand(sample, code, 0);
      S.DragLatch = id;
      S.Highlight = {};
    }
    return true;
  }
  return false;
}

// A level notch under the pointer: while the left button is held over its own slider's
// drag (or none), the level follows and the drag is latched to that slider.
template <class Set>
void DragNotch(int32_t hover_id, int32_t latch, bool on, Set set) {
  // The hover id is set even when another slider owns the drag or the sound is off, so the pop-up
  // text still follows the pointer.
  S.HoverId = hover_id;
  if (S.DragLatch != 0 && S.DragLatch != latch) return;
  if (on && IsLeftButtonDown() && Foreground()) {
    set();
    S.Highlight = {};
    S.DragLatch = latch;
  }
}

void ReleaseDrag() {
  // The latch outlives pointer moves off the notches while the button is down, so a drag that
  // strays can carry on when it comes back to its own slider.
  if (S.DragLatch != 0 && !IsLeftButtonDown()) {
    S.DragLatch = 0;
    S.ColourSliderGrab = -1;
  }
}

// The display back in the window, as the windowed button does.
void BackToWindow() {
  // The begin and end calls bracket the whole change, and FullScreen is cleared before the window
  // is restored. The scene lock is held for the window step alone.
  BeginModeSwitch();
  ClearFullScreenPresent();
  FullScreen = 0;
  {
    SceneLockGuard lock;
    ReturnWindowFromFullScreen();
  }
  EndModeSwitch();
}

// The movie preview's window movie again: the background shown through the picture
// presenter, then the movie of the preview made, opened and run at the music level.
void RebuildPreviewMovie() {
  // An empty path means no preview movie was recorded, so there is nothing to rebuild.
  if (LastMoviePath[0] == 0) return;
  if (FrameBuffer && BackGroundBuffer) std::memcpy(FrameBuffer, BackGroundBuffer, ScreenBufferSize());
  PresentFrameGdi();
  CreateWindowMovie();
  if (!OpenWindowMovie(LastMoviePath)) {
    std::fprintf(stderr, "%s: the preview movie cannot be opened again\n", LastMoviePath);
    return;
  }
  RunWindowMovie();
  // With the music switched off the movie gets -1 instead of a level.
  SetWindowMovieVolume(SoundSettings.MusicOn ? SoundSettings.MusicLevel : -1);
}

// Puts back the mode, transition and script state kept in OptionReturn and resumes the sounds, all
// under the scene lock. It is reached from the return button and from CancelOptionScreen.
void ReturnFromOptions() {
  {
    SceneLockGuard lock;
    S.ColourSliderGrab = -1;
    StopSounds(15);
    PauseResumeBgse(BgsSettings.EffectOn != 0);
    PauseResumeBgcv(BgsSettings.VoiceOn != 0);
    // Copied out before the record is cleared below, because the two movie cases still need to
    // know which mode is being returned to.
    const int32_t from = OptionReturn.Mode;
    GameMode = from;
    CurrentTransition = OptionReturn.Transition;
    ScriptRuns = uint8_t(OptionReturn.ScriptRuns);
    OptionReturn.Mode = 0;
    OptionReturn.ScriptRuns = 0;
    if (RandomSeList.Mode != 0) ReplayMainSe();
    if (from == kModeMoviePreview) RebuildPreviewMovie();
    if (from == kModeTempMovie) ReplaySoundLines();
  }
  // This commits the colour chosen with the sliders; the next opening of the screen starts from
  // it.
  SavedWindowColor = CurrentWindowColor;
}

// Narrower than DefaultSettings: voice slots 0-3 alone are reset, and the backlog, background
// sounds and window colour keep their values. On the other hand, this one also leaves full screen.
void ResetSettings() {
  SoundSettings.MusicLevel = 10;
  SoundSettings.EffectLevel = 10;
  for (int k = 0; k < 4; ++k) {
    SoundSettings.VoiceLevel[k] = 10;
    SoundSettings.VoiceOn[k] = 1;
  }
  AutoSpeed = 1;
  ReadTextMode = 1;
  EffectsSimple = 0;
  SkipReadOnly = 0;
  SoundSettings.BgmFadeState = 0;
  SoundSettings.AutoWaitEnd = 0;
  SoundSettings.AutoDelayStart = 0;
  MovieHideMenu = 0;
  TextSpeed = 2;
  AutoWaitVoice = 1;
  ModeFlag = 1;
  SoundSettings.MusicOn = 1;
  SoundSettings.EffectsOn = 1;
  TextShadow = 1;
  MovieRepeat = 1;
  // The display follows the setting, so FullScreen matches the screen.
  if (FullScreen) BackToWindow();
  FullScreen = 0;
}

// Resets all voice slots including the shared one, and leaves the display mode alone. The effect
// level becomes 12 here, against 10 in ResetSettings.
void DefaultSettings() {
  AutoSpeed = 1;
  ReadTextMode = 1;
  TextSpeed = 2;
  EffectsSimple = 0;
  SkipReadOnly = 0;
  AutoWaitVoice = 1;
  ModeFlag = 1;
  SoundSettings.MusicOn = 1;
  SoundSettings.EffectsOn = 1;
  SoundSettings.MusicLevel = 10;
  SoundSettings.EffectLevel = 12;
  SoundSettings.BgmFadeState = 0;
  SoundSettings.AutoWaitEnd = 0;
  SoundSettings.AutoDelayStart = 0;
  FullLogEnabled = 0;
  // FullLogEnabled is what this screen draws; the backlog itself is told separately, so the two
  // must be changed together.
  SetBacklogEnabled(false);
  VoiceContinue = 1;
  for (int k = 0; k <= kAllVoicesSlot; ++k) {
    SoundSettings.VoiceOn[k] = 1;
    SoundSettings.VoiceLevel[k] = 10;
  }
  TextShadow = 1;
  MovieRepeat = 1;
  BgsSettings = {12, 1, 12, 1};
  // The assignments above just store the levels; these calls pass them on to the sound device.
  ApplySoundLevel(0, SoundSettings.MusicLevel);
  ApplySoundLevel(1, SoundSettings.EffectLevel);
  ApplySoundLevel(2, SoundSettings.VoiceLevel[0]);
  // Current and saved colour both take the script's colour, so reopening the screen does not bring
  // back the old one. The sliders are synced afterwards because they hold copies.
  CurrentWindowColor = ScriptWindowColor;
  SavedWindowColor = ScriptWindowColor;
  SyncSliders();
  ApplyWindowColor();
}

void OpenHelp() {
  // Full screen is left before minimising only when AltTabAllowed is 0; otherwise the window is
  // minimised as it is.
  if (FullScreen && AltTabAllowed == 0) BackToWindow();
  MinimizeGameWindow();
  const std::string path = FindPath("readme.txt");
  if (path.empty()) {
    std::fprintf(stderr, "readme.txt: not found in the game folder\n");
    return;
  }
  OpenWithDesktop(path);
}

// Click, step 1: the buttons.
bool ClickButton(OptionButton& b) {
  // The button's Flags value decides the action. An unknown kind returns false, so the caller goes
  // on looking for another button under the pointer. SettingHolds lists the same switch kinds and
  // must be kept in step.
  SoundSettingsRecord& ss = SoundSettings;
  const int32_t f = b.Flags;
  switch (f) {
    case kOptMusicSwitch:
      if (ss.MusicOn) {
        ss.MusicOn = 0;
        // Muting changes the buffer volume and leaves MusicLevel alone, so switching on again can
        // reapply the old level.
        SetBgmBufferVolume(-10000);
      } else {
        ss.MusicOn = 1;
        if (MusicPlaying()) ApplySoundLevel(0, ss.MusicLevel);
      }
      return true;
    case kOptEffectSwitch:
      ss.EffectsOn = ss.EffectsOn ? 0 : 1;
      return true;
    case kOptVoiceSwitch:
    case kOptVoiceSwitchEx:
      if (VoiceSlotOk(b.Value)) ss.VoiceOn[b.Value] = ss.VoiceOn[b.Value] ? 0 : 1;
      return true;
    case 0x11: case 0x21: case 0x41: case 0x81:
      // The kind maps back to its position in kFontRanks, as the next two groups do for their own
      // arrays: 0x81 gives text speed 3.
      TextSpeed = f == 0x11 ? 0 : f == 0x21 ? 1 : f == 0x41 ? 2 : 3;
      return true;
    case 0x101: case 0x201:
      ReadTextMode = f == 0x101 ? 0 : 1;
      return true;
    case 0x401: case 0x801:
      SkipReadOnly = f == 0x401 ? 0 : 1;
      return true;
    case 0x1001: case 0x2001: case 0x4001:
      AutoSpeed = f == 0x1001 ? 0 : f == 0x2001 ? 1 : 2;
      return true;
    case kOptShadow:
      TextShadow = TextShadow ? 0 : 1;
      return true;
    case kOptAutoWait:
      AutoWaitVoice = AutoWaitVoice ? 0 : 1;
      return true;
    case kOptEffectsSimple:
      EffectsSimple = EffectsSimple ? 0 : 1;
      return true;
    case kOptMovieMenu:
      MovieHideMenu = MovieHideMenu ? 0 : 1;
      return true;
    case kOptWindowed:
      if (FullScreen) BackToWindow();
      return true;
    case kOptFullScreen:
      if (!FullScreen) {
        // The setting is changed before the lock is taken and the display is switched, so
        // FullScreen is already 1 when EnterFullScreen runs.
        FullScreen = 1;
        SceneLockGuard lock;
        PrepareFullScreen();
        EnterFullScreen();
      }
      return true;
    case kOptTitleBack:
      DoSystemCommand(nullptr, kCommandTitle);
      return true;
    case kOptGameExit:
      DoSystemCommand(nullptr, kCommandQuit);
      return true;
    case kOptReturn:
      ReturnFromOptions();
      return true;
    case kOptReset:
      ResetSettings();
      return true;
    case kOptMusicNotch:
      // The click counts as handled even when the music is off or the window is in the background,
      // so nothing beneath the notch gets it.
      if (ss.MusicOn && Foreground()) SetMusicLevel(b.Value);
      return true;
    case kOptEffectNotch:
      // When the level has changed, the sound lines get it as an offset of 150 per step below 20:
      // level 20 gives 0, level 10 gives -1500 and level 0 gives -3000.
      if (ss.EffectsOn && Foreground() && SetEffectLevel(b.Value))
        SetSoundLineVolume(0, (ss.EffectLevel - 20) * 150);
      return true;
    case kOptVoiceNotch:
    case kOptVoiceNotchEx:
      if (Foreground()) SetVoiceLevel(b.OnSourceX, b.Value, IsSecondGroup(f));
      return true;
    default:
      return false;
  }
}

void SelectVoiceSlot(int32_t slot) {
  // The last voice is forgotten only on a real change of slot; clicking the selected one again
  // keeps it.
  if (T.VoiceSystemParts.Value != slot) ForgetLastVoice();
  T.VoiceSystemParts.Value = slot;
}

bool ClickVoiceSystem(int x, int y, float s) {
  if (!Enabled(T.VoiceSystemParts)) return false;
  SoundSettingsRecord& ss = SoundSettings;
  const int32_t slot = T.VoiceSystemParts.Value;
  if (Enabled(T.VoiceSystemBase) && Inside(T.VoiceSystemBase, x, y, s)) {
    if (slot == kAllVoicesSlot) {
      // The new state is taken from the shared slot and written to every slot, so voices that
      // differed before end up equal.
      const uint8_t on = ss.VoiceOn[kAllVoicesSlot] ? 0 : 1;
      for (int k = 0; k <= kAllVoicesSlot; ++k) ss.VoiceOn[k] = on;
      return true;
    }
    ss.VoiceOn[slot] = ss.VoiceOn[slot] ? 0 : 1;
    if (ss.VoiceOn[slot]) {
      // The shared slot must be on whenever an individual voice is switched on.
      ss.VoiceOn[kAllVoicesSlot] = 1;
    } else {
      // When the last selectable voice goes off, the shared slot and all others follow. With just
      // slots 0 and 1 on show, switching off 0 leaves the rest alone, and then switching off 1
      // clears slots 0-20.
      bool any = false;
      for (int k = 0; k < kVoiceSelectTested; ++k)
        if (Enabled(T.VoiceSelect[k]) && ss.VoiceOn[k]) any = true;
      if (!any) {
        ss.VoiceOn[kAllVoicesSlot] = 0;
        for (int k = 0; k < kAllVoicesSlot; ++k) ss.VoiceOn[k] = 0;
      }
    }
    return true;
  }
  for (const OptionButton& n : T.VoiceLevels) {
    if (!Enabled(n) || !Inside(n, x, y, s)) continue;
    if (Foreground()) SetSystemVoiceLevel(n.Value);
    return true;
  }
  for (int k = 0; k < kVoiceSelectTested; ++k) {
    if (!Enabled(T.VoiceSelect[k]) || !Inside(T.VoiceSelect[k], x, y, s)) continue;
    // A selector chooses which slot the base and notches act on; it does not change that voice's
    // settings.
    SelectVoiceSlot(k);
    return true;
  }
  if (Enabled(T.VoiceSelectAll) && Inside(T.VoiceSelectAll, x, y, s)) {
    SelectVoiceSlot(kAllVoicesSlot);
    return true;
  }
  return false;
}

bool ClickBgs(const OptionButton& mute, const OptionButton* notches, int32_t* level, int32_t* on, int32_t sample,
              int32_t code, int x, int y, float s) {
  // The mute area flips the stored setting alone; ReturnFromOptions pauses or resumes the
  // background sounds according to it.
  if (Enabled(mute) && Inside(mute, x, y, s)) {
    *on = *on ? 0 : 1;
    return true;
  }
  for (int k = 0; k < kOptionLevelNotches; ++k) {
    if (!Enabled(notches[k]) || !Inside(notches[k], x, y, s)) continue;
    // A muted block ignores the new level but still consumes the click.
    if (*on && Foreground()) {
      *level = Level(notches[k].Value);
      BackgroundSoundCommand(sample, code, 0);
    }
    return true;
  }
  return false;
}

// Drawing.
void Look(const OptionButton& b, int32_t sx, int32_t sy) {
  DrawScreenPiece(FrameBuffer, PartsImage, PartsMask, b.X, b.Y, sx, sy, b.Width, b.Height, 255);
}
void OnLook(const OptionButton& b) { Look(b, b.OnSourceX, b.OnSourceY); }
void HoverLook(const OptionButton& b) { Look(b, b.HoverSourceX, b.HoverSourceY); }
void PopUpLook(const OptionButton& p) {
  if (Enabled(p)) Look(p, p.OnSourceX, p.OnSourceY);
}

// The drawing counterpart of ClickButton: true when the button's own setting is in force. Notches
// and plain buttons give false, and notches are then judged by NotchFilled.
bool SettingHolds(const OptionButton& b) {
  const SoundSettingsRecord& ss = SoundSettings;
  switch (b.Flags) {
    case kOptMusicSwitch: return ss.MusicOn != 0;
    case kOptEffectSwitch: return ss.EffectsOn != 0;
    case kOptVoiceSwitch:
    case kOptVoiceSwitchEx: return VoiceSlotOk(b.Value) && ss.VoiceOn[b.Value] != 0;
    case 0x11: return TextSpeed == 0;
    case 0x21: return TextSpeed == 1;
    case 0x41: return TextSpeed == 2;
    case 0x81: return TextSpeed == 3;
    case 0x101: return ReadTextMode == 0;
    case 0x201: return ReadTextMode == 1;
    case 0x401: return SkipReadOnly == 0;
    case 0x801: return SkipReadOnly == 1;
    case 0x1001: return AutoSpeed == 0;
    case 0x2001: return AutoSpeed == 1;
    case 0x4001: return AutoSpeed == 2;
    case kOptShadow: return TextShadow != 0;
    case kOptAutoWait: return AutoWaitVoice != 0;
    case kOptEffectsSimple: return EffectsSimple != 0;
    // This one is inverted, because the stored setting means "hide": the on look shows while it is
    // 0.
    case kOptMovieMenu: return MovieHideMenu == 0;
    case kOptWindowed: return FullScreen == 0;
    case kOptFullScreen: return FullScreen != 0;
    default: return false;
  }
}
// Fills each notch up to the current level: at level 12 those with Value 12 or less are drawn and
// 13 is not. A muted sound shows no filled notches.
bool NotchFilled(const OptionButton& b) {
  const SoundSettingsRecord& ss = SoundSettings;
  switch (b.Flags) {
    case kOptMusicNotch: return ss.MusicOn && b.Value <= ss.MusicLevel;
    case kOptEffectNotch: return ss.EffectsOn && b.Value <= ss.EffectLevel;
    case kOptVoiceNotch:
    case kOptVoiceNotchEx:
      return VoiceSlotOk(b.OnSourceX) && ss.VoiceOn[b.OnSourceX] && b.Value <= ss.VoiceLevel[b.OnSourceX];
    default: return false;
  }
}

void DrawVoiceSystem() {
  const OptionButton& p = T.VoiceSystemParts;
  const OptionButton& base = T.VoiceSystemBase;
  if (!Enabled(p) || !HasOptionImages()) return;
  // Clamped again before indexing, so a Value outside 0-20 cannot reach past the voice tables.
  const int32_t s = std::clamp(p.Value, 0, kAllVoicesSlot);
  const SoundSettingsRecord& ss = SoundSettings;
  const bool on = ss.VoiceOn[s] != 0;
  // The base pictures sit in rows of 10 or 18 cells, with the off versions further down. On the
  // 800-wide screen slot 12 is column 2 of row 1, and 144 is added to the source row when it is
  // off.
  const int n = ScreenWidth == 800 ? 10 : 18;
  const int64_t off_rows = on ? 0 : (ScreenWidth == 800 ? 144 : 168);
  DrawScreenPiece(FrameBuffer, OptionImage, OptionImageMask, base.X, base.Y,
                  int64_t(p.X) + int64_t(s % n) * base.Width, int64_t(p.Y) + int64_t(s / n) * base.Height + off_rows,
                  base.Width, base.Height, 255);
  // The second picture comes from a sheet with 6 cells per row: slot 20 is column 2 of row 3. It
  // has no off version.
  DrawScreenPiece(FrameBuffer, OptionImage, OptionImageMask, base.OnSourceX, base.OnSourceY,
                  int64_t(p.OnSourceX) + int64_t(s % 6) * base.HoverSourceX,
                  int64_t(p.OnSourceY) + int64_t(s / 6) * base.HoverSourceY, p.HoverSourceX, p.HoverSourceY, 255);
  if (on)
    for (const OptionButton& v : T.VoiceLevels)
      if (Enabled(v) && v.Value <= ss.VoiceLevel[s]) HoverLook(v);
  bool any = false;
  for (int k = 0; k < kVoiceSelectTested; ++k) {
    if (!Enabled(T.VoiceSelect[k]) || !ss.VoiceOn[k]) continue;
    OnLook(T.VoiceSelect[k]);
    any = true;
  }
  // The all-voices button looks on as soon as one enabled selector's voice is on, whatever the
  // shared slot says.
  if (any && Enabled(T.VoiceSelectAll)) OnLook(T.VoiceSelectAll);
}

void DrawBgs(const OptionButton& mute, const OptionButton* notches, int32_t level, int32_t on) {
  // A muted block draws neither its switch nor its notches, so the bare backdrop is its off look.
  if (!on) return;
  if (Enabled(mute)) OnLook(mute);
  for (int k = 0; k < kOptionLevelNotches; ++k)
    if (Enabled(notches[k]) && notches[k].Value <= level) HoverLook(notches[k]);
}

}  // namespace

// Just records the wish and the block number; the tables stay untouched until OpenOptionScreen
// loads that block.
void RequestOptionScreen(int block) {
  OptionScreenSetUp = 1;
  S.Block = block;
}

bool IsOptionScreenRequested() { return OptionScreenSetUp != 0; }

bool OpenOptionScreen() {
  LoadOptionScreen(S.Block);
  return true;
}

void LoadOptionScreen(int block) {
  // The tables have to be emptied before the handlers fill them. The reader's result is not used,
  // so without a block the screen opens on whatever the clearing left.
  BeginLoad();
  RunDefinitionFile(kOptionRules, kOptionTable, block);
}

void LoadOptionScreenBytes(const char* bytes, size_t size, int block) {
  BeginLoad();
  RunDefinitionBytes(kOptionRules, kOptionTable, bytes, size, block);
}

float OptionScreenScale() {
  // The division by 4 comes first and is an integer one: a desktop width of 1920 gives 480 * 3 =
  // 1440, and 1440 / 768 is a scale of 1.875.
  if (StretchedFullScreen) return float((DesktopSize.Width / 4) * 3) / 768.0f;
  return MouseScale;
}

// The steps run in a fixed order and the first one that claims the pointer returns, so earlier
// steps win where areas overlap. What is left in the hover state here decides the highlight and
// pop-up of the next drawing.
void HoverOptionScreen(int x, int y) {
  const float s = OptionScreenScale();
  SoundSettingsRecord& ss = SoundSettings;
  // Cleared on every move; step 2 sets it again while the pointer is still over one of its areas.
  S.SubPopUpShown = 0;
  // 1. The buttons.
  bool to_voice_system = false;
  for (int i = 0; i <= kOptionHoverLast && !to_voice_system; ++i) {
    OptionButton& b = T.Buttons[i];
    if (b.Flags == 0 || !Inside(b, x, y, s)) continue;
    const int32_t f = b.Flags;
    if (IsSwitchOrChoice(f)) {
      if (S.DragLatch != 0) {
        // During a drag a switch must not light up, so the search leaves the buttons, skips step 2
        // and gives the sliders further down a chance to follow the pointer.
        to_voice_system = true;
        break;
      }
      HighlightFrom(b, b.HoverSourceX, b.HoverSourceY, 8);
      S.HoverId = i;
      return;
    }
    if (f == kOptMusicNotch) {
      DragNotch(i, kLatchMusic, ss.MusicOn != 0, [&] { SetMusicLevel(b.Value); });
      return;
    }
    if (f == kOptEffectNotch) {
      DragNotch(i, kLatchEffects, ss.EffectsOn != 0, [&] { SetEffectLevel(b.Value); });
      return;
    }
    if (f == kOptVoiceNotch || f == kOptVoiceNotchEx) {
      const int32_t slot = b.OnSourceX;
      // A notch with an invalid slot still shows its pop-up, but returns before the voice table is
      // indexed.
      if (!VoiceSlotOk(slot)) {
        S.HoverId = i;
        return;
      }
      // Adding the slot to the latch base gives each voice its own latch, so a drag on one voice
      // cannot spill over to the next.
      DragNotch(i, slot + kLatchVoiceBase, ss.VoiceOn[slot] != 0,
                [&] { SetVoiceLevel(slot, b.Value, IsSecondGroup(f)); });
      return;
    }
  }
  // 2. The full-screen kind areas.
  if (!to_voice_system) {
    for (int k = 0; k < 2; ++k) {
      const OptionButton& a = T.FullOptions[k];
      if (a.Flags == 0 || !Inside(a, x, y, s)) continue;
      S.SubPopUpId = k;
      // The id set above is enough for the text pop-up. The picture drawn over the area is added
      // only in a window on a desktop that is not 4:3.
      if (FullScreen || IsDesktopAspect4x3()) return;
      S.SubPopUpShown = 1;
      S.SubPopUpX = a.X;
      S.SubPopUpY = a.Y;
      S.SubPopUpWidth = a.Width;
      S.SubPopUpHeight = a.Height;
      S.SubPopUpSourceX = a.HoverSourceX;
      S.SubPopUpSourceY = a.HoverSourceY;
      return;
    }
  }
  // 3. The voice-system block.
  if (HoverVoiceSystem(x, y, s)) return;
  // 4. The colour sliders.
  for (int k = kColourSliderFirst; k <= kColourSliderLast; ++k) {
    const OptionButton& b = T.Buttons[k];
    if (!Enabled(b)) continue;
    // A grabbed slider follows the pointer without a hit test, so the knob keeps moving when the
    // pointer slips off the track. The grab is set by ClickOptionScreen, so holding the button
    // while moving onto a slider does not start a drag.
    if ((S.DragLatch == 0 || S.DragLatch == k) && IsLeftButtonDown() && S.ColourSliderGrab == k) {
      SetColourSlider(k, x, s);
      S.DragLatch = k;
      return;
    }
    if (InsideSlider(b, x, y, s)) {
      S.HoverId = k;
      return;
    }
  }
  // 5. The background sounds.
  if (HoverBgs(T.BgsSeMute, T.BgsSeLevels, kOptHoverBgsEffects, &BgsSettings.EffectLevel, BgsSettings.EffectOn,
               T.BgsSeSample, 4000, x, y, s))
    return;
  if (HoverBgs(T.BgsCvMute, T.BgsCvLevels, kOptHoverBgsVoices, &BgsSettings.VoiceLevel, BgsSettings.VoiceOn,
               T.BgsCvSample, 8000, x, y, s))
    return;
  // 6. The backlog switches and voice continuation: pop-ups only.
  for (const OptionButton& b : T.LogModes) {
    if (!Enabled(b) || !Inside(b, x, y, s)) continue;
    S.HoverId = kOptHoverBacklog;
    // Kind 1 draws no highlight, but writing it replaces one left by the previous area.
    S.Highlight = {b.X, b.Y, b.Width, b.Height, 0, 0, 1};
    return;
  }
  if (Enabled(T.VoiceContinueArea) && Inside(T.VoiceContinueArea, x, y, s)) {
    S.HoverId = kOptHoverVoiceContinue;
    const OptionButton& b = T.VoiceContinueArea;
    S.Highlight = {b.X, b.Y, b.Width, b.Height, 0, 0, 1};
    return;
  }
  // 7. Over nothing.
  ReleaseDrag();
  // Reached when no step claimed the pointer: the pop-ups and the highlight disappear together.
  S.SubPopUpId = -1;
  S.HoverId = -1;
  S.Highlight = {};
}

bool ClickOptionScreen(int x, int y) {
  const float s = OptionScreenScale();
  // 1. The buttons.
  for (int i = 0; i <= kOptionClickLast; ++i) {
    OptionButton& b = T.Buttons[i];
    if (b.Flags == 0 || !Inside(b, x, y, s)) continue;
    // A button whose kind ClickButton does not know is passed over, and the search continues with
    // the next one.
    if (ClickButton(b)) return true;
  }
  // 2. The full-screen kinds (windowed only).
  if (!FullScreen) {
    if (T.FullOptions[1].Flags != 0 && Inside(T.FullOptions[1], x, y, s)) {
      // The two areas act as a pair of choices over one setting: this one sets it to 0, the other
      // to 1. Clicking the active one changes nothing.
      if (AltTabAllowed == 1) AltTabAllowed = 0;
      return true;
    }
    if (T.FullOptions[0].Flags != 0 && Inside(T.FullOptions[0], x, y, s)) {
      if (AltTabAllowed == 0) AltTabAllowed = 1;
      return true;
    }
  }
  // 3. Help; 4. the defaults.
  if (Enabled(T.Help) && Inside(T.Help, x, y, s)) {
    OpenHelp();
    return true;
  }
  if (Enabled(T.Default) && Inside(T.Default, x, y, s)) {
    DefaultSettings();
    return true;
  }
  // 5. The voice-system block.
  if (ClickVoiceSystem(x, y, s)) return true;
  // 6. Background sounds, voice continuation, the backlog switches.
  if (ClickBgs(T.BgsCvMute, T.BgsCvLevels, &BgsSettings.VoiceLevel, &BgsSettings.VoiceOn, T.BgsCvSample, 8000, x, y,
               s))
    return true;
  if (ClickBgs(T.BgsSeMute, T.BgsSeLevels, &BgsSettings.EffectLevel, &BgsSettings.EffectOn, T.BgsSeSample, 4000, x,
               y, s))
    return true;
  if (Enabled(T.VoiceContinueArea) && Inside(T.VoiceContinueArea, x, y, s)) {
    VoiceContinue = VoiceContinue ? 0 : 1;
    return true;
  }
  for (int k = 0; k < 2; ++k) {
    if (!Enabled(T.LogModes[k]) || !Inside(T.LogModes[k], x, y, s)) continue;
    // The index is the setting: area 0 turns the full log off and area 1 turns it on.
    // DrawOptionScreen uses the same index to pick the lit switch.
    FullLogEnabled = k;
    SetBacklogEnabled(k != 0);
    return true;
  }
  // 7. The colour sliders.
  for (int k = kColourSliderFirst; k <= kColourSliderLast; ++k) {
    const OptionButton& b = T.Buttons[k];
    if (!Enabled(b) || !InsideSlider(b, x, y, s)) continue;
    SetColourSlider(k, x, s);
    // The click moves the knob at once and grabs the slider, which lets HoverOptionScreen carry on
    // the drag while the button is held.
    S.ColourSliderGrab = k;
    return true;
  }
  S.ColourSliderGrab = 0;
  return true;
}

// Cancelling works only if the block defined a return button within the range searched; otherwise
// false is returned and the screen stays open.
bool CancelOptionScreen() {
  for (int i = 0; i <= kColourSliderLast + 1; ++i) {
    if (T.Buttons[i].Flags != kOptReturn) continue;
    ReturnFromOptions();
    return true;
  }
  return false;
}

// Draws from back to front, so the order of the steps decides what covers what: the highlight lies
// over the switches, and the pop-ups lie over the highlight.
void DrawOptionScreen() {
  if (!FrameBuffer) return;
  // 1. The background.
  if (OptionBackground) CopyScreenByRows(FrameBuffer, OptionBackground);
  // 2. The buttons whose setting holds, the filled notches, the full-screen kinds.
  for (int i = 0; i <= kOptionDrawLast; ++i) {
    const OptionButton& b = T.Buttons[i];
    if (b.Flags == 0) continue;
    if (SettingHolds(b)) OnLook(b);
    else if (NotchFilled(b)) HoverLook(b);
  }
  // The two looks exclude each other, because both depend on the same setting.
  if (T.FullOptions[0].Flags != 0 && AltTabAllowed != 0) OnLook(T.FullOptions[0]);
  if (T.FullOptions[1].Flags != 0 && AltTabAllowed == 0) OnLook(T.FullOptions[1]);
  // 3. The window sample: the painted block at the colour's alpha, then its frame.
  const OptionButton& w = T.WindowSample;
  if (Enabled(w)) {
    // The colour block is taken from the bottom rows of the parts image: with a screen height of
    // 600 and a sample height of 100, the source starts at row 500. It has no mask, so the alpha
    // channel alone sets how far the backdrop shows through.
    DrawScreenPiece(FrameBuffer, PartsImage, nullptr, w.X, w.Y, 0, int64_t(ScreenHeight) - w.Height, w.Width,
                    w.Height, CurrentWindowColor.A);
    OnLook(w);
  }
  // 4. The voice-system block.
  DrawVoiceSystem();
  // 5. The colour knobs.
  for (int k = kColourSliderFirst; k <= kColourSliderLast; ++k) {
    const OptionButton& b = T.Buttons[k];
    if (!Enabled(b)) continue;
    // The knob's offset is the channel value itself, one pixel per unit: b.X 300 and value 128 put
    // it at 428.
    const int32_t v = ColourOf(CurrentWindowColor, k - kColourSliderFirst);
    DrawScreenPiece(FrameBuffer, PartsImage, PartsMask, int64_t(b.X) + v, b.Y, b.OnSourceX, b.OnSourceY,
                    int64_t(b.Width) * 2, b.Height, 255);
  }
  // 6. Background sounds and voice continuation.
  DrawBgs(T.BgsSeMute, T.BgsSeLevels, BgsSettings.EffectLevel, BgsSettings.EffectOn);
  DrawBgs(T.BgsCvMute, T.BgsCvLevels, BgsSettings.VoiceLevel, BgsSettings.VoiceOn);
  if (VoiceContinue && Enabled(T.VoiceContinueArea)) OnLook(T.VoiceContinueArea);
  // 7. The highlight, or the sub-pop-up.
  const OptionHighlightRecord& h = S.Highlight;
  // Other kinds, 0 and 1 among them, draw no highlight and let the sub-pop-up through. A highlight
  // of kind 8 or 24 suppresses it.
  if (h.Kind == 8 || h.Kind == 24) {
    const bool images = h.Kind == 24;
    // The option images may not have been loaded by this block, so kind 24 is drawn only when they
    // are present.
    if (!images || HasOptionImages())
      DrawScreenPiece(FrameBuffer, images ? OptionImage : PartsImage, images ? OptionImageMask : PartsMask, h.X, h.Y,
                      h.SourceX, h.SourceY, h.Width, h.Height, 255);
  } else if (S.SubPopUpShown) {
    DrawScreenPiece(FrameBuffer, PartsImage, PartsMask, S.SubPopUpX, S.SubPopUpY, S.SubPopUpSourceX,
                    S.SubPopUpSourceY, S.SubPopUpWidth, S.SubPopUpHeight, 255);
  }
  // 8. The full-screen note of the small screen.
  if (FullScreen && ScreenWidth == 800) DrawScreenPiece(FrameBuffer, PartsImage, PartsMask, 525, 320, 0, 340, 184, 16, 255);
  // 9. The pop-ups.
  switch (S.HoverId) {
    case kOptHoverBgsEffects: PopUpLook(T.BgsPopUps[0]); break;
    case kOptHoverBgsVoices: PopUpLook(T.BgsPopUps[1]); break;
    case kOptHoverBacklog: PopUpLook(T.LogPopUps[0]); break;
    case kOptHoverVoiceContinue: PopUpLook(T.VoiceContinuePopUp); break;
    default:
      // The unsigned compare filters out -1, the value for "over nothing", along with ids past the
      // end of the table.
      if (uint32_t(S.HoverId) < uint32_t(kOptionButtonCount)) PopUpLook(T.PopUps[S.HoverId]);
      break;
  }
  if (S.SubPopUpId == 0 || S.SubPopUpId == 1) PopUpLook(T.SubPopUps[S.SubPopUpId]);
  // 10. The backlog switch of the setting.
  const OptionButton& log = T.LogModes[FullLogEnabled != 0 ? 1 : 0];
  if (Enabled(log)) OnLook(log);
}

// Buffers left from an earlier load are reused. The loaded flag is set last, so if either
// allocation fails it is not raised.
void LoadOptionImages(int image) {
  const size_t n = ScreenBufferSize();
  if (!OptionImage) OptionImage = static_cast<uint8_t*>(std::calloc(n, 1));
  if (!OptionImageMask) OptionImageMask = static_cast<uint8_t*>(std::calloc(n, 1));
  if (!OptionImage || !OptionImageMask) return;
  LoadRgbaImage(image, OptionImage, OptionImageMask, ScreenWidth, ScreenHeight);
  S.ImagesLoaded = 1;
}

void FreeOptionImages() {
  std::free(OptionImage);
  std::free(OptionImageMask);
  std::free(OptionBackground);
  // The pointers must be nulled: the loaders allocate only when they find null, and a second call
  // to this function then frees nothing twice.
  OptionImage = OptionImageMask = OptionBackground = nullptr;
  S.ImagesLoaded = 0;
}

bool HasOptionImages() { return S.ImagesLoaded != 0 && OptionImage && OptionImageMask; }

const uint8_t* GetOptionImage(int mask) { return mask ? OptionImageMask : OptionImage; }
