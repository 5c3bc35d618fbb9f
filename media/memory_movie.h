// Memory movies and the movie archive.
#pragma once

void CloseAviFrameReader();
// After a load whose movie background names an archive movie: the movie started again
// as the save left it (copy mode, its entry and loop).
void RestartSavedMovie();
