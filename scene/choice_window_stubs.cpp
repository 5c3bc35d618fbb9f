// Stand-ins for the choice buttons' animation and the custom choice window's areas.
#include "scene/choice_window.h"

bool StepChoiceButtons() { return true; }
void HoverChoiceWindowAreas(int, int) {}
void ClickChoiceWindowAreas(int, int) {}
