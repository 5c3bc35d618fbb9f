// The full-screen key guard.
#pragma once

void InstallKeyboardHook();
void RemoveKeyboardHook();
