// One reset of the engine for the tests.
#pragma once

// Puts the engine back as the program starts: the sound lines' and background sounds'
// buffers released, ResetGameState, then every shared record
// of the state layer that it leaves (flags, counters, read marks, unlocks, LCount, the
// settings, the message history and window records, the part tables, the input, sound,
// display, movie and scene state, the script position and call frame) to the value it
// has at start-up, the key state at rest (no key filter), no caption strip, no present geometry and no recorded message box.
//
// Left alone: the screen size and its buffers, metrics and text grid, the game title,
// the script sets, and the test hooks of the platform (virtual clock, audio output,
// focus override, message-box mode); the fixture that sets those puts them back.
// The settings are the start-up ones, not the built-in ones: a fixture that wants
// those calls ApplyBuiltInSettings() after the reset.
void ResetEngineForTest();
