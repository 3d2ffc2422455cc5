// The beacon scheduler (see scheduler.h; the receive side reaches it through decode/handoffs.h): what is due, the decay of the
// periods, the midnight rollover, the countdown display and the bursts of space and meteor-scatter
// mode. Every interval test takes the absolute difference of two clock readings, so a timer set
// just before midnight expires just after it.
#include "transmit/scheduler.h"

#include <cmath>

#include "core/display_mode.h"
#include "core/state.h"
#include "core/time_stamps.h"
#include "decode/decode_state.h"
#include "decode/own_station.h"
#include "decode/station_table.h"
#include "gps/gps_output.h"
#include "gps/gps_state.h"
#include "platform/platform.h"
#include "platform/screen.h"
#include "serial/ports.h"
#include "serial/serial_state.h"
#include "serial/tnc_control.h"
#include "text/text.h"
#include "transmit/own_packets.h"
#include "transmit/speed_beacon.h"
#include "transmit/transmit_state.h"
#include "ui/prompts.h"

namespace kelm {

using text::InStr;
using text::Mid;
using text::NumText;

namespace {

// The hops of the default path: one more than its commas before any "/".
int PathHops() {
  // The scan counts one hop at the start and one more per comma, so " VIA A,B,C" gives 3 and an
  // empty path gives 1. A comma beyond the "/" ends the loop uncounted. LanMode -1 fixes the count
  // at 3.
  const std::string& path = G.set.UnprotoPath;
  int end = InStr(path, "/");
  if (end == 0) end = int(path.size());
  int count = 0, pos = 1;
  while (pos != 0 && pos <= end + 1) {
    ++count;
    pos = InStr(pos + 1, path, ",");
  }
  if (G.set.LanMode == -1) count = 3;
  return count;
}

// The 7 characters of course and speed do not count as a change of the position report.
bool PositionChanged(const std::string& now, const std::string& before) {
  // The first character tells where the compared part starts, so reports of different forms can
  // still be matched. For a text starting with '=' characters 2 to 20 are compared, 21 to 27
  // skipped, and the rest compared from 28.
  const int a = (now.empty() || now[0] == ']') ? 1 : (now[0] == '=' ? 2 : 9);
  const int b = (before.empty() || before[0] == ']') ? 1 : (before[0] == '=' ? 2 : 9);
  return Mid(now, a, 19) != Mid(before, b, 19) || Mid(now, a + 26) != Mid(before, b + 26);
}

}  // namespace

// ---- Decay --------------------------------------------------------------------------------

float PeriodCeiling() {
  // Longer paths use more channel time and so get a longer ceiling: one hop 600 s, two hops 900 s,
  // three hops 1350 s, each held to MaxBeaconSecs.
  const int hops = PathHops();
  float ceiling = hops <= 1 ? 600.0f : 450.0f * float(hops);
  if (ceiling > G.set.MaxBeaconSecs) ceiling = G.set.MaxBeaconSecs;
  return ceiling;
}

void DecayPeriod(float& period, float factor, float capMultiplier, bool capOn, float& nextDue) {
  const float ceiling = PeriodCeiling();
  const float r = float(platform::Rnd());
  // The random part spreads the multiplier 0.25 either way around factor, so stations that started
  // together drift apart. With factor 2.1 a period of 8 s becomes 16.8 to 20.8 s. The cap comes
  // last, so a period at the ceiling no longer varies.
  period = (factor - 0.25f + r / 2) * period + 2;
  if (capOn && period > capMultiplier * ceiling) period = capMultiplier * ceiling;
  nextDue = Now() + period;
}

bool XmtForced() {
  return G.tx.XmtNow == "X";
}

// ---- The steps of the pass (the pass itself is the station's: station/scheduler_pass.cpp) ------

void StatusStep() {
  auto& tx = G.tx;
  if (!(Now() > tx.NextStatusDue || XmtForced())) return;
  BuildStatusPacket();
  DecayPeriod(tx.StatusPeriod, 2.1f, 1, true, tx.NextStatusDue);
}

void PositionStep() {
  auto& tx = G.tx;
  auto& s = G.set;
  const bool bySpeed = SpeedBeaconActive();
  const bool due = bySpeed ? SpeedBeaconStepDue() : Now() > tx.NextPositionDue;
  if (!(due || XmtForced()) || s.GpsPortMode == 99 || s.LanMode == -1) return;
  const std::string before = tx.LastPositionText;
  const std::string now = BuildPositionPacket();
  if (s.OutGgaOn) OutputOwnPosition(0);  // the navigation display on the aux port follows each report
  if (tx.SpecialSymbolAt != 0 && SecondsSince(tx.SpecialSymbolAt) > 1800) {
    OwnStationLine().Set(ColSymbol, '/');
    tx.SpecialSymbolAt = 0;
  }
  if (bySpeed) {
    SpeedBeaconSent();  // the speed and the turns set the next one, a forced one included
    return;
  }
  if (PositionChanged(now, before)) {
    tx.PositionPeriod = 4;
    if (s.GpsOn || s.GpsPortMode != 0) tx.PositionPeriod = s.AuxTransmitSecs / 2;
    if (s.DfUnitKind != 0 || s.DfspMode != 0 || s.WxStationKind != 0)
      tx.PositionPeriod = s.AuxTransmitSecs / 2;
  }
  if (!XmtForced()) DecayPeriod(tx.PositionPeriod, 1.9f, 1, true, tx.NextPositionDue);
}

void ObjectsStep() {
  auto& tx = G.tx;
  // The countdown time is worked out anew in each pass: it starts 600 s ahead, and ObjectStep
  // pulls it down to a row that is due sooner.
  tx.NextObjectDue = Now() + 600;
  tx.ObjectsPending = false;
  for (int i = 1; i <= G.dec.StationTop && i < SendRowCount; ++i) {
    const char kind = G.dec.StationLine[size_t(i)].At(ColKind);
    if (kind == '+' || kind == '_') ObjectStep(i);
  }
}

void ObjectStep(int i) {
  auto& tx = G.tx;
  if (!G.set.UplinksOn || i < 1 || i >= SendRowCount) return;
  tx.ObjectsPending = true;
  float& due = G.dec.StationSendTime[size_t(i)];
  const float clock = Now();
  if (due > clock && due < tx.NextObjectDue) tx.NextObjectDue = due;
  if (!((due < clock && G.set.TransmitOn) || XmtForced())) return;
  SelectPath(1);
  // The pause before an object report is a step of a TNC job (after the path switch, if one was
  // started), so it holds neither the keys nor the receive path; the report is the object as it
  // stands now. (It was waited for in place, 0.4 s on VHF and 0.8 s on HF, for every object.)
  const double pause = G.set.HfMode ? 0.8 : 0.4;
  TncJob report;
  report.Hold([pause, until = -1.0]() mutable {
    if (!TncChannel()) return 0.0;  // no TNC: nothing to pause for
    const double now = platform::EpochNow();
    if (until < 0) until = now + pause;  // counted from when the job comes to it
    return until - now;
  });
  report.Then([text = text::RTrim(ObjectPacketText(i))] {
    if (!text.empty()) TransmitPacket(2, text);
  });
  StartTncJob(std::move(report));
  if (XmtForced()) return;
  float step = float(G.dec.StationSendStep[size_t(i)]);
  DecayPeriod(step, 1.7f, 1, true, due);
  G.dec.StationSendStep[size_t(i)] = int16_t(step);
  tx.NextObjectDue = due;
}

// ---- Events from elsewhere ------------------------------------------------------------------

void TncPortOpened() {
  // Only the due times move and the periods stay; the position comes due six seconds before the
  // status.
  G.tx.NextStatusDue = Now() + 8;
  G.tx.NextPositionDue = Now() + 2;
}

// Once a digipeater has repeated the station there is no need to hurry: both periods jump to the
// maximum, and SpaceSuccess keeps FastStartStep from speeding up the status again.
void OwnPacketDigipeated() {
  auto& tx = G.tx;
  tx.SpaceSuccess = true;
  G.dec.LastDigiSuccessTime = Now();
  tx.PositionPeriod = tx.StatusPeriod = G.set.MaxBeaconSecs;
  tx.NextPositionDue = tx.NextStatusDue = Now() + G.set.MaxBeaconSecs;
}

void SetNextPositionDue(float secondsSinceMidnight) {
  G.tx.NextPositionDue = secondsSinceMidnight;
}

void SetPositionPeriod(float seconds) {
  G.tx.PositionPeriod = seconds;
}

void ClearDigipeatSeen() {
  G.tx.SpaceSuccess = false;
}

void RestartPositionBeacon(float periodSecs) {
  G.tx.PositionPeriod = periodSecs;
  G.tx.NextPositionDue = Now();
}

void NetMinimizeStarted(float now) {
  G.tx.NetMinimizeOn = true;
  G.tx.NetMinimizeTime = now;
}

void OwnReportsDueNow(float periodSecs) {
  auto& tx = G.tx;
  tx.PositionPeriod = periodSecs;
  tx.StatusPeriod = periodSecs;
  tx.NextPositionDue = Now();
  tx.NextStatusDue = tx.NextPositionDue;
}

void AuxReadingArrived() {
  // Only a report more than AuxTransmitSecs away is brought forward. With 60 s, one due in 300 s
  // goes out at the next pass and one due in 40 s keeps its time. One second back satisfies the
  // strict comparison in PositionStep.
  if (SecondsSince(G.tx.NextPositionDue) > G.set.AuxTransmitSecs) G.tx.NextPositionDue = Now() - 1;
}

void FastStartStep() {
  auto& tx = G.tx;
  const float clock = Now();
  // LastSpaceHeard is set to 0 below so that one reception starts the fast beacon once. Its age
  // then equals the clock itself, which is why the first ten seconds of the day are left out.
  if (!tx.SpaceSuccess && G.set.AutoSpaceOn && clock > 10 && SecondsSince(G.dec.LastSpaceHeard) < 9) {
    G.dec.LastSpaceHeard = 0;
    tx.StatusPeriod = 4;
    tx.NextStatusDue = clock + float(platform::Rnd() * 15);
  } else if (clock > 600 && SecondsSince(G.dec.LastDigiSuccessTime) > 600) {
    tx.SpaceSuccess = false;
  }
}

// ---- Countdown and top line ------------------------------------------------------------------

std::string CountdownField(float seconds) {
  const float s = std::floor(seconds);
  const int m = int(std::floor(s / 60));
  // Adding 10 keeps the digit in range for negative minutes, which are worked out before the test
  // for an overdue time.
  const char last = char('0' + (m % 10 + 10) % 10);
  if (s < 0) return "--";
  if (s < 60) return Mid(text::NumPrint(s), 2, 2);
  if (s < 600) return std::string(1, last) + "m";
  // From ten minutes on, the first character stands for the tens: 450 s shows 7m, 750 s shows '2
  // for 12 minutes and 1500 s shows "5 for 25. The last sign covers everything from 50 minutes up,
  // so 50 and 60 look alike.
  if (s < 1200) return std::string("'") + last;
  if (s < 1800) return std::string("\"") + last;
  if (s < 2400) return std::string("\xF0") + last;  // PC character 240
  if (s < 3000) return std::string("f") + last;
  return std::string("\xAF") + last;  // PC character 175
}

std::string CountdownText() {
  const auto& tx = G.tx;
  std::string text = G.set.TransmitOn ? "ToGo:" : "OFF! ";
  // Without a TNC port no times follow. With the port on they are shown even when transmitting is
  // off, after "OFF! ".
  if (!G.set.TncPortOn) return text;
  const float clock = Now();
  text += "S" + CountdownField(tx.NextStatusDue - clock);
  text += " P" + CountdownField(tx.NextPositionDue - clock);
  if (tx.ObjectsPending) text += " O" + CountdownField(tx.NextObjectDue - clock);
  if (tx.OutgoingLines > 0 && tx.MessagesPending) text += " M" + CountdownField(tx.NextMessageDue - clock);
  return text;
}

namespace {

// The note field: what special mode the station is in.
void ModeNote() {
  const auto& s = G.set;
  std::string label = " Mode is set to  ", mode;
  if (s.PrinterLogMask != 0) {
    label = "PRINT";
    const char* names[] = {" Blns", ",Msgs", ",Obj", ",Sta", ",Trf", ",Wx", ",Pos"};
    for (int bit = 0; bit < 7; ++bit)
      if (s.PrinterLogMask & (1 << bit)) mode += names[bit];
  }
  if (s.DailySaveOn) mode = "DAILY-SV";
  if (s.SpecialMode) mode = "SPECIAL ";
  if (s.LanMode == -1) mode = "ZipLan  ";
  if (s.LanMode == 1) mode = "MASTER  ";
  if (G.gps.NmeaLogOpen) mode = "NMEA LOG";
  if (s.SpaceOn) mode = "SPACE   ";
  if (s.SpaceOn && G.tx.SpaceSuccess) mode = "SUCCESS ";
  if (s.AutoSpaceOn && !G.tx.SpaceSuccess) mode = "AUTO!   ";
  if (s.GridFormatOn) mode = "GS=" + text::Right(G.ser.DestCommand, 6);
  if (!s.AltNetTo.empty()) mode = s.AltNetTo;
  if (s.MscatterOn) {
    label = "MScat Sectr" + NumText(s.MscatterSector) + NumText(s.MscatterDutyPct) + "% Secs ";
    mode = Mid(platform::TimeText(), 7, 2);
  }
  if (!mode.empty()) ShowNote(label + mode);
}

// Warns once per transmission when the own packet did not come back through a digipeater. Only
// for a frame that went on the air, and only while the TNC is up: the time of the last
// transmission alone also counted the start-up's settings and packets that never reached a TNC
// that was down, and the reminder told of a packet never sent.
void DigipeatCheck() {
  const auto& s = G.set;
  const std::string& path = G.ser.PathSetInTnc;
  if (!G.ser.FrameAwaitingDigipeat) return;
  if (s.TncPortOn && !TncPortUp()) {
    G.ser.FrameAwaitingDigipeat = false;  // a TNC that went away: whatever it sent is past telling
    return;
  }
  // A plain difference: the mark an hour ahead keeps the check quiet until the next frame sets the
  // time again (a frame sent just before midnight still counts after it).
  float since = Now() - G.ser.LastTransmitTime;
  if (since < -43200) since += 86400;
  if (since <= 13 || !s.TncPortOn || !s.TransmitOn) return;
  if (path.size() <= 7 || Mid(path, 6, 4) == "GATE") return;
  G.ser.LastTransmitTime = Now() + 3600;
  G.ser.FrameAwaitingDigipeat = false;
  if (SecondsSince(G.dec.LastOwnHeardTime) > 23 && !s.MscatterOn)
    platform::Screen().PrintAt(G.scr.ScreenRows, 1, " KELM did not see a DIGIpeat of your last packet...  ");
}

}  // namespace

void RefreshTopLine() {
  if (G.scr.ScreenDozing) return;
  const std::string countdown = CountdownText();
  if (G.set.TncPortOn && G.tx.QueryMarked) {
    G.tx.QueryMarked = false;
    TransmitPacket(1, G.set.QueryText);
  }
  auto& scr = platform::Screen();
  scr.PrintAt(1, 56, Mid(TimeStampLocal(), 3, 4) + (G.set.ClockIsZulu ? "z" : " "));
  ShowStatus(countdown);
  if (OnPositionsPage()) scr.PrintAt(4, 12, OwnTimeStamp());
  if (DisplayModeStartsWith("LSL")) scr.PrintAt(4, 19, OwnTimeStamp());
  if (G.gps.ClockLockRequest) ShowMessage("WAITING FOR NEXT GPS TIME...");
  DigipeatCheck();
  ModeNote();
}

// ---- Meteor scatter ---------------------------------------------------------------------------

void MeteorScatterStep() {
  const auto& s = G.set;
  const std::string sec = Mid(platform::TimeText(), 7, 2);
  // Two-digit seconds compare correctly as text; each window covers a quarter of a minute.
  const int window = sec < "15" ? 1 : sec < "30" ? 2 : sec < "45" ? 3 : 4;
  // The chance of a burst per call is 1 in d: a duty of 49 gives d = 2, one call in two, and 99
  // gives d = 1, every call. The limit of 3 keeps low duties at one call in three.
  const double d = std::min(3.0, 100.0 / (double(s.MscatterDutyPct) + 1));
  if (window != s.MscatterSector || std::floor(platform::Rnd() * d) != 0) return;
  ShowMessage(" TRANSMITTING MSCATTER");
  const std::string packet =
      "]" + std::string(1, OwnStationLine().At(ColSymbol)) + "[" + text::RTrim(Mid(OwnStatusLine().View(), 26));
  // The duty also lengthens the burst: 40 percent sends 13 copies of the packet.
  for (int count = 1; count <= 8 + s.MscatterDutyPct / 8; ++count) {
    TncWrite(packet);
    TncPace(0.05);
  }
}

}  // namespace kelm
