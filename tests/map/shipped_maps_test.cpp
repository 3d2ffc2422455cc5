// The map data that ships in data/: every map list loads within its limits, every map it names
// exists and loads within a slot's limits with only real feature classes (so no point of a
// polyline was written as the pen-up pattern), the labels have ranges the zoom can reach, and
// the default list opens on North America, and the maps of a land-locked state carry lakes and
// rivers. Also the form of the symbol-name file.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "core/state.h"
#include "map/map_files.h"
#include "map/map_state.h"
#include "platform/files.h"
#include "text/text.h"

using namespace kelm;

namespace {

class ShippedMapsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetStation();
    ASSERT_TRUE(platform::SetStationDir(KELM_SOURCE_DATA_DIR));
  }
};

bool IsZoomRange(float r) {
  for (float v = 1.0f / 32; v <= 8192; v *= 2)
    if (r == v) return true;
  return false;
}

// The lines of a shipped file, read the way the loaders read it.
std::vector<std::string> Lines(const std::string& dosName) {
  std::vector<std::string> lines;
  EXPECT_EQ(platform::ReadLines(dosName, lines), 0) << dosName;
  return lines;
}

TEST_F(ShippedMapsTest, EveryListAndEveryMapItNamesLoads) {
  const std::vector<std::string> lists = platform::ListFiles("MAPLISTS\\MAPLIST.*");
  ASSERT_GE(lists.size(), 9u);
  std::set<std::string> checked;
  for (const std::string& listName : lists) {
    const std::string ext = text::Mid(listName, text::InStr(listName, ".") + 1);
    map::ParseMapList(Lines("MAPLISTS\\" + listName), G.map);
    SCOPED_TRACE(listName);
    EXPECT_GE(G.map.MapListCount, 1);
    EXPECT_LT(G.map.MapListCount, MapListWarnCount);
    EXPECT_TRUE(IsZoomRange(G.map.MapListDefaultRange));
    EXPECT_EQ(G.map.MapListIsDefault, ext == "KEL");
    for (int i = 1; i <= G.map.MapListCount; ++i) {
      const MapListEntry& e = G.map.MapListEntries[i];
      const std::string path = map::NormalizeMapPath(e.Name.Trimmed(), "MAPS", "MAP");
      EXPECT_EQ(text::Mid(path, 6), e.Name.Trimmed()) << "the slot's name would not match the entry";
      if (!checked.insert(path).second) continue;
      MapSlot slot;
      EXPECT_EQ(map::ParseMapFile(Lines(path), slot, 4.0f / 7.0f), "LineFormat") << path;
      EXPECT_GT(slot.PointCount, 1) << path;
      EXPECT_LE(slot.PointCount, MaxMapPoints) << path;
      EXPECT_GT(slot.UnitsPerDegree, 0) << path;
      ASSERT_EQ(slot.X[slot.PointCount], 0) << path;
      EXPECT_EQ(slot.Y[slot.PointCount], -1) << path << ": the labels follow a -1 record";
      for (int p = 1; p < slot.PointCount; ++p) {
        if (slot.X[p] != 0) continue;
        ASSERT_TRUE(slot.Y[p] == 3 || slot.Y[p] == 6) << path << " point " << p;
      }
      EXPECT_GE(slot.LabelCount, 1) << path;
      for (int k = 1; k <= slot.LabelCount; ++k) {
        EXPECT_FALSE(slot.LabelNames[k].IsBlank()) << path << " label " << k;
        EXPECT_TRUE(IsZoomRange(slot.LabelMaxRange[k])) << path << " label " << k;
        EXPECT_LE(std::fabs(slot.LabelLat[k]), 90) << path << " label " << k;
      }
    }
  }
  EXPECT_GT(checked.size(), 100u);
}

// Colorado has no coast, so any water line on its maps is a lake or a river: the state map and
// the detailed maps around the demo area each carry some, besides their borders.
TEST_F(ShippedMapsTest, LandlockedMapsCarryInlandWater) {
  for (const char* name : {"MAPS\\CO.MAP", "MAPS\\39N107W.MAP", "MAPS\\39N102W.MAP"}) {
    MapSlot slot;
    ASSERT_EQ(map::ParseMapFile(Lines(name), slot, 4.0f / 7.0f), "LineFormat") << name;
    int water = 0, borders = 0;
    for (int p = 1; p < slot.PointCount; ++p) {
      if (slot.X[p] != 0) continue;
      water += slot.Y[p] == 3;
      borders += slot.Y[p] == 6;
    }
    EXPECT_GT(water, 0) << name;
    EXPECT_GT(borders, 0) << name;
  }
}

TEST_F(ShippedMapsTest, TheDefaultListOpensOnNorthAmerica) {
  G.map.UseListDefaultView = true;
  map::ParseMapList(Lines("MAPLISTS\\MAPLIST.KEL"), G.map);
  G.set.CenterLat = G.map.MapListDefaultLat;
  G.set.CenterLon = G.map.MapListDefaultLon;
  G.set.ViewRange = G.map.MapListDefaultRange;
  ChooseMap();
  EXPECT_EQ(G.map.MapListEntries[G.map.BestMap].Name.Trimmed(), "NAMERICA.MAP");

  G.set.CenterLat = 38.9f;  // Washington at range 16: the map of the District
  G.set.CenterLon = 77.03f;
  G.set.ViewRange = 16;
  ChooseMap();
  EXPECT_EQ(G.map.MapListEntries[G.map.BestMap].Name.Trimmed(), "DC.MAP");
}

TEST_F(ShippedMapsTest, SymbolNamesFile) {
  const std::vector<std::string> lines = Lines("SYSTEM\\SYMBOLS.145");
  ASSERT_GE(lines.size(), 100u);
  EXPECT_LE(lines.size(), 145u);
  std::set<std::string> symbols;
  for (const std::string& line : lines) {
    EXPECT_TRUE(line[0] == '/' || line[0] == '\\') << line;
    EXPECT_GT(line.size(), 3u) << line;
    EXPECT_GT(text::CharAt(line, 2), 32) << line;
    EXPECT_GE(text::CharAt(line, 3), 'A') << line << ": the name starts with a capital letter";
    EXPECT_LE(text::CharAt(line, 3), 'Z') << line;
    EXPECT_TRUE(symbols.insert(line.substr(0, 2)).second) << line;
  }
}

}  // namespace
