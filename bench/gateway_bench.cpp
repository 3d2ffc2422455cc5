// The gateway under a flood, on the real binary: the station on a pseudo-terminal of its own, its
// TNC a KISS TNC over TCP played by this benchmark at 2,000 frames a second for a minute, its feed
// a verifying server in this process that keeps every line the station sends it. The station gates
// both ways (GateToFeedOn, GateToRadioOn: it keeps every packet heard and every station heard
// directly as for the way down); its transmitter is off, so no TNC dialogue holds the heard lines
// (a KISS TNC keeps at most 500 of them while the station talks to it in command mode), and the
// street-atlas export is off (rewritten and flushed to disk for every heard report, it alone holds
// the station to a few hundred lines a second).
//
// The flood, in every 20 frames: 13 new reports of 300 stations (each gateable once), 2 copies of
// such a report from 1.5 to 2.5 s before by another digipeater (duplicates: never gated again), a
// packet with NOGATE, a third-party packet with TCPIP inside, the station's own packet heard back,
// a general query, and a third-party packet from another radio net (its inner packet gateable).
//
// Counters: frames sent and the rate they went at; the lines expected on the feed, those received,
// missing, received twice and not expected at all; how long after the last frame the last gated
// line came; the station's resident memory at 10, 30 and 60 s and its peak; a key (P, the positions
// page) about every 150 ms, to its page title arriving: median, 99th percentile, maximum, and how
// many took more than 20 ms.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "pty_station.h"
#include "serial/ax25.h"
#include "serial/kiss.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr int FramesPerSecond = 2000;
constexpr double FloodSeconds = 60;
constexpr int Calls = 300;
const std::string GateCall = "N0GATE";  // (an AX.25 call: at most 6 characters)

double Since(SteadyClock::time_point t) { return std::chrono::duration<double>(SteadyClock::now() - t).count(); }

long StatusKb(pid_t pid, const char* field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::string(field).size());
  return 0;
}

std::string Call(long s) {
  char c[16];
  std::snprintf(c, sizeof c, "K%ldFL%c%c", s % 10, char('A' + s % 26), char('A' + s / 26 % 26));
  return c;
}

// The n-th frame as a monitor line, and the line the feed must get for it ("" none).
struct Flood {
  std::string heard, gated;
};
// The report every frame of a "new report" kind carries.
std::string Report(long n) {
  char p[96];
  const long s = n % Calls;
  std::snprintf(p, sizeof p, "!39%02ld.%02ldN/104%02ld.%02ldW>report %ld", 30 + s % 25, n / Calls % 100, 40 + s % 19,
                n % 100, n);
  return p;
}
Flood FloodLine(long n) {
  const std::string call = Call(n % Calls);
  const int kind = int(n % 20);
  if (kind <= 12) {
    const std::string head = call + ">KELMT3,WIDE1-1*,WIDE2-1";
    return {head + ":" + Report(n), head + ",qAR," + GateCall + ":" + Report(n)};
  }
  if (kind <= 14) {  // a copy of the report of 3,000 to 5,000 frames before
    const long m = (n / 20 - 150 - n / 20 % 100) * 20 + (kind - 13);
    if (m < 0) return {call + ">KELMT3:>warming up " + std::to_string(n), call + ">KELMT3,qAR," + GateCall + ":>warming up " + std::to_string(n)};
    return {Call(m % Calls) + ">KELMT3,N0DIG*,WIDE2-1:" + Report(m), ""};
  }
  const std::string tail = std::to_string(n);
  switch (kind) {
    case 15:
      return {call + ">KELMT3,NOGATE:>stay local " + tail, ""};
    case 16:
      return {"K0OTH>KELMT3,WIDE1-1*:}W0NET>KELM,TCPIP,K0OTH*::" + call + std::string(9 - call.size(), ' ') + ":net " + tail, ""};
    case 17:
      return {GateCall + ">KELMT3,WIDE1-1*:>own " + tail, ""};
    case 18:
      return {call + ">KELMT3,WIDE1-1:?KELM?", ""};
    default:
      return {"N0RLY>KELMT3,WIDE1-1*:}" + call + ">KELMT3,WIDE2-1:>relayed " + tail,
              call + ">KELMT3,WIDE2-1,qAR," + GateCall + ":>relayed " + tail};
  }
}

// A listening socket on a free loopback port.
int Listen(int& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  const int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::listen(fd, 2);
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  port = ntohs(a.sin_port);
  return fd;
}

int AcceptWithin(int fd, const std::atomic<bool>& stop) {
  pollfd p{fd, POLLIN, 0};
  while (!stop && ::poll(&p, 1, 100) <= 0) {}
  return stop ? -1 : ::accept(fd, nullptr, nullptr);
}

// The KISS TNC: once the station has connected (and `go` is set), FramesPerSecond frames a
// second for FloodSeconds; what the station sends it is read and dropped.
class KissFlood {
 public:
  KissFlood() : listen_(Listen(port_)) { thread_ = std::thread([this] { Run(); }); }
  ~KissFlood() {
    stop_ = true;
    thread_.join();
    ::close(listen_);
  }
  std::string PortName() const { return "kiss-tcp:127.0.0.1:" + std::to_string(port_); }
  void Go() { go_ = true; }
  long Sent() const { return sent_; }
  bool Done() const { return done_; }
  double Seconds() const { return seconds_; }

 private:
  void Run() {
    const int c = AcceptWithin(listen_, stop_);
    if (c < 0) return;
    while (!stop_ && !go_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const auto start = SteadyClock::now();
    std::string out;
    char buf[4096];
    while (!stop_) {
      const double t = Since(start);
      if (t >= FloodSeconds) break;
      out.clear();
      for (const long due = long(t * FramesPerSecond); sent_ < due; ++sent_) {
        const auto frame = kelm::serial::ParseMonitorLine(FloodLine(sent_).heard);
        out += kelm::serial::KissDataFrame(0, kelm::serial::EncodeUiFrame(*frame));
      }
      for (size_t off = 0; off < out.size();) {
        const ssize_t n = ::send(c, out.data() + off, out.size() - off, MSG_NOSIGNAL);
        if (n <= 0) break;
        off += size_t(n);
      }
      while (::recv(c, buf, sizeof buf, MSG_DONTWAIT) > 0) {}
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    seconds_ = Since(start);
    done_ = true;
    while (!stop_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ::close(c);
  }
  int port_ = 0, listen_ = -1;
  std::thread thread_;
  std::atomic<bool> stop_{false}, go_{false}, done_{false};
  std::atomic<long> sent_{0};
  std::atomic<double> seconds_{0};
};

// The feed server: verifies the station's login, sends a keep-alive every 10 s and keeps every
// line the station sends after its login.
class FeedKeeper {
 public:
  FeedKeeper() : listen_(Listen(port_)) { thread_ = std::thread([this] { Run(); }); }
  ~FeedKeeper() {
    stop_ = true;
    thread_.join();
    ::close(listen_);
  }
  std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }
  bool Verified() const { return verified_; }
  std::vector<std::string> Lines() {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
  }
  size_t Count() {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_.size();
  }
  double LastLineAt() const { return lastLine_; }  // seconds since the server started

 private:
  void Run() {
    const auto start = SteadyClock::now();
    const int c = AcceptWithin(listen_, stop_);
    if (c < 0) return;
    std::string in;
    char buf[65536];
    bool loggedIn = false;
    double nextKeepAlive = 0;
    while (!stop_) {
      if (Since(start) >= nextKeepAlive) {
        ::send(c, "# keep-alive\r\n", 14, MSG_NOSIGNAL);
        nextKeepAlive = Since(start) + 10;
      }
      pollfd p{c, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      const ssize_t n = ::recv(c, buf, sizeof buf, 0);
      if (n <= 0) break;
      in.append(buf, size_t(n));
      size_t at = 0;
      for (size_t end; (end = in.find("\r\n", at)) != std::string::npos; at = end + 2) {
        const std::string line = in.substr(at, end - at);
        if (!loggedIn) {
          loggedIn = true;
          const std::string hello = "# logresp " + GateCall + " verified, server BENCH\r\n";
          ::send(c, hello.data(), hello.size(), MSG_NOSIGNAL);
          verified_ = true;
          continue;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.push_back(line);
        lastLine_ = Since(start);
      }
      in.erase(0, at);
    }
    ::close(c);
  }
  int port_ = 0, listen_ = -1;
  std::thread thread_;
  std::atomic<bool> stop_{false}, verified_{false};
  std::atomic<double> lastLine_{0};
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

struct Stats {
  double median = 0, p99 = 0, max = 0;
};
Stats Summary(std::vector<double> v) {
  if (v.empty()) return {};
  std::sort(v.begin(), v.end());
  auto at = [&](double q) { return v[std::min(v.size() - 1, size_t(q * double(v.size() - 1) + 0.5))]; };
  return {at(0.5), at(0.99), v.back()};
}

void BM_GatewayFlood(benchmark::State& state) {
  for (auto _ : state) {
    KissFlood tnc;
    FeedKeeper feed;
    const std::string dir = kelm::bench::StationWithTnc(tnc.PortName());
    int fd = -1;
    const pid_t pid = kelm::bench::StartStationOnPty(
        dir,
        {"/N", "--set", "MyCall=" + GateCall, "--set", "TransmitOn=off", "--set", "FeedServer=" + feed.Address(),
         "--set", "FeedPasscode=12345", "--set", "GateToFeedOn=on", "--set", "GateToRadioOn=on", "--set", "StreetOutputOn=off"},
        fd);
    // Reads what the terminal sends for up to `ms`, returning once `marker` has come (if any).
    std::string seen;
    auto read = [&](int ms, const std::string& marker) {
      const auto t = SteadyClock::now();
      char buf[16384];
      while (Since(t) * 1000 < ms) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 2) <= 0) continue;
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) return false;
        seen.append(buf, size_t(n));
        if (!marker.empty() && seen.find(marker) != std::string::npos) return true;
        if (seen.size() > 65536) seen.erase(0, seen.size() - 64);
      }
      return false;
    };
    for (int i = 0; i < 100 && !feed.Verified(); ++i) read(100, "");
    if (!feed.Verified()) {
      state.SkipWithError("the station did not log in to the feed");
      break;
    }
    read(2000, "");  // the start-up's TNC dialogue done
    tnc.Go();
    const auto start = SteadyClock::now();
    std::vector<double> keys;
    long rss10 = 0, rss30 = 0, rss60 = 0;
    while (!tnc.Done()) {
      read(100 + int(Since(start) * 1000) % 50, "");
      seen.clear();
      const auto t = SteadyClock::now();
      if (::write(fd, "p", 1) != 1) break;
      if (!read(2000, "POSITIONS")) {
        state.SkipWithError("the station did not show the positions page within 2 s");
        break;
      }
      keys.push_back(Since(t));
      if (::write(fd, " ", 1) != 1) break;
      const double s = Since(start);
      if (!rss10 && s > 10) rss10 = StatusKb(pid, "VmRSS:");
      if (!rss30 && s > 30) rss30 = StatusKb(pid, "VmRSS:");
    }
    rss60 = StatusKb(pid, "VmRSS:");
    // The lines still on their way: wait until the feed has had nothing new for 3 s.
    const auto drainStart = SteadyClock::now();
    for (size_t last = feed.Count(), quiet = 0; quiet < 30 && Since(drainStart) < 120; ++quiet) {
      read(100, "");
      if (feed.Count() != last) last = feed.Count(), quiet = 0;
    }
    const double lastGatedAfter = Since(drainStart) - 3;
    const long peak = StatusKb(pid, "VmHWM:");

    std::unordered_map<std::string, int> expected;
    for (long n = 0; n < tnc.Sent(); ++n)
      if (const std::string g = FloodLine(n).gated; !g.empty()) expected[g] = 0;
    long unexpected = 0, twice = 0;
    const std::vector<std::string> got = feed.Lines();
    for (const std::string& line : got) {
      const auto it = expected.find(line);
      if (it == expected.end())
        ++unexpected;
      else if (++it->second == 2)
        ++twice;
    }
    long missing = 0;
    for (const auto& [line, times] : expected) {
      missing += times == 0;
      if (times != 1 && missing + twice <= 5) std::fprintf(stderr, "gated %d times: %s\n", times, line.c_str());
    }

    kelm::bench::StopChild(pid);
    close(fd);
    kelm::bench::RemoveStationDir(dir);

    const Stats k = Summary(keys);
    state.counters["frames_sent"] = double(tnc.Sent());
    state.counters["frames_per_s"] = double(tnc.Sent()) / tnc.Seconds();
    state.counters["gated_expected"] = double(expected.size());
    state.counters["gated_received"] = double(got.size());
    state.counters["gated_missing"] = double(missing);
    state.counters["gated_twice"] = double(twice);
    state.counters["gated_unexpected"] = double(unexpected);
    state.counters["last_gated_after_s"] = lastGatedAfter;
    state.counters["rss_10s_kb"] = double(rss10);
    state.counters["rss_30s_kb"] = double(rss30);
    state.counters["rss_60s_kb"] = double(rss60);
    state.counters["rss_peak_kb"] = double(peak);
    state.counters["keys"] = double(keys.size());
    state.counters["key_median_ms"] = k.median * 1e3;
    state.counters["key_p99_ms"] = k.p99 * 1e3;
    state.counters["key_max_ms"] = k.max * 1e3;
    state.counters["key_over_20ms"] =
        double(std::count_if(keys.begin(), keys.end(), [](double x) { return x > 0.020; }));
    // (Reported as a counter, not as an error: an error would hide the figures.)
    state.counters["every_line_once"] = missing || twice || unexpected ? 0 : 1;
  }
}
BENCHMARK(BM_GatewayFlood)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
