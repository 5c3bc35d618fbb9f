// The menu buttons and screen objects that the screen definitions fill.
#pragma once

#include "state/parts.h"
