// The decoder's clock reading (see line_clock.h).
#include "decode/line_clock.h"

#include <cmath>

#include "core/state.h"
#include "decode/decode_state.h"
#include "platform/platform.h"

namespace kelm {

namespace {

// Takes one reading of the clock into G.dec.LineClockReading, which Clock() then hands out
// unchanged until ReadLineClock runs again. The stamps and calendar fields are rebuilt when the
// whole second or the local offset differs from the stored one; otherwise just the fraction of a
// second is renewed.
void TwoDigits(char* at, int v) {
  // The second modulo lifts a negative remainder into 0..99, so -3 becomes 97.
  v = ((v % 100) + 100) % 100;
  at[0] = char('0' + v / 10);
  at[1] = char('0' + v % 10);
}
}  // namespace

const LineClock& Clock() {
  if (G.dec.LineClockReading.epoch < 0) ReadLineClock();
  return G.dec.LineClockReading;
}

void ReadLineClock() {
  LineClock& clock = G.dec.LineClockReading;
  const double epoch = platform::EpochNow();
  const double whole = std::floor(epoch);
  const int offset = platform::Platform().LocalOffsetSeconds(whole);
  if (whole != clock.wholeSecond || offset != clock.offset) {
    clock.wholeSecond = whole;
    clock.offset = offset;
    const platform::CivilTime utc = platform::CivilFromEpoch(whole);
    const platform::CivilTime local = platform::CivilFromEpoch(whole + offset);
    TwoDigits(clock.zulu, utc.day);
    TwoDigits(clock.zulu + 2, utc.hour);
    TwoDigits(clock.zulu + 4, utc.minute);
    clock.zulu[6] = 'z';
    TwoDigits(clock.local, local.day);
    TwoDigits(clock.local + 2, local.hour);
    TwoDigits(clock.local + 4, local.minute);
    clock.localHour = local.hour;
    clock.localDay = local.day;
    clock.now = float(local.hour * 3600 + local.minute * 60 + local.second);
  }
  // The floor drops the previous reading's fraction, so 3600.25 read half a second later becomes
  // 3600.75.
  clock.now = float(std::floor(clock.now) + (epoch - whole));
  clock.epoch = epoch;
}

}  // namespace kelm
