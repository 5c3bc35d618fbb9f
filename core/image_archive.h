// Picture archives and their decoders.
#pragma once

void FreeImageScratch();
