#include "screens/window_color.h"

namespace {
uint8_t Byte(int v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }
}

void SetScriptWindowColor(int r, int g, int b, int a) {
  WindowColorRecord req{Byte(r), Byte(g), Byte(b), Byte(a)};
  const WindowColorRecord& cur = CurrentWindowColor;
  bool all_zero = cur.R == 0 && cur.G == 0 && cur.B == 0 && cur.A == 0;
  bool differs = cur.R != req.R || cur.G != req.G || cur.B != req.B || cur.A != req.A;
  ScriptWindowColor = req;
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
