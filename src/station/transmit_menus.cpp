// The XMT, CONTROLS and FILTERS menus and the POSrate and meteor-scatter setups (see
// transmit_menus.h).
#include "station/transmit_menus.h"

#include <algorithm>
#include <cmath>

#include "core/setting_table.h"
#include "core/state.h"
#include "decode/decode_state.h"
#include "decode/own_station.h"
#include "decode/station_table.h"
#include "files/config.h"
#include "gps/streets.h"
#include "messaging/outgoing.h"
#include "pages/path_page.h"
#include "station/scheduler_pass.h"
#include "text/text.h"
#include "transmit/own_packets.h"
#include "transmit/paths.h"
#include "transmit/scheduler.h"
#include "transmit/transmit_state.h"
#include "ui/morse.h"
#include "ui/menu_help.h"
#include "ui/prompts.h"

namespace kelm {

using text::NumText;

// The question is asked before the clock is read, so time spent choosing counts towards the wait.
// Everything sent from here runs with XmtNow set to "X", which is cleared once the choice has been
// carried out.
void XmtMenu() {
  std::string key;
  AskKey(key, "XMT:  All, Bulletins, CQ, LastACK, Messages, Objects, Posit, Query, Status");
  auto& tx = G.tx;
  const float clock = Now();
  // Whole seconds since the last command, whichever way the clock moved. After 3.7 seconds d is 3
  // and the operator is told to wait 5; the menu acts from 9 seconds on.
  const int d = int(std::floor(std::fabs(clock - tx.LastXmtCommandTime)));
  if (d <= 8) {
    ShowMessage(" Transmitting too rapidly.  (Wait" + NumText(8 - d) + " secs)...");
    return;
  }
  // Each case must leave by break, not return, or XmtNow would stay set after the menu.
  tx.XmtNow = "X";
  tx.LastXmtCommandTime = clock;
  const char k = AnswerLetter(key);
  switch (k) {
    case 'A':
      // With SpaceOn set nothing goes out, yet the waiting time still starts.
      if (!G.set.SpaceOn) SchedulerPass();
      break;
    case 'B':
      MessageStep("B");
      break;
    case 'C':
      SendCq();
      break;
    case 'L':
      // Nothing is sent from this case; it only sets the counter.
      G.tx.DelayedAckCounter = 26;
      break;
    case 'S':
      StatusStep();
      break;
    case 'P':
      PositionStep();
      break;
    case 'O':
      ObjectsStep();
      break;
    case 'Q':
      QueryMenu();
      break;
    case 'M': {
      float n = 0;
      if (!AskNumber("Which MSG line", n)) {  // Esc: nothing sent, and no waiting time
        tx.LastXmtCommandTime = 0;
        break;
      }
      SetMessageLineDue(int(n), clock);
      MessageStep("");
      break;
    }
    default:
      tx.LastXmtCommandTime = 0;
      break;  // a mistyped letter costs no waiting time
  }
  // Only what was chosen goes out forced; the next scheduler pass runs on the due times again.
  tx.XmtNow.clear();
}

// The caller gets the raw key, even one that matches no item, while the switch works on its letter
// form.
void ControlsMenu(std::string& answerOut) {
  auto& s = G.set;
  std::string key;
  AskKey(key, "CONTROLS:  Bands>, Cw, DR, Filters>, Metric, Log, Streets, Xmt, Uplnks");
  answerOut = key;
  const char k = AnswerLetter(key);
  switch (k) {
    case 'B':
      BandsMenu();
      break;
    case 'C':
      CwMenu();
      break;
    case 'D':
      Toggle(s.DeadReckoningOn);
      break;
    case 'F':
      FiltersMenu();
      break;
    case 'L':
      Toggle(s.LogOn);
      break;
    case 'M':
      Toggle(s.MetricOn);
      break;
    case 'S':
      StreetsMenu();
      break;
    case 'U':
      Toggle(s.UplinksOn);
      break;
    case 'X':
      // The redraw below runs DrawOperStatus, which turns TransmitOn off again when there is
      // neither a TNC port nor a feed that packets are sent to.
      Toggle(s.TransmitOn);
      if (s.TransmitOn) G.tx.NetMinimizeOn = false;
      break;
    default:
      break;
  }
  DrawSetupStatus();
}

void FiltersMenu() {
  auto& s = G.set;
  std::string key;
  // "?" lists what each filter does; the destination filter's line says how much it hid.
  const std::string hidden =
      "frames with other programs' destinations hidden so far: " + std::to_string(G.dec.DestinationFiltered);
  // The letters in this table feed the help only; the switch below does the work, so the two must
  // be kept in step.
  AskMenuKey(key, "FILTERS:  Fade-gray, HFgate, Junk, Limit, PosFltr, Other/BCNS", "CONTROLS FILTERS",
             {{'F', "Fade-gray", "FadeMinutes"},
              {'H', "HFgate", "HfGateFilterOn"},
              {'J', "Junk", "JunkFilterOn"},
              {'L', "Limit", "PathLengthLimit"},
              {'P', "PosFltr", "PosFilterOn"},
              {'O', "Other/BCNS", "OtherFilterOn"},
              {'O', "", "", hidden}});
  const char k = AnswerLetter(key);
  switch (k) {
    case 'F': {
      // The answer goes into a copy, so Esc leaves the setting alone; a negative entry is stored
      // as 0.
      float minutes = s.FadeMinutes;
      if (!AskNumber("Enter Fade time (120 minutes is standard) [" + NumText(s.FadeMinutes) + "]", minutes)) break;
      s.FadeMinutes = std::max(0.0f, minutes);
      if (s.FadeMinutes == 0) G.tx.FadeChangedTime = Now();
      break;
    }
    case 'H':
      Toggle(s.HfGateFilterOn);
      DrawSetupStatus();
      break;
    case 'J':
      Toggle(s.JunkFilterOn);
      if (s.JunkFilterOn)
        ShowOnQuestionLine("The JUNK filter will slow packet processing.  May be a problem on slow PC's...");
      break;
    case 'L':
      PathLengthLimitPrompt();
      break;
    case 'O':
      Toggle(s.OtherFilterOn);
      break;
    case 'P':
      Toggle(s.PosFilterOn);
      break;
    default:
      break;
  }
}

void PosRateSetup() {
  auto& s = G.set;
  const bool device = s.GpsOn || s.WxStationKind != 0 || s.DfUnitKind != 0 || s.DfspMode != 0;
  // The first question writes straight into the setting, so the old value is kept for an Esc at
  // the second one.
  const float refreshBefore = s.AuxRefreshSecs;
  if (device) {
    if (!AskNumber(
            "Enter desired GPS/LORAN/WX/DF screen refresh period in secs (" + NumText(s.AuxRefreshSecs) + ") ",
            s.AuxRefreshSecs))
      return;
    // The minimums apply in turn and the highest wins: an entry of 0 becomes 1 with a DF unit
    // alone, but 5 if GPS is on as well.
    if (s.DfUnitKind != 0 && s.AuxRefreshSecs < 1) s.AuxRefreshSecs = 1;
    if (s.WxStationKind != 0 && s.AuxRefreshSecs < 5) s.AuxRefreshSecs = 5;
    if ((s.GpsOn || s.StreetOutputOn) && s.AuxRefreshSecs < 5) s.AuxRefreshSecs = 5;
  }
  const std::optional<std::string> typed = AskNumber(
      "Enter transmit period for your GPS/WX/DF packet in secs (" + NumText(s.AuxTransmitSecs) + ") ",
      s.AuxTransmitSecs);
  if (!typed) {  // Esc: both periods as they were
    s.AuxRefreshSecs = refreshBefore;
    return;
  }
  // Enter alone leaves the beacon's timing as it is; a typed 45 restarts it with 22.
  if (!typed->empty()) RestartPositionBeacon(std::floor(s.AuxTransmitSecs / 2));
  if (s.AuxTransmitSecs < 10) s.AuxTransmitSecs = 10;
}

// The answers go into the live settings as they are given, and true is returned only when all
// questions were answered.
bool MeteorScatterSetup() {
  auto& s = G.set;
  // Esc at any question leaves the settings and the own status line as they were.
  const Settings before = s;
  const std::string statusBefore = OwnStatusLine().Str();
  auto cancel = [&] {
    s = before;
    OwnStatusLine() = statusBefore;
    return false;
  };
  s.MscatterOn = true;
  s.PathLengthLimit = 4;
  float heading = 0, watts = 0;
  if (!AskNumber("Enter beam heading", heading)) return cancel();
  heading = std::clamp(heading, 0.0f, 359.0f);
  // Tens of degrees as one character, 0 to 9 and then A to Z: 90 gives "9", 100 gives 58, which
  // the added 7 moves past the punctuation to "A", and 359 gives "Z".
  int h = 48 + int(heading / 10);
  if (h > '9') h += 7;
  if (!AskNumber("Enter transmitter power", watts)) return cancel();
  // The digit is the square root of the power in hundreds of watts, kept within 1 to 9: 400 watts
  // gives "2", 50 watts gives "1".
  const int p = std::clamp(48 + int(std::sqrt(std::max(0.0f, watts) / 100)), int('1'), int('9'));
  std::string btext, prompt = "Enter any BText if any";
  float unused = 0;
  if (!AskLine(btext, unused, prompt)) return cancel();
  // The variable prompt goes in as the question and is read back as the typed text, so btext
  // decides whether anything was entered.
  const std::string typed = btext.empty() ? std::string() : prompt;  // as typed, not upper-cased
  OwnStatusLine() = text::Pad(text::Pad(OwnStatusLine().Str(), 25) + typed + "^" + char(h) + char(p), 80);
  if (!AskNumber("Enter XMT duty cycle in percent [" + NumText(s.MscatterDutyPct) + "]", s.MscatterDutyPct))
    return cancel();
  s.MscatterDutyPct = std::clamp(s.MscatterDutyPct, 0.0f, 100.0f);
  const StationRow& own = OwnStationLine();
  // Both are compared as text, which orders correctly because the digits have a fixed width.
  // Latitude 35 with longitude 080 suggests sector 2, 40 with 100 suggests 4.
  const std::string lat(own.Mid(ColPosition, 2)), lon(own.Mid(28, 3));
  int sector = 1;
  if (lat <= "38" && lon <= "095") sector = 2;
  if (lat <= "38" && lon > "095") sector = 3;
  if (lat > "38" && lon > "095") sector = 4;
  float chosen = float(sector);
  if (!AskNumber("NE=1, SE=2, SW=3 & NW=4.  Select transmit sector [" + std::to_string(sector) + "]", chosen))
    return cancel();
  s.MscatterSector = std::clamp(int(chosen), 1, 4);
  // The path goes only once every question was answered (the sector question came after it).
  s.UnprotoPath.clear();
  G.tx.PathForThisFrame.clear();
  SelectPath(0);
  return true;
}

void PathLengthLimitPrompt() {
  float limit = G.set.PathLengthLimit;
  std::string answer;
  AskLine(answer, limit, "LIMIT Digi Path length (4 to 62) [" + text::NumText(limit) + "]");
  // The limits come from the settings table, not from the prompt's wording. The lookup is used
  // unchecked, so this name must stay in the table and have bounds.
  const SettingBounds& range = *FindSetting("PathLengthLimit")->bounds;
  G.set.PathLengthLimit = std::clamp(std::floor(limit), float(range.min), float(range.max));
  ShowPathPage();
}

}  // namespace kelm
