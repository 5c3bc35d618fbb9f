// The mode table: one row per GameMode value or range, holding that mode's handlers side
// by side. The pointer handlers, the wheel, the keyboard poll and the render thread find
// a mode's behaviour here and nowhere else; a screen adds or replaces its row.
#pragma once
#include <cstdint>

#include "platform/window.h"

// The point (x, y) is in window pixels after the full-screen adjustment; s is the
// hit-test scale.
using PointerHandler = void (*)(int32_t mode, int x, int y, float s);
// delta > 0: a step away from the user.
using WheelHandler = void (*)(int delta);
// A key the keyboard poll found held; true when the mode took it (the poll's own action
// for that key is then left out).
using KeyHandler = bool (*)(Key key);
using Composer = void (*)();
// The scene compositor's layer of the mode between the name plate and the message text.
using ModeLayer = bool (*)();

struct ModeRow {
  int32_t First, Last;  // the GameMode values of the row, both included
  PointerHandler Hover;
  PointerHandler LeftClick;
  PointerHandler RightClick;
  WheelHandler Wheel;    // null: the history commands
  KeyHandler Keys;       // null: the story's keys
  Composer Compose;      // null: the frame keeps its content
  ModeLayer Layer = nullptr;  // null: the menu fading with the background
};

// The row of a mode (every int32 value has one).
const ModeRow& ModeRowOf(int32_t mode);
