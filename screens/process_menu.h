// The process menu.
#pragma once

void DrawProcessMenu();
