// The range and bearing from the view centre to the map cursor, with the range rings.
// Entry points: RangeBearing (the line pass with map lines off, the station read-out, the PLOTS
// menu), GreatCircle and RangeBearingText (the read-out's arithmetic and text, also for tests).
#pragma once

#include <string>

namespace kelm {

// Great-circle distance (nautical miles) and true bearing (degrees, 0..360) from (lat1, lon1) to
// (lat2, lon2); latitudes north positive, longitudes WEST positive, degrees.
struct RangeAndBearing {
  float rangeNm = 0;
  float bearing = 0;
};
RangeAndBearing GreatCircle(float lat1, float lon1, float lat2, float lon2);

// The true bearing (degrees, 0..360) from (lat1, lon1) to (lat2, lon2), longitudes WEST positive,
// the initial course of the great circle in every direction (the read-out's own arithmetic gives
// 0 along a meridian, south included); 0 for the same point.
float TrueBearing(float lat1, float lon1, float lat2, float lon2);

// The read-out text for a distance in nautical miles and a bearing: «bbb», the degree sign, five
// characters of the distance and its unit ("mi" or "ft"; "km" or "m " with metric units).
std::string RangeBearingText(float rangeNm, float bearing, bool metric);

// Shows range and bearing at row 4; with ringLabels not 0 first draws the four range rings.
void RangeBearing(int ringLabels);
// The four range rings round the view centre (a quarter of the range apart, in statute miles) as
// circles in the map's line dots, each with its number where it covers no other text.
void DrawRangeRings();

}  // namespace kelm
