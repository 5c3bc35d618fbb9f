// The change menu.
#pragma once
#include <cstdint>

void FreeChangeMenu();
bool IsChangeMenuShown();
// Draws the change menu into the frame.
bool DrawChangeMenu(uint8_t* frame);

// Forgets the change menu's choice for the background (once the menu has been set up).
void ClearBackgroundVariant();
// The picture the change menu's flags select for a background group; -1 for none.
int SelectBackgroundVariant(int group);
// The picture the change menu's flags select for a character on a layer.
int SelectCharacterVariant(int character, int layer);
// Forgets the change menu's request for the character of a layer.
void ForgetCharacterRequest(int layer);
// The change menu set up from the ten integer arguments of SelectExcMode.
void SetupChangeMenu(const int32_t* args);
// Shows (1) or hides (0) the change menu.
void ShowChangeMenu(int shown);
