// The message-window colour: current (the option sliders), saved (data\System.odn)
// and the one the script last asked for. Components red, green, blue, alpha.
#pragma once
#include <cstdint>
#include "state/parts.h"

void SetScriptWindowColor(int r, int g, int b, int a);
void RestoreWindowColor(int r, int g, int b, int a);
// Repaints the colour areas with the current colour.
void ApplyWindowColor();
int GetWindowColorR();
int GetWindowColorG();
int GetWindowColorB();
int GetWindowColorA();
