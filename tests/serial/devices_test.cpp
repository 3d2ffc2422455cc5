// The device backends on real descriptors: a pseudo-terminal in raw mode both ways, its loss and
// the reopening, a TCP link that drops and reconnects without blocking, and the KISS names.
#include "serial/devices.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include "core/state.h"
#include "harness/harness.h"
#include "platform/error_numbers.h"
#include "platform/posix.h"
#include "serial/agw.h"
#include "serial/ports.h"
#include "serial/serial_fixture.h"

namespace kelm::serial {
namespace {

using platform::OwnedFd;

// Waits until `ch` has `n` bytes (or 2 s passed), as the station's idle wait would.
void WaitForBytes(platform::Channel& ch, int n) {
  for (int i = 0; i < 200 && ch.BytesWaiting() < n && ch.Healthy(); ++i) {
    pollfd p{ch.WaitFd(), POLLIN, 0};
    ::poll(&p, 1, 10);
  }
}

std::string ReadSome(int fd, size_t want) {
  std::string got;
  for (int i = 0; i < 200 && got.size() < want; ++i) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 10) <= 0) continue;
    char buf[256];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) got.append(buf, size_t(n));
  }
  return got;
}

struct PtyPair {
  OwnedFd master;
  std::string slavePath;
  PtyPair() {
    master = OwnedFd(posix_openpt(O_RDWR | O_NOCTTY));
    grantpt(master.Get());
    unlockpt(master.Get());
    char name[128] = "";
    ptsname_r(master.Get(), name, sizeof name);
    slavePath = name;
  }
};

TEST(TtyDevice, PseudoTerminalIsRawBothWaysAndItsLossIsNoticed) {
  PtyPair pty;
  ASSERT_TRUE(pty.master);
  TtyDevice dev(pty.slavePath, 1200);
  ASSERT_TRUE(dev.Healthy());
  EXPECT_EQ(dev.Fault(), "");
  EXPECT_TRUE(dev.IsPseudoTerminal());
  EXPECT_TRUE(dev.Dsr());  // no modem lines: DSR never reads low

  const std::string fromTnc("N0CALL>KELMT3:>a\r\nsecond\x03\x11\x13\0end\r", 32);
  ASSERT_EQ(::write(pty.master.Get(), fromTnc.data(), fromTnc.size()), ssize_t(fromTnc.size()));
  WaitForBytes(dev, int(fromTnc.size()));
  EXPECT_EQ(dev.ReadAll(), fromTnc);  // no CR translation, no flow control, NUL kept

  ASSERT_EQ(dev.Write("\x03MYCALL N0CALL\r"), 0);
  EXPECT_EQ(ReadSome(pty.master.Get(), 15), "\x03MYCALL N0CALL\r");  // no echo, no CR to LF

  pty.master.Reset();  // the TNC end goes away
  WaitForBytes(dev, 1);
  EXPECT_FALSE(dev.Healthy());
  EXPECT_EQ(dev.WaitFd(), -1);  // a dead device is never polled (it would wake the loop for ever)
  EXPECT_NE(dev.Fault(), "") << "the operator is told why";
  EXPECT_NE(dev.Write("x"), 0);
  EXPECT_FALSE(dev.Reopen());
}

// Everything the other end of `fd` can read now (until it has been quiet for 50 ms).
std::string ReadAvailable(int fd) {
  std::string got;
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) return got;
    char buf[4096];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) return got;
    got.append(buf, size_t(n));
  }
}

// A TNC that stops reading: a write into the full device gives up after its stall time with a
// timeout and the device stays in use, keeping what the TNC sent meanwhile; the TNC took the start
// of the bytes, in order. A TNC that is gone ends the next write with a device fault: the port is
// down, says why, and what it sent before is still read.
TEST(TtyDevice, APeerThatStopsReadingStallsAWriteAndOneThatIsGoneEndsIt) {
  PtyPair pty;
  ASSERT_TRUE(pty.master);
  TtyDevice dev(pty.slavePath, 9600);
  ASSERT_TRUE(dev.Healthy());
  const std::string heard = "N0CALL>KELMT3:>heard while the station writes\r";
  ASSERT_EQ(::write(pty.master.Get(), heard.data(), heard.size()), ssize_t(heard.size()));
  std::string frames;
  for (int i = 0; frames.size() < (1u << 20); ++i)
    frames += "N0CALL>KELMT3:>frame " + std::to_string(i) + "\r";

  EXPECT_EQ(dev.Write(frames), platform::ErrDeviceTimeout) << "no progress: a timeout, not a hang";
  EXPECT_TRUE(dev.Healthy()) << "a TNC that is slow is not one that is gone";
  EXPECT_EQ(dev.ReadAll(), heard) << "what the TNC sent during the stall is kept";
  const std::string took = ReadAvailable(pty.master.Get());
  ASSERT_FALSE(took.empty());
  EXPECT_LT(took.size(), frames.size());
  EXPECT_EQ(took, frames.substr(0, took.size())) << "the TNC got the start of the bytes, in order";
  ASSERT_EQ(dev.Write("conv\r"), 0) << "reading again, the TNC takes the next write";
  EXPECT_EQ(ReadAvailable(pty.master.Get()), "conv\r");

  ASSERT_EQ(::write(pty.master.Get(), heard.data(), heard.size()), ssize_t(heard.size()));
  WaitForBytes(dev, int(heard.size()));
  pty.master.Reset();  // the TNC end goes away
  EXPECT_EQ(dev.Write(frames), platform::ErrDeviceFault);
  EXPECT_FALSE(dev.Healthy());
  EXPECT_NE(dev.Fault(), "");
  EXPECT_EQ(dev.ReadAll(), heard) << "what came before the loss is still read";
}

// The same TNC as the station's port: a stalled transmission is a device fault on the top line
// while the port stays in use and the lines the TNC sent meanwhile are decoded; a TNC gone shows
// "TNC down" at the end of the operating status line.
TEST(TtyDevice, TheStationShowsAStalledOrLostTncAndKeepsItsLines) {
  testing::Station st;
  st.Start();
  G.set.TncPortOn = true;
  PtyPair pty;
  ASSERT_TRUE(pty.master);
  UseTncChannel(std::make_unique<TtyDevice>(pty.slavePath, 9600));
  testing::HandedOn handed;
  const std::string heard = "N0CALL>KELMT3:>heard while the station writes\r";
  ASSERT_EQ(::write(pty.master.Get(), heard.data(), heard.size()), ssize_t(heard.size()));
  TncWrite(std::string(1 << 20, 'F'));
  EXPECT_EQ(st.Read(1, 61, 14), "*DEVICE FAULT*");
  EXPECT_EQ(PortStateText(), "TNC OK");
  st.RunFor(1);
  EXPECT_EQ(handed.lines(), std::vector<std::string>{"N0CALL>KELMT3:>heard while the station writes"});

  pty.master.Reset();
  TncWrite("conv\r");
  st.RunFor(1);
  EXPECT_EQ(PortStateText(), "TNC down");
  EXPECT_EQ(st.Read(24, 72, 9), "|TNC down") << st.Dump();
}

TEST(TtyDevice, ReopensThePathWhenTheDeviceIsBack) {
  char dirTmpl[] = "/tmp/kelm-dev-XXXXXX";
  ASSERT_NE(mkdtemp(dirTmpl), nullptr);
  const std::string link = std::string(dirTmpl) + "/tnc";
  auto pty = std::make_unique<PtyPair>();
  ASSERT_EQ(::symlink(pty->slavePath.c_str(), link.c_str()), 0);
  TtyDevice dev(link, 9600);
  ASSERT_TRUE(dev.Healthy());
  pty.reset();
  WaitForBytes(dev, 1);
  EXPECT_FALSE(dev.Healthy());

  pty = std::make_unique<PtyPair>();  // plugged in again, the link follows it
  ::unlink(link.c_str());
  ASSERT_EQ(::symlink(pty->slavePath.c_str(), link.c_str()), 0);
  EXPECT_TRUE(dev.Reopen());
  ASSERT_EQ(::write(pty->master.Get(), "back\r", 5), 5);
  WaitForBytes(dev, 5);
  EXPECT_EQ(dev.ReadAll(), "back\r");
  ::unlink(link.c_str());
  ::rmdir(dirTmpl);
}

// While the TNC's side of a pseudo-terminal is gone, its number is not given to the next program
// that asks for one: a name still leading there can never reach somebody else's terminal.
TEST(TtyDevice, AHungUpPseudoTerminalKeepsItsNumberFromOtherPrograms) {
  auto pty = std::make_unique<PtyPair>();
  const std::string number = pty->slavePath;
  TtyDevice dev(number, 9600);
  ASSERT_TRUE(dev.Healthy());
  pty.reset();  // the TNC process dies
  WaitForBytes(dev, 1);
  ASSERT_FALSE(dev.Healthy());
  EXPECT_EQ(dev.WaitFd(), -1);
  std::vector<std::unique_ptr<PtyPair>> others;  // the next programs to open pseudo-terminals
  for (int i = 0; i < 16; ++i) {
    others.push_back(std::make_unique<PtyPair>());
    EXPECT_NE(others.back()->slavePath, number);
  }
  EXPECT_FALSE(dev.Reopen());
  EXPECT_EQ(dev.Refusal(), "");
}

// A child in a session of its own with `slave` as its controlling terminal, as a shell in a terminal
// window has; killed by the destructor.
struct SessionOn {
  pid_t pid = -1;
  explicit SessionOn(const std::string& slave) {
    int ready[2];
    if (::pipe(ready) != 0) return;
    pid = ::fork();
    if (pid == 0) {
      ::setsid();
      const int fd = ::open(slave.c_str(), O_RDWR);  // the first terminal a session leader opens
      (void)!::write(ready[1], fd >= 0 ? "y" : "n", 1);
      for (;;) ::pause();
    }
    ::close(ready[1]);
    char c = 0;
    (void)!::read(ready[0], &c, 1);
    ::close(ready[0]);
  }
  ~SessionOn() {
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
};

// A device that is somebody's terminal or that another program holds is not opened, with the
// reason; the same name is used once the cause has gone.
TEST(TtyDevice, SomebodysTerminalOrALockedDeviceIsNotUsed) {
  struct Case {
    const char* name;
    const char* refusal;  // the reason
  };
  for (const Case c : {Case{"terminal", "a terminal in use, not a TNC"}, Case{"locked", "in use by another program"}}) {
    SCOPED_TRACE(c.name);
    PtyPair pty;
    auto session = std::string(c.name) == "terminal" ? std::make_unique<SessionOn>(pty.slavePath) : nullptr;
    OwnedFd holder;
    if (!session) {
      holder = OwnedFd(::open(pty.slavePath.c_str(), O_RDWR | O_NOCTTY));
      ASSERT_EQ(flock(holder.Get(), LOCK_EX | LOCK_NB), 0);
    }
    TtyDevice dev(pty.slavePath, 9600);
    EXPECT_FALSE(dev.Healthy());
    EXPECT_EQ(dev.Refusal(), c.refusal);
    EXPECT_EQ(dev.Fault(), c.refusal);
    EXPECT_NE(dev.Write("MYCALL N0CALL\r"), 0);
    pollfd p{pty.master.Get(), POLLIN, 0};
    EXPECT_EQ(::poll(&p, 1, 200), 0) << "nothing reaches the device";

    session.reset();
    holder.Reset();
    EXPECT_TRUE(dev.Reopen());
    EXPECT_EQ(dev.Refusal(), "");
    TtyDevice second(pty.slavePath, 9600);  // a second station on the same device
    EXPECT_FALSE(second.Healthy());
    EXPECT_EQ(second.Refusal(), "in use by another program");
  }
}

TEST(TtyDevice, MissingDeviceGivesAnUnhealthyChannel) {
  auto ch = OpenDevice("/nonexistent/ttyUSB9", "4800", {});
  ASSERT_NE(ch, nullptr);
  EXPECT_FALSE(ch->Healthy());
  EXPECT_EQ(ch->Fault(), "No such file or directory");
  EXPECT_FALSE(ch->Reopen());
  EXPECT_EQ(ch->Fault(), "No such file or directory");
  EXPECT_EQ(ch->BytesWaiting(), 0);
  EXPECT_EQ(OpenDevice("NONE", "9600", {}), nullptr);
  // A KISS port gives its transport's reason.
  auto kiss = OpenDevice("kiss:/nonexistent/ttyUSB9", "9600", {});
  ASSERT_NE(kiss, nullptr);
  EXPECT_EQ(kiss->Fault(), "No such file or directory");
}

struct Listener {
  OwnedFd fd;
  int port = 0;
  Listener() {
    fd = OwnedFd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd.Get(), reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd.Get(), 4);
    socklen_t len = sizeof a;
    getsockname(fd.Get(), reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
  }
  OwnedFd Accept() {
    pollfd p{fd.Get(), POLLIN, 0};
    if (::poll(&p, 1, 2000) <= 0) return OwnedFd();
    return OwnedFd(::accept(fd.Get(), nullptr, nullptr));
  }
};

TEST(TcpDevice, LinkBothWaysDropAndReconnectWithoutWaiting) {
  Listener l;
  auto ch = OpenDevice("tcp:127.0.0.1:" + std::to_string(l.port), "9600", {});
  ASSERT_NE(ch, nullptr);
  OwnedFd peer = l.Accept();
  ASSERT_TRUE(peer);
  ASSERT_TRUE(ch->Healthy());
  ASSERT_EQ(::write(peer.Get(), "cmd:", 4), 4);
  WaitForBytes(*ch, 4);
  EXPECT_EQ(ch->ReadAll(), "cmd:");
  ASSERT_EQ(ch->Write("conv\r"), 0);
  EXPECT_EQ(ReadSome(peer.Get(), 5), "conv\r");

  peer.Reset();  // the link drops
  WaitForBytes(*ch, 1);
  EXPECT_FALSE(ch->Healthy());
  EXPECT_EQ(ch->Fault(), "Closed at the other end");
  EXPECT_EQ(ch->Write("lost\r"), 25);

  // Reopen starts the connection and returns at once; a later call finds it made.
  bool back = ch->Reopen();
  OwnedFd again = l.Accept();
  ASSERT_TRUE(again);
  for (int i = 0; i < 100 && !back; ++i) {
    ::usleep(10000);
    back = ch->Reopen();
  }
  EXPECT_TRUE(back);
  ASSERT_EQ(ch->Write("again\r"), 0);
  EXPECT_EQ(ReadSome(again.Get(), 6), "again\r");
}

TEST(TcpDevice, RefusedConnectionIsUnhealthyAndReopenDoesNotBlock) {
  int port;
  {
    Listener l;  // a port that was just free
    port = l.port;
  }
  auto ch = OpenDevice("tcp:127.0.0.1:" + std::to_string(port), "9600", {});
  ASSERT_NE(ch, nullptr);
  EXPECT_FALSE(ch->Healthy());
  EXPECT_EQ(ch->Fault(), "Connection refused");
  const double start = platform::SteadyNow();
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(ch->Reopen());
  EXPECT_LT(platform::SteadyNow() - start, 0.5);
  EXPECT_EQ(ch->Fault(), "Connection refused");
  EXPECT_NE(OpenDevice("tcp:no-such-host.invalid:8001", "9600", {})->Fault(), "");
}

// A connection not waited for (the network feed's) never waits: a host name is looked up in the
// background, and every call to carry the connection on returns at once until it is known (here:
// that there is no such host).
TEST(TcpDevice, ANameIsLookedUpInTheBackgroundWithoutWaiting) {
  TcpDevice feed("no-such-host.invalid", "14580", false);
  EXPECT_TRUE(feed.Connecting());
  double longest = 0;
  const double start = platform::SteadyNow();
  while (feed.Connecting() && platform::SteadyNow() - start < 60) {
    const double before = platform::SteadyNow();
    EXPECT_FALSE(feed.Reopen());
    longest = std::max(longest, platform::SteadyNow() - before);
    ::usleep(5000);
  }
  EXPECT_FALSE(feed.Connecting()) << "the lookup ended";
  EXPECT_FALSE(feed.Healthy());
  EXPECT_NE(feed.Fault(), "");
  EXPECT_LT(longest, 0.01) << "no call waited for the name server";
}

TEST(OpenDevice, KissNamesPutTheAdapterOnTheTransport) {
  Listener l;
  auto ch = OpenDevice("kiss-tcp:127.0.0.1:" + std::to_string(l.port), "9600", {}, "n0call");
  ASSERT_NE(ch, nullptr);
  EXPECT_EQ(ch->Describe().rfind("KISS ", 0), 0u) << ch->Describe();
  OwnedFd peer = l.Accept();
  EXPECT_TRUE(peer);
  auto serial = OpenDevice("kiss:/nonexistent/ttyUSB3", "9600", {});
  ASSERT_NE(serial, nullptr);
  EXPECT_EQ(serial->Describe().rfind("KISS ", 0), 0u);
  EXPECT_FALSE(serial->Healthy());
}

TEST(OpenDevice, AgwNameAsksTheServerAndRegistersTheCallWithoutItsPadding) {
  Listener l;
  auto ch = OpenDevice("agw:127.0.0.1:" + std::to_string(l.port), "9600", {}, "n0call-9 ", {30, -1, -1});
  ASSERT_NE(ch, nullptr);
  OwnedFd peer = l.Accept();
  ASSERT_TRUE(peer);
  ch->BytesWaiting();
  AgwReader reader;
  std::vector<AgwMessage> sent;
  ASSERT_TRUE(reader.Feed(ReadSome(peer.Get(), 4 * AgwHeaderSize), sent));
  ASSERT_EQ(sent.size(), 4u);  // no KISS timing: the software TNC keeps its own
  EXPECT_EQ(sent[0].header.kind, 'R');
  EXPECT_EQ(sent[1].header.kind, 'X');
  EXPECT_EQ(sent[1].header.callFrom, "N0CALL-9");
  EXPECT_EQ(sent[2].header.kind, 'k');
  EXPECT_EQ(sent[3].header.kind, 'G');
}

TEST(OpenDevice, KissTimingIsSentWhenThePortOpensAndUnsetValuesAreNot) {
  Listener l;
  auto ch = OpenDevice("kiss-tcp:127.0.0.1:" + std::to_string(l.port), "9600", {}, "n0call", {30, -1, 300});
  ASSERT_NE(ch, nullptr);
  OwnedFd peer = l.Accept();
  ASSERT_TRUE(peer);
  ch->BytesWaiting();  // the adapter sends its settings once the link is up
  // TXDELAY 30 and SLOTTIME (capped at 255), no PERSIST, on both KISS ports.
  EXPECT_EQ(ReadSome(peer.Get(), 16),
            std::string("\xC0\x01\x1E\xC0\xC0\x03\xFF\xC0\xC0\x11\x1E\xC0\xC0\x13\xFF\xC0", 16));
}

}  // namespace
}  // namespace kelm::serial
