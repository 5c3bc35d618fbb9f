// The menu interpreter: the menu keywords, the If blocks and the save-slot rows.
#include "screens/screen_definition.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "core/compositor_blit.h"
#include "core/format_keys.h"
#include "core/image_archive.h"
#include "core/scene_lock.h"
#include "core/screen_buffers.h"
#include "core/system_ini.h"
#include "input/save_files.h"
#include "input/save_stream.h"
#include "platform/files.h"
#include "scene/characters.h"
#include "scene/message_text.h"
#include "scene/transition.h"
#include "script/script_store.h"
#include "state/scene_state.h"
#include "state/parts.h"
#include "state/save_state.h"
#include "state/script_state.h"
#include "state/settings.h"

namespace {

using Args = DefinitionArgs;

// The shared definition cursor of the If blocks.
DefinitionRun* g_cursor = nullptr;
// Nested If blocks deeper than this are passed over whole.
constexpr int kMaxIfDepth = 64;
// Counts the If blocks open at this moment. IfBlock alone raises and lowers it, and it does both
// on the same path, so it is back at its earlier value when a block returns.
int g_if_depth = 0;

// Shared by the runs over a whole definition block and by the empty fallback run in
// RunMenuStatement.
constexpr DefinitionRules kMenuRules{"menu", kMaxDefinitionInts, MissingDefinition::Fatal, kMissingDefinitionCode};

// The four lookups below compare as unsigned, so a negative index becomes a huge number and one
// test rejects both ends. An index outside the table gives null, and the keyword handlers then
// leave the tables untouched.
PartRecord* Button(int32_t k) { return uint32_t(k) < uint32_t(kMenuButtonCount) ? &MenuButtonTable[k] : nullptr; }
PartRecord* Object(int32_t k) { return uint32_t(k) < uint32_t(kScreenObjectCount) ? &ScreenObjectTable[k] : nullptr; }
PartRecord* Anime(int32_t k) { return uint32_t(k) < uint32_t(kMenuAnimeCount) ? &MenuAnimeTable[k] : nullptr; }
PartRecord* Link(int32_t k) { return uint32_t(k) < uint32_t(kMenuLinkCount) ? &MenuLinkTable[k] : nullptr; }

// Variables outside their tables read as 0.
int32_t FlagAt(int32_t i) { return uint32_t(i) < uint32_t(kFlagCount) ? FlagTable[i] : 0; }
int32_t CountAt(int32_t i) { return uint32_t(i) < uint32_t(kCountCount) ? CountTable[i] : 0; }
int32_t LCountAt(int32_t i) { return uint32_t(i) < uint32_t(kLCountCount) ? LCountTable[i] : 0; }
// Both the bank and the entry must be in range before the table is read.
int32_t OmakeAt(int32_t bank, int32_t i) {
  return uint32_t(bank) < uint32_t(kOmakeBanks) && uint32_t(i) < uint32_t(kOmakeEntries) ? OmakeTable[bank][i] : 0;
}

void Geometry(PartRecord& r, const int32_t* a) {
  r.X = a[0];
  r.Y = a[1];
  r.Width = a[2];
  r.Height = a[3];
}

// Marks the screen object layer's own record. SetObject and SetValue call this; SetObjectEx,
// WriteObject and SetAnimeObject fill an object without it.
void ShowObjects() { Rec(kRecScreenObjects).State = 1; }

// Menu buttons.
void MenuButton(PartRecord& r, const int32_t* a) {
  Geometry(r, a);
  r.AltSourceX = a[4];
  r.AltSourceY = a[5];
  r.Value = a[6];
  r.Kind = 1;
}
// Argument 7 picks the record and the others fill it, so a later statement with the same index
// overwrites the earlier one. The flag and count variants add their extra arguments after that
// index.
void SetMenu(const Args& s, DefinitionRun&) {
  if (PartRecord* r = Button(s.a[7])) MenuButton(*r, s.a);
}
void SetMenuFlg(const Args& s, DefinitionRun&) {
  if (PartRecord* r = Button(s.a[7])) {
    MenuButton(*r, s.a);
    r->Extra1 = s.a[8];
  }
}
void SetMenuCnt(const Args& s, DefinitionRun&) {
  if (PartRecord* r = Button(s.a[7])) {
    MenuButton(*r, s.a);
    r->Extra1 = s.a[8];
    r->Extra2 = s.a[9];
  }
}
// Unlike the plain menu buttons, a page button keeps its picture position in SourceX and SourceY
// and leaves AltSourceX and AltSourceY alone.
void SetPageButton(const Args& s, DefinitionRun&) {
  if (PartRecord* r = Button(s.a[7])) {
    Geometry(*r, s.a);
    r->SourceX = s.a[4];
    r->SourceY = s.a[5];
    r->Value = s.a[6];
    r->Kind = 2;
  }
}
template <int32_t Kind>
void ExtraMenu(const Args& s, DefinitionRun&) {
  if (PartRecord* r = Button(s.a[7])) {
    MenuButton(*r, s.a);
    r->Kind = Kind;
    r->Extra1 = s.a[8];
    r->Extra2 = s.a[9];
  }
}
// Takes no record index: it writes one fixed record, and only its Kind and Value.
void SetRbutton(const Args& s, DefinitionRun&) {
  MenuButtonTable[kMenuRightClickRecord].Kind = 1;
  MenuButtonTable[kMenuRightClickRecord].Value = s.a[0];
}
// The argument order differs from Geometry: the picture position comes before the size, and the
// record index follows as argument 6 instead of 7.
void MovieModeButton(PartRecord& r, const int32_t* a) {
  r.X = a[0];
  r.Y = a[1];
  r.AltSourceX = a[2];
  r.AltSourceY = a[3];
  r.Width = a[4];
  r.Height = a[5];
}
void SetMovieModeMenu(const Args& s, DefinitionRun&) {
  if (PartRecord* r = Button(s.a[6])) {
    MovieModeButton(*r, s.a);
    r->Value = s.a[7];
    r->Kind = 1;
  }
}
void SetSymtemMenu(const Args& s, DefinitionRun&) {
  if (PartRecord* r = Button(s.a[6])) {
    MovieModeButton(*r, s.a);
    r->Kind = 256;
  }
}
void SetMovieModeAutoMatic(const Args& s, DefinitionRun&) {
  if (PartRecord* r = Button(s.a[9])) {
    r->X = s.a[1];
    r->Y = s.a[2];
    r->Width = s.a[3];
    r->Height = s.a[4];
    r->AltSourceX = s.a[5];
    r->AltSourceY = s.a[6];
    r->SourceX = s.a[7];
    r->SourceY = s.a[8];
    // Mode 0 gives kind 2 and mode 1 gives kind 4. The sum is done unsigned so that a huge
    // argument wraps instead of overflowing.
    r->Kind = int32_t(2u * uint32_t(s.a[0]) + 2u);
  }
}

// Screen objects.
void ObjectPiece(PartRecord& r, const int32_t* a) {
  Geometry(r, a);
  r.SourceX = a[4];
  r.SourceY = a[5];
}
void SetObject(const Args& s, DefinitionRun&) {
  if (PartRecord* r = Object(s.a[6])) {
    ObjectPiece(*r, s.a);
    r->Kind = 1;
    ShowObjects();
  }
}
void SetObjectEx(const Args& s, DefinitionRun&) {
  if (PartRecord* r = Object(s.a[6])) {
    ObjectPiece(*r, s.a);
    r->Kind = 2;
    r->Extra2 = s.a[7];
  }
}
// Fills the record first because WriteObjectArea reads its rectangle back from the table. Kind
// stays as it was; the piece goes straight into the background.
void WriteObject(const Args& s, DefinitionRun&) {
  if (PartRecord* r = Object(s.a[6])) {
    ObjectPiece(*r, s.a);
    WriteObjectArea(s.a[6]);
  }
}
// Sources 4, 5 and 6 are banks 0, 1 and 2 of OmakeTable, so source 5 with index 7 reads
// OmakeTable[1][7]. An unknown source reads as 0.
int32_t VariableValue(int32_t source, int32_t i) {
  switch (source) {
    case 1: return FlagAt(i);
    case 2: return CountAt(i);
    case 3: return LCountAt(i);
    case 4:
    case 5:
    case 6: return OmakeAt(source - 4, i);
    default: return 0;
  }
}
void SetValue(const Args& s, DefinitionRun&) {
  if (PartRecord* r = Object(s.a[8])) {
    ObjectPiece(*r, s.a);
    // The variable is read while the definition runs, so the record keeps a snapshot. A later
    // change to the variable shows only after the definition is run again.
    r->Value = r->Extra2 = VariableValue(s.a[6], s.a[7]);
    r->Kind = 2;
    ShowObjects();
  }
}
// Acts only while save99 is absent: the object's picture moves one width to the left on the sheet
// (SourceX 200 with Width 80 becomes 120) and the button of the same index is switched off. It has
// to follow the statements that set up that object and button, since they would write SourceX and
// Kind again.
void QuickLoadMenu(const Args& s, DefinitionRun&) {
  const int32_t k = s.a[0];
  if (!Object(k) || FileExists("data\\save99.odn")) return;
  PartRecord& o = ScreenObjectTable[k];
  o.SourceX = int32_t(int64_t(o.SourceX) - o.Width);
  MenuButtonTable[k].Kind = 0;
  // The animation's start record holds its own copy of the picture position, so it has to follow
  // the move.
  ObjectAnimeStart[k].SourceX = o.SourceX;
}
void SetAnimeObject(const Args& s, DefinitionRun&) {
  PartRecord* r = Object(s.a[9]);
  if (!r) return;
  ObjectPiece(*r, s.a);
  const int32_t speed = s.a[6], lead = s.a[7], kind = s.a[8];
  r->Extra2 = kind;
  // With simple effects the object stands at its final place at once, and its start record is not
  // written.
  if (EffectsSimple) {
    r->Kind = 1;
    return;
  }
  PartRecord& a = ObjectAnimeStart[s.a[9]];
  // The start record begins as a copy of the resting place, and the switch then changes only what
  // differs at the start. The object's own record keeps the final position and size.
  a = *r;
  // The distance outside the screen at which a slide starts. Speed 10 and lead 5 give 50, so kind
  // 0 on a screen 800 wide starts at X 850 and kind 1 starts at X -50.
  const int32_t run_in = int32_t(int64_t(speed) * lead);
  switch (kind) {
    case 0:
      a.X = int32_t(int64_t(ScreenWidth) + run_in);
      a.Width = 0;
      break;
    case 1:
      a.X = int32_t(-int64_t(run_in));
      a.Width = 0;
      // With no width yet, the source starts at the right edge of the piece, so the part nearest
      // the screen can appear first. Kind 2 does the same with the bottom edge.
      a.SourceX = int32_t(int64_t(r->SourceX) + r->Width);
      break;
    case 2:
      a.Y = int32_t(-int64_t(run_in));
      a.Height = 0;
      a.SourceY = int32_t(int64_t(r->SourceY) + r->Height);
      break;
    case 3:
      a.Y = 600;
      a.Height = 0;
      break;
    case 4:
      a.X = int32_t(int64_t(r->X) + 20);
      a.Value = lead;
      break;
    case 5:
      a.X = int32_t(int64_t(r->X) - 20);
      a.Value = lead;
      break;
    default:
      break;
  }
  // For the known kinds the start record's Extra2 holds the speed, while the object's own Extra2
  // keeps the kind. An unknown kind leaves the copied kind number in both.
  if (uint32_t(kind) <= 5) a.Extra2 = speed;
  r->Kind = 4;
}

// Menu animations and links.
template <int32_t Kind>
void MenuAnime(const Args& s, DefinitionRun&) {
  PartRecord* r = Anime(s.a[8]);
  if (!r) return;
  r->Kind = Kind;
  r->Extra1 = s.a[0];
  r->X = s.a[1];
  r->Y = s.a[2];
  r->Width = s.a[3];
  r->Height = s.a[4];
  r->SourceX = s.a[5];
  r->SourceY = s.a[6];
  r->Extra2 = r->Value = s.a[7];
  // The pictures of the sheet's first row: the first one past the screen's right edge ends it.
  const int64_t total = uint32_t(s.a[7]);
  // Extra2 keeps the full picture count and Value the count that fits in the first row. With a
  // screen 800 wide, SourceX 100 and Width 150, 700 / 150 gives 4, so six pictures store Value 4.
  // At least 1 is stored even when SourceX lies past the edge.
  if (r->Width > 0 && total > 0) {
    const int64_t room = int64_t(ScreenWidth) - r->SourceX;
    const int64_t fit = room < 0 ? 0 : room / r->Width;
    if (fit < total) r->Value = int32_t(std::max<int64_t>(fit, 1));
  }
}
// Replaces only the rectangle of an animation. It has to come after RollAnime or SelectAnime for
// the same record, because they write the rectangle too; the first-row count in Value is not
// worked out again.
void SetAnimeParts(const Args& s, DefinitionRun&) {
  if (PartRecord* r = Anime(s.a[9])) Geometry(*r, s.a);
}
void RollLink(const Args& s, DefinitionRun&) {
  if (PartRecord* r = Link(s.a[5])) {
    r->X = s.a[1];
    r->Width = s.a[2];
    r->Height = s.a[3];
    r->Extra1 = s.a[4];
    r->Kind = 2;
  }
}
// Counts the nonzero entries of one bank from `first` on. When none is set the link record is left
// untouched, so the link does not appear through this statement.
void LinkExtraMenu(const Args& s, DefinitionRun&) {
  const int64_t count = uint32_t(s.a[1]), bank = s.a[2], first = uint32_t(s.a[3]);
  int32_t set = 0;
  // The 64-bit sum cannot overflow, and the end is cut at the table size. First 10 and count 5
  // look at entries 10 to 14.
  if (bank >= 0 && bank < kOmakeBanks)
    for (int64_t i = first; i < std::min<int64_t>(first + count, kOmakeEntries); ++i) set += OmakeTable[bank][i] != 0;
  PartRecord* r = Link(s.a[0]);
  if (set == 0 || !r) return;
  r->Kind = 16;
  r->Extra2 = set;
  r->Value = s.a[1];
  // The arguments give the lower right corner, so the size is taken off: 700 with a width of 120
  // gives X 580.
  r->X = int32_t(int64_t(s.a[4]) - s.a[8]);
  r->Y = int32_t(int64_t(s.a[5]) - s.a[9]);
  r->SourceX = s.a[6];
  r->SourceY = s.a[7];
  r->Width = s.a[8];
  r->Height = s.a[9];
}
void LinkPopUp(const Args& s, DefinitionRun&) {
  if (PartRecord* r = Link(s.a[0])) {
    r->Kind = 32;
    r->X = s.a[1];
    r->Y = s.a[2];
    r->SourceX = s.a[3];
    r->SourceY = s.a[4];
    r->Width = s.a[5];
    r->Height = s.a[6];
  }
}

// Title animations.
void SetTitleAnime(const Args& s, DefinitionRun&) {
  if (uint32_t(s.a[0]) >= uint32_t(kTitleAnimeCount)) return;
  TitleAnimeRecord& t = TitleAnime[s.a[0]];
  // The clamp keeps later walks over the frames inside the Frames array.
  t.FrameCount = std::clamp(s.a[1], 0, kTitleAnimeFrames);
  t.CycleLength = s.a[2];
  t.PauseTicks = s.a[3];
  t.CycleStep = s.a[4];
  t.Extra = s.a[5];
  t.State = 1;
  // The counters restart, so running the definition again plays the animation from its first
  // frame.
  t.Tick = t.FrameIndex = t.CyclePhase = 0;
}
// Argument 10 names the animation and argument 9 the frame. It writes only that frame, so it may
// come before or after SetTitleAnime.
void ObjectFrame(const Args& s, DefinitionRun&) {
  if (uint32_t(s.a[10]) >= uint32_t(kTitleAnimeCount) || uint32_t(s.a[9]) >= uint32_t(kTitleAnimeFrames)) return;
  TitleAnimeFrame& f = TitleAnime[s.a[10]].Frames[s.a[9]];
  f.X = s.a[0];
  f.Y = s.a[1];
  f.Width = s.a[2];
  f.Height = s.a[3];
  f.SourceX = s.a[4];
  f.SourceY = s.a[5];
  f.StepX = s.a[6];
  f.StepY = s.a[7];
  f.Ticks = s.a[8];
}

// Animation slots and tracks.
AnimeFrame* SlotFrame(int slot, int32_t frame) {
  if (uint32_t(slot) >= uint32_t(kAnimeObjectCount) || uint32_t(frame) >= uint32_t(kAnimeFrameCount)) return nullptr;
  return &AnimeObject[slot].Frames[frame];
}
// The slot comes from the caller of the whole definition, not from the statement; the statement
// gives only the frame number.
void SetFrame(const Args& s, DefinitionRun& run) {
  if (AnimeFrame* f = SlotFrame(run.slot, s.a[7])) {
    f->SourceX = s.a[4];
    f->SourceY = s.a[5];
    f->X = s.a[0];
    f->Y = s.a[1];
    f->Width = s.a[2];
    f->Height = s.a[3];
    f->Duration = s.a[6];
  }
}
void SetFile(const Args& s, DefinitionRun& run) {
  if (AnimeFrame* f = SlotFrame(run.slot, s.a[2])) {
    f->RawFrame = s.a[0];
    f->Duration = s.a[1];
  }
}
void AnimeSetFrame(const Args& s, DefinitionRun& run) { SetCharaAnimeFrame(run.slot, s.a); }

// Layer 0 or 1 is chosen by number, and any other number means layer 2. Nothing is loaded while
// either of the layer's buffers is null.
void LoadFile(const Args& s, DefinitionRun&) {
  uint8_t* image = LayerImage2;
  uint8_t* mask = LayerMask2;
  if (s.a[0] == 0) image = LayerImage0, mask = LayerMask0;
  if (s.a[0] == 1) image = LayerImage1, mask = LayerMask1;
  if (image && mask) LoadRgbaImage(s.a[1], image, mask, ScreenWidth, ScreenHeight);
}
void SetSkip(const Args& s, DefinitionRun&) { SkipStatements(s.a[0]); }
void LineSprite(const Args& s, DefinitionRun&) {
  DrawLineSprite(s.a[0], s.a[1], s.a[2], s.a[3], s.a[4], s.a[5], s.a[6]);
}
void LineSpriteEx(const Args& s, DefinitionRun&) {
  DrawLineSpriteEx(s.a[0], s.a[1], s.a[2], s.a[3], s.a[4], s.a[5], s.a[6]);
}

// Save-slot rows.
constexpr size_t kSlotFileBytes = 160830;
constexpr long kSlotTitleOffset = 158430;
constexpr long kSlotShortTitleOffset = 205;
constexpr int kCaptionRowBytes = kGlyphLayerWidth * 3;

bool IsSjisLead(uint8_t c) { return (c >= 0x81 && c <= 0x9f) || (c >= 0xe0 && c <= 0xfc); }

// Each dash takes two bytes, so 18 dashes make a caption of 36 bytes.
std::string Dashes(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "\x81\x7c";  // full-width dash
  return s;
}

// The title of a slot file, unmasked and ended; false when the file is not a slot file.
bool ReadSlotCaption(int32_t slot, long offset, size_t bytes, bool with_date, std::string* caption) {
  if (slot < 0 || slot >= kSaveSlotCount) return false;
  char name[32];
  // The number is padded to two digits: slot 7 is save07.
  std::snprintf(name, sizeof name, "data\\save%.2d.odn", int(slot));
  if (FileSize(name) != int64_t(kSlotFileBytes)) return false;
  FILE* f = OpenFile(name, "rb");
  if (!f) return false;
  // The date is a side result: failing to reach it does not fail the caption. The title seek below
  // is absolute, so it does not depend on where the date read stopped.
  if (with_date && std::fseek(f, long(kSaveDateOffset), SEEK_SET) == 0) ReadSlotTime(f, slot);
  char title[64] = {};
  const bool ok = std::fseek(f, offset, SEEK_SET) == 0 && std::fread(title, 1, bytes, f) == bytes;
  std::fclose(f);
  if (!ok) return false;
  size_t n = 0;
  // Unmasking stops at the first byte that becomes zero. A title that fills the whole field has no
  // zero, and n is then the field size.
  for (; n < bytes; ++n) {
    title[n] = char(uint8_t(title[n]) ^ SaveMaskA);
    if (title[n] == 0) break;
  }
  // A lead byte without its second byte is dropped.
  size_t end = 0;
  // Walks whole characters, and `end` marks the last complete one. With n = 5, two double-byte
  // characters and a lone lead byte, the third step would reach 6, so the caption keeps 4 bytes.
  for (size_t i = 0; i < n;) {
    const size_t step = IsSjisLead(uint8_t(title[i])) ? 2 : 1;
    if (i + step > n) break;
    i += step;
    end = i;
  }
  caption->assign(title, end);
  return true;
}

void SlotRow(const Args& s, bool nested) {
  const int32_t x = s.a[0], y = s.a[1], slot = s.a[2], k = s.a[3];
  PartRecord* r = Button(k);
  if (!r) return;
  if (GlyphBuffer) std::memset(GlyphBuffer, 255, 384);
  std::string caption;
  const bool exists = nested ? ReadSlotCaption(slot, kSlotShortTitleOffset, 30, false, &caption)
                             : ReadSlotCaption(slot, kSlotTitleOffset, 50, true, &caption);
  if (!exists) caption = Dashes(nested ? 17 : 18);
  // Tells a used slot from an empty one; the row itself is set up either way.
  r->Extra2 = exists ? 1 : 0;
  const bool narrow = ScreenWidth == 640;
  const int rows = narrow ? 24 : 32;
  const size_t block = size_t(rows) * kCaptionRowBytes;
  // Each button index owns one strip of WorkBuffer, so index 3 starts after three whole strips.
  // When the strip does not fit in the buffer, the caption is not drawn but the record is still
  // filled.
  const size_t at = size_t(k) * block;
  if (WorkBuffer && at + block <= LargeBufferSize()) {
    uint8_t* strip = WorkBuffer + at;
    std::vector<char> text(caption.begin(), caption.end());
    // The added zero bytes end the text, which a bare copy of the string's characters would not.
    text.resize(text.size() + 8, 0);
    if (!nested) {
      std::memset(strip, 0, block);
      if (!narrow) PrepareMessageSlot(text.data(), k);
    }
    RenderMessage(text.data(), strip, false, 0, 3, rows);
  }
  r->X = x;
  r->Y = y;
  r->Width = nested ? 240 : narrow ? 288 : 435;
  r->Height = 20;
  r->AltSourceX = 400;
  r->AltSourceY = 0;
  // A nested row leaves Value as an earlier statement set it.
  if (!nested) r->Value = slot;
  r->Kind = 1;
}
void SetLoadMenu(const Args& s, DefinitionRun&) { SlotRow(s, false); }
void SetLoadMenuNested(const Args& s, DefinitionRun&) { SlotRow(s, true); }

// If blocks.
bool IsNestingIf(const char* name) {
  return std::strcmp(name, "IfCounter") == 0 || std::strcmp(name, "IfFlag") == 0 || std::strcmp(name, "IfOmake") == 0;
}

// The next statement of the block at the cursor; false at the block's end ('$' or the text's).
bool NextStatement(DefinitionRun& run, Args* args) {
  const int n = ParseMenuStatement(run.cursor, run.end, args);
  if (n < 0) {
    run.ended = true;
    return false;
  }
  // The cursor moves past the statement before it runs, so a nested If starts reading at its own
  // first body statement.
  run.cursor += n;
  return true;
}

enum class Stop { End, Else, Endif };
Stop RunUntilElseOrEndif(DefinitionRun& run) {
  Args args;
  while (NextStatement(run, &args)) {
    if (!RunMenuStatement(args)) return std::strcmp(args.name, "else") == 0 ? Stop::Else : Stop::Endif;
    // A nested If may have reached the end of the text; `ended` carries that outward so that every
    // open level stops.
    if (run.ended) break;
  }
  return Stop::End;
}

// Past the endif that closes the current level (nested blocks passed over whole).
// With `else_runs`, an else of this level starts running the statements after it.
void SkipBlock(DefinitionRun& run, bool else_runs) {
  Args args;
  int depth = 0;
  while (NextStatement(run, &args)) {
    if (IsNestingIf(args.name)) {
      ++depth;
    } else if (std::strcmp(args.name, "endif") == 0) {
      // Only an endif at depth 0 closes the current level; the others close blocks opened during
      // the skip.
      if (depth == 0) return;
      --depth;
    } else if (else_runs && depth == 0 && std::strcmp(args.name, "else") == 0) {
      RunUntilElseOrEndif(run);
      return;
    }
  }
}

// Leaves the cursor after the matching endif whichever branch runs, or at the end of the block's
// text when there is none. The If handlers therefore only have to work out the condition.
void IfBlock(bool holds, DefinitionRun& run) {
  if (g_if_depth >= kMaxIfDepth) {
    SkipBlock(run, false);
    return;
  }
  // The outer cursor is put back on the way out, since RunMenuStatement hands g_cursor to the
  // keywords and nested Ifs share it.
  DefinitionRun* outer = g_cursor;
  g_cursor = &run;
  ++g_if_depth;
  if (holds) {
    // The chosen branch ended at an else, so the other branch is passed over up to the endif.
    if (RunUntilElseOrEndif(run) == Stop::Else) SkipBlock(run, false);
  } else {
    SkipBlock(run, true);
  }
  --g_if_depth;
  g_cursor = outer;
}

// Any op outside 0 to 3 fails, which makes the else part run.
bool Compare(int64_t c, int64_t v, int32_t op) {
  switch (op) {
    case 0: return c < v;
    case 1: return c == v;
    case 2: return c > v;
    case 3: return c >= v && c != 20;
    default: return false;
  }
}
// The wanted number is the reverse of the value: 0 asks for a value of 1, and 1 asks for a value
// of 0. A value such as 2 meets neither.
bool Wanted(int32_t value, int32_t want) { return want == 0 ? value == 1 : want == 1 ? value == 0 : false; }

// Arguments are index, comparand and op: (3, 10, 2) holds when CountTable[3] is above 10. An index
// outside the table compares as 0.
void IfCounter(const Args& s, DefinitionRun& run) { IfBlock(Compare(CountAt(s.a[0]), s.a[1], s.a[2]), run); }
void IfLCounter(const Args& s, DefinitionRun& run) { IfBlock(Compare(LCountAt(s.a[0]), s.a[1], s.a[2]), run); }
void IfFlag(const Args& s, DefinitionRun& run) { IfBlock(Wanted(FlagAt(s.a[0]), s.a[1]), run); }
void IfOmake(const Args& s, DefinitionRun& run) { IfBlock(Wanted(OmakeAt(s.a[0], s.a[1]), s.a[2]), run); }

constexpr DefinitionKeyword kMenuKeywords[] = {
    {"LoadFile", LoadFile},
    {"SetMenu", SetMenu},
    {"SetMenu_Flg", SetMenuFlg},
    {"SetMenu_Cnt", SetMenuCnt},
    {"QuickLoadMenu", QuickLoadMenu},
    {"SetValue", SetValue},
    {"SetLoadMenu", SetLoadMenu},
    {"SetPageButton", SetPageButton},
    {"SetExtraMenu", ExtraMenu<2>},
    {"SetExtraSPMenu", ExtraMenu<32>},
    {"SetSysMenu", ExtraMenu<18>},
    {"Anime_SetFrame", AnimeSetFrame},
    {"SetFrame", SetFrame},
    {"SetFile", SetFile},
    {"RollAnime", MenuAnime<1>},
    {"RollLink", RollLink},
    {"LinkExtraMenu", LinkExtraMenu},
    {"LinkPopUp", LinkPopUp},
    {"SelectAnime", MenuAnime<16>},
    {"SetAnimeParts", SetAnimeParts},
    {"SetRbutton", SetRbutton},
    {"SetSkip", SetSkip},
    {"IfCounter", IfCounter},
    {"IfLCounter", IfLCounter},
    {"SetObject", SetObject},
    {"SetObjectEx", SetObjectEx},
    {"WriteObject", WriteObject},
    {"LineSprite", LineSprite},
    {"LineSpriteEx", LineSpriteEx},
    {"SetAnimeObject", SetAnimeObject},
    {"SetTitleAnime", SetTitleAnime},
    {"ObjectFrame", ObjectFrame},
    {"IfFlag", IfFlag},
    {"IfOmake", IfOmake},
    {"SetMovieModeMenu", SetMovieModeMenu},
    {"SetSymtemMenu", SetSymtemMenu},
    {"SetMovieModeAutoMatic", SetMovieModeAutoMatic},
};
static_assert(std::size(kMenuKeywords) == 37);
constexpr DefinitionTable kMenuTable = MakeDefinitionTable(kMenuKeywords);

// The keywords an If body can run, at the first level as well as deeper ones. SetLoadMenu here
// means the nested row with the short title.
constexpr DefinitionKeyword kNestedKeywords[] = {
    {"SetMenu", SetMenu},
    {"SetMenu_Flg", SetMenuFlg},
    {"SetMenu_Cnt", SetMenuCnt},
    {"SetValue", SetValue},
    {"SetLoadMenu", SetLoadMenuNested},
    {"SetExtraMenu", ExtraMenu<2>},
    {"SetSysMenu", ExtraMenu<18>},
    {"SetFrame", SetFrame},
    {"SetFile", SetFile},
    {"SetRbutton", SetRbutton},
    {"SetSkip", SetSkip},
    {"SetObject", SetObject},
    {"SetObjectEx", SetObjectEx},
    {"WriteObject", WriteObject},
    {"LineSprite", LineSprite},
    {"LineSpriteEx", LineSpriteEx},
    {"SetAnimeObject", SetAnimeObject},
    {"IfCounter", IfCounter},
    {"IfFlag", IfFlag},
    {"IfOmake", IfOmake},
};
static_assert(std::size(kNestedKeywords) == 20);
constexpr DefinitionTable kNestedTable = MakeDefinitionTable(kNestedKeywords);

void PutPixel(int64_t x, int64_t y, const uint8_t bgr[3]) {
  if (x < 0 || y < 0 || x >= ScreenWidth || y >= ScreenHeight || !BackGroundBuffer) return;
  // Rows are stored bottom up and pixels blue first. On an 800 x 600 screen the point (0, 0) lies
  // at byte 599 * 800 * 3 = 1437600.
  uint8_t* p = BackGroundBuffer + ((int64_t(ScreenHeight) - 1 - y) * ScreenWidth + x) * 3;
  p[0] = bgr[0], p[1] = bgr[1], p[2] = bgr[2];
}

// Bresenham from (x0, y0) to (x1, y1); dotted: every fifth pixel from the first, the end
// point of a flat line always.
void Line(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int red, int green, int blue, bool dotted) {
  SceneLockGuard lock;
  const uint8_t bgr[3] = {uint8_t(blue), uint8_t(green), uint8_t(red)};
  // The line is walked point by point; one longer than eight screen sizes is not drawn.
  const int64_t dx = std::llabs(x1 - x0), dy = std::llabs(y1 - y0);
  const int64_t sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  const int64_t steps = std::max(dx, dy);
  // Bounds the time the scene lock is held: at 800 x 600 the limit is 8 * 816 = 6528 steps. Points
  // off the screen still count as steps, though PutPixel drops them.
  if (steps > 8 * int64_t(std::max(ScreenWidth, ScreenHeight) + 16)) return;
  int64_t err = dx - dy, x = x0, y = y0;
  for (int64_t i = 0; i <= steps; ++i) {
    const bool last = i == steps;
    // A flat dotted line of 12 steps sets points 0, 5, 10 and 12.
    if (!dotted || i % 5 == 0 || (last && dx >= dy)) PutPixel(x, y, bgr);
    if (last) break;
    // From (0, 0) to (4, 2) err starts at 2 and the points are (0,0), (1,0), (2,1), (3,1), (4,2).
    // Both tests use the e2 taken before err changes, so one step can move both ways.
    const int64_t e2 = 2 * err;
    if (e2 > -dy) err -= dy, x += sx;
    if (e2 < dx) err += dx, y += sy;
  }
}

}  // namespace

int ParseMenuStatement(const char* text, const char* end, DefinitionArgs* args) {
  // Arguments the statement leaves out read as 0, and the name is empty until it is filled.
  std::memset(args, 0, sizeof *args);
  const char* p = text;
  while (p < end && *p != '%') {
    if (*p == '$') return -1;
    ++p;
  }
  if (p >= end) return -1;
  ++p;
  int k = 0;
  while (p < end && *p != '(' && *p != ';') {
    // A name too long for the buffer is cut, but the scan still runs on to the '(' or ';'.
    if (k < kDefinitionNameSize - 1) args->name[k++] = *p;
    ++p;
  }
  args->name[k] = 0;
  int i = 0;
  uint32_t v = 0;
  // Only digits and commas count here; brackets, spaces and signs are passed over, so "( 12,-3)"
  // gives 12 and 3. An empty place stays 0, and arguments past kMaxDefinitionInts are read but not
  // stored.
  for (; p < end && *p != ';'; ++p) {
    const char c = *p;
    if (c >= '0' && c <= '9') {
      // Unsigned arithmetic wraps, so 4294967295 is stored as -1.
      v = v * 10u + uint32_t(c - '0');
      if (i < kMaxDefinitionInts) args->a[i] = int32_t(v);
    } else if (c == ',') {
      ++i;
      v = 0;
    }
  }
  if (p >= end) return -1;
  return int(p + 1 - text);
}

bool RunMenuStatement(const DefinitionArgs& args) {
  if (std::strcmp(args.name, "else") == 0 || std::strcmp(args.name, "endif") == 0) return false;
  static const char kEmpty[1] = {0};
  // Used when no If block is open: begin, cursor and end are the same, so a keyword that reads
  // further statements finds the end at once.
  DefinitionRun none;
  none.rules = &kMenuRules;
  none.begin = none.cursor = none.end = kEmpty;
  RunDefinitionKeywords(kNestedTable, args, g_cursor ? *g_cursor : none);
  return true;
}

bool RunScreenDefinitionBytes(const char* bytes, size_t size, int block, int slot) {
  return RunDefinitionBytes(kMenuRules, kMenuTable, bytes, size, block, slot);
}

bool RunScreenDefinition(int block, int slot) {
  // Any status other than Read counts as failure.
  return RunDefinitionFile(kMenuRules, kMenuTable, block, slot) == DefinitionStatus::Read;
}

void DrawLineSprite(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int red, int green, int blue) {
  Line(x0, y0, x1, y1, red, green, blue, false);
}
void DrawLineSpriteEx(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int red, int green, int blue) {
  Line(x0, y0, x1, y1, red, green, blue, true);
}

// The rectangle comes from the object record and the pixels from layer 0, so both must be filled
// before the call. An index outside the table or a missing buffer copies nothing.
void WriteObjectArea(int n) {
  if (!Object(n) || !BackGroundBuffer || !LayerImage0) return;
  SceneLockGuard lock;
  const PartRecord& o = ScreenObjectTable[n];
  CopyRect({BackGroundBuffer, ScreenWidth, ScreenHeight}, o.X, o.Y, {LayerImage0, ScreenWidth, ScreenHeight}, nullptr,
           o.SourceX, o.SourceY, o.Width, o.Height, 255);
}
