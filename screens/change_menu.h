// The change menu.
#pragma once
#include <cstddef>
#include <cstdint>

// The menu set up from the ten integer arguments of SelectExcMode (hidden); its
// definition block a7 is read from data06.odn. Always true.
bool SetupChangeMenu(const int32_t* args);
// Reads definition block n into the menu's tables; false when data06.odn is missing
// (after the message; the game goes on).
bool LoadChangeMenuDefinition(int block);
// The same over an unmasked archive in memory (its byte at `size` readable).
bool ApplyChangeMenuDefinition(const char* bytes, size_t size, int block);
// Shows (1) or hides (0) the menu and records the value in its shown flag; the menu
// stays hidden unless its conditions hold. Returns whether they hold.
bool ShowChangeMenu(int on);
bool IsChangeMenuShown();
bool IsChangeMenuSetUp();
bool ChangeMenuConditionsMet();
// The menu's two FlagTable entries (0 while it owns none).
int GetChangeMenuVariantFlag();
int GetChangeMenuShownFlag();

// The picture the menu's flags select for a background group; -1 for none.
int SelectBackgroundVariant(int group);
// Forgets the menu's choice for the background (once the menu has been set up).
void ClearBackgroundVariant();
// The picture the menu's flags select for a character on a layer (the request is kept
// so that a click can reload the layer).
int SelectCharacterVariant(int character, int layer);
// Forgets the menu's request for the character of a layer.
void ForgetCharacterRequest(int layer);

// One frame: the fade step, then the buttons into the frame. Render thread.
bool DrawChangeMenu(uint8_t* frame);
// The pointer (already adjusted for full screen) over the menu's area.
void HoverChangeMenu(int x, int y);
// A left click on a button; true when the menu took it.
bool ClickChangeMenu(int x, int y);
void FreeChangeMenu();
