// The flow chart screen.
#pragma once

void DrawChart();
// Reads the chart definition block n again (after a load into the chart).
bool LoadChartDefinition(int n);
