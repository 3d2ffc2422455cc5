// Small POSIX services shared by the real backends: a move-only descriptor owner, the real and the
// steady clock, sleeping and waiting in poll(), running a shell command, finding a program on PATH.
// Called by: the terminal and headless backends and the speaker.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace kelm::platform {

// Owns one file descriptor and closes it.
class OwnedFd {
 public:
  OwnedFd() = default;
  explicit OwnedFd(int fd) : fd_(fd) {}
  OwnedFd(OwnedFd&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
  OwnedFd& operator=(OwnedFd&& o) noexcept {
    if (this != &o) Reset(std::exchange(o.fd_, -1));
    return *this;
  }
  OwnedFd(const OwnedFd&) = delete;
  OwnedFd& operator=(const OwnedFd&) = delete;
  ~OwnedFd() { Reset(); }
  int Get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  // Closes the descriptor held and takes `fd` instead.
  void Reset(int fd = -1);
  int Release() { return std::exchange(fd_, -1); }

 private:
  int fd_ = -1;
};

// A file that would grow past the size limit set for the station (ulimit -f) then fails to write
// with its error (the save says so and the old file stays) instead of ending the station with
// SIGXFSZ, which left the terminal broken and half a temporary file behind.
void IgnoreFileSizeSignal();

// Seconds since the Unix epoch, UTC, from the system clock.
double RealEpochNow();
// This process's id.
unsigned long long ProcessId();
// Local time minus UTC, in seconds, at `epoch`.
int RealLocalOffset(double epoch);
// Seconds on a clock that never jumps (for delays and timeouts).
double SteadyNow();
// Sleeps `seconds`, whatever signals arrive meanwhile.
void SleepSeconds(double seconds);
// Milliseconds for poll() that never wake before `seconds` have passed.
int PollMillis(double seconds);

// Blocks until `fd` (when not negative) or a registered Waitable's descriptor has input, a signal
// arrives, or `seconds` pass. A descriptor that reports only a hang-up or an error is left out for
// the rest of the wait, so a dead device cannot make the station spin. Returns true when `fd` is
// readable.
bool WaitForInput(int fd, double seconds);

// Runs `command` through /bin/sh, or the operator's $SHELL when `command` is empty, and waits for
// it; Ctrl-C and Ctrl-\ reach the command, not the station. Returns its exit status, -1 when it
// could not run.
int RunCommand(const std::string& command);

// The full path of `program` found on PATH, "" when it is not there.
std::string FindOnPath(std::string_view program);

}  // namespace kelm::platform
