// The display filter, its banner and hooking (see display_filter.h).
#include "pages/display_filter.h"

#include <cmath>
#include <string>

#include "core/state.h"
#include "decode/positions.h"
#include "decode/station_table.h"
#include "map/redraw.h"
#include "map/view.h"
#include "pages/lists.h"
#include "platform/platform.h"
#include "text/text.h"
#include "transmit/beacon_timing.h"
#include "transmit/operator_commands.h"
#include "ui/prompts.h"

namespace kelm {

namespace {

bool In(char c, std::string_view set) {
  return c != '\0' && set.find(c) != std::string_view::npos;
}

// The table character picks the set: '/' has its own, and any other character, overlays included,
// uses the second. So code 'I' passes with table '\' but fails with '/'.
bool Digipeater(char t, char c) {
  return t == '/' ? In(c, "#&") : In(c, "#&I_W");
}
bool Weather(char t, char c) {
  return t == '/' ? In(c, "_W") : In(c, "(*:<@BDEFGHIJTW_egptw{");
}
bool Mobile(char t, char c) {
  return t == '/' ? In(c, "'<=>0COPRSUXY[^abefgjkpsuv") : In(c, "0>AS^nsuv");
}

// Null for an index outside the table, so the filters that read the row fail for it instead of
// indexing past the end.
const StationRow* RowOf(int index) {
  if (index < 0 || index >= StationRowCount) return nullptr;
  return &G.dec.StationLine[size_t(index)];
}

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

bool MatchDisplayFilter(int index, std::string_view symbol, std::string_view key) {
  // A missing character becomes a blank, which is in none of the code sets, so a short symbol
  // fails the group filters.
  const char t = symbol.size() > 0 ? symbol[0] : ' ';
  const char c = symbol.size() > 1 ? symbol[1] : ' ';
  if (key.empty() || key == "DoT") return true;
  if (key == "DoD") return Digipeater(t, c);
  if (key == "DoW") return Weather(t, c);
  if (key == "DoM") return Mobile(t, c);
  if (key == "DoN") return Mobile(t, c) || Weather(t, c);
  // Only "spcl" and "obj" look at the stored row; the other keys decide on the symbol alone,
  // whatever the index.
  const StationRow* row = RowOf(index);
  if (key == "spcl") return row && In(row->At(ColMark), "TASR");
  if (key == "obj") return row && In(row->At(ColKind), "+*");
  if (key.size() == 2) return symbol.substr(0, 2) == key;
  return false;
}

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
  if (key.size() == 2 && !G.rt.ScreenDozing)
    for (int k = 0; k < 2; ++k)
      if (static_cast<unsigned char>(key[size_t(k)]) >= 32)
        platform::Screen().PrintAt(1, 12 + 17 + k, std::string(1, key[size_t(k)]));
}

int NearestStation() {
  const float clat = G.view.CursorLat, clon = G.view.CursorLon;
  // The measure is the plain sum of the latitude and longitude differences in degrees: cursor 40,
  // -75 and station 41, -77 give 1 + 2 = 3. A NaN position fails the comparison and is passed
  // over.
  float best = 360;
  int found = -1;
  // Counting down with a strict comparison is what leaves a tie with the higher index.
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
  // Releasing clears only the hook; the station still becomes the current one and is shown.
  G.rt.HookedIndex = i == G.rt.HookedIndex ? -1 : i;
  G.dec.CurStation = i;
  ShowStationInfo(i);
}

// Unlike HookCommand this never releases, so repeated calls with the same nearest station keep it
// hooked.
void HookNearestStation() {
  const int i = NearestStation();
  if (i < 0) return;
  G.rt.HookedIndex = i;
  ShowStationInfo(i);
}

void StepHookedStation(int direction) {
  const int top = Top();
  const int count = top + 1;
  int i = G.rt.HookedIndex;
  // Without a valid hook the start lies just outside the table, so the first step lands on 0 going
  // forward or on the top row going back.
  if (i < 0 || i > top) i = direction > 0 ? -1 : count;
  int reached = -1;
  for (int n = 0; n < count; ++n) {
    // The remainder of a negative number is negative in C++, hence the added count: from 0 back in
    // a table of 5, -1 + 5 gives 4.
    i = ((i + direction) % count + count) % count;
    if (reached < 0) reached = i;  // the one reached when every station is off the screen
    if (OnScreen(i)) {
      reached = i;
      break;
    }
  }
  if (reached < 0) return;
  G.rt.HookedIndex = reached;
  G.dec.CurStation = reached;
  ShowStationInfo(reached);
  if (!OnScreen(reached))
    ShowPromptLine(" NOTE:  STATION IS OFF SCREEN.   HIT HOME KEY TO RE-CENTER and RE-DRAW MAP     ");
}

void ShowHookedStation(int index) {
  if (index < 0 || index > Top()) return;
  G.dec.CurStation = index;
  G.rt.HookedIndex = index;
  ShowStationInfo(index);
  if (G.rt.LastCommandKey == "G") return;
  // The centre is the map cursor as it stands after ShowStationInfo, not a position read from the
  // row here.
  G.set.CenterLat = G.view.CursorLat;
  G.set.CenterLon = G.view.CursorLon;
  RedrawMap();
}


}  // namespace kelm
