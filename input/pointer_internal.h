// Helpers shared by the pointer handlers of input/ (not for other folders).
#pragma once
#include <cstdint>

#include "state/message.h"

// Hover indices of the bar buttons lie apart from the choice rows' and menus' indices.
constexpr int32_t kBarHoverBase = 100;

bool BarShown();
bool WindowShown();
bool BarHasLayout();
bool QuickSaveEnabled();
// The message under HistoryCursor.
const MessageRecord& ViewedRecord();
// An enabled WindowLayout button under the point at the scale s.
bool HitButton(int k, int x, int y, float s);
// Raw integer rectangle, edges included.
bool HitRaw(int x, int y, int64_t rx, int64_t ry, int64_t rw, int64_t rh);

void PlayHoverSound();
void PlayChooseSound();
// The hover sound when the element differs from the last one; the element becomes
// HoveredButton.
void NoteHovered(int32_t index);
// A highlight record shown whole: (x, y) and the fields the lit look's drawing reads.
void LightRecord(int32_t record, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t w, int32_t h);
// ButtonHighlight takes a button's place, hover cell and size.
void LightButton(int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t w, int32_t h);
void LightLayoutButton(int k);

// The bar's actions.
void ToggleSkip();
void ToggleAuto();
void HideWindow(int32_t mode);
void QuickSaveFromBar();
