// The system menu.
#pragma once

void DrawSystemMenu();
