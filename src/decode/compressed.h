// Compressed position reports, rewritten in place into the plain normal form so the position step
// reads every report alike. Called by: the position step of the dispatcher.
#pragma once

#include <string>
#include <string_view>

namespace kelm {

// Latitude (north-positive) and longitude (WEST-positive) in degrees.
struct CompressedPosition {
  double lat = 0, lon = 0;
};

// The position of the compressed body whose latitude starts after column `k` (HeaderEnd + 7),
// from its four + four base-91 digits.
CompressedPosition CompressedLatLon(std::string_view line, int k);

// Rewrites the compressed report whose symbol table character is `tableChar` and whose latitude
// starts after column `k` (HeaderEnd + 7) into the plain form. The altitude of a GGA report is
// also left in the packet record.
void DecodeCompressed(char tableChar, std::string& line, int k);

}  // namespace kelm
