// The clock as the decoder reads it for one line: seconds since local midnight, the UTC time stamp
// «ddhhmmz» and the local day-hour-minute of receipt «ddhhmm», taken once per line so every step of
// a packet sees one time. The calendar parts are recomputed only when the whole second changes.
// Used by: the dispatcher, the position decoders and the station table.
#pragma once

#include <string_view>

namespace kelm {

struct LineClock {
  double epoch = -1;        // seconds since the epoch (UTC) of the reading
  float now = 0;            // seconds since local midnight
  char zulu[8] = {};        // «ddhhmmz», UTC
  char local[7] = {};       // «ddhhmm», local
  int localHour = 0;        // 0..23
  int localDay = 0;         // day of the month, 1..31
  double wholeSecond = -1;  // the whole second the calendar parts were made for
  int offset = 0;           // local minus UTC, seconds, they were made with
};

// Reads the clock for a new line.
void ReadLineClock();

// The reading of the current line (read now when none was taken since the station started).
const LineClock& Clock();
// «ddhhmmz» (UTC) and «ddhhmm» (local) of the current line.
inline std::string_view ZuluStamp() {
  return std::string_view(Clock().zulu, 7);
}
inline std::string_view LocalDayTime() {
  return std::string_view(Clock().local, 6);
}

}  // namespace kelm
