// The FILE, INPUT and OPERATIONS menus (see menus.h).
#include "station/menus.h"

#include <cmath>
#include <string>

#include "core/display_mode.h"
#include "core/state.h"
#include "decode/decode_state.h"
#include "decode/operator_entry.h"
#include "decode/positions.h"
#include "decode/station_table.h"
#include "files/backup_commands.h"
#include "files/export.h"
#include "files/persistence.h"
#include "map/hooking.h"
#include "map/map_cursor.h"
#include "map/redraw.h"
#include "messaging/message_commands.h"
#include "pages/list_commands.h"
#include "pages/lists.h"
#include "platform/platform.h"
#include "station/mainloop.h"
#include "station/terminal.h"
#include "text/text.h"
#include "transmit/operator_commands.h"
#include "transmit/scheduler.h"
#include "ui/prompts.h"

namespace kelm {

namespace {

// A question whose answer, when given, replaces a text setting.
void AskText(std::string_view prompt, std::string& setting) {
  // Only a non-empty answer is stored, so the old text stays after an empty one and cannot be
  // blanked from here.
  std::string answer;
  float unused = 0;
  AskLine(answer, unused, prompt);
  if (!answer.empty()) setting = answer;
}

// Each letter turns one bit of PrinterLogMask over, so picking an item a second time takes it out
// again. The bit is the letter's place in "BMOSTWP": B gives 1, M 2, O 4, S 8, T 16, W 32, P 64. O
// is third, so 1 << 2 toggles 4, the bit AfterRowCommitted tests for objects.
void PrintMenu() {
  std::string key;
  AskKey(key, "PRINT:  All(BMOT), Blns, Msgs, Objects, Status, Traffic, Posits, Wx, None");
  // The letters here must keep their order, since the bits depend on it. A and N are not among
  // them and so reach the branches below.
  const int bit = key.size() == 1 ? text::InStr("BMOSTWP", key) : 0;
  if (bit > 0) {
    G.set.PrinterLogMask ^= 1 << (bit - 1);
  } else if (key == "A") {
    // 23 is 1 + 2 + 4 + 16, the bits of B, M, O and T. It replaces the mask instead of toggling
    // it, so S, W and P go off.
    G.set.PrinterLogMask = 23;
  } else if (key == "N") {
    G.set.PrinterLogMask = 0;
    ShowNote("");
  }
  RefreshTopLine();
}

void NetworkSharing() {
  std::string mode;
  AskKey(mode, "Master, Slave, or None");
  if (mode == "M" || mode == "S") {
    // Esc at either question leaves the sharing as it was.
    std::string path, period;
    // The period starts from the current setting. Both answers stay in locals until the second
    // question is through, so mode, path and period change together or not at all.
    float unused = 0, every = G.set.NetworkPeriod;
    if (!AskLine(path, unused, "Path for NETWORK file (example D:)") ||
        !AskLine(period, every, "Enter update periodicity in Seconds"))
      return;
    G.set.NetworkMode = mode;
    G.set.NetworkPath = path + "\\";
    G.set.NetworkPeriod = every;
  } else if (mode == "N") {
    // Only the mode is cleared; path and period keep their values.
    G.set.NetworkMode.clear();
  }
}

void OperatingSystemShell() {
  ShowPromptLine("To return to KELM, be sure you are in KELM directory and type EXIT...");
  platform::Platform().RunShell("");
  G.scr.ScreenRows = 25;
  ComputeScreenRows(G.keys.PendingKey);
  G.scr.RedrawPending = true;
}

// INPUT MY, Heading: a true course, or a magnetic one (ending in "M") corrected by MagVar.
void EnterHeading(StationRow& own) {
  // The number is read into `heading` while `answer` keeps the text, which is needed for the
  // trailing M.
  std::string answer;
  float heading = -1;
  AskLine(answer, heading, "Vehicle heading (End with M for magnetic)");
  if (answer.empty()) return;
  if (text::Right(answer, 1) == "M") heading += G.set.MagVar;
  // The inner fmod leaves a value between -360 and 360, adding 360 makes it positive, and the
  // outer one brings it below 360. So 350M with a MagVar of 15 gives 365 and then 5, and -10 gives
  // 350.
  heading = std::fmod(std::fmod(heading, 360.0f) + 360.0f, 360.0f);
  own.SetMid(ColComment, DigitsText(heading, 3));
}

void EnterRadar() {
  // Esc at either question leaves the radar as it was.
  std::string answer, scope;
  float miles = G.dec.RadarMiles, unused = 0;
  if (!AskLine(answer, miles, "Radar range in miles (0 disables)") ||
      !AskLine(scope, unused, "Alarm on RADAR stations only (R), ALL (A) or only NEW [ENTER]"))
    return;
  G.dec.RadarMiles = miles;
  // An answer other than R or A is stored as "", which AfterRowCommitted takes as new stations of
  // any kind.
  G.dec.AlarmScope = scope == "R" || scope == "A" ? scope : "";
}

// INPUT MY; false when no item was chosen.
bool InputMyMenu(StationRow& own) {
  std::string key;
  AskKey(key, "INPUT MY:  BLTNgroups, MSGgroups, Heading,  Posit,  Radar,  Status");
  if (key == "P") {
    EnterOwnPosition();  // leaves the edited own row in WorkLine (`own`)
  } else if (key == "B") {
    EnterBulletinGroups();
  } else if (key == "M") {
    AskText("Enter MSG groups separated by commas", G.set.MsgGroups);
  } else if (key == "H") {
    EnterHeading(own);
  } else if (key == "R") {
    EnterRadar();
  } else if (key == "S") {
    EnterStatusText();
  } else {
    return false;
  }
  // True means that an item was chosen, not that its question was answered: InputMenu commits the
  // own row in either case.
  return true;
}

}  // namespace

void FileMenu() {
  std::string key;
  // eXport (GPX and KML) is this station's own addition; the shorter item names keep the menu
  // on one line.
  AskKey(key, "FILE: Append, DOS, Ethernet, Load, New, Order, Print>, Replay, Save, eXport");
  if (key == "A" || key == "L") {
    const std::string name = ChooseBackupFile();
    if (name.empty()) return;
    if (key == "A")
      AppendBackup(name);
    else
      ReloadBackup(name);
    if (!OnMessagePage()) RedrawMap();
  } else if (key == "D") {
    OperatingSystemShell();
  } else if (key == "O") {
    OrderLists();
  } else if (key == "R") {
    // Housekeeping runs only when a file was chosen and ReplayFile then returned true.
    if (ChooseReplayFile() && ReplayFile()) Housekeeping();
  } else if (key == "S") {
    SaveNamedBackup();
  } else if (key == "N") {
    ClearStations();
    G.scr.RedrawPending = true;
    ShowStatusPage();
  } else if (key == "P") {
    PrintMenu();
  } else if (key == "E") {
    NetworkSharing();
  } else if (key == "X") {
    ExportMenuItem();
  }
}

void InputMenu() {
  std::string key;
  AskKey(key, "INPUT:  AddOBJ, DF, MYdata>, PwrHtGain, Save-pos, Up-pos");
  if (key == "A") {
    // An object has a row of its own, so this item returns before the own row is loaded and
    // committed.
    if (EnterObject()) ShowStationInfo(G.dec.CurStation);
    return;
  }
  // Row 0 is the own station. It is copied to WorkLine and edited there, and the table row changes
  // only at the commit below. `own` refers to WorkLine itself, so whatever the called functions
  // write there is what gets committed.
  G.dec.CurStation = 0;
  G.dec.WorkLine = G.dec.StationLine[0].View();
  StationRow& own = G.dec.WorkLine;
  if (key == "P") {
    if (!EnterPhg(PhgMode::Phg, own)) return;
  } else if (key == "D") {
    // The result is held so that the cursor is drawn again after a cancelled report too.
    const bool entered = EnterDfReport(own);
    DrawMapCursor();
    if (!entered) return;
  } else if (key == "S" || key == "U") {
    // The own row is put back after the call, so nothing done to WorkLine while saving the object
    // can reach row 0.
    const StationRow kept = own;
    SavePositionAsObject(key == "S" ? '*' : '+');
    own = kept;
  } else if (key == "M") {
    if (!InputMyMenu(own)) return;
  } else {
    return;
  }
  CommitStationRow(0, own);
}

void OperationsMenu() {
  std::string key;
  AskKey(key, "OPERATIONS:  ALARMSclear, COMM, Digipath, (E), Find, ReplayTrks, Unproto");
  if (key == "F") {
    FindCommand();
    return;
  }
  if (key == "A") {
    // The index may be -1 (no alarm) or lie beyond the table's current top, so it is checked
    // before the row's mark is blanked.
    const int a = G.dec.AlarmStation;
    if (a >= 0 && a <= G.dec.StationTop) G.dec.StationLine[size_t(a)].Set(ColMark, ' ');
    G.dec.AlarmStation = -1;
  } else if (key == "C" && !G.set.LockOn) {
    std::string port;
    AskKey(port, "GPS, WX, DF or TNC port");
    // Enter alone counts as T.
    if (port == "T" || port.empty()) {
      TncTerminal("T", "Entering CMD: mode...");
    } else if ((port == "G" && G.set.GpsPortMode != 0) || (port == "D" && G.set.DfspMode != 0)) {
      TncTerminal(port, "Entering HSP: mode...");  // the device shares the TNC port
    } else {
      AuxTerminal();
    }
    ComputeScreenRows(G.keys.PendingKey);
  } else if (key == "D") {
    DigipathMenu();
  } else if (key == "P" || key == "Q") {
    ShowMessage("Ping/Query now in XMT menu");
  } else if (key == "R") {
    if (ReplayMemory()) Housekeeping();
  }
  // U and E are not in the chain above, so this test stands apart from it. Other keys, C under
  // LockOn among them, just get the setup status drawn again.
  if (key == "U" || key == "E")
    EnterNewPath();
  else
    DrawSetupStatus();
  ShowPromptLine("");
}

}  // namespace kelm
