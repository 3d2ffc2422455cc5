// The gateway's rules, as pure functions of a heard line and what the station knows: which packets
// heard on the radio go up to the network feed and as which line, which lines from the feed go down
// to the radio and as which third-party packet, and the memories those choices read (packets of the
// last 30 s, the stations heard directly, the senders whose next position is owed to the radio, the
// radio's rate bound). Nothing here touches the station's global state or the clock: the caller
// passes the time and records what it sent. Called by: the gateway (gateway.cpp), tests.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kelm::gate {

constexpr double DuplicateSeconds = 30;       // a packet gated this recently is not gated again
constexpr double PositionOwedSeconds = 600;   // a gated message's sender: its next position within this
constexpr size_t MostRecentPackets = 200000;  // packets remembered at most (a flood beyond 6,600 a second)
constexpr size_t MostHeardStations = 4096;    // stations heard directly remembered at most
constexpr size_t MostPathElements = 8;        // digipeaters a monitor line may name
constexpr size_t MostRadioPayload = 256;      // bytes one frame carries on the radio

// A monitor line «SOURCE>DEST,PATH1,PATH2*:payload», split. The views point into the line.
struct MonitorParts {
  std::string_view source, dest;
  std::string_view path;  // the path elements after the destination, comma-separated, "" none
  std::string_view payload;
};
// The parts of `line` ("p1 " or "p2 " in front, from a two-port TNC, is not part of the packet);
// nothing when it is not a monitor line: a source of 1 to 9 letters, digits and "-", a destination
// of the same, at most 8 path elements of the same each optionally ending "*", a ":" and a payload
// of at least one character with no CR, LF or NUL in it.
std::optional<MonitorParts> SplitMonitorLine(std::string_view line);
// True when one of the path elements, its "*" aside, is `word` (letters compared without case).
bool PathHolds(std::string_view path, std::string_view word);
// True when the path holds TCPIP, TCPXX, NOGATE or RFONLY: the packet came from the network or
// its sender asked that it stay on the radio.
bool PathForbidsGating(std::string_view path);
// True when no digipeater of the path is marked "*" as having repeated the packet.
bool HeardDirect(std::string_view path);
// The key of a packet for the duplicate tests: its source, destination and payload (not its path:
// the copy a digipeater repeats is the same packet).
uint64_t PacketKey(std::string_view source, std::string_view dest, std::string_view payload);
// `a` and `b` the same call, letters compared without case.
bool SameCall(std::string_view a, std::string_view b);

// The packets of the last DuplicateSeconds: when each was heard on the radio, gated up and gated
// down. Old ones are forgotten as the clock passes them (Forget).
class RecentPackets {
 public:
  struct Times {
    double heardOnRadio = -1e18, gatedUp = -1e18, gatedDown = -1e18;
  };
  void HeardOnRadio(uint64_t key, double now) { Touch(key, now).heardOnRadio = now; }
  void GatedUp(uint64_t key, double now) { Touch(key, now).gatedUp = now; }
  void GatedDown(uint64_t key, double now) { Touch(key, now).gatedDown = now; }
  // The times of `key`, nothing when it is not remembered.
  const Times* Find(uint64_t key) const;
  // Forgets what is older than DuplicateSeconds before `now`, and the oldest beyond MostRecentPackets.
  void Forget(double now);
  size_t Size() const { return times_.size(); }

 private:
  Times& Touch(uint64_t key, double now);
  std::unordered_map<uint64_t, Times> times_;
  std::deque<std::pair<double, uint64_t>> order_;  // each touch, oldest first
};

// The stations heard directly on the radio: when last, and when a packet of theirs last came by
// the feed afterwards (one the radio had not just heard: that copy is the same hearing).
class HeardStations {
 public:
  struct Heard {
    double direct = -1e18;  // last heard directly on the radio
    double onFeed = -1e18;  // last heard on the feed, -1e18 never
  };
  void HeardDirect(std::string_view call, double now);
  // A packet of `call` came by the feed (only a station heard directly is followed).
  void HeardOnFeed(std::string_view call, double now);
  const Heard* Find(std::string_view call) const;
  // Forgets the stations not heard directly for `minutes`, and the oldest beyond MostHeardStations.
  void Forget(double now, double minutes);
  size_t Size() const { return heard_.size(); }

 private:
  static std::string Key(std::string_view call);
  std::unordered_map<std::string, Heard> heard_;
};

// The bound on what goes to the radio: at most `perMinute` packets in any 60 s and `perFive` in
// any 300 s.
class RateBound {
 public:
  // True, and the packet counted, when one more may go at `now`.
  bool Take(double now, int perMinute, int perFive);

 private:
  std::deque<double> sent_;  // times of the packets of the last 300 s
};

// Notes what `line` tells the memories. From the radio: the packet (and each packet inside a
// third-party packet) as heard on the radio, its source as heard directly when no digipeater
// repeated it. From the feed: its source as heard on the feed, unless the radio heard the same
// packet within DuplicateSeconds (then it is the copy a gateway put on the network, the same
// hearing). The station's own packets are not noted.
void NoteHeard(std::string_view line, bool fromFeed, std::string_view myCall, double now, HeardStations& heard,
               RecentPackets& recent);

// ---- Radio to network

enum class UpRule {
  Gated,           // sent up
  FromFeed,        // heard on the feed, not on the radio
  NotMonitorLine,  // not a monitor line (nor the packet inside a third-party packet)
  OwnPacket,       // the station's own packet heard back (or inside a third-party packet)
  NoGatePath,      // the path holds TCPIP, TCPXX, NOGATE or RFONLY
  NoGateInside,    // a third-party packet whose inner header holds one of those
  Query,           // a general query ("?")
  Duplicate,       // the same packet gated in the last 30 s
};
constexpr int UpRuleCount = 8;

struct UpDecision {
  UpRule rule = UpRule::NotMonitorLine;
  std::string line;  // Gated: the line for the feed
  uint64_t key = 0;  // the packet's key (0 when not a monitor line)
};

// What becomes of `heard` (heard on the radio, or on the feed when `fromFeed`) for the feed. A packet
// goes up as «SOURCE>DEST,PATH,qAR,MYCALL:payload», its path as heard with the digipeater marks.
// A third-party packet from the radio goes up as the packet inside it (with its own path, then
// qAR and the call): that is the original station's packet, which the network knows by its source
// and payload, not the relay's wrapping.
UpDecision DecideUp(std::string_view heard, bool fromFeed, std::string_view myCall, const RecentPackets& recent,
                    double now);

// ---- Network to radio

enum class DownRule {
  Gated,           // sent down
  NotMessage,      // not a message (nor the owed position of a gated message's sender)
  NoGatePath,      // the path holds TCPXX, NOGATE or RFONLY
  NotHeardDirect,  // the addressee was not heard directly on the radio within the window
  HeardOnFeed,     // the addressee has been heard on the feed since it was last heard directly
  OnTheRadio,      // the feed's copy of a packet the radio heard: it is on the channel already
  Duplicate,       // the same packet gated down in the last 30 s
  TooLong,         // its third-party packet would not fit in one frame
  RateBound,       // the radio's rate bound was reached: dropped
};
constexpr int DownRuleCount = 9;

struct DownDecision {
  DownRule rule = DownRule::NotMessage;
  bool position = false;  // the owed position of a message's sender (else a message)
  std::string payload;    // Gated: the third-party payload for the radio, «}SRC>DEST,TCPIP,MYCALL*:payload»
  std::string sender;     // the line's source
  uint64_t key = 0;
};

// What becomes of `line` from the feed for the radio (the rate bound is the caller's last test).
// A message (payload ":" + 9-character addressee + ":") to a station heard directly on the radio
// within `heardMinutes` and not on the feed since goes down; so does the next position report of
// a sender in `positionOwed` (call -> until when). Lines whose path holds TCPIP are the network's
// own traffic and go down all the same; TCPXX, NOGATE and RFONLY keep them off the radio.
DownDecision DecideDown(std::string_view line, std::string_view myCall, double heardMinutes,
                        const HeardStations& heard, const RecentPackets& recent,
                        const std::unordered_map<std::string, double>& positionOwed, double now);
// The key positionOwed is kept by: the call in capitals.
std::string CallKey(std::string_view call);

// The names the gateway page shows for the rules.
const char* UpRuleName(UpRule r);
const char* DownRuleName(DownRule r);

}  // namespace kelm::gate
