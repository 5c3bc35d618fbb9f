// The choice buttons and the custom choice window.
#pragma once
#include <cstdint>

#include "state/choice.h"

// The buttons of a button choice at a screen width of 1024: kind, flag bank and the four
// flag numbers of the already-chosen look.
bool SetupChoiceButtons(int32_t kind, int32_t bank, const int32_t flags[4]);
// One step of the choice buttons' animation (record 22, bit 0x40000).
bool StepChoiceButtons();
// The countdown of a timed choice, once per composed frame of the choice screens.
int TickChoiceFlash();
void SetLastHoveredChoice(int32_t n);
// The countdown has run out.
bool AcknowledgeChoice();
// The window-button offset after a choice: record 16's Width as the bar shows.
void RestoreWindowButtonOffset();
// Whether flag `n` of bank `bank` (0 FlagTable, 1-3 the OmakeTable banks) is set; anything
// outside the tables counts as not set.
bool ChoiceFlagSet(int32_t bank, int32_t n);

// Error code of a missing data06.odn for the custom choice window.
constexpr uint32_t kMissingChoiceDefinitionCode = 0x17854606;
// Clears the tables, decodes sheet picture `sheet` and interprets block n of data06.odn;
// false (after the fatal missing-file error) when the file is missing.
bool LoadChoiceWindowDefinition(int n, int sheet);
// The interpreter over an unmasked archive in memory (its byte at `size` readable); false
// when block n is not in it.
bool ApplyChoiceWindowDefinition(const char* bytes, size_t size, int n);
// The tables cleared.
void ClearChoiceWindowTables();
// The composer of the custom choice mode.
void DrawChoiceWindow();
bool SetChoiceText(const char* text, int n);
bool MarkChoiceRead(int32_t bank, int32_t flag, int n);
// The custom choice window's own hover and click tests (mode 63, after the bar buttons).
void HoverChoiceWindowAreas(int x, int y);
void ClickChoiceWindowAreas(int x, int y);
