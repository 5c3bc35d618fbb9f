// The flow chart screen.
#pragma once
#include <cstddef>

// Composes the chart into FrameBuffer; always true.
bool DrawChart();
// DrawChart, then the frame copied into BackGroundBuffer.
void DrawChartToBase();
// Clears the chart and reads definition block n; false after the missing-file error.
bool LoadChartDefinition(int n);
void ResetChartHover();
// The pointer handlers of the chart modes (window points).
void HoverChart(int x, int y);
void ClickChart(int x, int y, int flag);
void HoverChartExit(int x, int y);
void LeaveChart(int x, int y, int flag);
// The block reader over an unmasked archive in memory (its byte at `size` readable), after
// the clearing of LoadChartDefinition.
bool RunChartDefinitionBytes(const char* bytes, size_t size, int block);
