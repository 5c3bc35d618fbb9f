// File movies and the window player.
#pragma once

void StopFileMovie();
void ReleaseWindowMovie();
