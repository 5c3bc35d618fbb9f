// The message, window and name commands, and the restore of the page after a load.
#include "scene/message_text.h"
#include "script/message_commands.h"

#include <algorithm>
#include <cstring>

#include "core/game_state.h"
#include "core/image_archive.h"
#include "core/scene_lock.h"
#include "core/screen_buffers.h"
#include "core/settings.h"
#include "core/system_ini.h"
#include "platform/clock.h"
#include "platform/system.h"
#include "platform/text.h"
#include "scene/message_cells.h"
#include "scene/name_plate.h"
#include "scene/transition.h"
#include "scene/window_layout.h"
#include "screens/screen_tables.h"
#include "screens/window_color.h"
#include "script/commands.h"
#include "script/executor.h"
#include "script/flow_commands.h"
#include "script/script_position.h"
#include "script/script_store.h"
#include "script/skip_commands.h"
#include "script/variables.h"
#include "screens/screen_definition.h"
#include "screens/save_menu.h"
#include "scene/message_view.h"

namespace {
// Pages are revealed up to this many cells.
constexpr int kMaxRevealCells = 78;
// AddMessage's joined text, with its zero.
constexpr size_t kJoinedTextSize = 300;
// The text of a page read back by the restore: as long as the executor's text slot.
constexpr size_t kRestoreTextSize = kScriptTextSize;

// The fade rate of a speed argument: 1, 2, 3 from the table, anything else 6200.
int32_t FadeRate(int32_t speed) { return speed >= 1 && speed <= 3 ? SpeedTable(speed) : 6200; }

// The window shown at once (speed 0, result 1) or faded in at the speed, waited for.
int ShowWindowAtSpeed(int32_t speed, int faded_result) {
  Rec(kRecHoverHighlight).SourceY = 24;
  if (speed == 0) {
    Rec(kRecWindow).State = 1;
    Rec(kRecWindow).Level = 255;
    return 1;
  }
  // The state and rate are in place before the wait starts the clock and stops the script.
  Rec(kRecWindow).State = 2;
  Rec(kRecWindow).Rate = FadeRate(speed);
  BeginTransitionWait(kRecWindow);
  return faded_result;
}

// The shift that window parts get on a screen 800 wide; at other widths their coordinates are used
// as written.
int32_t LayoutDx() { return ScreenWidth == 800 ? 114 : 0; }
int32_t LayoutDy() { return ScreenWidth == 800 ? 102 : 0; }


// Lays a page out into GlyphMask; the cell count, at most 78. `widths`: each cell's
// advance kept in the current message.
int LayOutPage(char* text, bool widths = false) {
  // Without a mask buffer the page counts as having no cells, which the callers handle like an
  // empty text.
  if (!GlyphMask) return 0;
  const int n =
      widths ? RenderMessageWithWidths(text, GlyphMask, true, true) : RenderMessage(text, GlyphMask, true, 0, 0);
  return std::clamp(n, 0, kMaxRevealCells);
}

// Needs the story set to be active, so a page of a system script never counts as read. Numbers
// outside the table count as unread.
bool PageAlreadyRead() {
  if (!AdvSetActive) return false;
  if (ScriptNumber < 0 || ScriptNumber >= kReadMarkScripts || MessageIndex < 0 ||
      MessageIndex >= kReadMarksPerScript)
    return false;
  return ReadMarkTable[ScriptNumber * kReadMarksPerScript + MessageIndex] != 0;
}

int32_t DefaultTextX() {
  if (ScreenWidth == 640) return 60;
  if (ScreenWidth == 800) return 55;
  return 175;
}

// The text origin of a new page; `script_position`: the SetFontPosition origin counts.
void PlaceTextOrigin(bool script_position) {
  // The layout's position wins over the script's, and the default is used only when neither
  // applies.
  const PartRecord& font = WindowLayout[kLayoutFontPosition];
  if (font.Kind != 0) {
    Rec(kRecHoverHighlight).X = font.X;
    Rec(kRecHoverHighlight).Y = font.Y;
  } else if (script_position && ScriptFontPosition.Set) {
    Rec(kRecHoverHighlight).X = ScriptFontPosition.X;
    Rec(kRecHoverHighlight).Y = ScriptFontPosition.Y;
  } else {
    Rec(kRecText).X = DefaultTextX();
    Rec(kRecText).Y = ScreenMetrics.TextOriginY;
  }
}

}  // namespace

// The quick-save message of layout types 10, 11 and 20.
void PlaceQuickSaveMessage() {
  TransitionRecord& q = Rec(kRecQuickSaveMessage);
  if (ScreenWidth == 800) {
    q.X = 670;
    q.Y = 479;
  } else if (CustomWindowFlag) {
    q.X = 893;
    q.Y = 640;
  } else {
    q.X = 782;
    q.Y = 639;
  }
  q.Width = 0;
  q.Height = 270;
  q.SourceX = 128;
  q.SourceY = 22;
  q.State = 1;
}

void PlaceWindowIcon(int32_t x, int32_t y) {
  TransitionRecord& icon = WindowIconRecord;
  icon.X = x;
  icon.Y = y;
  icon.Width = 378;
  icon.Height = 183;
  icon.SourceX = 24;
  icon.SourceY = 24;
  icon.Level = 0;
  icon.State = 1;
  // The icon starts at level 0 and gets a rate to rise with only when ModeFlag is set.
  icon.Rate = ModeFlag ? 30 : 0;
}

void PlaceExtraPart(int32_t extra) {
  TransitionRecord& r = Rec(kRecChartButton);
  // The record is replaced as a whole, so its own Rate is handed back in to survive.
  r = {416, 576, 469, 174, 72, 18, 0, extra, 1, r.Rate};
  Rec(kRecWindow).Width = extra;
}

namespace {
// Relies on the layout numbers from kLayoutSave to kLayoutQuickLoad standing in one run.
void HideQuickButtons() {
  for (int k = kLayoutSave; k <= kLayoutQuickLoad; ++k) WindowLayout[k].Kind = 0;
}

// Set by SetWindow type 11 (stored as type 10) so that the window comes back as 11.
uint8_t g_window_type11 = 0;
// The custom window's definition, for ShowMessageWindow after a hide.
int32_t g_custom_definition = 0;
// The SetAddLoadPos mark the last AddMessage rewound to, and the last page colour.
const char* g_add_rewind_mark = nullptr;
// SetMessagePage keeps the colour here so that an AddMessage without a page to join can start one
// in the same colour.
uint8_t g_page_color[3] = {255, 255, 255};  // red, green, blue

// The '%' of the nearest statement called `name` at or before `from`, not before the
// first byte of the active set; null when there is none.
const char* FindStatementBefore(const char* from, const char* name) {
  // Walks back one byte at a time. The '(' is part of the match, so a longer name that begins with
  // `name` is not taken for it. A cursor at the end of the set starts from the last byte.
  if (!ActiveSetBase || !ActiveSetEnd || !from) return nullptr;
  if (from >= ActiveSetEnd) from = ActiveSetEnd - 1;
  if (from < ActiveSetBase) return nullptr;
  const size_t n = std::strlen(name);
  for (const char* p = from;; --p) {
    // The length test keeps the compare and the '(' inside the set: a 7-letter name needs 9 bytes
    // from the '%', and 9 > 7 + 1 just passes.
    if (*p == '%' && size_t(ActiveSetEnd - p) > n + 1 && std::memcmp(p + 1, name, n) == 0 && p[1 + n] == '(')
      return p;
    // Tested after the compare, so the first byte of the set is looked at too and the pointer
    // never goes below it.
    if (p == ActiveSetBase) return nullptr;
  }
}

// The integers and first text of a statement found by the restore scans.
struct FoundStatement {
  char name[kScriptNameSize];
  int32_t a[kScriptIntSlots];
  char text[kRestoreTextSize];
};
// Reads straight into the buffers of `out` through a pointer of its own, so ScriptCursor does not
// move. Callers pass a zeroed record.
bool ReadFoundStatement(const char* at, FoundStatement* out) {
  static constexpr StatementRules kRestoreRules{SignRule::Ignored, true};
  StatementSlots slots;
  slots.name = out->name;
  slots.name_size = kScriptNameSize;
  slots.ints = out->a;
  slots.int_count = kScriptIntSlots;
  slots.texts = out->text;
  slots.text_count = 1;
  slots.text_size = int(kRestoreTextSize);
  const char* p = at;
  return ReadStatement(&p, ActiveSetEnd, kRestoreRules, slots);
}

}  // namespace

PlateGeometry NamePlateGeometry() {
  if (ScreenWidth == 640) return {0, 345, 120, 30};
  if (ScreenWidth == 800) return {9, 435, 136, 34};
  return {0, 603, 136, 34};
}
// A name's plate in the name sheet (5 plates a row): false when it lies outside the sheet.
bool NameSheetCell(int32_t name, const PlateGeometry& g, int32_t* sx, int32_t* sy) {
  if (name < 0 || g.w <= 0 || g.h <= 0) return false;
  // With plates of 136 by 34 there are 600 / 34 = 17 rows, so names 0 to 84 are valid; name 12 is
  // in column 2 of row 2, at 272, 68. Plates of 120 by 30 give 20 rows and names up to 99.
  const int32_t rows = 600 / g.h;
  if (name >= 5 * rows) return false;
  *sx = (name % 5) * g.w;
  *sy = (name / 5) * g.h;
  return true;
}

namespace {
// Width is the pace, at 10 * Width milliseconds a cell in SetMessagePage's start time: 30, 60 or
// 120. Speed 0 sets Rate to n, which shows the whole page; the others leave Rate as the caller set
// it.
void PageRevealSpeed(TransitionRecord& text, int n) {
  switch (TextSpeed) {
    case 0:
      text.Width = 1;
      text.Rate = n;
      break;
    case 1:
      text.Width = 3;
      break;
    case 2:
      text.Width = 6;
      break;
    default:
      text.Width = 12;
      break;
  }
}

// `fast_forward`: the page shown whole at once, the script's wait left as it is, no
// sound effect kept, the default text origin unless the layout gives one, no box.
int SetMessagePage(int32_t red, int32_t green, int32_t blue, int32_t kind, int32_t first, const char* source,
                   bool fast_forward = false) {
  // The layout takes a writable text, so it works on a copy. The zero fill and the size less one
  // keep the copy terminated when a longer text is cut.
  char text[sizeof(MessageRecord::Text)] = {};
  std::strncpy(text, source, sizeof text - 1);
  int n = 0;
  {
    // The lock ends with this block, before the message box for an empty page can open.
    SceneLockGuard lock;
    FillGlyphColorRgb(red, green, blue);
    g_page_color[0] = uint8_t(red);
    g_page_color[1] = uint8_t(green);
    g_page_color[2] = uint8_t(blue);
    MessageRecord& m = MessageHistory[0];
    // The name and voice are written into record 0 by commands that come before the page's text,
    // so they have to outlive the clearing.
    const MessageRecord keep = m;
    std::memset(&m, 0, sizeof m);
    m.NameIndex = keep.NameIndex;
    m.VoiceNumber = keep.VoiceNumber;
    m.VoiceChannel = keep.VoiceChannel;
    m.VoiceArgument = keep.VoiceArgument;
    if (!fast_forward) {
      m.SoundEffect = keep.SoundEffect;
      m.EffectRotation = keep.EffectRotation;
    }
    PlaceTextOrigin(!fast_forward);
    // CellWidthLayout is shared by all pages, so both branches set it; otherwise a page would
    // inherit the kind of the one before.
    if (kind != 0) {
      CellWidthLayout = 1;
      std::memset(m.CellWidths, 0, sizeof m.CellWidths);
      std::memset(m.CellLines, 0, sizeof m.CellLines);
      m.LayoutKind = 1;
    } else {
      CellWidthLayout = 0;
      m.LayoutKind = 0;
    }
    std::memset(WaitCellList, 0, sizeof WaitCellList);
    n = LayOutPage(text, fast_forward && kind != 0);
    // This cell count is what other commands go by: AddMessage takes 0 to mean that there is no
    // page to join, and the auto delay grows with it.
    Rec(kRecText).SourceY = n;
    if (n != 0) {
      TransitionRecord& r = Rec(kRecText);
      r.Id = 0;
      r.Level = 255;
      r.Rate = 0;
      r.Height = 0;
      r.State = 0x40;
      // State 0x40 is a page still being revealed. The script stops here and the transition named
      // is the text; the cases below take this back where nothing has to be waited for.
      if (!fast_forward) {
        CurrentTransition = kRecText;
        ScriptRuns = 0;
      }
      if (fast_forward) {
        r.State = 1;
        r.Rate = n;
        r.Width = 1;
      } else if (SkipTestHolds()) {
        CurrentTransition = 0;
        r.State = 1;
        r.Rate = n;
        r.Width = 1;
      } else if (ReadTextMode == 0 && (GameMode == kModeReplay || PageAlreadyRead())) {
        // A page read before, or any page in a replay, appears whole when ReadTextMode is 0, and
        // the stop set above is lifted.
        r.Rate = n;
        r.State = 1;
        r.Width = 1;
        CurrentTransition = 0;
        ScriptRuns = 1;
      } else {
        PageRevealSpeed(r, n);
        // In a called script the page is also given whole, but state 0x40 and the wait stay in
        // force.
        if (CallFrame.CallActive && ReadTextMode == 0) {
          r.Rate = n;
          r.Width = 1;
        }
      }
      SetMessageText(&m, text);
      // The record stores blue first, the reverse of the argument order.
      m.Color[0] = uint8_t(blue);
      m.Color[1] = uint8_t(green);
      m.Color[2] = uint8_t(red);
      BuildMessageCellText(m.Text);
      // Rate equal to n means that nothing is left to reveal, so no start time is needed.
      if (r.Rate == n) {
        r.SourceX = 0;
      } else {
        r.SourceX = int32_t(NowMs());
        const int32_t shown = std::clamp<int32_t>(first, 0, n);
        if (shown != 0) {
          // Cells that are to be visible from the start are accounted for by dating the start
          // back: with Width 3 and 10 cells it lies 300 ms in the past, so the reveal goes on from
          // cell 10.
          r.SourceX = int32_t(NowMs() - uint32_t(10 * r.Width * shown));
          r.Rate = shown;
          r.Height = shown;
        }
      }
      return 1;
    }
  }
  // An empty page in fast forward still resets the text record, so nothing of the page before
  // stays in view.
  if (fast_forward) {
    TransitionRecord& r = Rec(kRecText);
    r.Id = 0;
    r.Level = 255;
    r.Rate = 0;
    r.Height = 0;
    r.State = 1;
    return 1;
  }
  // A page without cells: the box (frames go on while it is open), and the script goes on.
  SceneLockRelease free_scene;
  ShowMessageBox(Sjis(kEmptyMessageText), Sjis(kEmptyMessageCaption));
  return 1;
}

// The text and the name plate are not among these, so commands that remove them do so themselves.
void ClearWindowRecordsForHide() {
  for (int k : {kRecButtonBar, kRecChartButton, kRecQuickSaveMessage, kRecQuickSaveNotice}) Rec(k).State = 0;
}
}  // namespace

// Copies the text into rows of kMessageCellLineCells two-byte cells, turning the codes after a '/'
// into spaces and line fill. The buffer is zeroed first and writing stops at its end, so a long
// text is cut.
void BuildMessageCellText(const char* text) {
  char* out = MessageCellText;
  std::memset(out, 0, kMessageCellTextBytes);
  constexpr int kLine = 2 * kMessageCellLineCells;
  int o = 0;
  auto put = [&](uint8_t b) {
    // Past the end nothing is written but the count still grows, which is what ends the loops.
    if (o < kMessageCellTextBytes) out[o] = char(b);
    ++o;
  };
  auto space = [&] {
    // 0x81 0x40 is the full-width space of Shift JIS, one whole cell.
    put(0x81);
    put(0x40);
  };
  // The Shift JIS comma, full stop, question mark and exclamation mark in full width.
  auto is_stop = [](uint8_t a, uint8_t b) { return a == 0x81 && (b == 0x41 || b == 0x42 || b == 0x48 || b == 0x49); };
  size_t i = 0;
  const size_t limit = sizeof(MessageRecord::Text);
  while (o < kMessageCellTextBytes && i < limit && text[i] != 0) {
    const uint8_t c = uint8_t(text[i]);
    // A '/' cannot be the second byte of a Shift JIS character, so testing single bytes never
    // splits one.
    if (c != '/') {
      put(c);
      ++i;
      continue;
    }
    // A '/' with nothing behind it ends the text.
    if (i + 1 >= limit || text[i + 1] == 0) break;
    const char d = text[i + 1];
    if (d == 's' || d == 't') {
      space();
      i += 2;
    } else if (d == 'r') {
      const int column = o % kLine, line = o / kLine;
      // The text has just filled the line, so the break has already happened and another would
      // leave an empty line.
      if (column == 0) {
        // Skips the code without writing anything for it.
        i += 2;
      } else if (column == 2 && line >= 1 && i >= 2 && is_stop(uint8_t(text[i - 2]), uint8_t(text[i - 1]))) {
        // A stop mark that wrapped alone onto a new line does not get a break of its own; the text
        // goes on behind it.
        i += 2;
      } else if (column == kLine - 2) {
        // Only one cell is left, too few for the code and its fill. Since `i` stays, the next pass
        // finds column 0 and drops the code.
        space();  // the "/r" is looked at again on the next line
      } else {
        put('/');
        put('r');
        // The code itself takes one cell, and k is what then remains of the line. With lines of 10
        // cells and 4 in use, k is 5 and the loop writes 6 spaces: 5 fill the line and one indents
        // the next.
        int k = kMessageCellLineCells - (o % kLine) / 2;
        if (k == kMessageCellLineCells) k = 0;
        for (int j = 0; j <= k && o < kMessageCellTextBytes; ++j) space();
        i += 2;
      }
    } else {
      // Any other code is dropped together with its letter.
      i += 2;
    }
  }
}

void ShiftMessageHistoryForRestore() {
  // Goes from the oldest down, so each record is copied before it is overwritten. Record 0 is left
  // in place and afterwards equals record 1.
  for (int k = 63; k >= 0; --k) MessageHistory[k + 1] = MessageHistory[k];
}

int Cmd_SetMessage(const ScriptArgs& a) {
  return SetMessagePage(a.a[0], a.a[1], a.a[2], a.a[3], a.a[4], a.s[0]);
}

int Skip_SetMessage(const ScriptArgs& a) {
  return SetMessagePage(a.a[0], a.a[1], a.a[2], a.a[3], a.a[4], a.s[0], true);
}

// The text joined to the page and shown whole; no return to the SetAddLoadPos mark.
int Skip_AddMessage(const ScriptArgs& a) {
  SceneLockGuard lock;
  std::memset(WaitCellList, 0, sizeof WaitCellList);
  char joined[kJoinedTextSize] = {};
  // An empty record 0 means that a new page was begun without text yet. The addition then belongs
  // to the page before, so the message number goes back by one and that record is used.
  const bool empty = MessageHistory[0].Text[0] == 0;
  const char* base = MessageHistory[empty ? 1 : 0].Text;
  if (empty && MessageIndex > 0) MessageIndex -= 1;
  const size_t used = strnlen(base, sizeof joined - 1);
  std::memcpy(joined, base, used);
  // Takes what still fits: after 280 bytes of old text, 300 - 1 - 280 = 19 bytes of the new one.
  const size_t more = strnlen(a.s[0], std::min(sizeof joined - 1 - used, sizeof a.s[0]));
  std::memcpy(joined + used, a.s[0], more);
  // Closes the gap by moving the history down a place, so the joined text replaces the old page
  // instead of standing in the log beside it. The old text is already in `joined` by now.
  if (empty) std::memmove(&MessageHistory[0], &MessageHistory[1], sizeof(MessageRecord) * kMessageBacklogEnd);
  const int n = LayOutPage(joined);
  TransitionRecord& r = Rec(kRecText);
  r.SourceY = n;
  r.Id = 0;
  r.Level = 255;
  r.State = 1;
  r.Width = 1;
  r.Rate = n;
  SetMessageText(&MessageHistory[0], joined);
  BuildMessageCellText(MessageHistory[0].Text);
  return 0;
}

// Joins the text to the page on view and reveals only what is new. With no page on view it goes
// back to the SetAddLoadPos mark so the page is built first, and failing that it makes a page of
// its own.
int Cmd_AddMessage(const ScriptArgs& a) {
  {
    SceneLockGuard lock;
    std::memset(WaitCellList, 0, sizeof WaitCellList);
    if (Rec(kRecText).SourceY != 0) {
      Overlay(kOvlAddMessage).State = 1;
      // The old cell count has to be taken before the new layout replaces it; it tells where the
      // added part begins.
      Overlay(kOvlAddMessage).SourceY = Rec(kRecText).SourceY;
      Overlay(kOvlAddMessage).SourceX = int32_t(NowMs());
      char joined[kJoinedTextSize] = {};
      const char* base = MessageHistory[0].Text;
      // As in Skip_AddMessage, an empty record means the text belongs to the page before.
      if (MessageHistory[0].Text[0] == 0) {
        if (MessageIndex > 0) MessageIndex -= 1;
        base = MessageHistory[1].Text;
      }
      const size_t used = strnlen(base, sizeof joined - 1);
      std::memcpy(joined, base, used);
      const size_t more = strnlen(a.s[0], std::min(sizeof joined - 1 - used, sizeof a.s[0]));
      std::memcpy(joined + used, a.s[0], more);
      if (MessageHistory[0].Text[0] == 0)
        std::memmove(&MessageHistory[0], &MessageHistory[1], sizeof(MessageRecord) * kMessageBacklogEnd);
      const int n = LayOutPage(joined);
      TransitionRecord& r = Rec(kRecText);
      r.SourceY = n;
      r.Id = 0;
      r.Level = 255;
      // The joined page counts as being revealed, and the script stops until that ends.
      r.State = 0x40;
      CurrentTransition = kRecText;
      ScriptRuns = 0;
      auto at_once = [&] {
        r.Width = 1;
        r.Rate = n;
        // Zero as the start time means that no reveal is running.
        Overlay(kOvlAddMessage).SourceX = 0;
      };
      if (SkipFlag || (ReadTextMode == 0 && PageAlreadyRead())) {
        at_once();
      } else {
        PageRevealSpeed(r, n);
        if (TextSpeed == 0) Overlay(kOvlAddMessage).SourceX = 0;
        // In a called script the pace just chosen is overridden and the whole text is given.
        if (CallFrame.CallActive && ReadTextMode == 0) at_once();
      }
      SetMessageText(&MessageHistory[0], joined);
      BuildMessageCellText(MessageHistory[0].Text);
      // The page now has text, so a later AddMessage may use the same mark again.
      g_add_rewind_mark = nullptr;
      return 0;
    }
    // No text on the page: back to the SetAddLoadPos mark once, so the page is built again.
    const char* mark = FindStatementBefore(ScriptCursor, "SetAddLoadPos");
    // Coming back to the same mark means the rewind did not produce a text; going back again would
    // repeat forever.
    if (mark != nullptr && mark != g_add_rewind_mark) {
      RewindToAddLoadPos();
      g_add_rewind_mark = mark;
      // The script has to run on from the mark to build the page.
      ScriptRuns = 1;
      return 1;
    }
  }
  // Without a mark (or back at the same one) the text makes a page of its own.
  const int result = SetMessagePage(g_page_color[0], g_page_color[1], g_page_color[2], 0, 0, a.s[0]);
  // A page with text may be rewound to again; one without keeps the mark so it cannot loop.
  if (Rec(kRecText).SourceY != 0) g_add_rewind_mark = nullptr;
  return result;
}

int Cmd_SetFontPosition(const ScriptArgs& a) {
  const int32_t x = a.a[0];
  // The argument is measured up from near the bottom edge: on a screen 1024 by 768, 100 gives 768
  // - 24 - 100 = 644. The 64-bit sum keeps an extreme argument from overflowing on the way.
  const int32_t y = int32_t(int64_t(ScreenHeight) - (ScreenWidth == 640 ? 20 : 24) - int64_t(a.a[1]));
  Rec(kRecText).X = x;
  Rec(kRecText).Y = y;
  // The text record takes effect now; this copy and the layout entry are what PlaceTextOrigin
  // reads for the pages that follow.
  ScriptFontPosition = {1, x, y};
  WindowLayout[kLayoutFontPosition].X = x;
  WindowLayout[kLayoutFontPosition].Y = y;
  WindowLayout[kLayoutFontPosition].Kind = 1;
  return 0;
}

int Cmd_SetNamePosition(const ScriptArgs& a) {
  Rec(kRecNamePlate).X = a.a[0];
  Rec(kRecNamePlate).Y = a.a[1];
  WindowLayout[kLayoutNamePosition].X = a.a[0];
  WindowLayout[kLayoutNamePosition].Y = a.a[1];
  return 0;
}

int Cmd_EraseMessage(const ScriptArgs& a) {
  TransitionRecord& r = Rec(kRecText);
  if (a.a[0] == 0) {
    r.State = 0;
    r.Level = 0;
    return 1;
  }
  r.State = 0x20000000;
  // The fade rate goes into Id because Rate of this record holds the number of cells shown.
  r.Id = FadeRate(a.a[0]);
  BeginTransitionWait(kRecText);
  return 0;
}

int Cmd_LogReset(const ScriptArgs&) {
  ClearMessageHistory();
  return 0;
}

namespace {
// `fast_forward`: shown at once, and the layout's name place also gives the plate size.
int SetNameWindowSteps(const ScriptArgs& a, bool fast_forward) {
  const int32_t name = a.a[0];
  PlateGeometry g = NamePlateGeometry();
  int32_t sx = 0, sy = 0;
  // A name outside the sheet leaves the plate, the log and the script's wait untouched.
  if (!NameSheetCell(name, g, &sx, &sy)) return 1;
  SceneLockGuard lock;
  if (NameWindowSettings.Enabled) SetNameImage(name, 0, 0);
  const PartRecord& place = WindowLayout[kLayoutNamePosition];
  if (place.Kind != 0) {
    g.x = place.X;
    g.y = place.Y;
  }
  TransitionRecord& r = Rec(kRecNamePlate);
  r.State = 2;
  r.Level = 0;
  r.X = g.x;
  r.Y = g.y;
  // In this record Width and Height hold the plate's place in the sheet, and SourceX and SourceY
  // its size.
  r.Width = sx;
  r.Height = sy;
  r.SourceX = g.w;
  r.SourceY = g.h;
  r.Id = name;
  // Kept in the current record, from where SetMessagePage carries it over to the page.
  MessageHistory[0].NameIndex = name;
  if (fast_forward) {
    // A layout that gives the place alone keeps the plate's own size.
    if (place.Kind != 0 && place.Width > 0 && place.Height > 0) {
      r.SourceX = place.Width;
      r.SourceY = place.Height;
    }
    r.Rate = 255;
    r.Level = 255;
    r.State = 1;
    return 1;
  }
  // Without a speed the plate stands at full level at once and there is nothing to wait for.
  if (a.a[1] == 0) {
    TransitionStartTime = 0;
    r.Rate = 255;
    r.Level = 255;
    r.State = 1;
    return 1;
  }
  r.Rate = FadeRate(a.a[1]);
  BeginTransitionWait(kRecNamePlate);
  return 0;
}
}  // namespace

int Cmd_SetNameWindow(const ScriptArgs& a) { return SetNameWindowSteps(a, false); }
int Skip_SetNameWindow(const ScriptArgs& a) { return SetNameWindowSteps(a, true); }

int Cmd_EraseNameWindow(const ScriptArgs& a) {
  SceneLockGuard lock;
  TransitionRecord& r = Rec(kRecNamePlate);
  r.State = 4;
  r.Level = 255;
  r.Id = 0;
  // The page that follows is then logged without this name.
  MessageHistory[0].NameIndex = 0;
  if (a.a[0] == 0) {
    r.State = 0;
    r.Level = 0;
    return 1;
  }
  r.Rate = FadeRate(a.a[0]);
  BeginTransitionWait(kRecNamePlate);
  return 0;
}

int Cmd_LoadNameTemplate(const ScriptArgs& a) {
  if (NameTemplateImage && NameTemplateMask) LoadRgbaImage(a.a[0], NameTemplateImage, NameTemplateMask, 800, 600);
  NameTemplateLoaded = 1;
  return 0;
}

int Skip_SetBuffer(const ScriptArgs& a) {
  Rec(kRecBackgroundChange).Id = a.a[0];
  if (LayerImage0 && LayerMask0) LoadRgbaImage(a.a[0], LayerImage0, LayerMask0, ScreenWidth, ScreenHeight);
  return 1;
}

int Cmd_SetBuffer(const ScriptArgs& a) {
  // Picture 1 is not loaded again when it is already in the buffer; any other number is loaded
  // each time.
  if (Rec(kRecBackgroundChange).Id == 1 && a.a[0] == 1) return 1;
  return Skip_SetBuffer(a);
}

namespace {
// `fast_forward`: laid out also over a window already shown, type 11 (and 10 in the
// replay) as type 10 without a bar id and with the quick buttons kept, shown at once.
int SetWindowSteps(const ScriptArgs& a, bool fast_forward) {
  ApplyWindowColor();
  const bool shown = Rec(kRecWindow).State != 0;
  // A window already on view keeps its layout and its type; only the colour has been applied
  // again.
  if (shown && !fast_forward) return 1;
  if (!shown) {
    Rec(kRecButtonBar).Level = 0;
    Rec(kRecButtonBar).Id = 0;
    WindowIconRecord.State = 0;
    Rec(kRecWindow).Level = 0;
  }
  if (ScreenWidth == 800) SetWindowLayout800();
  if (ScreenWidth == 1024) SetWindowLayout1024();
  const int32_t dx = LayoutDx(), dy = LayoutDy();
  int32_t type = a.a[1];
  // In a replay the quick buttons are not offered, which is what type 11 stands for.
  if (type == 10 && GameMode == kModeReplay) type = 11;
  TransitionRecord& bar = Rec(kRecButtonBar);
  // The id given here is how Cmd_ShowMessageWindow later tells which parts to put back. At width
  // 800 type 1 puts the bar at 552 + 114 = 666, 353 + 102 = 455.
  auto place_bar = [&](int32_t x, int32_t w, int32_t sx, int32_t id) {
    bar.X = x + dx;
    bar.Y = 353 + dy;
    bar.Width = w;
    bar.Height = 183;
    bar.SourceX = sx;
    bar.SourceY = 24;
    bar.Id = id;
    bar.State = 1;
  };
  // Cleared for every type, or a window set after one of type 11 would lose its quick buttons on
  // coming back.
  g_window_type11 = 0;
  switch (type) {
    case 1:
      place_bar(552, 28, 80, 1);
      Rec(kRecButtonHighlight) = {};
      break;
    case 2:
      place_bar(524, 0, 112, 2);
      Rec(kRecButtonHighlight) = {};
      break;
    case 3:
      place_bar(552, 28, 80, 4);
      PlaceWindowIcon(524 + dx, 353 + dy);
      break;
    case 4:
      place_bar(524, 0, 112, 8);
      PlaceWindowIcon(496 + dx, 353 + dy);
      break;
    case 10:
    case 11:
    case 20:
      // Type 11 gets the id of type 10 here; g_window_type11 keeps the two apart.
      bar.Id = type == 20 ? 20 : 10;
      bar.State = 1;
      PlaceQuickSaveMessage();
      if (type == 11 && fast_forward) {
        bar.Id = 0;
      } else if (type == 11) {
        g_window_type11 = 1;
        HideQuickButtons();
      }
      if (type == 20) PlaceExtraPart(a.a[2]);
      break;
    default:
      break;
  }
  // Speed 0 makes fast forward show the window without starting a wait.
  return ShowWindowAtSpeed(fast_forward ? 0 : a.a[0], 1);
}
}  // namespace

int Cmd_SetWindow(const ScriptArgs& a) { return SetWindowSteps(a, false); }
int Skip_SetWindow(const ScriptArgs& a) { return SetWindowSteps(a, true); }

int Cmd_HideMessageWindow(const ScriptArgs& a) {
  SceneLockGuard lock;
  // Copied before the bar is cleared below, since Cmd_ShowMessageWindow takes both the bar and the
  // window's type from it.
  Overlay(kOvlKeptButtonBar) = Rec(kRecButtonBar);
  if (a.a[0] == 0) {
    Rec(kRecWindow).State = 0;
    Rec(kRecWindow).Level = 0;
    for (int k : {kRecText, kRecNamePlate, kRecButtonBar, kRecQuickSaveMessage}) Rec(k).State = 0;
    Overlay(kOvlCustomWindow).State = 0;
    Overlay(kOvlCustomWindow).Id = 0;
    return 1;
  }
  Rec(kRecWindow).State = 4;
  // The fade runs on this overlay's rate and the wait names the overlay, not the window record;
  // state 4 marks the window as fading out.
  Overlay(kOvlWindowFadeOut).Rate = FadeRate(a.a[0]);
  ClearWindowRecordsForHide();
  Overlay(kOvlCustomWindow).Id = 0;
  BeginTransitionWait(kOvlWindowFadeOut);
  return 0;
}

int Cmd_ShowMessageWindow(const ScriptArgs& a) {
  SceneLockGuard lock;
  Rec(kRecButtonBar) = Overlay(kOvlKeptButtonBar);
  ApplyWindowColor();
  const int32_t dx = LayoutDx(), dy = LayoutDy();
  // The id comes from the kept bar, so this works only after a hide has stored one. Parts that the
  // hide cleared are placed anew for each type.
  switch (Rec(kRecButtonBar).Id) {
    case 1:
    case 2:
      Rec(kRecButtonHighlight) = {};
      break;
    case 4:
      PlaceWindowIcon(524 + dx, 353 + dy);
      break;
    case 8:
      PlaceWindowIcon(496 + dx, 353 + dy);
      break;
    case 10:
      PlaceQuickSaveMessage();
      // The layout entries are cleared again, as the bar's id alone does not tell type 11 from 10.
      if (g_window_type11) HideQuickButtons();
      Rec(kRecButtonBar).State = 1;
      break;
    case 20:
      PlaceQuickSaveMessage();
      PlaceExtraPart(a.a[1]);
      Rec(kRecButtonBar).State = 1;
      break;
    case 255:
      // The custom window comes back as itself.
      Overlay(kOvlCustomWindow).State = 1;
      Overlay(kOvlCustomWindow).Id = g_custom_definition;
      Rec(kRecButtonBar).State = 1;
      break;
    default:
      break;
  }
  return ShowWindowAtSpeed(a.a[0], 0);
}

int Cmd_SetWindowEx(const ScriptArgs& a) {
  SceneLockGuard lock;
  Overlay(kOvlCustomWindow).State = 1;
  Overlay(kOvlCustomWindow).Id = a.a[1];
  Overlay(kOvlCustomWindow).Rate = a.a[0];
  // Hiding the window clears the overlay's Id, so the number is kept here for the way back.
  g_custom_definition = a.a[1];
  // Without a definition neither the images nor the bar and window records are touched.
  if (!LoadWindowDefinition(a.a[1])) return CommandHalt;
  if (EnsureWindowImages()) LoadRgbaImage(a.a[0], WindowImage, WindowMask, ScreenWidth, ScreenHeight);
  ApplyWindowColor();
  Rec(kRecButtonBar).State = 1;
  // 255 marks the custom window for Cmd_ShowMessageWindow.
  Rec(kRecButtonBar).Id = 255;
  const PartRecord& w = WindowLayout[kLayoutWindow];
  Overlay(kOvlCustomWindow).X = w.X;
  Overlay(kOvlCustomWindow).Y = w.Y;
  // The overlay uses the fields crosswise: SourceX and SourceY take the size, Width and Height the
  // place in the picture.
  Overlay(kOvlCustomWindow).SourceX = w.Width;
  Overlay(kOvlCustomWindow).SourceY = w.Height;
  Overlay(kOvlCustomWindow).Width = w.SourceX;
  Overlay(kOvlCustomWindow).Height = w.SourceY;
  if (a.a[2] == 0) {
    Rec(kRecWindow).State = 1;
    Rec(kRecWindow).Level = 255;
    return 1;
  }
  Rec(kRecWindow).State = 2;
  Rec(kRecWindow).Rate = FadeRate(a.a[2]);
  BeginTransitionWait(kRecWindow);
  return 1;
}

int Cmd_ChangeWindow(const ScriptArgs& a) {
  // Applies only to a custom window that is on view.
  if (Overlay(kOvlCustomWindow).State == 0) return 1;
  SceneLockGuard lock;
  Overlay(kOvlCustomWindow).State = 1;
  // Zero keeps the present picture and changes the geometry alone.
  if (a.a[0] != 0) {
    Overlay(kOvlCustomWindow).Rate = a.a[0];
    if (EnsureWindowImages()) LoadRgbaImage(a.a[0], WindowImage, WindowMask, ScreenWidth, ScreenHeight);
    ApplyWindowColor();
  }
  PartRecord& w = WindowLayout[kLayoutWindow];
  // The script counts this row from 1, so 1 becomes 0. The unsigned subtraction lets the lowest
  // value wrap without signed overflow.
  const int32_t sy = int32_t(uint32_t(a.a[6]) - 1u);
  w.X = a.a[1];
  w.Y = a.a[2];
  w.Width = a.a[3];
  w.Height = a.a[4];
  w.SourceX = a.a[5];
  w.SourceY = sy;
  // The overlay gets the same values as the layout, with size and source place crossed as in
  // Cmd_SetWindowEx.
  Overlay(kOvlCustomWindow).X = a.a[1];
  Overlay(kOvlCustomWindow).Y = a.a[2];
  Overlay(kOvlCustomWindow).SourceX = a.a[3];
  Overlay(kOvlCustomWindow).SourceY = a.a[4];
  Overlay(kOvlCustomWindow).Width = a.a[5];
  Overlay(kOvlCustomWindow).Height = sy;
  return 0;
}

int Cmd_SetWindowParts(const ScriptArgs& a) {
  const int32_t k = a.a[6];
  // A number outside the table is ignored and the script goes on.
  if (k < 0 || k >= kScreenObjectCount) return 0;
  PartRecord& r = ScreenObjectTable[k];
  r.X = a.a[0];
  r.Y = a.a[1];
  r.Width = a.a[2];
  r.Height = a.a[3];
  r.SourceX = a.a[4];
  r.SourceY = a.a[5];
  r.Kind = 1;
  return 0;
}

int Cmd_SetWindowColor(const ScriptArgs& a) {
  SetScriptWindowColor(a.a[0], a.a[1], a.a[2], a.a[3]);
  return 1;
}

int Cmd_SetWindowOption(const ScriptArgs& a) {
  // Old entries are dropped before the definition runs, so none of them remains beside the new
  // ones.
  std::memset(ScreenObjectTable, 0, sizeof ScreenObjectTable);
  std::memset(MenuButtonTable, 0, sizeof MenuButtonTable);
  SceneLockGuard lock;
  RunScreenDefinition(a.a[0], 0);
  Rec(kRecWindowOption).State = 1;
  Rec(kRecWindow).Id = a.a[0];
  WindowOptionFlag = 1;
  return 1;
}

int Cmd_EraseWindowOption(const ScriptArgs&) {
  Rec(kRecWindowOption).State = 0;
  WindowOptionFlag = 0;
  return 1;
}

int Cmd_EraseWindow(const ScriptArgs& a) {
  SceneLockGuard lock;
  if (Rec(kRecWindow).State == 0) return 1;
  ClearWindowRecordsForHide();
  Overlay(kOvlCustomWindow).Id = 0;
  // The script's text position belongs to this window and must not reach the next one.
  ScriptFontPosition = {};
  if (a.a[0] == 0) {
    Rec(kRecWindow).State = 0;
    Rec(kRecWindow).Level = 0;
    Overlay(kOvlCustomWindow).State = 0;
    // Only the immediate way clears the layout and the icon here; with a fade they are left as
    // they are.
    ClearWindowLayout();
    WindowIconRecord.State = 0;
    return 1;
  }
  Rec(kRecWindow).State = 4;
  Rec(kRecWindow).Rate = FadeRate(a.a[0]);
  BeginTransitionWait(kRecWindow);
  return 0;
}

// Also when the window is not shown; its level, the custom window's state and the icon
// are left.
int Skip_EraseWindow(const ScriptArgs&) {
  SceneLockGuard lock;
  Rec(kRecWindow).State = 0;
  ClearWindowRecordsForHide();
  Overlay(kOvlCustomWindow).Id = 0;
  ClearWindowLayout();
  ScriptFontPosition = {};
  return 1;
}

// The window, name plate and text gone at once, also when the window is not shown.
int Skip_EraseMessageWindow(const ScriptArgs&) {
  SceneLockGuard lock;
  for (int k : {kRecWindow, kRecNamePlate}) Rec(k).State = Rec(k).Level = 0;
  Rec(kRecNamePlate).Id = 0;
  Rec(kRecText).State = 0;
  ClearWindowRecordsForHide();
  Overlay(kOvlCustomWindow).State = Overlay(kOvlCustomWindow).Id = 0;
  ClearWindowLayout();
  ScriptFontPosition = {};
  return 1;
}

int Cmd_EraseMessageWindow(const ScriptArgs& a) {
  SceneLockGuard lock;
  if (Rec(kRecWindow).State == 0) return 1;
  ScriptFontPosition = {};
  Overlay(kOvlCustomWindow).Id = 0;
  // A running skip or the simple effects setting removes everything at once even when a speed is
  // given.
  if (a.a[0] == 0 || SkipFlag || EffectsSimple != 0) {
    for (int k : {kRecWindow, kRecNamePlate}) {
      Rec(k).State = 0;
      Rec(k).Level = 0;
    }
    for (int k : {kRecText, kRecButtonBar, kRecQuickSaveMessage}) Rec(k).State = 0;
    Overlay(kOvlCustomWindow).State = 0;
    ClearWindowLayout();
    return 1;
  }
  Rec(kRecWindow).State = 4;
  // As in Cmd_HideMessageWindow, the fade and its wait belong to the overlay.
  Overlay(kOvlWindowFadeOut).Rate = FadeRate(a.a[0]);
  ClearWindowRecordsForHide();
  BeginTransitionWait(kOvlWindowFadeOut);
  return 0;
}

int Cmd_CustomWindow(const ScriptArgs& a) {
  SetCustomWindowFlag(a.a[0] != 0);
  return 1;
}

int Cmd_SetSysFontColor(const ScriptArgs& a) {
  SetSaveMenuFontColor(a.a[0], a.a[1], a.a[2]);
  return 1;
}

// Rebuilds the plate and the page by searching back from the cursor for the statements that made
// them, reading their arguments again without running them. Without a SetMessage before the cursor
// only the name plate is restored.
void RestoreMessageWindow() {
  ShiftMessageHistoryForRestore();
  const char* cursor = ScriptCursor;
  // The two nearest name plates: the nearest one is the plate on view.
  const char* names[2] = {FindStatementBefore(cursor, "SetNameWindow"), nullptr};
  // The second search starts one byte earlier, or it would find the same statement again.
  if (names[0] && names[0] > ActiveSetBase) names[1] = FindStatementBefore(names[0] - 1, "SetNameWindow");
  // The older plate goes first so that the nearest one has the last word on the record.
  for (int i = 1; i >= 0; --i) {
    FoundStatement s{};
    if (!names[i] || !ReadFoundStatement(names[i], &s)) continue;
    PlateGeometry g = NamePlateGeometry();
    const PartRecord& place = WindowLayout[kLayoutNamePosition];
    if (place.Kind != 0) {
      g.x = place.X;
      g.y = place.Y;
      g.w = 256;
    }
    TransitionRecord& r = Rec(kRecNamePlate);
    r.State = 1;
    r.Level = 0;
    r.X = g.x;
    r.Y = g.y;
    r.SourceX = g.w;
    r.SourceY = g.h;
    r.Id = s.a[0];
    if (i == 0) {
      int32_t sx = 0, sy = 0;
      if (NameSheetCell(s.a[0], g, &sx, &sy)) {
        r.Width = sx;
        r.Height = sy;
      }
    } else {
      // The older name is not drawn; it is only kept as pending.
      PendingName = {s.a[0], 1};
    }
  }
  const char* page = FindStatementBefore(cursor, "SetMessage");
  FoundStatement s{};
  if (!page || !ReadFoundStatement(page, &s)) return;
  SceneLockGuard lock;
  FillGlyphColorRgb(s.a[0], s.a[1], s.a[2]);
  char text[sizeof(MessageRecord::Text)] = {};
  std::strncpy(text, s.text, sizeof text - 1);
  const int n = LayOutPage(text);
  TransitionRecord& r = Rec(kRecText);
  r.SourceY = n;
  r.Id = 0;
  r.Level = 255;
  // All cells count as shown, so the page stands complete without a reveal.
  r.Rate = n;
  r.Height = 0;
  r.State = 1;
  PlaceTextOrigin(false);
  MessageRecord& m = MessageHistory[0];
  SetMessageText(&m, text);
  m.LayoutKind = 0;
  m.Color[0] = uint8_t(s.a[2]);
  m.Color[1] = uint8_t(s.a[1]);
  m.Color[2] = uint8_t(s.a[0]);
  BuildMessageCellText(m.Text);
  // The shift left the former newest record here as well; the restored page takes its place.
  MessageHistory[1] = m;
  MessageBackup = m;
  CellWidthLayout = 0;
}

// Has to follow RestoreMessageWindow, which replaces record 1 as a whole and would wipe the voice
// written here.
void RestoreVoiceArgs() {
  const char* cursor = ScriptCursor;
  const char* voice = FindStatementBefore(cursor, "SetCVEx");
  if (!voice) return;
  // Only a voice of this page: not before the page that came before it.
  const char* page = FindStatementBefore(cursor, "SetMessage");
  // With pages at bytes 100 and 200 and the cursor behind them, a voice at 150 belongs to the page
  // at 200 and is kept, while one at 80 belongs to an earlier page and is dropped. With a single
  // page there is no lower bound.
  const char* previous = page && page > ActiveSetBase ? FindStatementBefore(page - 1, "SetMessage") : nullptr;
  if (previous && voice < previous) return;
  FoundStatement s{};
  if (!ReadFoundStatement(voice, &s)) return;
  MessageHistory[1].VoiceNumber = s.a[0];
  MessageHistory[1].VoiceChannel = s.a[1];
  MessageHistory[1].VoiceArgument = s.a[2];
}
