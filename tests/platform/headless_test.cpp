// The headless real backend: the real clock and local offset, Idle blocking in poll() until a
// registered channel has input or the time is up (and not spinning on a hung-up descriptor), the
// shell's exit status.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>

#include "platform/headless_backend.h"
#include "platform/posix.h"

using namespace kelm::platform;

namespace {

// A registered descriptor, as a serial channel is.
class PipeWaitable : public Waitable {
 public:
  explicit PipeWaitable(int fd) : fd_(fd) { RegisterWaitable(this); }
  int WaitFd() const override { return fd_; }

 private:
  int fd_;
};

struct Pipe {
  Pipe() {
    int fds[2];
    if (::pipe(fds) == 0) {
      read.Reset(fds[0]);
      write.Reset(fds[1]);
    }
  }
  OwnedFd read, write;
};

TEST(HeadlessBackend, IdleWakesForChannelInput) {
  HeadlessBackend b;
  Pipe p;
  PipeWaitable w(p.read.Get());
  std::thread sender([&] {
    SleepSeconds(0.05);
    (void)!::write(p.write.Get(), "x", 1);
  });
  const double start = SteadyNow();
  b.Idle(5);
  const double waited = SteadyNow() - start;
  sender.join();
  EXPECT_GE(waited, 0.04);
  EXPECT_LT(waited, 1.0);
  // With the byte still unread, Idle returns at once.
  const double again = SteadyNow();
  b.Idle(5);
  EXPECT_LT(SteadyNow() - again, 0.5);
}

TEST(HeadlessBackend, IdleWaitsTheTimeWhenNothingComes) {
  HeadlessBackend b;
  Pipe quiet, dead;
  dead.write.Reset();  // the device went away: its descriptor reports a hang-up forever
  PipeWaitable q(quiet.read.Get()), d(dead.read.Get());
  const double start = SteadyNow();
  b.Idle(0.15);
  const double waited = SteadyNow() - start;
  EXPECT_GE(waited, 0.14);
  EXPECT_LT(waited, 1.0);
  EXPECT_EQ(b.ReadKeyNoWait(), "");
}

TEST(HeadlessBackend, RealClockAndLocalOffset) {
  HeadlessBackend b;
  EXPECT_NEAR(b.EpochNow(), double(std::time(nullptr)), 2.0);
  const char* tz = std::getenv("TZ");
  const std::string savedTz = tz ? tz : "";
  ::setenv("TZ", "EST5EDT,M3.2.0,M11.1.0", 1);
  ::tzset();
  EXPECT_EQ(b.LocalOffsetSeconds(1798761600.0), -5 * 3600);  // 2027-01-01, standard time
  EXPECT_EQ(b.LocalOffsetSeconds(1814400000.0), -4 * 3600);  // 2027-07-01, summer time
  if (tz)
    ::setenv("TZ", savedTz.c_str(), 1);
  else
    ::unsetenv("TZ");
  ::tzset();
}

TEST(HeadlessBackend, ShellReturnsTheCommandsStatus) {
  HeadlessBackend b;
  EXPECT_EQ(b.RunShell("exit 4"), 4);
  EXPECT_EQ(b.RunShell("true"), 0);
}

}  // namespace
