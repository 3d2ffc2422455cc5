// The civil-air-patrol grid labels: which labels each mode and range shows, the numbering of a
// chart's cells, the letter-number squares, the strict chart edges, and the shipped chart table.
#include "map/cap_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "core/state.h"
#include "harness/harness.h"
#include "map/map_fixture.h"
#include "map/map_state.h"
#include "map/view.h"
#include "map/view_state.h"
#include "platform/screen.h"
#include "text/text.h"

namespace kelm {
namespace {

class CapGridTest : public ::testing::Test {
 protected:
  void SetUp() override {
    st_.Start();
    // Two charts: ALB, 4 rows by 8 columns from 40N 101W, and XYZ east of it.
    st_.WriteFile("SYSTEM\\CAPGRID.DAT",
                  "ALB    40.00 101.0 08 04\r\n"
                  "XYZ    40.00  99.0 08 04\r\n");
    G.map.CapChartsLoaded = false;
    G.scr.DisplayMode = " MP";
  }
  // Clears the screen, sets the view (cursor on the centre) and runs the overlay.
  void Overlay(float lat, float lon, float range, int mode, float listRange) {
    platform::Screen().Clear();
    testing::SetView(lat, lon, range);
    G.view.CursorLat = lat;
    G.view.CursorLon = lon;
    G.set.CapGridMode = mode;
    CapGridOverlay(listRange);
  }
  // Every blank-separated word of the screen, row by row from the top, left to right.
  static std::vector<std::string> Words() {
    std::vector<std::string> out;
    std::istringstream in(platform::Screen().Dump());
    for (std::string w; in >> w;) out.push_back(w);
    return out;
  }
  static std::vector<std::string> Numbers() {
    std::vector<std::string> out;
    for (const std::string& w : Words())
      if (w.find_first_not_of("0123456789") == std::string::npos) out.push_back(w);
    return out;
  }
  testing::Station st_;
};

TEST_F(CapGridTest, CellsAreNumberedRowByRowFromTheNorthWestCorner) {
  Overlay(39.5f, 100, 64, 1, 64);
  std::vector<std::string> want;
  for (int n = 1; n <= 32; ++n) want.push_back(std::to_string(n));
  EXPECT_EQ(Numbers(), want) << platform::Screen().Dump();
  EXPECT_TRUE(G.map.CapChartsLoaded);
  // Cell 9 is the first cell of the second row: under cell 1, in the same column.
  int row1 = 0, col1 = 0, row9 = 0, col9 = 0;
  for (int r = 1; r <= 25; ++r) {
    const std::string line = st_.Row(r);
    if (const size_t c = line.find("  1 "); c != std::string::npos && row1 == 0) row1 = r, col1 = int(c);
    if (const size_t c = line.find("  9 "); c != std::string::npos) row9 = r, col9 = int(c);
  }
  EXPECT_GT(row9, row1);
  EXPECT_EQ(col9, col1);
}

// Each number stands inside its own cell: it ends just left of the cell's south-east corner, on
// the text row above it.
TEST_F(CapGridTest, EachNumberStandsAtTheSouthEastCornerOfItsCell) {
  Overlay(39.5f, 100, 64, 1, 64);
  for (int n = 1; n <= 32; ++n) {
    const int r = (n - 1) / 8 + 1, c = (n - 1) % 8 + 1;  // ALB: 8 columns from 40N 101W
    const float x = Xval(101 - float(c) * 0.25f), y = Yval(40 - float(r) * 0.25f);
    const int row = int(std::nearbyint(y / G.scr.CellHeight)) - 1, end = int(std::nearbyint(x / 8)) - 1;
    ASSERT_GE(end - 2, 1);
    EXPECT_EQ(st_.Read(row, end - 2, 3), text::PadLeft(std::to_string(n), 3)) << "cell " << n << "\n"
                                                                              << platform::Screen().Dump();
  }
}

TEST_F(CapGridTest, ModesAndRangesChooseTheLabels) {
  struct Case {
    float range;
    int mode;
    float listRange;
    bool names, cells;
  };
  const Case cases[] = {
      {8, 0, 64, false, true},     // automatic: 8 <= 64 / 8 and 8 <= 16
      {16, 0, 64, false, false},   // 16 > 64 / 8
      {16, 0, 128, false, true},   // a map of range 128 allows 16
      {128, 1, 64, true, false},   // enabled, wide: chart names only
      {32, 1, 64, false, true},    // enabled, medium: the cursor's chart cells only
      {128, 0, 64, false, false},  // automatic never names charts
  };
  for (const Case& c : cases) {
    Overlay(39.8f, 99.9f, c.range, c.mode, c.listRange);
    const std::string dump = platform::Screen().Dump();
    EXPECT_EQ(dump.find("ALB") != std::string::npos, c.names) << c.range << " " << c.mode << "\n" << dump;
    EXPECT_EQ(dump.find("XYZ") != std::string::npos, c.names) << c.range << " " << c.mode;
    EXPECT_EQ(!Numbers().empty(), c.cells) << c.range << " " << c.mode << "\n" << dump;
  }
}

TEST_F(CapGridTest, ACursorOnAChartEdgeBelongsToNoChart) {
  Overlay(40, 100, 64, 1, 64);  // on the north edge of both charts
  EXPECT_TRUE(Numbers().empty());
  Overlay(39.5f, 101, 64, 1, 64);  // on the west edge of ALB, outside XYZ
  EXPECT_TRUE(Numbers().empty());
  Overlay(39.5f, 99.5f, 64, 1, 64);  // inside XYZ only
  EXPECT_EQ(Numbers().size(), 32u);
}

TEST_F(CapGridTest, LetterSquaresOnlyBelowRangeTwo) {
  auto squares = [] {
    std::vector<std::string> out;
    for (const std::string& w : Words())
      if (w.size() >= 2 && w[0] >= 'A' && w[0] <= 'Y' && isdigit(static_cast<unsigned char>(w[1]))) out.push_back(w);
    return out;
  };
  Overlay(45.5f, 100.5f, 2, 0, 64);  // outside both charts: no cell numbers either
  EXPECT_TRUE(squares().empty());
  Overlay(45.5f, 100.5f, 1, 0, 64);
  const std::vector<std::string> words = squares();
  EXPECT_GT(words.size(), 10u);
  // Letters run U..Y, then A.. eastward from the base point; the row numbers count down from 24
  // southward and wrap from 29 to 0.
  auto has = [&](const char* w) { return std::find(words.begin(), words.end(), w) != words.end(); };
  EXPECT_TRUE(has("Y29") && has("A29") && has("U0")) << platform::Screen().Dump();
  EXPECT_FALSE(has("Z29")) << "25 letters, A to Y";
}

TEST_F(CapGridTest, NothingOffTheMapPageAndAMissingTableIsAFileError) {
  G.scr.DisplayMode = "PO";
  Overlay(39.5f, 100, 64, 1, 64);
  EXPECT_TRUE(Numbers().empty());
  st_.RemoveFile("SYSTEM\\CAPGRID.DAT");
  G.map.CapChartsLoaded = false;
  G.scr.DisplayMode = " MP";
  Overlay(39.5f, 100, 64, 1, 64);
  EXPECT_FALSE(G.map.CapChartsLoaded);
  EXPECT_EQ(G.diag.LastErrorCode, 53);
}

TEST(ShippedCapGrid, ThirtySevenChartsCoverTheDemoArea) {
  testing::Station st;
  st.Start();
  G.scr.DisplayMode = " MP";
  testing::SetView(39.74f, 104.99f, 32);
  G.view.CursorLat = 39.74f;
  G.view.CursorLon = 104.99f;
  G.set.CapGridMode = 1;
  platform::Screen().Clear();
  CapGridOverlay(64);
  ASSERT_TRUE(G.map.CapChartsLoaded);
  for (const auto& rec : G.map.CapCharts) {
    const float north = float(text::Val(rec.Mid(8, 5))), west = float(text::Val(rec.Mid(14, 5)));
    EXPECT_TRUE(north > 20 && north < 50 && west > 60 && west < 130) << rec.View();
    EXPECT_GT(text::Val(rec.Mid(20, 2)), 0) << rec.View();
    EXPECT_GT(text::Val(rec.Mid(23, 2)), 0) << rec.View();
  }
  EXPECT_FALSE(st.Dump().find_first_of("0123456789") == std::string::npos) << "Denver's cells are numbered";
}

}  // namespace
}  // namespace kelm
