// The station list pages (see lists.h). Rows are printed as stored: the page columns are the
// station table's columns. Every page prints only between row 1 and the prompt line, never past
// column 80, and records which entry it put on each screen row so that Enter, Home and a changed
// station find their line.
#include "pages/lists.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>
#include <vector>

#include "core/display_mode.h"
#include "core/errors.h"
#include "core/state.h"
#include "core/time_stamps.h"
#include "decode/decode_state.h"
#include "decode/positions.h"
#include "decode/station_filter.h"
#include "decode/station_history.h"
#include "decode/station_table.h"
#include "decode/status_lines.h"
#include "map/range_rings.h"
#include "map/symbols.h"
#include "map/view.h"
#include "map/view_state.h"
#include "pages/list_paging.h"
#include "pages/list_refresh.h"
#include "pages/page_state.h"
#include "pages/path_page.h"
#include "pages/station_page.h"
#include "pages/traffic.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/screen.h"
#include "text/text.h"
#include "text/utf8.h"
#include "transmit/paths.h"
#include "ui/notices.h"
#include "ui/prompts.h"

namespace kelm {

namespace {

// Draws the positions, latest-status, heard and JUST pages and keeps the list cursor in step with
// them. A page drawer clears the screen, sets the display mode, prints the body from the list's
// stored top index and puts the cursor on the first line. While printing, the body records its
// entries in RowEntry and RowsAreStatus, which SelectListLine and PrintPositionsLine read later.
// Paging only moves a top index; PageWindow brings it back into range at the next drawing.
// Ordering swaps rows together with everything kept beside them, then rebuilds the indexes.
constexpr int FirstBodyRow = 6;   // the first list line's screen row
constexpr int FirstListLine = 5;  // its list-cursor line number (row = line + 1)

PageState& P() {
  return G.pages;
}
float CellH() {
  return G.scr.CellHeight > 0 ? G.scr.CellHeight : 8;
}

// The highest row a page body may use (the rows below belong to the status and prompt lines).
int LastBodyRow() {
  return G.scr.ScreenRows - 2;
}

// Prints an 80-column page line at `row` when it lies inside the page area (80 columns as shown:
// a line with characters of several bytes may hold more bytes).
void PageLine(int row, std::string_view line) {
  if (row < 1 || row > LastBodyRow()) return;
  platform::Screen().PrintAt(row, 1, text::PadShown(line, 80));
}

// The positions lists' columns beside the row: the distance and bearing from the own station and
// the age of the last report take columns 62-80, where the comment ended (its first 16 columns
// stay, and the station page shows it whole).
constexpr int CommentEnd = 61;           // the last column of the comment on the lists
constexpr char DegreeSignText[] = "\xF8";  // the PC character set's degree sign

// The own position, when it is set.
bool OwnPosition(float& lat, float& lon) {
  const RowPosition p = RowLatLon(G.dec.StationLine[0].View());
  if (G.dec.OwnPositionUnset || (p.lat == 0 && p.lon == 0) || !std::isfinite(p.lat) || !std::isfinite(p.lon))
    return false;
  lat = p.lat;
  lon = p.lon;
  return true;
}

// The distance of station `i` from the own position in the unit the station shows (miles, or
// kilometres with metric units); false when either has no position.
bool DistanceOf(int i, float& distance, float& bearing) {
  float ownLat = 0, ownLon = 0;
  if (i == 0 || !OwnPosition(ownLat, ownLon)) return false;
  const StationRow& row = G.dec.StationLine[size_t(i)];
  const RowPosition p = RowLatLon(row.View());
  if (row.Mid(ColPosition, 18) == NoPosition || (p.lat == 0 && p.lon == 0) || !std::isfinite(p.lat) ||
      !std::isfinite(p.lon))
    return false;
  distance = GreatCircle(ownLat, ownLon, p.lat, p.lon).rangeNm * (G.set.MetricOn ? 1.8516f : 1.1508f);
  bearing = TrueBearing(ownLat, ownLon, p.lat, p.lon);
  return true;
}

// "12.3mi" (one decimal under 100), "1234mi" (whole above), in the unit shown.
std::string DistanceText(float d) {
  const char* unit = G.set.MetricOn ? "km" : "mi";
  char buf[32];
  if (d < 99.95f)
    std::snprintf(buf, sizeof buf, "%.1f%s", double(d), unit);
  else
    std::snprintf(buf, sizeof buf, "%.0f%s", double(d), unit);
  return buf;
}

// The age of station `i`'s last report: minutes, hours or days ("0m", "47m", "5h", "3d"), from
// when it was heard (or, for a row from a backup, its report's time stamp); "" when unknown.
std::string AgeText(int i) {
  const StationRow& row = G.dec.StationLine[size_t(i)];
  double minutes = -1;
  if (const HeardHistory* h = HeardHistoryOf(row.Mid(1, 9)))
    minutes = (platform::EpochNow() - h->lastHeard) / 60;
  else if (const float hours = ReportAgeHours(row.Mid(ColTime, 7)); hours > 0)
    minutes = hours >= MaxReportAgeHours ? 60 * 48 : hours * 60;
  if (minutes < 0) return "";
  if (minutes < 60) return std::to_string(int(minutes)) + "m";
  if (minutes < 24 * 60) return std::to_string(int(minutes / 60)) + "h";
  return std::to_string(std::min(999, int(minutes / (24 * 60)))) + "d";
}

// Columns 62-80 of station `i`'s line on the positions lists.
std::string ExtraColumnsOf(int i) {
  float distance = 0, bearing = 0;
  std::string dist(7, ' '), brg(4, ' ');
  if (DistanceOf(i, distance, bearing)) {
    dist = text::PadLeft(DistanceText(distance), 7);
    brg = DigitsText(std::nearbyint(bearing) >= 360 ? 0 : std::nearbyint(bearing), 3) + DegreeSignText;
  }
  return " " + dist + " " + brg + " " + text::PadLeft(AgeText(i), 5);
}

// A station's line on the position lists at `row`: its row as stored up to the comment's end (a
// station heard only on the network feed so far ends its comment in NetworkListTag), then the
// distance, bearing and age columns, each part at its own columns.
void ListedRow(int row, int i) {
  if (row < 1 || row > LastBodyRow()) return;
  // The comment is cut as shown: one with characters of several bytes shows in fewer columns than
  // it has bytes, and cutting its bytes could split one of them.
  std::string line = text::PadShown(G.dec.StationLine[size_t(i)].View(), CommentEnd);
  if (G.dec.StationHeader[size_t(i)].At(1) == NetworkOnlyMark)
    line = text::PadShown(line, CommentEnd - int(NetworkListTag.size())) + std::string(NetworkListTag);
  platform::Screen().PrintAt(row, 1, line);
  platform::Screen().PrintAt(row, CommentEnd + 1, ExtraColumnsOf(i));
}

void ForgetRows(bool status) {
  P().RowEntry.fill(-1);
  P().RowsAreStatus = status;
}

void NoteRow(int row, int entry) {
  if (row >= 0 && row < int(P().RowEntry.size())) P().RowEntry[size_t(row)] = entry;
}

int StationTop() {
  return std::clamp(G.dec.StationTop, 0, MaxStationTop);
}
int StatusTop() {
  return std::clamp(G.dec.StatusTop, 0, MaxStatusEntry);
}

// Rows 1 to 5 of a positions-type page: key, title, time and column header (with the distance,
// bearing and age columns, which say once when there is no own position to measure from).
void PositionsHeader(std::string_view mode) {
  ClearScreen();
  G.scr.DisplayMode = std::string(mode);
  platform::Screen().PrintAt(1, 1, "KEY=" + text::Left(G.view.DisplayKey, 6));
  platform::Screen().PrintAt(2, 3,
                             G.set.PosFilterOn ? " PFilter=30 ft and all WX/DF data will be saved. "
                                               : " POSITIONS  (80 yard Pos filter is on)  ");
  platform::Screen().PrintAt(4, 1,
                             "CALL/NAME @" + platform::TimeText() + "  LAT      LONG    CSE SPD Comments ");
  float lat = 0, lon = 0;
  platform::Screen().PrintAt(4, CommentEnd + 1,
                             OwnPosition(lat, lon) ? "    DIST  BRG   AGE" : " (no own pos)   AGE");
  platform::Screen().PrintAt(
      5, 1, "--------- -------z--------T---------$--- --- ---------------- ------- ---- -----");
  platform::Screen().PrintAt(2, 52, "Use J cmd for symbol groups");
}

// The lines under a positions-type page: hint and menu line, track memory use, legend.
void PositionsFooter(bool withHint) {
  ShowMenuLine(withHint);
  platform::Screen().PrintAt(G.scr.ScreenRows - 2, 65,
                             text::Pad(" Track Mem" + text::NumText(std::floor(double(G.dec.TrackCount) / 2)) + "% ", 16));
  platform::Screen().PrintAt(
      G.scr.ScreenRows - 1, 1,
      " =@ KELM,  /! TNC's,  *+ OBJ's,  -_ Killd,  R Radar, S Spcl, A Alarm,  T Track ");
  // The ports' states end the row, over the legend's last words, so a dropped link shows here.
  EndRowWithPortStates();
}

// The list body of the positions page from its top, without clearing anything else.
void PositionsBody() {
  int last = 0;
  PageWindow(P().PosListTop, StationTop(), last);
  ForgetRows(false);
  const std::vector<int> order = PositionsOrder();
  int row = FirstBodyRow;
  for (int n = P().PosListTop; n <= last && row <= LastBodyRow(); ++n, ++row) {
    const int i = order[size_t(n)];
    ListedRow(row, i);
    NoteRow(row, i);
  }
  PageLine(row, "");
  platform::Screen().PrintAt(
      3, 52, P().PosSortByDistance ? "Sorted by distance (= undoes)" : "= sorts by distance         ");
}

// The header shared by the latest-status and the traffic page (rows 4 and 5).
void StatusColumnHeader() {
  platform::Screen().PrintAt(4, 1, "CALL/NAME RECVED @" + OwnTimeStamp() + "STATUS TEXT ");
  platform::Screen().PrintAt(
      5, 1, "--------- ------ ---------------------------------------------------------------");
}

void StatusBody() {
  int last = 0;
  PageWindow(P().StatusListTop, StatusTop(), last);
  ForgetRows(true);
  int row = FirstBodyRow;
  for (int i = P().StatusListTop; i <= last && row <= LastBodyRow(); ++i, ++row) {
    PageLine(row, G.dec.StatusLines[size_t(i)].View());
    NoteRow(row, i);
  }
  PageLine(row, "");
}

// One hour of the heard page: the count as two characters, " ." for none, then a blank.
std::string HourCount(char c) {
  // A count is stored as a character code plus 32: a space is none and '%' (code 37) is 5. The
  // unsigned cast keeps codes above 127 from turning negative and showing as none.
  const int count = static_cast<unsigned char>(c) - 32;
  if (count <= 0) return " . ";
  return text::Right(text::NumText(count), 2) + " ";
}

std::string HourCounts(const ActivityText& a) {
  std::string s;
  // The 23 columns of three characters follow a ten-character name, 79 in all, so a line fits the
  // screen.
  for (int k = 1; k <= 23; ++k) s += HourCount(a.At(k));
  return s;
}

void HeardBody() {
  int last = 0;
  PageWindow(P().HeardListTop, StationTop(), last);
  ForgetRows(false);
  platform::Screen().PrintAt(4, 1, "Time(Hrs) " + HourCounts(G.dec.StationActivity[0]));
  int row = FirstBodyRow;
  int i = P().HeardListTop;
  if (i == 0) {
    PageLine(row++, "QUERIES   " + HourCounts(G.dec.StationActivity[size_t(QueryActivityRow)]));
    i = 1;
  }
  for (; i <= last && row <= LastBodyRow(); ++i, ++row) {
    PageLine(row, std::string(G.dec.StationLine[size_t(i)].Mid(1, 10)) +
                      HourCounts(G.dec.StationActivity[size_t(i)]));
    NoteRow(row, i);
  }
  PageLine(row, "");
}

// Exchange-sorts entries first..last of `keyOf` so that no later entry holds a smaller key;
// `swap(i, j)` exchanges two entries with everything kept beside them.
template <typename KeyOf, typename Swap>
void ExchangeSort(int first, int last, KeyOf keyOf, Swap swap) {
  // Entry i is compared with each later one and takes over any smaller key at once, so keys are
  // read afresh after a swap. Keys 3, 1, 2 become 1, 3, 2 in the first round and 1, 2, 3 in the
  // second. Entries with equal keys may still change their relative order.
  for (int i = first; i < last; ++i)
    for (int j = i + 1; j <= last; ++j)
      if (keyOf(j) < keyOf(i)) swap(i, j);
}

// An index kept elsewhere follows its station when rows i and j change places.
void Follow(int& kept, int i, int j) {
  // The second test must be an else: with kept = 4 and a swap of 4 and 9, the first sets 9, and a
  // separate second test would turn it back to 4.
  if (kept == i)
    kept = j;
  else if (kept == j)
    kept = i;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The positions list's order

std::vector<int> PositionsOrder() {
  const int top = StationTop();
  std::vector<int> order(size_t(top) + 1);
  for (int i = 0; i <= top; ++i) order[size_t(i)] = i;
  float lat = 0, lon = 0;
  if (!P().PosSortByDistance || !OwnPosition(lat, lon)) return order;
  // The own station first, then the nearest; stations without a position last, in table order.
  std::vector<float> distance(order.size());
  for (int i = 1; i <= top; ++i) {
    float bearing = 0;
    if (!DistanceOf(i, distance[size_t(i)], bearing)) distance[size_t(i)] = std::numeric_limits<float>::infinity();
  }
  std::stable_sort(order.begin() + 1, order.end(), [&](int a, int b) { return distance[size_t(a)] < distance[size_t(b)]; });
  return order;
}

void TogglePositionsOrder() {
  P().PosSortByDistance = !P().PosSortByDistance;
  P().PosListTop = 0;
  ShowPositionsPage("");
}

// ---------------------------------------------------------------------------------------------
// Paging

int PageSize() {
  // At least 1, because PageWindow and ShowJustPage divide by it.
  return std::max(1, G.scr.ListPageLength);
}

void PageWindow(int& top, int count, int& last) {
  const int size = PageSize();
  if (top > count) top = 0;
  if (top < 0) top = count / size * size;
  last = std::min(top + size, count);
  if (count > size)
    platform::Screen().PrintAt(
        5, 71, "Pg" + text::NumPrint((top + 14) / size + 1) + "of" + text::NumPrint(count / size + 1));
}

namespace {

// The list pages whose paging and line selection the zoom keys drive.
bool OnListPage() {
  if (DisplayModeStartsWith("POS-J")) return false;
  return DisplayModeStartsWith("LS") || DisplayModeStartsWith("HE") || DisplayModeStartsWith("PO") ||
         DisplayModeStartsWith("ALL");
}

// The key that shows the list page again: the third character of the page mode for the heard and
// path variants of the positions page ("POH", "POD"), else its first.
std::string ListPageKey() {
  const std::string& m = G.scr.DisplayMode;
  const char third = m.size() >= 3 ? m[2] : '\0';
  if (text::StartsWith(m, "PO") && (third == 'H' || third == 'D')) return std::string(1, third);
  return m.empty() ? std::string() : m.substr(0, 1);
}

}  // namespace

bool ZoomAndPagingStep(const std::string& key) {
  if (!IsZoomKey(key)) return false;
  if (OnStationPage()) {  // its packets page; the map's range stays as it was
    const int scan = platform::ScanOf(key);
    if (scan == platform::scan::PgDn || scan == platform::scan::PgUp)
      ScrollStationPage(scan == platform::scan::PgDn ? 1 : -1);
    G.keys.LastCommandKey = "Z";  // the page is drawn: nothing to show after it
    return true;
  }
  if (!OnListPage()) return Zoom(key);
  switch (platform::ScanOf(key)) {
    case platform::scan::PgUp:
      PageList(-1);
      break;
    case platform::scan::PgDn:
      PageList(1);
      break;
    case platform::scan::Home:
      SelectListLine();
      G.keys.LastCommandKey = "C";
      return true;
    default:
      return false;  // the Ctrl zooms have no meaning on a list
  }
  G.keys.LastCommandKey = ListPageKey();
  return true;
}

void PageList(int direction) {
  int* top = &P().PosListTop;
  if (DisplayModeStartsWith("LS"))
    top = &P().StatusListTop;
  else if (DisplayModeStartsWith("POH"))
    top = &P().HeardListTop;
  else if (DisplayModeStartsWith("ALL"))
    top = &P().ChronoListTop;
  *top += direction * PageSize();
}

// ---------------------------------------------------------------------------------------------
// The list cursor

bool ListCursorPage() {
  if (DisplayModeStartsWith("POS-J")) return false;
  return DisplayModeStartsWith("LS") || DisplayModeStartsWith("HE") || DisplayModeStartsWith("PO");
}

int ListCursorRow() {
  return int(std::floor(P().ListCursorY / CellH())) + 2;
}

void SetListCursorLine(int line) {
  P().ListCursorY = (float(line) - 0.5f) * CellH();
}

// The list cursor's vertical position keeps list lines, one row above the screen rows they are
// shown on (ListCursorRow adds the list's first row); a mouse position counts screen rows, so it is
// taken one cell up. Taken as it is, a click on a line chose the line below it.
void SetListCursorY(float y) {
  P().ListCursorY = y - CellH();
  ShowListCursor();  // at once: a menu the click opens shows which line it acts on
}

void ShowListCursor() {
  platform::Screen().SetHighlightRow(ListCursorPage() ? ListCursorRow() : 0);
}

void MoveListCursor(int lines) {
  P().ListCursorStep = float(lines) * CellH();
  P().ListCursorY += P().ListCursorStep;
  ShowListCursor();
  const int line = ListCursorRow() - 1;
  if (line > G.scr.ScreenRows - 3)
    G.keys.PendingKey = platform::ExtKey(platform::scan::PgDn);
  else if (line < FirstListLine)
    G.keys.PendingKey = platform::ExtKey(platform::scan::PgUp);
}

void SelectListLine() {
  const int row = ListCursorRow();
  G.dec.CurStation = -1;  // a line without a station, or no line of the list, selects none
  if (row < 0 || row >= int(P().RowEntry.size())) return;
  const int entry = P().RowEntry[size_t(row)];
  if (entry < 0) return;
  const int station = P().RowsAreStatus ? FindStation(G.dec.StatusLines[size_t(entry)].Mid(1, 9)) : entry;
  if (station >= 0 && station <= StationTop()) G.dec.CurStation = station;
}

// ---------------------------------------------------------------------------------------------
// The pages

void ShowPositionsPage(std::string_view key) {
  PositionsHeader("POS");
  PositionsBody();
  PositionsFooter(key != "J");
  SetListCursorLine(FirstListLine);
}

void ShowPositionList() {
  ShowPositionsPage("");
}

void ShowStatusPage() {
  ClearScreen();
  G.scr.DisplayMode = "LSL";
  platform::Screen().PrintAt(2, 5, " LATEST STATUS PACKET from each station ");
  StatusColumnHeader();
  StatusBody();
  ShowMenuLine(true);
  SetListCursorLine(FirstListLine);
}

void ShowHeardPage() {
  ClearScreen();
  G.scr.DisplayMode = "POH";
  platform::Screen().PrintAt(2, 5, " HEARD @" + platform::TimeText() + " (per hr for last 23 hrs) ");
  platform::Screen().PrintAt(2, 60, " Use F1 for HELP ");
  platform::Screen().PrintAt(
      5, 1, "--------- ----------------------------------------------------------------------");
  HeardBody();
  ShowMenuLine(true);
  platform::Screen().PrintAt(G.scr.ScreenRows - 2, 61, text::Pad("ID's this Hour:" + text::NumText(G.dec.IdCount), 20));
  SetListCursorLine(FirstListLine);
}

void ShowJustPage(std::string_view key, std::string_view outputTarget) {
  PositionsHeader("POS-J");
  ForgetRows(false);
  const int top = StationTop();
  int& start = P().JustListTop;
  if (start < 0 || start > top) start = 0;
  std::vector<std::string> out;
  int listed = 0, row = FirstBodyRow, i = start;
  bool cut = false;
  for (; i <= top; ++i) {
    const StationRow& line = G.dec.StationLine[size_t(i)];
    const std::string symbol{line.At(ColTable), line.At(ColSymbol)};
    if (!MatchDisplayFilter(i, symbol, key)) continue;
    ++listed;
    ListedRow(row, i);
    NoteRow(row, i);
    ++row;
    out.push_back(text::RTrim(line.View()));
    if (listed > PageSize()) {
      start = i;
      cut = true;
      break;
    }
  }
  if (!cut) start = 0;
  PageLine(row, "");
  platform::Screen().PrintAt(
      2, 3,
      text::Pad(" JUST SELECTED STATIONS through page" + text::NumPrint(start / PageSize() + 1) +
                    ".  Hit JUST command again for more...",
                78));
  PositionsFooter(key != "J");
  SetListCursorLine(FirstListLine);
  if (outputTarget == "LPT1") {
    for (const std::string& l : out) platform::PrintLine(l);
  } else if (!outputTarget.empty() && outputTarget != "O") {
    std::string text;
    for (const std::string& l : out) text += platform::VisibleControls(l) + "\r\n";  // air text, shown
    G.diag.FileName = std::string(outputTarget);
    Guarded([&] { return platform::WriteFileAtomic(outputTarget, text, true); });
  }
}

void RedrawPositionsPageInPlace() {
  const float y = P().ListCursorY;
  if (DisplayModeStartsWith("POH"))
    ShowHeardPage();
  else if (DisplayModeStartsWith("POD"))
    ShowPathPage();
  else
    ShowPositionsPage("");
  P().ListCursorY = y;
}

void RedrawStatusPageInPlace() {
  const float y = P().ListCursorY;
  ShowStatusPage();
  P().ListCursorY = y;
}

// ---------------------------------------------------------------------------------------------
// Refreshes after a changed station or status line

void PrintPositionsLine(int index) {
  if (!OnPositionsPage() || index < 0 || index > StationTop() || P().RowsAreStatus) return;
  for (int row = FirstBodyRow; row <= LastBodyRow(); ++row)
    if (P().RowEntry[size_t(row)] == index) ListedRow(row, index);
}

void RefreshStatusPage() {
  if (!DisplayModeStartsWith("LS")) return;
  StatusBody();
}

// ---------------------------------------------------------------------------------------------
// ---------------------------------------------------------------------------------------------
// Ordering the lists

void OrderLists() {
  auto& d = G.dec;
  std::string notice = "X";
  float unused = 0;
  AskLine(notice, unused, "Ordering LATEST STATUS with latest last....");
  const int statusTop = StatusTop();
  ExchangeSort(
      1, statusTop, [&](int i) { return d.StatusLines[size_t(i)].Mid(11, 6); },
      [&](int i, int j) { d.StatusLines.Swap(size_t(i), size_t(j)); });
  ReindexStatusLines();

  ShowWarning("Ordering POSITS list with latest last...");
  const int top = StationTop();
  ExchangeSort(
      1, top, [&](int i) { return d.StationLine[size_t(i)].Mid(ColTime, 6); },
      [&](int i, int j) {
        d.StationLine.Swap(size_t(i), size_t(j));
        d.StationHeader.Swap(size_t(i), size_t(j));
        d.StationActivity.Swap(size_t(i), size_t(j));
        d.StationSendTime.Swap(size_t(i), size_t(j));
        d.StationSendStep.Swap(size_t(i), size_t(j));
        Follow(P().LastWxShown, i, j);
        Follow(G.dec.AlarmStation, i, j);
        Follow(G.dec.HookedIndex, i, j);
        Follow(d.WatchedWxStation, i, j);
      });
  ReindexStations();
  DrawSetupStatus();
}

void RefreshListLine(int station, std::string_view tag) {
  const auto& d = G.dec;
  if (station < 0 || station > d.StationTop) return;
  if (OnPositionsPage()) {
    PrintPositionsLine(station);
  } else if (!OnStationView()) {
    ShowWarning(std::string(tag) + ":" + std::string(d.StationLine[size_t(station)].Trimmed()));
  }
}

}  // namespace kelm
