// Stand-ins the option screen calls until their own pieces exist.
#pragma once

// Stand-in: the options opened from the movie preview rebuild its window movie on
// return; the preview's movie is not rebuilt yet.
void RebuildOptionPreviewMovie();
