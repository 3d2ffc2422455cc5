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

// HandleNmea (declared in decode/handoffs.h) applies one NMEA sentence `line` (read by ParseNmea) to
// station `call`, editing `workRow`. `position` is the column before the "$" (0 for the own GPS, the header's ":"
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
// The kinds of sentence the handler takes; any other sentence changes no row.
enum class NmeaKind { Other, Altitude, Gga, Gll, Vtg, Rmc, Hdm };

// One sentence as its fields give it, read by ParseNmea before any row is touched.
struct NmeaRecord {
  NmeaKind kind = NmeaKind::Other;
  std::string type;              // the three letters after the talker ("GGA"), "" for a garbled sentence
  bool checksumFits = true;      // false: the sentence was garbled on the way (dropped whole)
  bool noComma = false;          // a field was looked for past the last comma
  bool error = false;            // a field the kind uses is empty, missing or no number
  std::string time = "*******/";  // "@" + local day + hhmm + "z" (GGA, RMC; GLL: the local time)
  std::string clockField;        // the time field when it is a whole hhmmss (for the clock lock)
  std::string position;          // GGA, GLL, RMC: the 18-character position text as the fields give it
  bool positionBad = false;      // those fields are missing or no position
  std::string course = "NUL/NUL";  // "ccc/sss"; "GGA/NUL", "GLL/NUL" for a position alone, "VTG/ERR"
  std::string fix;               // the fix tag: "/good GGA FIX", "/Last GLL fix", "/old RMC fix" ...
  std::string altitude;          // "/A=nnnnnn" feet (GGA, the altitude sentences), "" none
  std::string heading;           // HDM: three digits, "" when the field is no number
  bool loran = false;            // a GLL of a LORAN receiver ("LC" talker)
};

// Reads the sentence whose "$" follows column `position` of `line` (0 for the own GPS, the header's
// ":" for a heard packet). `table` is the symbol table character the position text takes,
// `localStamp` the local time stamp «ddhhmm» that dates it. With `rounded` (another station's
// sentence) the minutes, the course and the speed are rounded to the row's precision; the own
// GPS's are cut after it. Changes nothing else.
NmeaRecord ParseNmea(std::string_view line, int position, char table, std::string_view localStamp,
                     bool rounded);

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
// True when the GPS the satellite page shows shares the TNC port (a GPS port mode or the
// single-port switch): the page then reads the TNC port itself.
bool SatellitesOnTncPort();

}  // namespace kelm
