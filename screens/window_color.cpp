/*
 * Clamps requested window colours to bytes, keeps the current, saved and script-requested records
 * in step, and paints the current colour into the option screen's sample.
 */
#include "screens/window_color.h"

#include <algorithm>

#include "state/option_screen.h"
#include "state/screen_buffers.h"

namespace {
uint8_t Byte(int v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }
}

void SetScriptWindowColor(int r, int g, int b, int a) {
  WindowColorRecord req{Byte(r), Byte(g), Byte(b), Byte(a)};
  const WindowColorRecord& cur = CurrentWindowColor;
  bool all_zero = cur.R == 0 && cur.G == 0 && cur.B == 0 && cur.A == 0;
  bool differs = cur.R != req.R || cur.G != req.G || cur.B != req.B || cur.A != req.A;
  ScriptWindowColor = req;
  // A non-zero current colour that differs is kept, and only the request is recorded. From 0,0,0,0
  // a request of 300,-5,10,20 becomes 255,0,10,20 in all three records.
  if (!all_zero && differs) return;
  CurrentWindowColor = req;
  SavedWindowColor = req;
}

void RestoreWindowColor(int r, int g, int b, int a) {
  WindowColorRecord c{Byte(r), Byte(g), Byte(b), Byte(a)};
  CurrentWindowColor = c;
  SavedWindowColor = c;
}

int GetWindowColorR() { return CurrentWindowColor.R; }
int GetWindowColorG() { return CurrentWindowColor.G; }
int GetWindowColorB() { return CurrentWindowColor.B; }
int GetWindowColorA() { return CurrentWindowColor.A; }

// The option screen's sample block: the first Width x (Height + 1) pixels of the parts
// picture's stored rows take the current colour.
void ApplyWindowColor() {
  const OptionButton& w = OptionTables.WindowSample;
  if (!PartsImage || w.Flags == 0) return;
  const int cols = std::clamp(w.Width, 0, ScreenWidth);
  // Widening before adding 1 keeps a Height at the int32 limit from overflowing; Height 0 paints
  // one row, -1 or less none.
  const int rows = std::clamp<int64_t>(int64_t(w.Height) + 1, 0, ScreenHeight);
  const WindowColorRecord& c = CurrentWindowColor;
  for (int r = 0; r < rows; ++r) {
    uint8_t* p = PartsImage + size_t(r) * size_t(ScreenWidth) * 3;
    for (int i = 0; i < cols; ++i, p += 3) {
      p[0] = c.B;
      p[1] = c.G;
      p[2] = c.R;
    }
  }
}
