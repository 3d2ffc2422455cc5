// The station commands of the list pages and the Find command (see list_commands.h).
#include "pages/list_commands.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/display_mode.h"
#include "core/state.h"
#include "decode/decode_state.h"
#include "decode/held_rows.h"
#include "decode/positions.h"
#include "decode/station_filter.h"
#include "decode/station_table.h"
#include "decode/status_lines.h"
#include "map/hooking.h"
#include "map/redraw.h"
#include "map/view_state.h"
#include "messaging/message_commands.h"
#include "pages/lists.h"
#include "pages/page_state.h"
#include "pages/path_page.h"
#include "pages/station_page.h"
#include "pages/traffic.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/screen.h"
#include "serial/tnc_control.h"
#include "text/text.h"
#include "transmit/operator_commands.h"
#include "transmit/paths.h"
#include "ui/prompts.h"

namespace kelm {

namespace {

int StationTop() {
  return std::clamp(G.dec.StationTop, 0, MaxStationTop);
}
int StatusTop() {
  return std::clamp(G.dec.StatusTop, 0, MaxStatusEntry);
}

bool IsHome(const std::string& key) {
  return key == "H" || key == platform::ExtKey(platform::scan::Home);
}

// The entry on the list line under the list cursor, -1 when that line holds none (or holds the
// other kind of entry).
int EntryUnderCursor(bool status) {
  const int row = ListCursorRow();
  // RowsAreStatus must agree with the caller, because the same number in RowEntry would otherwise
  // index the wrong table.
  if (row < 0 || row >= int(G.pages.RowEntry.size()) || G.pages.RowsAreStatus != status) return -1;
  return G.pages.RowEntry[size_t(row)];
}

void CursorUpOneLine() {
  G.pages.ListCursorY -= G.scr.CellHeight;
}

// Limits the view range by the kind of station before the map is centred on it.
void LimitRangeForSymbol(char code) {
  // Most symbols end up within 8 to 64: a range of 256 becomes 64, but for code 'd' it becomes 512
  // and for 'q' it stays 256.
  float lo = 8, hi = 64;
  if (code == 'd') lo = 512, hi = 1024;
  if (code == 'q') lo = 128, hi = 512;
  G.set.ViewRange = std::clamp(G.set.ViewRange, lo, hi);
}

// Removes latest-status entry `k` (1..StatusTop); the later entries move up one.
void RemoveStatusEntry(int k) {
  auto& d = G.dec;
  const int top = StatusTop();
  if (k < 1 || k > top) return;
  d.StatusLines.Remove(size_t(k), size_t(top));
  d.StatusLines[size_t(top)] = "";
  d.StatusTop = top - 1;
  RowRemoved(RowTable::StatusLines, k);
  if (d.rx.FiledStatusEntry == k)
    d.rx.FiledStatusEntry = -1;
  else if (d.rx.FiledStatusEntry > k)
    d.rx.FiledStatusEntry -= 1;
  ReindexStatusLines();
}

// Shows the found line of a list page with the cursor on it, then that page's commands. The line
// is the row the page noted for the entry; a page that noted none counts from its top index.
void OpenFoundLine(int index, int top) {
  int line = index - top + 5;
  const auto& rows = G.pages.RowEntry;
  for (size_t row = 0; row < rows.size(); ++row)
    if (rows[row] == index) {
      line = int(row) - 1;
      break;
    }
  if (line < 4 || line > G.scr.ScreenRows - 2) line = 4;
  SetListCursorLine(line);
}

void NotFound(const std::string& what) {
  std::string notice = "X";
  float unused = 0;
  AskLine(notice, unused, "STATION " + what + " NOT FOUND!");
  if (!G.set.BeepsOff) platform::Tone(800, 3);  // the bell
}

void FindGridSquare(const std::string& square) {
  const std::string pos = parseGdSq(square, 0);
  if (pos.empty()) {
    NotFound(square);
    return;
  }
  const RowPosition p = RowLatLon(std::string(18, ' ') + pos);
  G.set.CenterLat = p.lat;
  G.set.CenterLon = p.lon;
  if (G.set.ViewRange < 128) G.set.ViewRange = 64;
  if (G.set.ViewRange > 512) G.set.ViewRange = 512;
  RedrawMap();
  // The locator of the map cursor, which the redraw put on the new centre.
  platform::Screen().PrintAt(4, 2, "GS " + MaidenheadLocator(G.view.CursorLat, G.view.CursorLon));
}

}  // namespace

void PositionCommands() {
  const int entry = EntryUnderCursor(false);
  if (entry < 0 || entry > StationTop()) return;
  G.dec.CurStation = entry;
  ShowStationInfo(entry);
  // The station goes on receiving while the menu is open: the row follows its station.
  const HeldRow held(RowTable::Stations, entry);
  std::string key;
  AskKey(key, "CMDS:  Alarm, Delete, Edit, HOME, Move, Purge, Radar, Special, Track, UPlink");
  ShowPromptLine("");
  const int i = held.Index();
  if (i < 0) return;  // the station itself made room for a newer one
  StationRow& row = G.dec.StationLine[size_t(i)];
  if (key == "A" || key == "R" || key == "S" || key == "T") {
    row.Set(ColMark, row.At(ColMark) == key[0] ? ' ' : key[0]);
    G.dec.AlarmStation = -1;
    RedrawPositionsPageInPlace();
  } else if (key == "D") {
    if (i == 0) return;
    DeleteStation(i);
    RedrawPositionsPageInPlace();
    CursorUpOneLine();
  } else if (key == "E") {
    std::string position(row.Mid(ColPosition, 18));
    if (!AskPositionText(position) || held.Index() < 0) return;
    const RowPosition p = RowLatLon(std::string(18, ' ') + position);
    G.view.CursorLat = p.lat;
    G.view.CursorLon = p.lon;
    G.dec.HookedIndex = held.Index();
    MoveHookedStation();
  } else if (IsHome(key)) {
    LimitRangeForSymbol(row.At(ColSymbol));
    G.keys.LastCommandKey = " ";
    ShowHookedStation(i);
  } else if (key == "M") {
    RedrawMap();
    G.dec.CurStation = i;
    G.dec.HookedIndex = i;
  } else if (key == "P") {
    std::string sure;
    AskKey(sure, "Are you Sure (Y)");
    if (sure != "Y") return;
    G.pages.PosListTop = 0;
    G.pages.HeardListTop = 0;
    for (int n = 0, last = held.Index(); n < last; ++n) RemoveStation(1);
    RedrawPositionsPageInPlace();
    SetListCursorLine(5);
  } else if (key == "U") {
    ToggleUplink(i);
    RedrawPositionsPageInPlace();
  }
}

void StatusListCommands() {
  const int entry = EntryUnderCursor(true);
  if (entry < 0 || entry > StatusTop()) return;
  const std::string call(G.dec.StatusLines[size_t(entry)].Mid(1, 9));
  const int station = FindStation(call);
  if (station >= 0) ShowStationInfo(station);
  // The line and the station follow their entries while the menu is open (see held_rows.h).
  const HeldRow heldLine(RowTable::StatusLines, entry), heldStation(RowTable::Stations, station);
  std::string key;
  AskKey(key, "L-LIST HOOKED COMMANDS:  All packets, Create posit, Delete, HOMEmap, Send");
  ShowPromptLine("");
  const int k = heldLine.Index(), st = heldStation.Index();
  if (k < 0) return;
  if (key == "S") {
    if (st < 0) return;
    G.dec.HookedIndex = st;
    ComposeMessage("H");
  } else if (key == "D") {
    if (k == 0) return;
    RemoveStatusEntry(k);
    RedrawStatusPageInPlace();
    CursorUpOneLine();
  } else if (IsHome(key) || (key == "C" && st >= 0)) {
    if (st < 0) return;
    G.keys.LastCommandKey = " ";
    ShowHookedStation(st);
  } else if (key == "A") {
    G.pages.ChronoListTop = 0;
    ShowChronoPage(true, call);
  } else if (key == "C") {
    AddStation(call);
    RedrawMap();
    G.dec.HookedIndex = G.dec.CurStation;
  }
}

void FindCommand() {
  std::string answer;
  float unused = 0;
  if (!AskLine(answer, unused, "Enter CALLSIGN or [GridSquare if other than [" + G.pages.FindText + "]"))
    return;  // Esc: no search
  if (!answer.empty()) G.pages.FindText = answer;
  G.keys.LastCommandKey = "G";
  const std::string text = text::UCase(G.pages.FindText);
  if (text.empty()) return;
  if (text[0] == '[') {
    FindGridSquare(text);
    return;
  }
  const int n = int(text.size());
  const auto& d = G.dec;
  int sk = -1, st = -1;
  for (int i = 1; i <= StatusTop(); ++i)
    if (text::UCase(d.StatusLines[size_t(i)].Mid(1, n)) == text) sk = i;
  for (int i = 1; i <= StationTop(); ++i)
    if (text::UCase(d.StationLine[size_t(i)].Mid(1, n)) == text) st = i;
  if (st < 0 && sk < 0) {
    NotFound(text);
    return;
  }
  if (OnMapPage()) {
    if (st >= 0) {
      ShowHookedStation(st);
    } else {
      const StationRow& none = d.StatusLines[size_t(sk)];
      platform::Screen().PrintAt(G.scr.ScreenRows - 3, 1,
                                 " CALL:  " + std::string(none.Mid(1, 9)) + text::Space(24));
      platform::Screen().PrintAt(G.scr.ScreenRows - 2, 1, text::Pad(" " + std::string(none.Mid(18)), 80));
    }
    return;
  }
  const int size = PageSize();
  // The call is found on the list page shown, in the order it shows: the traffic page shows the
  // station's traffic, the JUST page starts at it, the station page shows its page; a sorted
  // positions list pages to where the station stands in it.
  if (st >= 0 && OnStationPage()) {
    OpenStationPage(st);
    return;
  }
  if (DisplayModeIs("ALL")) {
    G.pages.ChronoListTop = 0;
    ShowChronoPage(true, st >= 0 ? d.StationLine[size_t(st)].Mid(1, 9) : d.StatusLines[size_t(sk)].Mid(1, 9));
    return;
  }
  if (st >= 0 && DisplayModeStartsWith("POS-J")) {
    const StationRow& line = d.StationLine[size_t(st)];
    if (MatchDisplayFilter(st, std::string{line.At(ColTable), line.At(ColSymbol)}, G.view.DisplayKey)) {
      G.pages.JustListTop = st;
      ShowJustPage(G.view.DisplayKey, "O");
      OpenFoundLine(st, st);
      return;
    }
  }
  if (st >= 0 && (DisplayModeStartsWith("PO") || sk < 0)) {
    G.dec.CurStation = st;
    int top = st / size * size;
    if (DisplayModeStartsWith("POH")) {
      G.pages.HeardListTop = top;
      ShowHeardPage();
    } else if (DisplayModeStartsWith("POD")) {
      G.pages.PosListTop = top;
      ShowPathPage();
    } else {
      const std::vector<int> order = PositionsOrder();
      const int at = int(std::find(order.begin(), order.end(), st) - order.begin());
      top = at / size * size;
      G.pages.PosListTop = top;
      ShowPositionsPage("");
    }
    OpenFoundLine(st, top);
    PositionCommands();
  } else {
    const int top = sk / size * size;
    G.pages.StatusListTop = top;
    ShowStatusPage();
    OpenFoundLine(sk, top);
    StatusListCommands();
  }
}

}  // namespace kelm
