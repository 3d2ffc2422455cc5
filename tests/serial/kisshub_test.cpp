// kisshub as a child process on a free loopback port, with TCP clients: frames reach the other
// clients, the digipeater repeats what its path asks for, a lossy hub loses its share, and the
// KISS adapter over a TCP channel works end to end, also across a restart of the hub.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/posix.h"
#include "serial/agw.h"
#include "serial/agw_link.h"
#include "serial/ax25.h"
#include "serial/devices.h"
#include "serial/kiss.h"
#include "serial/kiss_adapter.h"

using namespace kelm::serial;

namespace {

double Now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Waits up to `seconds` for input on `fd` (no spinning).
void WaitInput(int fd, double seconds) {
  pollfd p{fd, POLLIN, 0};
  ::poll(&p, 1, int(std::max(seconds, 0.0) * 1000) + 1);
}

// The hub as a child process; stopped when this goes out of scope.
class HubProcess {
 public:
  explicit HubProcess(std::vector<std::string> args) {
    const char* dir = std::getenv("KELM_BINARY_DIR");
    const std::string exe = std::string(dir ? dir : KELM_BINARY_DIR) + "/kisshub";
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return;
    std::vector<char*> argv{const_cast<char*>(exe.c_str())};
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], 1);
      const int devnull = ::open("/dev/null", O_WRONLY);
      if (devnull >= 0) ::dup2(devnull, 2);
      ::execv(exe.c_str(), argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    kelm::platform::OwnedFd pipe(out[0]);
    // "kisshub listening on 127.0.0.1:PORT", then with --agw-port "kisshub AGW listening on ...".
    const bool agw = std::find(args.begin(), args.end(), "--agw-port") != args.end();
    std::string text;
    const double deadline = Now() + 10;
    while (std::count(text.begin(), text.end(), '\n') < (agw ? 2 : 1) && Now() < deadline) {
      WaitInput(pipe.Get(), deadline - Now());
      char buf[256];
      const ssize_t n = ::read(pipe.Get(), buf, sizeof buf);
      if (n <= 0) break;
      text.append(buf, size_t(n));
    }
    const auto portAfter = [&](const std::string& head) {
      const size_t at = text.find(head);
      return at == std::string::npos ? 0 : std::atoi(text.c_str() + at + head.size());
    };
    port_ = portAfter("kisshub listening on 127.0.0.1:");
    agwPort_ = portAfter("kisshub AGW listening on 127.0.0.1:");
  }
  ~HubProcess() { Stop(); }
  void Stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  int port() const { return port_; }
  int agwPort() const { return agwPort_; }

 private:
  pid_t pid_ = -1;
  int port_ = 0, agwPort_ = 0;
};

// A raw KISS client of the hub.
struct Client {
  explicit Client(int port) : tcp("127.0.0.1", std::to_string(port)) {}
  void Send(std::string_view monitorLine, int port = 0) {
    const auto f = ParseMonitorLine(monitorLine);
    ASSERT_TRUE(f);
    ASSERT_EQ(tcp.Write(KissDataFrame(port, EncodeUiFrame(*f))), 0);
  }
  // The monitor lines of frames received within `seconds`, stopping once `want` have come.
  std::vector<std::string> Receive(size_t want, double seconds) {
    const double deadline = Now() + seconds;
    while (lines.size() < want && Now() < deadline) {
      WaitInput(tcp.WaitFd(), deadline - Now());
      frames.clear();
      decoder.Feed(tcp.ReadAll(), frames);
      for (const auto& f : frames) {
        const auto ui = DecodeUiFrame(f.data);
        lines.push_back(ui ? MonitorLine(*ui) : "?");
      }
    }
    return lines;
  }
  TcpDevice tcp;
  KissDecoder decoder;
  std::vector<KissFrame> frames;
  std::vector<std::string> lines;
};

TEST(KissHub, RelaysEveryFrameToTheOtherClients) {
  const std::string log = testing::TempDir() + "kisshub_relay.log";
  std::remove(log.c_str());
  HubProcess hub({"--port", "0", "--log", log});
  ASSERT_GT(hub.port(), 0);
  Client a(hub.port()), b(hub.port()), c(hub.port());
  ASSERT_TRUE(a.tcp.Healthy() && b.tcp.Healthy() && c.tcp.Healthy());
  a.Send("N0CALL>KELMT3,WIDE1-1:!4903.50N/07201.75W-");
  b.Send("W1AW-9>KELMT3:>status", 1);
  EXPECT_EQ(c.Receive(2, 5), (std::vector<std::string>{"N0CALL>KELMT3,WIDE1-1:!4903.50N/07201.75W-",
                                                       "W1AW-9>KELMT3:>status"}));
  EXPECT_EQ(b.Receive(1, 5), std::vector<std::string>{"N0CALL>KELMT3,WIDE1-1:!4903.50N/07201.75W-"});
  EXPECT_EQ(a.Receive(1, 5), std::vector<std::string>{"W1AW-9>KELMT3:>status"});
  // No digipeater: nobody hears their own frame back.
  EXPECT_EQ(a.Receive(2, 0.3).size(), 1u);
  hub.Stop();
  std::ifstream in(log);
  std::stringstream all;
  all << in.rdbuf();
  EXPECT_NE(all.str().find("c1 p0 N0CALL>KELMT3,WIDE1-1:!4903.50N/07201.75W-"), std::string::npos)
      << all.str();
}

TEST(KissHub, DigipeatsWhatThePathAsksForAfterTheDelay) {
  HubProcess hub({"--port", "0", "--digi", "DIGI", "--delay", "0.2"});
  ASSERT_GT(hub.port(), 0);
  Client a(hub.port()), b(hub.port());
  const double sent = Now();
  a.Send("N0CALL>KELMT3,WIDE1-1:one");
  // The listener hears the original at once, then the repeat; the sender only the repeat.
  EXPECT_EQ(b.Receive(1, 5), std::vector<std::string>{"N0CALL>KELMT3,WIDE1-1:one"});
  EXPECT_EQ(a.Receive(1, 5), std::vector<std::string>{"N0CALL>KELMT3,DIGI,WIDE1*:one"});
  EXPECT_GE(Now() - sent, 0.19);
  EXPECT_EQ(b.Receive(2, 5).back(), "N0CALL>KELMT3,DIGI,WIDE1*:one");
  // Its own call, a WIDEn-N with hops left, an old alias; nothing for a used path or another call.
  a.Send("N0CALL>KELMT3,DIGI,WIDE2-2:two");
  a.Send("N0CALL>KELMT3,WIDE3-3:three");
  a.Send("N0CALL>KELMT3,RELAY,WIDE:four");
  a.Send("N0CALL>KELMT3,OTHER*,WIDE1*:five");
  a.Send("N0CALL>KELMT3,OTHER:six");
  a.Send("N0CALL>KELMT3:seven");
  EXPECT_EQ(a.Receive(4, 5),
            (std::vector<std::string>{"N0CALL>KELMT3,DIGI,WIDE1*:one", "N0CALL>KELMT3,DIGI*,WIDE2-2:two",
                                      "N0CALL>KELMT3,DIGI*,WIDE3-2:three", "N0CALL>KELMT3,DIGI*,WIDE:four"}));
  EXPECT_EQ(a.Receive(5, 0.5).size(), 4u);
}

TEST(KissHub, ALossyHubLosesItsShareReproducibly) {
  const auto heard = [](const char* seed) {
    HubProcess hub({"--port", "0", "--drop", "0.5", "--seed", seed});
    Client a(hub.port()), b(hub.port());
    for (int i = 0; i < 40; ++i) a.Send("N0CALL>KELMT3:" + std::to_string(i));
    a.Send("N0CALL>KELMT3:end");
    b.Receive(41, 0.7);
    return b.lines;
  };
  const auto first = heard("7");
  EXPECT_GT(first.size(), 5u);
  EXPECT_LT(first.size(), 36u);
  EXPECT_EQ(heard("7"), first);
}

TEST(KissHub, RefusesBadOptions) {
  HubProcess hub({"--drop", "2"});
  EXPECT_EQ(hub.port(), 0);
}

// Text heard by `station` within `seconds`, once it holds `want`.
std::string HeardText(kelm::platform::Channel& station, const std::string& want, double seconds) {
  std::string text;
  const double deadline = Now() + seconds;
  while (text.find(want) == std::string::npos && Now() < deadline) {
    WaitInput(station.WaitFd(), std::min(0.1, deadline - Now()));
    text += station.ReadAll();
  }
  return text;
}

TEST(KissAdapterOverTcp, StationTextToTheAirAndBackAcrossAHubRestart) {
  auto hub = std::make_unique<HubProcess>(std::vector<std::string>{"--port", "0"});
  const int port = hub->port();
  ASSERT_GT(port, 0);
  KissAdapter station(std::make_unique<TcpDevice>("127.0.0.1", std::to_string(port)));
  ASSERT_TRUE(station.Healthy());
  ASSERT_EQ(station.Write("\x03MYCALL N0CALL-9\rUN KELMT3 VIA WIDE2-2\rconv\r"), 0);
  station.ReadAll();
  // The other client is heard first, so the hub has surely taken its connection before the
  // station's frame comes for it (a frame that comes earlier is never sent to it).
  Client other(port);
  other.Send("W1AW>KELMT3:>hello");
  EXPECT_EQ(HeardText(station, "W1AW>KELMT3:>hello\r", 5), "W1AW>KELMT3:>hello\r");
  ASSERT_EQ(station.Write("!4903.50N/07201.75W-Test\r"), 0);
  EXPECT_EQ(other.Receive(1, 5),
            std::vector<std::string>{"N0CALL-9>KELMT3,WIDE2-2:!4903.50N/07201.75W-Test"});

  // The hub goes away and comes back on the same port.
  hub.reset();
  for (int i = 0; i < 50 && station.Healthy(); ++i) {
    WaitInput(station.WaitFd(), 0.1);
    station.BytesWaiting();
  }
  EXPECT_FALSE(station.Healthy());
  EXPECT_NE(station.Write("lost\r"), 0);
  EXPECT_FALSE(station.Reopen());
  hub = std::make_unique<HubProcess>(std::vector<std::string>{"--port", std::to_string(port)});
  ASSERT_EQ(hub->port(), port);
  bool back = false;  // the new connection is reported once it is made
  for (int i = 0; i < 50 && !(back = station.Reopen()); ++i) WaitInput(-1, 0.1);
  EXPECT_TRUE(back);
  Client again(port);
  again.Send("W1AW>KELMT3:>again");
  EXPECT_NE(HeardText(station, "again", 5).find("W1AW>KELMT3:>again\r"), std::string::npos);
  ASSERT_EQ(station.Write("back\r"), 0);
  EXPECT_EQ(again.Receive(1, 5), std::vector<std::string>{"N0CALL-9>KELMT3,WIDE2-2:back"});
}


// A station on the hub's AGW service and a KISS client hear each other; the hub's AGW service
// answers a raw client as a software TNC does, and cuts off one whose stream is garbled; the
// station's link goes down with the hub and comes back with it.
TEST(KissHub, AgwStationAndKissClientHearEachOtherAcrossAHubRestart) {
  auto hub = std::make_unique<HubProcess>(std::vector<std::string>{"--port", "0", "--agw-port", "0"});
  const int port = hub->port(), agwPort = hub->agwPort();
  ASSERT_GT(port, 0);
  ASSERT_GT(agwPort, 0);
  KissOptions o;
  o.myCall = "N0AGW";
  auto station = MakeAgwChannel(*ParseAgwPortName("agw:127.0.0.1:" + std::to_string(agwPort)),
                                "agw:test", o);
  ASSERT_TRUE(station->Healthy());
  auto* link = dynamic_cast<AgwLink*>(&dynamic_cast<KissAdapter&>(*station).transport());
  ASSERT_TRUE(link);
  // The port list is asked last: once it is answered the hub has taken the request for raw frames.
  for (int i = 0; i < 50 && link->ServerPorts() < 0; ++i) {
    WaitInput(station->WaitFd(), 0.1);
    station->BytesWaiting();
  }
  EXPECT_EQ(link->ServerPorts(), 1);
  EXPECT_EQ(link->ServerVersion(), "1.0");
  // The KISS client is heard first, so the hub has surely taken its connection before the
  // station's frame comes for it.
  Client other(port);
  other.Send("W1AW>KELMT3:>hello");
  EXPECT_NE(HeardText(*station, "W1AW>KELMT3:>hello\r", 5).find("W1AW>KELMT3:>hello\r"), std::string::npos);
  ASSERT_EQ(station->Write("\x03UN KELMT3 VIA WIDE1-1\rconv\r"), 0);
  ASSERT_EQ(station->Write("!4903.50N/07201.75W-AGW\r"), 0);
  EXPECT_EQ(other.Receive(1, 5), std::vector<std::string>{"N0AGW>KELMT3,WIDE1-1:!4903.50N/07201.75W-AGW"});

  // A raw AGW client that sends a garbled header is cut off; the station is not disturbed.
  {
    TcpDevice raw("127.0.0.1", std::to_string(agwPort));
    std::string bad = AgwMessageBytes(AgwHeader{0, 'K', 0, "", "", 0, 0});
    bad[28] = '\xFF';
    bad[31] = '\x7F';
    ASSERT_EQ(raw.Write(bad), 0);
    for (int i = 0; i < 50 && raw.Healthy(); ++i) {
      WaitInput(raw.WaitFd(), 0.1);
      raw.ReadAll();
    }
    EXPECT_FALSE(raw.Healthy());
  }
  other.Send("W1AW>KELMT3:>still");
  EXPECT_NE(HeardText(*station, "still", 5).find("W1AW>KELMT3:>still\r"), std::string::npos);

  hub.reset();
  for (int i = 0; i < 50 && station->Healthy(); ++i) {
    WaitInput(station->WaitFd(), 0.1);
    station->BytesWaiting();
  }
  EXPECT_FALSE(station->Healthy());
  EXPECT_FALSE(station->Reopen());
  hub = std::make_unique<HubProcess>(
      std::vector<std::string>{"--port", std::to_string(port), "--agw-port", std::to_string(agwPort)});
  ASSERT_EQ(hub->agwPort(), agwPort);
  bool back = false;
  for (int i = 0; i < 50 && !(back = station->Reopen()); ++i) WaitInput(-1, 0.1);
  ASSERT_TRUE(back);
  Client again(port);
  // The new connection asked for raw frames again (taken once the port list is answered): the
  // station hears the KISS client.
  for (int i = 0; i < 50 && link->ServerPorts() < 0; ++i) {
    WaitInput(station->WaitFd(), 0.1);
    station->BytesWaiting();
  }
  ASSERT_EQ(link->ServerPorts(), 1);
  again.Send("W1AW>KELMT3:>again");
  EXPECT_NE(HeardText(*station, "again", 5).find("W1AW>KELMT3:>again\r"), std::string::npos);
  ASSERT_EQ(station->Write("back\r"), 0);
  EXPECT_EQ(again.Receive(1, 5), std::vector<std::string>{"N0AGW>KELMT3,WIDE1-1:back"});
}

// The new-user setup's check of a network TNC: what answered at a KISS and at an AGW port of the
// hub, and what a port where nobody listens says.
TEST(KissHub, TryNetworkTncSaysWhatAnswered) {
  HubProcess hub({"--port", "0", "--agw-port", "0"});
  ASSERT_GT(hub.agwPort(), 0);
  const std::string kiss = "kiss-tcp:127.0.0.1:" + std::to_string(hub.port());
  const std::string agw = "agw:127.0.0.1:" + std::to_string(hub.agwPort());
  struct Case {
    std::string name;
    bool answered;
    std::string text;
  } cases[] = {
      {kiss, true, kiss + " answered"},
      {agw, true, agw + " answered: a software TNC 1.0 with 1 radio port"},
      {agw + ":1", false, agw + ":1: the software TNC has 1 radio port, port 1 was asked for"},
      {"kiss-tcp:127.0.0.1:" + std::to_string(hub.agwPort() == 1 ? 2 : 1), false, ""},
      {"/dev/ttyS0", true, ""},  // not a network TNC: not tried
  };
  for (const auto& c : cases) {
    const PortTry t = TryNetworkTnc(c.name, "N0CALL  ", 3);
    EXPECT_EQ(t.answered, c.answered) << c.name;
    if (!c.text.empty() || c.answered) {
      EXPECT_EQ(t.text, c.text) << c.name;
    }
    if (!c.answered) {
      EXPECT_EQ(t.text.rfind(c.name + ": ", 0), 0u) << t.text;
    }
  }
}

}  // namespace
