// The decoder's clock reading (see line_clock.h).
#include "decode/line_clock.h"

#include <cmath>

#include "platform/platform.h"

namespace kelm {

namespace detail {
// Keeps one shared clock reading, overwritten in place by ReadLineClock: stamps are reused within
// a second, while the fraction and epoch are renewed on each call.
LineClock gLineClock;
}  // namespace detail

namespace {
LineClock& gClock = detail::gLineClock;

void TwoDigits(char* at, int v) {
  // The second modulo keeps a negative value in 0..99: -5 becomes 95.
  v = ((v % 100) + 100) % 100;
  at[0] = char('0' + v / 10);
  at[1] = char('0' + v % 10);
}
}  // namespace

void ReadLineClock() {
  const double epoch = platform::EpochNow();
  const double whole = std::floor(epoch);
  const int offset = platform::Platform().LocalOffsetSeconds(whole);
  if (whole != gClock.wholeSecond || offset != gClock.offset) {
    gClock.wholeSecond = whole;
    gClock.offset = offset;
    const platform::CivilTime utc = platform::CivilFromEpoch(whole);
    // Shifting before the conversion carries the date too: 23:30 UTC with offset 3600 gives 00:30
    // on the next local day.
    const platform::CivilTime local = platform::CivilFromEpoch(whole + offset);
    TwoDigits(gClock.zulu, utc.day);
    TwoDigits(gClock.zulu + 2, utc.hour);
    TwoDigits(gClock.zulu + 4, utc.minute);
    gClock.zulu[6] = 'z';
    TwoDigits(gClock.local, local.day);
    TwoDigits(gClock.local + 2, local.hour);
    TwoDigits(gClock.local + 4, local.minute);
    gClock.localHour = local.hour;
    gClock.localDay = local.day;
    gClock.now = float(local.hour * 3600 + local.minute * 60 + local.second);
  }
  // Floor drops the previous reading's fraction, so 3661.25 reread at .75 gives 3661.75, not 3662.
  gClock.now = float(std::floor(gClock.now) + (epoch - whole));
  gClock.epoch = epoch;
}

}  // namespace kelm
