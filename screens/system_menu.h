// The system menu.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/compositor_blit.h"

// The composer of kModeSystemMenuFadeIn .. kModeSystemMenuLeaving; always true.
bool DrawSystemMenu();
// DrawSystemMenu, then the frame copied into BackGroundBuffer.
void DrawSystemMenuToBase();
// Object n's pin piece at its place with its alpha, into `target`.
void DrawSystemMenuObject(int n, const BlitPlane& target);
// One step of the system menu's fade in, pattern fade or leaving fade.
bool StepSystemMenuFade();
// Reads the system menu from definition block `block`; false (silently) without data06.odn.
bool LoadSystemMenuDefinition(int block);
// The same over an unmasked archive in memory (its byte at `size` readable).
bool RunSystemMenuDefinitionBytes(const char* bytes, size_t size, int block);
// One step of the system menu's entry animation.
bool AnimateSystemMenu();
// The pointer handlers of kModeSystemMenu (window points).
void HoverSystemMenu(int x, int y);
void ClickSystemMenu(int x, int y);
// The right click: true when it closed something or asked for the title.
bool CancelSystemMenu();
int GetSystemMenuHover();
bool IsSystemSubMenuOpen();
void ResetSystemMenuHover();
