// The save and load screen: the reader of its definition blocks, its pointer handlers,
// the slot actions behind the confirmation box and its composer.
#include "screens/save_menu.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/compositor_internal.h"
#include "core/image_archive.h"
#include "core/scene_lock.h"
#include "input/confirm_box.h"
#include "input/pointer_input.h"
#include "input/save_files.h"
#include "media/background_sounds.h"
#include "media/jpeg_movie.h"
#include "media/sound_dispatcher.h"
#include "media/sound_lines.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "platform/failure_log.h"
#include "scene/message_text.h"
#include "screens/definition_reader.h"
#include "script/picture_font.h"
#include "state/game_state.h"
#include "state/message.h"
#include "state/modes.h"
#include "state/movie.h"
#include "state/save_state.h"
#include "state/screen_buffers.h"
#include "state/script_state.h"
#include "state/settings.h"
#include "state/sound_state.h"
#include "state/transitions.h"

namespace {
constexpr int kLayerWidth = kGlyphLayerWidth;  // 880
constexpr int kColourLayerRows = 128;
constexpr int kLabelMaskRows = 256;
// Eighteen caption cells of 32 pixels each.
constexpr int kStripPixels = 576;
constexpr size_t kColourLayerBytes = size_t(kLayerWidth) * kColourLayerRows * 3;
// Three bytes per pixel, so one layer row takes 2640 bytes.
constexpr size_t kLayerStride = size_t(kLayerWidth) * 3;
constexpr size_t kTitleBytes = 50;
// The caption of a row without a slot file: eighteen full-width dashes.
const std::string kDashCaption = [] {
  std::string s;
  for (int i = 0; i < 18; ++i) s += "\x81\x7c";
  return s;
}();

// The working pictures of the screen, allocated and released together, so an empty `strip` stands
// for all of them being absent. `strip` is a single row of text colour, while `captions` and
// `label` hold glyph coverage that is blended with a colour plane.
struct Buffers {
  std::vector<uint8_t> strip, colour, captions, label, parts, parts_mask, header_mask;
  int width = 0, height = 0;  // the screen they were made for
};
Buffers g_buffers;

size_t ScreenBytes() { return size_t(ScreenWidth) * size_t(ScreenHeight) * 3; }
bool Narrow() { return ScreenWidth == 640; }
// Rows of a slot row's caption strip.
int CaptionRows() { return Narrow() ? 24 : 32; }
// Leaves room for the rows at the wide strip height of 32, even on a screen with fewer lines than
// that.
int CaptionPlaneRows() { return std::max(ScreenHeight, kSaveMenuRows * 32); }

SaveMenuItem& Item(int i) { return SaveMenuItems[i]; }
bool IsSlotRow(int i) { return i >= kSaveMenuFirstRow && i < kSaveMenuFirstRow + kSaveMenuRows; }
// A zero or negative size marks an item that no command has placed; hit test and drawing pass over
// it.
bool Defined(const SaveMenuItem& it) { return it.Width > 0 && it.Height > 0; }

void FillColour(std::vector<uint8_t>& v) {
  for (size_t i = 0; i + 3 <= v.size(); i += 3) std::memcpy(&v[i], SaveMenuFontColor, 3);
}

// Null before allocation or for a row out of range. On the narrow screen row 2 starts 2 * 24 *
// 2640 = 126720 bytes in.
uint8_t* Strip(int row) {
  if (g_buffers.captions.empty() || row < 0 || row >= kSaveMenuRows) return nullptr;
  return g_buffers.captions.data() + size_t(row) * CaptionRows() * kLayerStride;
}

// The caption of slot row `row` (at most `size` bytes) laid out anew into its strip.
void LayOutCaption(int row, const char* caption, size_t size, bool prepare_slot) {
  uint8_t* strip = Strip(row);
  if (!strip) return;
  // Cleared first, so that a shorter caption leaves no remains of a longer one.
  std::memset(strip, 0, size_t(CaptionRows()) * kLayerStride);
  char text[kPreparedBytes] = {};
  // strnlen bounds the read for a caption without a terminator, and the zero-filled array keeps
  // the last byte as terminator when the text is cut.
  std::memcpy(text, caption, std::min(strnlen(caption, size), sizeof text - 1));
  if (prepare_slot) PrepareMessageSlot(text, row);
  RenderMessage(text, strip, false, 0, 3, CaptionRows());
}

// Reads six arguments from `first` on. Commands that begin with a value of their own pass 1, the
// others 0.
void SetRect(SaveMenuItem& it, const DefinitionArgs& a, int first) {
  it.X = a.a[first];
  it.Y = a.a[first + 1];
  it.Width = a.a[first + 2];
  it.Height = a.a[first + 3];
  it.SourceX = a.a[first + 4];
  it.SourceY = a.a[first + 5];
}

// ---- The reader ----

void SetSaveSysState(const DefinitionArgs& a, DefinitionRun&) {
  // Has to run before the SetLoadMenu commands of a block, because it ends by wiping the caption
  // strips that they fill.
  SaveMenuItem& header = Item(kSaveMenuHeader);
  // Argument 8 chooses how the header picture is loaded: with a mask of its own or as plain
  // colour. The Kind stored here tells DrawBackground whether to blend it or copy it.
  if (a.a[8] != 0) {
    if (NextBackGroundBuffer && !g_buffers.header_mask.empty())
      LoadRgbaImage(a.a[0], NextBackGroundBuffer, g_buffers.header_mask.data(), ScreenWidth, ScreenHeight);
    header.Kind = kSaveItemAlphaHeader;
  } else {
    if (NextBackGroundBuffer) LoadRgbImage(NextBackGroundBuffer, 0, a.a[0]);
    header.Kind = kSaveItemOpaqueHeader;
  }
  if (!g_buffers.parts.empty())
    LoadRgbaImage(a.a[1], g_buffers.parts.data(), g_buffers.parts_mask.data(), ScreenWidth, ScreenHeight);
  header.X = a.a[2];
  header.Y = a.a[3];
  header.Width = a.a[4];
  header.Height = a.a[5];
  header.Spare[0] = a.a[6];
  header.Spare[1] = a.a[7];
  std::fill(g_buffers.captions.begin(), g_buffers.captions.end(), uint8_t(0));
}

// Binds a row on screen to a save slot. Arguments 0 and 1 place it, argument 2 is the slot and
// argument 3 the row; the size is fixed by the screen width. A slot without a readable title
// becomes an empty row with the dash caption.
void SetLoadMenu(const DefinitionArgs& a, DefinitionRun&) {
  const int row = a.a[3];
  if (row < 0 || row >= kSaveMenuRows) return;
  const int slot = a.a[2];
  SaveMenuItem& it = Item(row + kSaveMenuFirstRow);
  char title[kTitleBytes + 1] = {};
  const bool used = ReadSlotTitle(slot, title, sizeof title);
  if (used) ReadSaveSlotDate(slot);
  it.Kind = used ? kSaveItemUsedSlot : kSaveItemEmptySlot;
  it.X = a.a[0];
  it.Y = a.a[1];
  it.Width = Narrow() ? 288 : 435;
  it.Height = 20;
  it.SourceX = 400;
  it.SourceY = 0;
  // The slot travels with the item: the number, the hover label, saving and loading all read it
  // from here.
  it.Value = slot;
  if (used) LayOutCaption(row, title, sizeof title, !Narrow());
  else LayOutCaption(row, kDashCaption.c_str(), kDashCaption.size() + 1, !Narrow());
}

// ItemAt does not accept this kind, so the item gets neither highlight nor click.
void UpDataMenu(const DefinitionArgs& a, DefinitionRun&) {
  SaveMenuItem& it = Item(kSaveMenuUpdate);
  SetRect(it, a, 1);
  it.Value = a.a[0];
  it.Kind = kSaveItemUpdate;
}

void ChangeMode(const DefinitionArgs& a, DefinitionRun&) {
  SaveMenuItem& it = Item(kSaveMenuSwitch);
  SetRect(it, a, 1);
  // Copies the block number that SetupSaveMenu stored, so the setup has to come before the
  // definition is read. A click goes by Kind and looks the block up again.
  it.Value = a.a[0] != 0 ? SaveMenu.LoadBlock : SaveMenu.SaveBlock;
  it.Kind = a.a[0] != 0 ? kSaveItemToLoad : kSaveItemToSave;
}

// The block names the item index itself, so a later command for the same index replaces the
// earlier item. Value is the definition block that a click loads.
void SetPageButton(const DefinitionArgs& a, DefinitionRun&) {
  const int i = a.a[7];
  if (i < 0 || i >= kSaveMenuItemCount) return;
  SaveMenuItem& it = Item(i);
  SetRect(it, a, 0);
  it.Value = a.a[6];
  it.Kind = kSaveItemPage;
}

void CloseSaveSystem(const DefinitionArgs& a, DefinitionRun&) {
  SaveMenuItem& it = Item(kSaveMenuClose);
  SetRect(it, a, 0);
  it.Kind = kSaveItemClose;
}

void SetObject(const DefinitionArgs& a, DefinitionRun&) {
  // The sum is formed in 64 bits, since an argument near 2147483647 would overflow int before the
  // range check.
  const int64_t i = int64_t(kSaveMenuFirstDecoration) + a.a[6];
  if (a.a[6] < 0 || i >= kSaveMenuItemCount) return;
  SaveMenuItem& it = Item(int(i));
  SetRect(it, a, 0);
  it.Kind = kSaveItemDecoration;
}

constexpr DefinitionKeyword kSaveMenuKeywords[] = {
    {"SetSaveSysState", SetSaveSysState}, {"SetLoadMenu", SetLoadMenu},         {"UpDataMenu", UpDataMenu},
    {"ChangeMode", ChangeMode},           {"SetPageButton", SetPageButton},     {"CloseSaveSystem", CloseSaveSystem},
    {"SetObject", SetObject},
};
constexpr DefinitionRules kSaveMenuRules{"save screen", 16, MissingDefinition::Fatal, kMissingDefinitionCode};

// ---- Hover and click ----

int ItemAt(int x, int y) {
  const float s = PointerScale();
  for (int i = 1; i < kSaveMenuItemCount; ++i) {
    const SaveMenuItem& it = Item(i);
    if (!Defined(it)) continue;
    if (HitRect(x, y, it.X, it.Y, it.Width, it.Height, s)) {
      const bool row = IsSlotRow(i) && (it.Kind == kSaveItemEmptySlot || it.Kind == kSaveItemUsedSlot);
      const int32_t k = it.Kind;
      if (row || k == kSaveItemToSave || k == kSaveItemToLoad || k == kSaveItemClose || k == kSaveItemPage) return i;
    }
  }
  return -1;
}

// The sound plays only on entering an item, not on each move within it. HoverSaveMenu resets
// HoveredItem to -1 off the items, so coming back sounds again.
void NoteItem(int i) {
  if (i != SaveMenu.HoveredItem) PlaySoundByCode(kSoundHover, 7);
  SaveMenu.HoveredItem = i;
}

// In the highlight record Width and Height hold the source position and SourceX and SourceY the
// size, the reverse of their names. At 800 the lit row is thus a 440 by 32 piece taken from (240,
// 520), placed 4 pixels left of and above the row. DrawSaveMenu passes the fields on in this
// order.
void LightRow(const SaveMenuItem& it) {
  TransitionRecord& h = Rec(kRecHoverHighlight);
  if (ScreenWidth == 640) {
    h.X = it.X, h.Y = it.Y - 2, h.Width = 320, h.Height = 0, h.SourceX = 288, h.SourceY = 21;
  } else if (ScreenWidth == 800) {
    h.X = it.X - 4, h.Y = it.Y - 4, h.Width = 240, h.Height = 520, h.SourceX = 440, h.SourceY = 32;
  } else {
    h.X = it.X - 3, h.Y = it.Y - 4, h.Width = 584, h.Height = 540, h.SourceX = 440, h.SourceY = 32;
  }
  h.Level = 255;
  h.State = 1;
}

// Uses the same swapped field order as LightRow. Id 0 is the value that hovering uses for "no used
// slot", so no preview goes with a button.
void LightItem(const SaveMenuItem& it, int32_t source_x, int32_t source_y) {
  TransitionRecord& h = Rec(kRecHoverHighlight);
  h.X = it.X, h.Y = it.Y, h.Width = source_x, h.Height = source_y, h.SourceX = it.Width, h.SourceY = it.Height;
  h.Level = 255;
  h.State = 1;
  h.Id = 0;
}

bool LoadScreen() { return GameMode == kModeLoadMenu; }

// ---- Drawing ----

BlitPlane PartsPlane() { return ScreenPlane(g_buffers.parts.data()); }
BlitPlane PartsMaskPlane() { return ScreenPlane(g_buffers.parts_mask.data()); }

void PartsPiece(int64_t x, int64_t y, int64_t sx, int64_t sy, int64_t w, int64_t h) {
  const BlitPlane mask = PartsMaskPlane();
  CopyRect(FramePlane(), x, y, PartsPlane(), &mask, sx, sy, w, h, 255);
}

// The opaque header replaces the whole frame, whereas the masked one lets the frame's present
// contents show through. Without a header the frame is left alone.
void DrawBackground() {
  if (!FrameBuffer || !NextBackGroundBuffer) return;
  const int32_t kind = Item(kSaveMenuHeader).Kind;
  if (kind == kSaveItemOpaqueHeader) {
    std::memcpy(FrameBuffer, NextBackGroundBuffer, ScreenBytes());
  } else if (kind == kSaveItemAlphaHeader && !g_buffers.header_mask.empty()) {
    const BlitPlane mask = ScreenPlane(g_buffers.header_mask.data());
    CopyRect(FramePlane(), 0, 0, ScreenPlane(NextBackGroundBuffer), &mask, 0, 0, ScreenWidth, ScreenHeight, 255);
  }
}

void ThumbnailPlace(int64_t* x, int64_t* y) {
  if (ScreenWidth == 640) *x = 365, *y = 48;
  else if (ScreenWidth == 800) *x = 518, *y = 128;
  else *x = 683, *y = 146;
}

// The hovered slot's date label: record 6's SourceY cells of the label mask.
void DrawLabel() {
  const bool narrow = Narrow();
  if (narrow ? !GlyphBuffer : g_buffers.strip.empty()) return;
  // `pitch` is the spacing of cells in the label mask, `advance` the spacing on screen and `step`
  // the distance between lines.
  const int pitch = narrow ? 24 : 32, rows = narrow ? 21 : 33, advance = narrow ? 20 : 19, step = narrow ? 24 : 35;
  const int x0 = narrow ? 410 : ScreenWidth == 800 ? 540 : 684, y0 = narrow ? 259 : ScreenWidth == 800 ? 337 : 386;
  // The clamp keeps the cells inside the mask's 256 rows: 10 lines or 260 cells at pitch 24, 8
  // lines or 208 cells at pitch 32.
  const int cells = std::clamp(Rec(kRecText).SourceY, 0, 26 * (kLabelMaskRows / pitch));
  const BlitPlane colour = narrow ? BlitPlane{GlyphBuffer, kGlyphLayerWidth, kGlyphLayerHeight}
                                  : BlitPlane{g_buffers.strip.data(), kStripPixels, 1};
  const BlitPlane coverage{g_buffers.label.data(), kLayerWidth, kLabelMaskRows};
  for (int i = 0; i < cells; ++i) {
    const int line = i / 26, column = i % 26;
    // The last column is drawn wider. It still fits the 880-pixel layer: 25 * 32 + 48 = 848.
    const int w = column == 25 ? (narrow ? 32 : 48) : pitch;
    const int64_t x = x0 + int64_t(column) * advance, top = y0 + int64_t(line) * step;
    // The destination row is mirrored and stepped by -1: on a 600-line screen, top 337 becomes row
    // 262. The colour position does not step, so each row takes its colour from the same line.
    BlendRect(FramePlane(), {ClampCoordinate(x), ClampCoordinate(ScreenHeight - 1 - top), -1}, colour, {0, 0, 0},
              &coverage, {column * pitch, line * pitch, 1}, w, rows, 255);
  }
}

// Id names a slot row only when HoverSaveMenu has found a used slot and built its label. For an
// empty row or a button it is 0 and nothing is drawn.
void DrawPreview() {
  const TransitionRecord& h = Rec(kRecHoverHighlight);
  if (!IsSlotRow(h.Id) || !PartsImage || g_buffers.label.empty()) return;
  int64_t x = 0, y = 0;
  ThumbnailPlace(&x, &y);
  CopyRect(FramePlane(), x, y, {PartsImage, 256, 192}, nullptr, 0, 0, 256, 192, 255);
  DrawLabel();
}

void DrawSlotNumber(const SaveMenuItem& it) {
  // Slots count from 0 but are shown from 1, capped at 99 to fit two digits. Slot 11 shows as 12;
  // at 640 its digits come from source x 496 and 512.
  const int n = std::clamp(it.Value + 1, 0, 99);
  const int tens = n / 10, units = n % 10;
  const int64_t y = it.Y;
  if (ScreenWidth == 640) {
    if (tens) PartsPiece(12, y + 1, 480 + 16 * tens, 42, 16, 16);
    // A single digit is moved to the middle of the two-digit space, at x 21 instead of 26. The
    // largest layout keeps the units in place.
    PartsPiece(tens ? 26 : 21, y + 1, 480 + 16 * units, 42, 16, 16);
  } else if (ScreenWidth == 800) {
    if (tens) PartsPiece(16, y + 4, 640 + 16 * tens, 584, 16, 16);
    PartsPiece(tens ? 30 : 25, y + 4, 640 + 16 * units, 584, 16, 16);
  } else {
    if (tens) PartsPiece(30, y - 3, 784 + 24 * tens, 743, 24, 25);
    PartsPiece(47, y - 3, 784 + 24 * units, 743, 24, 25);
  }
}

void DrawCaption(int row, const SaveMenuItem& it) {
  const BlitPlane captions{g_buffers.captions.data(), kLayerWidth, CaptionPlaneRows()};
  // The mirrored row for a caption that starts one line above the item: on a 480-line screen, Y
  // 100 gives 380.
  const int64_t drow = ClampCoordinate(int64_t(ScreenHeight) - 1 - (int64_t(it.Y) - 1));
  // The narrow screen blends the caption in one piece, while the wide ones place it cell by cell.
  if (Narrow()) {
    const BlitPlane colour{g_buffers.colour.data(), kLayerWidth, kColourLayerRows};
    BlendRect(FramePlane(), {ClampCoordinate(it.X), int(drow), -1}, colour, {0, 0, 1}, &captions, {0, row * 24, 1},
              288, 21, 255);
    return;
  }
  const char* text = PreparedSlots[row];
  const BlitPlane colour{g_buffers.strip.data(), kStripPixels, 1};
  const int rows = ScreenWidth == 800 ? 33 : 32;
  for (int c = 0; c < 18; ++c) {
    // Cells lie 32 pixels apart in the strip but 24 apart on screen, so the last one is read at
    // 544 and drawn 408 pixels right of the item.
    const int64_t x = int64_t(it.X) + 24 * c;
    // Each cell is a two-byte character. If the picture font draws it, the rendered glyph is
    // skipped; otherwise the strip supplies it.
    if (PicFontImage && DrawMenuPictureFontCell(x, it.Y, uint8_t(text[2 * c]), uint8_t(text[2 * c + 1]))) continue;
    BlendRect(FramePlane(), {ClampCoordinate(x), int(drow), -1}, colour, {32 * c, 0, 0}, &captions,
              {32 * c, row * 32, 1}, 32, rows, 255);
  }
}

}  // namespace

namespace {
// Does nothing while the buffers fit the current screen size. A new allocation zeroes captions and
// pictures, so a definition block has to be run afterwards to fill them.
void AllocateBuffers() {
  Buffers& b = g_buffers;
  if (b.strip.empty() || b.width != ScreenWidth || b.height != ScreenHeight) {
    b.width = ScreenWidth;
    b.height = ScreenHeight;
    b.strip.assign(size_t(kStripPixels) * 3, 0);
    b.colour.assign(kColourLayerBytes, 0);
    b.captions.assign(size_t(CaptionPlaneRows()) * kLayerStride, 0);
    b.label.assign(size_t(kLabelMaskRows) * kLayerStride, 0);
    b.parts.assign(ScreenBytes() + 8, 0);
    b.parts_mask.assign(ScreenBytes() + 8, 0);
    b.header_mask.assign(ScreenBytes() + 8, 0);
    FillColour(b.strip);
    FillColour(b.colour);
  }
}
}  // namespace

void SetupSaveMenu(int save_block, int load_block) {
  SceneLockGuard lock;
  SaveMenu.SaveBlock = save_block;
  SaveMenu.LoadBlock = load_block;
  SaveMenu.SetUp = 1;
  AllocateBuffers();
  // Refilled even when the buffers already existed, because AllocateBuffers colours only new ones.
  // This is how a changed font colour reaches them.
  FillColour(g_buffers.strip);
  FillColour(g_buffers.colour);
}

// Replacing the struct releases the memory, so pointers handed out by GetSaveMenuBuffers are no
// longer valid. DrawSaveMenu then returns early because `strip` is empty.
void FreeSaveMenu() {
  SceneLockGuard lock;
  g_buffers = Buffers{};
  SaveMenu.SetUp = 0;
}

// The pointers are borrowed and last until the buffers are freed or made anew for another screen
// size. Each is null while its buffer is empty.
SaveMenuBuffers GetSaveMenuBuffers() {
  Buffers& b = g_buffers;
  auto at = [](std::vector<uint8_t>& v) { return v.empty() ? nullptr : v.data(); };
  return {at(b.colour), at(b.label), at(b.captions), at(b.strip), at(b.parts), at(b.parts_mask)};
}

int GetSaveMenuDefinition() { return SaveMenu.SaveBlock; }
int GetLoadMenuDefinition() { return SaveMenu.LoadBlock; }

namespace {
constexpr DefinitionTable kSaveMenuTable = MakeDefinitionTable(kSaveMenuKeywords);

// Stores the mode that CancelSaveMenu returns to. A mode that fails the test leaves the earlier
// opener in place.
void TakeOpener(int opener_mode) {
  if (opener_mode < kModeOption || opener_mode == kModeChart || opener_mode == kModeCustomSelect ||
      opener_mode == kModeCustomMenu || opener_mode == kModeSystemMenu)
    SaveMenu.OpenerMode = opener_mode;
}
}  // namespace

bool LoadSaveMenuDefinition(int block, int opener_mode) {
  SceneLockGuard lock;
  TakeOpener(opener_mode);
  AllocateBuffers();
  // Only a missing file gives false; a block without an entry still counts as success here.
  return RunDefinitionFile(kSaveMenuRules, kSaveMenuTable, block) != DefinitionStatus::MissingFile;
}

bool RunSaveMenuDefinitionBytes(const char* bytes, size_t size, int block, int opener_mode) {
  SceneLockGuard lock;
  TakeOpener(opener_mode);
  AllocateBuffers();
  return RunDefinitionBytes(kSaveMenuRules, kSaveMenuTable, bytes, size, block);
}

void HoverSaveMenu(int x, int y) {
  TransitionRecord& h = Rec(kRecHoverHighlight);
  // Switched off first, so that nothing stays lit when the pointer is over no item or over an
  // empty row of the load screen.
  h.State = 0;
  const int i = ItemAt(x, y);
  if (i < 0) {
    SaveMenu.HoveredItem = -1;
    return;
  }
  const SaveMenuItem& it = Item(i);
  if (IsSlotRow(i)) {
    const bool used = it.Kind == kSaveItemUsedSlot;
    // There is nothing to load from an empty row, so it gets neither light nor sound. On the save
    // screen it does light up.
    if (LoadScreen() && !used) return;
    LightRow(it);
    NoteItem(i);
    if (used) {
      // The label is built here, once per hover call, and DrawLabel only blends the result. Id
      // then lets DrawPreview show it.
      BuildSlotLabel(it.Value, g_buffers.colour.data(), g_buffers.label.data(), kColourLayerBytes);
      h.Id = i;
    } else {
      h.Id = 0;
    }
    return;
  }
  if (it.Kind == kSaveItemPage) {
    // The lit picture of a page button lies beside the normal one at 800 and below it at other
    // widths. A 40 by 20 button at source (100, 200) is lit from (140, 200) or (100, 220).
    if (ScreenWidth == 800) LightItem(it, it.SourceX + it.Width, it.SourceY);
    else LightItem(it, it.SourceX, it.SourceY + it.Height);
  } else {
    LightItem(it, it.SourceX, it.SourceY);
  }
  NoteItem(i);
}

void ClickSaveMenu(int x, int y) {
  const int i = ItemAt(x, y);
  if (i < 0) return;
  const SaveMenuItem& it = Item(i);
  if (IsSlotRow(i)) {
    // Nothing is saved or loaded by the click itself. The box receives the item index, not the
    // slot, and SaveToSlotFromMenu and LoadFromSlotFromMenu take the same index.
    if (!LoadScreen()) OpenConfirmBox(kConfirmSaveSlot, i);
    else if (it.Kind == kSaveItemUsedSlot) OpenConfirmBox(kConfirmLoadSlot, i);
    return;
  }
  switch (it.Kind) {
    case kSaveItemToSave:
    case kSaveItemToLoad: {
      PlaySoundByCode(kSoundChoose, 9);
      Rec(kRecHoverHighlight).State = 0;
      GameMode = it.Kind == kSaveItemToSave ? kModeSaveMenu : kModeLoadMenu;
      const int block = it.Kind == kSaveItemToSave ? SaveMenu.SaveBlock : SaveMenu.LoadBlock;
      // GameMode is already switched at this point, so hovering and clicking in the new block
      // follow the rules of the new screen.
      LoadSaveMenuDefinition(block, GameMode);
      break;
    }
    case kSaveItemPage:
      PlaySoundByCode(kSoundChoose, 9);
      LoadSaveMenuDefinition(it.Value, GameMode);
      break;
    case kSaveItemClose: CancelSaveMenu(); break;
    default: break;
  }
}

void CancelSaveMenu() {
  SceneLockGuard lock;
  if (BgsSettings.EffectOn) PauseResumeBgse(true);
  if (BgsSettings.VoiceOn) PauseResumeBgcv(true);
  SkipFlag = 0;
  AutoFlag = 0;
  NotifyModeChange(GetMainWindow(), 0);
  const int32_t opener = SaveMenu.OpenerMode;
  GameMode = opener;
  TransitionRecord& h = Rec(kRecHoverHighlight);
  // The menu has used the highlight record for its own lighting, with Height as a source position
  // (520 at width 800). A story waiting for a click therefore gets its Height of 32 back and is
  // lit again; otherwise the record is switched off.
  if (opener == kModeStory && ClickWaitCount >= 1) {
    h.Height = 32;
    h.Level = 255;
    h.State = 1;
  } else {
    h.State = 0;
  }
  // Choice modes restore their message from history entry 1, all others from entry 0.
  const bool choice = IsStoryChoiceMode(opener) || IsReplayChoiceMode(opener) || opener == kModeSingleChoice ||
                      opener == kModeSingleChoiceReduced;
  PrepareMessageLines(MessageHistory[choice ? 1 : 0].Text);
  if (opener == kModeTempMovie) ReplaySoundLines();
  SaveMenu.HoveredItem = -1;
}

void SaveToSlotFromMenu(int item) {
  if (!IsSlotRow(item)) return;
  SceneLockGuard lock;
  SaveMenuItem& it = Item(item);
  const int slot = it.Value;
  TransitionRecord& h = Rec(kRecHoverHighlight);
  // The save runs under the mode from which the menu was opened and with the highlight off. Both
  // are set back afterwards, whether or not it succeeded.
  GameMode = SaveMenu.OpenerMode;
  h.State = 0;
  const bool saved = SaveGameToSlot(slot);
  if (saved) ReadSaveSlotDate(slot);
  GameMode = kModeSaveMenu;
  // The row changes only after a successful save. It then counts as used at once and shows the new
  // title without the block being read again.
  if (saved) {
    it.Kind = kSaveItemUsedSlot;
    LayOutCaption(item - kSaveMenuFirstRow, SaveTitle, sizeof SaveTitle, true);
  } else {
    ReportFailure(SlotFileName(slot).empty() ? "slot " + std::to_string(slot) : SlotFileName(slot),
                  "the save screen could not save; the row stays as it was");
  }
  h.State = 1;
}

// Prepares the load rather than performing it: the running scene is shut down, the slot noted in
// LoadTargetSlot and a screen fade started from the menu picture.
void LoadFromSlotFromMenu(int item) {
  if (!IsSlotRow(item)) return;
  SceneLockGuard lock;
  SaveMenuItem& it = Item(item);
  const int slot = it.Value;
  // Checked before anything is torn down, so a bad slot file leaves the running game state alone.
  if (!CheckSlotFile(slot)) {
    // The file went or changed since the row was read: the row turns empty.
    it.Kind = kSaveItemEmptySlot;
    LayOutCaption(item - kSaveMenuFirstRow, kDashCaption.c_str(), kDashCaption.size() + 1, !Narrow());
    GameMode = kModeLoadMenu;
    return;
  }
  if (BackGroundBuffer) std::memset(BackGroundBuffer, 0, 4);
  for (int k : {kRecWindow, kRecText, kRecNamePlate}) Rec(k).State = 0;
  Rec(kRecBackground).State = 1;
  MovieBackgroundRecord = MovieBackgroundRecordData{};
  TempMovieRecord = TempMovieRecordData{};
  FakePoint = FakePointRecord{};
  CloseJpegMovie();
  for (int line = 0; line < kSoundLineCount; ++line) StopSoundLine(line);
  if (GameMode == kModeButtons && BackGroundBuffer) {
    std::memset(BackGroundBuffer, 0, ScreenBytes());
    Rec(kRecBackground).State = 1;
  }
  if (GameMode != kModeMenuLink && GameMode != kModeMenuLinkJump) GameMode = kModeSystemRun;
  CurrentTransition = kRecScreenFade;
  ScriptRuns = 0;
  LoadTargetSlot = slot;
  ClickWaitCount = 0;
  Rec(kRecBackgroundChange).State = 0;
  JumpTargetScript = 0;
  // The menu is drawn once more and kept in BackGroundBuffer as the picture to fade from. This
  // must come before NextBackGroundBuffer is zeroed, because DrawBackground takes the header
  // picture from there.
  DrawSaveMenu();
  if (FrameBuffer && BackGroundBuffer) std::memcpy(BackGroundBuffer, FrameBuffer, ScreenBytes());
  for (int k : {kRecCharacterSlot0, kRecCharacterSlot1}) Rec(k).State = 0;
  if (NextBackGroundBuffer) std::memset(NextBackGroundBuffer, 0, ScreenBytes());
  if (WorkBuffer) std::memset(WorkBuffer, 0, ScreenBytes());
  NotifyModeChange(GetMainWindow(), 0);
  TransitionRecord& fade = Rec(kRecScreenFade);
  fade.State = 0x40000000;
  fade.Level = 0;
  fade.Id = 0;
  fade.Rate = 2000;
  TransitionStartTime = NowMs();
  SoundSettings.BgmFadeState = kBgmStopNextTurn;
  // Switched off only after the draw above, so the kept picture still includes the highlight if it
  // was on.
  Rec(kRecHoverHighlight).State = 0;
  RandomSeList.Mode = 0;
  FocusGameWindow();
}

void DrawSaveMenu() {
  if (!FrameBuffer || g_buffers.strip.empty()) return;
  DrawBackground();
  // Stops short of the close item, so that one is seen only through its highlight.
  for (int i = 30; i < kSaveMenuClose; ++i) {
    const SaveMenuItem& it = Item(i);
    if (it.Kind != 0 && Defined(it)) PartsPiece(it.X, it.Y, it.SourceX, it.SourceY, it.Width, it.Height);
  }
  const TransitionRecord& h = Rec(kRecHoverHighlight);
  if (h.State != 0) {
    // Width and Height go in as the source position and SourceX and SourceY as the size, matching
    // LightRow and LightItem.
    PartsPiece(h.X, h.Y, h.Width, h.Height, h.SourceX, h.SourceY);
    DrawPreview();
  }
  // The rows come last, so that numbers and captions stand on top of the highlight.
  for (int r = 0; r < kSaveMenuRows; ++r) {
    const SaveMenuItem& it = Item(r + kSaveMenuFirstRow);
    if (!Defined(it)) continue;
    DrawSlotNumber(it);
    DrawCaption(r, it);
  }
}

// Stored as blue, green, red, the byte order that FillColour copies into the pixels. Colour planes
// already filled keep the old colour until SetupSaveMenu runs or they are allocated anew.
void SetSaveMenuFontColor(int r, int g, int b) {
  SceneLockGuard lock;
  SaveMenuFontColor[0] = uint8_t(b);
  SaveMenuFontColor[1] = uint8_t(g);
  SaveMenuFontColor[2] = uint8_t(r);
}
// Red is at index 2 because of the stored byte order.
int GetSaveMenuFontColorR() { return SaveMenuFontColor[2]; }
int GetSaveMenuFontColorG() { return SaveMenuFontColor[1]; }
int GetSaveMenuFontColorB() { return SaveMenuFontColor[0]; }
