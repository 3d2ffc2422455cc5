// Serial channels: the byte streams to the TNC and to the aux device. A channel buffers what its
// device sent until the station reads it, so nothing is lost while a prompt holds the loop.
// Backends: serial device, pseudo-terminal, TCP, KISS adapter (serial/), and the scripted fake
// below for tests. Called by: the serial layer (serial/ports).
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace kelm::platform {

class Channel : public Waitable {
 public:
  ~Channel() override;
  // Bytes received and not yet read (drains the device into the buffer first).
  virtual int BytesWaiting() = 0;
  // Every byte waiting, removed from the buffer.
  virtual std::string ReadAll() = 0;
  // Up to `max` bytes, removed from the buffer.
  virtual std::string Read(int max) = 0;
  // Writes all of `bytes`; returns 0, or an error number (57 device I/O error, 25 device fault).
  virtual int Write(std::string_view bytes) = 0;
  // Modem lines where the device has them.
  virtual void SetDtr(bool) {}
  virtual void SetRts(bool) {}
  virtual bool Dsr() { return true; }
  // False once the device has gone (closed pseudo-terminal, unplugged adapter, dropped link).
  virtual bool Healthy() const { return true; }
  // Tries to open the device again after it went away; true when it is back.
  virtual bool Reopen() { return Healthy(); }
  // True while a network connection is being made (not yet usable, not yet failed).
  virtual bool Connecting() const { return false; }
  // Why the device is not there, in the operating system's words ("No such file or directory",
  // "Connection refused"); "" while it works.
  virtual std::string Fault() const { return ""; }
  // A short description for diagnostics ("/dev/ttyUSB0 9600").
  virtual std::string Describe() const = 0;
  // Why the last attempt to open the device found it but would not use it ("" when it was opened
  // or simply was not there): another program holds it, or it is somebody's terminal.
  virtual std::string Refusal() const { return ""; }
};

// The bytes a channel has received and not yet handed out, taken from the front.
class ReadBuffer {
 public:
  void Append(std::string_view bytes) { bytes_.append(bytes); }
  size_t Size() const { return bytes_.size() - head_; }
  bool Empty() const { return Size() == 0; }
  void Clear();
  // Every byte, removed.
  std::string TakeAll();
  // Up to `max` bytes (none for a negative `max`), removed.
  std::string Take(int max);

 private:
  std::string bytes_;  // the unread bytes start at head_
  size_t head_ = 0;
};

// A channel that keeps what its device sent in a ReadBuffer: Drain() moves the device's bytes into
// `received_`, and every read drains first, then takes from the buffer's front.
class BufferedChannel : public Channel {
 public:
  int BytesWaiting() override;
  std::string ReadAll() override;
  std::string Read(int max) override;

 protected:
  ReadBuffer received_;  // received and not yet read
};

// A scripted channel for tests: input bytes are delivered at given virtual times, writes are
// recorded with the time they were made, and faults can be injected by countdown.
class FakeChannel : public BufferedChannel {
 public:
  // Delivers `bytes` when the clock reaches `atEpoch` (seconds since the epoch, as EpochNow()).
  void Script(double atEpoch, std::string bytes);
  // Delivers `bytes` at once.
  void Inject(std::string bytes);
  // Fails the Nth write from now (1 = the next) with `errorNumber`; `sticky` keeps failing after.
  void FailWrite(int nth, int errorNumber, bool sticky = false);
  void SetDsr(bool on) { dsr_ = on; }
  void SetHealthy(bool on) { healthy_ = on; }
  // The other end goes away when the clock reaches `atEpoch` (what was scripted before still arrives).
  void HangUpAt(double atEpoch) { hangUpAt_ = atEpoch; }
  // The reason Fault() gives while the channel is not healthy.
  void SetFault(std::string why) { fault_ = std::move(why); }

  struct WriteRecord {
    double at;          // epoch seconds of the write
    std::string bytes;  // what was written
  };
  const std::vector<WriteRecord>& Writes() const { return writes_; }
  // Everything written, joined.
  std::string Written() const;
  void ClearWrites() { writes_.clear(); }
  bool dtr = false, rts = false;  // last modem-line settings

  int Write(std::string_view bytes) override;
  void SetDtr(bool on) override { dtr = on; }
  void SetRts(bool on) override { rts = on; }
  bool Dsr() override { return dsr_; }
  bool Healthy() const override;
  std::string Fault() const override { return Healthy() ? std::string() : fault_; }
  std::string Describe() const override { return "fake"; }
  double NextEventTime() const override;
  // Delivers what is due, as a device's driver buffers its input while the loop waits.
  void Drain() override { Deliver(); }

 private:
  void Deliver();
  struct Pending {
    double at;
    std::string bytes;
  };
  std::deque<Pending> script_;
  std::vector<WriteRecord> writes_;
  int failCountdown_ = 0, failError_ = 0;
  bool failSticky_ = false, dsr_ = true, healthy_ = true;
  double hangUpAt_ = 1e300;
  std::string fault_ = "Device gone";
};

}  // namespace kelm::platform
