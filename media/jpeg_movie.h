// Picture-sequence movies.
#pragma once

void CloseJpegMovie();
