// The network feed under a busy filter: a feed server in this process writes 2,000 monitor lines a
// second for a minute over real TCP to the station.
//
// BM_FeedLinesDecoded: the station's feed step and receive path in this process on the real clock.
// Counters: lines sent and decoded (lost = their difference), the longest single feed step (the
// longest a key can wait behind the feed, since a key is read between two steps), its median, and
// the process's resident memory after 10 s and at the end.
//
// BM_FeedKeysAnswered: the real binary (the demo station) on a pseudo-terminal with the same feed;
// the P key about every 200 ms (and the space bar back to the map), the time until the positions
// page's title arrives (median and maximum), the station's resident memory after 10 s and at the
// end, and how long the server took to send the minute's lines (a station that falls behind makes
// it wait).
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/state.h"
#include "platform/headless_backend.h"
#include "platform/platform.h"
#include "pty_station.h"
#include "serial/feed.h"
#include "serial/ports.h"
#include "serial/serial_state.h"

namespace {

using namespace kelm;
using SteadyClock = std::chrono::steady_clock;

constexpr int LinesPerSecond = 2000;
constexpr double RunSeconds = 60;
constexpr int Calls = 250;  // distinct stations in the traffic (the table holds 302)

double Since(SteadyClock::time_point t) { return std::chrono::duration<double>(SteadyClock::now() - t).count(); }

// Resident memory of a process, kilobytes.
long RssKb(pid_t pid) {
  std::ifstream in("/proc/" + (pid > 0 ? std::to_string(pid) : std::string("self")) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

// The n-th traffic line: one of Calls stations around Denver, each moving a little, with the
// q-construct path a feed server gives what gateways heard.
std::string TrafficLine(long n) {
  char line[200];
  const int s = int(n % Calls);
  const int step = int(n / Calls % 100);
  std::snprintf(line, sizeof line, "N%dFD-%d>KELM,WIDE2-1,qAR,GATE%d:!39%02d.%02dN/104%02d.%02dW>%03d/%03d Busy feed station %d\r\n",
                s % 10, s / 10 % 16, s % 7, 30 + s % 25, (step * 3 + s) % 100, 40 + s % 19, (step * 7 + s) % 100,
                step * 3 % 360, s % 90, s);
  return line;
}

// The feed server: accepts one client, reads its login, answers verified-free (receive-only),
// then writes LinesPerSecond lines a second for RunSeconds with keep-alives every 20 s.
class FeedServer {
 public:
  FeedServer() {
    listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listen_, 1);
    socklen_t len = sizeof a;
    getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~FeedServer() {
    stop_ = true;
    thread_.join();
    ::close(listen_);
  }
  std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }
  long Sent() const { return sent_; }
  bool Done() const { return done_; }
  // How long sending the minute's lines took: longer than the minute when the station, reading
  // too slowly, made the server wait.
  double Seconds() const { return seconds_; }

 private:
  void Serve() {
    pollfd p{listen_, POLLIN, 0};
    while (!stop_ && ::poll(&p, 1, 100) <= 0) {}
    if (stop_) return;
    const int c = ::accept(listen_, nullptr, nullptr);
    std::string login;
    char buf[512];
    while (!stop_ && login.find('\n') == std::string::npos) {
      const ssize_t n = ::read(c, buf, sizeof buf);
      if (n <= 0) break;
      login.append(buf, size_t(n));
    }
    const size_t user = login.find("user "), end = login.find(' ', user + 5);
    const std::string call = user == std::string::npos ? "N0CALL" : login.substr(user + 5, end - user - 5);
    const std::string hello = "# bench feed\r\n# logresp " + call + " unverified, server BENCH\r\n";
    ::send(c, hello.data(), hello.size(), MSG_NOSIGNAL);
    const auto start = SteadyClock::now();
    double nextKeepAlive = 20;
    std::string out;
    while (!stop_) {
      const double t = Since(start);
      if (t >= RunSeconds) break;
      const long due = long(t * LinesPerSecond);
      out.clear();
      for (; sent_ < due; ++sent_) out += TrafficLine(sent_);
      if (t >= nextKeepAlive) {
        out += "# keep-alive\r\n";
        nextKeepAlive += 20;
      }
      for (size_t off = 0; off < out.size();) {
        const ssize_t n = ::send(c, out.data() + off, out.size() - off, MSG_NOSIGNAL);
        if (n <= 0) break;
        off += size_t(n);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    seconds_ = Since(start);
    done_ = true;
    while (!stop_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ::close(c);
  }
  int listen_ = -1, port_ = 0;
  std::thread thread_;
  std::atomic<bool> stop_{false}, done_{false};
  std::atomic<long> sent_{0};
  std::atomic<double> seconds_{0};
};

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void BM_FeedLinesDecoded(benchmark::State& state) {
  for (auto _ : state) {
    FeedServer server;
    ResetStation();
    auto previous = platform::InstallPlatform(std::make_unique<platform::HeadlessBackend>());
    G.set.StreetOutputOn = false;
    G.set.MyCall = "N0BENCH";
    G.set.FeedServer = server.Address();
    std::vector<double> steps;
    long rssAt10 = 0;
    const auto start = SteadyClock::now();
    double drained = 0;
    while (Since(start) < RunSeconds + 30) {
      const auto t = SteadyClock::now();
      FeedStep();
      steps.push_back(Since(t));
      if (!rssAt10 && Since(start) > 10) rssAt10 = RssKb(0);
      if (server.Done() && !FeedHasWork()) {
        if (drained == 0) drained = Since(start);
        if (G.ser.Feed.LinesReceived >= server.Sent()) break;
      }
      platform::Idle(FeedHasWork() ? 0 : std::min(0.5, FeedSecondsToNextStep()));
    }
    const double lost = double(server.Sent() - G.ser.Feed.LinesReceived);
    state.counters["lines_sent"] = double(server.Sent());
    state.counters["lines_decoded"] = double(G.ser.Feed.LinesReceived);
    state.counters["lines_lost"] = lost;
    state.counters["step_median_ms"] = Median(steps) * 1e3;
    state.counters["step_max_ms"] = *std::max_element(steps.begin(), steps.end()) * 1e3;
    state.counters["rss_10s_kb"] = double(rssAt10);
    state.counters["rss_end_kb"] = double(RssKb(0));
    CloseFeed();
    ClosePorts();
    platform::InstallPlatform(std::move(previous));
    if (lost != 0) state.SkipWithError("feed lines were lost");
  }
}
BENCHMARK(BM_FeedLinesDecoded)->Iterations(1)->Unit(benchmark::kSecond);

void BM_FeedKeysAnswered(benchmark::State& state) {
  for (auto _ : state) {
    FeedServer server;
    const std::string dir = bench::MakeStationDir();
    int fd = -1;
    const pid_t pid = bench::StartStationOnPty(dir, {"--demo", "--set", "FeedServer=" + server.Address()}, fd);
    // Reads what the terminal got until it is quiet for `quietMs` or `mostMs` have passed (the
    // traffic keeps it from ever being quiet for long).
    auto drain = [&](int quietMs, int mostMs) {
      char buf[8192];
      pollfd p{fd, POLLIN, 0};
      const auto t = SteadyClock::now();
      while (Since(t) * 1000 < mostMs && poll(&p, 1, quietMs) > 0)
        if (read(fd, buf, sizeof buf) <= 0) return;
    };
    drain(1500, 3000);  // start-up
    std::vector<double> answers;
    long rssAt10 = 0;
    const auto start = SteadyClock::now();
    while (!server.Done()) {
      // The positions page: the time until its title arrives (the traffic keeps the terminal busy,
      // so the first byte says nothing). Then back to the map, untimed.
      drain(0, 100);
      const auto t = SteadyClock::now();
      if (write(fd, "p", 1) != 1) break;
      std::string seen;
      bool answered = false;
      while (!answered && Since(t) < 1) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) continue;
        char buf[8192];
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) break;
        seen.append(buf, size_t(n));
        answered = seen.find("POSITIONS") != std::string::npos;
        if (seen.size() > 65536) seen.erase(0, seen.size() - 64);
      }
      if (!answered) {
        state.SkipWithError("the station did not show the positions page within 1 s");
        break;
      }
      answers.push_back(Since(t));
      if (!rssAt10 && Since(start) > 10) rssAt10 = RssKb(pid);
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (write(fd, " ", 1) != 1) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    state.counters["keys"] = double(answers.size());
    state.counters["lines_sent"] = double(server.Sent());
    state.counters["send_seconds"] = server.Seconds();
    state.counters["answer_median_ms"] = Median(answers) * 1e3;
    state.counters["answer_max_ms"] = answers.empty() ? 0 : *std::max_element(answers.begin(), answers.end()) * 1e3;
    state.counters["station_rss_10s_kb"] = double(rssAt10);
    state.counters["station_rss_end_kb"] = double(RssKb(pid));
    bench::StopChild(pid);
    close(fd);
    bench::RemoveStationDir(dir);
  }
}
BENCHMARK(BM_FeedKeysAnswered)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
