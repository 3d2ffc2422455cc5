// One fixed map scene on the headless station, compared whole with its golden 80 x 25 screen
// (map_scene.golden beside this file): a small map with a border, a road, a railroad and a river,
// place names, and stations of several kinds with their names, a course vector and a track. The
// screen is written as the terminal shows it: text in the PC character set's look, braille dots
// in blank cells. Run with KELM_UPDATE_GOLDEN=1 to rewrite the golden file after a deliberate change.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/state.h"
#include "decode/decode_state.h"
#include "decode/positions.h"
#include "harness/golden.h"
#include "harness/harness.h"
#include "map/map_fixture.h"
#include "map/redraw.h"
#include "map/symbols.h"
#include "platform/screen.h"
#include "text/text.h"

namespace kelm {
namespace {

const std::string GoldenPath = std::string(KELM_TEST_DATA_DIR) + "/../map/map_scene.golden";

using testing::TerminalPicture;
using testing::Line;

// 600 units a degree, origin 42N 102W, around a view of 40N 100W at range 64.
std::string SceneMap() {
  std::string s = "42\r\n102\r\n600\r\n1\r\n2\r\n3\r\n4\r\nLineFormat\r\n";
  s += Line(6, {{300, 1260}, {1200, 1230}, {2100, 1290}});                // a border, 40N
  s += Line(4, {{1260, 600}, {1230, 1500}, {1290, 1900}});                // a road, 100W
  s += Line(8, {{500, 1500}, {1100, 1700}, {1900, 1750}});                // a railroad
  s += Line(3, {{1600, 700}, {1500, 1000}, {1650, 1300}, {1550, 1800}});  // a river
  s += "-1\r\n";
  s += "Millbrook,40.55,100.7,128\r\n";
  s += "Eastfield,39.5,98.8,128\r\n";
  s += "Ridgeway,40.9,99.1,64\r\n";
  s += "Tinyville,39.9,100.2,8\r\n";
  return s;
}

std::string Row(const std::string& call, float lat, float lon, const std::string& symbol,
                const std::string& report = "", char kind = '!', const std::string& stamp = "011000z") {
  return text::Pad(call, 9) + ' ' + kind + stamp + LatLonText(lat, lon, symbol[0]) + symbol[1] + report;
}

TEST(MapScene, GoldenScreen) {
  testing::Station st;
  st.Start();
  testing::UseTestMap(st, "SCENE.MAP", SceneMap());
  testing::SetCentre(40, 100, 64);
  G.set.LabelFormat = LabelCallsigns;

  auto& d = G.dec;
  d.StationLine[0] = Row("NOCALL", 40.2f, 100.35f, "/-", "Home station");
  d.StationLine[1] = Row("KD0RLY", 40.75f, 99.45f, "/#", "PHG5360/hilltop digi");
  d.StationLine[2] = Row("N0CAR-9", 39.6f, 100.9f, "/>", "045/040/A=005800 commute", '!', "010945z");
  d.StationLine[3] = Row("KF0WX", 39.3f, 99.7f, "/_", "220/004g012t071r000p010P005h38b10132");
  d.StationLine[4] = Row("FIELDDAY", 40.35f, 98.7f, "/;", "talk-in 147.315", '*');
  d.StationLine[5] = Row("W0GATE", 39.85f, 101.3f, "I&", "gateway");
  d.StationLine[6] = Row("HIKER-7", 40.45f, 100.05f, "/[", "", '!', "010930z");
  d.StationTop = 6;
  d.TrackMemory[1] = Row("HIKER-7", 40.65f, 100.55f, "/[");
  d.TrackMemory[2] = Row("HIKER-7", 40.6f, 100.3f, "/[");
  d.TrackMemory[3] = Row("HIKER-7", 40.45f, 100.05f, "/[");
  d.TrackCount = 3;

  RedrawMap();
  const std::string picture = TerminalPicture();

  testing::ExpectGolden(GoldenPath, picture);
}

}  // namespace
}  // namespace kelm
