// Station symbols on the map: where a station's symbol and name land and when they are left out
// (window, date line, screen edges, filters, the "*" and JUST views, dot mode), the label formats,
// dead reckoning and report ages, the altitude placement of the tilted view, course vectors and
// tracks as dots, the plot of every station by the redraw and by a stored report, and the symbol
// chart and chooser.
#include "map/symbols.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/state.h"
#include "decode/decode_state.h"
#include "decode/positions.h"
#include "decode/station_table.h"
#include "harness/harness.h"
#include "map/map_fixture.h"
#include "map/map_state.h"
#include "map/redraw.h"
#include "map/station_labels.h"
#include "map/symbol_chart.h"
#include "map/view.h"
#include "map/view_state.h"
#include "platform/screen.h"
#include "text/text.h"

namespace kelm {
namespace {

using testing::Station;

// The virtual clock of the harness stands at 2027-01-01 10:00 UTC (local time = UTC): "011000z".
constexpr const char* Now = "011000z";

// A station row: call, mark, kind, time stamp, position with table, symbol code, report text.
std::string Row(const std::string& call, float lat, float lon, const std::string& symbol = "/>",
                const std::string& report = "", char mark = ' ', char kind = '!',
                const std::string& stamp = Now) {
  return text::Pad(call, 9) + mark + kind + stamp + LatLonText(lat, lon, symbol[0]) + symbol[1] + report;
}

using testing::SetView;

int DotsIn(int firstRow, int lastRow, int firstCol, int lastCol) {
  int n = 0;
  for (int r = firstRow; r <= lastRow; ++r)
    for (int c = firstCol; c <= lastCol; ++c) n += __builtin_popcount(platform::Screen().Dots(r, c));
  return n;
}

class SymbolsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetView(40, 100, 64);
    G.scr.DisplayMode = " MP";
    G.keys.LastCommandKey.clear();
    G.set.LabelFormat = LabelCallsigns;
    G.dec.StationLine[0] = "";
  }
  // Puts `row` at station index `i` and plots it on a clear screen; returns the plotted result.
  bool Plot(const std::string& row, int i = 1) {
    G.dec.StationLine[size_t(i)] = row;
    if (G.dec.StationTop < i) G.dec.StationTop = i;
    platform::Screen().Clear();
    bool plotted = false;
    DrwUnit(true, i, "", plotted);
    return plotted;
  }
  std::string At(int row, int col, int len = 1) const { return st_.Read(row, col, len); }
  bool Shows(const std::string& s) const { return st_.Dump().find(s) != std::string::npos; }

  Station st_;
};

// ---------------------------------------------------------------------------------------------
// Placement

TEST_F(SymbolsTest, SymbolAtItsCellAndNameThreeColumnsRight) {
  // 40.05N 100W: x 320, y 95.5 -> cell (12, 40); the name from (96.5 / 8, 40 + 3).
  EXPECT_TRUE(Plot(Row("N0CAR-9", 40.05f, 100, "/>")));
  EXPECT_EQ(At(12, 40), ">");
  EXPECT_EQ(At(12, 43, 8), "N0CAR-9 ");
  EXPECT_EQ(G.diag.LastOperation, "indocalls");

  // Alternate-table and overlay symbols have their names one row lower; only the code is printed.
  Plot(Row("DIGI", 40.05f, 100, "S#"));
  EXPECT_EQ(At(12, 40), "#");
  EXPECT_EQ(At(13, 43, 4), "DIGI");
  EXPECT_EQ(At(12, 43, 4), "    ");
}

TEST_F(SymbolsTest, StationsAreColouredByWhoTheyAreAndTheAgeOfTheirReport) {
  namespace colour = platform::colour;
  G.set.FadeMinutes = 120;
  struct Case {
    const char* what;
    int index;
    char mark;
    const char* stamp;
    int hooked, alarm;
    int colour;
  } cases[] = {
      {"a fresh report", 2, ' ', Now, -1, -1, 0},
      {"older than the fade time", 2, ' ', "010600z", -1, -1, colour::DarkGrey},
      {"within the fade time", 2, ' ', "010900z", -1, -1, 0},
      {"the own station", 0, ' ', Now, -1, -1, colour::LightGreen},
      {"hooked", 2, ' ', Now, 2, -1, colour::LightMagenta},
      {"hooked and old", 2, ' ', "010600z", 2, -1, colour::LightMagenta},
      {"raised the alarm", 2, ' ', Now, -1, 2, colour::LightRed},
      {"marked for alarms", 2, 'A', "010600z", -1, -1, colour::LightRed},
  };
  for (const Case& c : cases) {
    G.dec.HookedIndex = c.hooked;
    G.dec.AlarmStation = c.alarm;
    ASSERT_TRUE(Plot(Row("N0CAR-9", 40.05f, 100, "/>", "", c.mark, '!', c.stamp), c.index)) << c.what;
    EXPECT_EQ(At(12, 40), ">") << c.what;
    EXPECT_EQ(platform::Screen().Attr(12, 40), platform::ColourAttr(c.colour)) << c.what << ": the symbol";
    EXPECT_EQ(platform::Screen().Attr(12, 43), platform::ColourAttr(c.colour)) << c.what << ": the name";
  }
  G.set.FadeMinutes = 0;  // fading off: an old report keeps the terminal's colour
  G.dec.HookedIndex = G.dec.AlarmStation = -1;
  Plot(Row("N0CAR-9", 40.05f, 100, "/>", "", ' ', '!', "010600z"), 2);
  EXPECT_EQ(platform::Screen().Attr(12, 40), platform::DefaultAttr);
  EXPECT_EQ(platform::Screen().CurrentAttr(), platform::DefaultAttr) << "the pen is given back";
}

TEST_F(SymbolsTest, WindowEdgesDateLineAndScreenEdges) {
  struct Case {
    const char* what;
    float centerLat, centerLon, range;
    float lat, lon;
    bool plotted;
  };
  const Case cases[] = {
      {"inside", 40, 100, 64, 40.5f, 99.5f, true},
      {"exactly range / 50 north is outside", 40, 100, 50, 41, 100, false},
      {"just inside range / 50", 40, 100, 50, 40.99f, 100, true},
      {"east beyond range / (40 cos lat)", 40, 100, 64, 40, 97.8f, false},
      {"179.9 W seen from 179.9 E is beside the centre", 0, -179.9f, 64, 0.1f, 179.9f, true},
      {"179.9 E seen from 179.9 W likewise", 0, 179.9f, 64, 0.1f, -179.9f, true},
  };
  for (const Case& c : cases) {
    SetView(c.centerLat, c.centerLon, c.range);
    EXPECT_EQ(Plot(Row("EDGE", c.lat, c.lon)), c.plotted) << c.what;
  }
  SetView(0, -179.9f, 64);
  Plot(Row("DATELINE", 0.1f, 179.9f));
  EXPECT_EQ(At(11, 45), ">") << "0.2 degrees east of the centre, not a world away";

  // In the window but off the text screen: counted as plotted, nothing printed.
  SetView(40, 100, 64);
  EXPECT_TRUE(Plot(Row("WEST", 40, 102)));  // x -8
  EXPECT_FALSE(Shows(">")) << "column 0";
  EXPECT_FALSE(Shows("WEST"));
  EXPECT_TRUE(Plot(Row("NORTH", 41.2f, 100)));  // y -7
  EXPECT_FALSE(Shows(">")) << "row 0";

  // No position: in view of a centre near 0/0, still nothing drawn.
  SetView(0.5f, 0.5f, 64);
  EXPECT_TRUE(Plot(Row("NOPOS", 0, 0)));
  EXPECT_EQ(st_.Dump().find_first_not_of("\n"), std::string::npos);
}

TEST_F(SymbolsTest, AreaObjectsAndBraceNames) {
  EXPECT_TRUE(Plot(Row("AREA", 60, 100, "\\l", "{LAKE}", ' ', '*')))
      << "an area object outside the window goes on";
  Plot(Row("AREA", 40.05f, 100, "\\m", "{LAKE}", ' ', '*'));
  EXPECT_EQ(At(12, 40), "m");
  EXPECT_EQ(At(12, 35, 6), "LAKE m") << "its brace name ends beside its symbol, on its row";
  EXPECT_FALSE(Shows("AREA"));
}

TEST_F(SymbolsTest, NamesAreCutBeforeTheRightEdge) {
  // x = 320 + 1.29 x 156.25 x 1.3714 x cos 40 = 532: (616 - 532) / 8 = 10 characters.
  Plot(Row("LONGNAME1", 40.05f, 98.71f, "/>", "", ' ', '!'));
  int row = 0, col = 0;
  ASSERT_TRUE(CellOf(Xval(98.71f), Yval(40.05f), row, col));
  EXPECT_EQ(At(row, col + 3, 9), "LONGNAME1");
  // At x 598 only two characters fit: the name, read whole, stands left of its symbol instead.
  Plot(Row("CUTCALL", 40.05f, 98.31f, "/>"));
  ASSERT_TRUE(CellOf(Xval(98.31f), Yval(40.05f), row, col));
  ASSERT_GT(Xval(98.31f), 592);
  ASSERT_LE(Xval(98.31f), 600);
  EXPECT_EQ(At(row, col - 8, 9), "CUTCALL >") << st_.Dump();
  EXPECT_EQ(At(row, col + 3, 2), "  ");
  // With every other side taken it is cut at its own place.
  platform::Screen().Clear();
  for (int r = row - 2; r <= row + 2; ++r) platform::Screen().PrintAt(r, 1, std::string(size_t(col - 2), 'X'));
  for (const int r : {row - 2, row - 1, row + 1, row + 2}) platform::Screen().PrintAt(r, col - 1, "XXXXXX");
  bool plotted = false;
  DrwUnit(true, 1, "", plotted);
  EXPECT_EQ(At(row, col + 3, 3), "CU ") << st_.Dump();
  // The printer itself: nothing at the header row or past x 616, nothing for a blank symbol.
  platform::Screen().Clear();
  indocalls(300, 8, "/>", 0, ' ', "TOP");
  indocalls(616, 100, "/>", 0, ' ', "RIGHT");
  indocalls(300, 100, "/ ", 0, ' ', "BLANK");
  indocalls(300, 100, "\\ ", 0, ' ', "BLANK");
  EXPECT_EQ(st_.Dump().find_first_not_of("\n"), std::string::npos);
}

TEST_F(SymbolsTest, DotModeFilterStarAndJustViews) {
  G.view.DotMode = true;
  Plot(Row("DOTS", 40.05f, 100, "\\k"));
  EXPECT_EQ(At(12, 40), "/");
  EXPECT_EQ(At(12, 43, 4), "DOTS") << "a dot is of the primary table: name on its row";
  G.view.DotMode = false;

  // "*": every station in view is drawn, only marked ones are named.
  G.keys.LastCommandKey = "*";
  Plot(Row("PLAIN", 40.05f, 100));
  EXPECT_EQ(At(12, 40), ">");
  EXPECT_FALSE(Shows("PLAIN"));
  Plot(Row("MARKED", 40.05f, 100, "/>", "", 'T'));
  EXPECT_TRUE(Shows("MARKED"));

  // JUST: reports older than two hours lose their names.
  G.keys.LastCommandKey = "J";
  Plot(Row("OLD", 40.05f, 100, "/-", "", ' ', '!', "010700z"));
  EXPECT_EQ(At(12, 40), "-");
  EXPECT_FALSE(Shows("OLD"));
  Plot(Row("RECENT", 40.05f, 100, "/-", "", ' ', '!', "010900z"));
  EXPECT_TRUE(Shows("RECENT"));
  G.keys.LastCommandKey.clear();

  // A display filter: with the all-stations switch off only marked or matching stations remain.
  G.view.AllStationsOn = false;
  G.dec.StationLine[1] = Row("CAR", 40.05f, 100, "/>");
  G.dec.StationLine[2] = Row("MARKCAR", 39.8f, 100, "/>", "", 'S');
  G.dec.StationTop = 2;
  platform::Screen().Clear();
  bool plotted = false;
  DrwUnit(false, 1, "DoW", plotted);
  EXPECT_TRUE(plotted) << "in the window all the same";
  EXPECT_EQ(At(12, 40, 6), "      ");
  DrwUnit(false, 2, "DoW", plotted);
  EXPECT_TRUE(Shows("MARKCAR"));
  G.view.AllStationsOn = true;
  DrwUnit(false, 1, "DoW", plotted);
  EXPECT_EQ(At(12, 40, 6), ">  CAR");

  G.view.ShowCalls = false;
  Plot(Row("NONAME", 40.05f, 100));
  EXPECT_EQ(At(12, 40), ">");
  EXPECT_FALSE(Shows("NONAME"));
}

// ---------------------------------------------------------------------------------------------
// Labels

TEST_F(SymbolsTest, LabelFormats) {
  const std::string wx = Row("WXSTN", 40.05f, 100, "/_", "220/004g012t071r000p010P005h38b10132dU2k");
  const std::string noBaro = Row("WXSTN", 40.05f, 100, "/_", "220/004g012t071r000p010");
  const std::string shortBaro = Row("WXSTN", 40.05f, 100, "/_", "220/004g012t071b998/.");
  const std::string tenthsBaro = Row("WXSTN", 40.05f, 100, "/_", "220/004g012t071b9985h38");
  const std::string car = Row("N0CAR-9", 40.05f, 100, "/>", "090/025/A=001500 on the road");
  const std::string deg(1, char(248));
  struct Case {
    int format;
    const std::string& row;
    std::string label;
  };
  const Case cases[] = {
      {LabelCallsigns, wx, "WXSTN    "},
      {LabelWinds, wx, "1000z220:004g012mph "},
      {LabelTemps, wx, "1000z071" + deg + "F "},
      {LabelBaro, wx, "1000z1013.2"},
      {LabelBaro, noBaro, "WXSTN    "},
      {LabelBaro, shortBaro, "1000z 998.0"},
      {LabelBaro, tenthsBaro, "1000z 998.5"},
      {LabelTemps, car, "N0CAR-9  "},
      {LabelSpdAlt, car, "090/025/001k'"},
      {LabelSpdAlt, Row("FIXED", 40, 100, "/-", "PHG5360 home"), "PHG5360"},
  };
  for (const Case& c : cases) EXPECT_EQ(StationLabel(StationRow(c.row), c.format), c.label) << c.row;

  G.set.MetricOn = true;
  EXPECT_EQ(StationLabel(StationRow(wx), LabelWinds), "1000z220:006g012kph ");
  EXPECT_EQ(StationLabel(StationRow(wx), LabelTemps), "1000z22" + deg + "C  ");
  G.set.MetricOn = false;

  G.set.LabelFormat = LabelTemps;
  Plot(wx);
  EXPECT_EQ(At(12, 43, 10), "1000z071" + deg + "F");
  EXPECT_EQ(At(12, 53, 1), " ") << "printed without trailing blanks";
}

TEST_F(SymbolsTest, LabelFormatMenu) {
  st_.vb().TypeKeys("S");
  EXPECT_TRUE(ChooseLabelFormat());
  EXPECT_EQ(G.set.LabelFormat, LabelSpdAlt);
  st_.vb().TypeKeys("N");
  EXPECT_TRUE(ChooseLabelFormat());
  EXPECT_FALSE(G.view.ShowCalls);
  EXPECT_EQ(G.set.LabelFormat, LabelSpdAlt) << "None keeps the format";
  st_.vb().TypeKeys("B");
  EXPECT_TRUE(ChooseLabelFormat());
  EXPECT_EQ(G.set.LabelFormat, LabelBaro);
  EXPECT_TRUE(G.view.ShowCalls);
  st_.vb().TypeKeys("X");
  EXPECT_FALSE(ChooseLabelFormat());
  EXPECT_EQ(G.set.LabelFormat, LabelBaro);
}

// ---------------------------------------------------------------------------------------------
// Report age and dead reckoning

TEST(ReportAge, StampForms) {
  Station st;  // 2027-01-01 10:00 UTC
  struct Case {
    const char* stamp;
    float hours;
  };
  const Case cases[] = {
      {"011000z", 0},  {"010800z", 2},    {"010930z", 0.5f},  {"312200z", 12},  // Dec 31st
      {"311000z", 24}, {"250000z", 24},   {"011100z", 0},                       // ahead: 0
      {"010700/", 3},  {"093000h", 0.5f}, {"113000h", 22.5f},                   // hhmmss yesterday
      {"xx1000z", 0},  {"011000 ", 0},    {"321000z", 0},     {"012500z", 0},  {"", 0},
  };
  for (const Case& c : cases) EXPECT_NEAR(ReportAgeHours(c.stamp), c.hours, 1e-3) << c.stamp;

  Station leap(1835503200.0);  // 2028-03-01 06:00 UTC, after a 29-day February
  EXPECT_NEAR(ReportAgeHours("291800z"), 12, 1e-3);
}

TEST_F(SymbolsTest, DfReportsAreDrawnWeakestFirstSoTheStrongestShows) {
  // Two DF reports on one spot: the stronger one (9) is listed first but drawn last.
  G.dec.StationLine[1] = Row("DFSTRONG", 40.05f, 100, "/A", "DFS9360/");
  G.dec.StationLine[2] = Row("DFWEAK", 40.05f, 100, "/B", "DFS3360/");
  G.dec.StationTop = 2;
  platform::Screen().Clear();
  PlotAllStations();
  EXPECT_EQ(At(12, 40), "A");
}

TEST_F(SymbolsTest, DeadReckoningMovesMovingStationsAlongTheirCourse) {
  // One hour at 30 knots due east: 30 nautical miles, 0.5 / cos 40 degrees of longitude, 107
  // units or 13 columns right of where the report was made.
  const std::string east = Row("MOVER", 40.05f, 100, "/>", "090/030", ' ', '!', "010900z");
  Plot(east);
  EXPECT_EQ(At(12, 53), ">");
  G.set.DeadReckoningOn = false;
  Plot(east);
  EXPECT_EQ(At(12, 40), ">");
  G.set.DeadReckoningOn = true;

  // North 30 knots for half an hour: 0.25 degree up, 3.5 rows.
  Plot(Row("NORTH", 40.05f, 100, "/>", "360/030", ' ', '!', "010930z"));
  int row = 0, col = 0;
  ASSERT_TRUE(CellOf(320, Yval(40.3f), row, col));
  EXPECT_EQ(At(row, 40), ">");

  struct Still {
    const char* what;
    std::string row;
  };
  const Still still[] = {
      {"a way of twice the range or more", Row("FAR", 40.05f, 100, "/>", "090/128", ' ', '!', "010900z")},
      {"a weather station", Row("WX", 40.05f, 100, "/_", "090/030g040t050", ' ', '!', "010900z")},
      {"an object", Row("OBJ", 40.05f, 100, "/>", "090/030", ' ', '*', "010900z")},
      {"no speed", Row("PARKED", 40.05f, 100, "/>", "090/000", ' ', '!', "010900z")},
      {"no course/speed field", Row("HOME", 40.05f, 100, "/>", "09x/030", ' ', '!', "010900z")},
  };
  for (const Still& s : still) {
    Plot(s.row);
    EXPECT_EQ(At(12, 40, 1), std::string(1, s.row[36])) << s.what;
  }
}

TEST_F(SymbolsTest, TiltedViewPlacesStationsByAltitude) {
  G.view.PerspectiveOn = true;
  // 10000 ft above ground at reference range 64: lift 10000 / 640000 x 292 x 4/7 x 8 = 20.9,
  // y = 166.9 - 20.9 = 146 -> row 18; at ground level y 166.9 -> row 21.
  G.set.GroundLevelFt = 0;
  Plot(Row("PLANE", 40.05f, 100, "/'", "270/120/A=010000 climbing"));
  EXPECT_EQ(At(18, 40), "'");
  G.set.GroundLevelFt = 20000;
  Plot(Row("PLANE", 40.05f, 100, "/'", "270/120/A=010000 climbing"));
  EXPECT_EQ(At(21, 40), "'") << "below ground counts as ground";
  // Without altitude the tilted point is used: y 95.5 tilts to 165.7, row 21.
  Plot(Row("CAR", 40.05f, 100, "/>"));
  EXPECT_EQ(At(21, 40), ">");
  G.view.PerspectiveOn = false;
}

// ---------------------------------------------------------------------------------------------
// Dots: course vectors, tracks, ambiguity

TEST_F(SymbolsTest, CourseVectorPointsAlongTheCourse) {
  const std::string east = Row("MOVER", 40.05f, 100, "/>", "090/060", ' ', '!', Now);
  Plot(east);
  EXPECT_EQ(DotsIn(11, 13, 41, 50), 0) << "the name east of the symbol keeps its cells free of dots";
  G.view.ShowCalls = false;
  Plot(east);
  EXPECT_GT(DotsIn(11, 13, 41, 50), 0) << "dots east of the symbol";
  EXPECT_EQ(DotsIn(2, 22, 1, 38), 0) << "none west of it";
  G.set.HeadingsOn = false;
  Plot(east);
  EXPECT_EQ(DotsIn(1, 25, 1, 80), 0);
}

TEST_F(SymbolsTest, TrackMemoryJoinsEachStationsOwnPoints) {
  auto& d = G.dec;
  d.TrackMemory[1] = Row("ALPHA", 39.9f, 100.6f);
  d.TrackMemory[2] = Row("BRAVO", 40.3f, 99.4f);
  d.TrackMemory[3] = Row("ALPHA", 39.9f, 99.6f);
  d.TrackMemory[4] = Row("NOPOS", 0, 0);
  d.TrackCount = 4;
  platform::Screen().Clear();
  PlotTrackMemory();
  int aRow = 0, aCol = 0, bRow = 0, bCol = 0;
  ASSERT_TRUE(CellOf(Xval(100.1f), Yval(39.9f), aRow, aCol));
  EXPECT_GT(DotsIn(aRow, aRow, aCol, aCol), 0) << "ALPHA's two points are joined";
  ASSERT_TRUE(CellOf(Xval(100), Yval(40.1f), bRow, bCol));
  EXPECT_EQ(DotsIn(bRow - 1, bRow + 1, bCol - 1, bCol + 1), 0) << "BRAVO is not joined to ALPHA";
  G.set.HeadingsOn = false;
  platform::Screen().Clear();
  PlotTrackMemory();
  EXPECT_EQ(DotsIn(1, 25, 1, 80), 0);
}

TEST_F(SymbolsTest, AmbiguousPositionsShowACircle) {
  // Minutes blanked: 60 minutes of ambiguity below range 256; the symbol is still shown.
  std::string row = Row("VAGUE", 40, 100, "/-");
  row.replace(20, 5, "  .  ");  // 40  .  N
  row.replace(30, 5, "  .  ");
  Plot(row);
  EXPECT_EQ(At(12, 40), "-");
  EXPECT_GT(DotsIn(2, 22, 1, 80), 20);
  EXPECT_EQ(DotsIn(11, 13, 38, 42), 0) << "a circle, not a disc";
  SetView(40, 100, 256);
  Plot(row);
  EXPECT_EQ(DotsIn(1, 25, 1, 80), 0) << "not at range 256";
}

TEST_F(SymbolsTest, HostileRowsStayOnTheScreen) {
  // Rows as the air may leave them: out-of-range digits, stray hemispheres, control and high
  // characters, huge speeds and altitudes. Every view mode; the sanitizers watch the arithmetic.
  std::vector<std::string> rows = {
      "X        !@9999999z9999.99N/99999.99W>999/999/A=999999999999",
      "X        !@011000z8959.99S\\17959.99E_999/999g999t-99b99999",
      "X        !@011000z4003.00N/10000.00Wm{{{{}}}}}",
      "X        !@011000z40  .  N\\100  .  Wl",
      std::string(80, '\xff'),
      std::string(80, '\0'),
      "X\x1b[2J  !@011000z4003.00N/10000.00W>090/030/A=-00500\x07\x1b]0;",
  };
  uint32_t seed = 12345;
  for (int k = 0; k < 300; ++k) {
    std::string r = Row("RND", 40.03f, 100, "/>", "090/030/A=001500 text");
    for (char& c : r) {
      seed = seed * 1103515245 + 12345;
      if ((seed >> 16) % 5 == 0) c = char(seed >> 24);
    }
    rows.push_back(r);
  }
  for (int mode = 0; mode < 4; ++mode) {
    G.view.PerspectiveOn = mode & 1;
    G.set.LabelFormat = mode & 2 ? LabelSpdAlt : LabelWinds;
    for (const std::string& r : rows) {
      bool plotted = false;
      G.dec.StationLine[1] = r;
      DrwUnit(true, 1, "DoM", plotted);
    }
  }
  G.view.PerspectiveOn = false;
  bool plotted = true;
  DrwUnit(true, -1, "", plotted);
  EXPECT_FALSE(plotted);
  DrwUnit(true, StationRowCount, "", plotted);
  EXPECT_FALSE(plotted);
}

// ---------------------------------------------------------------------------------------------
// The plot of every station

class StationPlotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    st_.Start();
    testing::UseTestMap(st_, "TEST.MAP", "42\r\n102\r\n600\r\n1\r\n2\r\n3\r\n4\r\nLineFormat\r\n-1\r\n");
    testing::SetCentre(40, 100, 64);
    G.set.LabelFormat = LabelCallsigns;
  }
  bool Shows(const std::string& s) const { return st_.Dump().find(s) != std::string::npos; }
  Station st_;
};

TEST_F(StationPlotTest, RedrawPlotsEveryStationUnlessAKeyCutItShort) {
  G.dec.StationLine[0] = Row("NOCALL", 40.3f, 100.3f, "/-");
  G.dec.StationLine[1] = Row("KD0AAA", 39.7f, 99.7f, "/#");
  G.dec.StationLine[2] = Row("KD0BBB", 40.1f, 99.2f, "/>");
  G.dec.StationLine[3] = Row("FARAWAY", 10, 10, "/>");
  G.dec.StationTop = 3;
  RedrawMap();
  EXPECT_TRUE(Shows("NOCALL"));
  EXPECT_TRUE(Shows("KD0AAA"));
  EXPECT_TRUE(Shows("KD0BBB"));
  EXPECT_FALSE(Shows("FARAWAY"));

  st_.vb().TypeKeys("L");
  RedrawMap();
  EXPECT_EQ(G.view.KeyDuringRedraw, "L");
  EXPECT_FALSE(Shows("KD0AAA")) << "a key during the line pass skips the station plot";
}

TEST_F(StationPlotTest, AStoredReportIsDrawnAtOnceOnTheMap) {
  RedrawMap();
  const int i = AddStation("KF0NEW-7 ");
  CommitStationRow(i, StationRow(Row("KF0NEW-7", 40.05f, 100, "/>", "", ' ', '!')));
  EXPECT_EQ(st_.Read(12, 40, 1), ">");
  EXPECT_EQ(st_.Read(12, 43, 8), "KF0NEW-7");
}

// ---------------------------------------------------------------------------------------------
// Symbol chart and chooser

TEST_F(StationPlotTest, SymbolChartShowsBothTables) {
  ShowSymbolChart();
  EXPECT_EQ(G.map.SymbolNameCount, MaxSymbolNames) << "the names are read for the chart";
  EXPECT_EQ(st_.Read(25, 37, 43), "Table [/] for left one, Table [\\] for right");
  // "!" is the first code of each table, "~" the last (94th: row 22 of the fourth column).
  EXPECT_EQ(st_.Read(1, 2, 9), "! ! Polic");
  EXPECT_EQ(st_.Read(1, 42, 3), "! !");
  EXPECT_EQ(st_.Read(22, 29, 3), "~ ~");
  EXPECT_EQ(st_.Read(6, 11, 9), "> > Car  ") << "'>' is the 30th code: row 6 of the second column";
  EXPECT_NE(G.scr.DisplayMode, " MP") << "new reports are not drawn over the chart";
}

TEST_F(StationPlotTest, ChooserFindsByFirstLetterAndAsksForAnOverlay) {
  ASSERT_TRUE(LoadSymbolNames());
  EXPECT_EQ(G.map.SymbolNameCount, MaxSymbolNames);

  // "c" lists the names starting with C, numbered from 1 in file order; the number picks one.
  st_.vb().TypeKeys("c\r1\r");
  const std::string pick = ChooseSymbol().value_or("?");
  EXPECT_NE(st_.Dump().find("Select:1."), std::string::npos);
  ASSERT_EQ(pick.size(), 2u);
  EXPECT_EQ(text::UCase(text::Left(SymbolNameOf(pick[0], pick[1]), 1)), "C");
  EXPECT_EQ(pick, "/%") << "the first C name of the file, \"Cluster node\"";

  // "\#" (Digipeater (overlay)) is the sixth D name; an overlay character replaces its table.
  st_.vb().TypeKeys("d\r6\r5");
  EXPECT_EQ(ChooseSymbol(), "5#");
  st_.vb().TypeKeys("d\r6\r\\");
  EXPECT_EQ(ChooseSymbol(), "\\#") << "anything else keeps the alternate table";
  st_.vb().TypeKeys("d\r6\rz");
  EXPECT_EQ(ChooseSymbol(), "Z#") << "letters are taken in upper case";

  // A number not on the list asks again; an empty answer picks nothing; Esc, at the name or at the
  // overlay, cancels the choice.
  st_.vb().TypeKeys("c\r99\r1e30\r\r");
  EXPECT_EQ(ChooseSymbol(), "");
  st_.vb().TypeKeys("c\x1b");
  EXPECT_EQ(ChooseSymbol(), std::nullopt);
  st_.vb().TypeKeys("d\r6\r\x1b");
  EXPECT_EQ(ChooseSymbol(), std::nullopt);
}

TEST_F(StationPlotTest, ChooserWithoutTheNameFile) {
  st_.RemoveFile("SYSTEM\\SYMBOLS.145");
  EXPECT_FALSE(LoadSymbolNames());
  EXPECT_EQ(ChooseSymbol(), "");
  EXPECT_NE(st_.Row(1).find("Cant find new file SYSTEM\\SYMBOLS.145"), std::string::npos);
}

}  // namespace
}  // namespace kelm
