// The map redraw on the headless station with a small map of its own: place names chosen by the
// range, the label printer's edge rules, the line pass and what stops or skips it, the feature
// switches, the legend, and the view keys through the dispatcher.
#include "map/redraw.h"

#include <gtest/gtest.h>

#include <set>

#include <cmath>
#include <string>
#include <vector>

#include "core/state.h"
#include "harness/harness.h"
#include "map/map_files.h"
#include "map/map_fixture.h"
#include "map/map_state.h"
#include "map/view.h"
#include "map/view_state.h"
#include "platform/keys.h"
#include "platform/screen.h"
#include "text/text.h"

namespace kelm {
namespace {

using testing::Station;

using testing::Line;

// A map of 600 units a degree with its origin at 42N 102W: a border along 40.5N, a road along
// 100.5W, a railroad and a lake, and place names of several ranges around 40N 100W.
std::string TestMap() {
  // The first three lines are latitude, west longitude and units per degree, so a point's x is
  // (102 - lon) x 600 and its y is (42 - lat) x 600: the border's y of 900 is 42 - 1.5 = 40.5N and
  // the road's x of 900 is 102 - 1.5 = 100.5W.
  std::string s = "42\r\n102\r\n600\r\n1\r\n2\r\n3\r\n4\r\nLineFormat\r\n";
  s += Line(6, {{600, 900}, {1800, 900}});
  s += Line(4, {{900, 600}, {900, 1800}});
  s += Line(8, {{1300, 1300}, {1700, 1700}});
  s += Line(3, {{1500, 1000}, {1600, 1000}, {1600, 1100}});
  // The -1 record ends the polylines; the lines after it are read as name, latitude, longitude and
  // range.
  s += "-1\r\n";
  s += "Alpha,40,100,64\r\n";
  s += "Bravo,40.05,99.9,16\r\n";
  s += "ab_Charlie,39.95,100.1,64\r\n";
  s += "Delta,40.9,99.2,128\r\n";
  s += "Echo,43.5,100,128\r\n";
  s += "Foxtrot,42.5,100,128\r\n";
  return s;
}

// Runs each test on a station of its own with the test map in use, centred on 40N 100W at range
// 64. Nothing is drawn by the setup, so a test sets its switches first and then calls RedrawMap
// itself.
class RedrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    st_.Start();
    testing::UseTestMap(st_, "TEST.MAP", TestMap());
    View(40, 100, 64);
  }
  static void View(float lat, float lon, float range) { testing::SetCentre(lat, lon, range); }
  // Searches the whole screen, so it tells whether a text is shown but not where; tests that care
  // about the place use Read with a row and column.
  bool Shows(const std::string& text) const { return st_.Dump().find(text) != std::string::npos; }
  // Counts the single dots set in the cells of the 25 x 80 screen, not the cells that have some.
  // Printed text does not count, which is why a screen with place names can still give 0.
  static int Dots() {
    int n = 0;
    for (int r = 1; r <= 25; ++r)
      for (int c = 1; c <= 80; ++c) n += __builtin_popcount(platform::Screen().Dots(r, c));
    return n;
  }

  Station st_;
};

TEST_F(RedrawTest, PlaceNamesFollowTheRange) {
  RedrawMap();
  EXPECT_EQ(G.map.Slots[G.map.CurrentSlot].FileName, "TEST.MAP");
  EXPECT_EQ(st_.Read(1, 61, 8), "TEST.MAP") << "the title field";
  EXPECT_TRUE(Shows("Alpha"));
  EXPECT_TRUE(Shows("Delta"));
  EXPECT_FALSE(Shows("Bravo")) << "range 16 is below the view's 64";
  EXPECT_FALSE(Shows("Charlie")) << "an underscore name keeps half its range: 32";
  EXPECT_FALSE(Shows("ab_")) << "and loses its first three characters";

  View(40, 100, 16);
  RedrawMap();
  EXPECT_TRUE(Shows("Bravo"));
  EXPECT_TRUE(Shows("Charlie"));
  EXPECT_FALSE(Shows("ab_Charlie"));

  // A zoom scales both ranges alike; halving the reference range alone (the "]" key) doubles
  // every threshold: Charlie's 64 x 2 / 2 = 64 now reaches the view's 64, Bravo's 32 does not.
  View(40, 100, 64);
  G.view.ReferenceRange = 32;
  RedrawMap();
  EXPECT_FLOAT_EQ(G.view.LabelRefRatio, 2);
  EXPECT_TRUE(Shows("Charlie"));
  EXPECT_FALSE(Shows("Bravo"));
}

TEST_F(RedrawTest, NamesEndJustLeftOfTheirPoint) {
  RedrawMap();
  int row = 0, col = 0;
  ASSERT_TRUE(CellOf(Xval(100), Yval(40), row, col));
  // The five letters fill the columns col - 5 to col - 1 and leave the point's own cell free.
  EXPECT_EQ(st_.Read(row, col - 5, 5), "Alpha");
  G.set.LabelColor = 0;
  RedrawMap();
  EXPECT_FALSE(Shows("Alpha")) << "label colour 0: no place names";
  EXPECT_TRUE(Shows("Features OFF = L "));
}

TEST_F(RedrawTest, LabelPrinterEdgeRules) {
  RedrawMap();
  platform::Screen().Clear();
  const std::string thirty(30, 'N');
  // The arguments are x, y, text, rows to raise it and colour. The text ends left of column x / 8,
  // so 30 letters need x of at least 248; at 200 they would start at column 25 - 30 = -5.
  dolabels(200, 100, thirty, 0, 1);  // 200 < 8 x 30 + 8
  EXPECT_FALSE(Shows(thirty));
  dolabels(248, 100, thirty, 0, 1);
  EXPECT_EQ(st_.Read(12, 1, 30), thirty) << "column 31 - 30";
  dolabels(300, 8, "Top", 0, 1);  // the header row
  EXPECT_FALSE(Shows("Top"));
  dolabels(300, 16, "Second", 0, 1);
  // 300 / 8 = 37.5 is taken as column 38, and 38 - 6 = 32; y 16 gives row 2, the first one below
  // the header.
  EXPECT_EQ(st_.Read(2, 32, 6), "Second");
  dolabels(632, 100, "Edge", 0, 1);
  EXPECT_FALSE(Shows("Edge"));
  // With 25 rows the limit is 23 x 8 = 184, so 185 is the first whole y past it.
  dolabels(300, 185, "Low", 0, 1);  // below (rows - 2) x 8
  EXPECT_FALSE(Shows("Low"));
  dolabels(300, 100, "Up", 1, 1);
  EXPECT_EQ(st_.Read(11, 36, 2), "Up") << "one row higher";
  EXPECT_EQ(G.diag.LastOperation, "in dolabels");
}

TEST_F(RedrawTest, LabelsCarryingASymbolDrawItAtThePoint) {
  RedrawMap();
  struct Case {
    const char* text;
    const char* printed;  // the text left of the point
    char symbol;          // at the point's cell (row 12, column 40)
    int colour;           // of the symbol and the text
  };
  const Case cases[] = {
      {"$-3Home", "Home", '-', 3},      // "$" stands for the primary table: "/-", colour 3
      {"#\\#ADigi", "Digi", '#', 10},  // "#": table, code, colour at 4
      {"#/$0Phone", "Phone", '$', 7},   // colour 0 becomes 7
      {"Plain", "Plain", ' ', 1},       // no symbol: the colour asked for
  };
  for (const Case& c : cases) {
    platform::Screen().Clear();
    dolabels(320, 96, c.text, 0, 1);
    const std::string printed = c.printed;
    EXPECT_EQ(st_.Read(12, 40 - int(printed.size()), int(printed.size())), printed) << c.text;
    EXPECT_EQ(st_.Read(12, 40, 1), std::string(1, c.symbol)) << c.text;
    EXPECT_EQ(platform::Screen().Attr(12, 40 - int(printed.size())), platform::ColourAttr(c.colour)) << c.text;
    if (c.symbol != ' ') {
      EXPECT_EQ(platform::Screen().Attr(12, 40), platform::ColourAttr(c.colour)) << c.text;
    }
  }
  EXPECT_EQ(platform::Screen().CurrentAttr(), platform::DefaultAttr) << "the pen is given back";
}

TEST_F(RedrawTest, LinePassDrawsVisibleClassesAsDots) {
  RedrawMap();
  const int all = Dots();
  EXPECT_GT(all, 100);
  for (int c = 1; c <= 80; ++c) {
    EXPECT_EQ(platform::Screen().Dots(1, c), 0) << "the header row stays clear";
    EXPECT_EQ(platform::Screen().Dots(23, c), 0) << "the status rows stay clear";
  }
  G.set.RoadsOn = false;
  RedrawMap();
  const int noRoads = Dots();
  EXPECT_LT(noRoads, all);
  G.set.WaterOn = false;
  G.set.BordersOn = false;
  RedrawMap();
  EXPECT_LT(Dots(), noRoads);
  EXPECT_EQ(st_.Read(1, 12, 21), "Features OFF = B R W ");
}

TEST_F(RedrawTest, EachFeatureClassIsDrawnInItsColourAndPlaceNamesInTheirs) {
  RedrawMap();
  std::set<uint8_t> seen;
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c)
      if (platform::Screen().Dots(r, c) != 0) seen.insert(platform::Screen().DotAttr(r, c));
  // Border 6, road 4, railroad 8 (7 when railroads are bright) and lake 3, each in the colour of
  // its number.
  const std::set<uint8_t> classes = {platform::ColourAttr(6), platform::ColourAttr(4),
                                     platform::ColourAttr(G.view.BrightRailroads ? 7 : 8), platform::ColourAttr(3)};
  EXPECT_EQ(seen, classes);
  // Place names in the label colour, those marked "_" in colour 6.
  View(40, 100, 16);
  RedrawMap();
  const auto colourOf = [&](const std::string& name) {
    for (int r = 2; r <= 23; ++r)
      if (const size_t at = st_.Row(r).find(name); at != std::string::npos)
        return platform::Screen().Attr(r, int(at) + 1);
    return uint8_t(0xFF);
  };
  EXPECT_EQ(colourOf("Alpha"), platform::ColourAttr(G.set.LabelColor));
  EXPECT_EQ(colourOf("Charlie"), platform::ColourAttr(6));
}

TEST_F(RedrawTest, LinePassIsSkippedWhenTheMapIsTooCoarseOrSwitchedOff) {
  View(40, 100.5, 2);  // on the road; 900 / 600 = 1.5 is the least range for this map
  RedrawMap();
  EXPECT_GT(Dots(), 0);
  View(40, 100.5, 1);
  RedrawMap();
  EXPECT_EQ(Dots(), 0);
  EXPECT_EQ(G.view.LastLineUnitsPerDegree, 600);

  View(40, 100, 64);
  G.view.ShowMapLines = false;
  RedrawMap();
  // No map line: the range rings stand in for them, the only dots on the screen.
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      if (platform::Screen().Dots(r, c) == 0) continue;
      EXPECT_EQ(platform::Screen().DotAttr(r, c), platform::ColourAttr(platform::colour::Magenta)) << r << "," << c;
    }
  }
  EXPECT_EQ(st_.Read(1, 12, 17), "Features OFF = A ");
  EXPECT_TRUE(Shows("Alpha")) << "the place names stay";
}

TEST_F(RedrawTest, AKeyStopsTheLinePassAndIsKeptForTheDispatcher) {
  st_.vb().TypeKeys("L");
  RedrawMap();
  EXPECT_EQ(G.view.KeyDuringRedraw, "L");
  EXPECT_EQ(G.keys.PendingKey, "L");
  EXPECT_EQ(Dots(), 0) << "stopped before the first point";
  RedrawMap();
  EXPECT_EQ(G.view.KeyDuringRedraw, "");
}

TEST_F(RedrawTest, RedrawFinishesWithLegendCursorAndStatusLine) {
  G.view.ZoomMessage = "Below 32mi, Consider M-C-C to .EAS";
  RedrawMap();
  EXPECT_EQ(G.scr.DisplayMode, " MP");
  EXPECT_EQ(st_.Read(1, 2, 9), "Nmile  64");
  EXPECT_EQ(st_.Read(12, 40, 1), "*") << "the cursor on the centre";
  EXPECT_EQ(st_.Read(2, 3, 8), "4000.00N");
  EXPECT_EQ(st_.Read(24, 2, 34), "Below 32mi, Consider M-C-C to .EAS");
  EXPECT_EQ(st_.Read(24, 40, 10), " <--- 64 S");
  EXPECT_NE(st_.Row(25).find("DISPLAYS:"), std::string::npos);
  View(40, 100, 128);
  RedrawMap();
  EXPECT_EQ(st_.Read(24, 2, 10), std::string(10, ' ')) << "the hint is for ranges under 128";
  EXPECT_EQ(G.map.Slots[G.map.CurrentSlot].UseCount, 2);
}

TEST_F(RedrawTest, ScaleLegendVariants) {
  struct Case {
    float range;
    bool metric;
    const char* text;
  } cases[] = {
      {64, false, "Nmile  64"},        {8192, false, "Nmile8192"}, {0.125f, false, "Nmile.125"},
      {4, true, "KiloM   8"},          {64, true, "KiloM 120"},    {8192, true, "KiloM15360"},
      {0.03125f, false, "Nmile.0312"},  // wider than four characters: the value, cut to five
  };
  for (const Case& c : cases) {
    platform::Screen().Clear();
    G.set.ViewRange = c.range;
    G.set.MetricOn = c.metric;
    ShowScaleLegend();
    EXPECT_EQ(st_.Read(1, 2, 10), text::Pad(c.text, 10)) << c.range;
  }
  G.set.MetricOn = false;
  G.set.ViewRange = 64;
  G.view.ReferenceRange = 64;
  G.view.PerspectiveOn = true;
  ShowScaleLegend();
  EXPECT_EQ(st_.Read(3, 74, 7), "ALT(ft)");
  EXPECT_EQ(st_.Read(21, 74, 7), "      0");
  EXPECT_EQ(st_.Read(17, 74, 7), " 16,000");
  EXPECT_EQ(st_.Read(5, 74, 7), " 64,000");
  EXPECT_EQ(st_.Read(23, 75, 5), "[ =UP");
  EXPECT_EQ(st_.Read(24, 75, 5), "] =DN");
  platform::Screen().Clear();
  G.view.ReferenceRange = 1024;  // 4 x 1024 x 250 is past the field
  ShowScaleLegend();
  EXPECT_EQ(st_.Read(9, 74, 7), "768,000");
  EXPECT_EQ(st_.Read(5, 74, 7), std::string(7, ' '));
}

TEST_F(RedrawTest, TiltedView) {
  RedrawMap();
  EXPECT_FALSE(Shows("Foxtrot")) << "north of the screen";
  G.view.PerspectiveOn = true;
  RedrawMap();
  EXPECT_FALSE(Shows("Alpha")) << "the tilted redraw shows no place names";
  EXPECT_EQ(st_.Read(3, 74, 7), "ALT(ft)");
  EXPECT_EQ(st_.Row(25).find("DISPLAYS:"), std::string::npos) << "nor the menu line";
  EXPECT_GT(Dots(), 0);
  // Draws over the tilted screen without a redraw, so the names seen below come from this call
  // alone.
  PlotLabels();  // alone, as the map menu runs it
  EXPECT_TRUE(Shows("Foxtrot")) << "tilted into the near half";
  EXPECT_FALSE(Shows("Echo")) << "tilted y below 136: the far half";
  EXPECT_TRUE(Shows("Alpha"));
}

TEST_F(RedrawTest, ViewKeysThroughTheDispatcher) {
  RedrawMap();
  const auto key = [&](const std::string& k) {
    st_.Key(k);
    st_.RunFor(0.5);
  };
  key(platform::ExtKey(platform::scan::PgDn));
  EXPECT_EQ(G.set.ViewRange, 32);
  EXPECT_EQ(G.view.ReferenceRange, 32);
  EXPECT_EQ(st_.Read(1, 2, 9), "Nmile  32");
  key(platform::ExtKey(platform::scan::PgUp));
  key(platform::ExtKey(platform::scan::PgUp));
  EXPECT_EQ(G.set.ViewRange, 128);

  key(platform::ExtKey(platform::scan::Up));
  key(platform::ExtKey(platform::scan::Right));
  EXPECT_NE(st_.Read(2, 3, 8), "4000.00N") << "the position text follows the cursor";
  const float lat = G.view.CursorLat, lon = G.view.CursorLon;
  EXPECT_GT(lat, 40);
  EXPECT_LT(lon, 100);
  key(platform::ExtKey(platform::scan::Home));
  EXPECT_FLOAT_EQ(G.set.CenterLat, lat) << "Home re-centres on the cursor";
  EXPECT_FLOAT_EQ(G.set.CenterLon, lon);
  EXPECT_EQ(G.set.ViewRange, 128);
  key("8");
  EXPECT_GT(G.view.CursorLat, lat);
  key("\x1b");
  EXPECT_FLOAT_EQ(G.view.CursorLat, lat) << "Esc: back on the centre";

  key("y");
  EXPECT_TRUE(G.view.PerspectiveOn);
  EXPECT_EQ(st_.Read(3, 74, 7), "ALT(ft)");
  key("Y");
  EXPECT_FALSE(G.view.PerspectiveOn);

  G.view.HomeLat = 40, G.view.HomeLon = 100, G.view.HomeRange = 16;
  key(platform::ExtKey(platform::scan::End));
  EXPECT_FLOAT_EQ(G.set.CenterLat, 40);
  EXPECT_EQ(G.set.ViewRange, 16);
  EXPECT_TRUE(Shows("Bravo"));

  G.scr.DisplayMode = "POS";
  key(platform::ExtKey(platform::scan::PgDn));
  EXPECT_EQ(G.set.ViewRange, 16) << "on a list page the key pages the list";
  EXPECT_EQ(G.scr.DisplayMode, "POS");
}

}  // namespace
}  // namespace kelm
