// wxsim: a simulated weather station for the aux port, for trying the station's weather side
// without hardware and for tests. It serves a pseudo-terminal (its slave path is printed on the
// first line of standard output, and --link makes a symlink to it) and plays one of the three
// record kinds the station reads:
//   ultimeter  "!!" and twelve 4-digit hexadecimal fields, CR LF, every --period seconds
//   u2         "#" (speeds in km/h) or, with --mph, "*" and the short U-II fields, CR LF
//   davis      answers each "LOOP" + two bytes of code 255 with a header byte of code 1 and the
//              15-byte binary record (16-bit values low byte first)
// The weather is steady (--temp F, --wind MPH, --dir DEG) with the rain counter rising by one
// count every --rain-every records (0: never). Faults: --noise (random bytes between records),
// --partial (every fourth record cut off and finished after a pause, without its first half),
// --stop-after S (the station goes silent). One thread, one poll() loop, no busy waiting.
//
//   wxsim [--kind ultimeter|u2|davis] [--link PATH] [--period S] [--temp F] [--wind MPH]
//         [--dir DEG] [--rain-every N] [--mph] [--noise] [--partial] [--stop-after S] [--seed N]
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "platform/posix.h"

namespace {

using Fd = kelm::platform::OwnedFd;

volatile sig_atomic_t gStop = 0;
void OnSignal(int) { gStop = 1; }

double Mono() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

struct Options {
  std::string kind = "ultimeter", link;
  double period = 2, temp = 71, wind = 10, dir = 220, stopAfter = -1;
  int rainEvery = 0;
  unsigned seed = 1;
  bool mph = false, noise = false, partial = false;
};

[[noreturn]] void Usage(const char* why) {
  std::fprintf(stderr,
               "wxsim: %s\nusage: wxsim [--kind ultimeter|u2|davis] [--link PATH] [--period S] [--temp F]\n"
               "             [--wind MPH] [--dir DEG] [--rain-every N] [--mph] [--noise] [--partial]\n"
               "             [--stop-after S] [--seed N]\n",
               why);
  std::exit(2);
}

double Number(const char* s, const char* option) {
  char* end = nullptr;
  const double v = std::strtod(s, &end);
  if (end == s || *end != '\0' || !std::isfinite(v)) Usage((std::string("bad number for ") + option).c_str());
  return v;
}

Options Parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> const char* {
      if (i + 1 >= argc) Usage(("missing value for " + a).c_str());
      return argv[++i];
    };
    if (a == "--help") {
      std::printf("usage: wxsim [--kind ultimeter|u2|davis] [--link PATH] [--period S] [--temp F]\n"
                  "             [--wind MPH] [--dir DEG] [--rain-every N] [--mph] [--noise] [--partial]\n"
                  "             [--stop-after S] [--seed N]\n");
      std::exit(0);
    }
    if (a == "--kind")
      o.kind = value();
    else if (a == "--link")
      o.link = value();
    else if (a == "--period")
      o.period = Number(value(), "--period");
    else if (a == "--temp")
      o.temp = Number(value(), "--temp");
    else if (a == "--wind")
      o.wind = Number(value(), "--wind");
    else if (a == "--dir")
      o.dir = Number(value(), "--dir");
    else if (a == "--rain-every")
      o.rainEvery = int(Number(value(), "--rain-every"));
    else if (a == "--stop-after")
      o.stopAfter = Number(value(), "--stop-after");
    else if (a == "--seed")
      o.seed = unsigned(Number(value(), "--seed"));
    else if (a == "--mph")
      o.mph = true;
    else if (a == "--noise")
      o.noise = true;
    else if (a == "--partial")
      o.partial = true;
    else
      Usage(("unknown option " + a).c_str());
  }
  if (o.kind != "ultimeter" && o.kind != "u2" && o.kind != "davis") Usage("unknown --kind");
  if (o.period < 0.1) Usage("--period below 0.1 s");
  return o;
}

// The low `digits` hexadecimal digits of `v` (a negative value as its two's complement).
std::string Hex(long v, int digits) {
  static constexpr char Digits[] = "0123456789ABCDEF";
  std::string s(size_t(digits), '0');
  unsigned long u = static_cast<unsigned long>(v);
  for (int i = digits - 1; i >= 0; --i, u >>= 4) s[size_t(i)] = Digits[u & 15];
  return s;
}

class WeatherStation {
 public:
  explicit WeatherStation(const Options& o) : opt_(o), rng_(o.seed) {}
  int Run();

 private:
  bool OpenPty();
  void Send(const std::string& bytes);
  std::string TextRecord();
  std::string DavisRecord();
  std::string Noise();

  Options opt_;
  std::mt19937 rng_;
  Fd master_, slave_;
  std::string pending_;  // bytes the station has not taken yet
  std::string heard_;    // bytes the station wrote (Davis commands)
  long records_ = 0;
  long rainCounter_ = 0;
  std::string held_;  // the second half of a cut record, sent after a pause
};

bool WeatherStation::OpenPty() {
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
  master_ = std::move(master);
  slave_ = std::move(slave);  // held open so the pty stays up between the station's opens
  std::printf("%s\n", name);
  std::fflush(stdout);
  if (!opt_.link.empty()) {
    const std::string tmp = opt_.link + ".new";
    ::unlink(tmp.c_str());
    if (::symlink(name, tmp.c_str()) != 0 || ::rename(tmp.c_str(), opt_.link.c_str()) != 0) {
      std::fprintf(stderr, "wxsim: cannot link %s: %s\n", opt_.link.c_str(), std::strerror(errno));
      return false;
    }
  }
  return true;
}

void WeatherStation::Send(const std::string& bytes) {
  pending_ += bytes;
  while (!pending_.empty()) {
    const ssize_t n = ::write(master_.Get(), pending_.data(), pending_.size());
    if (n <= 0) break;  // the pty is full: the rest goes when it drains
    pending_.erase(0, size_t(n));
  }
}

std::string WeatherStation::Noise() {
  std::uniform_int_distribution<int> len(1, 12), byte(0, 255);
  std::string s;
  for (int i = len(rng_); i > 0; --i) s += char(byte(rng_));
  s += "\r\n";
  return s;
}

// One text record of the configured kind from the steady weather.
std::string WeatherStation::TextRecord() {
  const long tenthsF = std::lround(opt_.temp * 10);
  if (opt_.kind == "u2") {
    const long speed = opt_.mph ? std::lround(opt_.wind) : std::lround(opt_.wind * 1.6);
    return std::string(opt_.mph ? "*" : "#") + Hex(std::lround(opt_.dir / 22.5) % 16, 1) + Hex(speed, 2) +
           Hex(std::lround(opt_.temp) + 56, 2) + "0000" + Hex(rainCounter_, 4) + "\r\n";
  }
  // Wind in tenths of km/h, direction in 256ths of a turn, temperature in tenths of a degree F
  // (16-bit), rain in hundredths, pressure in tenths of millibars, humidity in tenths of a percent.
  const long wind = std::lround(opt_.wind * 16.09);
  return "!!" + Hex(wind, 4) + Hex(std::lround(opt_.dir / 1.40625) % 256, 4) + Hex(tenthsF, 4) +
         Hex(rainCounter_, 4) + Hex(10132, 4) + Hex(700, 4) + Hex(500, 4) + Hex(400, 4) + Hex(21, 4) +
         Hex(840, 4) + Hex(rainCounter_, 4) + Hex(wind, 4) + "\r\n";
}

// The Davis record after its header byte.
std::string WeatherStation::DavisRecord() {
  std::string r(1, char(1));
  auto word = [&](long v) {
    r += char(v & 0xFF);
    r += char((v >> 8) & 0xFF);
  };
  word(700);
  word(std::lround(opt_.temp * 10));
  r += char(std::lround(opt_.wind) & 0xFF);
  word(std::lround(opt_.dir));
  word(29920);
  r += char(40);
  r += char(50);
  word(rainCounter_);
  word(0);
  return r;
}

int WeatherStation::Run() {
  if (!OpenPty()) {
    std::fprintf(stderr, "wxsim: cannot open a pseudo-terminal: %s\n", std::strerror(errno));
    return 1;
  }
  const double start = Mono();
  double next = start + opt_.period, heldAt = 0;
  while (!gStop) {
    const double now = Mono();
    const bool stopped = opt_.stopAfter >= 0 && now - start > opt_.stopAfter;
    if (!stopped && opt_.kind != "davis" && now >= next) {
      next += opt_.period;
      ++records_;
      if (opt_.rainEvery > 0 && records_ % opt_.rainEvery == 0) ++rainCounter_;
      if (opt_.noise) Send(Noise());
      std::string record = TextRecord();
      if (opt_.partial && records_ % 4 == 0) {
        const size_t half = record.size() / 2;
        held_ = record.substr(half);
        record.resize(half);
        heldAt = now + opt_.period / 2;
      }
      Send(record);
    }
    if (!held_.empty() && now >= heldAt) {
      Send(held_);
      held_.clear();
    }
    double wait = opt_.kind == "davis" ? 1.0 : next - now;
    if (!held_.empty()) wait = std::min(wait, heldAt - now);
    pollfd p{master_.Get(), short(POLLIN | (pending_.empty() ? 0 : POLLOUT)), 0};
    const int r = ::poll(&p, 1, int(std::max(0.0, std::min(wait, 1.0)) * 1000) + 1);
    if (r > 0 && (p.revents & POLLOUT)) Send("");
    if (r > 0 && (p.revents & POLLIN)) {
      char buf[512];
      const ssize_t n = ::read(master_.Get(), buf, sizeof buf);
      if (n > 0) heard_.append(buf, size_t(n));
      // A Davis station answers each LOOP request with one record.
      for (size_t at; (at = heard_.find("LOOP\xff\xff")) != std::string::npos;) {
        heard_.erase(0, at + 6);
        if (opt_.kind == "davis" && !stopped) {
          ++records_;
          if (opt_.rainEvery > 0 && records_ % opt_.rainEvery == 0) ++rainCounter_;
          Send(opt_.noise ? Noise() + DavisRecord() : DavisRecord());
        }
      }
      if (heard_.size() > 4096) heard_.erase(0, heard_.size() - 16);
    }
  }
  if (!opt_.link.empty()) ::unlink(opt_.link.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = Parse(argc, argv);
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  signal(SIGPIPE, SIG_IGN);
  WeatherStation station(o);
  return station.Run();
}
