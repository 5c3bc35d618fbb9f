// Calls of the pointer handlers, the system commands and the keyboard poll into pieces
// that are not built yet. Each is a stand-in in input/pointer_stubs.cpp until its own
// subsystem brings the real one (and its declaration moves to that subsystem's header).
#pragma once
#include <cstdint>


// Caption bar: the pointer's y in full screen.
void UpdateCaptionBarHover(int unused, int y);

// Option screen.
bool OpenOptionScreen();
void HoverOptionScreen(int x, int y);
bool ClickOptionScreen(int x, int y);
bool CancelOptionScreen();
// Save and load screen.
bool LoadSaveMenuDefinition(int block, int opener_mode);
int GetSaveMenuDefinition();
int GetLoadMenuDefinition();
void HoverSaveMenu(int x, int y);
void ClickSaveMenu(int x, int y);
void CancelSaveMenu();
// Flow chart.
void HoverChart(int x, int y);
void ClickChart(int x, int y, int flag);
void HoverChartExit(int x, int y);
void LeaveChart(int x, int y, int flag);
// Backlog screen.
bool IsBacklogEnabled();
bool OpenBacklog();
bool CloseBacklog();
void HoverBacklog(int x, int y, float scale);
void ClickBacklog(int x, int y, float scale);
// Process, custom and system menus.
bool HoverProcessMenu(int x, int y);
bool ClickProcessMenu(int x, int y);
void HoverCustomMenu(int x, int y);
void ClickCustomMenu(int x, int y);
void HoverSystemMenu(int x, int y);
void ClickSystemMenu(int x, int y);
bool CancelSystemMenu();
// Sound-settings dialogs: runs dialog 106 (two voice channels) or 109 (three), modal.
void RunSoundSettingsDialog(int dialog);

