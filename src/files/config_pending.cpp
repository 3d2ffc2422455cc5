// The own station line, the own status line and the own position, kept here until the station
// table holds them (station entry 0, status entry 0, the table's own position).
#include <cmath>

#include "files/config.h"
#include "text/text.h"

namespace kelm {

namespace {

StationRow gOwnStationLine;
std::string gOwnStatusLine;
float gOwnLat = 0, gOwnLon = 0;

// The leading number of a column range, 0 for blanks.
double ColValue(const StationRow& row, int col, int len) {
  return text::Val(row.Mid(col, len));
}

}  // namespace

StationRow& OwnStationLine() {
  return gOwnStationLine;
}
std::string& OwnStatusLine() {
  return gOwnStatusLine;
}
float& OwnLat() {
  return gOwnLat;
}
float& OwnLon() {
  return gOwnLon;
}

void StoreOwnPosition() {
  const StationRow& row = gOwnStationLine;
  double lat = ColValue(row, 19, 2) + (ColValue(row, 21, 1) * 10 + ColValue(row, 22, 4)) / 60;
  double lon = ColValue(row, 28, 3) + (ColValue(row, 31, 1) * 10 + ColValue(row, 32, 4)) / 60;
  if (text::UCase(row.Mid(26, 1)) == "S") lat = -lat;
  if (text::UCase(row.Mid(36, 1)) == "E") lon = -lon;
  gOwnLat = std::isfinite(float(lat)) ? static_cast<float>(lat) : 0;
  gOwnLon = std::isfinite(float(lon)) ? static_cast<float>(lon) : 0;
}

}  // namespace kelm
