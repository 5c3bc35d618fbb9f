// The fast-forward executor.
#pragma once

// Runs one statement with its end state at once; 16 at a stop point.
int ExecuteSkipCommand();
