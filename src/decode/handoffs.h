// The receive path's hand-offs: every routine above decode/ that the header parser, the dispatcher,
// the decoders and the station table set off. They are declared here, so decode/ needs no header
// of a higher subsystem, and each is defined by the subsystem that owns the behaviour (the owner's
// own header includes this one, so its other callers see the same declaration).
//
// The ports' hand-offs (serial/handoffs.h: the screen fields and the question, the own station)
// serve the receive path too.
//
// A received line travels: serial/ reads it and hands it to the loop's receive step
// (station/receive_step.cpp), which calls HandOnRxLine (receive_commit.h), which
// resets the packet record (G.dec.rx), decodes the line with DoRcvPkt (the clean-up and Parsepak
// of the header unit, then the payload Dispatch) and commits the rows the decoders found with
// CommitStationRow(row, update). The table stores and merges the row, keeps its index and the
// track memory, then calls AfterRowCommitted for everything the station does with a changed row.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/types.h"
#include "decode/decode_state.h"
#include "serial/handoffs.h"

namespace kelm {

// ---- After a row is stored (defined in station/row_followups.cpp)

// One committed station row, as the table hands it on.
struct CommittedRow {
  int index = 0;             // the row stored
  const StationRow& before;  // the row as it was before the merge
  const StationRow& update;  // the report that was merged into it
  bool newPoint = false;     // the report is a new point (it went to the track memory)
  float lat = 0, lon = 0;    // the report's position (north, west positive), decoded once by the commit
};
// The follow-ups of a committed row, in this order: printer log, proximity alarm (or, for row 0,
// the own position), map symbol and auto-track, the positions-page line, the street files and the
// NMEA output of heard stations.
void AfterRowCommitted(const CommittedRow& c);

// ---- Screen fields and the operator question (ui/prompts.cpp)

// ShowStatus, ShowWarning, ShowPromptLine, AskLine, WaitSeconds: see serial/handoffs.h.
// A question answered with a number: `value` takes the number typed, and keeps its value when the
// answer is empty or no finite number. Returns the answer, upper-cased ("" when nothing was typed),
// or std::nullopt when the question was cancelled with Esc (`value` is then as it was).
std::optional<std::string> AskNumber(std::string_view prompt, float& value);
// Shows a received line on the prompt line from `column`.
void EchoPacketLine(std::string_view text, int column);

// ---- Terminal mode (station/terminal.cpp)

// Terminal on the TNC port; `target` "T" the TNC, "G" (or "D") the TNC port with the hybrid
// switch on the GPS side; `message` the first text shown ("Entering CMD: mode...", or the
// connection report that started it). Ends with Esc, Alt-X (without the closing commands) or
// after the idle limit without keys (240 s on VHF, 360 s on HF).
void TncTerminal(std::string_view target, std::string_view message);

// ---- Pages (pages/)

// Reprints station `index`'s line on the positions page (the page is on screen).
void PrintPositionsLine(int index);
// Redraws the latest-status page when it is on screen.
void RefreshStatusPage();
// Draws the telemetry page ("TLM"), clearing the screen first when `clear` (pages/telemetry_page.cpp;
// the dispatcher redraws it when a new telemetry line is filed while it is shown).
void DrawTelemetryPage(bool clear);

// ---- Messages and Morse alerts (messaging/)

// Handles one message payload: `colonPos` is the ":" that opens the addressee field of `line` (the
// whole monitor line), `sender` the source Call9.
void ReceiveMessage(std::string& line, int colonPos, std::string_view sender);
// Empties the incoming and outgoing lines and the traffic ring.
void ClearMessages();
// Sounds `text` in Morse at CwSpeedWpm and returns when it has been sounded; silent with BeepsOff
// or while the screen dozes.
void PlayMorse(std::string_view text);
// Reads the newest chronological entry aloud when CwReadOn is set.
void ReadNewestAloud();
// Answers a query from `askerCall9` (messaging/queries.cpp): `spread` 1 for a general query ("?KELM?"
// from the dispatcher, with a random answer delay), 0 for a directed one (a message "?KELM" + letter
// from message reception); `headerEnd` is the ":" that ends the header, or that opens the message.
void AnswerQuery(std::string_view line, int headerEnd, std::string_view askerCall9, int spread);

// ---- Weather (weather/)

// A raw weather-station record from `call9`: `n` the length class (14, 42 or 49), `start` the
// column the converter's data begins at. The station's row gets the weather text and the receive
// time; its position is left as it was. True when it was taken (decoding of the packet ends).
bool RawWeatherData(std::string_view call9, std::string& line, int n, int start);
// A positionless weather report ("_" + «MMDDHHMM» + "c" direction "s" speed and the other fields)
// of the current station: its row keeps the position and gets the report's time and weather.
// False when the payload is not laid out so (it is then decoded as any other payload).
bool PositionlessWeather(std::string& line, int headerEnd);
// Shows station `index`'s weather on the status row: its call, then wind, temperature, rain and
// barometer in words, or "No WX reported".
void ShowWeatherLine(int index);
// Tests the weather report `row` (laid out like a station row) of station `index` against the
// alarm limits and raises the alarm (the row's mark "A", AlarmStation, a Morse "WX") when the
// station's weather has just crossed a limit: a station is raised once until a report within the
// limits. True when the alarm was raised.
bool WeatherAlarmCheck(int index, std::string_view row);

// ---- GPS (gps/)

// Handles one NMEA sentence `line` for station `call`, editing `workRow` (the own row when from the
// GPS). True when the sentence changed the own station's row (the caller stores it).
bool HandleNmea(std::string_view line, int position, std::string_view call, std::string& workRow);

// ---- Transmit side (transmit/)

// The own packet was heard digipeated: the position and status periods become the maximum and
// both are next due that far from now.
void OwnPacketDigipeated();
// The next own position report is due at `secondsSinceMidnight`.
void SetNextPositionDue(float secondsSinceMidnight);
// The own position period becomes `seconds` (the scheduler decays it from there).
void SetPositionPeriod(float seconds);
// A weather-station or DF-unit reading arrived: the position goes out now when it was not due
// within AuxTransmitSecs (also from the own weather station, weather/).
void AuxReadingArrived();
// A remote switch turned transmission off at `now`: the net-minimise hold, which the main loop
// lifts again later.
void NetMinimizeStarted(float now);
// The own position and status go out now and then decay from `periodSecs` (the own weather entered
// by hand, weather/).
void OwnReportsDueNow(float periodSecs);
// A game packet (destination "GA..."): the move number is read from payload column 34.
void GameMoveHeard(std::string_view line, int headerEnd);


// ---- Files (files/)

// Saves the track memory to a dated file when logging is on or the save is a named one (the
// memory is then empty); otherwise, when the memory is full, drops its 10 oldest points.
void SaveTracks();

}  // namespace kelm
