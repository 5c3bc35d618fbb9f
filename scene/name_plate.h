// The name plate.
#pragma once

void FreeNameWindow();
