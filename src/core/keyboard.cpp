// The operator's keys (see keyboard.h): one key a pass, the map presets, the single-key and
// extended-key tables, the zoom and paging hand-off, and the steps after every key.
#include "core/keyboard.h"

#include <algorithm>
#include <cmath>

#include "core/mainloop.h"
#include "core/menus.h"
#include "core/prompts.h"
#include "core/setup_menu.h"
#include "core/state.h"
#include "decode/df.h"
#include "decode/operator_entry.h"
#include "decode/station_table.h"
#include "decode/telemetry.h"
#include "files/config.h"
#include "files/persistence.h"
#include "gps/gps_output.h"
#include "gps/streets.h"
#include "map/map_commands.h"
#include "map/redraw.h"
#include "map/symbols.h"
#include "map/view.h"
#include "messaging/message_commands.h"
#include "messaging/outgoing.h"
#include "messaging/morse.h"
#include "pages/display_filter.h"
#include "pages/help.h"
#include "pages/list_commands.h"
#include "pages/lists.h"
#include "pages/traffic.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/screen.h"
#include "text/text.h"
#include "transmit/operator_commands.h"
#include "weather/wx_menu.h"
#include "weather/wx_station.h"

namespace kelm {

namespace {

namespace scan = platform::scan;

// These codes are compared with what platform::ScanOf returns in DispatchExtended, next to the
// named codes in platform::scan.
constexpr int AltC = 46, AltE = 18, AltN = 49, AltS = 31, AltT = 20;  // PC scan codes

// Matches the start of the mode text only, so a longer text beginning with " MP" still counts as
// the map.
bool OnMap() {
  return text::StartsWith(G.rt.DisplayMode, " MP");
}
// Highest station row the key handlers may index. The clamp turns a negative StationTop into 0, so
// a loop up to Top() still visits row 0.
int Top() {
  return std::clamp(G.dec.StationTop, 0, MaxStationTop);
}

// Step 4a: a digit whose saved view has a latitude jumps to that view; true when it did.
bool MapPreset(char key) {
  if (key < '0' || key > '9') return false;
  const size_t k = size_t(key - '0');
  // Latitude 0 marks an unused preset. Returning false hands the digit on to DispatchSingle, where
  // 2, 4, 6 and 8 move the map cursor.
  if (G.set.MapPresetLat[k] == 0) return false;
  G.set.CenterLat = G.set.MapPresetLat[k];
  G.set.CenterLon = G.set.MapPresetLon[k];
  G.set.ViewRange = G.set.MapPresetRange[k];
  // The [ and ] keys change ReferenceRange apart from ViewRange, so a jump sets the two equal
  // again.
  G.rt.ReferenceRange = G.set.ViewRange;
  RedrawMap();
  return true;
}

// G: the last station marked for tracking, shown hooked (off the map: on a map of range 32 or less).
void TrackedStationKey() {
  // Searches downward from the highest row and stops at the first mark: with rows 3 and 7 marked
  // 'T', row 7 is taken. With no mark the key does nothing.
  int tracked = -1;
  for (int i = Top(); i >= 0 && tracked < 0; --i)
    if (G.dec.StationLine[size_t(i)].At(ColMark) == 'T') tracked = i;
  if (tracked < 0) return;
  if (!OnMap()) {
    G.rt.LastCommandKey = " ";
    // Only narrows the view: a range of 100 becomes 32, a range of 8 stays 8.
    G.set.ViewRange = std::min(G.set.ViewRange, 32.0f);
  }
  ShowHookedStation(tracked);
}

// N outside the bulletin and message pages: the next weather station after the one last shown.
void NextWeatherStation() {
  int& last = G.pages.LastWxShown;
  // The search begins one past the last row shown and never below row 1, so row 0 is never picked.
  // After row 5 it resumes at row 6.
  for (int i = std::max(last, 0) + 1; i <= Top(); ++i) {
    const char code = G.dec.StationLine[size_t(i)].At(ColSymbol);
    if (code == '_' || code == 'W') {
      last = i;
      // Unhooked first, so that a C or D typed next does not act on a station hooked earlier.
      G.rt.HookedIndex = -1;
      ShowWeatherLine(i);
      ShowStationInfo(i);
      return;
    }
  }
  // Past the last weather row the message is blanked and the position reset; the next N then
  // searches from row 1 again.
  ShowMessage("");
  last = 0;
}

// M: the MAPS menu, then what it asks for.
void MapsKey() {
  std::string key;
  // The menu returns a number for the action and fills key, which only the zoom case uses. A
  // number without a case changes nothing further here.
  switch (MapMenu(key)) {
    case 1:
      RedrawMap();
      break;
    case 2:
      PlotAllStations();
      break;
    case 3:
      PlotLabels();
      break;
    case 4:
      // The view is re-centred on the cursor only when Zoom accepts the key, as ShowAfterZoom does
      // for the zoom keys.
      if (Zoom(key)) {
        G.set.CenterLat = G.view.CursorLat;
        G.set.CenterLon = G.view.CursorLon;
        RedrawMap();
      }
      break;
    case 6:
      RedrawBordersAndLabels();
      break;
    case 7:
      // The two are exchanged rather than overwritten, so the earlier choice is kept and a second
      // exchange restores it.
      std::swap(G.map.BestMap, G.map.PreviousBestMap);
      RedrawSameMap();
      break;
    case 9:
      LoadMapList();
      RedrawMap();
      break;
    default:
      break;
  }
}

// ENTER acts according to the page on the screen. The position output at the end is tied to no
// page: it needs only a CurStation of 0 or more, read after the page's command has run.
void EnterKey() {
  if (text::StartsWith(G.rt.DisplayMode, "PO"))
    PositionCommands();
  else if (text::StartsWith(G.rt.DisplayMode, "LS"))
    StatusListCommands();
  else if (OnMap())
    HookCommand();
  if (G.dec.CurStation >= 0) OutputOwnPosition(G.dec.CurStation);
}

// With a valid hooked row, C blanks that row's mark and drops the alarm station without opening
// the menu. It is the same column TrackedStationKey searches for 'T', so G no longer finds the
// row. The menu opens only when nothing valid is hooked.
void ControlsKey() {
  const int h = G.rt.HookedIndex;
  if (h >= 0 && h <= Top()) {
    G.dec.StationLine[size_t(h)].Set(ColMark, ' ');
    G.rt.AlarmStation = -1;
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
  G.rt.ReferenceRange = G.set.ViewRange;
  // Must be cleared before AfterDispatch runs, which would otherwise write the dozing line over
  // the new map and set the mode to "DOZ".
  G.rt.ScreenDozing = false;
  RedrawMap();
  G.rt.AuxLastTime = 0;
}

// Single keys, in dispatch order.
void DispatchSingle(char key) {
  // KeyboardStep has already upper-cased the key, so capitals are enough here. The numeric cases
  // are control characters: 13 is Enter, 14 is Ctrl-N and 27 is Escape.
  switch (key) {
    case 13:
      EnterKey();
      break;
    case 'A':
      G.pages.ChronoListTop = 0;
      ShowChronoPage(true);
      break;
    case 'B':
      ShowBulletinPage();
      break;
    case 'C':
      ControlsKey();
      break;
    case 'D':
      // Row 0 is excluded, unlike in ControlsKey: with row 0 or nothing hooked, D shows the path
      // page instead of deleting.
      if (G.rt.HookedIndex > 0 && G.rt.HookedIndex <= Top()) {
        DeleteStation(G.rt.HookedIndex);
        RedrawMap();
      } else {
        ShowPathPage("");
      }
      break;
    case 'E':
      EraseOutgoing();
      break;
    case 'F':
      FileMenu();
      break;
    case 'G':
      TrackedStationKey();
      break;
    case 'H':
      ShowHeardPage();
      break;
    case '?':
      HelpMenu();
      break;
    case 'I':
      if (!G.set.LockOn) InputMenu();
      break;
    case 'J':
      if (JustMenu()) {
        RedrawMap();
        G.rt.AuxLastTime = 0;
      }
      break;
    case 'K':
      KillOldestIncoming();
      break;
    case 'L':
      ShowStatusPage();
      break;
    case 'M':
      MapsKey();
      break;
    case 'N':
      if (G.rt.DisplayMode == "BLTN")
        ShowRadiogram(1, 0);
      else if (text::Right(G.rt.DisplayMode, 4) == "READ")
        ShowRadiogram(2, 0);
      else
        NextWeatherStation();
      break;
    case 'O':
      OperationsMenu();
      break;
    case 'P':
      ShowPositionList();
      break;
    case 'Q':
      QuitDialog();
      break;
    case 'T':
      ShowTrafficLines();
      break;
    case ' ':
      SpaceKey();
      break;
    case 'S':
      ComposeMessage("S");
      break;
    case 'R':
      ShowMessageHelp();
      ShowMessagePage();
      break;
    case 'U':
      ViewTextFile("UNPROTO.sys", 0);
      EnterNewPath();
      break;
    case 'V':
      WriteStreetFiles();
      G.rt.AuxLastTime = Now();
      ShowViewPage(G.ser.ViewRingNext);
      break;
    case 'W': {
      if (G.rt.DisplayMode == "READ") {  // on the message page: when each line goes out next
        ShowMessageCountdowns();
        break;
      }
      // Clamped because CurrentSlot indexes Slots on the next line.
      const int slot = std::clamp(G.map.CurrentSlot, 0, MapSlotCount - 1);
      const WxMenuAfter after = WxMenu(G.map.Slots[size_t(slot)].LabelCount);
      if (after == WxMenuAfter::LabelFormats) ChooseLabelFormat();
      if (after != WxMenuAfter::Nothing) RedrawMap();
      break;
    }
    case 'X':
      XmtMenu();
      break;
    case 'Y':
      TogglePerspective();
      break;
    case 'Z':
      break;
    case '+':
    case '>':
    case '.':
      StepHookedStation(1);
      break;
    case '-':
    case '<':
    case ',':
      StepHookedStation(-1);
      break;
    case ']':
      // Halves the reference range only, 64 becoming 32; ViewRange keeps its value, so SpaceKey
      // can restore from it.
      G.rt.ReferenceRange /= 2;
      RedrawBordersAndLabels();
      break;
    case '[':
      G.rt.ReferenceRange *= 2;
      if (G.map.BordersMode)
        RedrawBordersAndLabels();
      else
        RedrawMap();
      break;
    // The digit moves arrive here only when MapPreset found no saved view. They step 20, where the
    // arrow keys step 5.
    case '6':
      MoveMapCursor(0, 20);
      break;
    case '4':
      MoveMapCursor(0, -20);
      break;
    case '8':
      MoveMapCursor(20, 0);
      break;
    case '2':
      MoveMapCursor(-20, 0);
      break;
    case 14:
      ToggleNetControl();
      break;
    case '\t':
      if (!G.rt.ScreenDozing) DrawSetupStatus();
      break;
    case 27:
      CursorToCenter();
      break;
    default:
      break;  // a key without an entry does nothing
  }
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

// Switches between 25 rows and the configured count. The cell height follows: 14 * 4 / 7 = 8 for
// 25 rows, 8 * 4 / 7, about 4.57, for the other.
void ScreenRowsKey() {
  if (G.scr.ScreenRows == G.set.ScreenLines) {
    G.scr.ScreenRows = 25;
    G.scr.CellHeight = 14 * 4.0f / 7;
  } else {
    G.scr.ScreenRows = G.set.ScreenLines;
    G.scr.CellHeight = 8 * 4.0f / 7;
  }
  // Applied after either switch, but only for a configured count of 43; the redraw is left pending
  // rather than done here.
  if (G.set.ScreenLines == 43) {
    ComputeScreenRows(G.rt.PendingKey);
    platform::Screen().SetVisibleRows(G.scr.ScreenRows);
    G.rt.RedrawPending = true;
  }
}

// Extended keys, by scan code.
void DispatchExtended(int scanCode) {
  // On a list page Up and Down move the list cursor, and Left and Right do nothing.
  const bool list = ListCursorPage();
  switch (scanCode) {
    case scan::Insert:
      MoveHookedStation();
      break;
    case scan::Right:
      if (!list) MoveMapCursor(0, 5);
      break;
    case scan::Left:
      if (!list) MoveMapCursor(0, -5);
      break;
    case scan::Up:
      if (list)
        MoveListCursor(-1);
      else
        MoveMapCursor(5, 0);
      break;
    case scan::Down:
      if (list)
        MoveListCursor(1);
      else
        MoveMapCursor(-5, 0);
      break;
    case scan::End:
      ReturnToHomeView();
      break;
    case AltE:
      if (G.rt.DisplayMode == "BLTN") EraseBulletins();
      break;
    case AltN:
      ComposeRadiogram();
      break;
    case AltC:
      for (int i = 0; i <= Top(); ++i) G.dec.StationHeader[size_t(i)].Set(1, ' ');
      ShowPathPage("");
      break;
    case AltT:
      DrawTelemetryPage(true);
      break;
    case AltS:
      AltSetupKey();
      break;
    case scan::F1:
      HelpMenu();
      // The help menu may have changed the mode, so it is tested afterwards; the map name must be
      // in entry 0 before the redraw.
      if (G.rt.DisplayMode == "CD") {
        G.map.MapListEntries[0].Name = "CD.MAP";
        RedrawSameMap();
      }
      break;
    case scan::F2:
      ComposeMessage("F2");
      break;
    case scan::F5:
      FadePointKey();
      break;
    case scan::F6:
      G.rt.QrtOn = !G.rt.QrtOn;
      DrawOperStatus();
      break;
    case scan::F7:
      ScreenRowsKey();
      break;
    case scan::F8:
      G.rt.AuxLastTime = 0;
      break;
    case scan::F9:
      MapPositionDialog();
      if (!G.rt.ScreenDozing) RedrawMap();
      break;
    case scan::F10:
      // The first press only sets the flag; AfterDispatch draws the dozing line in the same pass.
      if (G.rt.ScreenDozing)
        ShowStatusPage();
      else
        G.rt.ScreenDozing = true;
      break;
    default:
      break;
  }
}

// After a zoom or page step: the page it names again, or the map re-centred on the cursor.
void ShowAfterZoom() {
  // The key just typed was longer than one character, so a one-letter page name here was put there
  // by ZoomAndPagingStep.
  const std::string page = G.rt.LastCommandKey;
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
  } else if (page == "C") {
    if (!OnMap()) {
      G.rt.LastCommandKey = " ";
      G.set.ViewRange = std::min(G.set.ViewRange, 32.0f);
    }
    ShowHookedStation(G.dec.CurStation);
  } else {
    G.set.CenterLat = G.view.CursorLat;
    G.set.CenterLon = G.view.CursorLon;
    RedrawMap();
  }
}

// Step 6: what every key is followed by.
void AfterDispatch() {
  G.rt.LastKeyTime = Now();
  if (NetControlOn())
    ShowWarning(" ***  CAUTION!  NETCON is enabled!  You control ALL POSITS!  (^N to cancel)  ***");
  if (G.rt.ScreenDozing) {
    platform::Screen().PrintAt(2, 1,
                               " SCREEN is DOZing... Hit SPACE-BAR for map or 'L,P,H,D,R,T' to restore");
    // Set before the map test below, so dozing also drops the hook and the map overlays.
    G.rt.DisplayMode = "DOZ";
  }
  if (!OnMap()) {
    // A hook does not outlive the map page: D typed on a list shows the path page and cannot
    // delete a station hooked before.
    G.rt.HookedIndex = -1;
    G.map.BordersMode = false;
    G.map.OverlapsMode = false;
    G.view.FilterBannerOn = false;
  }
  if (G.set.GameOn) ShowGameCounters();
  const bool bulletin = NewBulletinWaiting();
  // Both reminders share one timer, so keys typed within 10 seconds of the last one stay silent.
  // Being part of the key steps, the reminder needs a key to appear.
  if ((bulletin || G.rt.NetMinimizeOn) && SecondsSince(G.pages.LastReminderTime) > 10) {
    if (bulletin) ShowMessage("NEW BULLETIN! CK B-PAGE");
    if (G.rt.NetMinimizeOn) ShowMessage("NET MINIMIZED!  Overide with C-X)");
    PlayMorse("B");
    G.pages.LastReminderTime = Now();
  }
  // Emptied last, since the handlers above read it or replace it while the key is processed.
  G.rt.LastCommandKey.clear();
}

}  // namespace

// Overwrites KeyText on each call, with empty text too, so it has to run before KeyboardStep for a
// mouse key to be taken up. The lower-case "c" is consumed here by moving the pointer; left in
// place, it would be upper-cased and dispatched as the C key.
void MouseStep() {
  G.rt.KeyText = MapMouseKey(platform::Platform().ReadMouse());
  if (G.rt.KeyText == "c") {
    G.rt.KeyText.clear();
    platform::Platform().SetMousePosition(320, int(G.view.ScreenMidY));
  }
}

// Takes one key by precedence: PendingKey replaces anything else, then text left by the mouse,
// then the keyboard, which is read only when the mouse gave nothing.
void KeyboardStep() {
  if (G.rt.KeyText.empty()) G.rt.KeyText = InKey();
  if (!G.rt.PendingKey.empty()) {
    G.rt.KeyText = G.rt.PendingKey;
    G.rt.PendingKey.clear();
  }
  // Without a key AfterDispatch is skipped too, so LastKeyTime keeps the time of the last real
  // key.
  if (G.rt.KeyText.empty()) return;
  // Longer texts are extended keys whose characters carry a code; changing their case could turn
  // one key into another.
  if (G.rt.KeyText.size() == 1) G.rt.KeyText = text::UCase(G.rt.KeyText);
  G.rt.LastCommandKey = G.rt.KeyText;
  if (G.rt.KeyText.size() == 1) {
    // Presets are tried first, so a digit with a saved view never reaches its cursor move.
    if (!MapPreset(G.rt.KeyText[0])) DispatchSingle(G.rt.KeyText[0]);
  } else if (ZoomAndPagingStep(G.rt.KeyText)) {
    ShowAfterZoom();
  } else {
    DispatchExtended(platform::ScanOf(G.rt.KeyText));
  }
  AfterDispatch();
}

}  // namespace kelm
