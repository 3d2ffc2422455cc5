// Uncompressed positions and grid squares: the two conversions between position text and numbers
// that the whole program uses (RowLatLon, LatLonText), the grid-square reader, the estimate that
// places a station near its first digipeater, and the position step of the dispatcher, which turns
// a plain, time-stamped or grid-square report into the normal row form in RowUpdate.
// Called by: the dispatcher, the station table, and every page, map and export that reads a row.
#pragma once

#include <string>
#include <string_view>

namespace kelm {

// A station row's report, decoded. Latitude north-positive, longitude WEST-positive, degrees.
struct RowPosition {
  char kind = ' ';  // column 11
  float lat = 0, lon = 0;
  char table = ' ';  // column 27, the symbol table
  char code = ' ';   // column 37, the symbol code
};

// Decodes the position columns of an 80-column row (blank digits count as 0).
RowPosition RowLatLon(std::string_view row);
inline void RowLatLon(std::string_view row, char& kind, float& lat, float& lon, std::string& symbol) {
  const RowPosition p = RowLatLon(row);
  kind = p.kind, lat = p.lat, lon = p.lon;
  symbol = {p.table, p.code};
}

// One coordinate as degrees (3 digits) and minutes × 100 (4 digits), minutes of 60.00 carried.
struct DegMin {
  int degrees = 0;
  int minutes100 = 0;
};
DegMin DegMinText(float x);
// The 18-character position text «ddmm.mmN» + table + «dddmm.mmW» of a latitude and a west-positive
// longitude; longitudes beyond ±180 are brought back across the date line.
std::string LatLonText(float lat, float lon, char table);
// The same written to `text[0..LatLonTextSize-1]`.
constexpr int LatLonTextSize = 18;
void PutLatLonText(char* text, float lat, float lon, char table);
// The same from double-precision degrees, rounded from all their digits.
void PutLatLonTextPrecise(char* text, double lat, double lon, char table);
// A whole number as `width` digits with leading zeros: rounded, limited to 0..31999, the last
// `width` digits kept.
std::string DigitsText(double x, int width);
// The altitude extension "/A=" + whole feet in six digits ("-" and five digits below zero), limited
// to what those digits hold.
std::string AltitudeText(long feet);

// The grid square read from the 8 characters after column `start` («[JJ55LL]» or «[JJ55]»), as a
// position text with the lost precision blanked; "" when the square is invalid.
std::string parseGdSq(std::string_view line, int start);

// Places the current station near its first digipeater when that one is in the table with a
// position: its row from column 19 becomes the estimate + ".vicinity", and SkipNewEntry is set.
void VicinityEstimate(std::string_view line, int fromEnd);

// The position step of DoRcvPkt (entered with PacketTag "KEL:"): may rewrite the line (time stamp
// insertion, compressed form), fills RowUpdate and sets CommitRowFlag and PacketTag.
void PositionStep(std::string& line);

}  // namespace kelm
