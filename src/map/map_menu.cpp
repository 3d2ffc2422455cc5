// The map menu's displays (see map_menu.h). Everything is printed through the map's label printer
// or the station plot, so the map page's placement rules hold for it too.
#include "map/map_menu.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/errors.h"
#include "core/state.h"
#include "decode/decode_state.h"
#include "decode/line_clock.h"
#include "decode/station_table.h"
#include "map/map_files.h"
#include "map/map_lines.h"
#include "map/map_state.h"
#include "map/map_text.h"
#include "map/redraw.h"
#include "map/symbols.h"
#include "map/view.h"
#include "map/view_state.h"
#include "platform/files.h"
#include "platform/screen.h"
#include "text/text.h"
#include "ui/prompts.h"

namespace kelm {

namespace {

constexpr const char* DxCallsFile = "SYSTEM\\DXCALLS.DAT";
constexpr const char* MileMarkFile = "SYSTEM\\MILEMARK.DAT";

int CInt(float v) {
  return int(std::nearbyint(v));
}

// Items of a comma-separated file as a sequential reader takes them: a field ends at a comma or a
// line end, a quoted field may hold commas, blanks around a field are dropped.
std::vector<std::string> Items(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& line : lines) {
    std::string item;
    bool quoted = false, any = false;
    for (char c : line) {
      if (c == '"') {
        quoted = !quoted;
        any = true;
      } else if (c == ',' && !quoted) {
        out.push_back(text::Trim(item));
        item.clear();
        any = false;
      } else {
        item += c;
        any = true;
      }
    }
    if (any || !item.empty()) out.push_back(text::Trim(item));
  }
  return out;
}

// Reads a file of the station directory through the error handler; false when it failed.
bool ReadData(std::string_view dosName, std::vector<std::string>& lines, bool operatorTyped = false) {
  G.diag.FileName = std::string(dosName);
  return Guarded([&] { return platform::ReadLines(dosName, lines, operatorTyped); });
}

// One overlay file choice: the key, the file name, the range above which names are hidden.
struct OverlayChoice {
  char key;
  const char* file;
  float namesUpTo;
};
constexpr OverlayChoice kOverlays[] = {
    {'A', "ATV", 256},      {'D', "DIGIS", 256},  {'F', "FREQS", 1024}, {'G', "GATES", 512},
    {'N', "NWSPOSNS", 128}, {'R', "RSHACKS", 128}, {'S', "STORES", 128}, {'W', "WRECKS", 128},
    {'Z', "ZIPS", 128},
};

}  // namespace

void MapBrdrs(float lon, float lat, float range, std::string_view name, bool /*highlighted*/) {
  const ViewState& v = G.view;
  float& ref = G.view.ReferenceRange;
  if (G.map.BordersMode) ref = std::min(std::max(ref, 0.5f), G.set.ViewRange);
  float x = Xval(lon), y = Yval(lat);
  if (v.PerspectiveOn) Perspective(x, y);
  const float halfWidth = range * v.MapScale / 60 * 1.8f, halfHeight = range * v.MapScale / 60 * v.VScale;
  if (range > ref && range > G.set.ViewRange / 4) dolabels(x + halfWidth, y + halfHeight, text::RTrim(name), 0, 14);
  G.diag.LastOperation = "finished MapBrdrs";
}

void ShowBordersMessage() {
  if (!G.map.BordersMode) return;
  const int rows = G.scr.ScreenRows;
  platform::Screen().PrintAt(rows - 1, 1,
                             " Showing BORDERS of all MAPS in MAPLIST." + G.set.MapListExt +
                                 " file with ranges of about" +
                                 text::NumText(std::floor(G.view.ReferenceRange)) + "mi.");
  platform::Screen().PrintAt(rows, 1,
                             " Use SPACE BAR to cancel, ']' to see smaller maps and '[' to see larger maps.");
}

void ShowFirstRunHints() {
  const int rows = G.scr.ScreenRows;
  PrintClearOfDots(3, 52, "Move cursor to your QTH with");
  PrintClearOfDots(4, 52, "(shft)arrows, NumLok off and");
  PrintClearOfDots(5, 52, "(ctrl)PgDn. Then press I M P");
  PrintClearOfDots(rows - 6, 65, "Use F1 for HELP");
  if (G.map.MapListIsDefault) {
    PrintClearOfDots(rows - 5, 3, "Using MAPLIST." + G.set.MapListExt);
    PrintClearOfDots(rows - 4, 3, "use MCC to change");
  }
}

void RunRequestedPlot() {
  // The DF and power-height-gain circles are lines only; the text screen shows nothing of them.
  G.map.PlotRequest = 0;
}

void LoadOverlay() {
  std::string key;
  AskKey(key, "OVERLAYS:  ATV, Digis, Freqs, Gates, NWS, Other, RShcks, Stores, Wrecks, Zips");
  if (key.size() != 1) return;
  std::string name;
  float namesUpTo = 128;
  bool typed = false;
  for (const OverlayChoice& c : kOverlays)
    if (c.key == key[0]) {
      name = c.file;
      namesUpTo = c.namesUpTo;
    }
  if (key == "O") {
    ClearScreen();
    int row = 1;
    for (const std::string& f : platform::ListFiles("POS\\*.*")) {
      if (row > G.scr.ScreenRows - 3) break;
      platform::Screen().PrintAt(row++, 2, f);
    }
    std::string answer, prompt = "Enter Other filename [" + G.map.LastOverlayName + "]";
    float unused = 0;
    if (!AskLine(answer, unused, prompt)) {  // Esc: no overlay; the map the listing covered is back
      RedrawMap();
      return;
    }
    if (!answer.empty()) G.map.LastOverlayName = text::Trim(prompt);  // as typed, not upper-cased
    name = G.map.LastOverlayName;
    typed = true;
    // The listing covered the map; the overlay is drawn over the map again.
    if (!name.empty()) RedrawMap();
  }
  if (name.empty()) return;

  const std::string path = map::NormalizeMapPath(name, "POS", "POS");
  std::vector<std::string> lines;
  if (!ReadData(path, lines, typed)) return;
  std::string how;
  AskKey(how, "[A] Add to p-list or Onetime-Overlay [O]");
  const bool add = how == "A";
  ViewState& v = G.view;
  const bool callsWere = v.ShowCalls;
  if (G.set.ViewRange > namesUpTo) v.ShowCalls = false;

  auto& d = G.dec;
  ReadLineClock();
  bool added = false;
  for (const std::string& line : lines) {
    if (text::StartsWith(line, "*")) {
      ShowPromptLine(line);
      std::string any;
      WaitKey(any);
      ShowPromptLine("");
      continue;
    }
    const int bang = text::InStr(line, "!");
    if (bang == 0) continue;
    const int index = std::min(d.StationTop + 1, StationRowCount - 1);
    StationRow& row = d.StationLine[size_t(index)];
    row = text::Left(text::Left(line, bang - 1) + text::Space(10), 10) + "*" + std::string(ZuluStamp()) +
          text::Mid(line, bang + 1);
    bool plotted = false;
    DrwUnit(true, index, "", plotted);
    if (add && d.StationTop + 1 < MaxStations) {
      d.StationTop = index;
      added = true;
    }
  }
  if (added) ReindexStations();
  v.ShowCalls = callsWere;
}

void ShowDxCalls() {
  G.diag.LastOperation = "In DXall";
  std::vector<std::string> lines;
  if (!ReadData(DxCallsFile, lines)) return;
  const std::vector<std::string> items = Items(lines);
  const float h = G.scr.CellHeight, w = G.scr.CellWidth;
  // (x from 8 to 616 and y up to 349 x 4/7 on the screen of 80 x 25)
  const float right = w * float(G.scr.ScreenCols - 3), bottom = 349.0f / 350 * h * float(G.scr.ScreenRows);
  for (size_t i = 0; i + 2 < items.size(); i += 3) {
    const std::string& name = items[i];
    if (name == "END") break;
    const float lat = float(text::Val(items[i + 1])), lon = float(text::Val(items[i + 2]));
    const float x = Xval(lon), y = Yval(lat);
    if (y > h && y < bottom && x > w && x < right)
      PutMapName(CInt(y / h), CInt(x / w + 3), text::Left(text::RTrim(name), CInt((right - x) / w)), CInt(y / h),
                 CInt(x / w));
  }
}

float MileCoordinate(float mile, float m1, float m2, float c1, float c2) {
  if (m2 == m1) return c2;
  return c2 - (m2 - mile) * (c2 - c1) / (m2 - m1);
}

void MileMarkers() {
  std::string road, answer;
  float mile = 0;
  if (!AskLine(road, mile, "Interstate") || !AskLine(answer, mile, "MileMarker")) return;
  std::vector<std::string> lines;
  if (!ReadData(MileMarkFile, lines)) return;
  const std::vector<std::string> items = Items(lines);
  for (size_t i = 0; i + 5 < items.size(); i += 6) {
    if (items[i] == "END") break;
    if (text::UCase(items[i]) != road) continue;
    const float m1 = float(text::Val(items[i + 2])), m2 = float(text::Val(items[i + 3]));
    if (!(m1 < mile)) continue;
    const float c =
        MileCoordinate(mile, m1, m2, float(text::Val(items[i + 4])), float(text::Val(items[i + 5])));
    map::LinePen pen(platform::Screen(), 2, G.scr.ScreenRows - 3, G.scr.CellHeight);
    if (text::UCase(items[i + 1]) == "NS") {
      const float y = Yval(c);
      pen.MoveTo(0, y, true);
      pen.LineTo(G.scr.CellWidth * float(G.scr.ScreenCols), y);
    } else {
      const float x = Xval(c);
      pen.MoveTo(x, 0, true);
      pen.LineTo(x, float(G.scr.ScreenRows) * G.scr.CellHeight);
    }
    RefreshMapTextDots();
    return;
  }
}

std::string GridLocator(float lat, float lonWest) {
  const double lon = -double(lonWest) + 180, la = double(lat) + 90;
  if (!(lon >= 0 && lon < 360 && la >= 0 && la < 180)) return "";
  std::string s(6, ' ');
  s[0] = char('A' + int(lon / 20));
  s[1] = char('A' + int(la / 10));
  s[2] = char('0' + int(std::fmod(lon, 20) / 2));
  s[3] = char('0' + int(std::fmod(la, 10)));
  s[4] = char('a' + int(std::fmod(lon, 2) * 12));
  s[5] = char('a' + int(std::fmod(la, 1) * 24));
  return s;
}

void GridSquareOverlay() {
  // Squares are 2 degrees of longitude by 1 of latitude; each is named at its south-east corner.
  const float range = G.set.ViewRange;
  const float spanLat = range / 50 + 1, spanLon = range / (40 * std::max(G.view.CosCenterLat, 0.05f)) + 2;
  const float lat0 = std::floor(G.set.CenterLat - spanLat), lat1 = G.set.CenterLat + spanLat;
  // West longitudes: the square's east edge is at an even degree of east longitude.
  const float east0 = std::floor((-G.set.CenterLon - spanLon) / 2) * 2, east1 = -G.set.CenterLon + spanLon;
  for (float la = lat0; la <= lat1; la += 1)
    for (float e = east0; e <= east1; e += 2) {
      const std::string loc = GridLocator(la + 0.5f, -(e + 1));
      if (!loc.empty()) dolabels(Xval(-(e + 2)), Yval(la), text::Left(loc, 4), 0, 5);
    }
}

}  // namespace kelm
