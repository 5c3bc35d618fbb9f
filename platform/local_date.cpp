/*
 * Gives the current date from the system clock, or from a fixed start moved on by NowMs. The mutex
 * guards the fixed state that both functions share.
 */
#include "platform/local_date.h"

#include <ctime>
#include <mutex>

#include "platform/clock.h"

namespace {
std::mutex g_mutex;
bool g_fixed = false;
time_t g_fixed_seconds = 0;
int g_fixed_ms = 0;
uint32_t g_fixed_at = 0;

LocalDate FromTm(const std::tm& t, int ms) {
  return LocalDate{uint16_t(t.tm_year + 1900), uint16_t(t.tm_mon + 1), uint16_t(t.tm_wday), uint16_t(t.tm_mday),
                   uint16_t(t.tm_hour),        uint16_t(t.tm_min),     uint16_t(t.tm_sec),  uint16_t(ms)};
}
}  // namespace

LocalDate GetLocalDate() {
  std::lock_guard<std::mutex> lock(g_mutex);
  std::tm t{};
  if (g_fixed) {
    // The unsigned difference stays right when the counter wraps. A start at 700 ms with 1500 ms
    // elapsed gives 2200: two seconds and 200 ms.
    const int64_t ms = int64_t(g_fixed_ms) + int64_t(uint32_t(NowMs() - g_fixed_at));
    const time_t s = g_fixed_seconds + time_t(ms / 1000);
    // gmtime_r undoes timegm, so the time zone does not shift a fixed date; the weekday is worked
    // out anew.
    gmtime_r(&s, &t);
    return FromTm(t, int(ms % 1000));
  }
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  localtime_r(&now.tv_sec, &t);
  return FromTm(t, int(now.tv_nsec / 1000000));
}

void SetFixedLocalDate(const LocalDate* date) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_fixed = date != nullptr;
  if (!date) return;
  std::tm t{};
  t.tm_year = date->Year - 1900;
  t.tm_mon = date->Month - 1;
  t.tm_mday = date->Day;
  t.tm_hour = date->Hour;
  t.tm_min = date->Minute;
  t.tm_sec = date->Second;
  g_fixed_seconds = timegm(&t);
  g_fixed_ms = date->Milliseconds % 1000;
  g_fixed_at = kClockBaseMs;
}
