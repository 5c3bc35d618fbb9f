// The menu interpreter of the screen definitions.
#pragma once

// Runs definition block `block` of data06.odn (slot: the frame table it fills, or 0).
bool RunScreenDefinition(int block, int slot);
