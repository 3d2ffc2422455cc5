// The operating system's byte devices behind the serial channels: a serial device or
// pseudo-terminal opened by path (termios, 8N1, no flow control, the modem lines through their
// ioctls) and a TCP connection to a TNC on the network. Each reads non-blockingly into its own
// buffer whenever the loop waits (the opener registers it), so a prompt that holds the loop never
// lets a kernel buffer overflow, and each notices when its device goes away and can open it again.
// Called by: the serial layer (serial/devices picks one by port name), tools and tests.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/channel.h"
#include "platform/posix.h"

namespace kelm::platform {

// Most bytes a device buffers for the station; more is dropped and reported as an overflow.
constexpr size_t MaxBufferedBytes = 4u << 20;

// A channel on a file descriptor: the buffer, the non-blocking reads, the writes, the loss of the
// device and its reopening. Subclasses open and configure the descriptor.
class ByteDevice : public BufferedChannel {
 public:
  int Write(std::string_view bytes) override;
  bool Healthy() const override { return bool(fd_); }
  bool Reopen() override;
  std::string Fault() const override { return fd_ ? std::string() : fault_; }
  int WaitFd() const override { return fd_.Get(); }
  void Drain() override;
  // True once since bytes were dropped because the buffer was full.
  bool TakeOverflow();

 protected:
  // Opens and configures the device; an empty descriptor when it is not there.
  virtual OwnedFd OpenFd() = 0;
  // Writes some bytes (as write(2)).
  virtual long WriteSome(const char* data, size_t size);
  // The device went away (`err` the error number that told, 0 a hang-up): closes it, keeps what
  // was already buffered.
  virtual void Lost(int err);
  // Keeps the reason of a loss for Fault() (Lost does this itself).
  void NoteLoss(int err);
  // Keeps the reason an open failed for Fault().
  void OpenFailed(std::string why) { fault_ = std::move(why); }
  // Opens now (constructors of subclasses call this).
  void OpenNow() { fd_ = OpenFd(); }
  OwnedFd fd_;

 private:
  bool overflow_ = false;
  std::string fault_ = "not opened";  // why the device is not there
};

// A serial device or a pseudo-terminal, by path, at `baud` bits per second (8N1, raw, no flow
// control, modem status ignored for reading). A pseudo-terminal has no modem lines: DSR reads as
// high and DTR/RTS do nothing.
// The device is held exclusively: an advisory lock on it (as serial programs take) and, on a real
// serial line, the kernel's exclusive mode. A device another program has locked, and a
// pseudo-terminal that is some session's controlling terminal (an operator's terminal window, never
// a TNC), are not used; Refusal() says why. A pseudo-terminal whose other side went away stays open
// (unread) until the device is back: its number cannot be handed to the next program that asks for
// a pseudo-terminal, so a link still naming it never leads into somebody else's terminal.
class TtyDevice : public ByteDevice {
 public:
  TtyDevice(std::string path, int baud);
  ~TtyDevice() override;
  std::string Refusal() const override { return fd_ || !refused_ ? std::string() : Fault(); }
  void SetDtr(bool on) override;
  void SetRts(bool on) override;
  bool Dsr() override;
  std::string Describe() const override;
  bool IsPseudoTerminal() const { return pty_; }

 protected:
  OwnedFd OpenFd() override;
  void Lost(int err) override;

 private:
  void SetModemLine(int fd, int bit, bool on);
  std::string path_;
  int baud_;
  bool pty_ = false;
  bool refused_ = false;  // the last open found the device but would not use it (Fault() says why)
  OwnedFd dead_;         // the pseudo-terminal that hung up, held until the device is back
  int dtr_ = -1, rts_ = -1;  // last setting asked for (-1 never set), restored after a reopen
};

// A TCP connection to `host`:`port`. The first connection is waited for (a few seconds) unless
// `waitFirst` is false; after the link drops, and for a connection not waited for, Reopen() starts
// a new connection without waiting and reports it once it is made: a host name is looked up in the
// background meanwhile, and a connection not waited for at first is never waited for at all.
// Connecting() tells a lookup or a connection under way from one that failed (refused,
// unreachable, no such host).
class TcpDevice : public ByteDevice {
 public:
  TcpDevice(std::string host, std::string port, bool waitFirst = true);
  ~TcpDevice() override;
  bool Reopen() override;
  bool Connecting() const override { return bool(connecting_) || bool(lookup_); }
  std::string Describe() const override;
  struct Lookup;

 protected:
  OwnedFd OpenFd() override;
  long WriteSome(const char* data, size_t size) override;

 private:
  // A socket connecting to the host: at once for an address, after the background lookup for a
  // name (nothing while it runs, and `why` empty).
  OwnedFd StartConnecting(bool& inProgress, std::string& why);
  void DropLookup();
  std::string host_, port_;
  bool waitFirst_;
  OwnedFd connecting_;  // a connection under way, not yet usable
  std::unique_ptr<Lookup> lookup_;  // a name lookup under way
};

// The serial devices plugged in, by their stable names: the links in `devDir`/serial/by-id (which
// keep their names whatever order the devices came in), else the `devDir`/ttyUSB* and ttyACM*
// devices; sorted, at most `most`.
std::vector<std::string> SerialDevicesPresent(const std::string& devDir = "/dev", size_t most = 8);
// True when something exists at `path` (a device, a link to one, a file).
bool PathPresent(const std::string& path);

}  // namespace kelm::platform
