// The one global store of the station, `G`: the settings, what the error handler reports, the
// screen and the keys (the records every layer shares, defined here), and one reference to the state
// record of each subsystem. A subsystem's record is declared in its own folder (decode/decode_state.h,
// weather/weather_state.h, ...) and named here only, so a file that reads G.wx includes
// weather/weather_state.h and depends on no other subsystem's record. The records themselves and
// ResetStation(), which gives a fresh station in one call, are the station's (station/store.cpp).
// Every subsystem reads and writes its state directly; there are no accessors.
#pragma once

#include <string>

#include "core/settings.h"

namespace kelm {

// The subsystems' records, each declared by its owner.
struct LoopState;      // station/loop_state.h: the main loop's timers, the mouse, the character table
struct DecodeState;    // decode/decode_state.h: station table, status lines, the packet being decoded
struct SerialState;    // serial/serial_state.h: ports, TNC line reader, feed link
struct MapState;       // map/map_state.h: map list, map slots, the map chosen for the view
struct ViewState;      // map/view_state.h: projection, cursor, zoom, home view
struct MessageState;   // messaging/message_state.h: message page lines, outgoing schedule, traffic ring
struct PageState;      // pages/page_state.h: list pages
struct TransmitState;  // transmit/transmit_state.h: beacon scheduler, own packets, paths
struct FileState;      // files/file_state.h: configuration file, saves, replay
struct GpsState;       // gps/gps_state.h: NMEA results, NMEA log, clock lock, satellites
struct WeatherState;   // weather/weather_state.h: own weather station, METAR import, weather alarms
struct GatewayState;   // gateway/gateway_state.h: the gateway's memories and counts

// The command keys: what every page and menu reads of the key being handled, and a key one of them
// queues for the next pass.
struct KeyState {
  std::string LastCommandKey;  // upper-case copy of the last command key
  std::string PendingKey;      // a command key queued by a page or menu, used instead of the keyboard
  std::string KeyText;         // key text of this pass (1 char, or NUL + scan code)
};


// Diagnostics the error handler reports.
struct Diagnostics {
  std::string LastOperation;  // text naming the step in progress
  std::string FileName;       // file of the file operation in progress
  int LastErrorCode = 0;      // number of the last trapped error, cleared every pass
  int ErrorCount = 0;         // errors trapped since start
  std::string LastAnswer;     // last text typed into certain questions
};

// What the screen shows, and its geometry (derived by ComputeScreenRows).
struct ScreenLayout {
  std::string DisplayMode = "OTHR";  // what the screen shows: " MP", "READ", "SATS", "VIEW", "POS", "DOZ"...
  bool ScreenDozing = false;         // status messages are not drawn
  bool ScreenSaved = false;          // the screen saver blanked the screen
  bool RedrawPending = false;        // the screen is marked for a full redraw
  bool Replaying = false;            // the map is being replayed (received lines are not echoed)
  int ScreenRows = 25;         // text rows in use: the layout's, or the terminal's when it is taller
  int ScreenCols = 80;         // text columns in use: the terminal's width (the pages keep 80)
  int LayoutRows = 25;         // the layout F7 chose (25, 43 or 50): it sets the map's scale
  float CellHeight = 8;        // virtual units per text row (8 in the 25-row layout)
  float CellWidth = 8;         // virtual units per text column
  float ScreenMidX = 320, ScreenMidY = 100;  // the view centre on the virtual screen
  float Row1 = 8, Row2 = 16, Row3 = 24, Row5 = 40;  // y of 1, 2, 3 and 5 rows, virtual units
  float Above7 = 144, Above6 = 152, Above4 = 168, Above3 = 176, Above2 = 184, Above1 = 192;  // rows above the bottom
  float BottomEdge = 199, EdgeAbove = 191;  // bottom edge and the edge one row above it
  int ListPageLength = 16;     // lines of a list page
  float TitleScale = 1;        // ScreenRows / 25
};

// The own time stamps as the last refresh read them ("" before the first).
struct TimeStamps {
  std::string OwnTimeStamp;    // «ddhhmmz», UTC, refreshed every tick
  std::string TimeStampLocal;  // «ddhhmm », local
};

struct Globals {
  Settings set;       // the operator's settings
  Diagnostics diag;   // what the error handler reports
  ScreenLayout scr;   // what the screen shows, its geometry
  KeyState keys;      // the command key of this pass and a queued one
  TimeStamps stamps;  // the own time stamps (core/time_stamps.h)
  LoopState& loop;    // the main loop's own timers (station/)
  DecodeState& dec;   // station table, status lines, headers (decode/)
  SerialState& ser;   // ports, TNC line reader and view ring (serial/)
  MapState& map;      // map list, map slots and the map chosen for the view (map/)
  ViewState& view;    // map view: projection, cursor, zoom, home view (map/)
  MessageState& msg;  // message page lines, outgoing schedule, traffic ring (messaging/)
  PageState& pages;   // list pages: tops, list cursor, rows shown (pages/)
  TransmitState& tx;  // beacon scheduler, own packets, paths (transmit/)
  FileState& files;   // configuration file, named saves, the last backup load, replay (files/)
  GpsState& gps;      // NMEA handler results, NMEA log, clock lock, satellites (gps/)
  WeatherState& wx;   // own weather station, METAR import, weather alarms (weather/)
  GatewayState& gate;  // the gateway between the radio and the feed: its memories and counts (gateway/)
};

extern Globals G;  // defined with the records it refers to in station/store.cpp

// A fresh station: every table and value back to its initial state (station/store.cpp).
void ResetStation();

// The station's clock: seconds since local midnight, single precision, as every timer of the
// station stores its readings. SecondsSince(then) is the absolute
// difference between now and `then` (the interval test of every timer).
float Now();
float SecondsSince(float then);

}  // namespace kelm
