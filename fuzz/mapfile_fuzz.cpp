// Fuzz target for the map files: arbitrary bytes as a map list and as a map file, through the
// parsers and (for one selector value) through the real loaders reading a station directory in
// the temporary directory, with the station's error handler and prompts, and on through the map
// redraw (line pass with its dots, place names, legend, cursor), flat and tilted.
// The first byte picks the route; the rest is the file. Checks that every count stays within its
// table and every number read is finite.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/state.h"
#include "map/map_files.h"
#include "map/map_state.h"
#include "map/redraw.h"
#include "map/view_state.h"
#include "platform/files.h"
#include "platform/screen.h"
#include "platform/virtual_backend.h"
#include "ui/prompts.h"

using namespace kelm;

namespace {

// The file's lines as the file layer splits them (CR LF, LF or CR; a final ^Z dropped).
std::vector<std::string> SplitLines(const uint8_t* data, size_t size) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < size; ++i) {
    const char c = static_cast<char>(data[i]);
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      if (c == '\r' && i + 1 < size && data[i + 1] == '\n') ++i;
    } else if (c == 0x1A && i + 1 == size) {
      break;
    } else {
      line.push_back(c);
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

void Check(bool ok) {
  if (!ok) std::abort();
}

void CheckSlot(const MapSlot& s) {
  Check(s.PointCount >= 0 && s.PointCount <= MaxMapPoints);
  Check(s.LabelCount >= 0 && s.LabelCount <= MaxRangedLabels);
  Check(std::isfinite(s.CenterLat) && std::isfinite(s.CenterLon) && s.UnitsPerDegree > 0 &&
        std::isfinite(s.UnitsPerDegree));
  for (int k = 1; k <= s.LabelCount; ++k)
    Check(std::isfinite(s.LabelLat[k]) && std::isfinite(s.LabelLon[k]) && std::isfinite(s.LabelMaxRange[k]));
}

void CheckList(const MapState& m) {
  Check(m.MapListCount >= 0 && m.MapListCount <= MaxMaps);
  Check(std::isfinite(m.MapListDefaultLat) && std::isfinite(m.MapListDefaultLon));
  Check(m.MapListDefaultRange >= 1.0f / 32 && m.MapListDefaultRange <= 8192);
  for (int i = 1; i <= m.MapListCount; ++i) {
    const MapListEntry& e = m.MapListEntries[i];
    Check(std::isfinite(e.Lat) && std::isfinite(e.Lon) && std::isfinite(e.Range));
    Check(static_cast<unsigned char>(e.Name.At(1)) > ' ' && e.Name.At(1) != '*');
  }
}

// A station directory of this process for the file route, removed at exit (the text is never
// destroyed, so the exit handler can still read it).
const std::string& StationDir() {
  static const std::string* dir = [] {
    auto* d = new std::string(
        (std::filesystem::temp_directory_path() / ("kelm_mapfuzz_" + std::to_string(::getpid()))).string());
    std::filesystem::create_directories(*d + "/MAPLISTS");
    std::filesystem::create_directories(*d + "/MAPS");
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(StationDir(), ec);
    });
    return d;
  }();
  return *dir;
}

// The whole road through files: the bytes as the list and as every map it names.
void ThroughFiles(const uint8_t* data, size_t size) {
  ResetStation();
  platform::SetStationDir(StationDir());
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::ofstream(StationDir() + "/MAPLISTS/MAPLIST.FZ", std::ios::binary | std::ios::trunc) << bytes;
  std::ofstream(StationDir() + "/MAPS/FZ.MAP", std::ios::binary | std::ios::trunc) << bytes;
  G.set.MapListExt = "FZ";
  G.set.CenterLat = 40;
  G.map.UseListDefaultView = (size & 1) != 0;
  try {
    LoadMapList();
    G.map.MapListEntries[1].Name = "FZ.MAP";
    if (G.map.MapListCount == 0) G.map.MapListCount = 1;
    for (int pass = 0; pass < 3; ++pass) {
      ChooseMap();
      EnsureMapLoaded();
      Check(G.map.CurrentSlot >= 0 && G.map.CurrentSlot < MapSlotCount);
      Check(G.map.BestMap >= 1 && G.map.BestMap <= MaxMaps);
      G.map.BestMap = 1 + pass % 2;
      G.map.NextLoadSlot = 2;
    }
    // The redraw of the map last loaded, around its origin, at a range the input picks.
    const MapSlot& shown = G.map.Slots[size_t(G.map.CurrentSlot)];
    G.set.CenterLat = std::isfinite(shown.CenterLat) ? shown.CenterLat : 40;
    G.set.CenterLon = std::isfinite(shown.CenterLon) ? shown.CenterLon : 100;
    G.set.ViewRange = std::exp2(float(int(size % 19) - 5));
    G.view.ReferenceRange = G.set.ViewRange;
    G.map.BestMap = 1;
    for (bool tilt : {false, true}) {
      G.view.PerspectiveOn = tilt;
      RedrawMap();
      Check(G.set.ViewRange >= 1.0f / 32 && G.set.ViewRange <= 8192);
    }
  } catch (const QuitProgram&) {
  }
  CheckList(G.map);
  for (const MapSlot& s : G.map.Slots)
    if (!s.FileName.empty()) CheckSlot(s);
  if (platform::VirtualBackend* v = platform::Virtual()) v->tones.clear();  // the handler's Morse
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t route = data[0] % 4;
  ++data;
  --size;
  if (route == 3) {
    ThroughFiles(data, size);
    return 0;
  }
  static MapState m;
  const std::vector<std::string> lines = SplitLines(data, size);
  if (route == 0 || route == 2) {
    map::ParseMapList(lines, m);
    CheckList(m);
    for (int i = 0; i <= m.MapListCount; ++i) map::EntryCoversView(m.MapListEntries[i], 40, 100, 64, 0.7f);
    (void)map::NormalizeMapPath(m.MapListEntries[1].Name.Trimmed(), "MAPS", "MAP");
  }
  if (route == 1 || route == 2) {
    map::ParseMapFile(lines, m.Slots[0], 4.0f / 7.0f);
    CheckSlot(m.Slots[0]);
  }
  return 0;
}
