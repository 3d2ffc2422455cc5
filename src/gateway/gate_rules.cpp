// The gateway's rules (see gate_rules.h).
#include "gateway/gate_rules.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace kelm::gate {

namespace {

// The cast matters: toupper is undefined for a negative value, which a byte above 127 gives where
// char is signed.
char Upper(char c) { return char(std::toupper(static_cast<unsigned char>(c))); }

// "*" is no call character, so a path element goes through WithoutStar before IsCall sees it.
bool CallChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

// 1 to 9 call characters.
bool IsCall(std::string_view s) {
  return !s.empty() && s.size() <= 9 && std::all_of(s.begin(), s.end(), CallChar);
}

// Calls `f` with each comma-separated element of `path`, its "*" kept (an empty one too: after a
// trailing comma, or for an empty path); true as soon as `f` returns true.
template <typename F>
bool AnyElement(std::string_view path, F f) {
  // "A,,B" gives "A", "" and "B"; the loop ends at the element that no comma follows.
  for (;;) {
    const size_t comma = path.find(',');
    if (f(path.substr(0, comma))) return true;
    if (comma == std::string_view::npos) return false;
    path.remove_prefix(comma + 1);
  }
}

// One star at most is taken off: "A**" becomes "A*", which IsCall then refuses.
std::string_view WithoutStar(std::string_view e) {
  if (!e.empty() && e.back() == '*') e.remove_suffix(1);
  return e;
}

// A message payload: ":" + a 9-character addressee + ":".
bool IsMessage(std::string_view payload) {
  // 1 + 9 + 1 = 11 characters at least, so the second colon is at index 10: ":N0CALL   :hi" has
  // the six-character call padded with three blanks.
  return payload.size() >= 11 && payload[0] == ':' && payload[10] == ':';
}

// The addressee of a message payload, its padding removed.
std::string_view Addressee(std::string_view payload) {
  // Call only after IsMessage has accepted the payload, which guarantees the nine characters. An
  // addressee of blanks alone comes out empty.
  std::string_view a = payload.substr(1, 9);
  while (!a.empty() && a.back() == ' ') a.remove_suffix(1);
  return a;
}

// A position report: the plain forms with and without time and messaging, and the Mic-E forms.
bool IsPosition(std::string_view payload) {
  // Only the first character is looked at; the coordinates behind it are not checked.
  static constexpr std::string_view kinds = "!=/@`'\x1c\x1d";
  return !payload.empty() && kinds.find(payload[0]) != std::string_view::npos;
}

// The third-party payload that carries the feed's packet to the radio: its source and
// destination, the path that says it came from the network through this gateway, its payload.
std::string ThirdParty(const MonitorParts& p, std::string_view myCall) {
  // The feed's own path is left out. With source A, destination B, gateway ME and payload "hi" the
  // result is "}A>B,TCPIP,ME*:hi". Heard again on the radio, its inner TCPIP makes DecideUp refuse
  // it, so it does not loop back to the network.
  std::string out = "}";
  out.append(p.source).append(">").append(p.dest).append(",TCPIP,").append(myCall).append("*:");
  out.append(p.payload);
  return out;
}

}  // namespace

// Cuts the line at its first colon, then the header at ">" and at the first comma. The payload may
// hold further colons, as messages do. Any part that breaks the form refuses the whole line, so
// the rules below work on well-formed calls and a payload that is not empty.
std::optional<MonitorParts> SplitMonitorLine(std::string_view line) {
  if (line.size() >= 3 && (line.starts_with("p1 ") || line.starts_with("p2 "))) line.remove_prefix(3);
  const size_t colon = line.find(':');
  if (colon == std::string_view::npos || colon + 1 >= line.size()) return std::nullopt;
  const std::string_view header = line.substr(0, colon);
  MonitorParts p;
  p.payload = line.substr(colon + 1);
  // The length 3 is needed for the NUL to be searched for too. Refusing these three keeps a gated
  // packet on one line, and keeps NUL free to separate the parts in PacketKey.
  if (p.payload.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) return std::nullopt;
  const size_t gt = header.find('>');
  if (gt == std::string_view::npos) return std::nullopt;
  p.source = header.substr(0, gt);
  const std::string_view rest = header.substr(gt + 1);
  const size_t comma = rest.find(',');
  p.dest = rest.substr(0, comma);
  p.path = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
  if (!IsCall(p.source) || !IsCall(p.dest)) return std::nullopt;
  // A comma promises a path: "A>B,:x" is refused, while "A>B:x" simply has an empty one. Empty
  // elements, as in "A,,B", fail IsCall.
  if (comma != std::string_view::npos) {
    size_t elements = 0;
    const bool bad = p.path.empty() || AnyElement(p.path, [&](std::string_view e) {
                       return ++elements > MostPathElements || !IsCall(WithoutStar(e));
                     });
    if (bad) return std::nullopt;
  }
  return p;
}

// Letter case is ignored but the text must otherwise agree: "N0CALL" and "N0CALL-0" are different
// calls here.
bool SameCall(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Upper(a[i]) != Upper(b[i])) return false;
  return true;
}

// Compares whole elements, starred or not: "NOGATE*" matches NOGATE, "NOGATE2" does not.
bool PathHolds(std::string_view path, std::string_view word) {
  return AnyElement(path, [&](std::string_view e) { return SameCall(WithoutStar(e), word); });
}

bool PathForbidsGating(std::string_view path) {
  return PathHolds(path, "TCPIP") || PathHolds(path, "TCPXX") || PathHolds(path, "NOGATE") ||
         PathHolds(path, "RFONLY");
}

// A star marks a repeater the packet has already passed through. "WIDE1-1" and an empty path are
// direct; "N0CALL*,WIDE2-1" is not.
bool HeardDirect(std::string_view path) {
  return !AnyElement(path, [](std::string_view e) { return !e.empty() && e.back() == '*'; });
}

// The path is left out on purpose, so copies of one packet that came by different repeaters share
// a key. Bytes are hashed as they are, so unlike SameCall the key depends on letter case.
uint64_t PacketKey(std::string_view source, std::string_view dest, std::string_view payload) {
  // FNV-1a over the three parts, each closed by a byte no part holds.
  uint64_t h = 14695981039346656037ull;
  auto add = [&h](std::string_view s) {
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    h = (h ^ 0) * 1099511628211ull;
  };
  add(source);
  add(dest);
  add(payload);
  return h == 0 ? 1 : h;  // 0 stands for "no packet"
}

std::string CallKey(std::string_view call) {
  std::string k(call);
  for (char& c : k) c = Upper(c);
  return k;
}

// ---- Memories

RecentPackets::Times& RecentPackets::Touch(uint64_t key, double now) {
  // Every touch adds an entry, so one key can stand in the order several times; Forget sorts that
  // out. Entries are expected in time order, the oldest in front.
  order_.emplace_back(now, key);
  return times_[key];
}

const RecentPackets::Times* RecentPackets::Find(uint64_t key) const {
  const auto it = times_.find(key);
  return it == times_.end() ? nullptr : &it->second;
}

void RecentPackets::Forget(double now) {
  // Entries leave from the front for age or for number. The number counts touches, not different
  // packets.
  while (!order_.empty() && (now - order_.front().first > DuplicateSeconds || order_.size() > MostRecentPackets)) {
    const auto [when, key] = order_.front();
    order_.pop_front();
    const auto it = times_.find(key);
    // An earlier entry may have erased the record already, as when a key was touched twice at the
    // same moment.
    if (it == times_.end()) continue;
    const Times& t = it->second;
    // Touched again later: a later entry of the order stands for it.
    if (std::max({t.heardOnRadio, t.gatedUp, t.gatedDown}) > when) continue;
    times_.erase(it);
  }
}

std::string HeardStations::Key(std::string_view call) { return CallKey(call); }

// Creates the station's record if need be; a feed time already in it stays.
void HeardStations::HeardDirect(std::string_view call, double now) { heard_[Key(call)].direct = now; }

// Updates known stations only, so the feed's traffic cannot fill the table with stations never
// heard directly.
void HeardStations::HeardOnFeed(std::string_view call, double now) {
  const auto it = heard_.find(Key(call));
  if (it != heard_.end()) it->second.onFeed = now;
}

const HeardStations::Heard* HeardStations::Find(std::string_view call) const {
  const auto it = heard_.find(Key(call));
  return it == heard_.end() ? nullptr : &it->second;
}

// Age counts from the last direct hearing; being heard on the feed does not keep a station. If too
// many remain, those heard directly longest ago go first.
void HeardStations::Forget(double now, double minutes) {
  std::erase_if(heard_, [&](const auto& e) { return now - e.second.direct > minutes * 60; });
  while (heard_.size() > MostHeardStations) {
    const auto oldest = std::min_element(heard_.begin(), heard_.end(),
                                         [](const auto& a, const auto& b) { return a.second.direct < b.second.direct; });
    heard_.erase(oldest);
  }
}

// Two sliding windows, 60 and 300 seconds, over the times of granted sends. With 2 per minute and
// sends at 0 and 10, a request at 59 is refused and one at 60 granted, as the first no longer
// counts. A refusal is not recorded, so asking again does not prolong the wait.
bool RateBound::Take(double now, int perMinute, int perFive) {
  while (!sent_.empty() && now - sent_.front() >= 300) sent_.pop_front();
  const long lastMinute = std::count_if(sent_.begin(), sent_.end(), [now](double t) { return now - t < 60; });
  if (lastMinute >= perMinute || long(sent_.size()) >= perFive) return false;
  sent_.push_back(now);
  return true;
}

void NoteHeard(std::string_view line, bool fromFeed, std::string_view myCall, double now, HeardStations& heard,
               RecentPackets& recent) {
  std::optional<MonitorParts> p = SplitMonitorLine(line);
  if (!p || SameCall(p->source, myCall)) return;
  if (fromFeed) {
    const RecentPackets::Times* t = recent.Find(PacketKey(p->source, p->dest, p->payload));
    // A feed copy of a packet just heard on the radio shows only that some gateway passed it on,
    // not that the station is on the network. Counting it would make DecideDown refuse messages to
    // that station as HeardOnFeed.
    if (!t || now - t->heardOnRadio > DuplicateSeconds) heard.HeardOnFeed(p->source, now);
    return;
  }
  // Only the outer source counts as heard directly; the senders inside a third-party packet were
  // not themselves received.
  if (HeardDirect(p->path)) heard.HeardDirect(p->source, now);
  // The packet and, for a third-party packet, each packet inside it: a gateway elsewhere may put
  // either on the network.
  for (;;) {
    recent.HeardOnRadio(PacketKey(p->source, p->dest, p->payload), now);
    if (!p->payload.starts_with("}")) break;
    p = SplitMonitorLine(p->payload.substr(1));
    if (!p) break;
  }
}

// ---- Radio to network

UpDecision DecideUp(std::string_view heard, bool fromFeed, std::string_view myCall, const RecentPackets& recent,
                    double now) {
  UpDecision d;
  if (fromFeed) {
    d.rule = UpRule::FromFeed;
    return d;
  }
  // The checks run from the outer packet inwards, and the first that applies names the rule.
  // Nothing is recorded here: both memories of the gateway stay as they were.
  std::optional<MonitorParts> p = SplitMonitorLine(heard);
  if (!p) return d;  // NotMonitorLine
  if (SameCall(p->source, myCall)) {
    d.rule = UpRule::OwnPacket;
    return d;
  }
  if (PathForbidsGating(p->path)) {
    d.rule = UpRule::NoGatePath;
    return d;
  }
  // A third-party packet: the packet inside, as many levels as it holds.
  while (p->payload.starts_with("}")) {
    // For "A>B:}C>D,TCPIP,E*:hi" the outer path is clear but the inner one holds TCPIP, so the
    // result is NoGateInside. Each level drops at least the "}" and a header, so the loop ends.
    p = SplitMonitorLine(p->payload.substr(1));
    if (!p) return d;  // NotMonitorLine
    if (PathForbidsGating(p->path)) {
      d.rule = UpRule::NoGateInside;
      return d;
    }
    if (SameCall(p->source, myCall)) {
      d.rule = UpRule::OwnPacket;
      return d;
    }
  }
  // The key is that of the innermost packet, so the same packet heard plain and wrapped counts as
  // one.
  d.key = PacketKey(p->source, p->dest, p->payload);
  if (p->payload.starts_with("?")) {
    d.rule = UpRule::Query;
    return d;
  }
  if (const RecentPackets::Times* t = recent.Find(d.key); t && now - t->gatedUp <= DuplicateSeconds) {
    d.rule = UpRule::Duplicate;
    return d;
  }
  d.rule = UpRule::Gated;
  d.line.reserve(heard.size() + myCall.size() + 8);
  d.line.append(p->source).append(">").append(p->dest);
  if (!p->path.empty()) d.line.append(",").append(p->path);
  // "A>B,C*:hi" goes up as "A>B,C*,qAR,ME:hi" when ME is the gateway; the path keeps its stars.
  d.line.append(",qAR,").append(myCall).append(":").append(p->payload);
  return d;
}

// ---- Network to radio

DownDecision DecideDown(std::string_view line, std::string_view myCall, double heardMinutes,
                        const HeardStations& heard, const RecentPackets& recent,
                        const std::unordered_map<std::string, double>& positionOwed, double now) {
  DownDecision d;
  const std::optional<MonitorParts> p = SplitMonitorLine(line);
  if (!p) return d;  // NotMessage
  d.sender = std::string(p->source);
  const bool message = IsMessage(p->payload);
  if (!message) {
    const auto owed = positionOwed.find(CallKey(p->source));
    // A position passes only while its sender has an entry in `positionOwed`, whose value is the
    // last moment it holds. The map is looked up by CallKey, so its keys must be in capitals.
    if (owed == positionOwed.end() || now > owed->second || !IsPosition(p->payload)) return d;  // NotMessage
    d.position = true;
  }
  d.key = PacketKey(p->source, p->dest, p->payload);
  // TCPIP is where the network's own traffic comes from: only the marks that keep a packet off
  // the radio refuse it here.
  if (PathHolds(p->path, "TCPXX") || PathHolds(p->path, "NOGATE") || PathHolds(p->path, "RFONLY")) {
    d.rule = DownRule::NoGatePath;
    return d;
  }
  // Having been on the radio already, from whatever station, is reason enough not to send it there
  // again.
  const RecentPackets::Times* t = recent.Find(d.key);
  if (t && now - t->heardOnRadio <= DuplicateSeconds) {
    d.rule = DownRule::OnTheRadio;
    return d;
  }
  if (message) {
    const HeardStations::Heard* h = heard.Find(Addressee(p->payload));
    // A message goes out only for an addressee heard directly within `heardMinutes`, and never for
    // the gateway's own call. An owed position has no addressee and skips this block.
    if (!h || now - h->direct > heardMinutes * 60 || SameCall(Addressee(p->payload), myCall)) {
      d.rule = DownRule::NotHeardDirect;
      return d;
    }
    // Heard on the feed after its last direct hearing, the addressee can get the message from the
    // network.
    if (h->onFeed > h->direct) {
      d.rule = DownRule::HeardOnFeed;
      return d;
    }
  }
  if (t && now - t->gatedDown <= DuplicateSeconds) {
    d.rule = DownRule::Duplicate;
    return d;
  }
  // The limit applies to the wrapped text, since the added header takes room in the frame too.
  d.payload = ThirdParty(*p, myCall);
  if (d.payload.size() > MostRadioPayload) {
    // (The network carries lines of up to 510 bytes; a frame holds 256, and a TNC would cut it.)
    d.payload.clear();
    // The key and the sender stay set in this refusal; only the payload is emptied.
    d.rule = DownRule::TooLong;
    return d;
  }
  d.rule = DownRule::Gated;
  return d;
}

const char* UpRuleName(UpRule r) {
  switch (r) {
    case UpRule::Gated: return "gated";
    case UpRule::FromFeed: return "heard on the feed";
    case UpRule::NotMonitorLine: return "not a monitor line";
    case UpRule::OwnPacket: return "own packet";
    case UpRule::NoGatePath: return "TCPIP/TCPXX/NOGATE/RFONLY";
    case UpRule::NoGateInside: return "the same, inside }";
    case UpRule::Query: return "query";
    case UpRule::Duplicate: return "duplicate (30 s)";
  }
  return "";
}

const char* DownRuleName(DownRule r) {
  switch (r) {
    case DownRule::Gated: return "gated";
    case DownRule::NotMessage: return "not for the radio";
    case DownRule::NoGatePath: return "TCPXX/NOGATE/RFONLY";
    case DownRule::NotHeardDirect: return "not heard directly";
    case DownRule::HeardOnFeed: return "heard on the feed since";
    case DownRule::OnTheRadio: return "heard on the radio";
    case DownRule::Duplicate: return "duplicate (30 s)";
    case DownRule::TooLong: return "too long for a frame";
    // DecideDown does not return this one, as it never consults a RateBound.
    case DownRule::RateBound: return "rate bound: dropped";
  }
  return "";
}

}  // namespace kelm::gate
