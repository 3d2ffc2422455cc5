// The TCP client channel (see tcp_channel.h).
#include "serial/tcp_channel.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

namespace kelm::serial {

namespace {
constexpr size_t InputLimit = 16 << 20;  // bytes buffered before the socket is left unread
constexpr size_t OutputLimit = 1 << 20;  // unsent bytes before writes are refused
constexpr int DeviceIoError = 57, DeviceFault = 25;
}  // namespace

FdOwner& FdOwner::operator=(FdOwner&& o) noexcept {
  if (this != &o) Reset(o.Release());
  return *this;
}

int FdOwner::Release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

void FdOwner::Reset(int fd) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

TcpChannel::TcpChannel(std::string host, int port, double connectSeconds)
    : host_(std::move(host)), port_(port), connectSeconds_(connectSeconds) {
  Connect();
}

// Tries every address of the host in turn; true when one accepted the connection.
bool TcpChannel::Connect() {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  const std::string service = std::to_string(port_);
  if (port_ <= 0 || port_ > 65535 || getaddrinfo(host_.c_str(), service.c_str(), &hints, &list) != 0)
    return false;
  for (addrinfo* ai = list; ai && !fd_; ai = ai->ai_next) {
    FdOwner s(::socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol));
    if (!s) continue;
    int rc = ::connect(s.get(), ai->ai_addr, ai->ai_addrlen);
    if (rc != 0 && errno == EINPROGRESS) {
      pollfd p{s.get(), POLLOUT, 0};
      const int ms = int(std::lround(std::max(connectSeconds_, 0.0) * 1000));
      int err = 0;
      socklen_t len = sizeof err;
      rc = (::poll(&p, 1, ms) == 1 && getsockopt(s.get(), SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0)
               ? 0
               : -1;
    }
    if (rc != 0) continue;
    const int one = 1;
    setsockopt(s.get(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    fd_ = std::move(s);
  }
  freeaddrinfo(list);
  return bool(fd_);
}

// Closes a broken link; what was received stays readable, what was not sent is gone.
void TcpChannel::Drop() {
  fd_.Reset();
  out_.clear();
}

// Takes everything the socket holds into the input buffer; notes a closed or broken link.
void TcpChannel::Fill() {
  char buf[65536];
  while (fd_ && in_.size() < InputLimit) {
    const ssize_t n = ::recv(fd_.get(), buf, sizeof buf, MSG_DONTWAIT);
    if (n > 0) {
      in_.append(buf, size_t(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    Drop();
  }
}

// Sends what the socket takes of the output buffer; false when the link broke.
bool TcpChannel::Flush() {
  while (fd_ && !out_.empty()) {
    const ssize_t n = ::send(fd_.get(), out_.data(), out_.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      out_.erase(0, size_t(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    Drop();
  }
  return bool(fd_);
}

void TcpChannel::Drain() {
  Flush();
  Fill();
}

int TcpChannel::BytesWaiting() {
  Drain();
  return int(std::min(in_.size(), InputLimit));
}

std::string TcpChannel::ReadAll() {
  Drain();
  std::string out;
  out.swap(in_);
  return out;
}

std::string TcpChannel::Read(int max) {
  Drain();
  const size_t n = std::min(in_.size(), size_t(std::max(max, 0)));
  std::string out = in_.substr(0, n);
  in_.erase(0, n);
  return out;
}

int TcpChannel::Write(std::string_view bytes) {
  if (!fd_) return DeviceIoError;
  Flush();
  if (!fd_) return DeviceIoError;
  if (out_.size() + bytes.size() > OutputLimit) return DeviceFault;
  out_.append(bytes);
  return Flush() ? 0 : DeviceIoError;
}

bool TcpChannel::Reopen() {
  if (fd_) return true;
  return Connect();
}

std::string TcpChannel::Describe() const {
  return "tcp " + host_ + ":" + std::to_string(port_);
}

}  // namespace kelm::serial
