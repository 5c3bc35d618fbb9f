// The flow chart screen.
#pragma once

void DrawChart();
// Reads the flow chart from definition block `block`.
bool LoadChartDefinition(int block);
