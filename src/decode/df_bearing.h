// Direction-finding bearings: a bearing from a DF unit turned into the own report («/bbb/nrq» after
// column 45, symbol "\"), the bearing object left behind while moving, the conversion of an entered
// bearing to a true one, the bearing lines of a DF unit on the TNC port, and the expiry of an
// entered beam heading. Called by: the DF readers and the DF report entry, the header clean-up
// (TNC-port lines), the hourly activity shift.
#pragma once

#include <string>
#include <string_view>

#include "core/types.h"

namespace kelm {

// The first 3 characters that stand for the own call in bearing-object and fade-point names: the 3
// before the SSID "-" when it lies in columns 5-7, else the 3 before the first blank after column 4.
std::string OwnCallCore();
// The range digit of a bearing: the first digit of the integer part of log2(map range).
char RangeDigit(float range);
// Writes a DF unit's bearing (degrees relative to the vehicle), hits (0-9) and quality digit into
// `row` (the own row's work copy) with the unit's `tag`, shows it on the status row, and leaves a
// bearing object at the current position while the own GPS station is moving.
void DfBearing(float bearing, int hits, char quality, std::string_view tag, StationRow& row);
// An entered bearing as 3 true digits: ending "R" relative to the vehicle heading, "M" magnetic.
std::string BearingText(std::string_view input);
// A bearing line of a DF unit on the TNC port (shorter than 12 characters, "%" among the first 2).
void ReadDfTncLine(std::string_view line);
// Cancels a beam heading older than two hours.
void ExpireBeamHeading();

}  // namespace kelm
