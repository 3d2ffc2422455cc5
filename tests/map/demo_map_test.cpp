// The map page over the demo channel (the shipped DEMO\TRAFFIC.TXT heard line by line) at 8,
// 16, 32, 64 and 128 miles with the shipped default map list: each screen compared whole with its
// golden dump (demo_map_<range>.golden beside this file), and each checked for what makes a map hard to
// read: two texts overlapping or touching, a station symbol covered, a line dot inside or beside a
// text. Run with KELM_UPDATE_GOLDEN=1 to rewrite the golden files after a deliberate change.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <iostream>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "core/state.h"
#include "decode/decode_state.h"
#include "decode/positions.h"
#include "decode/receive_commit.h"
#include "decode/station_table.h"
#include "harness/demo_traffic.h"
#include "harness/golden.h"
#include "harness/harness.h"
#include "harness/screen_picture.h"
#include "map/map_fixture.h"
#include "map/map_text.h"
#include "map/range_rings.h"
#include "map/redraw.h"
#include "map/station_labels.h"
#include "map/view.h"
#include "map/view_state.h"
#include "platform/screen.h"
#include "station/keyboard.h"
#include "text/text.h"
#include "ui/prompts.h"

namespace kelm {
namespace {

constexpr double Jan1At1000 = 1798797600.0;  // 2027-01-01T10:00:00Z

std::string GoldenPath(int range) { return testing::GoldenFile("map", "demo_map_" + std::to_string(range) + ".golden"); }

struct Scene;
const std::vector<Scene>& Scenes();

class DemoMapTest : public ::testing::TestWithParam<int> {
 protected:
  DemoMapTest() : st_(Jan1At1000) {}
  void SetUp() override {
    st_.Start();
    G.set.DeadReckoningOn = false;  // stations stand where they reported (the clock moves on)
    G.set.StreetOutputOn = false;
    G.dec.StationLine[0] = "NOCALL    @010950z3941.00N/10455.00W-Home station";
    testing::HearDemoTraffic(st_, "NOCALL");
    ASSERT_GT(G.dec.StationTop, 20);
  }

  // Every text of the map page and every station symbol that should be seen, checked on the screen.
  void CheckReadable() {
    const platform::ScreenModel& scr = platform::Screen();
    const std::vector<MapText> runs = MapTextRuns();
    // Texts: none overlaps or touches another on its row; no dot inside or beside one.
    for (size_t i = 0; i < runs.size(); ++i) {
      const MapText& a = runs[i];
      if (a.side == MapTextSide::Symbol) continue;
      const int len = int(a.text.size());
      EXPECT_EQ(scr.Read(a.row, a.col, len), text::Left(a.text, scr.VisibleCols() - a.col + 1)) << "shown whole: " << a.text;
      EXPECT_LE(a.row, G.scr.ScreenRows - 2) << a.text << ": over the status rows";
      for (int c = a.col - 1; c <= a.col + len; ++c)
        EXPECT_EQ(scr.Dots(a.row, c), 0) << "a dot at column " << c << " of " << a.text;
      for (size_t j = 0; j < runs.size(); ++j) {
        const MapText& b = runs[j];
        if (i == j || b.row != a.row || b.group == a.group) continue;
        const int blen = int(b.text.size());
        EXPECT_TRUE(b.col + blen < a.col || b.col > a.col + len)
            << "'" << a.text << "' and '" << b.text << "' touch on row " << a.row;
      }
    }
    // The cursor's position read-out at the top left: no line dot in its blanks or beside it.
    for (const auto& [row, col, len] : {std::tuple{2, 3, 8}, std::tuple{3, 2, 9}})
      for (int c = col - 1; c <= col + len; ++c)
        EXPECT_EQ(scr.Dots(row, c), 0) << "a dot beside the cursor read-out, row " << row << " column " << c;
    // Symbols: each station in view shows its symbol at its cell, unless another station shares
    // the cell (the map cursor shows the character under it).
    std::map<std::pair<int, int>, int> stationsAt;
    struct Seen {
      int row, col;
      char code;
      std::string call;
    };
    std::vector<Seen> seen;
    for (int i = 0; i <= G.dec.StationTop; ++i) {
      const RowPosition p = RowLatLon(G.dec.StationLine[size_t(i)].View());
      if (p.lat == 0 || p.lon == 0) continue;
      const float range = G.set.ViewRange;
      if (!(std::fabs(G.set.CenterLon - p.lon) < range / (40 * G.view.CosCenterLat) * G.scr.ScreenMidX / 320 &&
            std::fabs(G.set.CenterLat - p.lat) < range / 50 * G.scr.ScreenMidY / 100))
        continue;
      int row = 0, col = 0;
      if (!CellOf(Xval(p.lon), Yval(p.lat), row, col)) continue;
      ++stationsAt[{row, col}];
      seen.push_back({row, col, p.code, std::string(G.dec.StationLine[size_t(i)].Mid(1, 9))});
    }
    ASSERT_FALSE(seen.empty());
    for (const Seen& s : seen) {
      if (stationsAt[{s.row, s.col}] > 1) continue;
      EXPECT_EQ(char(scr.Cell(s.row, s.col)), s.code) << s.call << " at row " << s.row << " column " << s.col;
      // Its name (the call in this label format) stands whole next to it, or is left out: never
      // a screen away at another scale.
      for (const MapText& t : runs) {
        if (t.side == MapTextSide::Symbol || t.call != text::Pad(s.call, 9)) continue;
        EXPECT_LE(std::abs(t.row - s.row), 2) << s.call << ": its name on row " << t.row << ", its symbol on " << s.row;
      }
    }
  }

  // Hears the demo traffic once more, one line at a time, the map shown.
  void HearAgain() {
    testing::HearDemoTraffic(st_, "NOCALL", "011005");
  }

  testing::Station st_;
};

TEST_P(DemoMapTest, GoldenScreenWithNoTextOverlappingAndEverySymbolVisible) {
  const int range = GetParam();
  testing::SetCentre(39.68f, 104.95f, float(range));
  RedrawMap();
  const std::string picture = testing::TerminalPicture();
  CheckReadable();
  if (::testing::Test::HasFailure()) std::cerr << picture;

  testing::ExpectGolden(GoldenPath(range), picture);
}

INSTANTIATE_TEST_SUITE_P(Ranges, DemoMapTest, ::testing::Values(8, 16, 32, 64, 128));

// The demo as a newcomer meets it: the map on the demo's own station at range 32, after the demo
// channel's first thirteen stations in view were heard (then all of them): at most one of them
// goes without its label standing whole beside it.
TEST(DemoNewcomer, AtThirtyTwoMilesTheCallsOfTheDemoStandWhole) {
  testing::Station st(Jan1At1000);
  st.Start();
  G.set.DeadReckoningOn = false;
  G.set.StreetOutputOn = false;
  G.dec.StationLine[0] = "N0DEMO    @010950z3944.00N/10459.00W-KELM demo station";
  testing::SetCentre(39.7333f, 104.9833f, 32);
  RedrawMap();
  // The stations in view and those whose label stands whole.
  auto count = [](std::string& missing) {
    const std::vector<MapText> runs = MapTextRuns();
    int inView = 0, whole = 0;
    missing.clear();
    for (int i = 0; i <= G.dec.StationTop; ++i) {
      const RowPosition p = RowLatLon(G.dec.StationLine[size_t(i)].View());
      int row = 0, col = 0;
      if (p.lat == 0 || !CellOf(Xval(p.lon), Yval(p.lat), row, col) || row < 2 || row > G.scr.ScreenRows - 3)
        continue;
      ++inView;
      const std::string call9(G.dec.StationLine[size_t(i)].Mid(1, 9));
      const std::string label = text::RTrim(StationLabel(G.dec.StationLine[size_t(i)], G.set.LabelFormat));
      bool shown = false;
      for (const MapText& t : runs) shown |= t.side != MapTextSide::Symbol && t.call == call9 && t.text == label;
      if (shown)
        ++whole;
      else
        missing += text::RTrim(call9) + " ";
    }
    return std::pair{inView, whole};
  };
  bool thirteen = false;
  for (std::string line : testing::DemoTrafficLines("N0DEMO")) {
    st.vb().Advance(11);
    HandOnRxLine(line);
    std::string missing;
    if (thirteen || count(missing).first < 13) continue;
    thirteen = true;
    // As heard, each station drawn on its own among those shown, and after a redraw.
    for (int pass = 0; pass < 2; ++pass) {
      if (pass == 1) RedrawMap();
      const auto [inView, whole] = count(missing);
      EXPECT_GE(whole, inView - 1) << (pass ? "redrawn" : "as heard") << ", without their labels: " << missing << "\n"
                                   << testing::TerminalPicture();
    }
  }
  ASSERT_TRUE(thirteen);
}

// The demo map on the larger layouts and on larger terminals, and with the range rings of the
// PLOTS menu, each compared whole (with its colours) with its golden screen
// (golden/demo_<name>.golden beside this file) and checked as above: no text covered or touching
// another, no symbol covered (by a ring, a notice or the cursor), every symbol beside its name.
struct Scene {
  const char* name;
  int cols, rows, layout;
  float range;
  bool rings;
};

const std::vector<Scene>& Scenes() {
  static const std::vector<Scene> scenes = {
      {"80x43_32mi", 80, 43, 43, 32, false},   {"80x43_128mi", 80, 43, 43, 128, false},
      {"80x50_32mi", 80, 50, 50, 32, false},   {"80x50_128mi", 80, 50, 50, 128, false},
      {"120x40_64mi", 120, 40, 25, 64, false}, {"200x60_64mi", 200, 60, 25, 64, false},
      {"rings_16mi", 80, 25, 25, 16, true},    {"rings_64mi", 80, 25, 25, 64, true},
  };
  return scenes;
}

class DemoSceneTest : public DemoMapTest {};

TEST_P(DemoSceneTest, GoldenScreenWithColoursAndEverythingReadable) {
  const Scene& scene = Scenes()[size_t(GetParam())];
  st_.vb().terminalRows = scene.rows;
  st_.vb().terminalCols = scene.cols;
  G.scr.LayoutRows = scene.layout;
  ApplyScreenSize();
  std::string unused;
  ComputeScreenRows(unused);
  testing::SetCentre(39.68f, 104.95f, scene.range);
  RedrawMap();
  if (scene.rings) RangeBearing(1);  // MAPS, Plots, RngRngs over the map shown
  const std::string picture = testing::ColourPicture();
  CheckReadable();
  if (::testing::Test::HasFailure()) std::cerr << picture;
  testing::ExpectGolden(testing::GoldenFile("map/golden", "demo_" + std::string(scene.name) + ".golden"), picture);
}

INSTANTIATE_TEST_SUITE_P(Layouts, DemoSceneTest, ::testing::Range(0, int(Scenes().size())),
                         [](const ::testing::TestParamInfo<int>& info) {
                           std::string name = Scenes()[size_t(info.param)].name;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

// A moving station drawn again between redraws takes its old symbol and name with it, and its
// name finds a free place among the texts already shown.
TEST_F(DemoMapTest, AMovingStationLeavesNothingBehind) {
  testing::SetCentre(39.68f, 104.95f, 32);
  RedrawMap();
  const int i = FindStation("N0CALL-5 ");
  ASSERT_GT(i, 0);
  int oldRow = 0, oldCol = 0;
  const RowPosition before = RowLatLon(G.dec.StationLine[size_t(i)].View());
  ASSERT_TRUE(CellOf(Xval(before.lon), Yval(before.lat), oldRow, oldCol));
  ASSERT_EQ(char(platform::Screen().Cell(oldRow, oldCol)), '>');
  st_.vb().Advance(30);
  std::string line = "N0CALL-5>KELMT3,WIDE2-1:@010957z3950.00N/10430.00W>045/030 Moved on";
  HandOnRxLine(line);
  EXPECT_NE(char(platform::Screen().Cell(oldRow, oldCol)), '>') << "the old symbol is gone";
  int count = 0;
  for (int r = 2; r <= 23; ++r) count += platform::Screen().Row(r).find("N0CALL-5") != std::string::npos;
  EXPECT_EQ(count, 1) << "one name only\n" << platform::Screen().Dump();
  CheckReadable();
}

// The demo traffic heard again over the map shown: every station drawn on its own between
// redraws, the texts stay apart.
TEST_F(DemoMapTest, StationsHeardBetweenRedrawsKeepTheMapReadable) {
  for (const float range : {128.0f, 32.0f}) {
    testing::SetCentre(39.68f, 104.95f, range);
    RedrawMap();
    HearAgain();
    CheckReadable();
    if (HasFailure()) {
      std::cerr << testing::TerminalPicture();
      return;
    }
  }
}

}  // namespace
}  // namespace kelm
