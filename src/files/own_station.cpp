// The own station's lines and position: station entry 0, status entry 0 and the table's own
// position, as the configuration file, the TNC layer and the transmit side reach them.
#include <cmath>

#include "core/state.h"
#include "files/config.h"
#include "text/text.h"

namespace kelm {

namespace {

// The leading number of a column range, 0 for blanks.
double ColValue(const StationRow& row, int col, int len) {
  return text::Val(row.Mid(col, len));
}

}  // namespace

StationRow& OwnStationLine() {
  return G.dec.StationLine[0];
}
TextLine80& OwnStatusLine() {
  return G.dec.StatusLines[0];
}
float& OwnLat() {
  return G.dec.OwnLat;
}
float& OwnLon() {
  return G.dec.OwnLon;
}

void StoreOwnPosition() {
  const StationRow& row = OwnStationLine();
  double lat = ColValue(row, 19, 2) + (ColValue(row, 21, 1) * 10 + ColValue(row, 22, 4)) / 60;
  double lon = ColValue(row, 28, 3) + (ColValue(row, 31, 1) * 10 + ColValue(row, 32, 4)) / 60;
  if (text::UCase(row.Mid(26, 1)) == "S") lat = -lat;
  if (text::UCase(row.Mid(36, 1)) == "E") lon = -lon;
  OwnLat() = std::isfinite(float(lat)) ? static_cast<float>(lat) : 0;
  OwnLon() = std::isfinite(float(lon)) ? static_cast<float>(lon) : 0;
}

}  // namespace kelm
