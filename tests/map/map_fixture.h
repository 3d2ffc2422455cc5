// Map test helpers: line-format map text, a one-map test list put into the station directory and
// loaded, and the view set as a redraw leaves it.
#pragma once

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/state.h"
#include "harness/harness.h"
#include "map/map_files.h"
#include "map/view_state.h"
#include "platform/screen.h"
#include "text/utf8.h"

namespace kelm::testing {

// The three characters of a line-format point (x east, y south of the origin, map units).
inline std::string Group(int x, int y) {
  return {char(27 + x / 16), char(27 + y / 8), char(27 + 8 * (x % 16) + y % 8)};
}
// One line-format record: the feature class, then its points.
inline std::string Line(int featureClass, const std::vector<std::pair<int, int>>& points) {
  std::string s = std::to_string(featureClass) + ",";
  for (const auto& [x, y] : points) s += Group(x, y);
  return s + "\r\n";
}

// Writes map `name` with `content` and a list "MAPLIST.TST" holding just it (for views around
// 40N 100W up to range 500), makes that list current and loads it.
inline void UseTestMap(Station& st, const std::string& name, const std::string& content) {
  st.WriteFile("MAPLISTS\\MAPLIST.TST",
               "40 test list\r\n100\r\n64\r\n0\r\n* BEGIN *\r\n" + name + ",40,100,500\r\n");
  st.WriteFile("MAPS\\" + name, content);
  G.set.MapListExt = "TST";
  LoadMapList();
}

// The view centre and range (and the reference range a zoom keeps).
inline void SetCentre(float lat, float lon, float range) {
  G.set.CenterLat = lat;
  G.set.CenterLon = lon;
  G.set.ViewRange = range;
  G.view.ReferenceRange = range;
}

// The view as a redraw leaves it: centre, range and the factors the line pass computes.
inline void SetView(float lat, float lon, float range) {
  SetCentre(lat, lon, range);
  G.view.CosCenterLat = std::cos(lat / 57.296f);
  G.view.MapScale = 10000 / range;
  G.view.LonAspect = 1.3714f * G.view.CosCenterLat;
}

// The screen as the terminal draws it, one line a row, trailing blanks removed.
inline std::string TerminalPicture() {
  const platform::ScreenModel& scr = platform::Screen();
  std::string out;
  for (int r = 1; r <= 25; ++r) {
    std::string line;
    size_t keep = 0;
    for (int c = 1; c <= 80; ++c) {
      const uint8_t ch = scr.Cell(r, c);
      const uint8_t dots = scr.Dots(r, c);
      if (ch == ' ' && dots != 0)
        line += text::Utf8Bytes(char32_t(0x2800 + dots));
      else
        line += text::Utf8Bytes(platform::PcCharToUnicode(ch));
      if (ch != ' ' || dots != 0) keep = line.size();
    }
    out += line.substr(0, keep) + "\n";
  }
  return out;
}

}  // namespace kelm::testing
