// What the slot lists keep of the save files.
#pragma once
#include <cstdint>

// A file's date: year, month, day of week, day, hour, minute, second, milliseconds.
struct SlotTime {
  uint16_t Year, Month, DayOfWeek, Day, Hour, Minute, Second, Milliseconds;
};
static_assert(sizeof(SlotTime) == 16);
constexpr int kSlotTimeCount = 99;
inline SlotTime SlotTimeTable[kSlotTimeCount] = {};
