// The message font.
#pragma once

bool CreateMessageFont();
void DestroyMessageFont();
