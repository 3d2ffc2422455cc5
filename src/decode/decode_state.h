// State of the decoder: the station table (rows, headers, activity, own-object schedule), the
// track memory, the latest-status lines and the chronological traffic list, and the values the
// header parser and the dispatcher derive for the packet being decoded. Reached as `G.dec`.
// Filled by the receive-path units of decode/; read by every page, map and file that lists,
// draws, saves or transmits stations.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "core/row_array.h"
#include "core/settings.h"
#include "core/types.h"
#include "decode/call_index.h"
#include "decode/line_clock.h"
#include "decode/positions.h"
#include "decode/station_history.h"
#include "decode/telemetry.h"

namespace kelm {

using TextLine80 = text::FixedText<80>;  // a status, traffic or track line

constexpr int MaxStationTop = MaxStations - 1;       // highest index a station ever takes (302)
constexpr int ScratchRow = MaxStations;              // row 303: the new report is drawn from here
constexpr int StationRowCount = MaxStations + 2;     // rows and headers 0..MaxStations+1
constexpr int ActivityRowCount = MaxStations + 3;    // activity 0..MaxStations+2
constexpr int SendRowCount = MaxStations + 1;        // send time and step 0..MaxStations
constexpr int QueryActivityRow = MaxStations + 2;    // activity element counting queries per hour
constexpr int StatusLineCount = MaxStatusLines + 2;  // status lines 0..180
constexpr int MaxStatusEntry = MaxStatusLines - 1;   // highest status entry in use (178)
constexpr int MaxChrono = 178;                       // chronological list entries 1..178
constexpr int TrackRowCount = 161;                   // track memory 0..160
constexpr int TrackFullCount = 159;                  // track memory is saved or thinned at this count

// Column 1 of a StationHeader: "*" heard direct on the radio; this mark: heard only on the network
// feed so far (the radio hearing it clears the mark).
constexpr char NetworkOnlyMark = 'n';

// What the header parser decided for a line: drop it, decode it, or decode it as a Mic-E packet.
enum class Acceptance { Ignore, Decode, MicE };

// The received line being decoded and what the header parser and the dispatcher found in it.
// HandOnRxLine resets it as a line enters; it stays valid until the next line.
struct RxPacket {
  std::string Call9;            // source call, blank-padded to 9 (object name once an object took the packet)
  int FromEnd = 0;              // column of the last source character
  int HeaderEnd = 0;            // column of the ":" that ends the header, 0 none
  int LineLength = 0;           // length of the line as rewritten so far
  std::string PacketTo;         // destination without SSID, blank-padded to 9
  Acceptance AcceptCode = Acceptance::Ignore;  // whether and how the line is decoded
  bool MicEStatusForm = false;  // the Mic-E kind may carry a status text
  std::string PacketTag = "Hrd:";  // disposition code of the line, shown on the status row
  char DataType = 0;               // first payload character, 0 none
  char ObjectFlag = 0;             // payload character 10 before the kill-marker rewrite (":" for messages)
  bool ObjectTaken = false;        // an object or item took the packet
  bool ItemForm = false;           // the packet was an item, rewritten as an object
  char ObjectKind = 0;             // ";" an object, ")" an item took the packet, 0 neither
  std::string ObjectName;          // its name, blank-padded to 9
  bool ObjectKilled = false;       // the packet kills it
  bool NewStationFlag = false;     // AddStation ran for this packet
  std::string ReportText;          // text to file in the latest-status lines, up to 63 characters
  std::string MicEStatusText;      // status text the Mic-E decoder returned, "" none
  std::string MicETelemetryText;   // telemetry text the Mic-E decoder returned, "" none
  int FiledStatusEntry = -1;       // status entry this line wrote, -1 none
  int LineStation = -1;            // station the line was stored under, -1 none
  int StoredPositionRow = -1;      // row a commit of this line last stored wholly, -1 none
  RowPosition StoredPosition;      // that row's position as stored (kind, lat, lon, symbol)
  bool FromNetwork = false;        // the line came from the network feed, not from the radio
  std::optional<long> AltitudeFeet;  // altitude a compressed or Mic-E report carried, feet
  bool BadPosition = false;          // a report of a position kind held no sound position

  // A message payload's fields, as the dispatcher found them (read by the batch decoder's record).
  struct MessageFields {
    bool present = false;    // the line was handed on as a message or bulletin
    bool answer = false;     // it is an acknowledgement or a reject, not a text
    std::string to;          // its addressee field without trailing blanks
    std::string text;        // its text without the number part ("" for an ack or reject)
    std::string number;      // its message number, "" none
    std::string acks;        // the own number an ack or a reply form acknowledges, "" none
    std::string rejects;     // the own number a reject names, "" none
    void Clear() {
      present = answer = false;
      to.clear(), text.clear(), number.clear(), acks.clear(), rejects.clear();
    }
  } Message;

  // What is to be stored once the line is decoded.
  std::string RowUpdate;            // decoded row for CurStation
  bool CommitRowFlag = false;       // RowUpdate is to be stored now
  bool StatusPending = false;       // the payload still goes to the latest-status lines
  bool SkipNewEntry = false;        // the vicinity estimate placed the station itself
  bool CommitDeferredFlag = false;  // store the deferred row now instead of after its delay
  int ExtraRow = -1;                // a second row to store, -1 none
  std::string ExtraRowText;         // that row

  // Back to the state of a fresh line (the text buffers keep their room).
  void Reset() {
    Call9.clear();
    FromEnd = HeaderEnd = LineLength = 0;
    PacketTo.clear();
    AcceptCode = Acceptance::Ignore;
    MicEStatusForm = false;
    PacketTag = "Hrd:";
    DataType = ObjectFlag = 0;
    ObjectTaken = NewStationFlag = ItemForm = ObjectKilled = false;
    ObjectKind = 0;
    ObjectName.clear();
    ReportText.clear();
    MicEStatusText.clear();
    MicETelemetryText.clear();
    FiledStatusEntry = LineStation = StoredPositionRow = -1;
    FromNetwork = false;
    AltitudeFeet.reset();
    BadPosition = false;
    Message.Clear();
    RowUpdate.clear();
    CommitRowFlag = StatusPending = SkipNewEntry = CommitDeferredFlag = false;
    ExtraRow = -1;
    ExtraRowText.clear();
  }
};

struct DecodeState {
  // ---- Station table (index 0 the own station)
  int StationTop = 0;  // highest row in use, 0..302
  // (The parallel arrays keep their rows in place: removing a row moves only each array's map.)
  RowArray<StationRow, StationRowCount>
      StationLine;  // station rows (call, mark, kind, time, position, symbol, comment)
  RowArray<kelm::StationHeader, StationRowCount>
      StationHeader;  // col 1 "*" once heard direct, 2-50 the last header
  RowArray<ActivityText, ActivityRowCount> StationActivity;  // col k = 32 + packets in the k-th latest hour
  RowArray<float, SendRowCount>
      StationSendTime;  // own objects: next transmission due, seconds since midnight
  RowArray<int16_t, SendRowCount> StationSendStep;  // own objects: retransmission step
  StampedIndex<StationRowCount>
      StationIndex;              // Call9 -> first of rows 1..StationTop (stamps move with the rows)
  int CurStation = -1;           // station of the current packet, -1 none
  bool OverflowShown = false;    // "Arrays full" has been shown this run
  float OwnLat = 0, OwnLon = 0;  // own position from row 0, degrees (north, west positive)
  float RadarMiles = 0;          // proximity alarm radius, miles (0 off)
  std::string AlarmScope;        // "R" radar-marked only, "A" all, "" new stations only
  int WatchedWxStation = -1;     // station whose weather the status row follows, -1 none
  RowArray<StationRow, TrackRowCount> TrackMemory;  // track points 1..TrackCount: rows as stored
  int TrackCount = 0;                                 // track points in use

  // ---- Latest-status lines and the chronological traffic list
  RowArray<TextLine80, StatusLineCount>
      StatusLines;    // 0 own status; 1..StatusTop heard stations: Call9 " " ddhhmm " " text
  int StatusTop = 0;  // last status entry in use
  StampedIndex<StatusLineCount> StatusIndex;  // Call9 -> first of entries 1..StatusTop
  RowArray<TextLine80, MaxChrono + 1>
      ChronoList;              // 1..ChronoCount: new status texts, messages, bulletins, oldest first
  int ChronoCount = 0;         // chronological entries in use
  std::string LastLoggedLine;  // last chronological line the beacon log wrote, "" none yet
  TelemetryStore Telemetry;    // the telemetry definitions heard, by the station they describe

  HeardHistoryStore Heard;  // what each station was heard sending: times, count, its last packets as heard
  RxPacket rx;  // the line being decoded and what the header parser and the dispatcher found
  LineClock LineClockReading;  // the clock as read for the line being decoded (epoch < 0: not read yet)

  // ---- Memory between lines
  std::string LastDupCall;     // call of the last packet that passed the duplicate test
  char LastDupType = 0;        // its data-type character
  float LastDupTime = 0;       // when, seconds since midnight
  bool LastDupFromNetwork = false;  // that packet came from the network feed
  float LastCqTime = 0;        // last Morse "CQ" alert, seconds since midnight
  float LastSpaceHeard = 0;    // a space-station call was last heard, seconds since midnight
  float LastOwnHeardTime = 0;  // the own packet was last heard back, seconds since midnight
  float LastDigiSuccessTime =
      0;            // the own packet was last heard digipeated (space mode), seconds since midnight
  int IdCount = 0;  // "ID" beacons heard this hour
  long DestinationFiltered = 0;  // lines the destination filter kept out since start (other programs' destinations)
  bool ViewShowsData = false;  // the VIEW page shows call and payload only (its "DATA" choice)

  // ---- Direction finding and fade points
  float BeamHeadingTime = 0;      // when the last bearing report was entered, seconds since midnight, 0 none
  float VehicleHeading = 0;       // own vehicle heading, degrees true (INPUT MY Heading, GPS), 0 unknown
  int DfObjectCount = 0;          // sequence number of the last bearing object
  int FadeConfig = 0;             // fade-point antenna/receiver configuration, 0..26 (letter "A" + value)
  int FadePointNo = 0;            // fade-point number within the configuration, 0..9
  std::string DfInput;            // bytes read from the DF unit and not yet used
  float LastDfTncBearing = -1;    // last bearing a DF unit on the TNC port reported, -1 none
  float LastDfTncChangeTime = 0;  // when that bearing last changed, seconds since midnight

  // ---- Rows between the decoders and the table
  StationRow WorkLine;           // working copy of one station row; CommitStationRow stores it
  int DeferredRow = -1;          // station whose row update the decoder postponed, -1 none
  float DeferredRowTime = 0;     // when it was postponed, 0 none
  std::string DeferredRowText;   // the postponed row
  bool NmeaPartialFix = false;   // a heard GPS fix is half assembled (its row waits as the deferred row)
  bool OwnPositionUnset = false;  // a new station: no own position yet (cleared by the first own fix)
  int HookedIndex = -1;          // station hooked by the cursor, -1 none (the table follows deletions)
  int AlarmStation = -1;         // station raising the alarm, -1 none
  int AlarmShown = -1;           // alarm station last shown
  float RxLineCount = 0;         // radio lines received since the last channel-load sample
  bool LogWriteRequest = false;  // the full chronological list asks for the beacon log on the next tick

  // ---- What only the station's pages, logs and answers read
  // The last header and heard-direct mark of each row, the stations' hourly activity counts, the
  // track memory, the chronological list and the traffic ring (with the telemetry definitions
  // filed from it) and what each station was heard sending (G.dec.Heard, for its page) are kept.
  // The batch decoder, whose records read none of them, turns this off:
  // keeping them was a good part of its time.
  bool KeepHistory = true;
};

}  // namespace kelm
