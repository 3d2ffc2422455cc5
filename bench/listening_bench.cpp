// The station never stops listening, measured on the real binary as live_station_bench measures
// it: the station on a pseudo-terminal of its own, its TNC on a second one played by this program
// (station_peers.h), its screen read all the time. Every run prints its figures as counters.
//
// BM_QuestionHeldOpen: the operator sits 30 s at the "To:" question (typing a little at its start
// and end) while the TNC floods 100 lines a second, and a message to the station comes every 2 s.
// Counters: the acknowledgements and their delay after each message (from the TNC's own log:
// median, maximum; all must come within 2 s, with the question open), the flood lines sent before
// the question closed and how many of them the station had decoded by then (every line is a status
// text with a number, which the station's printer log, a file, shows), and whether the message the
// operator typed went out as typed.
//
// BM_KeysWithAGpsThatNeverCompletes/0: a GPS on a pseudo-terminal that never completes a fix
// (positions without a course, garbled sentences, a line that never ends), read every second; /1:
// a gpsd server that greets, is asked for the sentences and then says nothing. 1,000 keys (the
// list pages L and H in turn, each answered by its title): median, 99th percentile and maximum.
//
// BM_BusyStation: 500 lines a second (the churning 5,000-call corpus, every fifth line a numbered
// status text for the count), the alternate path W3 on 80 % of the frames (a path switch with most
// of them), position and status reports at least every 20 s (each status with its identity refresh
// in command mode), three own objects, a GPS on the aux port with a fix every second read every
// 5 s, a message to the station every 5 s. Interleaved: a key to its page's title and a heard
// line to its echo on the screen, 1,000 of each, outside any question: median, 99th percentile,
// maximum, how many over 20 ms (keys) and 50 ms (lines), what the TNC was doing at the slowest
// sample of each (in command mode, or the last frame it had been given and how long before), and
// the numbered lines lost. A probe line drawn over in the same screen update by the line after it
// (the echo row shows the last of them) is timed by the first later numbered line on the screen
// and counted as superseded; a miss is a probe of which neither came within 3 s.
//
// BM_MessagesThroughPathSwitches: 35 messages to the station, one every 3 s, with the alternate
// path on 80 % and reports due often (a path switch with most frames): how many were acknowledged,
// and the longest delay.
//
// BM_FloodCpu/SOURCE/PRINTER: a minute of 1,000 numbered status texts a second from 250 stations,
// from the TNC through a pseudo-terminal (SOURCE 0) or from the network feed over TCP (SOURCE 1),
// with the printer log (PRINTER 1: every line decoded is checked) or without it (0: the CPU alone).
// Counters: lines sent, lines decoded (printer runs), the station's CPU seconds and microseconds per
// line.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "pty_station.h"
#include "receive_corpus.h"
#include "station_peers.h"

namespace {

using namespace kelm::bench;
using namespace std::chrono_literals;

std::string Two(int n) {
  char b[8];
  std::snprintf(b, sizeof b, "%02d", n % 100);
  return b;
}

// A numbered status text from one of `calls` stations (the number is the line's).
std::string NumberedStatus(long i, int calls) {
  return "KQ" + std::to_string(i % calls) + ">KELM,WIDE1-1:>flood line " + std::to_string(i) + " of the bench";
}

// The numbers of the numbered lines the station decoded: its printer log, a file in its directory.
std::set<long> Decoded(const std::string& dir) {
  std::set<long> out;
  std::ifstream in(dir + "/printed.txt");
  for (std::string line; std::getline(in, line);) {
    const size_t at = line.find("flood line ");
    if (at != std::string::npos) out.insert(std::atol(line.c_str() + at + 11));
  }
  return out;
}

// A message to the station (call NOCALL), numbered k.
std::string MessageToStation(int k) {
  return "N0MSG>KELM,WIDE2-1::NOCALL   :bench message " + std::to_string(k) + "{" + std::to_string(k);
}

// When the acknowledgement of message k first went to the TNC, by k.
std::map<int, Clock::time_point> Acks(const ScriptedTnc& tnc) {
  std::map<int, Clock::time_point> out;
  for (const auto& f : tnc.Frames()) {
    const size_t at = f.text.find(":N0MSG    :ack");
    if (at != std::string::npos) out.emplace(std::atoi(f.text.c_str() + at + 14), f.at);
  }
  return out;
}

// The real station on a pseudo-terminal with its TNC port on `tncPort` and `sets` (NAME=VALUE),
// its screen read all the time; stopped and its directory removed at the end.
class Station {
 public:
  Station(const std::string& tncPort, const std::vector<std::string>& sets) {
    dir_ = StationWithTnc(tncPort);
    std::vector<std::string> args = {"--set", "LockOn=0", "--set", "StreetOutputOn=0"};
    for (const std::string& s : sets) {
      args.push_back("--set");
      args.push_back(s);
    }
    pid_ = StartStationOnPty(dir_, args, fd_);
    screen_ = std::make_unique<StationScreen>(fd_);
  }
  ~Station() {
    screen_.reset();
    StopChild(pid_);
    close(fd_);
    RemoveStationDir(dir_);
  }
  StationScreen& Screen() { return *screen_; }
  const std::string& Dir() const { return dir_; }
  pid_t Pid() const { return pid_; }
  // Waits for the end of the station's set-up of its TNC (the TNC left command mode). (Not for the
  // menu line of its first screen: the echo of the heard lines shares that row and may draw over
  // it before it reaches the terminal.)
  bool WaitReady(const ScriptedTnc& tnc) {
    for (int i = 0; i < 400; ++i) {
      const auto ev = tnc.Events();
      if (!ev.empty() && !ev.back().command) return true;
      std::this_thread::sleep_for(50ms);
    }
    return false;
  }
  // A key to the station; the time it took its page's title to arrive (negative: never).
  double KeyToTitle(bool latest) {
    screen_->Mark();
    const auto sent = Clock::now();
    screen_->Write(latest ? "L" : "H");
    Clock::time_point shown;
    return screen_->WaitFor(latest ? "LATEST STATUS" : "HEARD @", 3, shown) ? Seconds(sent, shown) : -1;
  }

 private:
  std::string dir_;
  pid_t pid_ = -1;
  int fd_ = -1;
  std::unique_ptr<StationScreen> screen_;
};

void Report(benchmark::State& state, const std::string& name, const std::vector<double>& seconds) {
  const Stats s = Summary(seconds);
  state.counters[name + "_median_ms"] = s.median * 1e3;
  state.counters[name + "_p99_ms"] = s.p99 * 1e3;
  state.counters[name + "_max_ms"] = s.max * 1e3;
  state.counters[name + "_samples"] = double(seconds.size());
}

// ---- The question held open -------------------------------------------------------------------

void BM_QuestionHeldOpen(benchmark::State& state) {
  ScriptedTnc tnc(100, [](long i) { return NumberedStatus(i, 50); }, 2.0, MessageToStation);
  Station st(tnc.SlavePath(), {"PrinterTarget=printed.txt", "PrinterLogMask=8"});
  tnc.Start();
  if (!st.WaitReady(tnc)) state.SkipWithError("the station did not start");
  for (auto _ : state) {
    Clock::time_point at;
    st.Screen().Mark();
    st.Screen().Write("S");
    if (!st.Screen().WaitFor("To:", 5, at)) state.SkipWithError("no To: question");
    const auto opened = Clock::now();
    const int firstMessage = tnc.MessagesSent() + 1;
    st.Screen().Write("N0DE");
    std::this_thread::sleep_until(opened + 25s);
    st.Screen().Write("ST");
    std::this_thread::sleep_until(opened + 30s);
    const long sentBeforeClose = tnc.Flooded();
    const int lastMessage = tnc.MessagesSent();
    const std::set<long> decodedWhileOpen = Decoded(st.Dir());  // read with the question still open
    st.Screen().Mark();
    st.Screen().Write("\r");
    const auto closed = Clock::now();
    if (!st.Screen().WaitFor("MsgText:", 5, at)) state.SkipWithError("no text question");
    st.Screen().Write("typed at the open question\r");
    std::this_thread::sleep_for(8s);  // the message goes out with the next scheduler pass
    tnc.Stop();

    const auto acks = Acks(tnc);
    std::vector<double> delays;
    int late = 0, missing = 0;
    for (int k = firstMessage; k <= lastMessage; ++k) {
      const auto ack = acks.find(k);
      if (ack == acks.end()) {
        ++missing;
        continue;
      }
      const double d = Seconds(tnc.MessageSentAt(k), ack->second);
      delays.push_back(d);
      late += d > 2 || ack->second > closed;
    }
    long lostWhileOpen = 0;
    for (long i = 0; i + 100 < sentBeforeClose; ++i)  // (the last second's lines may still be on their way)
      lostWhileOpen += !decodedWhileOpen.count(i);
    const std::set<long> decoded = Decoded(st.Dir());
    long lost = 0, firstLost = -1;
    for (long i = 0; i < sentBeforeClose; ++i)
      if (!decoded.count(i)) {
        ++lost;
        if (firstLost < 0) firstLost = i;
      }
    bool typedUnharmed = false;
    for (const auto& f : tnc.Frames())
      typedUnharmed |= f.text.find(":N0DEST   :typed at the open question{") != std::string::npos;
    state.counters["messages_while_open"] = lastMessage - firstMessage + 1;
    state.counters["acks_within_2s_while_open"] = double(delays.size()) - late;
    state.counters["acks_late_or_after_close"] = late;
    state.counters["acks_missing"] = missing;
    Report(state, "ack_delay", delays);
    state.counters["flood_lines_before_close"] = double(sentBeforeClose);
    state.counters["decoded_by_close_but_last_second"] = double(decodedWhileOpen.size());
    state.counters["lost_before_the_last_second_at_close"] = double(lostWhileOpen);
    state.counters["lost_after_close"] = double(lost);
    state.counters["first_lost_line"] = double(firstLost);
    state.counters["typed_text_sent_as_typed"] = typedUnharmed;
  }
}
BENCHMARK(BM_QuestionHeldOpen)->Iterations(1)->Unit(benchmark::kSecond);

// ---- A GPS that never completes a fix ---------------------------------------------------------

std::string WithChecksum(const std::string& body) {
  unsigned x = 0;
  for (char c : body) x ^= static_cast<unsigned char>(c);
  char buf[8];
  std::snprintf(buf, sizeof buf, "*%02X\r\n", x);
  return "$" + body + buf;
}

// A GPS on a pseudo-terminal of its own: every `period` it writes `sentences(n)`, n = 0, 1, ...
class PtyGps {
 public:
  PtyGps(std::chrono::milliseconds period, std::string (*sentences)(int)) {
    thread_ = std::thread([this, period, sentences] {
      for (int n = 0; running_; ++n) {
        pty_.WriteAll(sentences(n));
        std::this_thread::sleep_for(period);
      }
    });
  }
  ~PtyGps() {
    running_ = false;
    thread_.join();
  }
  const std::string& Port() const { return pty_.slave; }

 private:
  MasterPty pty_;
  std::atomic<bool> running_{true};
  std::thread thread_;
};

// What a GPS that never completes a fix sends, every 0.2 s: a position without a course, a garbled
// sentence and noise; every tenth time a long run of text that never ends a line.
std::string BrokenGpsSentences(int n) {
  const int s = n % 60;
  std::string out = WithChecksum("GPGGA,1200" + Two(s) + ",3944.000,N,10459.000,W,1,08,0.9,1600.0,M,,,,");
  out += "$GPRMC,1200" + Two(s) + ",A,3944.000,N,10459.000,W,000.0,000.0,010127,,*00\r\n";
  out += "\x01\x02 noise \xff\xfe\r\n";
  if (n % 10 == 9) out += std::string(700, 'x');  // no line end
  return out;
}

// A listening TCP socket on a free port of 127.0.0.1.
int ListenOnFreePort(int& port) {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  const int one = 1;
  setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::listen(s, 4);
  socklen_t len = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  port = ntohs(a.sin_port);
  return s;
}

// A gpsd server that greets each client, reads its request and then stalls: a sentence cut off in
// its middle, and nothing more.
class StallingGpsd {
 public:
  StallingGpsd() {
    listen_ = ListenOnFreePort(port_);
    thread_ = std::thread([this] {
      std::vector<int> clients;
      while (running_) {
        pollfd p{listen_, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        const int c = ::accept(listen_, nullptr, nullptr);
        if (c < 0) continue;
        const std::string hello = "{\"class\":\"VERSION\",\"release\":\"3.22\",\"proto_major\":3}\r\n";
        ::send(c, hello.data(), hello.size(), MSG_NOSIGNAL);
        char buf[512];
        pollfd q{c, POLLIN, 0};
        if (::poll(&q, 1, 2000) > 0) (void)!::read(c, buf, sizeof buf);
        const std::string cut = "$GPGGA,120000,3944.000,N,104";
        ::send(c, cut.data(), cut.size(), MSG_NOSIGNAL);
        clients.push_back(c);
      }
      for (int c : clients) ::close(c);
    });
  }
  ~StallingGpsd() {
    running_ = false;
    thread_.join();
    ::close(listen_);
  }
  std::string Port() const { return "gpsd:127.0.0.1:" + std::to_string(port_); }

 private:
  int listen_ = -1, port_ = 0;
  std::atomic<bool> running_{true};
  std::thread thread_;
};

void BM_KeysWithAGpsThatNeverCompletes(benchmark::State& state) {
  const bool gpsd = state.range(0) == 1;
  std::unique_ptr<PtyGps> gps;
  std::unique_ptr<StallingGpsd> daemon;
  std::string aux;
  if (gpsd) {
    daemon = std::make_unique<StallingGpsd>();
    aux = daemon->Port();
  } else {
    gps = std::make_unique<PtyGps>(200ms, BrokenGpsSentences);
    aux = gps->Port();
  }
  ScriptedTnc tnc(0, [](long) { return std::string(); });
  Station st(tnc.SlavePath(), {"GpsOn=-1", "AuxPortName=" + aux, "AuxBaud=4800", "AuxRefreshSecs=1"});
  tnc.Start();
  if (!st.WaitReady(tnc)) state.SkipWithError("the station did not start");
  std::this_thread::sleep_for(2s);  // reads under way
  std::vector<double> keys;
  int misses = 0;
  std::mt19937 rng(5);
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) {
      const double d = st.KeyToTitle(i % 2 == 0);
      if (d < 0)
        ++misses;
      else
        keys.push_back(d);
      std::this_thread::sleep_for(std::chrono::milliseconds(5 + rng() % 30));
    }
  }
  Report(state, "key", keys);
  state.counters["key_misses"] = misses;
  state.counters["key_over_20ms"] = double(std::count_if(keys.begin(), keys.end(), [](double x) { return x > 0.020; }));
}
BENCHMARK(BM_KeysWithAGpsThatNeverCompletes)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

// ---- The busy station ---------------------------------------------------------------------------

// What a GPS with a complete fix sends every second (GGA and RMC), moving slowly east.
std::string GoodGpsFix(int n) {
  const int s = n % 60;
  char lon[16];
  std::snprintf(lon, sizeof lon, "10459.%03d", n % 1000);
  return WithChecksum("GPGGA,1200" + Two(s) + ",3944.000,N," + lon + ",W,1,08,0.9,1600.0,M,,,,") +
         WithChecksum("GPRMC,1200" + Two(s) + ",A,3944.000,N," + lon + ",W,002.0,090.0,010127,,");
}

// What the TNC was doing at `t`: in command mode, or the last frame before it and how long before.
std::string TncActivityAt(const ScriptedTnc& tnc, Clock::time_point t) {
  bool command = false;
  Clock::time_point since{};
  for (const auto& e : tnc.Events()) {
    if (e.at > t) break;
    command = e.command;
    since = e.at;
  }
  std::ostringstream out;
  if (command) out << "TNC in command mode for " << int(Seconds(since, t) * 1e3) << " ms; ";
  const ScriptedTnc::Frame* last = nullptr;
  const auto frames = tnc.Frames();
  for (const auto& f : frames)
    if (f.at <= t) last = &f;
  if (last) out << "last frame " << int(Seconds(last->at, t) * 1e3) << " ms before: " << last->text.substr(0, 60);
  return out.str();
}

void BM_BusyStation(benchmark::State& state) {
  std::vector<std::string> corpus;
  for (std::string& l : MakeChurningCorpus(30000, 11)) {
    bool plain = l.size() < 200;
    for (unsigned char c : l) plain = plain && c >= 32 && c < 126;
    if (plain) corpus.push_back(l);
  }
  ScriptedTnc tnc(
      500, [&corpus](long i) { return i % 5 == 0 ? NumberedStatus(i / 5, 200) : corpus[size_t(i) % corpus.size()]; },
      5.0, MessageToStation);
  PtyGps gps(1000ms, GoodGpsFix);
  Station st(tnc.SlavePath(), {"PrinterTarget=printed.txt", "PrinterLogMask=8", "AltPaths[1].name=W3",
                               "AltPaths[1].percent=80", "MaxBeaconSecs=20", "GpsOn=-1", "AuxPortName=" + gps.Port(),
                               "AuxBaud=4800", "AuxRefreshSecs=5"});
  tnc.Start();
  if (!st.WaitReady(tnc)) state.SkipWithError("the station did not start");
  for (int k = 0; k < 3; ++k) {  // three own objects (INPUT, Up-pos)
    Clock::time_point at;
    st.Screen().Mark();
    st.Screen().Write("I");
    st.Screen().WaitFor("INPUT:", 3, at);
    st.Screen().Write("U");
    std::this_thread::sleep_for(300ms);
  }
  std::this_thread::sleep_for(5s);  // the table full, the objects and reports under way
  std::vector<double> keys, lines;
  std::vector<Clock::time_point> keyAt, lineAt;
  int keyMisses = 0, lineMisses = 0, lineSuperseded = 0;
  std::mt19937 rng(7);
  // The samples are spread over about a minute (a pause of 10-70 ms after each probe), so that
  // status reports with their identity refresh, path switches and objects fall among them.
  const auto samplingFrom = Clock::now();
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) {
      const auto sent = Clock::now();
      const double d = st.KeyToTitle(i % 2 == 0);
      if (d < 0) {
        ++keyMisses;
      } else {
        keys.push_back(d);
        keyAt.push_back(sent);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2 + rng() % 15));
      // Each probe has a text of its own: with one for all, an earlier probe's row moving into
      // view on the LATEST STATUS page (which shows its oldest rows, where a probe arrives about
      // a second later, just before it goes) would count as the new probe's echo.
      const std::string marker = "~~" + std::to_string(i) + "~~";
      const long firstNumberedAfter = tnc.Flooded() / 5 + 1;
      st.Screen().Mark();
      const auto written = tnc.Send("PRB" + std::to_string(i) + ">KELM,WIDE1-1:>probe " + marker);
      // The echo row shows the last line of each screen update: a probe the station decoded with
      // the next line in one pass is drawn over before the terminal gets it. It has been handled
      // by the time a later numbered line is on the screen, which bounds its time.
      Clock::time_point shown, later;
      bool seen = false, superseded = false;
      for (const auto giveUp = Clock::now() + 3s; !seen && !superseded && Clock::now() < giveUp;) {
        seen = st.Screen().WaitFor(marker, 0.005, shown);
        superseded = st.Screen().FirstNumberFrom("flood line ", firstNumberedAfter, later) && (!seen || later < shown);
      }
      if (superseded) {
        ++lineSuperseded;
        shown = later;
      }
      if (seen || superseded) {
        lines.push_back(Seconds(written, shown));
        lineAt.push_back(written);
      } else {
        ++lineMisses;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10 + rng() % 60));
    }
  }
  const double sampledFor = Seconds(samplingFrom, Clock::now());
  const long numbered = tnc.Flooded() / 5;
  std::this_thread::sleep_for(2s);
  tnc.Stop();
  const std::set<long> decoded = Decoded(st.Dir());
  long lost = 0;
  for (long i = 0; i < numbered; ++i) lost += !decoded.count(i);
  Report(state, "key", keys);
  Report(state, "line", lines);
  state.counters["key_misses"] = keyMisses;
  state.counters["line_misses"] = lineMisses;
  state.counters["line_superseded"] = lineSuperseded;
  state.counters["sampled_for_s"] = sampledFor;
  state.counters["key_over_20ms"] = double(std::count_if(keys.begin(), keys.end(), [](double x) { return x > 0.020; }));
  state.counters["line_over_50ms"] = double(std::count_if(lines.begin(), lines.end(), [](double x) { return x > 0.050; }));
  state.counters["numbered_lines"] = double(numbered);
  state.counters["numbered_lost"] = double(lost);
  state.counters["flood_lines"] = double(tnc.Flooded());
  int commandModes = 0;
  for (const auto& e : tnc.Events()) commandModes += e.command;
  state.counters["tnc_command_modes"] = commandModes;
  state.counters["frames_sent"] = double(tnc.Frames().size());
  state.counters["acks"] = double(Acks(tnc).size());
  state.counters["messages"] = tnc.MessagesSent();
  if (!keys.empty()) {
    const Stats k = Summary(keys);
    std::fprintf(stderr, "slowest key (%.1f ms): %s\n", k.max * 1e3, TncActivityAt(tnc, keyAt[k.maxAt]).c_str());
  }
  if (!lines.empty()) {
    const Stats l = Summary(lines);
    std::fprintf(stderr, "slowest line (%.1f ms): %s\n", l.max * 1e3, TncActivityAt(tnc, lineAt[l.maxAt]).c_str());
  }
}
BENCHMARK(BM_BusyStation)->Iterations(1)->Unit(benchmark::kSecond);

// ---- Messages through path switches -------------------------------------------------------------

void BM_MessagesThroughPathSwitches(benchmark::State& state) {
  ScriptedTnc tnc(20, [](long i) { return NumberedStatus(i, 30); }, 3.0, MessageToStation);
  Station st(tnc.SlavePath(), {"AltPaths[1].name=W3", "AltPaths[1].percent=80", "MaxBeaconSecs=10"});
  tnc.Start();
  if (!st.WaitReady(tnc)) state.SkipWithError("the station did not start");
  const int first = tnc.MessagesSent() + 1;
  for (auto _ : state) {
    while (tnc.MessagesSent() < first + 34) std::this_thread::sleep_for(100ms);
    std::this_thread::sleep_for(5s);
  }
  tnc.Stop();
  const auto acks = Acks(tnc);
  std::vector<double> delays;
  int acked = 0;
  for (int k = first; k < first + 35; ++k) {
    const auto a = acks.find(k);
    if (a == acks.end()) continue;
    ++acked;
    delays.push_back(Seconds(tnc.MessageSentAt(k), a->second));
  }
  int commandModes = 0;
  for (const auto& e : tnc.Events()) commandModes += e.command;
  state.counters["messages"] = 35;
  state.counters["acknowledged"] = acked;
  Report(state, "ack_delay", delays);
  state.counters["tnc_command_modes"] = commandModes;
}
BENCHMARK(BM_MessagesThroughPathSwitches)->Iterations(1)->Unit(benchmark::kSecond);

// ---- A minute's flood: the CPU a line costs -----------------------------------------------------

// A feed server: greets the station's login (receive-only), then writes `line(i)` at `rate` lines
// a second until stopped, with keep-alives.
class FloodingFeed {
 public:
  FloodingFeed(double rate, std::function<std::string(long)> line) : rate_(rate), line_(std::move(line)) {
    listen_ = ListenOnFreePort(port_);
    thread_ = std::thread([this] { Serve(); });
  }
  ~FloodingFeed() {
    running_ = false;
    thread_.join();
    ::close(listen_);
  }
  std::string Server() const { return "127.0.0.1:" + std::to_string(port_); }
  void Begin() { flooding_ = true; }
  void End() { flooding_ = false; }
  long Sent() const { return sent_; }

 private:
  void Serve() {
    int c = -1;
    while (running_ && c < 0) {
      pollfd p{listen_, POLLIN, 0};
      if (::poll(&p, 1, 50) > 0) c = ::accept(listen_, nullptr, nullptr);
    }
    if (c < 0) return;
    char buf[512];
    pollfd q{c, POLLIN, 0};
    if (::poll(&q, 1, 5000) > 0) (void)!::read(c, buf, sizeof buf);
    const std::string hello = "# bench feed\r\n# logresp NOCALL unverified, server BENCH\r\n";
    ::send(c, hello.data(), hello.size(), MSG_NOSIGNAL);
    auto start = Clock::now(), keepAlive = start;
    bool began = false;
    std::string out;
    while (running_) {
      const auto now = Clock::now();
      if (flooding_ && !began) {
        began = true;
        start = now;
      }
      out.clear();
      if (flooding_) {
        const long due = long(Seconds(start, now) * rate_);
        for (; sent_ < due; ++sent_) out += line_(sent_) + "\r\n";
      }
      if (now - keepAlive > 10s) {
        out += "# keep-alive\r\n";
        keepAlive = now;
      }
      for (size_t off = 0; off < out.size();) {
        const ssize_t n = ::send(c, out.data() + off, out.size() - off, MSG_NOSIGNAL);
        if (n <= 0) break;
        off += size_t(n);
      }
      std::this_thread::sleep_for(5ms);
    }
    ::close(c);
  }
  double rate_;
  std::function<std::string(long)> line_;
  int listen_ = -1, port_ = 0;
  std::thread thread_;
  std::atomic<bool> running_{true}, flooding_{false};
  std::atomic<long> sent_{0};
};

void BM_FloodCpu(benchmark::State& state) {
  const bool feed = state.range(0) == 1, printer = state.range(1) == 1;
  constexpr double Rate = 1000, RunSeconds = 60;
  const auto line = [](long i) { return NumberedStatus(i, 250); };
  std::unique_ptr<FloodingFeed> server;
  std::vector<std::string> sets;
  if (printer) sets = {"PrinterTarget=printed.txt", "PrinterLogMask=8"};
  if (feed) {
    server = std::make_unique<FloodingFeed>(Rate, line);
    sets.push_back("FeedServer=" + server->Server());
    sets.push_back("FeedPasscode=-1");
  }
  ScriptedTnc tnc(feed ? 0 : Rate, line);
  if (!feed) tnc.Flooding(false);
  Station st(tnc.SlavePath(), sets);
  tnc.Start();
  if (!st.WaitReady(tnc)) state.SkipWithError("the station did not start");
  std::this_thread::sleep_for(3s);  // the feed's login
  long sent = 0;
  double cpu = 0;
  for (auto _ : state) {
    const double before = CpuSeconds(st.Pid());
    if (feed)
      server->Begin();
    else
      tnc.Flooding(true);
    std::this_thread::sleep_for(std::chrono::duration<double>(RunSeconds));
    if (feed)
      server->End();
    else
      tnc.Flooding(false);
    std::this_thread::sleep_for(3s);  // the last lines decoded
    cpu = CpuSeconds(st.Pid()) - before;
    sent = feed ? server->Sent() : tnc.Flooded();
  }
  tnc.Stop();
  state.counters["lines_sent"] = double(sent);
  if (printer) {
    const std::set<long> decoded = Decoded(st.Dir());
    long lost = 0;
    for (long i = 0; i < sent; ++i) lost += !decoded.count(i);
    state.counters["lines_decoded"] = double(sent - lost);
    state.counters["lines_lost"] = double(lost);
  }
  state.counters["station_cpu_s"] = cpu;
  state.counters["cpu_us_per_line"] = sent > 0 ? cpu / double(sent) * 1e6 : 0;
}
BENCHMARK(BM_FloodCpu)
    ->ArgNames({"feed", "printer"})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
