// feedsim: a simulated network feed server for the station to log in to. It accepts TCP clients,
// reads each one's login line ("user CALL pass PASSCODE vers NAME VERSION [filter FILTER]"),
// answers "# logresp CALL verified, server FEEDSIM" when the passcode is the one given with
// --passcode (else "unverified"), sends a banner and a keep-alive comment every --keepalive
// seconds, and plays the monitor lines of a traffic file to every logged-in client at --rate lines
// a second (over and over with --loop). In the traffic, "{MYCALL}" becomes the client's login call,
// "{MYCALL9}" the same padded to 9 characters (a message addressee), "{DHM}" / "{HMS}" the UTC
// day-hour-minute / hour-minute-second of the moment the line is sent; lines starting with "#"
// are comments. A login filter "r/LAT/LON/KM" (or --range) keeps only the positions within that
// range, plain or compressed, of reports and objects (lines without a position pass). Every line a
// client sends after its login is logged, in the order it arrived; it is passed on only from a
// verified login, as a real server does.
//
// Faults: --refuse N closes the first N connections at once; --drop-after N closes a client's
// connection after N traffic lines; --stall-after N stops sending anything (keep-alives too) after
// N traffic lines while the connection stays open; --hostile sends an overlong line, a line of
// control bytes, then one line that never ends. SIGUSR1 drops every client now, SIGUSR2 stalls
// (or resumes) every client.
//
//   feedsim [--port N] [--bind ADDR] [--passcode N] [--traffic FILE] [--rate LINES_PER_S] [--loop]
//           [--keepalive S] [--range LAT,LON,KM] [--log FILE] [--refuse N] [--drop-after N]
//           [--stall-after N] [--hostile]
//
// --port 0 picks a free port; "feedsim listening on ADDR:PORT" is printed once clients may connect.
// Each log line starts with the seconds since the start. The log never holds a passcode: the login
// is logged with the passcode masked.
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
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr size_t MaxClients = 32;
constexpr size_t MaxLoginLine = 512;
constexpr size_t ClientOutputLimit = 8u << 20;  // unsent bytes before a client that stopped reading is cut off

volatile std::sig_atomic_t gStop = 0, gDropAll = 0, gStallToggle = 0;
void OnStop(int) { gStop = 1; }
void OnDrop(int) { gDropAll = 1; }
void OnStall(int) { gStallToggle = 1; }

double Now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

struct Range {
  double lat = 0, lon = 0, km = 0;  // north and east positive
};

struct Options {
  int port = 14580;
  std::string bind = "127.0.0.1";
  std::string passcode;  // the passcode that verifies, "" none does
  std::string traffic;
  double rate = 1;
  bool loop = false;
  double keepalive = 20;
  std::optional<Range> range;
  std::string log;
  int refuse = 0;
  long dropAfter = -1, stallAfter = -1;
  bool hostile = false;
};

struct Client {
  int fd = -1;
  int id = 0;
  std::string in, out;
  bool loggedIn = false, verified = false, closing = false, stalled = false;
  std::string call;
  std::optional<Range> range;
  size_t next = 0;        // next traffic line
  long sent = 0;          // traffic lines sent
  double nextLine = 0;    // when the next traffic line is due
  double nextKeepAlive = 0;
  int hostileStep = 0;
};

FILE* gLog = nullptr;
double gStart = 0;
// One log line, after the seconds since the simulator started.
void Log(const std::string& text) {
  if (!gLog) return;
  std::fprintf(gLog, "%9.3f %s\n", Now() - gStart, text.c_str());
  std::fflush(gLog);
}

// Bytes a log line may show: control bytes as \xNN.
std::string Printable(const std::string& s) {
  std::string r;
  for (unsigned char c : s) {
    if (c >= 32 && c < 127) {
      r += char(c);
    } else {
      char b[8];
      std::snprintf(b, sizeof b, "\\x%02x", c);
      r += b;
    }
  }
  return r;
}

[[noreturn]] void Usage(int code) {
  std::fprintf(code ? stderr : stdout,
               "usage: feedsim [--port N] [--bind ADDR] [--passcode N] [--traffic FILE] [--rate LINES_PER_S]\n"
               "               [--loop] [--keepalive S] [--range LAT,LON,KM] [--log FILE] [--refuse N]\n"
               "               [--drop-after N] [--stall-after N] [--hostile]\n"
               "A simulated network feed server: logins, banners, keep-alives, traffic, faults.\n"
               "SIGUSR1 drops every client; SIGUSR2 stalls or resumes them.\n");
  std::exit(code);
}

std::optional<Range> ParseRange(const std::string& text, char sep) {
  Range r;
  char extra = 0;
  const std::string format = std::string("%lf") + sep + "%lf" + sep + "%lf%c";
  if (std::sscanf(text.c_str(), format.c_str(), &r.lat, &r.lon, &r.km, &extra) != 3 || r.km <= 0) return std::nullopt;
  return r;
}

Options ParseOptions(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) Usage(2);
      return argv[++i];
    };
    if (a == "--help" || a == "-h") Usage(0);
    else if (a == "--port") o.port = std::atoi(value().c_str());
    else if (a == "--bind") o.bind = value();
    else if (a == "--passcode") o.passcode = value();
    else if (a == "--traffic") o.traffic = value();
    else if (a == "--rate") o.rate = std::atof(value().c_str());
    else if (a == "--loop") o.loop = true;
    else if (a == "--keepalive") o.keepalive = std::atof(value().c_str());
    else if (a == "--range") {
      o.range = ParseRange(value(), ',');
      if (!o.range) Usage(2);
    } else if (a == "--log") o.log = value();
    else if (a == "--refuse") o.refuse = std::atoi(value().c_str());
    else if (a == "--drop-after") o.dropAfter = std::atol(value().c_str());
    else if (a == "--stall-after") o.stallAfter = std::atol(value().c_str());
    else if (a == "--hostile") o.hostile = true;
    else Usage(2);
  }
  if (o.rate <= 0) o.rate = 1;
  if (o.keepalive <= 0) o.keepalive = 20;
  return o;
}

// The compressed position at `p` (symbol table, 4 + 4 base-91 digits of latitude and longitude,
// symbol code), when there is one.
bool CompressedPosition(const std::string& s, size_t p, double& lat, double& lon) {
  if (p + 10 > s.size()) return false;
  const char table = s[p];
  if (!(table == '/' || table == '\\' || (table >= 'A' && table <= 'Z') || (table >= 'a' && table <= 'j'))) return false;
  double y = 0, x = 0;
  for (size_t k = 0; k < 4; ++k) {
    const int a = static_cast<unsigned char>(s[p + 1 + k]) - 33, b = static_cast<unsigned char>(s[p + 5 + k]) - 33;
    if (a < 0 || a > 90 || b < 0 || b > 90) return false;
    y = y * 91 + a;
    x = x * 91 + b;
  }
  lat = 90 - y / 380926;
  lon = -180 + x / 190463;
  return lat >= -90 && lat <= 90 && lon >= -180 && lon <= 180;
}

// Where the position of a report or object payload starts ("!" and "=" at once, "/" and "@" after
// the time stamp, ";" after the name and time stamp, ")" after the name and "!" or "_").
size_t PositionStart(const std::string& payload) {
  if (payload.empty()) return std::string::npos;
  switch (payload[0]) {
    case '!':
    case '=':
      return 1;
    case '/':
    case '@':
      return 8;
    case ';':
      return 18;
    case ')': {
      const size_t end = payload.find_first_of("!_", 1);
      return end != std::string::npos && end <= 10 ? end + 1 : std::string::npos;
    }
    default:
      return std::string::npos;
  }
}

// The position of a monitor line's payload, when it has one: a plain «ddmm.mmN/dddmm.mmW»
// anywhere in it, or a compressed one where a report or object carries its position.
bool LinePosition(const std::string& line, double& lat, double& lon) {
  const size_t colon = line.find(':');
  if (colon == std::string::npos) return false;
  const std::string payload = line.substr(colon + 1);
  const size_t at = PositionStart(payload);
  if (at != std::string::npos && at < payload.size() && !(payload[at] >= '0' && payload[at] <= '9') &&
      CompressedPosition(payload, at, lat, lon))
    return true;
  for (size_t i = colon + 1; i + 19 <= line.size(); ++i) {
    const char* p = line.c_str() + i;
    int ld, lm, lh, od, om, oh;
    char ns, ew;
    if (std::sscanf(p, "%2d%2d.%2d%c", &ld, &lm, &lh, &ns) != 4 || (ns != 'N' && ns != 'S')) continue;
    if (std::sscanf(p + 9, "%3d%2d.%2d%c", &od, &om, &oh, &ew) != 4 || (ew != 'E' && ew != 'W')) continue;
    if (p[4] != '.' || p[14] != '.') continue;
    lat = (ld + (lm + lh / 100.0) / 60) * (ns == 'S' ? -1 : 1);
    lon = (od + (om + oh / 100.0) / 60) * (ew == 'W' ? -1 : 1);
    return true;
  }
  return false;
}

bool InRange(const std::optional<Range>& r, const std::string& line) {
  if (!r) return true;
  double lat, lon;
  if (!LinePosition(line, lat, lon)) return true;
  constexpr double Rad = M_PI / 180;
  const double d = std::acos(std::min(1.0, std::sin(lat * Rad) * std::sin(r->lat * Rad) +
                                               std::cos(lat * Rad) * std::cos(r->lat * Rad) * std::cos((lon - r->lon) * Rad)));
  return d * 6371.0 <= r->km;
}

// The login line: "user CALL pass PASSCODE vers NAME VERSION [filter FILTER]".
struct Login {
  std::string call, pass, filter;
  bool ok = false;
};
Login ParseLogin(const std::string& line) {
  Login l;
  std::vector<std::string> w;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    const size_t j = line.find(' ', i);
    if (i < line.size()) w.push_back(line.substr(i, j == std::string::npos ? std::string::npos : j - i));
    i = j == std::string::npos ? line.size() : j;
  }
  if (w.size() < 6 || w[0] != "user" || w[2] != "pass" || w[4] != "vers") return l;
  l.call = w[1];
  l.pass = w[3];
  for (size_t k = 5; k + 1 < w.size(); ++k)
    if (w[k] == "filter") {
      for (size_t m = k + 1; m < w.size(); ++m) l.filter += (l.filter.empty() ? "" : " ") + w[m];
      break;
    }
  l.ok = !l.call.empty();
  return l;
}

std::string Masked(const std::string& s) { return std::string(s.size(), '*'); }

// A traffic line for the client logged in as `call`: its placeholders filled in.
std::string Substitute(std::string line, const std::string& call) {
  if (line.find('{') == std::string::npos) return line;
  const std::time_t t = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&t, &utc);
  char dhm[16], hms[16];
  std::strftime(dhm, sizeof dhm, "%d%H%M", &utc);
  std::strftime(hms, sizeof hms, "%H%M%S", &utc);
  std::string call9 = call;
  call9.resize(9, ' ');
  const std::pair<const char*, std::string> subs[] = {
      {"{MYCALL9}", call9}, {"{MYCALL}", call}, {"{DHM}", dhm}, {"{HMS}", hms}};
  for (const auto& [key, value] : subs)
    for (size_t p; (p = line.find(key)) != std::string::npos;) line.replace(p, std::strlen(key), value);
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  const Options opt = ParseOptions(argc, argv);
  gStart = Now();
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGINT, OnStop);
  std::signal(SIGTERM, OnStop);
  std::signal(SIGUSR1, OnDrop);
  std::signal(SIGUSR2, OnStall);
  if (!opt.log.empty()) {
    gLog = std::fopen(opt.log.c_str(), "a");
    if (!gLog) {
      std::fprintf(stderr, "feedsim: cannot write %s\n", opt.log.c_str());
      return 2;
    }
  }
  std::vector<std::string> traffic;
  if (!opt.traffic.empty()) {
    std::ifstream in(opt.traffic);
    if (!in) {
      std::fprintf(stderr, "feedsim: cannot read %s\n", opt.traffic.c_str());
      return 2;
    }
    for (std::string line; std::getline(in, line);) {
      while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
      if (!line.empty() && line[0] != '#') traffic.push_back(line);
    }
  }

  const int lfd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int one = 1;
  setsockopt(lfd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(uint16_t(opt.port));
  if (inet_pton(AF_INET, opt.bind.c_str(), &addr.sin_addr) != 1 ||
      ::bind(lfd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(lfd, 16) != 0) {
    std::fprintf(stderr, "feedsim: cannot listen on %s:%d: %s\n", opt.bind.c_str(), opt.port, std::strerror(errno));
    return 2;
  }
  socklen_t len = sizeof addr;
  getsockname(lfd, reinterpret_cast<sockaddr*>(&addr), &len);
  std::printf("feedsim listening on %s:%d\n", opt.bind.c_str(), ntohs(addr.sin_port));
  std::fflush(stdout);

  std::vector<std::unique_ptr<Client>> clients;
  int connections = 0;
  bool allStalled = false;
  const double interval = 1.0 / opt.rate;

  while (!gStop) {
    const double now = Now();
    if (gDropAll) {
      gDropAll = 0;
      for (auto& c : clients) c->closing = true, c->out.clear();
      Log("drop all");
    }
    if (gStallToggle) {
      gStallToggle = 0;
      allStalled = !allStalled;
      Log(allStalled ? "stall all" : "resume all");
    }
    // What each client is due: keep-alives, traffic at the rate, the hostile lines.
    double wake = now + 1;
    for (auto& c : clients) {
      if (!c->loggedIn || c->closing || c->stalled || allStalled) continue;
      // (Once the endless line has begun, nothing else can come: not even a keep-alive.)
      if (now >= c->nextKeepAlive && !(opt.hostile && c->hostileStep >= 2)) {
        c->out += "# feedsim keep-alive\r\n";
        c->nextKeepAlive = now + opt.keepalive;
      }
      wake = std::min(wake, c->nextKeepAlive);
      if (opt.hostile) {
        if (c->hostileStep == 0) c->out += std::string(4000, 'A') + "\r\n";
        if (c->hostileStep == 1) c->out += std::string("N0BAD>KELM:>\x01\x02\x1b[2J\x1b]0;x\x07\x00\x7f\xff", 26) + "\r\n";
        if (c->hostileStep >= 2 && c->out.size() < 65536) c->out += std::string(1024, 'x');
        c->hostileStep++;
        wake = std::min(wake, now + 0.05);
        continue;
      }
      int burst = 0;
      while (!traffic.empty() && now >= c->nextLine && c->out.size() < ClientOutputLimit && burst < 10000) {
        if (c->next >= traffic.size()) {
          if (!opt.loop) break;
          c->next = 0;
        }
        const std::string line = Substitute(traffic[c->next++], c->call);
        c->nextLine += interval;
        ++burst;
        if (!InRange(c->range, line)) continue;
        c->out += line + "\r\n";
        ++c->sent;
        if (opt.dropAfter >= 0 && c->sent >= opt.dropAfter) {
          Log("drop client " + std::to_string(c->id) + " after " + std::to_string(c->sent) + " lines");
          c->closing = true;
          break;
        }
        if (opt.stallAfter >= 0 && c->sent >= opt.stallAfter) {
          Log("stall client " + std::to_string(c->id) + " after " + std::to_string(c->sent) + " lines");
          c->stalled = true;
          break;
        }
      }
      if (!traffic.empty() && (c->next < traffic.size() || opt.loop)) wake = std::min(wake, c->nextLine);
    }

    std::vector<pollfd> fds;
    fds.push_back({lfd, POLLIN, 0});
    for (auto& c : clients) {
      short ev = POLLIN;
      if (!c->out.empty()) ev |= POLLOUT;
      fds.push_back({c->fd, ev, 0});
    }
    const int waitMs = std::max(0, int(std::ceil((wake - Now()) * 1000)));
    const bool anyClosing = [&] {
      for (auto& c : clients)
        if (c->closing && c->out.empty()) return true;
      return false;
    }();
    const int r = ::poll(fds.data(), fds.size(), anyClosing ? 0 : waitMs);
    if (r < 0 && errno != EINTR) break;

    if (r > 0 && (fds[0].revents & POLLIN)) {
      const int cfd = ::accept4(lfd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (cfd >= 0) {
        ++connections;
        if (connections <= opt.refuse || clients.size() >= MaxClients) {
          Log("refuse connection " + std::to_string(connections));
          const char full[] = "# server full\r\n";
          (void)!::write(cfd, full, sizeof full - 1);
          ::close(cfd);
        } else {
          setsockopt(cfd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
          auto c = std::make_unique<Client>();
          c->fd = cfd;
          c->id = connections;
          c->out = "# feedsim 1.0 (simulated feed server)\r\n";
          Log("connect " + std::to_string(c->id));
          clients.push_back(std::move(c));
        }
      }
    }
    for (size_t k = 0; k < clients.size(); ++k) {
      Client& c = *clients[k];
      const short rev = fds.size() > k + 1 ? fds[k + 1].revents : 0;
      if (rev & (POLLIN | POLLHUP | POLLERR)) {
        char buf[4096];
        const ssize_t n = ::read(c.fd, buf, sizeof buf);
        if (n <= 0 && !(n < 0 && (errno == EAGAIN || errno == EINTR))) {
          c.closing = true;
          c.out.clear();
        } else if (n > 0) {
          c.in.append(buf, size_t(n));
        }
      }
      size_t nl;
      while ((nl = c.in.find('\n')) != std::string::npos) {
        std::string line = c.in.substr(0, nl);
        c.in.erase(0, nl + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!c.loggedIn) {
          const Login l = ParseLogin(line);
          if (!l.ok) {
            Log("bad login from " + std::to_string(c.id) + ": " + Printable(line));
            c.out += "# bad login\r\n";
            c.closing = true;
            break;
          }
          c.loggedIn = true;
          c.call = l.call;
          c.verified = !opt.passcode.empty() && l.pass == opt.passcode;
          c.range = opt.range;
          if (l.filter.rfind("r/", 0) == 0)
            if (auto r = ParseRange(l.filter.substr(2), '/')) c.range = r;
          c.out += "# logresp " + c.call + (c.verified ? " verified" : " unverified") + ", server FEEDSIM\r\n";
          c.nextLine = Now();
          c.nextKeepAlive = Now() + opt.keepalive;
          Log("login " + std::to_string(c.id) + " " + c.call + " pass " + (l.pass == "-1" ? "-1" : Masked(l.pass)) +
              (c.verified ? " verified" : " unverified") + (l.filter.empty() ? "" : " filter " + Printable(l.filter)));
          continue;
        }
        if (line.empty()) continue;
        if (line[0] == '#') {
          Log("comment " + c.call + ": " + Printable(line));
          continue;
        }
        Log(std::string(c.verified ? "recv " : "recv-unverified ") + c.call + ": " + Printable(line));
      }
      if (c.in.size() > MaxLoginLine * 8) c.in.clear();
      if (!c.out.empty() && !c.closing) {
        const ssize_t n = ::send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL);
        if (n > 0) c.out.erase(0, size_t(n));
        if (n < 0 && errno != EAGAIN && errno != EINTR) c.closing = true, c.out.clear();
      } else if (!c.out.empty() && c.closing) {
        (void)!::send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL);
        c.out.clear();
      }
    }
    for (size_t k = 0; k < clients.size();) {
      if (clients[k]->closing && clients[k]->out.empty()) {
        Log("close " + std::to_string(clients[k]->id));
        ::close(clients[k]->fd);
        clients.erase(clients.begin() + long(k));
      } else {
        ++k;
      }
    }
  }
  for (auto& c : clients) ::close(c->fd);
  ::close(lfd);
  return 0;
}
