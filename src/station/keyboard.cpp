// The operator's keys (see keyboard.h): one key a pass, the map presets, the single-key and
// extended-key tables (each key bound to one named routine), the zoom and paging hand-off, and the
// steps after every key.
#include "station/keyboard.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/display_mode.h"
#include "core/state.h"
#include "decode/decode_state.h"
#include "decode/df.h"
#include "decode/operator_entry.h"
#include "decode/station_table.h"
#include "files/config.h"
#include "files/file_state.h"
#include "files/persistence.h"
#include "gateway/gateway.h"
#include "gps/gps_output.h"
#include "gps/streets.h"
#include "map/hooking.h"
#include "map/map_commands.h"
#include "map/map_state.h"
#include "map/redraw.h"
#include "map/symbols.h"
#include "map/view.h"
#include "map/view_state.h"
#include "messaging/message_commands.h"
#include "messaging/outgoing.h"
#include "pages/help.h"
#include "pages/list_commands.h"
#include "pages/list_paging.h"
#include "pages/lists.h"
#include "pages/page_state.h"
#include "pages/path_page.h"
#include "pages/station_page.h"
#include "pages/telemetry_page.h"
#include "pages/traffic.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/screen.h"
#include "serial/serial_state.h"
#include "station/loop_state.h"
#include "station/menus.h"
#include "station/page_again.h"
#include "station/setup_menu.h"
#include "station/transmit_menus.h"
#include "text/text.h"
#include "transmit/operator_commands.h"
#include "transmit/transmit_state.h"
#include "ui/morse.h"
#include "ui/notices.h"
#include "ui/prompts.h"
#include "weather/wx_menu.h"
#include "weather/wx_station.h"

namespace kelm {

namespace {

namespace scan = platform::scan;

constexpr int AltC = 46, AltE = 18, AltG = 34, AltN = 49, AltS = 31, AltT = 20;  // PC scan codes

int Top() {
  return std::clamp(G.dec.StationTop, 0, MaxStationTop);
}

// A digit whose saved view has a latitude jumps to that view; true when it did.
bool MapPreset(char key) {
  if (key < '0' || key > '9') return false;
  const size_t k = size_t(key - '0');
  if (G.set.MapPresetLat[k] == 0) return false;
  G.set.CenterLat = G.set.MapPresetLat[k];
  G.set.CenterLon = G.set.MapPresetLon[k];
  G.set.ViewRange = G.set.MapPresetRange[k];
  G.view.ReferenceRange = G.set.ViewRange;
  RedrawMap();
  return true;
}

// G: the last station marked for tracking, shown hooked (off the map: on a map of range 32 or less).
void TrackedStationKey() {
  int tracked = -1;
  for (int i = Top(); i >= 0 && tracked < 0; --i)
    if (G.dec.StationLine[size_t(i)].At(ColMark) == 'T') tracked = i;
  if (tracked < 0) return;
  if (!OnMapPage()) {
    G.keys.LastCommandKey = " ";
    G.set.ViewRange = std::min(G.set.ViewRange, 32.0f);
  }
  ShowHookedStation(tracked);
}

// N outside the bulletin and message pages: the next weather station after the one last shown.
void NextWeatherStation() {
  int& last = G.pages.LastWxShown;
  for (int i = std::max(last, 0) + 1; i <= Top(); ++i) {
    const char code = G.dec.StationLine[size_t(i)].At(ColSymbol);
    if (code == '_' || code == 'W') {
      last = i;
      G.dec.HookedIndex = -1;
      G.dec.WatchedWxStation = i;  // the status row follows this station's weather from now on
      // The read-out first: on the map it gives the prompt line its menu line back, and the
      // weather line goes over that.
      ShowStationInfo(i);
      ShowWeatherLine(i);
      return;
    }
  }
  ShowMessage("");
  last = 0;
  G.dec.WatchedWxStation = -1;
}

// M: the MAPS menu, then what it asks for.
void MapsKey() {
  std::string key;
  switch (MapMenu(key)) {
    case MapAction::Redraw:
      RedrawMap();
      break;
    case MapAction::Stations:
      PlotAllStations();
      break;
    case MapAction::Labels:
      PlotLabels();
      break;
    case MapAction::Zoom:
      if (Zoom(key)) {
        G.set.CenterLat = G.view.CursorLat;
        G.set.CenterLon = G.view.CursorLon;
        RedrawMap();
      }
      break;
    case MapAction::Borders:
      RedrawBordersAndLabels();
      break;
    case MapAction::Alternate:
      std::swap(G.map.BestMap, G.map.PreviousBestMap);
      RedrawSameMap();
      break;
    case MapAction::ReloadList:
      LoadMapList();
      RedrawMap();
      break;
    default:
      break;
  }
}

void EnterKey() {
  if (DisplayModeStartsWith("PO"))
    PositionCommands();
  else if (DisplayModeStartsWith("LS"))
    StatusListCommands();
  else if (OnMapPage())
    HookCommand();
  if (G.dec.CurStation >= 0) OutputOwnPosition(G.dec.CurStation);
}

void ControlsKey() {
  const int h = G.dec.HookedIndex;
  if (h >= 0 && h <= Top()) {
    G.dec.StationLine[size_t(h)].Set(ColMark, ' ');
    G.dec.AlarmStation = -1;
    return;
  }
  std::string answer;
  ControlsMenu(answer);
  if (answer == "D" || answer == "F")
    PlotAllStations();
  else if (answer == "P")
    ShowPositionList();
}

void SpaceKey() {
  ResetMapDisplays();
  G.view.ReferenceRange = G.set.ViewRange;
  G.scr.ScreenDozing = false;
  RedrawMap();
  G.ser.AuxLastTime = 0;
}

// ---- The routines of the single keys that do more than call one routine

void ChronoPageKey() {
  G.pages.ChronoListTop = 0;
  ShowChronoPage(true);
}

// D: deletes the hooked station, else shows the path page.
void DeleteOrPathKey() {
  if (G.dec.HookedIndex > 0 && G.dec.HookedIndex <= Top()) {
    DeleteStation(G.dec.HookedIndex);
    RedrawMap();
  } else {
    ShowPathPage("");
  }
}

void InputKey() {
  if (!G.set.LockOn) InputMenu();
}

void JustKey() {
  if (JustMenu()) {
    RedrawMap();
    G.ser.AuxLastTime = 0;
  }
}

// N: the next radiogram on the bulletin and message pages, else the next weather station.
void NextKey() {
  if (OnBulletinPage())
    ShowRadiogram(1, 0);
  else if (OnMessagePage())
    ShowRadiogram(2, 0);
  else
    NextWeatherStation();
}

void SendMessageKey() {
  ComposeMessage("S");
}

void ReadMessagesKey() {
  ShowMessageHelp();
  ShowMessagePage();
}

void UnprotoPathKey() {
  ViewTextFile("UNPROTO.sys", 0);
  EnterNewPath();
}

void ViewPageKey() {
  WriteStreetFiles();
  G.ser.AuxLastTime = Now();
  ShowViewPage(G.ser.ViewRingNext);
}

// W: on the message page, when each line goes out next; elsewhere the WX menu.
void WeatherKey() {
  if (OnMessagePage()) {
    ShowMessageCountdowns();
    return;
  }
  const int slot = std::clamp(G.map.CurrentSlot, 0, MapSlotCount - 1);
  const WxMenuAfter after = WxMenu(G.map.Slots[size_t(slot)].LabelCount);
  if (after == WxMenuAfter::LabelFormats) ChooseLabelFormat();
  if (after != WxMenuAfter::Nothing) RedrawMap();
}

// Z: the page of the station on the list cursor's line, or of the station hooked on the map (the
// one nearest the cursor when none is); Esc goes back to where it was opened.
void StationPageKey() {
  int station = -1;
  if (OnMapPage()) {
    station = G.dec.HookedIndex >= 0 ? G.dec.HookedIndex : NearestStation();
  } else if (ListCursorPage()) {
    SelectListLine();
    station = G.dec.CurStation;
  } else if (OnStationPage()) {
    station = ShownStation();
  }
  if (station < 0 || station > Top()) return;
  if (!OnStationPage()) G.loop.StationPageReturn = NoteShownPage();
  OpenStationPage(station);
}

// Esc: from the station page back to the page it was opened from; elsewhere the map cursor goes
// back to the centre.
void EscKey() {
  if (OnStationPage())
    ShowPageAgain(G.loop.StationPageReturn);
  else
    CursorToCenter();
}

// =: the positions list sorted by distance from the own station, or back to the table's order.
void SortKey() {
  if (DisplayModeIs("POS")) TogglePositionsOrder();
}
void NextHookedKey() {
  StepHookedStation(1);
}
void PreviousHookedKey() {
  StepHookedStation(-1);
}

// ]: finer borders and labels; [: coarser ones (or the whole map when borders are off).
void FinerLabelsKey() {
  G.view.ReferenceRange /= 2;
  RedrawBordersAndLabels();
}
void CoarserLabelsKey() {
  G.view.ReferenceRange *= 2;
  if (G.map.BordersMode)
    RedrawBordersAndLabels();
  else
    RedrawMap();
}

void CursorEastKey() {
  MoveMapCursor(0, 20);
}
void CursorWestKey() {
  MoveMapCursor(0, -20);
}
void CursorNorthKey() {
  MoveMapCursor(20, 0);
}
void CursorSouthKey() {
  MoveMapCursor(-20, 0);
}

void SetupStatusKey() {
  if (!G.scr.ScreenDozing) DrawSetupStatus();
}

// ? and F1: help; on the cap grid page the grid is drawn again after it. A help text, the title
// screen or the symbol chart closed, the page the help was opened from comes back as it was (it
// stayed covered by the help until a page key).
void HelpKey() {
  const ShownPage page = NoteShownPage();
  const bool covered = HelpMenu({
      "Version " + std::string(KELM_VERSION),
      "Station " + text::Trim(G.set.MyCall),
      "Station directory " + platform::StationDir(),
      "Configuration file " + platform::ResolveName(G.files.ConfigFileName),
  });
  if (DisplayModeIs("CD")) {
    G.map.MapListEntries[0].Name = "CD.MAP";
    RedrawSameMap();
  } else if (covered) {
    ShowPageAgain(page);
  }
}

// ---- The single keys

struct KeyBinding {
  char key;           // upper-cased
  void (*routine)();  // what the key does
};

// Every single key and its routine; a key not listed does nothing.
constexpr KeyBinding SingleKeys[] = {
    {'\r', EnterKey},                                     // commands of the line or station chosen
    {'A', ChronoPageKey},     {'B', ShowBulletinPage},    // all stations by time; bulletins
    {'C', ControlsKey},       {'D', DeleteOrPathKey},     // controls; delete hooked / paths
    {'E', EraseOutgoing},     {'F', FileMenu},            // erase a message; files
    {'G', TrackedStationKey}, {'H', ShowHeardPage},       // the tracked station; heard page
    {'?', HelpKey},           {'I', InputKey},            // help; input menu
    {'J', JustKey},           {'K', KillOldestIncoming},  // just-these filter; kill a message
    {'L', ShowStatusPage},    {'M', MapsKey},             // status list; maps
    {'N', NextKey},           {'O', OperationsMenu},      // next radiogram or WX; operations
    {'P', ShowPositionList},  {'Q', QuitDialog},          // positions; quit
    {'T', ShowTrafficLines},  {' ', SpaceKey},            // traffic; the map again
    {'S', SendMessageKey},    {'R', ReadMessagesKey},     // send; read messages
    {'U', UnprotoPathKey},    {'V', ViewPageKey},         // unproto path; view page
    {'W', WeatherKey},        {'X', XmtMenu},             // weather; transmit menu
    {'Y', TogglePerspective}, {'Z', StationPageKey},      // perspective; a station's page
    {'=', SortKey},           {'/', FindCommand},         // sort the positions by distance; find
    {'+', NextHookedKey},     {'>', NextHookedKey},
    {'.', NextHookedKey},     {'-', PreviousHookedKey},
    {'<', PreviousHookedKey}, {',', PreviousHookedKey},
    {']', FinerLabelsKey},    {'[', CoarserLabelsKey},  // label detail
    {'6', CursorEastKey},     {'4', CursorWestKey},
    {'8', CursorNorthKey},    {'2', CursorSouthKey},
    {14, ToggleNetControl},  // Ctrl-N: net control
    {'\t', SetupStatusKey},  // the setup status line
    {27, EscKey},            // Esc: back from a station's page, else the cursor to the centre
};

void DispatchSingle(char key) {
  for (const KeyBinding& b : SingleKeys)
    if (b.key == key) return b.routine();
}

void AltSetupKey() {
  std::string answer;
  SetupMenu(answer);
  G.diag.LastErrorCode = 0;
  if (answer == "SAVE") {
    SaveConfig();
  } else if (answer == "DoPos") {
    ShowPositionList();
    DrawOperStatus();
  }
}

// The rows of F7's larger layout: the configured 43; without it, as many as the terminal has room
// for (50 or 43), so a tall terminal gets the larger layout with no setting; else 25 (none).
int LargerLayoutRows() {
  if (G.set.ScreenLines == 43) return 43;
  const int rows = platform::Platform().TerminalRows();
  if (rows >= 50) return 50;
  if (rows >= 43) return 43;
  return 25;
}

// The cell height of a layout: 8 units in the 25-row layout; the cells of the 50-row layout split
// the 200 virtual units evenly, those of 43 rows as before.
float LayoutCellHeight(int layoutRows) {
  if (layoutRows == 50) return 4.0f;
  if (layoutRows == 43) return 8 * 4.0f / 7;
  return 14 * 4.0f / 7;
}

void ScreenRowsKey() {
  const int before = G.scr.LayoutRows, larger = LargerLayoutRows();
  G.scr.LayoutRows = G.scr.LayoutRows == larger || G.scr.LayoutRows != 25 ? 25 : larger;
  if (larger != 25 || G.scr.LayoutRows != before) {
    ApplyScreenSize();
    ComputeScreenRows(G.keys.PendingKey);
    G.scr.RedrawPending = true;
  }
}

// ---- The routines of the extended keys

// The arrows move the list cursor on a page that has one (up and down), else the map cursor.
void RightKey() {
  if (!ListCursorPage()) MoveMapCursor(0, 5);
}
void LeftKey() {
  if (!ListCursorPage()) MoveMapCursor(0, -5);
}
void UpKey() {
  if (ListCursorPage())
    MoveListCursor(-1);
  else
    MoveMapCursor(5, 0);
}
void DownKey() {
  if (ListCursorPage())
    MoveListCursor(1);
  else
    MoveMapCursor(-5, 0);
}

void EraseBulletinsKey() {
  if (OnBulletinPage()) EraseBulletins();
}

// Alt-C: clears the heard-direct mark of every station header, then shows the path page. The
// network-only mark stays: it tells how a station was heard, not a mark the operator set aside.
void ClearHeaderMarksKey() {
  for (int i = 0; i <= Top(); ++i)
    if (G.dec.StationHeader[size_t(i)].At(1) != NetworkOnlyMark) G.dec.StationHeader[size_t(i)].Set(1, ' ');
  ShowPathPage("");
}

void TelemetryKey() {
  DrawTelemetryPage(true);
}


void MessageKey() {
  ComposeMessage("F2");
}

void QrtKey() {
  G.tx.QrtOn = !G.tx.QrtOn;
  DrawOperStatus();
}

void AuxRefreshKey() {
  G.ser.AuxLastTime = 0;
}

void MapPositionKey() {
  if (MapPositionDialog() && !G.scr.ScreenDozing) RedrawMap();
}

// F10: the screen saver on, or off again to the status page.
void DozeKey() {
  if (G.scr.ScreenDozing)
    ShowStatusPage();
  else
    G.scr.ScreenDozing = true;
}

// ---- The extended keys

struct ExtendedKeyBinding {
  int scanCode;
  void (*routine)();
};

// Every extended key (by scan code) and its routine; a key not listed does nothing.
constexpr ExtendedKeyBinding ExtendedKeys[] = {
    {scan::Insert, MoveHookedStation},  // move the hooked station
    {scan::Right, RightKey},
    {scan::Left, LeftKey},
    {scan::Up, UpKey},
    {scan::Down, DownKey},
    {scan::End, ReturnToHomeView},
    {AltE, EraseBulletinsKey},
    {AltN, ComposeRadiogram},
    {AltC, ClearHeaderMarksKey},
    {AltT, TelemetryKey},
    {AltG, DrawGatewayPage},
    {AltS, AltSetupKey},  // the SETUP menu
    {scan::F1, HelpKey},
    {scan::F2, MessageKey},
    {scan::F5, [] { FadePointKey(G.view.CursorLat, G.view.CursorLon); }},
    {scan::F6, QrtKey},
    {scan::F7, ScreenRowsKey},
    {scan::F8, AuxRefreshKey},
    {scan::F9, MapPositionKey},
    {scan::F10, DozeKey},
};

void DispatchExtended(int scanCode) {
  for (const ExtendedKeyBinding& b : ExtendedKeys)
    if (b.scanCode == scanCode) return b.routine();
}

// After a zoom or page step: the page it names again, or the map re-centred on the cursor.
void ShowAfterZoom() {
  const std::string page = G.keys.LastCommandKey;
  if (page == "L") {
    ShowStatusPage();
  } else if (page == "D") {
    ShowPathPage("");
  } else if (page == "H") {
    ShowHeardPage();
  } else if (page == "P") {
    ShowPositionList();
  } else if (page == "A") {
    ShowChronoPage(true);
  } else if (page == "Z") {
    // The station's page, which drew its packets itself.
  } else if (page == "C") {
    if (!OnMapPage()) {
      G.keys.LastCommandKey = " ";
      G.set.ViewRange = std::min(G.set.ViewRange, 32.0f);
    }
    ShowHookedStation(G.dec.CurStation);
  } else {
    G.set.CenterLat = G.view.CursorLat;
    G.set.CenterLon = G.view.CursorLon;
    RedrawMap();
  }
}

// The reminder of a new bulletin or of the net minimised, at most every 10 s. It runs in every
// pass of the keyboard step, with or without a key, so that it repeats until the bulletin page
// is looked at even while nobody is at the keyboard.
void Reminder() {
  const bool bulletin = NewBulletinWaiting();
  if ((bulletin || G.tx.NetMinimizeOn) && SecondsSince(G.pages.LastReminderTime) > 10) {
    if (bulletin) ShowMessage("NEW BULLETIN! CK B-PAGE");
    if (G.tx.NetMinimizeOn) ShowMessage("NET MINIMIZED!  Overide with C-X)");
    PlayMorse("B");
    G.pages.LastReminderTime = Now();
  }
}

// What every key is followed by.
void AfterDispatch() {
  G.loop.LastKeyTime = Now();
  if (NetControlOn())
    ShowWarning(" ***  CAUTION!  NETCON is enabled!  You control ALL POSITS!  (^N to cancel)  ***");
  if (G.scr.ScreenDozing) {
    platform::Screen().PrintAt(2, 1,
                               " SCREEN is DOZing... Hit SPACE-BAR for map or 'L,P,H,D,R,T' to restore");
    G.scr.DisplayMode = "DOZ";
  }
  if (!OnMapPage()) {
    G.dec.HookedIndex = -1;
    G.map.BordersMode = false;
    G.map.OverlapsMode = false;
    G.view.FilterBannerOn = false;
  }
  if (G.set.GameOn) ShowGameCounters();
  Reminder();
  G.keys.LastCommandKey.clear();
  ShowListCursor();
}

}  // namespace

void ApplyScreenSize() {
  platform::Backend& b = platform::Platform();
  G.loop.TerminalRowsSeen = b.TerminalRows();
  G.loop.TerminalColsSeen = b.TerminalCols();
  // A terminal larger than the layout is used whole: the map takes every row and column of it (the
  // pages keep their 80 columns), at the layout's scale. Smaller than 80 x 25 (or than the layout),
  // the terminal backend shows the size it needs instead.
  G.scr.ScreenRows = std::clamp(std::max(G.scr.LayoutRows, G.loop.TerminalRowsSeen), 25, platform::MaxScreenRows);
  G.scr.ScreenCols = std::clamp(G.loop.TerminalColsSeen, platform::PageCols, platform::MaxScreenCols);
  G.scr.CellHeight = LayoutCellHeight(G.scr.LayoutRows);
}

void FollowTerminalSize() {
  platform::Backend& b = platform::Platform();
  if (b.TerminalRows() == G.loop.TerminalRowsSeen && b.TerminalCols() == G.loop.TerminalColsSeen) return;
  const ShownPage page = NoteShownPage();
  const int rows = G.scr.ScreenRows, cols = G.scr.ScreenCols;
  ApplyScreenSize();
  if (G.scr.ScreenRows == rows && G.scr.ScreenCols == cols) return;
  std::string unused;
  ComputeScreenRows(unused);
  ShowPageAgain(page);  // at once, at the new size
}

std::vector<std::string> DispatchedKeys() {
  std::vector<std::string> keys;
  for (char digit = '0'; digit <= '9'; ++digit) keys.emplace_back(1, digit);  // the saved map views
  for (const KeyBinding& b : SingleKeys) keys.emplace_back(1, b.key);
  for (const ExtendedKeyBinding& b : ExtendedKeys) keys.push_back(platform::ExtKey(b.scanCode));
  return keys;
}

std::string MapMouseKey(const platform::MouseState& pointer) {
  ViewState& v = G.view;
  // A pointer given by its cell points at that cell on the screen's own scale: on the map at the
  // point whose cell it is (x / CellWidth and y / CellHeight rounded), on a list at its line (rows
  // counted from the cell's top).
  platform::MouseState mouse = pointer;
  float listY = float(mouse.y);
  if (mouse.col > 0 && mouse.row > 0) {
    mouse.x = int(std::lround(float(mouse.col) * G.scr.CellWidth));
    mouse.y = int(std::lround(float(mouse.row) * G.scr.CellHeight));
    listY = (float(mouse.row) - 0.5f) * G.scr.CellHeight;
  }
  const bool moved = v.LastMouseX >= 0 && (mouse.x != v.LastMouseX || mouse.y != v.LastMouseY);
  v.LastMouseX = mouse.x;
  v.LastMouseY = mouse.y;
  // The map cursor follows the pointer on the map only: drawn over a list page, its "*" went into
  // the list's text.
  if (moved && OnMapPage()) {
    ScreenToGeo(float(mouse.x), float(mouse.y), v.CursorLat, v.CursorLon);
    ShowCursor();
  }
  if ((mouse.buttons & 3) == 0) return "";
  const double now = platform::EpochNow();
  if (std::fabs(now - v.LastClickTime) < 0.2) return "";
  v.LastClickTime = now;

  const bool onMap = OnMapPage();
  if (mouse.buttons & 2) {
    if (!onMap) {
      SetListCursorY(listY);
      return platform::ExtKey(platform::scan::Home);
    }
    platform::Screen().PrintAt(G.scr.ScreenRows / 2 + 1, 26, "ZOOM .1 .2 .5  1  2  4  8  16");
    if (!v.ZoomBarShown) {
      v.ZoomBarLat = v.CursorLat;
      v.ZoomBarLon = v.CursorLon;
    }
    v.ZoomBarShown = true;
    return "c";
  }
  if (!onMap) SetListCursorY(listY);
  if (v.ZoomBarShown) {
    v.ZoomBarShown = false;
    G.set.ViewRange *= std::exp2(std::floor((float(mouse.x) - 312) / 24));
    v.CursorLat = v.ZoomBarLat;
    v.CursorLon = v.ZoomBarLon;
    return platform::ExtKey(platform::scan::Home);
  }
  if (onMap && mouse.x < 104 && float(mouse.y) >= 42 * v.VScale) return "P";
  return "\r";
}

void MouseStep() {
  G.keys.KeyText = MapMouseKey(platform::Platform().ReadMouse());
  if (G.keys.KeyText == "c") {
    G.keys.KeyText.clear();
    platform::Platform().SetMousePosition(int(G.scr.ScreenMidX), int(G.scr.ScreenMidY));
  }
}

void KeyboardStep() {
  const bool queued = !G.keys.PendingKey.empty();
  // A queued key comes first. The keyboard is then left for the next pass, and a click read in
  // this pass is held for it: replaced by the queued key, a click (or a key read and dropped) was
  // lost, so a click right after a menu closed did nothing.
  if (!G.keys.PendingKey.empty()) {
    if (!G.keys.KeyText.empty()) G.loop.HeldMouseKey = G.keys.KeyText;
    G.keys.KeyText = std::exchange(G.keys.PendingKey, std::string());
  } else if (G.keys.KeyText.empty()) {
    G.keys.KeyText = G.loop.HeldMouseKey.empty() ? InKey() : std::exchange(G.loop.HeldMouseKey, std::string());
  }
  if (G.keys.KeyText.empty()) {
    Reminder();
    return;
  }
  // A key of the operator's own (not one the station queued for itself): a notice held on the
  // screen for them has been read.
  if (!queued) OperatorKeyTaken();
  if (G.keys.KeyText.size() == 1) G.keys.KeyText = text::UCase(G.keys.KeyText);
  G.keys.LastCommandKey = G.keys.KeyText;
  if (G.keys.KeyText.size() == 1) {
    if (!MapPreset(G.keys.KeyText[0])) DispatchSingle(G.keys.KeyText[0]);
  } else if (ZoomAndPagingStep(G.keys.KeyText)) {
    ShowAfterZoom();
  } else {
    DispatchExtended(platform::ScanOf(G.keys.KeyText));
  }
  AfterDispatch();
}

}  // namespace kelm
