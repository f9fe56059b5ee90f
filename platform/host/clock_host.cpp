// The simulated clock: local time set by the tests, moved on by each reading
// or at a given reading, or the real local time in terminal runs.
#include <sys/time.h>

#include <ctime>

#include "calendar.h"
#include "host.h"
#include "host_internal.h"
#include "os.h"

namespace {

struct Clock {
  std::int64_t clock = 0;  // local time, milliseconds since 1 January 1970
  // Added after each simulated reading, so successive readings differ by this much.
  std::int64_t clockStep = 0;
  std::uint64_t readingsBeforeMove = 0;  // 0: no move pending
  std::uint64_t clockReadings = 0;
  std::int64_t clockMove = 0;
  bool realClock = false;
};

Clock& Clk() {
  static Clock clock;
  return clock;
}

// Built from the local calendar fields rather than the epoch seconds, so the count includes the
// time zone offset, as Clock::clock does.
std::int64_t RealLocalTime() {
  timeval now;
  gettimeofday(&now, nullptr);
  tm local;
  localtime_r(&now.tv_sec, &local);
  return DaysFromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) * MsPerDay +
         ((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * 1000LL + now.tv_usec / 1000;
}

}  // namespace

namespace host {

// ---- What the other parts use ------------------------------------------------

void ResetClock() {
  Clk() = Clock();
  // Tests that never set the time still see a fixed date, midnight on 1 January 2002.
  Clk().clock = DaysFromCivil(2002, 1, 1) * MsPerDay;
}

void UseRealClock() { Clk().realClock = true; }

// ---- Control -------------------------------------------------------------------

void SetLocalTime(std::uint16_t year, std::uint16_t month, std::uint16_t day, std::uint16_t hour,
                  std::uint16_t minute, std::uint16_t second, std::uint16_t milliseconds) {
  Clk().realClock = false;
  Clk().clock = DaysFromCivil(year, month, day) * MsPerDay +
                ((hour * 60 + minute) * 60 + second) * 1000LL + milliseconds;
}

void SetClockStep(std::int64_t milliseconds) { Clk().clockStep = milliseconds; }

std::uint64_t ClockReadingCount() { return Clk().clockReadings; }

void MoveClockAfterReadings(std::uint64_t readings, std::int64_t milliseconds) {
  Clk().readingsBeforeMove = readings;
  Clk().clockMove = milliseconds;
  // With no readings to wait for, the move happens at once and no countdown stays pending.
  if (readings == 0) Clk().clock += milliseconds;
}

}  // namespace host

// ---- The seam ------------------------------------------------------------------

namespace os {

void GetLocalTime(SystemTime& time) {
  host::CountCall();
  Clock& clk = Clk();
  // The caller gets the time from before this reading's step and move, so the first reading after
  // SetLocalTime returns exactly the time set.
  const std::int64_t now = clk.realClock ? RealLocalTime() : clk.clock;
  ++clk.clockReadings;
  host::WritesDue(host::Moment::AfterClockReadings);
  if (!clk.realClock) {
    clk.clock += clk.clockStep;
    // For MoveClockAfterReadings(2, 5000), the second reading counts down to 0 and adds 5000,
    // which the third reading sees.
    if (clk.readingsBeforeMove > 0 && --clk.readingsBeforeMove == 0) clk.clock += clk.clockMove;
  }
  std::int64_t days = now / MsPerDay;
  std::int64_t ms = now % MsPerDay;
  // Division truncates toward zero, so -1 ms first gives day 0 and -1 ms; this turns it into day
  // -1 at MsPerDay - 1, the last millisecond of 31 December 1969.
  if (ms < 0) {
    ms += MsPerDay;
    --days;
  }
  std::int64_t year;
  unsigned month, day;
  CivilFromDays(days, year, month, day);
  time.wYear = static_cast<std::uint16_t>(year);
  time.wMonth = static_cast<std::uint16_t>(month);
  time.wDay = static_cast<std::uint16_t>(day);
  // A negative remainder stays non-negative after adding 11, which is 4 plus a week: day 0 gives 4
  // (Thursday, with Sunday as 0) and day -1 gives 3.
  time.wDayOfWeek = static_cast<std::uint16_t>(((days % 7) + 11) % 7);  // 1.1.1970: Thursday
  time.wHour = static_cast<std::uint16_t>(ms / 3600000);
  time.wMinute = static_cast<std::uint16_t>(ms / 60000 % 60);
  time.wSecond = static_cast<std::uint16_t>(ms / 1000 % 60);
  time.wMilliseconds = static_cast<std::uint16_t>(ms % 1000);
}

}  // namespace os
