// Range rings and the range-and-bearing read-out (see range_rings.h). The distance is the great
// circle computed from the cosine of the arc, in nautical miles (60 a degree of arc); the bearing
// is true, measured clockwise from north. Equal longitudes are taken as a north-south line (range
// from the latitudes alone, bearing 0), as the station has always shown them.
// The rings are drawn as circles in the map's line dots: a quarter, a half, three quarters and the
// whole of the range, in statute miles, round the view centre, each with its number on it.
#include "map/range_rings.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/state.h"
#include "map/map_lines.h"
#include "map/map_state.h"
#include "decode/positions.h"
#include "map/map_text.h"
#include "map/view.h"
#include "map/view_state.h"
#include "platform/screen.h"
#include "text/text.h"

namespace kelm {

namespace {

constexpr double Rho = 57.2958;           // degrees per radian
constexpr float StatuteMilesPerNm = 1.1508f;
constexpr float KilometresPerNm = 1.8516f;
constexpr char DegreeSign = char(248);    // PC character set
constexpr float StatuteMilesPerDegree = 60 * StatuteMilesPerNm;  // of latitude
constexpr float KilometresPerMile = 1.609f;
constexpr int RingSegments = 96;          // segments of a drawn ring
constexpr int RingColour = platform::colour::Magenta;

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

float TrueBearing(float lat1, float lon1, float lat2, float lon2) {
  const double p1 = lat1 / Rho, p2 = lat2 / Rho;
  const double east = (double(lon1) - double(lon2)) / Rho;  // longitudes grow westward
  const double y = std::sin(east) * std::cos(p2);
  const double x = std::cos(p1) * std::sin(p2) - std::sin(p1) * std::cos(p2) * std::cos(east);
  if (x == 0 && y == 0) return 0;
  const double b = std::atan2(y, x) * Rho;
  return float(b < 0 ? b + 360 : b);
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
  if (ringLabels != 0) DrawRangeRings();
  const RangeAndBearing rb = GreatCircle(G.set.CenterLat, G.set.CenterLon, v.CursorLat, v.CursorLon);
  PrintClearOfDots(4, 2, RangeBearingText(rb.rangeNm, rb.bearing, G.set.MetricOn));
}

void DrawRangeRings() {
  const ViewState& v = G.view;
  if (!(v.MapScale > 0)) return;
  const float range = G.set.ViewRange;
  const float cosLat = std::fmax(std::fabs(std::cos(G.set.CenterLat / 57.296f)), 1e-4f);
  map::LinePen pen(platform::Screen(), 2, G.scr.ScreenRows - 3, G.scr.CellHeight);
  pen.SetColour(RingColour);
  // The point `miles` from the centre at angle `a` (radians, counter-clockwise from east).
  auto point = [&](float miles, float a, float& x, float& y) {
    const float deg = miles / StatuteMilesPerDegree;  // north and east of the centre, degrees
    x = deg * std::cos(a) / cosLat * v.MapScale * v.LonAspect + G.scr.ScreenMidX;
    y = -deg * std::sin(a) * v.MapScale * v.VScale + G.scr.ScreenMidY;
    if (v.PerspectiveOn) Perspective(x, y);
  };
  SetMapTextOwner(MapTextTier::Other, 1e9f, 0, "");  // the numbers give way to every other text
  for (int i = 1; i <= 4; ++i) {
    const float miles = float(i) * range / 4;
    for (int k = 0; k <= RingSegments; ++k) {
      float x, y;
      point(miles, float(k) * 6.2831853f / RingSegments, x, y);
      if (k == 0)
        pen.MoveTo(x, y, false);
      else
        pen.LineTo(x, y);
    }
    // The ring's number (its radius in the unit the map's scale shows) on the ring itself: below
    // the centre first, where the station has always printed it, else at the first free place
    // round the ring, so that it never covers a place name or a station.
    const float shown = G.set.MetricOn ? miles * KilometresPerMile : miles;
    const std::string number = text::NumBare(std::floor(shown));
    std::vector<std::pair<int, int>> places;
    for (const float deg : {270.0f, 300.0f, 240.0f, 0.0f, 180.0f, 330.0f, 210.0f, 30.0f, 150.0f, 60.0f, 120.0f, 90.0f}) {
      float x, y;
      point(miles, deg / 57.2958f, x, y);
      int row = 0, col = 0;
      if (!CellOf(x, y, row, col)) continue;
      places.emplace_back(row, col - int(number.size()) / 2);
    }
    PutMapTextAtOneOf(number, places);
  }
  ClearMapTextOwner();
  if (!G.map.text.collecting) RefreshMapTextDots();
}

}  // namespace kelm
