// The device backends behind the serial channels: a serial device or pseudo-terminal opened by
// path (termios, 8N1, no flow control, the modem lines through their ioctls) and a TCP connection
// to a TNC on the network; "kiss:" and "kiss-tcp:" names put the KISS adapter on top of one. Each
// reads non-blockingly into its own buffer whenever the loop waits (the opener registers it), so a
// prompt that holds the loop never lets a kernel buffer overflow, and each notices when its device
// goes away and can open it again. Entry points: OpenDevice (by port name), DevicePath, LineSpeed.
// Called by: the serial ports (serial/ports), tools and tests.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "platform/channel.h"
#include "platform/posix.h"

namespace kelm::serial {

// Most bytes a device buffers for the station; more is dropped and reported as an overflow.
constexpr size_t MaxBufferedBytes = 4u << 20;

// A channel on a file descriptor: the buffer, the non-blocking reads, the writes, the loss of the
// device and its reopening. Subclasses open and configure the descriptor.
class ByteDevice : public platform::Channel {
 public:
  int BytesWaiting() override;
  std::string ReadAll() override;
  std::string Read(int max) override;
  int Write(std::string_view bytes) override;
  bool Healthy() const override { return bool(fd_); }
  bool Reopen() override;
  int WaitFd() const override { return fd_.Get(); }
  void Drain() override;
  // True once since bytes were dropped because the buffer was full.
  bool TakeOverflow();

 protected:
  // Opens and configures the device; an empty descriptor when it is not there.
  virtual platform::OwnedFd OpenFd() = 0;
  // Writes some bytes (as write(2)).
  virtual long WriteSome(const char* data, size_t size);
  // The device went away: closes it, keeps what was already buffered.
  void Lost();
  // Opens now (constructors of subclasses call this).
  void OpenNow() { fd_ = OpenFd(); }
  platform::OwnedFd fd_;

 private:
  std::string buffer_;  // bytes received; the unread ones start at head_
  size_t head_ = 0;
  bool overflow_ = false;
};

// A serial device or a pseudo-terminal, by path, at `baud` bits per second (8N1, raw, no flow
// control, modem status ignored for reading). A pseudo-terminal has no modem lines: DSR reads as
// high and DTR/RTS do nothing.
class TtyDevice : public ByteDevice {
 public:
  TtyDevice(std::string path, int baud);
  void SetDtr(bool on) override;
  void SetRts(bool on) override;
  bool Dsr() override;
  std::string Describe() const override;
  bool IsPseudoTerminal() const { return pty_; }

 protected:
  platform::OwnedFd OpenFd() override;

 private:
  void SetModemLine(int fd, int bit, bool on);
  std::string path_;
  int baud_;
  bool pty_ = false;
  int dtr_ = -1, rts_ = -1;  // last setting asked for (-1 never set), restored after a reopen
};

// A TCP connection to `host`:`port`. The first connection is waited for (a few seconds); after the
// link drops, Reopen() starts a new connection without waiting and reports it once it is made.
class TcpDevice : public ByteDevice {
 public:
  TcpDevice(std::string host, std::string port);
  bool Reopen() override;
  std::string Describe() const override;

 protected:
  platform::OwnedFd OpenFd() override;
  long WriteSome(const char* data, size_t size) override;

 private:
  std::string host_, port_;
  platform::OwnedFd connecting_;  // a connection under way, not yet usable
};

// The line speed of a speed text ("9600"): one of 300 to 115200 bits per second, 9600 for a text
// that names no supported speed.
int LineSpeed(std::string_view baudText);

// The device path of a port name: "COM1:" to "COM4:" through `comDevices`, "" for "NONE" (or an
// empty name); any other name as it is (a device path, "tcp:HOST:PORT", "kiss:DEVICE",
// "kiss-tcp:HOST:PORT").
std::string DevicePath(std::string_view portName, const std::array<std::string, 4>& comDevices);

// Opens the device of a port name at a speed text; `myCall` is what a KISS adapter calls itself
// until the station sets MYCALL. A device that is not there yet still gives a channel, unhealthy,
// that Reopen() brings up later; nullptr only for "NONE" (and a KISS name without its parts).
// `kissTiming` holds TXDELAY, PERSIST and SLOTTIME for a KISS port (-1: not sent).
std::unique_ptr<platform::Channel> OpenDevice(std::string_view portName, std::string_view baudText,
                                              const std::array<std::string, 4>& comDevices,
                                              std::string_view myCall = "",
                                              std::array<int, 3> kissTiming = {-1, -1, -1});

}  // namespace kelm::serial
