// NMEA 0183 sentences from the own GPS and from heard packets whose payload starts with "$": the
// field reader, the position and time fields, the sentence handler that builds a station row from
// GGA, GLL, RMC, VTG, HDM and the altitude sentences, and the satellite display of GSV sentences.
// Called by: the main loop's NMEA wait, the dispatcher ("$" payloads), the line clean-up (the own
// GPS sharing the TNC port, the second line of a two-line GPS packet), the GPS menu.
#pragma once

#include <string>
#include <string_view>

#include "decode/handoffs.h"
#include "gps/gps_state.h"
#include "serial/handoffs.h"

namespace kelm {

// GpsReadStarts: see serial/handoffs.h (the single-port switch begins a fresh read).

// Columns of the row HandleNmea builds (the station row layout).
constexpr int NmeaTimeCol = 11, NmeaCourseCol = 38, NmeaSourceCol = 45, NmeaFixCol = 50, NmeaAltitudeCol = 63;

// HandleNmea (declared in decode/handoffs.h) handles one NMEA sentence `line` for station `call`,
// editing `workRow`. `position` is the column before the "$" (0 for the own GPS, the header's ":"
// for a heard packet). Results are in G.gps (GotPosition, GotCourse, FixValid, NmeaError ...); for
// the own station the row is committed by the caller when HandleNmea returns true (also left in
// G.gps.NmeaFixChanged), for a heard station through the receive step (RowUpdate, the deferred row
// of a two-line packet).

// Moves `pos` to the first column after the next comma. Sets `error` when there is no further
// comma (PacketTag "NoComma?"), when the field that follows is empty, or when `pos` was not in
// the line.
void NextNmeaField(std::string_view line, int& pos, bool& error);
// The field that starts at `pos`: the text up to the next comma or "*" (or the line end).
std::string_view NmeaFieldAt(std::string_view line, int pos);
// Reads the four fields latitude, N/S, longitude, E/W after `pos` into the 18-character position
// text (table character `table`); sets `error` when one is missing or is not a position.
void NmeaLatLon(std::string_view line, int& pos, std::string& text, bool& error, char table = '/');
// Reads the time field after `pos` into the 8-character time text "@" + day + hhmm + "z"
// ("*******/" when the field is missing), and serves a pending clock-lock request.
void NmeaTime(std::string_view line, int& pos, std::string& timeText);

// The checksum of an NMEA body (every character between "$" and "*"): two upper-case hex digits.
std::string NmeaChecksum(std::string_view body);
// False only when the sentence carries "*" and two hex digits that do not match its body.
bool NmeaChecksumFits(std::string_view sentence);

// The satellite display: mode 1 text from the TNC port, mode 2 text from the aux port (may hold
// several lines and a partial one). GSV sentences update the satellite table and the page.
void SatelliteDisplay(int mode, std::string& text);
// The satellite page ("Plot" of the GPS menu): shows the satellites until a key is pressed.
void SatellitePage();
// Draws the satellite page from the table.
void DrawSatellitePage();

}  // namespace kelm
