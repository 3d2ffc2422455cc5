// The SETUP menu (see setup_menu.h). Each level shows its menu with AskKey and acts on the first
// letter of the answer; a toggle turns an on/off setting over, and the items the TNC destination
// depends on initialise the TNC again at once.
#include "station/setup_menu.h"

#include <cmath>
#include <string_view>

#include "core/setting_table.h"
#include "core/settings_by_name.h"
#include "core/state.h"
#include "gateway/gateway.h"
#include "gps/gps_menu.h"
#include "platform/screen.h"
#include "serial/feed.h"
#include "serial/tnc_control.h"
#include "station/transmit_menus.h"
#include "text/text.h"
#include "transmit/own_packets.h"
#include "transmit/scheduler.h"
#include "ui/menu_help.h"
#include "ui/prompts.h"

namespace kelm {

namespace {

// A number question for a setting: an answer outside the setting's range (from the table of
// settings) is refused and the old value kept, as --set refuses it. False when the question was
// cancelled with Esc (the value is as it was).
bool AskSettingNumber(std::string_view prompt, std::string_view setting, float& value) {
  float answer = value;
  if (!AskNumber(prompt, answer)) return false;
  if (WithinBounds(setting, answer)) value = answer;
  return true;
}

// Sends the settings the destination address depends on to the TNC (`mode` 0), or asks which init
// file to send and initialises the TNC from it (`mode` 999).
void ReinitTnc(int mode) {
  InitTnc(mode);
}

void DfSetupMenu(std::string& key) {
  Settings& s = G.set;
  AskMenuKey(key, "DF SETUP:   DFSP,  J-dfJr,  MAGvar", "SETUP DF",
             {{'D', "DFSP", "DfspMode"}, {'J', "J-dfJr", "DfspMode"}, {'M', "MAGvar", "MagVar"}});
  switch (AnswerLetter(key)) {
    case 'M':
      if (!AskSettingNumber("Enter your magnetic variation in degrees (W is -)", "MagVar", s.MagVar)) break;
      s.MagVar = std::trunc(s.MagVar);
      ShowOnQuestionLine("MagVar only corrects Magnetic DF BEAM HEADINGS to TRUE.  All KELM is TRUE!");
      break;
    case 'D':
      s.DfspMode = s.DfspMode != 0 ? 0 : 55;
      break;
    case 'J':
      s.DfspMode = s.DfspMode != 0 ? 0 : 66;
      break;
    default:
      break;
  }
}

void OtherMenu(std::string& key) {
  Settings& s = G.set;
  AskMenuKey(key, "OTHER:  AvgGndLvl, Beeps, DailySave,  EGA, Game, Lock, Redraw, ScrnSavr, Zone", "SETUP OTHER",
             {{'A', "AvgGndLvl", "GroundLevelFt"},
              {'B', "Beeps", "BeepsOff"},
              {'D', "DailySave", "DailySaveOn"},
              {'E', "EGA", "", "asks a screen mode; the text display has one, no setting changes"},
              {'G', "Game", "GameOn"},
              {'L', "Lock", "LockOn"},
              {'R', "Redraw", "RedrawOn RedrawSecs"},
              {'S', "ScrnSavr", "ScreenSaverOn"},
              {'Z', "Zone", "TimeZone"}});
  switch (AnswerLetter(key)) {
    case 'A':
      AskSettingNumber("Enter your average ground level above sea level in Feet", "GroundLevelFt",
                       s.GroundLevelFt);
      break;
    case 'B':
      Toggle(s.BeepsOff);
      break;
    case 'D':
      Toggle(s.DailySaveOn);
      break;
    case 'E': {
      float unused = 0;  // the display has one text mode: the answer changes nothing
      AskNumber("Enter screen mode (the text display has only one)", unused);
      break;
    }
    case 'G':
      if (Toggle(s.GameOn)) ResetGameCounters();
      break;
    case 'L':
      Toggle(s.LockOn);
      break;
    case 'R':
      // Esc at the period leaves the redraw off, as it was.
      if (Toggle(s.RedrawOn) && !AskSettingNumber("Enter Re-draw period in seconds", "RedrawSecs", s.RedrawSecs))
        s.RedrawOn = false;
      break;
    case 'S':
      Toggle(s.ScreenSaverOn);
      break;
    case 'Z':
      AskSettingNumber("Enter new time zone (-5 = EST)", "TimeZone",
                       s.TimeZone);  // the zones local time can have
      break;
    default:
      break;
  }
}

void ModesMenu(std::string& key) {
  Settings& s = G.set;
  AskMenuKey(key, "MODES:  Autospace, altNet, DX, Master, OutNEWgga, Special, ZipLan", "SETUP MODES",
             {{'A', "Autospace", "AutoSpaceOn"},
              {'N', "altNet", "AltNetTo"},
              {'D', "DX", "", "no longer part of KELM: changes nothing"},
              {'M', "Master", "LanMode"},
              {'O', "OutNEWgga", "OutNewGga"},
              {'S', "Special", "SpecialMode OtherFilterOn"},
              {'Z', "ZipLan", "LanMode"}});
  switch (AnswerLetter(key)) {
    case 'A':
      if (s.AutoSpaceOn) {
        s.AutoSpaceOn = false;
      } else {
        s.AutoSpaceOn = s.SpaceOn;  // it only comes on with the Space format
        ClearDigipeatSeen();
      }
      break;
    case 'N': {
      std::string answer;
      float unused = 0;
      if (!AskLine(answer, unused, "Enter AltNet TO address")) return;  // Esc: the address stays
      s.AltNetTo = answer;  // empty: back to the normal destination
      ReinitTnc(0);
      break;
    }
    case 'D':
      ShowOnQuestionLine("The DX mode is no longer part of KELM.");
      AskKey(key, "H");
      break;
    case 'M':
      if (s.LanMode == 1)
        s.LanMode = 0;
      else if (s.LanMode == 0)
        s.LanMode = 1;
      break;
    case 'O':
      if (s.OutGgaOn) Toggle(s.OutNewGga);
      break;
    case 'S':
      if (Toggle(s.SpecialMode)) s.OtherFilterOn = true;
      ReinitTnc(0);
      DrawOperStatus();
      break;
    case 'Z':
      s.LanMode = s.LanMode != 0 ? 0 : -1;
      break;
    default:
      return;
  }
  ShowNote("");
}

void FormatsMenu(std::string& key) {
  Settings& s = G.set;
  AskMenuKey(key, "FORMATS:   Compressed, Grid-in-to, Mscatter,  NORMALkelm,  Space", "SETUP FORMATS",
             {{'C', "Compressed", "CompressedOn"},
              {'G', "Grid-in-to", "GridFormatOn"},
              {'M', "Mscatter", "MscatterOn MscatterDutyPct MscatterSector PathLengthLimit"},
              {'N', "NORMALkelm", "SpaceOn MscatterOn AutoSpaceOn PathLengthLimit"},
              {'S', "Space", "SpaceOn AutoSpaceOn"}});
  switch (AnswerLetter(key)) {
    case 'C':
      Toggle(s.CompressedOn);
      break;
    case 'G':
      Toggle(s.GridFormatOn);
      break;
    case 'S':
      if (Toggle(s.SpaceOn))
        ClearDigipeatSeen();
      else
        s.AutoSpaceOn = false;
      break;
    case 'N':
      s.SpaceOn = s.MscatterOn = s.AutoSpaceOn = false;
      s.PathLengthLimit = 27;
      break;
    case 'M':
      if (!MeteorScatterSetup()) return;  // Esc: the format as it was
      break;
    default:
      return;
  }
  ReinitTnc(0);  // the destination address depends on the format
  ShowNote("");
}

// A text question on the question line with the answer as typed (case kept); `masked` echoes "*".
// Returns false when the answer was empty or the question was cancelled with Esc (the setting
// stays).
bool AskText(std::string_view prompt, std::string& answer, int maxLength, bool masked = false) {
  auto& scr = platform::Screen();
  const int row = G.scr.ScreenRows - 2;
  scr.PrintAt(row, 1, text::Space(80));
  scr.PrintAt(row, 1, " " + std::string(prompt) + "? ");
  answer = text::Trim(ReadLineFromKeyboard(std::min(maxLength, 80 - scr.CursorCol()), masked).value_or(""));
  scr.PrintAt(row, 1, text::Space(80));
  return !answer.empty();
}

// Sets a text setting by name, or says on the question line why the answer was refused.
void SetTextSetting(std::string_view name, const std::string& value) {
  std::string why;
  if (!SetSettingByName(name, value, &why)) ShowOnQuestionLine(why);
}

// The GATEWAY submenu of NET: the two directions of the gateway, the heard-directly window, the
// radio path and the two bounds of what goes to the radio, shown first; C shows the gateway page.
void GatewayMenu(std::string& key) {
  Settings& s = G.set;
  const std::string path = s.GateRadioPath.empty() ? std::string("direct") : s.GateRadioPath;
  ShowOnQuestionLine(text::Left(std::string("Gate to feed ") + (s.GateToFeedOn ? "ON" : "off") + "  to radio " +
                                    (s.GateToRadioOn ? "ON" : "off") + "  heard " +
                                    text::NumBare(s.GateHeardMinutes) + " min  path " + path + "  " +
                                    std::to_string(s.GateRadioPerMinute) + "/min " +
                                    std::to_string(s.GateRadioPerFiveMinutes) + "/5min",
                                78));
  AskMenuKey(key, "GATEWAY:  Up-to-feed, Down-to-radio, Heard-mins, Path, perMin, Five-min, Counts",
             "SETUP NET GATEWAY",
             {{'U', "Up-to-feed", "GateToFeedOn"},
              {'D', "Down-to-radio", "GateToRadioOn"},
              {'H', "Heard-mins", "GateHeardMinutes"},
              {'P', "Path", "GateRadioPath"},
              {'M', "perMin", "GateRadioPerMinute"},
              {'F', "Five-min", "GateRadioPerFiveMinutes"},
              {'C', "Counts", "", "shows the gateway page: what went up and down"}});
  std::string answer;
  float number = 0;
  switch (AnswerLetter(key)) {
    case 'U':
      ShowOnQuestionLine(Toggle(s.GateToFeedOn) ? "What the radio hears goes up to the feed (with a verified login)"
                                                : "Nothing heard on the radio goes to the feed");
      break;
    case 'D':
      ShowOnQuestionLine(Toggle(s.GateToRadioOn)
                             ? "Messages from the feed to stations heard directly go out on the radio"
                             : "Nothing from the feed goes out on the radio");
      break;
    case 'H':
      number = s.GateHeardMinutes;
      AskSettingNumber("Minutes a station heard directly counts as in radio range (1 to 1440)", "GateHeardMinutes",
                       number);
      s.GateHeardMinutes = number;
      break;
    case 'P':
      if (AskText("Radio path, digipeaters with commas (- for direct) [" + path + "]", answer, 60))
        SetTextSetting("GateRadioPath", answer == "-" ? "" : text::UCase(answer));
      break;
    case 'M':
      number = float(s.GateRadioPerMinute);
      AskSettingNumber("Most packets gated to the radio in a minute (1 to 60)", "GateRadioPerMinute", number);
      s.GateRadioPerMinute = int(std::lround(number));
      break;
    case 'F':
      number = float(s.GateRadioPerFiveMinutes);
      AskSettingNumber("Most packets gated to the radio in five minutes (1 to 300)", "GateRadioPerFiveMinutes",
                       number);
      s.GateRadioPerFiveMinutes = int(std::lround(number));
      break;
    case 'C':
      DrawGatewayPage();
      break;
    default:
      break;
  }
}

// The NET submenu: the network feed's server, passcode, filter and sending, and the gateway. The
// current values are shown first, the passcode masked; "-" as an answer empties a setting.
void NetMenu(std::string& key) {
  Settings& s = G.set;
  const std::string server = s.FeedServer.empty() ? std::string("none") : s.FeedServer;
  const std::string pass = s.FeedPasscode.empty() || s.FeedPasscode == "-1" ? std::string("rx-only") : MaskedValue(s.FeedPasscode);
  const std::string state = FeedStatusText();
  ShowOnQuestionLine(text::Left("Feed " + server + "  pass " + pass + "  send " + (s.FeedSendOn ? "ON" : "off") +
                                    (state.empty() ? "" : "  " + state) +
                                    (s.FeedFilter.empty() ? "" : "  filter " + s.FeedFilter),
                                78));
  AskMenuKey(key, "NET feed:  Filter, Gateway>, Passcode, Server, Xmit-to-feed (on/off)", "SETUP NET",
             {{'F', "Filter", "FeedFilter"},
              {'G', "Gateway>", "", "the GATEWAY menu (? there lists its settings)"},
              {'P', "Passcode", "FeedPasscode"},
              {'S', "Server", "FeedServer"},
              {'X', "Xmit-to-feed", "FeedSendOn"}});
  std::string answer;
  switch (AnswerLetter(key)) {
    case 'S':
      if (AskText("Feed server HOST:PORT (- for no feed) [" + server + "]", answer, 60))
        SetTextSetting("FeedServer", answer == "-" ? "" : answer);
      break;
    case 'P':
      if (AskText("Feed passcode for " + text::Trim(s.MyCall) + " (-1 receive-only) [" + pass + "]", answer, 6, true))
        SetTextSetting("FeedPasscode", answer);
      break;
    case 'F':
      if (AskText("Feed filter (- for none) [" + text::Left(s.FeedFilter, 20) + "]", answer, 60))
        SetTextSetting("FeedFilter", answer == "-" ? "" : answer);
      break;
    case 'X':
      ShowOnQuestionLine(Toggle(s.FeedSendOn) ? "Own packets go to the feed too (with a verified login)"
                                              : "Own packets go to the radio only");
      break;
    case 'G':
      GatewayMenu(key);
      break;
    default:
      break;
  }
}

}  // namespace

void SetupMenu(std::string& keyInOut) {
  // "?" at this menu and at each of its submenus lists the items with the settings they change.
  AskMenuKey(keyInOut, "SETUP:  DF>, Formats>, GPS>, Modes>, Net>, Other>, POSrate, SAVE, TNC", "SETUP",
             {{'D', "DF>", "", "the DF SETUP menu"},
              {'F', "Formats>", "", "the FORMATS menu"},
              {'G', "GPS>", "", "the GPS menu"},
              {'M', "Modes>", "", "the MODES menu"},
              {'N', "Net>", "", "the network feed and gateway menu"},
              {'O', "Other>", "", "the OTHER menu (? at each menu lists its settings)"},
              {'P', "POSrate", "AuxRefreshSecs AuxTransmitSecs"},
              {'S', "SAVE", "", "writes every saved setting to the configuration file"},
              {'T', "TNC", "", "sends an init file SYSTEM/INIT*.TNC to the TNC (TncType picks it)"}});
  switch (AnswerLetter(keyInOut)) {
    case 'D':
      DfSetupMenu(keyInOut);
      break;
    case 'F':
      FormatsMenu(keyInOut);
      break;
    case 'G':
      GpsMenu(keyInOut);
      break;
    case 'M':
      ModesMenu(keyInOut);
      break;
    case 'N':
      NetMenu(keyInOut);
      break;
    case 'O':
      OtherMenu(keyInOut);
      break;
    case 'P':
      PosRateSetup();
      break;
    case 'S':
      keyInOut = "SAVE";
      break;
    case 'T':
      ReinitTnc(999);
      break;
    default:
      break;  // a key no item lists: only the closing steps
  }
  ShowPromptLine("");
  DrawSetupStatus();
}

}  // namespace kelm
