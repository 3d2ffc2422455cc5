// The one global store of the station: settings, run-time values of the loop, diagnostics, screen
// layout, and the state of each subsystem, gathered in `G` so that ResetStation() gives a fresh
// station in one call. Every subsystem reads and writes it directly; there are no accessors.
#pragma once

#include <array>
#include <string>

#include "core/settings.h"
#include "core/types.h"
#include "decode/decode_state.h"
#include "files/file_state.h"
#include "gateway/gateway_state.h"
#include "gps/gps_state.h"
#include "map/map_state.h"
#include "map/view_state.h"
#include "messaging/message_state.h"
#include "pages/page_state.h"
#include "serial/serial_state.h"
#include "text/text.h"
#include "transmit/transmit_state.h"
#include "weather/weather_state.h"

namespace kelm {


// The TNC port the operator configured, kept while the demo's simulated TNC stands in for it, so
// that a configuration saved during the demo never names the simulator's pseudo-terminal.
struct ConfiguredTncPort {
  std::string standIn;             // the simulator's pseudo-terminal, "" when no demo TNC runs
  std::string portName = "NONE";   // the configured TncPortName
  bool portOn = false;             // TncPortOn
  std::string deviceKind = "TNC";  // TncDeviceKind
  int tncType = 0;                 // TncType
};

// Run-time values of the main loop and those shared between Parts (not saved).
struct RunTime {
  std::string DisplayMode = "OTHR";  // what the screen shows: " MP", "READ", "SATS", "VIEW", "POS", "DOZ"...
  std::string LastCommandKey;        // upper-case copy of the last command key
  std::string PendingKey;            // a command key queued by another Part, used instead of the keyboard
  std::string KeyText;               // key text of this pass (1 char, or NUL + scan code)
  std::string HeldMouseKey;          // a click read in a pass a queued key took, acted on in the next
  bool ScreenDozing = false;         // status messages are not drawn
  float NowSeconds = 0;              // the clock as the main-loop pass read it at its start (Now())
  float NextHousekeeping = 0;        // reference time of the housekeeping tick
  float LastKeyTime = 0;             // time of the last command key
  float LastNetworkTime = 0;         // time of the last network backup save or reload
  int DeferredRow = -1;              // station whose row update the decoder postponed, -1 none
  float DeferredRowTime = 0;         // when it was postponed, 0 none
  std::string DeferredRowText;       // the postponed row
  float AuxLastTime = 0;             // last aux-device action (GPS fix, street output, port switch)
  float AuxLastReadTime = 0;         // last weather or DF reading from the aux port
  float LastTncLineTime = 0;         // when the last line arrived from the TNC
  float RxLineCount = 0;             // lines received since the last channel-load sample
  std::string RxLine;                // the line being handed on from the TNC (reported by the fatal path)
  bool Replaying = false;            // the map is being replayed (no packet echo)
  bool QrtOn = false;                // QRT flag (F6): the own position is not sent
  bool MouseAvailable = false;       // the mouse answered at start-up
  StationRow WorkLine;               // working copy of one station row; CommitStationRow stores it
  bool NmeaPartialFix = false;       // a GPS fix is half assembled
  bool NmeaFixComplete = false;      // the NMEA wait got a complete fix
  bool NmeaFixChanged = false;       // the last sentence changed the own position
  bool BackupReload = true;          // reload BACKUP.BK at start-up
  bool UseListDefaultView = false;   // ask the map-list loader for the list's default view
  std::string ConfigFileName = "\\CFIG821.KEL";  // configuration file of this run
  float ReferenceRange = 8192;       // range labels are chosen for
  float HomeLat = 0, HomeLon = 0;    // home view the End key returns to: centre, degrees
  float HomeRange = 8192;            // and its range
  bool OwnPositionUnset = false;     // a new station: no own position yet (cleared by the first own fix)
  int HookedIndex = -1;              // station hooked by the cursor, -1 none
  int AlarmStation = -1;             // station raising the alarm, -1 none
  int AlarmShown = -1;               // alarm station last shown
  bool NetMinimizeOn = false;        // net-minimise timer running
  float NetMinimizeTime = 0;         // when it was set
  float LoadSampleTime = 0;          // last channel-load sample, seconds since midnight
  float FadeChangedTime = 0;         // when the fade time was last changed
  std::array<std::string, CharTableLines> CharTable;  // lines of SYSTEM\CHARS.SYS
  bool ScreenSaved = false;          // the screen saver blanked the screen
  bool QuitRequested = false;        // the quit command ended the loop (leave MainLoop)
  bool RedrawPending = false;        // the screen is marked for a full redraw
  float BandFactor = 1;              // 2 on HF, 1 on VHF (scales the transmit periods)
  std::string DelayedAckText;        // an acknowledgement to send later
  float DelayedAckCounter = 0;       // seconds counted towards it (sent past 30), 0 none
  bool LogWriteRequest = false;      // write the beacon log on the next tick
  ConfiguredTncPort DemoTncPort;     // the operator's TNC port while the demo TNC replaces it
};

// Diagnostics the error handler reports.
struct Diagnostics {
  std::string LastOperation;  // text naming the step in progress
  std::string FileName;       // file of the file operation in progress
  int LastErrorCode = 0;      // number of the last trapped error, cleared every pass
  int ErrorCount = 0;         // errors trapped since start
  std::string LastAnswer;     // last text typed into certain questions
};

// Derived screen geometry (set by ComputeScreenRows).
struct ScreenLayout {
  int ScreenRows = 25;         // text rows in use
  float CellHeight = 8;        // virtual units per text row
  float Row1 = 8, Row2 = 16, Row3 = 24, Row5 = 40;  // y of 1, 2, 3 and 5 rows, virtual units
  float Above7 = 144, Above6 = 152, Above4 = 168, Above3 = 176, Above2 = 184, Above1 = 192;  // rows above the bottom
  float BottomEdge = 199, EdgeAbove = 191;  // bottom edge and the edge one row above it
  int ListPageLength = 16;     // lines of a list page
  float TitleScale = 1;        // ScreenRows / 25
};

struct Globals {
  Settings set;           // the operator's settings
  RunTime rt;             // run-time values of the loop
  Diagnostics diag;       // what the error handler reports
  ScreenLayout scr;       // screen geometry
  DecodeState dec;        // station table, status lines, headers (decoder)
  SerialState ser;        // ports, TNC line reader and view ring
  MapState map;           // map list, map slots and the map chosen for the view
  ViewState view;         // map view: projection, cursor, zoom, redraw bookkeeping
  MessageState msg;       // message page lines, outgoing schedule, traffic ring
  PageState pages;        // list pages: tops, list cursor, rows shown
  TransmitState tx;       // beacon scheduler, own packets, paths (transmit side)
  FileState files;        // named saves, the last backup load, replay choices
  GpsState gps;           // NMEA handler results, NMEA log, clock lock, satellites
  WeatherState wx;        // own weather station, METAR import, weather alarms
  GatewayState gate;      // the gateway between the radio and the feed: its memories and counts
};

extern Globals G;

// A fresh station: every table and value back to its initial state.
void ResetStation();

// The station's clock: seconds since local midnight, single precision, as every timer of the
// station stores its readings. SecondsSince(then) is the absolute
// difference between now and `then` (the interval test of every timer).
float Now();
float SecondsSince(float then);

}  // namespace kelm
