// The choice window.
#pragma once

void DrawChoiceWindow();
