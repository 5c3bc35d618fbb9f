// Sound lines.
#pragma once

void StopSoundLine(int line);
