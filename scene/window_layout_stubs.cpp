// Stand-in for the window layout until its definitions are read.
#include <cstring>

#include "scene/window_layout.h"

int ClearWindowLayout() {
  std::memset(WindowLayout, 0, sizeof(PartRecord) * 16);
  std::memset(SideMenuFlags, 0, sizeof(SideMenuFlags));
  return 1;
}
