// A TCP client channel: a byte stream to HOST:PORT over a non-blocking socket. Received bytes are
// kept in the channel's buffer until read, also across a lost link; writes the socket cannot take
// at once wait in an output buffer and go out on the next call. Reopen() connects again. Entry
// points: TcpChannel, FdOwner. Called by: the serial layer for network port names, the kisshub
// tool and its tests.
#pragma once

#include <string>
#include <string_view>

#include "platform/channel.h"

namespace kelm::serial {

// Owns one file descriptor and closes it.
class FdOwner {
 public:
  FdOwner() = default;
  explicit FdOwner(int fd) : fd_(fd) {}
  FdOwner(FdOwner&& o) noexcept : fd_(o.Release()) {}
  FdOwner& operator=(FdOwner&& o) noexcept;
  FdOwner(const FdOwner&) = delete;
  FdOwner& operator=(const FdOwner&) = delete;
  ~FdOwner() { Reset(); }
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  int Release();
  void Reset(int fd = -1);

 private:
  int fd_ = -1;
};

class TcpChannel : public platform::Channel {
 public:
  // Connects at once (waiting up to `connectSeconds`); Healthy() tells whether it worked.
  TcpChannel(std::string host, int port, double connectSeconds = 2.0);

  int BytesWaiting() override;
  std::string ReadAll() override;
  std::string Read(int max) override;
  // Queues `bytes` and sends what the socket takes; 57 when not connected, 25 when the peer has
  // stopped reading and the output buffer is full.
  int Write(std::string_view bytes) override;
  bool Healthy() const override { return bool(fd_); }
  bool Reopen() override;
  std::string Describe() const override;
  int WaitFd() const override { return fd_.get(); }
  void Drain() override;
  // Bytes written and not yet taken by the socket.
  size_t Unsent() const { return out_.size(); }

 private:
  bool Connect();
  void Fill();
  bool Flush();
  void Drop();

  std::string host_;
  int port_;
  double connectSeconds_;
  FdOwner fd_;
  std::string in_, out_;
};

}  // namespace kelm::serial
