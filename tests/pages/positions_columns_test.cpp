// The positions list's distance, bearing and age columns and its sorting by distance (=): the
// demo channel heard and the list compared whole, with its colours, both ways with its golden
// screens (golden/positions_<order>.golden beside this file; KELM_UPDATE_GOLDEN=1 writes them);
// worked distances and bearings; no own position said once; Find on the sorted list.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/state.h"
#include "decode/decode_state.h"
#include "decode/receive_commit.h"
#include "decode/station_table.h"
#include "harness/demo_traffic.h"
#include "harness/golden.h"
#include "harness/harness.h"
#include "harness/screen_picture.h"
#include "pages/lists.h"
#include "pages/page_state.h"
#include "pages/pages_fixture.h"
#include "platform/keys.h"
#include "platform/screen.h"
#include "text/text.h"

namespace kelm {
namespace {

constexpr double Jan1At1000 = 1798797600.0;  // 2027-01-01T10:00:00Z
const std::string Deg = "\xF8";

class DemoPositionsTest : public ::testing::Test {
 protected:
  DemoPositionsTest() : st_(Jan1At1000) {}
  void SetUp() override {
    st_.Start();
    G.set.StreetOutputOn = false;
    G.dec.StationLine[0] = "N0DEMO    @010950z3944.00N/10459.00W-KELM demo station";
    testing::HearDemoTraffic(st_, "N0DEMO");
  }
  void Keys(const std::string& keys) {
    st_.Type(keys);
    for (int n = 0; n < 50 && (st_.vb().KeysPending() || !G.keys.PendingKey.empty()); ++n) st_.Pass();
    st_.Pass();
  }
  testing::Station st_;
};

// The list in the table's order and sorted by distance (= and = again), whole, with its colours.
TEST_F(DemoPositionsTest, GoldenListsInBothOrders) {
  Keys("p");
  testing::ExpectGolden(testing::GoldenFile("pages/golden", "positions_table_order.golden"), testing::ColourPicture());
  Keys("=");
  ASSERT_TRUE(G.pages.PosSortByDistance);
  testing::ExpectGolden(testing::GoldenFile("pages/golden", "positions_by_distance.golden"), testing::ColourPicture());
  Keys("=");
  EXPECT_FALSE(G.pages.PosSortByDistance);
  EXPECT_EQ(G.pages.RowEntry[7], 1) << "the table's order again";
}

using Columns = testing::PagesTest;

// Columns 62-80: the distance (miles, one decimal under 100; kilometres with metric units) and the
// true bearing from the own station (N0MY at 39 40 N, 104 50 W), and the age of the last report.
TEST_F(Columns, DistanceBearingAndAgeOfEachStation) {
  struct Case {
    const char* row;
    bool metric;
    const char* want;  // columns 62-80
  } cases[] = {
      {"NORTH     !211400z4040.00N/10450.00W-", false, "  69.0mi 000\xF8  ???"},    // a degree north
      {"SOUTH     !211400z3840.00N/10450.00W-", false, "  69.0mi 180\xF8  ???"},
      {"EAST      !211400z3940.00N/10350.00W-", false, "  53.1mi 090\xF8  ???"},    // a degree east at 39.7 N
      {"FAR       !211400z3440.00N/08450.00W-", true, "  1851km 101\xF8  ???"},     // far: whole kilometres
      {"NOPOS     >211400zjust a status", false, "              ???"},               // no position: blank
  };
  for (const auto& c : cases) {
    G.set.MetricOn = c.metric;
    const int i = Put(c.row);
    Keys("p");
    const std::string want = c.want;
    int row = 0;
    for (int r = 6; r <= 22; ++r)
      if (G.pages.RowEntry[size_t(r)] == i) row = r;
    ASSERT_GT(row, 0) << c.row;
    EXPECT_EQ(Read(row, 62, 14), want.substr(0, 14)) << c.row;
    DeleteStation(i);
  }
  G.set.MetricOn = false;
}

// The age: from when the station was heard, or for a row that came from a backup (never heard
// since start) from its report's time stamp.
TEST_F(Columns, AgeFromWhenHeardOrFromTheReport) {
  std::string line = "HEARD>KELM:!3941.00N/10451.00W-heard now";
  HandOnRxLine(line);
  Put("OLDROW    !211300z3941.00N/10452.00W-from a backup");  // 14:05 now: 65 minutes
  st_.vb().Advance(3 * 60);
  Keys("p");
  auto ageOf = [&](const std::string& call) {
    for (int r = 6; r <= 22; ++r) {
      const int i = G.pages.RowEntry[size_t(r)];
      if (i >= 0 && text::RTrim(G.dec.StationLine[size_t(i)].Mid(1, 9)) == call) return text::Trim(Read(r, 76, 5));
    }
    return std::string("?");
  };
  EXPECT_EQ(ageOf("HEARD"), "3m");
  EXPECT_EQ(ageOf("OLDROW"), "1h");
}

// Without an own position there is nothing to measure from: the header says so once, the rows
// leave the distance and bearing blank (and sorting keeps the table's order).
TEST_F(Columns, WithoutAnOwnPositionTheHeaderSaysSoOnce) {
  Put("NORTH     !211400z4040.00N/10450.00W-");
  G.dec.StationLine[0] = "N0MY      @211400z0000.00N/00000.00W-Own station";
  Keys("p");
  EXPECT_EQ(Read(4, 62, 19), " (no own pos)   AGE");
  EXPECT_EQ(Read(7, 62, 13), std::string(13, ' ')) << Row(7);
  Keys("=");
  EXPECT_EQ(G.pages.RowEntry[7], 1) << "the table's order";
}

// Find on the list sorted by distance goes to the station's line in that order.
TEST_F(Columns, FindOnTheSortedListFindsTheLineWhereItStands) {
  PutStations(30);  // ST001.. at 39 01 .. 39 30 N
  const int near = Put("NEAREST   !211400z3940.01N/10450.00W-");
  Keys("p=");
  ASSERT_TRUE(G.pages.PosSortByDistance);
  EXPECT_EQ(G.pages.RowEntry[7], near) << "the nearest first after the own station";
  Key(platform::ExtKey(platform::scan::PgDn));
  st_.Type("/ST015\r");
  st_.Key("\x1b", 1);  // leaves the station's commands
  for (int n = 0; n < 50 && st_.vb().KeysPending(); ++n) st_.Pass();
  const int found = FindStation("ST015    ");
  EXPECT_EQ(G.pages.RowEntry[size_t(platform::Screen().HighlightRow())], found) << st_.Dump();
  const std::vector<int> order = PositionsOrder();
  const int at = int(std::find(order.begin(), order.end(), found) - order.begin());
  EXPECT_EQ(G.pages.PosListTop, at / PageSize() * PageSize());
}

}  // namespace
}  // namespace kelm
