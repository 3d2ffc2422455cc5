// gpssim: a simulated GPS receiver for trying the station's GPS side without a GPS, for tests and
// for demonstrations. It serves a pseudo-terminal (its slave path is printed on the first line of
// standard output, and --link makes a symlink to it) and, with --gpsd, a TCP port on 127.0.0.1
// that behaves like a gpsd daemon (its name "gpsd:127.0.0.1:PORT" is printed too): a client gets
// gpsd's greeting and, once it has asked with ?WATCH={..."nmea":true}, the raw sentences between
// gpsd-style JSON reports. Every line printed is a port name the station can open.
//
// The receiver either moves along a straight track (GGA, RMC, VTG every --interval seconds and two
// GSV sentences every fifth fix) or plays an NMEA file (--play, one line per --interval / --lines
// lines). One thread, one poll() loop, no busy waiting.
//
//   gpssim [--link PATH] [--gpsd PORT] [--no-pty] [--lat DEG] [--lon DEG] [--speed KNOTS]
//          [--course DEG] [--altitude M] [--interval S] [--play FILE] [--lines N] [--loop]
//          [--fault NAME]... [--log FILE] [--quiet]
//
// --lat/--lon are signed degrees (north and east positive). --log writes every sentence sent,
// after the time it was sent, and what the station wrote to the pseudo-terminal. Faults (--fault, one or
// more, or a comma-separated list):
//   badsum   every fourth sentence with a wrong checksum
//   missing  every fifth fix without its longitude figures
//   dropout  the fix drops out for 10 s of every minute (no position, RMC status V)
//   talker   GN talker instead of GP, and a LORAN (LC) GLL sentence every ten fixes
//   cut      every sixth sentence cut off in mid-line, the next one following at once
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "nmea_track.h"
#include "platform/posix.h"

namespace {

using Fd = kelm::platform::OwnedFd;

volatile sig_atomic_t gStop = 0;
void OnSignal(int) {
  gStop = 1;
}

double Mono() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}
double Epoch() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

constexpr size_t MaxQueued = 64 * 1024;  // bytes kept for a reader that does not read

struct Options {
  std::string link, playFile, logFile;
  int gpsdPort = -1;
  bool noPty = false, loop = false, quiet = false;
  double interval = 1;
  int lines = 1;
  gpssim::TrackOptions track;
};

constexpr const char* UsageText =
    "usage: gpssim [--link PATH] [--gpsd PORT] [--no-pty] [--lat DEG] [--lon DEG] [--speed KNOTS]\n"
    "              [--course DEG] [--altitude M] [--interval S] [--play FILE] [--lines N] [--loop]\n"
    "              [--fault badsum|missing|dropout|talker|cut]... [--log FILE] [--quiet]\n";

[[noreturn]] void Usage(const char* why) {
  std::fprintf(stderr, "gpssim: %s\n", why);
  std::fputs(UsageText, stderr);
  std::exit(2);
}

[[noreturn]] void Help() {
  std::fputs(UsageText, stdout);
  std::fputs(
      "A simulated GPS receiver on a pseudo-terminal (its path is printed; --link makes a symlink to\n"
      "it) and, with --gpsd, a gpsd stand-in on a TCP port of 127.0.0.1: a receiver moving along a\n"
      "straight track from --lat/--lon (signed degrees) at --speed and --course, or an NMEA file\n"
      "played with --play, with the faults named by --fault.\n",
      stdout);
  std::exit(0);
}

Options ParseOptions(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) Usage(("missing value after " + a).c_str());
      return argv[++i];
    };
    auto number = [&](double low, double high) {
      const std::string v = value();
      char* end = nullptr;
      const double d = std::strtod(v.c_str(), &end);
      if (!end || *end || !(d >= low && d <= high)) Usage(("bad number after " + a).c_str());
      return d;
    };
    if (a == "--help" || a == "-h")
      Help();
    else if (a == "--link")
      o.link = value();
    else if (a == "--gpsd")
      o.gpsdPort = int(number(0, 65535));
    else if (a == "--no-pty")
      o.noPty = true;
    else if (a == "--lat")
      o.track.lat = number(-89.9, 89.9);
    else if (a == "--lon")
      o.track.lon = number(-180, 180);
    else if (a == "--speed")
      o.track.speedKnots = number(0, 2000);
    else if (a == "--course")
      o.track.courseDeg = number(0, 359.9);
    else if (a == "--altitude")
      o.track.altitudeM = number(-1000, 99999);
    else if (a == "--interval")
      o.interval = number(0.01, 3600);
    else if (a == "--play")
      o.playFile = value();
    else if (a == "--lines")
      o.lines = int(number(1, 1000));
    else if (a == "--loop")
      o.loop = true;
    else if (a == "--log")
      o.logFile = value();
    else if (a == "--quiet")
      o.quiet = true;
    else if (a == "--fault") {
      const std::string list = value();
      size_t p = 0;
      for (;;) {
        const size_t c = list.find(',', p);
        const std::string f = list.substr(p, c == std::string::npos ? std::string::npos : c - p);
        if (!gpssim::KnownFaults().count(f)) Usage(("unknown fault " + f).c_str());
        o.track.faults.insert(f);
        if (c == std::string::npos) break;
        p = c + 1;
      }
    } else
      Usage(("unknown option " + a).c_str());
  }
  if (o.noPty && o.gpsdPort < 0) Usage("--no-pty needs --gpsd");
  return o;
}

// One reader: the pseudo-terminal's master side or a gpsd client.
struct Conn {
  Fd fd;
  bool gpsd = false;
  bool watching = false;  // a gpsd client that asked for NMEA
  std::string in;         // what a gpsd client sent, not yet a whole request
  std::string out;        // bytes queued for it
};

class Simulator {
 public:
  explicit Simulator(Options o) : opt_(std::move(o)), track_(opt_.track) {}
  int Run();

 private:
  bool OpenPty();
  bool OpenListener();
  void Announce(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
  }
  std::string NextSentences();
  void Queue(Conn& c, const std::string& bytes) {
    if (c.out.size() + bytes.size() <= MaxQueued) c.out += bytes;
  }
  void Send(const std::string& sentences);
  void ClientInput(Conn& c, std::string_view bytes);

  Options opt_;
  gpssim::Track track_;
  std::vector<std::string> play_;
  size_t next_ = 0;
  Conn pty_;
  Fd ptySlave_;  // held open so the master never sees a hang-up while the station reopens
  Fd listener_;
  int gpsdPort_ = 0;
  std::vector<Conn> clients_;
  FILE* log_ = nullptr;
};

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
  pty_.fd = std::move(master);
  ptySlave_ = std::move(slave);
  if (!opt_.link.empty()) {
    const std::string tmp = opt_.link + ".new";
    ::unlink(tmp.c_str());
    if (::symlink(name, tmp.c_str()) != 0 || ::rename(tmp.c_str(), opt_.link.c_str()) != 0)
      std::fprintf(stderr, "gpssim: cannot link %s: %s\n", opt_.link.c_str(), std::strerror(errno));
  }
  Announce(name);
  return true;
}

bool Simulator::OpenListener() {
  Fd s(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!s) return false;
  const int one = 1;
  setsockopt(s.Get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(uint16_t(opt_.gpsdPort));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(s.Get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(s.Get(), 4) != 0)
    return false;
  socklen_t len = sizeof addr;
  getsockname(s.Get(), reinterpret_cast<sockaddr*>(&addr), &len);
  gpsdPort_ = ntohs(addr.sin_port);
  listener_ = std::move(s);
  Announce("gpsd:127.0.0.1:" + std::to_string(gpsdPort_));
  return true;
}

std::string Simulator::NextSentences() {
  if (play_.empty()) return track_.Fix(Epoch(), opt_.interval);
  std::string out;
  for (int i = 0; i < opt_.lines && next_ < play_.size(); ++i) {
    out += play_[next_] + "\r\n";
    if (++next_ >= play_.size() && opt_.loop) next_ = 0;
  }
  return out;
}

void Simulator::Send(const std::string& sentences) {
  if (sentences.empty()) return;
  if (log_) {
    std::fprintf(log_, "%.3f\n%s", Epoch(), sentences.c_str());
    if (sentences.back() != '\n') std::fputc('\n', log_);
    std::fflush(log_);
  }
  if (!opt_.quiet) std::fprintf(stderr, "gpssim: %s", sentences.c_str());
  if (pty_.fd) Queue(pty_, sentences);
  char tpv[160];
  std::snprintf(tpv, sizeof tpv,
                "{\"class\":\"TPV\",\"device\":\"/dev/gpssim\",\"mode\":3,\"lat\":%.6f,\"lon\":%.6f}\r\n",
                track_.Lat(), track_.Lon());
  for (Conn& c : clients_)
    if (c.watching) Queue(c, sentences + tpv);
}

// A gpsd client's request: ?WATCH with "nmea":true starts the sentences; anything else is answered
// as gpsd answers what it does not serve here.
void Simulator::ClientInput(Conn& c, std::string_view bytes) {
  c.in.append(bytes);
  if (c.in.size() > 4096) c.in.clear();
  for (size_t nl; (nl = c.in.find_first_of(";\n")) != std::string::npos;) {
    const std::string request = c.in.substr(0, nl);
    c.in.erase(0, nl + 1);
    if (request.rfind("?WATCH=", 0) == 0) {
      const bool enable = request.find("\"enable\":false") == std::string::npos;
      c.watching = enable && request.find("\"nmea\":true") != std::string::npos;
      Queue(c, "{\"class\":\"DEVICES\",\"devices\":[{\"class\":\"DEVICE\",\"path\":\"/dev/gpssim\"}]}\r\n");
      Queue(c, std::string("{\"class\":\"WATCH\",\"enable\":") + (enable ? "true" : "false") +
                   ",\"nmea\":" + (c.watching ? "true" : "false") + "}\r\n");
    } else if (!request.empty() && request[0] == '?') {
      Queue(c, "{\"class\":\"ERROR\",\"message\":\"Unrecognized request\"}\r\n");
    }
  }
}

int Simulator::Run() {
  if (!opt_.playFile.empty()) {
    std::ifstream in(opt_.playFile, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "gpssim: cannot read %s\n", opt_.playFile.c_str());
      return 1;
    }
    std::string line;
    while (std::getline(in, line)) {
      while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
      if (!line.empty() && line[0] != '#') play_.push_back(line);
    }
    if (play_.empty()) {
      std::fprintf(stderr, "gpssim: %s holds no sentences\n", opt_.playFile.c_str());
      return 1;
    }
  }
  if (!opt_.logFile.empty() && !(log_ = std::fopen(opt_.logFile.c_str(), "a"))) {
    std::fprintf(stderr, "gpssim: cannot write %s\n", opt_.logFile.c_str());
    return 1;
  }
  if (!opt_.noPty && !OpenPty()) {
    std::fprintf(stderr, "gpssim: no pseudo-terminal: %s\n", std::strerror(errno));
    return 1;
  }
  if (opt_.gpsdPort >= 0 && !OpenListener()) {
    std::fprintf(stderr, "gpssim: cannot listen on port %d: %s\n", opt_.gpsdPort, std::strerror(errno));
    return 1;
  }
  double nextFix = Mono();
  std::vector<char> buf(65536);
  while (!gStop) {
    if (Mono() >= nextFix) {
      Send(NextSentences());
      nextFix += opt_.interval;
      if (nextFix < Mono()) nextFix = Mono() + opt_.interval;  // fell behind: no burst to catch up
    }
    std::vector<pollfd> fds;
    std::vector<Conn*> conns;
    if (listener_) fds.push_back({listener_.Get(), POLLIN, 0});
    const size_t firstConn = fds.size();
    if (pty_.fd) conns.push_back(&pty_);
    for (Conn& c : clients_) conns.push_back(&c);
    for (Conn* c : conns) fds.push_back({c->fd.Get(), short(POLLIN | (c->out.empty() ? 0 : POLLOUT)), 0});
    const double waitMs = std::clamp((nextFix - Mono()) * 1000.0, 0.0, 1000.0);
    if (::poll(fds.data(), fds.size(), int(std::ceil(waitMs))) < 0 && errno != EINTR) break;

    if (listener_ && (fds[0].revents & POLLIN)) {
      Fd client(::accept4(listener_.Get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
      if (client) {
        Conn c;
        c.fd = std::move(client);
        c.gpsd = true;
        Queue(c,
              "{\"class\":\"VERSION\",\"release\":\"3.22\",\"rev\":\"gpssim\",\"proto_major\":3,"
              "\"proto_minor\":14}\r\n");
        clients_.push_back(std::move(c));
        continue;  // the connection list changed under the poll set
      }
    }
    bool closed = false;
    for (size_t i = 0; i < conns.size(); ++i) {
      Conn& c = *conns[i];
      const short re = fds[firstConn + i].revents;
      if (re & (POLLIN | POLLHUP | POLLERR)) {
        const ssize_t n = ::read(c.fd.Get(), buf.data(), buf.size());
        if (n > 0 && c.gpsd) ClientInput(c, std::string_view(buf.data(), size_t(n)));
        if (n > 0 && !c.gpsd && log_) {  // what the station sends its GPS (position output, waypoints)
          std::fprintf(log_, "%.3f from station\n%.*s\n", Epoch(), int(n), buf.data());
          std::fflush(log_);
        }
        if (c.gpsd && (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))) {
          c.fd.Reset();
          closed = true;
          continue;
        }
      }
      if ((re & POLLOUT) && !c.out.empty()) {
        const ssize_t n = c.gpsd ? ::send(c.fd.Get(), c.out.data(), c.out.size(), MSG_NOSIGNAL)
                                 : ::write(c.fd.Get(), c.out.data(), c.out.size());
        if (n > 0) c.out.erase(0, size_t(n));
      }
    }
    if (closed)
      clients_.erase(std::remove_if(clients_.begin(), clients_.end(), [](const Conn& c) { return !c.fd; }),
                     clients_.end());
  }
  if (!opt_.link.empty()) ::unlink(opt_.link.c_str());
  if (log_) std::fclose(log_);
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
