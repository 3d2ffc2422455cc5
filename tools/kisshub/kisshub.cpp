// kisshub: a virtual radio channel for KISS-over-TCP clients, and with --agw-port for AGW clients
// too (the interface software TNCs offer beside KISS). Every data frame one client sends reaches
// all the others, whichever interface they use; optionally the hub is also a digipeater that repeats frames whose
// path asks for it (its own call, or a WIDEn-N / TRACEn-N / RELAY / WIDE / TRACE alias not yet
// used), with the has-been-repeated bit set, after a delay, back to every client including the
// sender; and it can lose a chosen share of deliveries, reproducibly from a seed. One poll() loop,
// no threads. Listens on 127.0.0.1 unless told otherwise.
//
//   kisshub [--port N] [--agw-port N] [--bind ADDR] [--digi CALL] [--delay SECONDS]
//           [--drop FRACTION] [--seed N] [--log FILE]
//
// Port 0 picks a free port. The chosen addresses are printed on standard output as
// "kisshub listening on ADDR:PORT" and then "kisshub AGW listening on ADDR:PORT" once the hub
// accepts connections. An AGW client is answered the version ("R"), a port list of one radio port
// ("G") and its registration ("X"), and hears raw frames ("K") once it asked for them ("k"); a
// client whose stream is garbled is cut off.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/posix.h"
#include "serial/agw.h"
#include "serial/ax25.h"
#include "serial/devices.h"
#include "serial/kiss.h"

using namespace kelm::serial;

namespace {

// Accept closes out the backlog even at this count: a further connection is accepted and then
// dropped instead of joining the poll set.
constexpr size_t MaxClients = 64;
constexpr size_t ClientOutputLimit = 1 << 20;  // unsent bytes before a client that stopped reading is cut off

// Written by the signal handler and read by Run between polls, hence a type that a handler may set
// at any moment.
volatile std::sig_atomic_t gStop = 0;
void OnSignal(int) {
  gStop = 1;
}

// Seconds on the steady clock, so setting the system time cannot move a pending repeat. The values
// mean something only when compared with each other.
double Now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

struct Options {
  int port = 8001;
  int agwPort = -1;  // -1: no AGW service
  std::string bind = "127.0.0.1";
  std::optional<Ax25Address> digi;
  double delay = 0;
  double drop = 0;
  unsigned long long seed = 0;
  // Tells an explicit `--seed 0` from no seed at all, in which case Hub seeds itself from
  // random_device.
  bool seeded = false;
  std::string logFile;
};

struct Client {
  int id;
  kelm::platform::OwnedFd fd;
  bool agw = false;  // an AGW client (else KISS)
  bool raw = false;  // AGW: raw frames asked for
  KissDecoder decoder;
  AgwReader agwReader;
  std::string out;
  bool closing = false;
};

// A repeat waiting for its time. `ax25` is the bare frame; RunScheduled adds the KISS framing when
// it sends it.
struct Scheduled {
  double due;
  int port;
  std::string ax25;
};

void Usage(std::FILE* to) {
  std::fprintf(to,
               "usage: kisshub [--port N] [--agw-port N] [--bind ADDR] [--digi CALL] [--delay SECONDS]\n"
               "               [--drop FRACTION] [--seed N] [--log FILE]\n"
               "A virtual radio channel for KISS-over-TCP clients (--port, default 8001) and, with\n"
               "--agw-port, AGW clients: every frame a client sends reaches the others; with --digi the hub also sends it on once as that digipeater after --delay seconds;\n"
               "--drop loses that fraction of the deliveries (reproducibly with --seed); --log writes each\n"
               "frame and event to FILE. Port 0 takes a free port; the chosen ones are printed.\n");
}

// Accepts only text that is a number to its last character: "12x" stops at the x and fails. The
// range test is written in the negative so that NaN, which fails both comparisons, is refused too.
// `out` changes only on success.
bool ParseNumber(const char* text, double lo, double hi, double& out) {
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(text, &end);
  if (errno != 0 || end == text || *end != '\0' || !(v >= lo && v <= hi)) return false;
  out = v;
  return true;
}

std::optional<Options> ParseOptions(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      Usage(stdout);
      std::exit(0);
    }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "kisshub: %s needs a value\n", a.c_str());
      return std::nullopt;
    }
    const char* v = argv[++i];
    double n = 0;
    if (a == "--port" && ParseNumber(v, 0, 65535, n) && n == std::floor(n)) {
      o.port = int(n);
    } else if (a == "--agw-port" && ParseNumber(v, 0, 65535, n) && n == std::floor(n)) {
      o.agwPort = int(n);
    } else if (a == "--bind") {
      o.bind = v;
    } else if (a == "--digi" && ParseAddress(v)) {
      o.digi = ParseAddress(v);
    } else if (a == "--delay" && ParseNumber(v, 0, 3600, n)) {
      o.delay = n;
    } else if (a == "--drop" && ParseNumber(v, 0, 1, n)) {
      o.drop = n;
    } else if (a == "--seed" && ParseNumber(v, 0, 1e18, n) && n == std::floor(n)) {
      o.seed = static_cast<unsigned long long>(n);
      o.seeded = true;
    } else if (a == "--log") {
      o.logFile = v;
    } else {
      std::fprintf(stderr, "kisshub: bad option %s %s\n", a.c_str(), v);
      return std::nullopt;
    }
  }
  return o;
}

// True for the stem followed by exactly one digit from 1 to 7: with "WIDE", the call "WIDE2"
// matches, but "WIDE" and "WIDE12" do not.
bool IsNumberedAlias(const Ax25Address& a, const char* stem) {
  const size_t n = std::strlen(stem);
  return a.call.size() == n + 1 && a.call.compare(0, n, stem) == 0 && a.call[n] >= '1' && a.call[n] <= '7';
}

// Rewrites `f` as this digipeater repeats it; false when its path does not ask for this digipeater.
bool Digipeat(UiFrame& f, const Ax25Address& me) {
  // Only the first hop not yet repeated may be acted on; the ones after it must wait their turn. A
  // path that is empty or used up ends here.
  size_t i = 0;
  while (i < f.digis.size() && f.digis[i].repeated) ++i;
  if (i == f.digis.size()) return false;
  Ax25Address& d = f.digis[i];
  if (d.call == me.call && d.ssid == me.ssid) {
    d.repeated = true;
    return true;
  }
  if ((IsNumberedAlias(d, "WIDE") || IsNumberedAlias(d, "TRACE")) && d.ssid >= 1 && d.ssid <= 7) {
    // One hop used: count down, and put this digipeater's call in front while there is room.
    if (--d.ssid == 0) d.repeated = true;
    // For example, WIDE2-2 becomes this call (marked repeated) followed by WIDE2-1; a WIDE2-1
    // drops to 0 and is itself marked repeated. With a full path the hop is still counted down,
    // but this call is not recorded. The insertion may move the elements `d` refers to, so `d`
    // must not be used after it.
    if (f.digis.size() < size_t(MaxDigipeaters)) {
      Ax25Address mine = me;
      mine.repeated = true;
      f.digis.insert(f.digis.begin() + long(i), mine);
    }
    return true;
  }
  // The plain aliases are good for one hop, so this call takes the alias's place and the path does
  // not grow.
  if (d.ssid == 0 && (d.call == "RELAY" || d.call == "WIDE" || d.call == "TRACE")) {
    d = me;
    d.repeated = true;
    return true;
  }
  return false;
}

// A frame as a log text: its monitor line with unprintable bytes shown as \xNN.
std::string LogText(std::string_view ax25) {
  const auto ui = DecodeUiFrame(ax25);
  std::string raw = ui ? MonitorLine(*ui) : "(not a UI frame, " + std::to_string(ax25.size()) + " bytes)";
  std::string out;
  // Escaping control bytes keeps each frame on one log line: a carriage return inside it comes out
  // as \x0D.
  for (char ch : raw) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c >= 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    } else {
      out.push_back(ch);
    }
  }
  return out;
}

class Hub {
 public:
  // `o_` is declared before `rng_` and so is ready when the seed is read from it; the parameter
  // `o` has been moved from by then.
  explicit Hub(Options o) : o_(std::move(o)), rng_(o_.seeded ? o_.seed : std::random_device{}()) {}

  bool Start() {
    if (!o_.logFile.empty()) {
      log_.reset(std::fopen(o_.logFile.c_str(), "a"));
      if (!log_) {
        std::fprintf(stderr, "kisshub: cannot open log %s: %s\n", o_.logFile.c_str(), std::strerror(errno));
        return false;
      }
    }
    const int port = Listen(listen_, o_.port);
    if (port < 0) return false;
    int agwPort = -1;
    if (o_.agwPort >= 0 && (agwPort = Listen(agwListen_, o_.agwPort)) < 0) return false;
    std::printf("kisshub listening on %s:%d\n", o_.bind.c_str(), port);
    if (agwPort >= 0) std::printf("kisshub AGW listening on %s:%d\n", o_.bind.c_str(), agwPort);
    std::fflush(stdout);
    Log("start port %d agw %d digi %s delay %.3f drop %.3f", port, agwPort,
        o_.digi ? AddressText(*o_.digi).c_str() : "-", o_.delay, o_.drop);
    return true;
  }

  void Run() {
    std::vector<pollfd> fds;
    while (!gStop) {
      fds.clear();
      fds.push_back({listen_.Get(), POLLIN, 0});
      fds.push_back({agwListen_ ? agwListen_.Get() : -1, POLLIN, 0});
      for (const auto& c : clients_)
        fds.push_back({c->fd.Get(), short(POLLIN | (c->out.empty() ? 0 : POLLOUT)), 0});
      int timeout = -1;
      if (!scheduled_.empty()) timeout = int(std::ceil(std::max(0.0, scheduled_.front().due - Now()) * 1000));
      const int n = ::poll(fds.data(), fds.size(), timeout);
      if (n < 0 && errno != EINTR) break;
      if (n > 0) {
        // New clients first: one that connected before a frame arrived hears that frame.
        if (fds[0].revents & POLLIN) Accept(listen_, false);
        if (fds[1].revents & POLLIN) Accept(agwListen_, true);
        for (size_t i = 2; i < fds.size(); ++i) {
          Client& c = *clients_[i - 2];
          if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) ReadFrom(c);
          if (fds[i].revents & POLLOUT) Flush(c);
        }
      }
      RunScheduled();
      Reap();
    }
    Log("stop");
  }

 private:
  struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };

  // The arguments go to fprintf unchanged, so they must match the format, and strings must be
  // passed as C strings. Without arguments the text is written literally.
  template <typename... Args>
  void Log(const char* format, Args... args) {
    if (!log_) return;
    const auto wall = std::chrono::system_clock::now().time_since_epoch();
    std::fprintf(log_.get(), "%.3f ", std::chrono::duration<double>(wall).count());
    if constexpr (sizeof...(args) == 0) {
      std::fputs(format, log_.get());
    } else {
      std::fprintf(log_.get(), format, args...);
    }
    std::fputc('\n', log_.get());
    std::fflush(log_.get());
  }

  // With a drop share of 0.25, draws below 0.25 are losses; a share of 1 loses everything, as
  // draws stay below 1. Each call with a share above 0 uses up one random number, so a seed
  // repeats the same losses only if frames and clients come in the same order.
  bool Lost() { return o_.drop > 0 && std::uniform_real_distribution<double>(0, 1)(rng_) < o_.drop; }

  // Listens on `port` of the bind address; the port taken, -1 (said on standard error) when not.
  int Listen(kelm::platform::OwnedFd& sock, int port) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(uint16_t(port));
    if (inet_pton(AF_INET, o_.bind.c_str(), &sa.sin_addr) != 1) {
      std::fprintf(stderr, "kisshub: bad bind address %s\n", o_.bind.c_str());
      return -1;
    }
    sock.Reset(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    const int one = 1;
    setsockopt(sock.Get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (!sock || ::bind(sock.Get(), reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 ||
        ::listen(sock.Get(), 16) != 0) {
      std::fprintf(stderr, "kisshub: cannot listen on %s:%d: %s\n", o_.bind.c_str(), port, std::strerror(errno));
      return -1;
    }
    socklen_t len = sizeof sa;
    getsockname(sock.Get(), reinterpret_cast<sockaddr*>(&sa), &len);
    return int(ntohs(sa.sin_port));
  }

  void Accept(const kelm::platform::OwnedFd& sock, bool agw) {
    while (true) {
      kelm::platform::OwnedFd fd(::accept4(sock.Get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
      if (!fd) return;
      if (clients_.size() >= MaxClients) {
        Log("refused a client: %zu connected", clients_.size());
        continue;
      }
      const int one = 1;
      setsockopt(fd.Get(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      auto c = std::make_unique<Client>();
      c->id = ++lastId_;
      c->fd = std::move(fd);
      c->agw = agw;
      Log("client %d connected%s", c->id, agw ? " (AGW)" : "");
      clients_.push_back(std::move(c));
    }
  }

  void ReadFrom(Client& c) {
    char buf[65536];
    while (!c.closing) {
      const ssize_t n = ::recv(c.fd.Get(), buf, sizeof buf, MSG_DONTWAIT);
      if (n > 0) {
        if (c.agw) {
          FromAgw(c, std::string_view(buf, size_t(n)));
          continue;
        }
        frames_.clear();
        c.decoder.Feed(std::string_view(buf, size_t(n)), frames_);
        for (const auto& f : frames_) OnFrame(c, f);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
      c.closing = true;
    }
  }

  // The messages of an AGW client: requests answered, raw frames onto the channel.
  void FromAgw(Client& c, std::string_view bytes) {
    agwMessages_.clear();
    const bool sound = c.agwReader.Feed(bytes, agwMessages_);
    for (const auto& m : agwMessages_) {
      AgwHeader reply;
      reply.kind = m.header.kind;
      switch (AgwKind(m.header.kind)) {
        case AgwKind::Version: {
          std::string version(8, '\0');
          version[0] = 1;  // 1.0
          Queue(c, AgwMessageBytes(reply, version));
          break;
        }
        case AgwKind::PortInfo:
          Queue(c, AgwMessageBytes(reply, "1;Port1 kisshub virtual channel;"));
          break;
        case AgwKind::Register:
          reply.callFrom = m.header.callFrom;
          Queue(c, AgwMessageBytes(reply, std::string(1, char(1))));
          Log("c%d registered %s", c.id, m.header.callFrom.c_str());
          break;
        case AgwKind::RawMonitor:
          c.raw = !c.raw;
          break;
        case AgwKind::RawFrame:
          if (const std::string_view ax25 = AgwRawFrameAx25(m.data); !ax25.empty()) {
            KissFrame f;
            f.port = m.header.port & 0x0F;
            f.data = std::string(ax25);
            OnFrame(c, f);
          }
          break;
        default:
          Log("c%d sent an AGW message of kind 0x%02X (%s), not taken", c.id,
              unsigned(static_cast<unsigned char>(m.header.kind)), AgwKindName(m.header.kind));
      }
    }
    if (!sound) {
      Log("client %d sent a garbled AGW message (%s); cut off", c.id, c.agwReader.Fault().c_str());
      c.closing = true;
    }
  }

  // One frame for `c` in its own interface's coding; "" for an AGW client that asked for none.
  static std::string Coded(const Client& c, int port, const std::string& ax25) {
    if (!c.agw) return KissDataFrame(port, ax25);
    return c.raw ? AgwRawFrameBytes(port, ax25) : std::string();
  }

  void OnFrame(Client& from, const KissFrame& f) {
    if (f.command != int(KissCommand::Data)) return;  // the hub has no radio to tune
    Log("c%d p%d %s", from.id, f.port, LogText(f.data).c_str());
    for (auto& c : clients_)
      if (c.get() != &from) Deliver(*c, Coded(*c, f.port, f.data));
    if (!o_.digi) return;
    auto ui = DecodeUiFrame(f.data);
    if (!ui || !Digipeat(*ui, *o_.digi)) return;
    if (Lost()) {
      Log("digi missed it");
      return;
    }
    Scheduled s{Now() + o_.delay, f.port, EncodeUiFrame(*ui)};
    auto it = scheduled_.end();
    while (it != scheduled_.begin() && (it - 1)->due > s.due) --it;
    scheduled_.insert(it, std::move(s));
  }

  void Deliver(Client& c, const std::string& bytes) {
    if (c.closing || bytes.empty()) return;
    if (Lost()) {
      Log("lost for c%d", c.id);
      return;
    }
    Queue(c, bytes);
  }

  // Sends `bytes` to `c` (what the socket does not take now goes when it can).
  void Queue(Client& c, const std::string& bytes) {
    if (c.closing) return;
    if (c.out.size() + bytes.size() > ClientOutputLimit) {
      Log("client %d stopped reading; cut off", c.id);
      c.closing = true;
      return;
    }
    c.out += bytes;
    Flush(c);
  }

  void Flush(Client& c) {
    while (!c.closing && !c.out.empty()) {
      const ssize_t n = ::send(c.fd.Get(), c.out.data(), c.out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) {
        c.out.erase(0, size_t(n));
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      // The socket is full: the rest stays in `out` until poll reports room.
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
      c.closing = true;
    }
  }

  void RunScheduled() {
    const double now = Now();
    while (!scheduled_.empty() && scheduled_.front().due <= now) {
      const Scheduled s = std::move(scheduled_.front());
      scheduled_.pop_front();
      Log("digi p%d %s", s.port, LogText(s.ax25).c_str());
      for (auto& c : clients_) Deliver(*c, Coded(*c, s.port, s.ax25));
    }
  }

  void Reap() {
    for (auto it = clients_.begin(); it != clients_.end();) {
      if ((*it)->closing) {
        Log("client %d gone", (*it)->id);
        it = clients_.erase(it);
      } else {
        ++it;
      }
    }
  }

  Options o_;
  std::mt19937_64 rng_;
  std::unique_ptr<std::FILE, FileCloser> log_;
  kelm::platform::OwnedFd listen_;
  kelm::platform::OwnedFd agwListen_;  // the AGW service; empty without --agw-port
  std::vector<std::unique_ptr<Client>> clients_;
  std::deque<Scheduled> scheduled_;
  std::vector<KissFrame> frames_;
  std::vector<AgwMessage> agwMessages_;
  int lastId_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  const auto options = ParseOptions(argc, argv);
  if (!options) {
    Usage(stderr);
    return 2;
  }
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
  Hub hub(*options);
  if (!hub.Start()) return 1;
  hub.Run();
  return 0;
}
