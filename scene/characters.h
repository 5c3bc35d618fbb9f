// Character layers.
#pragma once

void FreeCharacterLayers();
