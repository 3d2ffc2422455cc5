// Fuzz target for the configuration file reader: any bytes load without harm, the loaded view and
// own position go through the map's projection, cursor and status line as the first redraw takes
// them (a centre or range out of bounds is undefined behaviour there), and the file the station
// then saves reads back to the very same file (saving what was loaded is a fixed point).
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/state.h"
#include "decode/own_station.h"
#include "decode/positions.h"
#include "files/config.h"
#include "map/view.h"
#include "map/view_state.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/virtual_backend.h"

namespace {

std::string gConfigPath;  // the configuration file in the fuzzer's station directory

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

void FreshStation() {
  kelm::ResetStation();
  kelm::OwnStationLine() = kelm::StationRow();
  kelm::OwnStatusLine() = "";
  if (auto* vb = kelm::platform::Virtual()) vb->tones.clear();
}

// The loaded values as the map code takes them: the home view, the cursor at the centre and moved,
// the own station's position projected to a cell, a zoom, the map status line.
void ReachTheMap() {
  auto& v = kelm::G.view;
  v.MapScale = 640.0f / (2 * kelm::G.set.ViewRange);  // as a redraw at this range sets it
  v.LonAspect = 1;
  v.VScale = 1;
  kelm::CursorToCenter();
  kelm::MoveMapCursor(8, -8);
  const kelm::RowPosition own = kelm::RowLatLon(kelm::OwnStationLine().View());
  int row = 0, col = 0;
  kelm::CellOf(kelm::Xval(own.lon), kelm::Yval(own.lat), row, col);
  float lat = 0, lon = 0;
  kelm::ScreenToGeo(100, 100, lat, lon);
  kelm::RegionHint(lat, lon);
  kelm::Zoom(std::string("\0I", 2));
  kelm::ClampRange();
  kelm::ShowMapStatusLine();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  auto vb = std::make_unique<kelm::platform::VirtualBackend>(1798797600.0, 0);
  vb->tonesTakeTime = false;
  kelm::platform::InstallPlatform(std::move(vb));
  char dir[] = "/tmp/kelm-config-fuzz-XXXXXX";
  if (!mkdtemp(dir)) abort();
  kelm::platform::SetStationDir(dir);
  gConfigPath = std::string(dir) + "/CFIG821.KEL";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FreshStation();
  FILE* f = std::fopen(gConfigPath.c_str(), "wb");
  if (!f) abort();
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  kelm::LoadConfig();
  ReachTheMap();
  const std::string once = kelm::ConfigFileText();
  if (SplitLines(once).size() != 58) abort();

  FreshStation();
  kelm::ApplyConfigLines(SplitLines(once));
  if (kelm::ConfigFileText() != once) abort();
  return 0;
}
