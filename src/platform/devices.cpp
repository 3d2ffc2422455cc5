// The byte devices (see devices.h): buffered non-blocking reads, writes that wait for a slow
// device, termios set-up and modem lines, TCP connections.
#include "platform/devices.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <dirent.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "platform/error_numbers.h"

namespace kelm::platform {

namespace {

constexpr int WriteStallMs = 2000;   // a write that makes no progress this long is a timeout
constexpr int ConnectWaitMs = 3000;  // how long the first TCP connection is waited for
constexpr int ReconnectWaitMs = 20;  // how long one reconnection attempt waits (a near host answers)

struct SpeedEntry {
  int baud;
  speed_t code;
};
constexpr std::array<SpeedEntry, 10> Speeds{{{300, B300},
                                             {600, B600},
                                             {1200, B1200},
                                             {2400, B2400},
                                             {4800, B4800},
                                             {9600, B9600},
                                             {19200, B19200},
                                             {38400, B38400},
                                             {57600, B57600},
                                             {115200, B115200}}};

speed_t SpeedCode(int baud) {
  for (const auto& s : Speeds)
    if (s.baud == baud) return s.code;
  return B9600;
}

// Errors after which the device is gone rather than merely busy.
bool DeviceGone(int err) {
  return err == EIO || err == ENXIO || err == ENODEV || err == EPIPE || err == ECONNRESET || err == EBADF ||
         err == ENOTCONN || err == ETIMEDOUT || err == EHOSTUNREACH || err == ENETUNREACH;
}

// Unix98 pseudo-terminal slaves have these major device numbers.
bool IsPtySlave(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return false;
  const unsigned major = major(st.st_rdev);
  return major >= 136 && major <= 143;
}

// True when some process has the character device `rdev` as its controlling terminal (field 7 of
// /proc/PID/stat, in the kernel's device encoding). The terminal itself answers that question only
// to the processes of its own session.
bool SomebodysControllingTerminal(dev_t rdev) {
  DIR* proc = ::opendir("/proc");
  if (!proc) return false;
  bool found = false;
  while (dirent* e = ::readdir(proc)) {
    if (e->d_name[0] < '1' || e->d_name[0] > '9') continue;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%.20s/stat", e->d_name);
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    char buf[512];
    const ssize_t n = ::read(fd, buf, sizeof buf - 1);
    ::close(fd);
    if (n <= 0) continue;
    buf[n] = '\0';
    const char* after = std::strrchr(buf, ')');  // the command name may hold blanks and parentheses
    char state = 0;
    long ppid = 0, pgrp = 0, session = 0;
    unsigned long ttyNr = 0;
    if (!after || std::sscanf(after + 1, " %c %ld %ld %ld %lu", &state, &ppid, &pgrp, &session, &ttyNr) != 5) continue;
    const unsigned major = unsigned(ttyNr >> 8) & 0xfffu, minor = unsigned(ttyNr & 0xffu) | unsigned((ttyNr >> 12) & 0xfff00u);
    if (ttyNr != 0 && makedev(major, minor) == rdev) {
      found = true;
      break;
    }
  }
  ::closedir(proc);
  return found;
}

// Makes a fresh socket connect to the first address of `list` that takes it; `inProgress` tells a
// connection that is still under way, `why` the reason when there is no socket.
OwnedFd ConnectTo(const addrinfo* list, bool& inProgress, std::string& why) {
  inProgress = false;
  why = "No address";
  OwnedFd sock;
  for (const addrinfo* ai = list; ai; ai = ai->ai_next) {
    OwnedFd s(::socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol));
    if (!s) {
      why = std::strerror(errno);
      continue;
    }
    const int one = 1;
    setsockopt(s.Get(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    setsockopt(s.Get(), SOL_SOCKET, SO_KEEPALIVE, &one, sizeof one);
    if (::connect(s.Get(), ai->ai_addr, ai->ai_addrlen) == 0) {
      sock = std::move(s);
      break;
    }
    if (errno == EINPROGRESS) {
      inProgress = true;
      sock = std::move(s);
      break;
    }
    why = std::strerror(errno);
  }
  return sock;
}

// The reason a lookup failed, in the system's words.
std::string LookupFailure(int found) {
  return found == EAI_SYSTEM ? std::string(std::strerror(errno)) : std::string(gai_strerror(found));
}

addrinfo Hints(int flags) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = flags;
  return hints;
}

// Makes a fresh socket connect to the first address of host:port (the name looked up in place).
OwnedFd ConnectSocket(const std::string& host, const std::string& port, bool& inProgress, std::string& why) {
  inProgress = false;
  const addrinfo hints = Hints(0);
  addrinfo* list = nullptr;
  const int found = getaddrinfo(host.c_str(), port.c_str(), &hints, &list);
  if (found != 0 || !list) {
    why = LookupFailure(found);
    return OwnedFd();
  }
  OwnedFd sock = ConnectTo(list, inProgress, why);
  freeaddrinfo(list);
  return sock;
}

// The state of a connection under way: 1 made, 0 still going, -1 failed (`why` says why).
int ConnectResult(int fd, int waitMs, std::string& why) {
  pollfd p{fd, POLLOUT, 0};
  const int r = ::poll(&p, 1, waitMs);
  if (r == 0) {
    why = "No answer";
    return 0;
  }
  if (r < 0) {
    if (errno == EINTR) return 0;
    why = std::strerror(errno);
    return -1;
  }
  int err = 0;
  socklen_t len = sizeof err;
  if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
  if (err != 0) {
    why = std::strerror(err);
    return -1;
  }
  return 1;
}

}  // namespace

// ---- ByteDevice ---------------------------------------------------------------------------------

void ByteDevice::Drain() {
  if (!fd_) return;
  char chunk[65536];
  for (;;) {
    const ssize_t n = ::read(fd_.Get(), chunk, sizeof chunk);
    if (n > 0) {
      const size_t held = received_.Size();
      const size_t room = MaxBufferedBytes > held ? MaxBufferedBytes - held : 0;
      if (size_t(n) > room) overflow_ = true;
      received_.Append(std::string_view(chunk, std::min(size_t(n), room)));
      continue;
    }
    if (n == 0) {  // hang-up: the other end of the pseudo-terminal or the link is gone
      Lost(0);
      return;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK && DeviceGone(errno)) Lost(errno);
    return;
  }
}

long ByteDevice::WriteSome(const char* data, size_t size) {
  return ::write(fd_.Get(), data, size);
}

int ByteDevice::Write(std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    if (!fd_) return ErrDeviceFault;
    const long n = WriteSome(bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += size_t(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      const int err = errno;
      if (DeviceGone(err)) {
        Lost(err);
        return ErrDeviceFault;
      }
      return ErrDeviceIo;
    }
    // The device is slower than the program: wait for room, keep taking its input meanwhile.
    pollfd p{fd_.Get(), POLLOUT | POLLIN, 0};
    const int r = ::poll(&p, 1, WriteStallMs);
    if (r == 0) return ErrDeviceTimeout;
    if (r < 0 && errno != EINTR) return ErrDeviceIo;
    if (r > 0 && (p.revents & POLLIN)) Drain();
    if (r > 0 && (p.revents & (POLLERR | POLLNVAL))) {
      Lost(0);
      return ErrDeviceFault;
    }
  }
  return 0;
}

bool ByteDevice::Reopen() {
  if (!fd_) OpenNow();
  return bool(fd_);
}

void ByteDevice::NoteLoss(int err) {
  fault_ = err != 0 ? std::string(std::strerror(err)) : std::string("Closed at the other end");
}

void ByteDevice::Lost(int err) {
  NoteLoss(err);
  fd_.Reset();
}

bool ByteDevice::TakeOverflow() {
  return std::exchange(overflow_, false);
}

// ---- TtyDevice ----------------------------------------------------------------------------------

TtyDevice::TtyDevice(std::string path, int baud) : path_(std::move(path)), baud_(baud) {
  OpenNow();
}

TtyDevice::~TtyDevice() {
  if (fd_ && !pty_) ioctl(fd_.Get(), TIOCNXCL);
}

OwnedFd TtyDevice::OpenFd() {
  OwnedFd fd(::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (!fd) {
    OpenFailed(std::strerror(errno));
    refused_ = false;
    return fd;
  }
  const bool pty = IsPtySlave(fd.Get());
  struct stat st {};
  refused_ = true;
  if (pty && fstat(fd.Get(), &st) == 0 && SomebodysControllingTerminal(st.st_rdev)) {
    // A TNC's pseudo-terminal is nobody's controlling terminal; one that is belongs to a session
    // (a terminal window with its shell) that a stale name now leads to.
    OpenFailed("a terminal in use, not a TNC");
    return OwnedFd();
  }
  if (flock(fd.Get(), LOCK_EX | LOCK_NB) != 0 && (errno == EWOULDBLOCK || errno == EAGAIN)) {
    OpenFailed("in use by another program");
    return OwnedFd();
  }
  refused_ = false;
  // A real serial line also refuses every other opener. Not on a pseudo-terminal: there the mode
  // outlives this process while the TNC keeps its side open, and a restarted station could not
  // open its own TNC again.
  if (!pty) ioctl(fd.Get(), TIOCEXCL);
  pty_ = pty;
  dead_.Reset();  // the device is back: the hung-up pseudo-terminal may be given out again
  termios tio{};
  if (tcgetattr(fd.Get(), &tio) == 0) {
    cfmakeraw(&tio);
    tio.c_cflag &= ~(PARENB | CSTOPB | CSIZE | CRTSCTS);
    tio.c_cflag |= CS8 | CREAD | CLOCAL;
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    cfsetispeed(&tio, SpeedCode(baud_));
    cfsetospeed(&tio, SpeedCode(baud_));
    tcsetattr(fd.Get(), TCSANOW, &tio);
  }
  if (dtr_ >= 0) SetModemLine(fd.Get(), TIOCM_DTR, dtr_ != 0);
  if (rts_ >= 0) SetModemLine(fd.Get(), TIOCM_RTS, rts_ != 0);
  return fd;
}

void TtyDevice::SetModemLine(int fd, int bit, bool on) {
  if (fd < 0 || pty_) return;
  ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &bit);
}

void TtyDevice::SetDtr(bool on) {
  dtr_ = on;
  SetModemLine(fd_.Get(), TIOCM_DTR, on);
}

void TtyDevice::SetRts(bool on) {
  rts_ = on;
  SetModemLine(fd_.Get(), TIOCM_RTS, on);
}

bool TtyDevice::Dsr() {
  int lines = 0;
  if (!fd_ || pty_ || ioctl(fd_.Get(), TIOCMGET, &lines) != 0) return true;
  return (lines & TIOCM_DSR) != 0;
}

void TtyDevice::Lost(int err) {
  if (pty_ && fd_) {
    ByteDevice::NoteLoss(err);
    dead_ = std::move(fd_);  // never waited on: a hung-up pseudo-terminal always reads as ready
    return;
  }
  ByteDevice::Lost(err);
}

std::string TtyDevice::Describe() const {
  return path_ + (pty_ ? " (pty)" : " " + std::to_string(baud_)) + (fd_ ? "" : " (not open)");
}

// ---- TcpDevice ----------------------------------------------------------------------------------

// A name lookup under way in the background (the C library's own asynchronous getaddrinfo): the
// loop never waits for a name server. One abandoned while under way (the device closed meanwhile)
// is kept until it is over, since the library still writes into it.
struct TcpDevice::Lookup {
  std::string host, port;
  addrinfo hints = Hints(0);
  gaicb request{};
  bool Pending() { return gai_error(&request) == EAI_INPROGRESS; }
  ~Lookup() {
    if (request.ar_result) freeaddrinfo(request.ar_result);
  }
};

namespace {

std::vector<std::unique_ptr<TcpDevice::Lookup>>& AbandonedLookups() {
  static std::vector<std::unique_ptr<TcpDevice::Lookup>> held;
  return held;
}

}  // namespace

void TcpDevice::DropLookup() {
  if (!lookup_) return;
  auto& abandoned = AbandonedLookups();
  abandoned.erase(std::remove_if(abandoned.begin(), abandoned.end(), [](auto& l) { return !l->Pending(); }),
                  abandoned.end());
  if (lookup_->Pending() && gai_cancel(&lookup_->request) != EAI_CANCELED) abandoned.push_back(std::move(lookup_));
  lookup_.reset();
}

TcpDevice::TcpDevice(std::string host, std::string port, bool waitFirst)
    : host_(std::move(host)), port_(std::move(port)), waitFirst_(waitFirst) {
  if (waitFirst)
    OpenNow();
  else
    Reopen();
}

TcpDevice::~TcpDevice() { DropLookup(); }

OwnedFd TcpDevice::OpenFd() {
  bool inProgress = false;
  std::string why;
  OwnedFd s = ConnectSocket(host_, port_, inProgress, why);
  if (s && inProgress && ConnectResult(s.Get(), ConnectWaitMs, why) != 1) s.Reset();
  if (!s) OpenFailed(why);
  return s;
}

OwnedFd TcpDevice::StartConnecting(bool& inProgress, std::string& why) {
  inProgress = false;
  // A host written as an address needs no lookup.
  const addrinfo numeric = Hints(AI_NUMERICHOST);
  addrinfo* list = nullptr;
  if (getaddrinfo(host_.c_str(), port_.c_str(), &numeric, &list) == 0 && list) {
    OwnedFd s = ConnectTo(list, inProgress, why);
    freeaddrinfo(list);
    return s;
  }
  // A name: looked up in the background, the connection made once the address is known.
  if (!lookup_) {
    lookup_ = std::make_unique<Lookup>();
    lookup_->host = host_;
    lookup_->port = port_;
    lookup_->request.ar_name = lookup_->host.c_str();
    lookup_->request.ar_service = lookup_->port.c_str();
    lookup_->request.ar_request = &lookup_->hints;
    gaicb* one[1] = {&lookup_->request};
    if (const int started = getaddrinfo_a(GAI_NOWAIT, one, 1, nullptr); started != 0) {
      why = LookupFailure(started);
      lookup_.reset();
      return OwnedFd();
    }
  }
  if (lookup_->Pending()) return OwnedFd();  // still looking: no failure yet
  const int found = gai_error(&lookup_->request);
  OwnedFd s;
  if (found != 0 || !lookup_->request.ar_result)
    why = LookupFailure(found);
  else
    s = ConnectTo(lookup_->request.ar_result, inProgress, why);
  lookup_.reset();
  return s;
}

bool TcpDevice::Reopen() {
  if (fd_) return true;
  std::string why;
  if (!connecting_) {
    bool inProgress = false;
    OwnedFd s = StartConnecting(inProgress, why);
    if (!s) {
      if (!lookup_) OpenFailed(why);
      return false;
    }
    if (!inProgress) {
      fd_ = std::move(s);
      return true;
    }
    connecting_ = std::move(s);
  }
  // A device not waited for at first (the network feed) is never waited for: the connection's
  // progress is looked at again on the next call.
  const int r = ConnectResult(connecting_.Get(), waitFirst_ ? ReconnectWaitMs : 0, why);
  if (r == 1) fd_ = std::move(connecting_);
  if (r == -1) {
    OpenFailed(why);
    connecting_.Reset();
  }
  return bool(fd_);
}

long TcpDevice::WriteSome(const char* data, size_t size) {
  return ::send(fd_.Get(), data, size, MSG_NOSIGNAL);
}

std::string TcpDevice::Describe() const {
  return "tcp:" + host_ + ":" + port_ + (fd_ ? "" : " (not connected)");
}

std::vector<std::string> SerialDevicesPresent(const std::string& devDir, size_t most) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::vector<std::string> found;
  for (const auto& e : fs::directory_iterator(fs::path(devDir) / "serial" / "by-id", ec)) found.push_back(e.path().string());
  if (found.empty()) {
    for (const auto& e : fs::directory_iterator(fs::path(devDir), ec)) {
      const std::string name = e.path().filename().string();
      if (name.rfind("ttyUSB", 0) == 0 || name.rfind("ttyACM", 0) == 0) found.push_back(e.path().string());
    }
  }
  std::sort(found.begin(), found.end());
  if (found.size() > most) found.resize(most);
  return found;
}

bool PathPresent(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

std::vector<std::string> Backend::SerialDevices() { return SerialDevicesPresent(); }
bool Backend::DevicePresent(const std::string& path) { return PathPresent(path); }

}  // namespace kelm::platform
