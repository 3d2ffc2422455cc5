// Range rings and the range-and-bearing read-out (see range_rings.h). The distance is the great
// circle computed from the cosine of the arc, in nautical miles (60 a degree of arc); the bearing
// is true, measured clockwise from north. Equal longitudes are taken as a north-south line (range
// from the latitudes alone, bearing 0), as the station has always shown them.
#include "map/range_rings.h"

#include <algorithm>
#include <cmath>

#include "core/state.h"
#include "decode/positions.h"
#include "map/map_text.h"
#include "map/view_state.h"
#include "platform/screen.h"
#include "text/text.h"

namespace kelm {

namespace {

constexpr double Rho = 57.2958;           // degrees per radian
constexpr float StatuteMilesPerNm = 1.1508f;
constexpr float KilometresPerNm = 1.8516f;
constexpr char DegreeSign = char(248);    // PC character set

}  // namespace

RangeAndBearing GreatCircle(float lat1, float lon1, float lat2, float lon2) {
  RangeAndBearing out;
  if (lon1 == lon2) {
    out.rangeNm = std::fabs(lat1 - lat2) * 60;
    return out;
  }
  const double p1 = lat1 / Rho, p2 = lat2 / Rho, dl = (double(lon2) - double(lon1)) / Rho;
  const double c = std::sin(p1) * std::sin(p2) + std::cos(p1) * std::cos(p2) * std::cos(dl);
  const double s = std::sqrt(std::max(0.0, 1 - c * c));
  if (s == 0) return out;
  out.rangeNm = float(60 * (90 - Rho * std::atan(c / s)));
  const double cosLat1 = std::cos(p1);
  double cb = cosLat1 != 0 ? (std::sin(p2) - std::sin(p1) * c) / (cosLat1 * s) : 1;
  cb = std::clamp(cb, -1.0, 1.0);
  // The arc cosine of cb in degrees; at cb = +-1 the root below is 0 and the angle is 0 or 180.
  const double root = std::sqrt(1 - cb * cb);
  const double b = root > 0 ? 90 - Rho * std::atan(cb / root) : (cb > 0 ? 0 : 180);
  out.bearing = float(std::sin(dl) > 0 ? 360 - b : b);
  return out;
}

std::string RangeBearingText(float rangeNm, float bearing, bool metric) {
  float d = 0;
  std::string unit;
  if (metric) {
    d = rangeNm * KilometresPerNm;
    unit = "km";
    if (d < 1.6f) {
      d *= 1000;
      unit = "m ";
    }
  } else {
    d = rangeNm * StatuteMilesPerNm;
    unit = "mi";
    if (d < 0.2f) {
      d *= 5280;
      unit = "ft";
    }
  }
  return DigitsText(bearing, 3) + DegreeSign + text::Left(text::NumText(d) + "   ", 5) + unit;
}

void RangeBearing(int ringLabels) {
  G.diag.LastOperation = "RR";
  const ViewState& v = G.view;
  if (ringLabels != 0) {
    for (int i = 1; i <= 4; ++i) {
      const int row = int(std::nearbyint((float(i) * 36 * 4 / 7 + v.ScreenMidY) / G.scr.CellHeight));
      PrintClearOfDots(row, 39, text::NumPrint(std::floor(float(i) * G.set.ViewRange / 4)));
    }
  }
  const RangeAndBearing rb = GreatCircle(G.set.CenterLat, G.set.CenterLon, v.CursorLat, v.CursorLon);
  PrintClearOfDots(4, 2, RangeBearingText(rb.rangeNm, rb.bearing, G.set.MetricOn));
}

}  // namespace kelm
