// The GPS menus (see gps_menu.h).
#include "gps/gps_menu.h"

#include "core/state.h"
#include "gps/gps_output.h"
#include "gps/gps_state.h"
#include "gps/nmea.h"
#include "gps/nmea_log.h"
#include "ui/menu_help.h"
#include "ui/prompts.h"

namespace kelm {

namespace {

// A single-port sharing mode: the GPS comes in on the TNC port, through a switch (`hspMode` -1 on
// DTR, -2 by Ctrl-E) or interleaved by the TNC itself (0).
void ShareTncPort(int hspMode) {
  auto& s = G.set;
  // UploadWaypoints sends only while GpsPortMode and HspMode are both 0, so each sharing mode,
  // including the interleaved one with HspMode 0, turns the waypoint upload off through this -1.
  s.GpsPortMode = -1;
  s.HspMode = hspMode;
  s.AuxTransmitSecs = 180;
  // Choosing a sharing mode also switches the aux input back on if O in the GPS menu had turned it
  // off.
  s.AuxOff = false;
}

}  // namespace

void GpsModesMenu(std::string& keyInOut) {
  auto& s = G.set;
  AskMenuKey(keyInOut, "GPS MODES:   BothGGA/RMC, ESP, GGA, HSP, Klynas, My$, NMEAlog, RMC, SPM", "SETUP GPS MODES",
             {{'B', "BothGGA/RMC", "NmeaSentences"},
              {'E', "ESP", "GpsPortMode HspMode AuxTransmitSecs"},
              {'G', "GGA", "NmeaSentences"},
              {'H', "HSP", "GpsPortMode HspMode AuxTransmitSecs"},
              {'K', "Klynas", "StreetOutputOn"},
              {'M', "My$", "GpsPortMode"},
              {'N', "NMEAlog", "", "starts or ends the NMEA log in LOGS"},
              {'R', "RMC", "NmeaSentences"},
              {'S', "SPM", "GpsPortMode HspMode AuxTransmitSecs"}});
  switch (AnswerLetter(keyInOut)) {
    // One setting holds the sentence choice, so B, G and R replace one another: 0 takes both, 7 is
    // GGA and -7 is RMC. The port settings stay as they were.
    case 'B':
      s.NmeaSentences = 0;
      break;
    case 'G':
      s.NmeaSentences = 7;
      break;
    case 'R':
      s.NmeaSentences = -7;
      break;
    case 'K':
      // K sets the flag and doesn't toggle it, so answering K again changes nothing.
      s.StreetOutputOn = true;
      break;
    case 'H':
      ShareTncPort(-1);
      break;
    case 'E':
      ShareTncPort(-2);
      break;
    case 'S':
      ShareTncPort(0);
      break;
    case 'M':
      // Any value other than 99 becomes 99, and 99 becomes 0. From a sharing mode's -1 the first M
      // gives 99 and the second gives 0, so the -1 does not come back.
      s.GpsPortMode = s.GpsPortMode == 99 ? 0 : 99;
      break;
    case 'N':
      ToggleNmeaLog();
      break;
    default:
      break;
  }
}

void GpsMenu(std::string& keyInOut) {
  auto& s = G.set;
  AskMenuKey(keyInOut, "GPS:  DGPS, Modes>, Off/On-GPS, Plot, Timesync, Waypoints", "SETUP GPS",
             {{'D', "DGPS", "DgpsOn"},
              {'M', "Modes>", "", "the GPS MODES menu"},
              {'O', "Off/On-GPS", "AuxOff"},
              {'P', "Plot", "", "the satellite page"},
              {'T', "Timesync", "", "sets the station's own clock to the GPS minutes and seconds"},
              {'W', "Waypoints", "", "sends the heard stations to the GPS as waypoints"}});
  switch (AnswerLetter(keyInOut)) {
    case 'D':
      s.DgpsOn = !s.DgpsOn;
      break;
    case 'M':
      // The submenu works on the same string, so whatever it leaves there is what this menu's
      // caller receives.
      GpsModesMenu(keyInOut);
      break;
    case 'O':
      s.AuxOff = !s.AuxOff;
      break;
    case 'P':
      SatellitePage();
      // Written after the page returns, replacing the answer P, because the caller acts on this
      // word.
      keyInOut = "DoPos";
      break;
    case 'T':
      // Only raises a request; the clock is not changed at this point.
      G.gps.ClockLockRequest = true;
      break;
    case 'W':
      // Doesn't return until a key is pressed, even when no waypoint could be sent.
      UploadWaypoints();
      break;
    default:
      break;
  }
}

}  // namespace kelm
