// The network feed (see feed.h): the connection and its retries, the login, the line splitter that
// keeps hostile input bounded, and the hand-on of monitor lines to the receive path.
#include "serial/feed.h"

#include <algorithm>
#include <cmath>

#include "core/state.h"
#include "platform/devices.h"
#include "platform/platform.h"
#include "serial/handoffs.h"
#include "serial/serial_state.h"
#include "text/text.h"

namespace kelm {

namespace {

constexpr size_t FeedAckMemory = 8;  // acknowledgements remembered for their delayed repeat

FeedLink& Feed() { return G.ser.Feed; }

// The call the station logs in with: MyCall without its padding, upper case.
std::string LoginCall() { return text::UCase(text::Trim(G.set.MyCall)); }

// True when the passcode allows sending: a number other than -1.
bool PasscodeGiven() {
  const std::string p = text::Trim(G.set.FeedPasscode);
  return !p.empty() && p != "-1" && p.find_first_not_of("0123456789") == std::string::npos;
}

// What the link depends on: a change of any of these logs in afresh.
std::string ConfigKey() {
  if (text::Trim(G.set.FeedServer).empty()) return "";
  return text::Trim(G.set.FeedServer) + "\n" + LoginCall() + "\n" + G.set.FeedPasscode + "\n" + G.set.FeedFilter;
}

// HOST and PORT of "HOST:PORT" (a host in brackets may hold colons itself).
void SplitServer(const std::string& server, std::string& host, std::string& port) {
  const size_t colon = server.rfind(':');
  host = colon == std::string::npos ? server : server.substr(0, colon);
  port = colon == std::string::npos ? "" : server.substr(colon + 1);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  if (host.empty()) host = "127.0.0.1";
}

void EnterPhase(FeedPhase phase) {
  Feed().Phase = phase;
  Feed().PhaseSince = platform::EpochNow();
}

// Drops the connection. What was received stays; a line the drop cut short is not completed by
// the next connection's bytes.
void DropLink() {
  FeedLink& f = Feed();
  if (f.Channel) {
    f.Pending += f.Channel->ReadAll();
    f.Channel.reset();
  }
  const size_t end = f.Pending.find_last_of("\r\n");
  f.Pending.erase(end == std::string::npos ? 0 : end + 1);
  f.Discarding = false;
}

// The connection failed or ended: try again after the current delay, which then doubles.
void RetryLater(const char* why) {
  FeedLink& f = Feed();
  DropLink();
  f.LastFailure = why;
  f.NextAttempt = platform::EpochNow() + f.RetryDelay;
  f.RetryDelay = std::min(FeedLongestRetrySeconds, f.RetryDelay * 2);
  EnterPhase(FeedPhase::Waiting);
}

void StartAttempt() {
  FeedLink& f = Feed();
  ++f.Attempts;
  if (f.Connector)
    f.Channel = f.Connector(f.Host, f.Port);
  else
    f.Channel = std::make_unique<platform::TcpDevice>(f.Host, f.Port, false);
  if (!f.Channel) {
    RetryLater("refused");
    return;
  }
  platform::RegisterWaitable(f.Channel.get());
  EnterPhase(FeedPhase::Connecting);
}

void SendLogin() {
  FeedLink& f = Feed();
  if (f.Channel->Write(FeedLoginLine()) != 0) {
    RetryLater("closed");
    return;
  }
  f.LastLineTime = platform::EpochNow();
  f.LastKeepAlive = 0;
  EnterPhase(FeedPhase::LoggingIn);
}

// A "#" line: the login response sets the phase; every one counts as a keep-alive.
void CommentLine(std::string_view line) {
  FeedLink& f = Feed();
  ++f.CommentLines;
  f.LastKeepAlive = platform::EpochNow();
  const std::string upper = text::UCase(line);
  const size_t at = upper.find("LOGRESP ");
  if (at == std::string::npos || f.Phase != FeedPhase::LoggingIn) return;
  // "# logresp CALL verified, server NAME": the call must be ours.
  std::string_view rest = std::string_view(upper).substr(at + 8);
  const size_t blank = rest.find(' ');
  const std::string_view call = rest.substr(0, blank);
  if (call != LoginCall()) return;
  rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
  const bool verified = rest.starts_with("VERIFIED");
  EnterPhase(verified && PasscodeGiven() ? FeedPhase::Verified : FeedPhase::ReceiveOnly);
  f.RetryDelay = FeedFirstRetrySeconds;  // a login that worked starts the delays afresh
}

// One whole line from the server.
void TakeLine(std::string& line) {
  FeedLink& f = Feed();
  f.LastLineTime = platform::EpochNow();
  if (line.empty()) return;
  if (line[0] == '#') {
    CommentLine(line);
    return;
  }
  ++f.LinesReceived;
  HeardLine(line, HeardFrom::Network);
}

// The next whole line of the pending bytes into `line`; false when none is complete. A line longer
// than FeedMaxLine is skipped whole (counted), so a server that never ends a line holds at most
// that much memory.
bool NextLine(std::string& line, size_t& pos) {
  FeedLink& f = Feed();
  const std::string& p = f.Pending;
  while (pos < p.size()) {
    if (f.PassedCr && p[pos] == '\n') {  // the LF of a CR LF
      f.PassedCr = false;
      ++pos;
      continue;
    }
    f.PassedCr = false;
    const size_t end = p.find_first_of("\r\n", pos);
    if (end == std::string::npos) {
      if (p.size() - pos > FeedMaxLine) {
        if (!f.Discarding) ++f.LinesDropped;
        f.Discarding = true;
        pos = p.size();
      }
      return false;
    }
    f.PassedCr = p[end] == '\r';
    const size_t start = pos;
    pos = end + 1;
    if (f.Discarding || end - start > FeedMaxLine) {
      if (!f.Discarding) ++f.LinesDropped;
      f.Discarding = false;
      f.LastLineTime = platform::EpochNow();
      continue;
    }
    line.assign(p, start, end - start);
    return true;
  }
  return false;
}

// Decodes pending lines within the pass's budget.
void DecodePending() {
  FeedLink& f = Feed();
  if (f.Pending.empty()) return;
  const double start = platform::EpochNow();
  size_t pos = 0;
  std::string line;
  for (int n = 0; n < FeedLinesPerPass; ++n) {
    if ((n & 15) == 15 && platform::EpochNow() - start > FeedSecondsPerPass) break;
    if (!NextLine(line, pos)) break;
    TakeLine(line);
  }
  f.Pending.erase(0, pos);
}

// Takes what the connection received into the pending bytes.
void Receive() {
  FeedLink& f = Feed();
  if (!f.Channel || f.Channel->BytesWaiting() == 0) return;
  if (f.Pending.size() > FeedMaxPendingBytes) return;  // decoding is behind: the device buffers meanwhile
  f.Pending += f.Channel->ReadAll();
  // When the device's buffer ran full (the loop held by a long prompt under a busy feed), the bytes
  // after what was just read were dropped: the line cut there and the rest of the line the next
  // bytes start in are skipped, so no line is made of two halves (the call of one station and the
  // position of another).
  auto* device = dynamic_cast<platform::ByteDevice*>(f.Channel.get());
  if (device && device->TakeOverflow()) {
    const size_t end = f.Pending.find_last_of("\r\n");
    f.Pending.erase(end == std::string::npos ? 0 : end + 1);
    f.Discarding = true;
    ++f.LinesDropped;
  }
}

}  // namespace


std::string FeedLoginLine() {
  std::string pass = text::Trim(G.set.FeedPasscode);
  if (!PasscodeGiven()) pass = "-1";
  std::string line = "user " + LoginCall() + " pass " + pass + " vers KELM " + KELM_VERSION;
  const std::string filter = text::Trim(G.set.FeedFilter);
  if (!filter.empty()) line += " filter " + filter;
  for (char& c : line)
    if (static_cast<unsigned char>(c) < 32) c = ' ';
  return line + "\r\n";
}

std::string FeedLoginLineShown() {
  std::string line = FeedLoginLine();
  const std::string pass = text::Trim(G.set.FeedPasscode);
  if (PasscodeGiven()) {
    const size_t at = line.find(" pass " + pass + " ");
    if (at != std::string::npos) line.replace(at + 6, pass.size(), std::string(pass.size(), '*'));
  }
  return line;
}

void FeedStep() {
  FeedLink& f = Feed();
  const double now = platform::EpochNow();
  const std::string key = ConfigKey();
  if (key != f.ConfigKey) {
    DropLink();
    f.ConfigKey = key;
    f.RetryDelay = FeedFirstRetrySeconds;
    f.NextAttempt = now;
    SplitServer(text::Trim(G.set.FeedServer), f.Host, f.Port);
    EnterPhase(key.empty() ? FeedPhase::Off : FeedPhase::Waiting);
  }
  switch (f.Phase) {
    case FeedPhase::Off:
      break;
    case FeedPhase::Waiting:
      if (now >= f.NextAttempt || f.NextAttempt - now > FeedLongestRetrySeconds) StartAttempt();
      break;
    case FeedPhase::Connecting:
      // Only a connection under way is carried on: one made and already lost again (a server that
      // answers and closes at once) is a failure, never a reason for a second connection now.
      if (!f.Channel->Healthy() && f.Channel->Connecting()) f.Channel->Reopen();
      if (f.Channel->Healthy())
        SendLogin();
      else if (!f.Channel->Connecting())
        RetryLater("refused");
      else if (std::fabs(now - f.PhaseSince) > FeedConnectSeconds)
        RetryLater("no answer");
      break;
    case FeedPhase::LoggingIn:
    case FeedPhase::Verified:
    case FeedPhase::ReceiveOnly:
      Receive();
      break;
  }
  DecodePending();
  if (f.Channel && f.Phase != FeedPhase::Connecting) {
    if (!f.Channel->Healthy())
      RetryLater("closed");
    else if (std::fabs(platform::EpochNow() - f.LastLineTime) > FeedSilenceSeconds)
      RetryLater("silent");
  }
}

bool FeedHasWork() {
  FeedLink& f = Feed();
  if (f.Pending.find_first_of("\r\n") != std::string::npos) return true;
  // Bytes the connection took in while the loop waited sit in its own buffer: a wait on the
  // descriptor would not see them.
  const bool reading = f.Phase == FeedPhase::LoggingIn || f.Phase == FeedPhase::Verified || f.Phase == FeedPhase::ReceiveOnly;
  return reading && f.Channel && f.Pending.size() <= FeedMaxPendingBytes && f.Channel->BytesWaiting() > 0;
}

double FeedSecondsToNextStep() {
  const FeedLink& f = Feed();
  const double now = platform::EpochNow();
  switch (f.Phase) {
    case FeedPhase::Off:
      return 1e9;
    case FeedPhase::Waiting:
      return std::max(0.0, f.NextAttempt - now);
    case FeedPhase::Connecting:
      return 0.1;  // the connection's progress is looked at often while it is made
    default:
      return std::max(0.0, f.LastLineTime + FeedSilenceSeconds - now) + 0.01;
  }
}

void CloseFeed() {
  DropLink();
  Feed() = FeedLink{};
}

bool FeedVerified() {
  const FeedLink& f = Feed();
  return f.Phase == FeedPhase::Verified && PasscodeGiven() && f.Channel && f.Channel->Healthy();
}

bool FeedSends() { return FeedVerified() && G.set.FeedSendOn; }

bool FeedSendLine(std::string_view line) {
  if (!FeedVerified() || line.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) return false;
  std::string out(line);
  out += "\r\n";
  if (Feed().Channel->Write(out) != 0) {
    RetryLater("closed");
    return false;
  }
  return true;
}

void FeedTransmit(std::string_view payload) {
  if (!FeedSends()) return;
  FeedLink& f = Feed();
  // The destination is the station's own (the UNPROTO address); the path is TCPIP*, which tells
  // the network the packet came from a client on the internet, never from the radio: a radio path
  // (WIDE2-2 ...) means nothing there and would let gateways take it for radio traffic.
  std::string dest = text::Trim(text::Mid(G.ser.DestCommand, 4));
  dest = dest.substr(0, dest.find(' '));  // the address alone, whatever follows it
  if (dest.empty()) dest = "KELMT3";
  std::string line = LoginCall() + ">" + dest + ",TCPIP*:";
  for (char c : text::RTrim(payload))
    if (static_cast<unsigned char>(c) >= 32 || c == 28 || c == 29) line += c;
  if (f.Channel->Write(line + "\r\n") != 0) RetryLater("closed");
}

FeedRoute FeedRouteOf(int mode, std::string_view payload) {
  FeedLink& f = Feed();
  const std::string text = text::RTrim(payload);
  if (mode == 3) {
    if (!G.ser.AnsweringNetworkLine) return FeedRoute::RadioOnly;
    // An answer to a line from the feed goes back by the feed; an acknowledgement is remembered,
    // so that its repeat a little later takes the same way.
    if (text.find(":ack") != std::string::npos) {
      f.FeedAcks.push_back(text);
      if (f.FeedAcks.size() > FeedAckMemory) f.FeedAcks.pop_front();
    }
    return FeedRoute::FeedOnly;
  }
  if (std::find(f.FeedAcks.begin(), f.FeedAcks.end(), text) != f.FeedAcks.end()) return FeedRoute::FeedOnly;
  // A third-party packet carries traffic the gateway took from the network down to the radio:
  // sent back up it would come to the network twice.
  if (text.starts_with("}")) return FeedRoute::RadioOnly;
  // Queries and calls are for the stations in radio range.
  if (text.starts_with("?") || text.starts_with("Ping!")) return FeedRoute::RadioOnly;
  return FeedRoute::Both;
}

std::string FeedStatusText() {
  const FeedLink& f = Feed();
  switch (f.Phase) {
    case FeedPhase::Off:
      return "";
    case FeedPhase::Waiting: {
      return f.Attempts == 0 ? "NET start" : "NET retry";
    }
    case FeedPhase::Connecting:
      return "NET conn..";
    case FeedPhase::LoggingIn:
      return "NET login";
    case FeedPhase::Verified:
      return G.set.FeedSendOn ? "NET verif" : "NET ver-rx";
    case FeedPhase::ReceiveOnly:
      return "NET rx-only";
  }
  return "";
}

}  // namespace kelm
