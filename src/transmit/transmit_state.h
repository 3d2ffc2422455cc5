// State of the transmit side: the beacon scheduler's due times and periods, the manual-transmit
// guard, the space-mode and net-control values, the own time stamps and the last position sent,
// the query waiting to go out, the path chosen for the next frame and the game counters. Reached
// as G.tx; reset with the rest of the station. Values other subsystems already keep are used
// where they live: TransmitOn and the paths in the settings, PathSetInTnc and LastTransmitTime in
// G.ser, the own packet heard back (LastOwnHeardTime), the space station heard (LastSpaceHeard)
// and the space digipeat success time (LastDigiSuccessTime) in G.dec. The holds kept here: QRT, the
// net-minimise hold a remote switch sets, and the delayed acknowledgement the housekeeping tick
// sends.
#pragma once

#include <array>
#include <string>

namespace kelm {

// Information answers (D, H, T) all asking stations together may get at once; the bucket gains
// one back per query hold.
constexpr int QueryAnswerBurst = 3;

// One information answer (D, H, T) sent to a station that asked: kept while it holds back the
// same question from the same station.
struct QueryAnswered {
  std::string asker;     // the asker's Call9
  std::string question;  // "D", "T", or "H " + the call asked about
  float at = -1e6;       // when it was answered, seconds since midnight
};

struct TransmitState {
  // ---- Scheduler (times are clock readings, seconds since midnight)
  std::string XmtNow;         // "X" for exactly one scheduler pass: every step sends at once
  float NextStatusDue = 0;    // the status report is due after this time
  float NextPositionDue = 0;  // the position report is due after this time
  float NextObjectDue = 0;    // earliest due time among the own objects (display only)
  float NextMessageDue =
      0;  // earliest due time among outgoing message lines (display; the message step sets it)
  float StatusPeriod = 300;      // current status period, seconds
  float PositionPeriod = 30;     // current position period, seconds
  bool ObjectsPending = false;   // an own object was looked at in this pass (countdown shows " O")
  bool MessagesPending = false;  // an unacknowledged outgoing line was looked at (set by the message step)
  int OutgoingLines = 0;         // outgoing message lines in use (set by the message step)
  float LastXmtCommandTime = 0;  // last accepted use of the XMT menu
  float PreviousClock = 0;       // clock at the previous scheduler pass (midnight detection)
  bool SpaceSuccess = false;     // an own packet was heard back through the space station
  // Beaconing by speed and turns: the last position it sent, when and at what course.
  bool SpeedBeaconSent = false;  // one has gone out since start-up
  float SpeedBeaconAt = 0;       // when, seconds since midnight
  float SpeedBeaconCourse = 0;   // the course then, degrees
  float SpeedBeaconDue = 0;      // the NextPositionDue the rule last set (another value was set elsewhere)
  // ---- Queries answered (clock readings). The own reports a query brings forward are heard by
  // every asker, so each report is held for all of them; an information answer is addressed to
  // its asker, so it is held per asker and question, and all askers together draw on one bucket.
  std::array<float, 4> ReportQueriedAt{-1e6f, -1e6f, -1e6f, -1e6f};  // position, status, objects, messages
  std::array<QueryAnswered, 16> InfoAnswers;  // the information answers still holding their question back
  float AnswerTokens = QueryAnswerBurst;      // information answers the bucket still allows at once
  float AnswerTokensAt = 0;                   // when the bucket was last filled up to now

  // ---- Own packets
  std::string LastPositionText;  // text of the last position report built
  float SpecialSymbolAt = 0;     // when a special own symbol was set by hand, 0 none
  bool QueryMarked = false;      // G.set.QueryText goes out with the next top-line refresh
  int SavedPositionCount = 0;    // running number of the Save-pos / Up-pos markers since start-up

  // ---- Net control relay
  bool NetControlOn = false;      // the relay of heard objects is running
  int NetControlIndex = 1;        // station index the next cycle starts after
  float NetControlPeriod = 0;     // seconds between relayed objects
  float NetControlLastCycle = 0;  // when the last cycle ran

  // ---- Paths
  std::string PathForThisFrame;  // path chosen for the frame about to be sent

  // ---- Game mode
  float MyMoveCount = 0;   // own moves counted by the position editor
  float HisMoveCount = 0;  // the other side's move number heard on the air
  // ---- Holds
  bool QrtOn = false;             // QRT flag (F6): the own position is not sent
  bool NetMinimizeOn = false;     // a remote switch turned transmission off; the loop turns it back on
  float NetMinimizeTime = 0;      // when it was set
  float FadeChangedTime = 0;      // when the fade time was last changed
  std::string DelayedAckText;     // an acknowledgement to send later
  float DelayedAckCounter = 0;    // seconds counted towards it (sent past 30), 0 none
};

}  // namespace kelm
