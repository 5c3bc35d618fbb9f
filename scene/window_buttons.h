// The message window's bar buttons and side menu under the pointer.
#pragma once

// Whether a window point lies on a shown layout record at the hit-test scale.
bool HitWindowRecord(int k, int x, int y);
// The side menu opens while the point (raw, unscaled) is on its area or its lock is on;
// false when there is no side menu.
bool UpdateSideMenu(int x, int y);
// The bar buttons of the custom choice mode: highlight and click, then the custom choice window's tests.
bool HoverWindowButtons(int x, int y);
bool ClickWindowButtons(int x, int y);
