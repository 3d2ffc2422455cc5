// tncsim: a simulated TAPR-compatible TNC for trying the station without a radio, for tests and
// for benchmarks. It serves a pseudo-terminal (its slave path is printed on the first line of
// standard output, and --link makes a symlink to it) and, with --tcp, a TCP port on 127.0.0.1 (its
// name "tcp:127.0.0.1:PORT" is printed too). Every line printed is a port name the station can
// open. It answers the station's commands as a TNC does (sim_tnc.h), logs every frame the station
// sends, can hear them back through a digipeater, plays monitor lines from a traffic file, and can
// inject faults. One thread, one poll() loop, no busy waiting.
//
//   tncsim [--link PATH] [--tcp PORT] [--no-pty] [--log FILE] [--command-log FILE] [--mycall CALL]
//          [--echo-digi CALL] [--echo-delay S] [--play FILE] [--rate LINES_PER_SECOND] [--loop]
//          [--count N] [--start-delay S] [--fault NAME]... [--burst-after S] [--drop-after S]
//          [--return-after S] [--seed N] [--esp-gps] [--switch-log FILE] [--quiet]
//
// --rate 0 plays as fast as the station takes the lines (a flood). Traffic files hold one monitor
// line per line; lines starting with "#" are comments; "{MYCALL}" becomes the TNC's MYCALL and
// "{MYCALL9}" the same padded to 9 characters (a message addressee), "{DHM}" / "{HMS}" the UTC
// day-hour-minute / hour-minute-second of the moment the line is played.
// --esp-gps puts a simulated GPS behind a built-in port switch: each Ctrl-E from the station hands
// the port to the GPS, which sends one fix (GGA, RMC, VTG) and gives the port back; --switch-log
// notes the time of each switch.
// Faults (--fault, one or more, or a comma-separated list):
//   fold     LFs inside the monitor lines (a TNC that folds long lines)
//   leading  a LF and a NUL before every monitor line
//   partial  every fourth line without its CR, followed by a pause of 1.5 s
//   noise    bursts of random bytes between the lines
//   burst    1000 lines at once, --burst-after S (default 2) after the start
//   silence  the TNC never answers nor prints anything
//   drop     the connection drops --drop-after S (default 10) after the start and comes back
//            --return-after S (default 3) later (a new pseudo-terminal; --link follows it)
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "../gpssim/nmea_track.h"
#include "platform/posix.h"
#include "sim_tnc.h"

namespace {

using Fd = kelm::platform::OwnedFd;

volatile sig_atomic_t gStop = 0;
void OnSignal(int) { gStop = 1; }

double Mono() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

constexpr size_t FloodQueueBytes = 256 * 1024;  // a flood keeps this much queued for the station
constexpr int MostLinesPerWake = 10000;  // a paced play catches up at most this many lines at once
constexpr int BurstLines = 1000;

struct Options {
  std::string link, logFile, commandLogFile, echoDigi, playFile, myCall, switchLogFile;
  bool espGps = false;
  int tcpPort = -1;
  bool noPty = false, loop = false, quiet = false;
  double echoDelay = 2, rate = 1, startDelay = 1, burstAfter = 2, dropAfter = 10, returnAfter = 3;
  long count = -1;
  unsigned seed = 1;
  std::set<std::string> faults;
  bool Fault(const char* name) const { return faults.count(name) > 0; }
};

// The usage text: on standard output with status 0 for --help, else after the reason on standard
// error with status 2.
[[noreturn]] void Usage(const char* why) {
  FILE* out = why ? stderr : stdout;
  if (why) std::fprintf(stderr, "tncsim: %s\n", why);
  std::fprintf(out,
               "usage: tncsim [--link PATH] [--tcp PORT] [--no-pty] [--log FILE] [--command-log FILE] [--mycall CALL]\n"
               "              [--echo-digi CALL] [--echo-delay S] [--play FILE] [--rate N] [--loop]\n"
               "              [--count N] [--start-delay S] [--fault fold|leading|partial|noise|burst|\n"
               "              silence|drop]... [--burst-after S] [--drop-after S] [--return-after S]\n"
               "              [--seed N] [--esp-gps] [--switch-log FILE] [--quiet] [--help]\n");
  std::exit(why ? 2 : 0);
}

Options ParseOptions(int argc, char** argv) {
  Options o;
  static const std::set<std::string> known{"fold", "leading", "partial", "noise", "burst", "silence", "drop"};
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) Usage(("missing value after " + a).c_str());
      return argv[++i];
    };
    auto number = [&]() {
      const std::string v = value();
      char* end = nullptr;
      const double d = std::strtod(v.c_str(), &end);
      if (!end || *end || d < 0) Usage(("bad number after " + a).c_str());
      return d;
    };
    if (a == "--help" || a == "-h") Usage(nullptr);
    if (a == "--link") o.link = value();
    else if (a == "--tcp") o.tcpPort = int(number());
    else if (a == "--no-pty") o.noPty = true;
    else if (a == "--log") o.logFile = value();
    else if (a == "--command-log") o.commandLogFile = value();
    else if (a == "--mycall") o.myCall = value();
    else if (a == "--echo-digi") o.echoDigi = value();
    else if (a == "--echo-delay") o.echoDelay = number();
    else if (a == "--play") o.playFile = value();
    else if (a == "--rate") o.rate = number();
    else if (a == "--loop") o.loop = true;
    else if (a == "--count") o.count = long(number());
    else if (a == "--start-delay") o.startDelay = number();
    else if (a == "--burst-after") o.burstAfter = number();
    else if (a == "--drop-after") o.dropAfter = number();
    else if (a == "--return-after") o.returnAfter = number();
    else if (a == "--seed") o.seed = unsigned(number());
    else if (a == "--quiet") o.quiet = true;
    else if (a == "--esp-gps") o.espGps = true;
    else if (a == "--switch-log") o.switchLogFile = value();
    else if (a == "--fault") {
      std::string list = value();
      size_t p = 0;
      while (p <= list.size()) {
        const size_t c = list.find(',', p);
        const std::string f = list.substr(p, c == std::string::npos ? std::string::npos : c - p);
        if (!known.count(f)) Usage(("unknown fault " + f).c_str());
        o.faults.insert(f);
        if (c == std::string::npos) break;
        p = c + 1;
      }
    } else Usage(("unknown option " + a).c_str());
  }
  if (o.noPty && o.tcpPort < 0) Usage("--no-pty needs --tcp");
  return o;
}

// One connection to the station: the pseudo-terminal's master side or an accepted TCP client.
struct Conn {
  Fd fd;
  std::string out;   // bytes queued for the station
  size_t sent = 0;   // of `out`, already written
  size_t Pending() const { return out.size() - sent; }
};

class Simulator {
 public:
  explicit Simulator(Options o) : opt_(std::move(o)), rng_(opt_.seed) {}
  int Run();

 private:
  bool OpenPty();
  void ClosePty();
  bool OpenListener();
  void UpdateLink();
  void Announce(const std::string& line);
  void LoadTraffic();
  std::string Substitute(std::string line) const;
  void PlayOne(double now);
  void PlayDue(double now);
  void HandleFrames(double now);
  void Distribute();
  size_t MostPending() const;
  bool Flood() const { return opt_.rate <= 0; }
  // Played through (without --loop the last line leaves nothing to wait for: no timed wake-ups).
  bool PlayDone() const {
    return traffic_.empty() || (opt_.count >= 0 && played_ >= opt_.count) || next_ >= traffic_.size();
  }
  void Drop();
  void Return();
  void Log(const std::string& line);
  std::string TakeSwitches(std::string_view bytes);
  void QueueAll(const std::string& bytes);

  Options opt_;
  tncsim::SimTnc tnc_;
  std::mt19937 rng_;
  Conn pty_;
  Fd ptySlave_;  // held open so the master never sees a hang-up while the station reopens
  std::string ptyPath_;
  Fd listener_;
  int tcpPort_ = 0;
  std::vector<Conn> clients_;
  std::vector<std::string> traffic_;
  size_t next_ = 0;
  long played_ = 0;
  double nextPlay_ = 0;
  std::deque<std::pair<double, std::string>> echoes_;  // digipeated frames due back
  double burstAt_ = 0, dropAt_ = 0, returnAt_ = 0;
  bool dropped_ = false;
  FILE* log_ = nullptr;
  FILE* commandLog_ = nullptr;  // what the station typed in command mode, with times
  FILE* switchLog_ = nullptr;   // when the station handed the port to the GPS
  gpssim::Track gps_{gpssim::TrackOptions{}};  // the GPS behind the built-in switch (--esp-gps)
};

// With --esp-gps, each Ctrl-E in `bytes` hands the port to the GPS for one fix; the rest goes on.
std::string Simulator::TakeSwitches(std::string_view bytes) {
  std::string rest;
  for (char c : bytes) {
    if (c != '\x05' || !opt_.espGps) {
      rest += c;
      continue;
    }
    const double epoch = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    if (switchLog_) {
      std::fprintf(switchLog_, "%.3f GPS\n", epoch);
      std::fflush(switchLog_);
    }
    if (!opt_.quiet) std::fprintf(stderr, "tncsim: port switched to the GPS\n");
    QueueAll(gps_.Fix(epoch));
  }
  return rest;
}

void Simulator::QueueAll(const std::string& bytes) {
  auto queue = [&](Conn& c) {
    if (c.sent > 0 && c.sent == c.out.size()) {
      c.out.clear();
      c.sent = 0;
    }
    c.out += bytes;
  };
  if (bool(pty_.fd)) queue(pty_);
  for (Conn& c : clients_) queue(c);
}

bool Simulator::OpenPty() {
  Fd master(posix_openpt(O_RDWR | O_NOCTTY));
  if (!master || grantpt(master.Get()) != 0 || unlockpt(master.Get()) != 0) return false;
  char name[128];
  if (ptsname_r(master.Get(), name, sizeof name) != 0) return false;
  fcntl(master.Get(), F_SETFL, fcntl(master.Get(), F_GETFL) | O_NONBLOCK);
  fcntl(master.Get(), F_SETFD, FD_CLOEXEC);
  Fd slave(::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (!slave) return false;
  termios tio{};
  if (tcgetattr(slave.Get(), &tio) == 0) {
    cfmakeraw(&tio);
    tcsetattr(slave.Get(), TCSANOW, &tio);
  }
  pty_ = Conn{};
  pty_.fd = std::move(master);
  ptySlave_ = std::move(slave);
  ptyPath_ = name;
  UpdateLink();
  return true;
}

void Simulator::ClosePty() {
  pty_ = Conn{};
  ptySlave_.Reset();
}

void Simulator::UpdateLink() {
  if (opt_.link.empty()) return;
  const std::string tmp = opt_.link + ".new";
  ::unlink(tmp.c_str());
  if (::symlink(ptyPath_.c_str(), tmp.c_str()) != 0 || ::rename(tmp.c_str(), opt_.link.c_str()) != 0)
    std::fprintf(stderr, "tncsim: cannot link %s: %s\n", opt_.link.c_str(), std::strerror(errno));
}

bool Simulator::OpenListener() {
  Fd s(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!s) return false;
  const int one = 1;
  setsockopt(s.Get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(uint16_t(tcpPort_ ? tcpPort_ : opt_.tcpPort));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(s.Get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(s.Get(), 4) != 0)
    return false;
  socklen_t len = sizeof addr;
  getsockname(s.Get(), reinterpret_cast<sockaddr*>(&addr), &len);
  tcpPort_ = ntohs(addr.sin_port);
  listener_ = std::move(s);
  return true;
}

void Simulator::Announce(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

void Simulator::Log(const std::string& line) {
  if (!opt_.quiet) std::fprintf(stderr, "tncsim: frame %s\n", line.c_str());
  if (!log_) return;
  std::fprintf(log_, "%s\n", line.c_str());
  std::fflush(log_);
}

void Simulator::LoadTraffic() {
  if (opt_.playFile.empty()) return;
  std::ifstream in(opt_.playFile, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "tncsim: cannot read %s\n", opt_.playFile.c_str());
    std::exit(1);
  }
  std::string line;
  while (std::getline(in, line)) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    traffic_.push_back(line);
  }
}

std::string Simulator::Substitute(std::string line) const {
  const std::time_t t = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&t, &utc);
  char dhm[16], hms[16];
  std::strftime(dhm, sizeof dhm, "%d%H%M", &utc);
  std::strftime(hms, sizeof hms, "%H%M%S", &utc);
  std::string call9 = tnc_.MyCall();
  call9.resize(9, ' ');
  const std::pair<const char*, std::string> subs[] = {
      {"{MYCALL9}", call9}, {"{MYCALL}", tnc_.MyCall()}, {"{DHM}", dhm}, {"{HMS}", hms}};
  for (const auto& [key, value] : subs)
    for (size_t p; (p = line.find(key)) != std::string::npos;) line.replace(p, std::strlen(key), value);
  return line;
}

void Simulator::PlayOne(double now) {
  std::string line = Substitute(traffic_[next_]);
  if (++next_ >= traffic_.size() && opt_.loop) next_ = 0;
  ++played_;
  double pause = 0;
  if (opt_.Fault("noise") && std::uniform_real_distribution<>(0, 1)(rng_) < 0.25) {
    std::string junk(std::uniform_int_distribution<>(1, 40)(rng_), '\0');
    for (char& c : junk) c = char(std::uniform_int_distribution<>(0, 255)(rng_));
    tnc_.Raw(junk + "\r\n");
  }
  if (opt_.Fault("fold"))
    for (size_t at = 30; at < line.size(); at += 41) line.insert(at, "\n");
  if (opt_.Fault("leading")) line = std::string("\n\0", 2) + line;
  const bool partial = opt_.Fault("partial") && played_ % 4 == 0;
  tnc_.Heard(line, !partial);
  if (partial) pause = 1.5;
  // The schedule advances by the line interval from where it was, not from now: at a high rate
  // several lines fall due between two wake-ups and are played together (the wait is at least a
  // millisecond). One that fell more than a second behind starts afresh from now.
  nextPlay_ = std::max(now - 1.0, nextPlay_) + (Flood() ? 0 : 1.0 / opt_.rate) + pause;
  if (next_ >= traffic_.size()) next_ = traffic_.size();  // played through without --loop
}

void Simulator::PlayDue(double now) {
  if (PlayDone() || now < nextPlay_ || dropped_) return;
  if (Flood()) {
    if (opt_.noPty && clients_.empty()) return;
    while (!PlayDone() && next_ < traffic_.size() && MostPending() + tnc_.Pending() < FloodQueueBytes) {
      PlayOne(now);
      nextPlay_ = now;
    }
    return;
  }
  for (int n = 0; n < MostLinesPerWake && !PlayDone() && next_ < traffic_.size() && now >= nextPlay_; ++n) PlayOne(now);
}

void Simulator::HandleFrames(double now) {
  for (const auto& c : tnc_.TakeCommands()) {
    if (!commandLog_) continue;
    std::fprintf(commandLog_, "%.3f %s\n", c.time, c.text.c_str());
    std::fflush(commandLog_);
  }
  for (const tncsim::Frame& f : tnc_.TakeFrames()) {
    Log(f.MonitorLine());
    if (!opt_.echoDigi.empty()) echoes_.emplace_back(now + opt_.echoDelay, f.from + ">" + f.to + "," + opt_.echoDigi + "*:" + f.text);
  }
}

size_t Simulator::MostPending() const {
  size_t most = bool(pty_.fd) ? pty_.Pending() : 0;
  for (const Conn& c : clients_) most = std::max(most, c.Pending());
  return most;
}

void Simulator::Distribute() {
  std::string out = tnc_.TakeOutput();
  if (out.empty() || opt_.Fault("silence")) return;
  auto queue = [&](Conn& c) {
    if (c.sent > 0 && c.sent == c.out.size()) {
      c.out.clear();
      c.sent = 0;
    }
    c.out += out;
  };
  if (bool(pty_.fd)) queue(pty_);
  for (Conn& c : clients_) queue(c);
}

void Simulator::Drop() {
  if (!opt_.quiet) std::fprintf(stderr, "tncsim: dropping the connection\n");
  dropped_ = true;
  ClosePty();
  // The link goes with the device, as a real device's name does when it is unplugged: left behind,
  // it names a pseudo-terminal number the system may hand to another program meanwhile.
  if (!opt_.link.empty()) ::unlink(opt_.link.c_str());
  clients_.clear();
  listener_.Reset();
  returnAt_ = Mono() + opt_.returnAfter;
}

void Simulator::Return() {
  dropped_ = false;
  returnAt_ = 0;
  if (!opt_.noPty && OpenPty()) Announce(ptyPath_);
  if (opt_.tcpPort >= 0) OpenListener();
  if (!opt_.quiet) std::fprintf(stderr, "tncsim: connection back\n");
}

int Simulator::Run() {
  if (!opt_.myCall.empty()) tnc_.Set("MYCALL", opt_.myCall);
  LoadTraffic();
  if (!opt_.logFile.empty() && !(log_ = std::fopen(opt_.logFile.c_str(), "a"))) {
    std::fprintf(stderr, "tncsim: cannot write %s\n", opt_.logFile.c_str());
    return 1;
  }
  if (!opt_.commandLogFile.empty() && !(commandLog_ = std::fopen(opt_.commandLogFile.c_str(), "a"))) {
    std::fprintf(stderr, "tncsim: cannot write %s\n", opt_.commandLogFile.c_str());
    return 1;
  }
  if (!opt_.switchLogFile.empty() && !(switchLog_ = std::fopen(opt_.switchLogFile.c_str(), "a"))) {
    std::fprintf(stderr, "tncsim: cannot write %s\n", opt_.switchLogFile.c_str());
    return 1;
  }
  if (!opt_.noPty) {
    if (!OpenPty()) {
      std::fprintf(stderr, "tncsim: no pseudo-terminal: %s\n", std::strerror(errno));
      return 1;
    }
    Announce(ptyPath_);
  }
  if (opt_.tcpPort >= 0) {
    if (!OpenListener()) {
      std::fprintf(stderr, "tncsim: cannot listen on port %d: %s\n", opt_.tcpPort, std::strerror(errno));
      return 1;
    }
    Announce("tcp:127.0.0.1:" + std::to_string(tcpPort_));
  }
  const double start = Mono();
  nextPlay_ = start + opt_.startDelay;
  if (opt_.Fault("burst")) burstAt_ = start + opt_.burstAfter;
  if (opt_.Fault("drop")) dropAt_ = start + opt_.dropAfter;

  std::vector<char> buf(65536);
  while (!gStop) {
    double now = Mono();
    if (burstAt_ > 0 && now >= burstAt_) {
      burstAt_ = 0;
      for (int i = 1; i <= BurstLines; ++i) {
        char line[96];
        std::snprintf(line, sizeof line, "N0BRST>KELMT3,WIDE1-1:>burst line %04d of %d", i, BurstLines);
        tnc_.Heard(line);
      }
    }
    if (dropAt_ > 0 && now >= dropAt_) {
      dropAt_ = 0;
      Drop();
    }
    if (returnAt_ > 0 && now >= returnAt_) Return();
    while (!echoes_.empty() && echoes_.front().first <= now) {
      tnc_.Heard(echoes_.front().second);
      echoes_.pop_front();
    }
    PlayDue(now);
    const double nextBeacon = tnc_.Tick(now);
    HandleFrames(now);
    Distribute();

    // Sleep until input, room to write, or the next timed event.
    double wake = nextBeacon;
    if (!PlayDone() && !dropped_ && !(Flood() && MostPending() >= FloodQueueBytes)) wake = std::min(wake, nextPlay_);
    if (!echoes_.empty()) wake = std::min(wake, echoes_.front().first);
    for (double t : {burstAt_, dropAt_, returnAt_})
      if (t > 0) wake = std::min(wake, t);
    std::vector<pollfd> fds;
    std::vector<Conn*> conns;
    if (bool(listener_)) fds.push_back({listener_.Get(), POLLIN, 0});
    const size_t firstConn = fds.size();
    if (bool(pty_.fd)) conns.push_back(&pty_);
    for (Conn& c : clients_) conns.push_back(&c);
    for (Conn* c : conns) fds.push_back({c->fd.Get(), short(POLLIN | (c->Pending() ? POLLOUT : 0)), 0});
    const double waitMs = std::clamp((wake - Mono()) * 1000.0, 0.0, 1000.0);
    if (::poll(fds.data(), fds.size(), int(std::ceil(waitMs))) < 0 && errno != EINTR) break;
    now = Mono();

    if (bool(listener_) && (fds[0].revents & POLLIN)) {
      Fd client(::accept4(listener_.Get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
      if (bool(client)) {
        clients_.push_back(Conn{});
        clients_.back().fd = std::move(client);
        continue;  // the connection list changed under the poll set
      }
    }
    bool closedOne = false;
    for (size_t i = 0; i < conns.size(); ++i) {
      Conn& c = *conns[i];
      const short re = fds[firstConn + i].revents;
      if (re & (POLLIN | POLLHUP | POLLERR)) {
        const ssize_t n = ::read(c.fd.Get(), buf.data(), buf.size());
        if (n > 0 && !opt_.Fault("silence")) tnc_.Input(TakeSwitches(std::string_view(buf.data(), size_t(n))), now);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
          if (&c != &pty_) {  // a TCP client went away
            c.fd.Reset();
            closedOne = true;
          }
          continue;
        }
      }
      if ((re & POLLOUT) && c.Pending()) {
        const ssize_t n = &c == &pty_ ? ::write(c.fd.Get(), c.out.data() + c.sent, c.Pending())
                                      : ::send(c.fd.Get(), c.out.data() + c.sent, c.Pending(), MSG_NOSIGNAL);
        if (n > 0) c.sent += size_t(n);
        if (c.sent == c.out.size()) {
          c.out.clear();
          c.sent = 0;
        } else if (c.sent > (1u << 20)) {
          c.out.erase(0, c.sent);
          c.sent = 0;
        }
      }
    }
    if (closedOne)
      clients_.erase(std::remove_if(clients_.begin(), clients_.end(), [](const Conn& c) { return !c.fd; }),
                     clients_.end());
  }
  if (!opt_.link.empty()) ::unlink(opt_.link.c_str());
  if (log_) std::fclose(log_);
  if (commandLog_) std::fclose(commandLog_);
  if (switchLog_) std::fclose(switchLog_);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options opt = ParseOptions(argc, argv);
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);
  signal(SIGPIPE, SIG_IGN);
  return Simulator(std::move(opt)).Run();
}
