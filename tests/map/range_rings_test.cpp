// Range and bearing from the view centre to the map cursor: worked great-circle values (a long
// pair, pairs across the date line, short ones), the read-out's units and look, and the range
// rings with their numbers on the map page.
#include "map/range_rings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

#include "core/state.h"
#include "harness/harness.h"
#include "map/map_fixture.h"
#include "map/map_text.h"
#include "map/redraw.h"
#include "map/view_state.h"
#include "platform/screen.h"

namespace kelm {
namespace {

const std::string Deg(1, char(248));

struct WorkedPair {
  const char* what;
  float lat1, lon1, lat2, lon2;  // west positive
  double miles;                  // statute miles on a sphere of 60 nautical miles a degree
  double bearing;                // true bearing at the start, degrees
};

// Expected values computed independently with the haversine formula and atan2.
const WorkedPair kPairs[] = {
    {"New York to London (long, north-east)", 40.6398f, 73.7789f, 51.47f, 0.4543f, 3440.24, 51.35},
    {"Sydney to San Francisco (across the date line, long)", -33.9461f, -151.1772f, 37.6213f, 122.379f,
     7420.23, 55.97},
    {"Honolulu to Tokyo (across the date line, westward)", 21.3245f, 157.9251f, 35.5494f, -139.7798f,
     3844.69, 299.29},
    {"one degree along the equator, across the date line", 0, 179.5f, 0, -179.5f, 69.048, 270},
    {"Denver to its airport (short, east-north-east)", 39.7392f, 104.9903f, 39.8561f, 104.6737f, 18.63, 64.23},
    {"north-west, a few miles", 39.74f, 104.99f, 40.0f, 105.27f, 23.29, 320.51},
};

TEST(GreatCircle, MatchesWorkedValuesToATenthOfAMileAndADegree) {
  for (const WorkedPair& p : kPairs) {
    const RangeAndBearing rb = GreatCircle(p.lat1, p.lon1, p.lat2, p.lon2);
    EXPECT_NEAR(rb.rangeNm * 1.1508, p.miles, 0.1) << p.what;
    EXPECT_NEAR(rb.bearing, p.bearing, 1.0) << p.what;
  }
}

TEST(GreatCircle, EqualLongitudesAndIdenticalPoints) {
  RangeAndBearing rb = GreatCircle(40, 100, 41, 100);
  EXPECT_FLOAT_EQ(rb.rangeNm, 60);
  EXPECT_EQ(rb.bearing, 0);
  rb = GreatCircle(40, 100, 39, 100);
  EXPECT_FLOAT_EQ(rb.rangeNm, 60) << "due south";
  EXPECT_EQ(rb.bearing, 0) << "equal longitudes always give bearing 0";
  rb = GreatCircle(40, 100, 40, 100);
  EXPECT_EQ(rb.rangeNm, 0);
  EXPECT_EQ(rb.bearing, 0);
  EXPECT_NEAR(GreatCircle(0, 0, 0, 1).bearing, 270, 0.01) << "one degree west on the equator";
  EXPECT_NEAR(GreatCircle(0, 0, 0, -1).bearing, 90, 0.01) << "one degree east";
  EXPECT_NEAR(GreatCircle(10, 50, -10, 50.0001f).bearing, 180, 1) << "near-south: arc cosine at its limit";
}

TEST(RangeBearingText, UnitsAndLook) {
  struct Case {
    float nm, bearing;
    bool metric;
    const char* want;
  };
  const Case cases[] = {
      {0, 0, false, " 0   ft"},
      {0, 0, true, " 0   m "},
      {60, 0, false, " 69.0mi"},            // 69.048 statute miles
      {12.34f / 1.1508f, 45.2f, false, " 12.3mi"},
      {0.1f / 1.1508f, 90, false, " 528 ft"},  // a tenth of a mile in feet
      {1.5f / 1.8516f, 270, true, " 1500m "},  // 1.5 km in metres
      {100, 359.4f, true, " 185.km"},
  };
  const char* bearings[] = {"000", "000", "000", "045", "090", "270", "359"};
  int i = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(RangeBearingText(c.nm, c.bearing, c.metric), bearings[i] + Deg + c.want) << i;
    ++i;
  }
}

// The true bearing used by the lists and the station page: the great circle's initial course in
// every direction, south along a meridian included (where the read-out's arithmetic gives 0).
TEST(TrueBearing, EveryDirectionFromAPoint) {
  struct Case {
    float lat2, lon2, want;
  } cases[] = {
      {41, 105, 0}, {39, 105, 180}, {40, 104, 89.68f}, {40, 106, 270.32f}, {40, 105, 0},
      {-33.9f, -151.2f, 249.59f},  // to Sydney (east longitudes negative)
  };
  for (const Case& c : cases)
    EXPECT_NEAR(TrueBearing(40, 105, c.lat2, c.lon2), c.want, 0.1) << c.lat2 << " " << c.lon2;
}

// The rings are circles in the map's line dots, a quarter of the range apart, each with its
// number on it below the centre (rows 15, 18, 20 and 23 at range 64, as the station has always
// printed them), and the read-out of the cursor.
TEST(RangeBearing, RingsAreDrawnWithTheirNumbersAndTheReadOut) {
  testing::Station st;
  st.Start();
  platform::Screen().Clear();
  testing::SetView(40, 100, 64);
  G.view.CursorLat = 41;
  G.view.CursorLon = 100;
  RangeBearing(1);
  EXPECT_EQ(st.Read(15, 39, 4), "16  ");
  EXPECT_EQ(st.Read(18, 39, 4), "32  ");
  EXPECT_EQ(st.Read(20, 39, 4), "48  ");
  EXPECT_EQ(st.Read(23, 39, 4), "64  ");
  EXPECT_EQ(st.Read(4, 2, 11), "000" + Deg + " 69.0mi");
  EXPECT_EQ(G.diag.LastOperation, "RR");
  // Each ring passes through the cells of its radius east, west and north of the centre (row
  // 12, column 40): 16 miles are 20.7 units down and 40.0 across at 40 N.
  const platform::ScreenModel& scr = platform::Screen();
  for (int i = 1; i <= 4; ++i) {
    const float down = float(i) * 20.69f / 8, across = float(i) * 40.0f / 8;
    int hits = 0;
    for (const auto& [r, c] : {std::pair{12.5f, 40 + across}, std::pair{12.5f, 40 - across}, std::pair{12.5f - down, 40.0f}})
      for (int dr = -1; dr <= 1; ++dr)
        for (int dc = -1; dc <= 1; ++dc) hits += scr.Dots(int(std::nearbyint(r)) + dr, int(std::nearbyint(c)) + dc) != 0;
    EXPECT_GE(hits, 3) << "ring " << i;
  }

  // A place name where the number would go: the number finds another place on its ring, and the
  // name is left whole; the ring's dots do not run through it.
  platform::Screen().Clear();
  BeginMapText();
  G.scr.DisplayMode = " MP";
  dolabels(40 * 8 + 3 * 8, 15 * 8, "Castle Rock", 0, 1);  // ends at column 42 of row 15
  RangeBearing(1);
  FlushMapText();
  EXPECT_EQ(st.Read(15, 32, 11), "Castle Rock") << st.Row(15);
  EXPECT_EQ(st.Row(15).find("16"), std::string::npos) << st.Row(15);
  int shown16 = 0;
  for (int r = 2; r <= 23; ++r) shown16 += st.Row(r).find("16") != std::string::npos;
  EXPECT_EQ(shown16, 1) << "the first ring's number stands elsewhere on its ring\n" << st.Dump();
  for (int c = 31; c <= 43; ++c) EXPECT_EQ(scr.Dots(15, c), 0) << "column " << c;

  platform::Screen().Clear();
  G.view.CursorLat = 40;
  G.view.CursorLon = 101;
  RangeBearing(0);
  EXPECT_EQ(st.Read(15, 39, 4), "    ") << "no rings";
  EXPECT_EQ(st.Read(4, 2, 3), "270") << "the cursor west of the centre";
}

}  // namespace
}  // namespace kelm
