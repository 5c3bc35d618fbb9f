// vnrt: the game program. Started in a game folder, or with the game folder as its own.
#include "core/shell/startup.h"

int main() { return WinMain(); }
