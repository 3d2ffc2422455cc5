// The TNC link against tncsim on a real pseudo-terminal, on the real clock: start-up and one
// transmission reach the simulated TNC as one frame, folded and prefixed lines come out clean one
// per call, a burst during a held loop arrives whole and in order, a silent TNC is reported, and a
// connection that drops is reported once and reopened when it comes back.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

#include "core/state.h"
#include "files/config.h"
#include "harness/harness.h"
#include "platform/headless_backend.h"
#include "platform/posix.h"
#include "platform/screen.h"
#include "serial/devices.h"
#include "serial/serial_fixture.h"
#include "serial/serial_state.h"
#include "serial/tnc_control.h"
#include "station/mainloop.h"

namespace kelm {
namespace {

namespace fs = std::filesystem;

// A fresh station on the real clock (no keyboard), in the harness's temporary directory.
struct RealStation {
  testing::Station st;
  std::unique_ptr<platform::Backend> virtualBackend;
  RealStation() {
    virtualBackend = platform::InstallPlatform(std::make_unique<platform::HeadlessBackend>());
    OwnStationLine() = "N0CALL-9";
  }
  ~RealStation() {
    ClosePorts();
    platform::InstallPlatform(std::move(virtualBackend));
  }
  std::string Path(const std::string& name) const { return st.Dir() + "/" + name; }
  void WriteTraffic(const std::vector<std::string>& lines) const {
    std::ofstream out(Path("traffic.txt"), std::ios::binary);
    out << "# test traffic\n";
    for (const auto& l : lines) out << l << "\r\n";
  }
  // The TNC port opened by name as the settings say, with the TNC initialised.
  void OpenTnc(const std::string& portName) {
    G.set.TncPortOn = true;
    G.set.TncPortName = portName;
    OpenPorts();
    FlushTncInput();
  }
  // Main-loop-like receiving for up to `seconds` or until `count` lines were handed on.
  void Receive(const testing::HandedOn& got, size_t count, double seconds) {
    const double end = platform::SteadyNow() + seconds;
    while (got.lines().size() < count && platform::SteadyNow() < end) {
      if (TncBytesWaiting() > 5 || TncSecondsToNextLine() == 0)
        ReceiveFromTnc();
      else
        platform::Idle(0.2);
    }
  }
};

// A port notice as the question line takes it: the whole text when it fits the line's 79 columns,
// else its shorter form.
std::string Fitting(const std::string& whole, const std::string& shorter) {
  return whole.size() <= 79 ? whole : shorter;
}

std::vector<std::string> FileLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

std::vector<std::string> SampleTraffic(int n) {
  std::vector<std::string> lines;
  for (int i = 1; i <= n; ++i)
    lines.push_back("KD0X" + std::string(1, char('A' + i % 26)) + "-" + std::to_string(i % 16) +
                    ">KELMT3,KD0RLY*,WIDE2-1:!3944.35N/10459.42W-test line " + std::to_string(i) +
                    " with a comment long enough to be folded by the TNC");
  return lines;
}

TEST(Tncsim, StartUpThenOneTransmissionIsOneFrame) {
  RealStation rs;
  testing::TncSimProcess sim({"--link", rs.Path("tnc"), "--log", rs.Path("frames.log"), "--quiet"});
  ASSERT_FALSE(sim.PortName().empty());
  rs.OpenTnc(rs.Path("tnc"));
  ASSERT_TRUE(TncChannel() && TncChannel()->Healthy());
  TransmitPacket(1, ">Testing the link  ");
  for (int i = 0; i < 100 && FileLines(rs.Path("frames.log")).empty(); ++i) platform::Idle(0.05);
  EXPECT_EQ(FileLines(rs.Path("frames.log")), std::vector<std::string>{"N0CALL-9>KELMT3,WIDE1-1,WIDE2-1:>Testing the link"});
  platform::Idle(0.3);
  EXPECT_EQ(TncReadAll(), "") << "the init file turned the echo off";
  EXPECT_EQ(G.diag.ErrorCount, 0);
}

// What tncsim's command log holds: the time and the text of each command line, "^C" for Ctrl-C.
std::vector<std::pair<double, std::string>> CommandLog(const std::string& path) {
  std::vector<std::pair<double, std::string>> out;
  for (const std::string& l : FileLines(path)) {
    const size_t sp = l.find(' ');
    out.emplace_back(std::stod(l.substr(0, sp)), sp == std::string::npos ? "" : l.substr(sp + 1));
  }
  return out;
}

TEST(Tncsim, StartUpCommandsArriveInOrderPacedForTheLineSpeed) {
  RealStation rs;
  G.set.TncBaud = "1200";  // each command waits 0.4 s after its CR at this speed
  testing::TncSimProcess sim({"--link", rs.Path("tnc"), "--command-log", rs.Path("commands.log"), "--quiet"});
  ASSERT_FALSE(sim.PortName().empty());
  rs.OpenTnc(rs.Path("tnc"));
  std::vector<std::string> initLines;  // the init file without its "*" comments
  for (const std::string& l : FileLines(rs.Path("SYSTEM/INITTAPR.TNC"))) {
    std::string t = l;
    if (!t.empty() && t.back() == '\r') t.pop_back();
    if (!t.empty() && t[0] != '*') initLines.push_back(t);
  }
  ASSERT_FALSE(initLines.empty());
  std::vector<std::pair<double, std::string>> log;
  for (int i = 0; i < 100; ++i) {  // the last command reaches the log a moment after it was sent
    log = CommandLog(rs.Path("commands.log"));
    if (!log.empty() && log.back().second == "conv") break;
    platform::Idle(0.05);
  }
  ASSERT_GE(log.size(), 3 + initLines.size() + 4);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(log[size_t(i)].second, "^C") << i;
  for (size_t i = 0; i < initLines.size(); ++i) EXPECT_EQ(log[3 + i].second, initLines[i]) << i;
  std::vector<std::string> rest;
  for (size_t i = 3 + initLines.size(); i < log.size(); ++i) rest.push_back(log[i].second.substr(0, 4));
  EXPECT_NE(std::find(rest.begin(), rest.end(), "UN K"), rest.end());
  EXPECT_NE(std::find(rest.begin(), rest.end(), "MYCA"), rest.end());
  EXPECT_NE(std::find(rest.begin(), rest.end(), "MYA "), rest.end());
  EXPECT_EQ(log.back().second, "conv");
  // Every command line after the first came at least 0.4 s after the one before (some slack for
  // the clock of another process).
  for (size_t i = 4; i < log.size(); ++i)
    EXPECT_GE(log[i].first - log[i - 1].first, 0.38) << log[i - 1].second << " -> " << log[i].second;
}

TEST(Tncsim, FoldedAndPrefixedLinesComeOutCleanOnePerCall) {
  RealStation rs;
  const std::vector<std::string> traffic = SampleTraffic(30);
  rs.WriteTraffic(traffic);
  testing::TncSimProcess sim({"--play", rs.Path("traffic.txt"), "--rate", "100", "--start-delay", "0.3",
                              "--fault", "fold,leading", "--quiet"});
  UseTncChannel(serial::OpenDevice(sim.PortName(), "9600", G.set.ComDevices));
  G.set.TncPortOn = true;
  testing::HandedOn got;
  rs.Receive(got, traffic.size(), 10);
  EXPECT_EQ(got.lines(), traffic);
  EXPECT_EQ(G.ser.ViewRing[(G.ser.ViewRingNext + ViewRingSize - 1) % ViewRingSize], traffic.back());
}

TEST(Tncsim, PartialLinesAndNoiseStillGiveEveryLineInOrder) {
  RealStation rs;
  const std::vector<std::string> traffic = SampleTraffic(12);
  rs.WriteTraffic(traffic);
  testing::TncSimProcess sim({"--play", rs.Path("traffic.txt"), "--rate", "20", "--start-delay", "0.3",
                              "--fault", "partial,noise", "--seed", "7", "--quiet"});
  UseTncChannel(serial::OpenDevice(sim.PortName(), "9600", G.set.ComDevices));
  G.set.TncPortOn = true;
  testing::HandedOn got;
  rs.Receive(got, 1000, 7);  // every line and the noise between them
  size_t next = 0;
  for (const std::string& line : got.lines()) {
    EXPECT_EQ(line.find('\n'), std::string::npos);
    if (next < traffic.size() && line == traffic[next]) ++next;
  }
  EXPECT_EQ(next, traffic.size()) << "a line without its CR is handed on after the 1 s timeout";
  EXPECT_GT(got.lines().size(), traffic.size()) << "the noise came through as lines of its own";
}

TEST(Tncsim, BurstWhileTheLoopIsHeldArrivesCompleteAndInOrder) {
  RealStation rs;
  testing::TncSimProcess sim({"--fault", "burst", "--burst-after", "0.3", "--quiet"});
  UseTncChannel(serial::OpenDevice(sim.PortName(), "9600", G.set.ComDevices));
  G.set.TncPortOn = true;
  testing::HandedOn got;
  WaitSeconds(2.3);  // a prompt holds the loop while the burst comes in
  EXPECT_GT(TncBytesWaiting(), 40000);
  rs.Receive(got, 1000, 20);
  ASSERT_EQ(got.lines().size(), 1000u);
  for (int i = 1; i <= 1000; ++i) {
    char expected[80];
    std::snprintf(expected, sizeof expected, "N0BRST>KELMT3,WIDE1-1:>burst line %04d of 1000", i);
    ASSERT_EQ(got.lines()[i - 1], expected);
  }
  EXPECT_EQ(G.diag.ErrorCount, 0);
}

TEST(Tncsim, SilentTncIsReportedAndAnsweringOneIsNot) {
  for (bool silent : {true, false}) {
    RealStation rs;
    std::vector<std::string> args = {"--link", rs.Path("tnc"), "--log", rs.Path("frames.log"), "--quiet"};
    if (silent) args.insert(args.end(), {"--fault", "silence"});
    testing::TncSimProcess sim(args);
    rs.OpenTnc(rs.Path("tnc"));
    const std::string head = "TNC port " + rs.Path("tnc") + ": no answer";
    EXPECT_EQ(TakePortNotice(), silent ? Fitting(head + " (check its speed, cable and power)", head) : "")
        << "start-up tells a TNC that never answered";
    EXPECT_EQ(platform::Screen().Read(1, 61, 19) == "TNC not responding ", silent) << silent;
    EXPECT_EQ(PortStateText(), silent ? "TNC silent" : "TNC OK") << "a device that never answered is no TNC OK";
    platform::Screen().PrintAt(1, 61, std::string(20, ' '));
    RefreshTncIdentity("3944.35N/10459.42W-");
    EXPECT_EQ(platform::Screen().Read(1, 61, 19) == "TNC not responding ", silent) << silent;
    TransmitPacket(2, ">still sending");
    for (int i = 0; i < 40 && !silent && FileLines(rs.Path("frames.log")).empty(); ++i) platform::Idle(0.05);
    EXPECT_EQ(FileLines(rs.Path("frames.log")).size(), silent ? 0u : 1u);
    EXPECT_EQ(G.diag.ErrorCount, 0) << "a TNC that does not answer is no device fault";
  }
}

TEST(Tncsim, DroppedConnectionIsReportedOnceAndReopenedWhenItIsBack) {
  RealStation rs;
  rs.WriteTraffic(SampleTraffic(5));
  testing::TncSimProcess sim({"--link", rs.Path("tnc"), "--play", rs.Path("traffic.txt"), "--rate", "10",
                              "--loop", "--start-delay", "3.5", "--fault", "drop", "--drop-after", "5",
                              "--return-after", "2", "--quiet"});
  rs.OpenTnc(rs.Path("tnc"));
  testing::HandedOn got;
  const double start = platform::SteadyNow();
  size_t beforeDrop = 0;
  bool sawFault = false, sawBack = false;
  // Until the port is back and lines flow again (a loaded machine may take longer than the
  // simulator's 2 s away and the station's retry period; the cap only stops a test that failed).
  const auto done = [&] {
    return sawFault && sawBack && !G.ser.Tnc.Faulted && got.lines().size() > beforeDrop + 5;
  };
  while (!done() && platform::SteadyNow() - start < 40) {
    MainLoopPass();
    // (the TNC's set-up, which starts at once, follows the port's return on the status field)
    sawBack = sawBack || platform::Screen().Read(1, 61, 9) == "Port back" ||
              platform::Screen().Read(1, 61, 20) == "* Initializing TNC *";
    if (G.ser.Tnc.Faulted && !sawFault) {
      sawFault = true;
      beforeDrop = got.lines().size();
    }
  }
  EXPECT_TRUE(sawFault);
  EXPECT_GT(beforeDrop, 0u);
  EXPECT_FALSE(G.ser.Tnc.Faulted);
  EXPECT_TRUE(sawBack) << "the status field says the port is back and the TNC is set up";
  EXPECT_GT(got.lines().size(), beforeDrop + 5) << "lines flow again after the reopen";
  EXPECT_EQ(G.diag.ErrorCount, 1);
  EXPECT_EQ(sim.ReadLine(100), fs::read_symlink(rs.Path("tnc")).string()) << "tncsim names its new port";
}

// A simulator killed without cleaning up leaves its link naming its old pseudo-terminal. Programs
// that open pseudo-terminals after it never get that number while the station waits for its TNC,
// and nothing the station sends (its beacon included) reaches any of them; the link that the
// simulator makes again when it is restarted is opened.
TEST(Tncsim, AKilledSimulatorsTerminalIsNotReusedForAnotherProgram) {
  RealStation rs;
  auto sim = std::make_unique<testing::TncSimProcess>(
      std::vector<std::string>{"--link", rs.Path("tnc"), "--log", rs.Path("frames.log"), "--quiet"});
  rs.OpenTnc(rs.Path("tnc"));
  const std::string old = fs::read_symlink(rs.Path("tnc")).string();
  ASSERT_EQ(::kill(sim->Pid(), SIGKILL), 0);
  for (int i = 0; i < 100 && !G.ser.Tnc.Faulted; ++i) {
    platform::Idle(0.05);
    TncBytesWaiting();
  }
  ASSERT_TRUE(G.ser.Tnc.Faulted);
  ASSERT_EQ(fs::read_symlink(rs.Path("tnc")).string(), old) << "the stale link stays";

  struct Other {
    platform::OwnedFd master;
    std::string name;
  };
  std::vector<Other> others;  // other programs' terminals, opened while the TNC is gone
  for (int i = 0; i < 8; ++i) {
    Other o{platform::OwnedFd(posix_openpt(O_RDWR | O_NOCTTY)), ""};
    ASSERT_TRUE(o.master);
    grantpt(o.master.Get());
    unlockpt(o.master.Get());
    char name[128] = "";
    ptsname_r(o.master.Get(), name, sizeof name);
    o.name = name;
    EXPECT_NE(o.name, old);
    others.push_back(std::move(o));
  }
  const double until = platform::SteadyNow() + 1.5 * ReopenSeconds;  // past a retry of the name
  while (platform::SteadyNow() < until) {
    CheckPorts();
    platform::Idle(0.05);
  }
  TransmitPacket(2, ">position beacon");
  for (const Other& o : others) {
    pollfd p{o.master.Get(), POLLIN, 0};
    EXPECT_EQ(::poll(&p, 1, 100), 0) << o.name << " was written to";
  }
  EXPECT_TRUE(G.ser.Tnc.Faulted);

  sim.reset();
  testing::TncSimProcess again({"--link", rs.Path("tnc"), "--log", rs.Path("frames.log"), "--quiet"});
  const double back = platform::SteadyNow() + 3 * ReopenSeconds;
  while (G.ser.Tnc.Faulted && platform::SteadyNow() < back) {
    CheckPorts();
    platform::Idle(0.05);
  }
  EXPECT_FALSE(G.ser.Tnc.Faulted) << "the restarted simulator's link is opened";
}

// A COM port whose device opens but has nothing attached (a serial port without a TNC): its
// notice names the port once, without a second colon, and fits the question line; the port is
// "silent", never "OK" (a TNC that answers is: SilentTncIsReportedAndAnsweringOneIsNot).
TEST(Tncsim, AComPortWithNothingAttachedIsSilentAndToldWhole) {
  RealStation rs;
  testing::TncSimProcess sim({"--link", rs.Path("tnc"), "--fault", "silence", "--quiet"});
  G.set.ComDevices[0] = rs.Path("tnc");
  rs.OpenTnc("COM1:");
  const std::string notice = TakePortNotice();
  EXPECT_EQ(notice, "TNC port COM1: no answer (check its speed, cable and power)");
  EXPECT_LE(notice.size(), 79u) << "the question line shows it whole";
  EXPECT_EQ(PortStateText(), "TNC silent");
}

// A TNC port held by another program is not used: the port's notice says so, and the port is
// opened when the other program lets it go.
TEST(Tncsim, ATncPortHeldByAnotherProgramIsToldAndTakenWhenFree) {
  RealStation rs;
  testing::TncSimProcess sim({"--link", rs.Path("tnc"), "--quiet"});
  platform::OwnedFd other(::open(rs.Path("tnc").c_str(), O_RDWR | O_NOCTTY));
  ASSERT_EQ(flock(other.Get(), LOCK_EX | LOCK_NB), 0);
  rs.OpenTnc(rs.Path("tnc"));
  EXPECT_TRUE(G.ser.Tnc.Faulted);
  const std::string head = "TNC port " + rs.Path("tnc") + ": in use by another program";
  EXPECT_EQ(TakePortNotice(), Fitting(head + " - tried again every " + std::to_string(int(ReopenSeconds)) + " s", head));
  other.Reset();
  const double until = platform::SteadyNow() + 3 * ReopenSeconds;
  while (G.ser.Tnc.Faulted && platform::SteadyNow() < until) {
    CheckPorts();
    platform::Idle(0.05);
  }
  EXPECT_FALSE(G.ser.Tnc.Faulted);
}

// The processor time a process has used so far, in seconds.
double CpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string f;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> f; ++i) {
    if (i == 14) utime = std::stol(f);
    if (i == 15) stime = std::stol(f);
  }
  return double(utime + stime) / double(::sysconf(_SC_CLK_TCK));
}

TEST(Tncsim, HelpIsNoErrorAndTellsTheOptions) {
  const std::string sim = std::string(KELM_BINARY_DIR) + "/tncsim";
  FILE* p = ::popen((sim + " --help 2>&1").c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[256];
  while (size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  EXPECT_EQ(::pclose(p), 0) << out;
  EXPECT_NE(out.find("usage: tncsim"), std::string::npos) << out;
  EXPECT_NE(out.find("--rate"), std::string::npos);
  EXPECT_EQ(out.find("unknown option"), std::string::npos) << out;
}

// A paced play above a thousand lines a second keeps its rate (a wake-up takes at least a
// millisecond, so the lines due meanwhile go out together), and once the file has played the
// simulator sleeps.
TEST(Tncsim, FastRateIsReachedAndAPlayedFileLeavesItIdle) {
  RealStation rs;
  constexpr int Lines = 5000;
  std::vector<std::string> traffic;
  for (int i = 0; i < Lines; ++i) traffic.push_back("N0R" + std::to_string(i) + ">KELM:>" + std::to_string(i));
  rs.WriteTraffic(traffic);
  testing::TncSimProcess sim({"--link", rs.Path("tnc"), "--play", rs.Path("traffic.txt"), "--rate", "5000",
                              "--start-delay", "0.5", "--quiet"});
  const int fd = ::open(rs.Path("tnc").c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  termios raw{};
  ::tcgetattr(fd, &raw);
  ::cfmakeraw(&raw);
  ::tcsetattr(fd, TCSANOW, &raw);
  int seen = 0;
  double first = 0, last = 0;
  const double giveUp = platform::SteadyNow() + 30;
  char buf[65536];
  while (seen < Lines && platform::SteadyNow() < giveUp) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 200) <= 0) continue;
    const ssize_t n = ::read(fd, buf, sizeof buf);
    for (ssize_t i = 0; i < n; ++i)
      if (buf[i] == '\r') {
        if (seen++ == 0) first = platform::SteadyNow();
        last = platform::SteadyNow();
      }
  }
  ASSERT_EQ(seen, Lines);
  // 5000 lines at 5000 a second take a second; one line per millisecond would take five.
  EXPECT_LT(last - first, 3.0) << "lines/s: " << (Lines - 1) / (last - first);
  const double cpu = CpuSeconds(sim.Pid());
  for (int i = 0; i < 10; ++i) platform::Idle(0.1);
  EXPECT_LT(CpuSeconds(sim.Pid()) - cpu, 0.2) << "the simulator sleeps once its file has played";
  ::close(fd);
}

}  // namespace
}  // namespace kelm
