// Stand-ins for the change menu on the scene.
#include "screens/change_menu.h"

bool IsChangeMenuShown() { return false; }
bool DrawChangeMenu(uint8_t*) { return true; }
int SelectCharacterVariant(int character, int) { return character; }
void ForgetCharacterRequest(int) {}
void SetupChangeMenu(const int32_t*) {}
void ShowChangeMenu(int) {}
