// Stand-in for the choice buttons' animation.
#include "scene/choice_window.h"

bool StepChoiceButtons() { return true; }
