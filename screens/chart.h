// The flow chart screen.
#pragma once

void DrawChart();
