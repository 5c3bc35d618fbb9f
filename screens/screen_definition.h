// The menu interpreter of the screen definitions.
#pragma once
#include <cstddef>
#include <cstdint>

#include "screens/definition_reader.h"

// Runs definition block `block` of data06.odn into the part tables; `slot` (0-4) is the
// animation slot (or track) that SetFrame, SetFile and Anime_SetFrame address. False
// after the missing-file error, or (logged, no table touched) when the block has no entry.
bool RunScreenDefinition(int block, int slot);
// The same over an unmasked archive in memory (its byte at `size` readable).
bool RunScreenDefinitionBytes(const char* bytes, size_t size, int block, int slot);

// Runs one statement of an If block (the nested keyword set) at the shared definition
// cursor; false when the keyword is "else" or "endif".
bool RunMenuStatement(const DefinitionArgs& args);
// The tokenizer of the If blocks: from `text` forward to the next '%' (-1 when a '$' or
// `end` comes first), the keyword up to the first '(' or ';', the arguments up to the ';'.
// Returns the bytes consumed through the ';'; -1 for a statement cut off by `end`.
int ParseMenuStatement(const char* text, const char* end, DefinitionArgs* args);

// A line from (x0, y0) to (x1, y1), end points included, into BackGroundBuffer.
void DrawLineSprite(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int red, int green, int blue);
// The same line dotted: every fifth pixel from the first.
void DrawLineSpriteEx(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int red, int green, int blue);
// Screen object n's piece of the parts sheet copied into BackGroundBuffer.
void WriteObjectArea(int n);
