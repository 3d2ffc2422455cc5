// NMEA output on the aux port: the own (or a heard) station's position as GGA, GSA, GSV and VTG
// sentences for a navigation display, and the heard stations as waypoints for a GPS receiver.
// Nothing is sent to a gpsd source, which only feeds the station. Called by: the scheduler, the
// own-position commands, the station table (heard stations when OutNewGga is on), the GPS menu.
#pragma once

#include <string>
#include <string_view>

namespace kelm {

// "$" + body + "*" + checksum + CR LF: the sentence SendNmea writes.
std::string NmeaSentence(std::string_view body);
// Writes one sentence with its checksum to the aux port.
void SendNmea(std::string_view body);
// The GGA time field: the station clock's hour in UTC (two digits), minutes and seconds, ",".
std::string NmeaOutputTime();
// The altitude a station row carries: the six characters after the first "/A=" past column 44
// (feet, digits and a leading "-"), "" when there is none.
std::string RowAltitude(std::string_view row);
// Builds and sends the position sentences of station `index` from its row (when OutGgaOn is on).
void OutputOwnPosition(int index);
// Sends every heard station with a position as a waypoint ($GPWPL, no checksum).
void UploadWaypoints();
// True when the aux port is a gpsd source (a "gpsd:" name): it takes no output.
bool AuxIsGpsd();

}  // namespace kelm
