// Hooking a station, its read-out and the display filter's banner (see hooking.h).
#include "map/hooking.h"

#include <cmath>
#include <string>

#include "core/display_mode.h"
#include "core/state.h"
#include "decode/decode_state.h"
#include "decode/positions.h"
#include "decode/station_table.h"
#include "map/range_rings.h"
#include "map/redraw.h"
#include "map/view.h"
#include "map/view_state.h"
#include "platform/platform.h"
#include "platform/screen.h"
#include "text/text.h"
#include "ui/prompts.h"

namespace kelm {

namespace {

int Top() {
  return std::min(std::max(G.dec.StationTop, 0), MaxStationTop);
}

// True when station `index` has a position that falls on the screen of the last redraw.
bool OnScreen(int index) {
  const RowPosition p = RowLatLon(G.dec.StationLine[size_t(index)].View());
  float x = Xval(p.lon), y = Yval(p.lat);
  if (G.view.PerspectiveOn) Perspective(x, y);
  int row = 0, col = 0;
  return CellOf(x, y, row, col);
}

}  // namespace

void ShowFilterBanner(std::string_view key) {
  std::string what;
  if (key == "DoD")
    what = "Digis & Gates";
  else if (key == "DoM")
    what = "Mobiles";
  else if (key == "DoW")
    what = "WEATHER";
  else if (key == "DoN")
    what = "Mobiles and WX";
  else if (key == "spcl")
    what = "SPECIAL SYMBOLS";
  else if (key.size() == 2)
    what = "    Symbols";
  else
    return;
  ShowMessage("Displaying ONLY " + what);
  // The symbol itself stands in the blanks before "Symbols" (only printable characters).
  if (key.size() == 2 && !G.scr.ScreenDozing)
    for (int k = 0; k < 2; ++k)
      if (static_cast<unsigned char>(key[size_t(k)]) >= 32)
        platform::Screen().PrintAt(1, 12 + 17 + k, std::string(1, key[size_t(k)]));
}

int NearestStation() {
  const float clat = G.view.CursorLat, clon = G.view.CursorLon;
  float best = 360;
  int found = -1;
  for (int i = Top(); i >= 0; --i) {
    const RowPosition p = RowLatLon(G.dec.StationLine[size_t(i)].View());
    const float d = std::fabs(p.lat - clat) + std::fabs(p.lon - clon);
    if (d < best) {
      best = d;
      found = i;
    }
  }
  return found;
}

void HookCommand() {
  const int i = NearestStation();
  if (i < 0) return;
  G.dec.HookedIndex = i == G.dec.HookedIndex ? -1 : i;
  G.dec.CurStation = i;
  ShowStationInfo(i);
}

void HookNearestStation() {
  const int i = NearestStation();
  if (i < 0) return;
  G.dec.HookedIndex = i;
  ShowStationInfo(i);
}

void StepHookedStation(int direction) {
  const int top = Top();
  const int count = top + 1;
  int i = G.dec.HookedIndex;
  if (i < 0 || i > top) i = direction > 0 ? -1 : count;
  int reached = -1;
  for (int n = 0; n < count; ++n) {
    i = ((i + direction) % count + count) % count;
    if (reached < 0) reached = i;  // the one reached when every station is off the screen
    if (OnScreen(i)) {
      reached = i;
      break;
    }
  }
  if (reached < 0) return;
  G.dec.HookedIndex = reached;
  G.dec.CurStation = reached;
  ShowStationInfo(reached);
  if (!OnScreen(reached))
    ShowPromptLine(" NOTE:  STATION IS OFF SCREEN.   HIT HOME KEY TO RE-CENTER and RE-DRAW MAP     ");
}

void ShowHookedStation(int index) {
  if (index < 0 || index > Top()) return;
  G.dec.CurStation = index;
  G.dec.HookedIndex = index;
  ShowStationInfo(index);
  if (G.keys.LastCommandKey == "G") return;
  G.set.CenterLat = G.view.CursorLat;
  G.set.CenterLon = G.view.CursorLon;
  RedrawMap();
}


namespace {
// The read-out's position line: the report from the row's mark column on.
std::string StationInfoLine(const StationRow& row) { return " Pos:" + text::Pad(row.Mid(ColMark), 75); }
}  // namespace

void RefreshStationInfo(int index) {
  if (index < 0 || index > Top()) return;
  const StationRow& row = G.dec.StationLine[size_t(index)];
  auto& scr = platform::Screen();
  const int r = G.scr.ScreenRows;
  // The read-out names the station by its call (one row each in the table) above the line.
  const std::string head = scr.Read(r - 3, 1, 8);
  if ((head != " Hooked " && head != " Cursr@ ") || scr.Read(r - 3, 9, 9) != row.Mid(1, 9) ||
      scr.Read(r - 2, 1, 5) != " Pos:")
    return;
  scr.PrintAt(r - 2, 1, StationInfoLine(row));
}

void ShowStationInfo(int index) {
  if (index < 0 || index > Top()) return;
  const StationRow& row = G.dec.StationLine[size_t(index)];
  const RowPosition p = RowLatLon(row.View());
  const bool noPosition = row.Mid(ColPosition, 18) == NoPosition || (p.lat == 0 && p.lon == 0);
  G.view.CursorLat = noPosition ? G.set.CenterLat : p.lat;
  G.view.CursorLon = noPosition ? G.set.CenterLon : p.lon;
  const bool onMap = OnMapPage();
  if (onMap) ShowCursor();
  const bool hooked = index == G.dec.HookedIndex;
  platform::Screen().PrintAt(
      G.scr.ScreenRows - 3, 1,
      std::string(hooked ? " Hooked " : " Cursr@ ") + std::string(row.Mid(1, 9)) + text::Space(36));
  platform::Screen().PrintAt(G.scr.ScreenRows - 2, 1, StationInfoLine(row));
  // The hooked station's menu goes on the prompt line, which is free while a station is hooked
  // (no packet is echoed there then): in the message field its 61 characters ran into the clock
  // at column 61 and were cut. A released hook gives the prompt line its menu line back.
  ShowMessage("");
  if (hooked)
    ShowPromptLine(" HOOKED:  All-bcns, Cancel, Del, Move: (Move cursr, hit INS)");
  else if (onMap)
    ShowMenuLine(false);
  if (onMap) RangeBearing(0);
}

}  // namespace kelm
