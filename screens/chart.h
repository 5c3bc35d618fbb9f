// The flow chart screen.
#pragma once

void DrawChart();
// The chart's screen definition for the bar's chart button.
bool LoadChartDefinition(int block);
