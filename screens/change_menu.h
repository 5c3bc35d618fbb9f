// The change menu.
#pragma once

void FreeChangeMenu();
