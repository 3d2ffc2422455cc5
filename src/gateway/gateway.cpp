// The gateway between the radio and the network feed (see gateway.h).
#include "gateway/gateway.h"

#include "core/display_mode.h"
#include "core/state.h"
#include "gateway/gate_rules.h"
#include "gateway/gateway_state.h"
#include "platform/platform.h"
#include "serial/feed.h"
#include "serial/ports.h"
#include "serial/serial_state.h"
#include "serial/tnc_control.h"
#include "serial/tnc_job.h"
#include "text/text.h"
#include "transmit/scheduler.h"
#include "transmit/transmit_state.h"

namespace kelm {

namespace {

constexpr double HeardSweepSeconds = 10;  // the stations heard are cleared of old ones this often

// The call the gateway names itself by: MyCall without its padding, in capitals (as it logs in).
std::string GateCall() { return text::UCase(text::Trim(G.set.MyCall)); }

// The destination the TNC sends to, from its path command «UN DEST».
std::string TncDestination() {
  std::string dest = text::Trim(text::Mid(G.ser.DestCommand, 4));
  dest = dest.substr(0, dest.find(' '));
  return dest.empty() ? "KELMT3" : dest;
}

// Forgets the packets older than the duplicate window, and now and then the stations not heard
// directly within the window and the positions no longer owed.
void Sweep(double now) {
  GatewayState& g = G.gate;
  g.Recent.Forget(now);
  if (now - g.LastSweep < HeardSweepSeconds && now >= g.LastSweep) return;
  g.LastSweep = now;
  g.Heard.Forget(now, G.set.GateHeardMinutes);
  std::erase_if(g.PositionOwed, [now](const auto& e) { return now > e.second; });
}

// Sends a third-party payload on the radio with the gateway's own path, then gives the TNC back
// the path it had, so the station's own packets keep theirs. (The path switches are TNC jobs: they
// wait their turn without holding the loop.)
void SendToRadio(const std::string& payload) {
  const std::string before = TncJobRunning() ? G.ser.PathAfterTncJob : G.ser.PathSetInTnc;
  const std::string path = G.set.GateRadioPath.empty() ? "" : " VIA " + G.set.GateRadioPath;
  G.tx.PathForThisFrame = path;
  SelectPath(0);
  TransmitPacket(1, payload);
  G.tx.PathForThisFrame = before;
  SelectPath(0);
  G.gate.LastDown = GateCall() + ">" + TncDestination() +
                    (G.set.GateRadioPath.empty() ? "" : "," + G.set.GateRadioPath) + ":" + payload;
}

// Radio to network: a line heard on the radio (or a feed line, counted as such).
bool GateUp(std::string_view line, bool fromNetwork, const std::string& call, double now) {
  GatewayState& g = G.gate;
  const gate::UpDecision d = gate::DecideUp(line, fromNetwork, call, g.Recent, now);
  if (d.rule == gate::UpRule::Gated) {
    if (!FeedSendLine(d.line)) return false;  // the link went just now: not counted as gated
    g.Recent.GatedUp(d.key, now);
    g.LastUp = d.line;
  }
  ++g.Up[size_t(d.rule)];
  return true;
}

// Network to radio: a line from the feed.
bool GateDown(std::string_view line, const std::string& call, double now) {
  GatewayState& g = G.gate;
  gate::DownDecision d =
      gate::DecideDown(line, call, G.set.GateHeardMinutes, g.Heard, g.Recent, g.PositionOwed, now);
  // The feed's ordinary traffic is not counted: only what the rules had to look at.
  if (d.rule == gate::DownRule::NotMessage) return false;
  if (d.rule == gate::DownRule::Gated &&
      !g.RadioBound.Take(now, G.set.GateRadioPerMinute, G.set.GateRadioPerFiveMinutes))
    d.rule = gate::DownRule::RateBound;
  ++g.Down[size_t(d.rule)];
  if (d.rule != gate::DownRule::Gated) return true;
  g.Recent.GatedDown(d.key, now);
  // The receiver of a message gets to see where its sender is: that sender's next position.
  if (d.position)
    g.PositionOwed.erase(gate::CallKey(d.sender));
  else
    g.PositionOwed[gate::CallKey(d.sender)] = now + gate::PositionOwedSeconds;
  SendToRadio(d.payload);
  return true;
}

}  // namespace

void GatewayLineHeard(std::string_view line, bool fromNetwork) {
  const Settings& s = G.set;
  if (!s.GateToFeedOn && !s.GateToRadioOn) return;
  const double now = platform::EpochNow();
  const std::string call = GateCall();
  Sweep(now);
  const bool verified = FeedVerified();
  bool changed = false;
  if (s.GateToFeedOn && verified) changed = GateUp(line, fromNetwork, call, now);
  if (s.GateToRadioOn && fromNetwork && verified && TncCanTransmit()) changed = GateDown(line, call, now) || changed;
  // What the line tells of the stations in radio range is kept whether or not the login is
  // verified yet, so the gateway knows them once it is.
  if (s.GateToRadioOn) gate::NoteHeard(line, fromNetwork, call, now, G.gate.Heard, G.gate.Recent);
  if (changed && OnGatewayPage()) DrawGatewayPage();
}

}  // namespace kelm
