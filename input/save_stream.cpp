// The save stream's one serialiser: Transfer walks the fields in file order, and the
// writer and the reader are its two directions.
#include "input/save_stream.h"

#include <algorithm>
#include <cstring>

#include "core/format_keys.h"
#include "platform/failure_log.h"
#include "state/game_state.h"
#include "state/message.h"
#include "state/script_state.h"
#include "state/system_info.h"

namespace {
// Appends each field to the caller's vector, which it borrows and does not own. Its methods match
// StreamReader's by name and arguments, so Transfer compiles against either; that is why they take
// non-const pointers they do not write through.
class StreamWriter {
 public:
  explicit StreamWriter(std::vector<uint8_t>* out) : out_(out) {}
  void Masked(void* p, size_t n, uint8_t mask) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    for (size_t i = 0; i < n; ++i) out_->push_back(uint8_t(b[i] ^ mask));
  }
  void Block(void* p, size_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    out_->insert(out_->end(), b, b + n);
  }
  // The first `words` int32 XORed with the mask, the rest as it is.
  void MaskedWords(TransitionRecord* r, int words, uint8_t mask) {
    // The XOR works on a copy, so the caller's record stays plain. The mask fits in a byte, so
    // only the lowest eight bits of each word change.
    TransitionRecord c = *r;
    int32_t* w = &c.X;
    for (int i = 0; i < words; ++i) w[i] ^= int32_t(mask);
    Block(&c, sizeof c);
  }
  void Pair(int32_t* v, const char* field) {
    int32_t value = *v;
    // A value outside the two-byte range is logged and clamped instead of stopping the save,
    // because the stream must keep its fixed length: -3 is written as 0 and 70000 as 65279.
    if (value < 0 || value > kMaxPairValue) {
      ReportFailure("save", std::string(field) + " " + std::to_string(value) + " does not fit its field");
      value = std::clamp(value, 0, kMaxPairValue);
    }
    uint8_t b[2];
    EncodePair(value, b);
    Block(b, 2);
  }
  // A negative background is 0xFF then its magnitude.
  void Background(int32_t* v) {
    if (*v >= 0) {
      // From 65025 (255 * 255) the high byte would itself be 0xFF, which the reader takes as the
      // mark of a negative value. 65030 would encode as FF 05, the same bytes as -5.
      if (*v >= 255 * 255) ReportFailure("save", "background " + std::to_string(*v) + " does not fit its field");
      Pair(v, "background");
      return;
    }
    // One byte holds the magnitude, so anything below -255 is stored as -255 and logged. -5
    // becomes FF 05.
    int32_t m = -int64_t(*v) > 255 ? 255 : -*v;
    if (m != -*v) ReportFailure("save", "background " + std::to_string(*v) + " does not fit its field");
    uint8_t b[2] = {0xFF, uint8_t(m)};
    Block(b, 2);
  }
  // The low byte of an int32, masked.
  void LowByte(uint8_t* v, uint8_t mask) { Masked(v, 1, mask); }
  void Thumbnail(const uint8_t* thumbnail) {
    // The else branch keeps the field's length, so the fields after it stay at their offsets.
    if (thumbnail) out_->insert(out_->end(), thumbnail, thumbnail + kThumbnailBytes);
    else out_->insert(out_->end(), kThumbnailBytes, 0);
  }

 private:
  std::vector<uint8_t>* out_;
};

// Walks a borrowed buffer with one moving pointer; the buffer must outlive the reader. Unmasking
// is the same XOR as masking, so both directions use the same mask constants.
class StreamReader {
 public:
  explicit StreamReader(const uint8_t* bytes) : p_(bytes) {}
  void Masked(void* p, size_t n, uint8_t mask) {
    uint8_t* b = static_cast<uint8_t*>(p);
    const uint8_t* src = Take(n);
    for (size_t i = 0; i < n; ++i) b[i] = uint8_t(src[i] ^ mask);
  }
  void Block(void* p, size_t n) { std::memcpy(p, Take(n), n); }
  void MaskedWords(TransitionRecord* r, int words, uint8_t mask) {
    Block(r, sizeof *r);
    int32_t* w = &r->X;
    for (int i = 0; i < words; ++i) w[i] ^= int32_t(mask);
  }
  void Pair(int32_t* v, const char*) { *v = DecodePair(Take(2)); }
  void Background(int32_t* v) {
    // The first byte decides the form: FF 05 gives -5, while 03 EB gives 3 * 255 + 235 = 1000.
    const uint8_t* b = Take(2);
    *v = b[0] == 0xFF ? -int32_t(b[1]) : DecodePair(b);
  }
  void LowByte(uint8_t* v, uint8_t mask) { Masked(v, 1, mask); }
  void Thumbnail(const uint8_t*) { Take(kThumbnailBytes); }

 private:
  // The caller checked the whole size first.
  const uint8_t* Take(size_t n) {
    // No end is checked here. A field added to Transfer therefore needs kSlotFileSize and
    // kQuickFileSize changed with it, or reads would run past the buffer.
    const uint8_t* at = p_;
    p_ += n;
    return at;
  }
  const uint8_t* p_;
};

// The order and width of these calls are the file format. Moving or resizing a field makes
// existing saves unreadable and shifts the offset constants in the header. Block copies raw struct
// bytes, so the layout of the record types is part of the format too.
template <class Io>
void Transfer(Io& io, SaveImage& s, bool slot, const uint8_t* thumbnail) {
  io.Masked(&s.Mode, 1, SaveMaskA);
  io.Masked(s.Flags, sizeof s.Flags, SaveMaskA);
  io.Masked(s.Counts, sizeof s.Counts, SaveMaskB);
  io.LowByte(&s.ScriptLow, SaveMaskA);
  io.Pair(&s.StatementCount, "statement count");
  io.LowByte(&s.Reserved, SaveMaskA);
  io.Masked(s.ShortTitle, sizeof s.ShortTitle, SaveMaskA);
  io.Background(&s.Background);
  io.LowByte(&s.PartsSheet, SaveMaskC);
  for (TransitionRecord* r : {&s.Window, &s.Slot0, &s.Slot1, &s.ButtonMode}) io.Block(r, sizeof *r);
  io.Block(s.Buttons, sizeof s.Buttons);
  io.Block(s.Anime, sizeof s.Anime);
  io.Block(s.MenuButtons, sizeof s.MenuButtons);
  io.Block(s.ScreenObjects, sizeof s.ScreenObjects);
  io.LowByte(&s.Bgm, SaveMaskC);
  io.LowByte(&s.NamePlate, SaveMaskC);
  io.LowByte(&s.AnimeSlotsId, SaveMaskC);
  io.Pair(&s.MessageIndex, "message index");
  io.LowByte(&s.Voice, SaveMaskC);
  io.Block(&s.VoiceFlag, 1);
  io.LowByte(&s.Bar, SaveMaskA);
  // The two layouts differ just here: a 16-byte date plus 256 * 192 * 3 = 147456 thumbnail bytes
  // make 147472, which is 160830 - 13358.
  if (slot) {
    io.Block(&s.Date, sizeof s.Date);
    io.Thumbnail(thumbnail);
  }
  io.Masked(s.Title, sizeof s.Title, SaveMaskA);
  io.Pair(&s.ScriptNumber, "script number");
  io.Block(&s.TempMovie, sizeof s.TempMovie);
  io.Block(&s.MovieBackground, sizeof s.MovieBackground);
  io.Block(s.AnimeHeads, sizeof s.AnimeHeads);
  io.Block(&s.RandomSe, sizeof s.RandomSe);
  io.Block(&s.ObjectPart, sizeof s.ObjectPart);
  io.Block(&s.CustomWindow, sizeof s.CustomWindow);
  io.Block(&s.Text, sizeof s.Text);
  io.MaskedWords(&s.FreeParts, 6, SaveMaskC);
  io.Block(&s.MenuAnime0, sizeof s.MenuAnime0);
  io.Block(s.Layers, sizeof s.Layers);
  // The arrays decay to pointers in this list, so the size of three int32 is spelled out instead
  // of taken with sizeof.
  for (int32_t* block : {s.BlinkFrames, s.BlinkImages, s.BlinkDelays, s.BlinkStates, s.BlinkReservedWords})
    io.Block(block, 3 * sizeof(int32_t));
  io.Block(s.BlinkDelays64, sizeof s.BlinkDelays64);
  io.Block(s.BlinkPhases, sizeof s.BlinkPhases);
  io.Block(s.FontPosition, sizeof s.FontPosition);
  io.Block(&s.BackgroundSounds, sizeof s.BackgroundSounds);
}

void Terminate(char* text, size_t size) {
  // Needs a size of at least 1. The last byte is given up even when the text fills the field, so
  // the scan below always meets a zero.
  text[size - 1] = 0;
  // A lead byte of Shift-JIS without its trail byte is dropped.
  size_t n = strnlen(text, size);
  // The scan starts at the front because a trail byte can have a value in the lead range; looking
  // at the last byte alone could not tell them apart. For 41 83 the walk reaches 83 with nothing
  // after it and cuts the text to 41.
  size_t i = 0;
  while (i < n) {
    const uint8_t c = uint8_t(text[i]);
    const bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
    if (lead && i + 1 >= n) {
      text[i] = 0;
      break;
    }
    i += lead ? 2 : 1;
  }
}

// Both ends are included, so an index check passes count - 1 as its upper end.
bool InRange(int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; }
bool InScreen(const TransitionRecord& r) {
  return InRange(r.Width, 0, ScreenWidth) && InRange(r.Height, 0, ScreenHeight) && InRange(r.SourceX, 0, ScreenWidth) &&
         InRange(r.SourceY, 0, ScreenHeight);
}
}  // namespace

// The value must lie in 0 to kMaxPairValue. 1000 gives 3 and 235; the largest, 65279, gives 255
// and 254. 65280 would need a high byte of 256, which wraps to 0.
void EncodePair(int32_t value, uint8_t out[2]) {
  out[0] = uint8_t(value / 255);
  out[1] = uint8_t(value % 255);
}
// Takes any two bytes, including a low byte of 255 that EncodePair does not produce. FF FF gives
// 65280, one above kMaxPairValue, which is why CheckSaveImage still tests the decoded positions.
int32_t DecodePair(const uint8_t in[2]) { return int32_t(in[0]) * 255 + in[1]; }

std::vector<uint8_t> EncodeSaveImage(const SaveImage& image, const uint8_t* thumbnail) {
  std::vector<uint8_t> out;
  const bool slot = thumbnail != nullptr;
  out.reserve(slot ? kSlotFileSize : kQuickFileSize);
  // Transfer takes a non-const image because the reader fills it; the copy lets the writer share
  // it while the caller's image stays const.
  SaveImage copy = image;
  StreamWriter w(&out);
  Transfer(w, copy, slot, thumbnail);
  return out;
}

bool DecodeSaveImage(const uint8_t* bytes, size_t size, bool slot, SaveImage* image) {
  // This must come before any read, since the reader has no bounds of its own. On failure the
  // caller's image is left untouched.
  if (size != (slot ? kSlotFileSize : kQuickFileSize)) return false;
  *image = SaveImage{};
  StreamReader r(bytes);
  Transfer(r, *image, slot, nullptr);
  return true;
}

void CaptureSaveImage(SaveImage* out) {
  SaveImage& s = *out;
  s = SaveImage{};
  // While the fake point is active, its own statement count and movie state are saved in place of
  // the live ones.
  const bool fake = FakePoint.FakeActive == 1;
  // A hidden window is a passing state, so the mode beneath it is stored.
  s.Mode = uint8_t(GameMode == kModeWindowHidden ? PreviousGameMode : GameMode);
  std::memcpy(s.Flags, FlagTable, sizeof s.Flags);
  std::memcpy(s.Counts, CountTable, sizeof s.Counts);
  // Keeps the low byte alone, so script 300 gives 44; the full number goes into ScriptNumber
  // below.
  s.ScriptLow = uint8_t(ScriptNumber);
  s.StatementCount = fake ? FakePoint.FakeCount : StatementCount;
  s.Reserved = uint8_t(SaveReservedWord);
  std::memcpy(s.ShortTitle, SaveTitle, sizeof s.ShortTitle);
  s.Background = Rec(kRecBackground).Id;
  s.PartsSheet = uint8_t(Rec(kRecBackgroundChange).Id);
  s.Window = Rec(kRecWindow);
  // The option record has no field of its own in the stream; its on state travels as bit 0x10 of
  // the window's State.
  if (Rec(kRecWindowOption).State != 0) s.Window.State |= 0x10;
  s.Slot0 = Rec(kRecCharacterSlot0);
  s.Slot1 = Rec(kRecCharacterSlot1);
  s.ButtonMode = Rec(kRecButtonMode);
  std::memcpy(s.Buttons, ButtonList, sizeof s.Buttons);
  std::memcpy(s.Anime, AnimeObject, sizeof s.Anime);
  std::memcpy(s.MenuButtons, MenuButtonTable, sizeof s.MenuButtons);
  std::memcpy(s.ScreenObjects, ScreenObjectTable, sizeof s.ScreenObjects);
  s.Bgm = uint8_t(CurrentBgmNo);
  s.NamePlate = uint8_t(Rec(kRecNamePlate).Id);
  s.AnimeSlotsId = uint8_t(Rec(kRecAnimeSlots).Id);
  s.MessageIndex = MessageIndex;
  // In the choice modes the voice number comes from history entry 1 instead of entry 0. The flag
  // below looks at entry 0 in every mode and is set in story mode alone.
  const bool history_voice = IsStoryChoiceMode(GameMode) || GameMode == kModeSingleChoice;
  s.Voice = uint8_t(MessageHistory[history_voice ? 1 : 0].VoiceNumber);
  s.VoiceFlag = MessageHistory[0].VoiceNumber != 0 && GameMode == kModeStory ? 1 : 0;
  const TransitionRecord& bar = Rec(kRecButtonBar);
  // Packs the number and the on state into one byte, with the state in bit 0: Id 3 gives 7 when on
  // and 6 when off. Ids above 127 lose their top bit.
  s.Bar = uint8_t((bar.Id * 2 + (bar.State != 0 ? 1 : 0)) & 0xFF);
  std::memcpy(s.Title, SaveTitle, sizeof SaveTitle);
  s.ScriptNumber = ScriptNumber;
  s.TempMovie = TempMovieRecord;
  s.MovieBackground = MovieBackgroundRecord;
  // Must follow the copy of the whole record, which would otherwise overwrite it.
  if (fake) s.MovieBackground.Sequence = FakePoint.FakeMovieState;
  for (int t = 0; t < kCharaAnimeTracks; ++t) {
    const CharaAnimeTrackRecord& k = CharaAnimeTrack[t];
    s.AnimeHeads[t][0] = k.TickCount;
    s.AnimeHeads[t][1] = k.FrameCount;
    s.AnimeHeads[t][2] = k.TicksPerFrame;
    s.AnimeHeads[t][3] = k.Spare;
  }
  s.RandomSe = RandomSeList;
  s.ObjectPart = Rec(kRecObjectPart);
  s.CustomWindow = Overlay(kOvlCustomWindow);
  s.Text = Rec(kRecText);
  s.FreeParts = Overlay(kOvlFreeParts);
  s.MenuAnime0 = MenuAnimeTable[0];
  for (int i = 0; i < 6; ++i) s.Layers[i] = Rec(kRecCharacterLayer0 + i);
  // The live counters are one record each, but the stream keeps one array per field, so they are
  // turned round here.
  for (int k = 0; k < 3; ++k) {
    s.BlinkFrames[k] = BlinkCounters[k].FrameCount;
    s.BlinkImages[k] = BlinkCounters[k].ImageCount;
    s.BlinkDelays[k] = BlinkCounters[k].DelayCount;
    s.BlinkStates[k] = BlinkCounters[k].BlinkState;
    s.BlinkReservedWords[k] = BlinkReserved[k];
    s.BlinkPhases[k] = BlinkCounters[k].Phase;
  }
  std::memcpy(s.BlinkDelays64, BlinkDelayTable, sizeof s.BlinkDelays64);
  s.FontPosition[0] = ScriptFontPosition.Set;
  s.FontPosition[1] = ScriptFontPosition.X;
  s.FontPosition[2] = ScriptFontPosition.Y;
  s.BackgroundSounds = BackgroundSoundSlots;
}

// Stops at the first failure and returns its reason. The texts are terminated before any test, so
// the image is changed even when it is refused.
std::string CheckSaveImage(SaveImage* image) {
  SaveImage& s = *image;
  Terminate(s.Title, sizeof s.Title);
  Terminate(s.MovieBackground.FileName, sizeof s.MovieBackground.FileName);
  for (auto& name : s.BackgroundSounds.BgcvFile) Terminate(name, sizeof name);
  if (s.Mode >= kModeConfirm || s.Mode == kModeMovie) return "mode " + std::to_string(s.Mode) + " cannot be loaded";
  const int32_t mode = s.Mode == kModeWindowHidden ? kModeStory : s.Mode;
  if (!InRange(s.StatementCount, 0, kMaxPairValue) || !InRange(s.MessageIndex, 0, kMaxPairValue))
    return "position out of range";
  for (const AnimeObjectRecord& a : s.Anime)
    if (!InRange(a.Current, 0, kAnimeFrameCount - 1) || !InRange(a.LastIndex, 0, kAnimeFrameCount - 1))
      return "animation frame out of range";
  // This is a count, so kCharaAnimeFrames itself is allowed; the frame index in the slots below
  // must stay one under it.
  for (const auto& head : s.AnimeHeads)
    if (!InRange(head[1], 0, kCharaAnimeFrames)) return "track frame count out of range";
  // Rate is tested as a frame index when any of the bits in 0x66000 is set; otherwise its value is
  // let through.
  for (const TransitionRecord* r : {&s.Slot0, &s.Slot1})
    if ((r->State & 0x66000) != 0 && !InRange(r->Rate, 0, kCharaAnimeFrames - 1)) return "track frame out of range";
  for (int32_t p : s.BlinkPhases)
    if (!InRange(p, 0, kBlinkPhases - 1)) return "blink phase out of range";
  // The clip count lies inside a raw block, still as a base-255 pair, so it is decoded here: 00 0A
  // is 10 and passes, 01 00 is 255 and is refused.
  if (s.MovieBackground.Kind == 2) {
    const int32_t clips = DecodePair(s.MovieBackground.ClipCount);
    if (!InRange(clips, 1, 10)) return "clip count out of range";
  }
  if (!InRange(s.RandomSe.Count, 0, 10)) return "random-effect count out of range";
  // The name-plate cell: five a row on the 600-row name sheet.
  {
    // At width 640 there are 600 / 30 = 20 rows, so plates 0 to 99 pass; otherwise 600 / 34 = 17
    // rows allow 0 to 84.
    const int32_t ch = ScreenWidth == 640 ? 30 : 34;
    if (s.NamePlate >= 5 * (600 / ch)) return "name plate out of its sheet";
  }
  // Id 0 skips the test. With any other Id a zero width or height is refused, whereas InScreen
  // accepts zero for a free part.
  if (s.ObjectPart.Id != 0 && (!InRange(s.ObjectPart.Width, 1, ScreenWidth) || !InRange(s.ObjectPart.Height, 1, ScreenHeight)))
    return "object part larger than the screen";
  if (s.FreeParts.State != 0 && s.FreeParts.Id != 0 && !InScreen(s.FreeParts)) return "free part larger than the screen";
  // Definition blocks: numbers of data06.odn's directory.
  for (int32_t block : {s.Window.Id, s.CustomWindow.Id, int32_t(s.AnimeSlotsId)})
    if (!InRange(block, 0, 0xFFFF)) return "definition block out of range";
  if (mode == kModeTempMovie && s.TempMovie.KeptCount < 0) return "movie position out of range";
  return "";
}
