// The local date and time as a save stamp holds it.
#pragma once
#include <cstdint>

// Year, month, day of week (0 Sunday), day, hour, minute, second, milliseconds.
struct LocalDate {
  uint16_t Year, Month, DayOfWeek, Day, Hour, Minute, Second, Milliseconds;
};
static_assert(sizeof(LocalDate) == 16);

// The local date now, or the fixed date moved on by the clock since it was fixed.
LocalDate GetLocalDate();
// Test double and headless runs: the date is `date` at the clock's base and moves on with
// the clock, so runs on the virtual clock give the same dates. Null goes back to the system's.
void SetFixedLocalDate(const LocalDate* date);
