// Start-up and teardown of the program.
#pragma once
#include <cstdint>
#include <string>

#include "input/disc_folder.h"

// How the program is run: the game program uses the defaults; the headless runner sets
// the virtual clock, a fixed seed and the lock folder before it calls WinMain.
struct StartupOptions {
  bool lockstep = false;        // virtual clock, one frame per turn
  bool has_seed = false;
  uint32_t seed = 0;
};
void SetStartupOptions(const StartupOptions& options);

// The process entry: 1 when the script archives or System.ini cannot be read (or no
// window can be made), -1 when another instance runs, 2 when the start fails after the
// window exists, 0 otherwise.
int WinMain();

bool CheckNotRunFromDisc();
bool InitializeEngine();
bool ShutdownEngine();

// Centred outer position of a window of the given outer size on the desktop.
void CentreOnDesktop(int outer_width, int outer_height, int* x, int* y);
