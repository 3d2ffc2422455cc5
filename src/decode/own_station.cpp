// The own station's lines and position: station entry 0, status entry 0 and the table's own
// position, as the configuration file, the TNC layer and the transmit side reach them.
#include "decode/own_station.h"

#include <cmath>

#include "core/state.h"
#include "decode/decode_state.h"
#include "decode/positions.h"

namespace kelm {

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
  const RowPosition p = RowLatLon(OwnStationLine().View());
  OwnLat() = std::isfinite(p.lat) ? p.lat : 0;
  OwnLon() = std::isfinite(p.lon) ? p.lon : 0;
}

}  // namespace kelm
