// The 48-byte record of buttons, objects, layouts and links.
#pragma once
#include <cstdint>

struct PartRecord {
  int32_t X, Y, Width, Height;
  int32_t SourceX, SourceY, AltSourceX, AltSourceY;
  int32_t Kind, Value, Extra1, Extra2;
};
static_assert(sizeof(PartRecord) == 48);

// The eight button records of the SetButton command.
inline PartRecord SetButtonRecords[8] = {};
