// Memory movies and the movie archive.
#pragma once

void CloseAviFrameReader();
