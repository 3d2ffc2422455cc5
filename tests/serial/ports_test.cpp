// The serial ports on scripted channels and the virtual clock: the pacing wait, write errors
// through the handler, a device that goes away and comes back (a TNC set up again), port names, the
// aux line reader, the modem lines, and opening by name.
#include <gtest/gtest.h>

#include "core/display_mode.h"
#include "core/state.h"
#include "harness/harness.h"
#include "serial/ax25.h"
#include "serial/devices.h"
#include "serial/kiss.h"
#include "serial/kiss_adapter.h"
#include "serial/serial_fixture.h"
#include "serial/serial_state.h"
#include "serial/tnc_job.h"
#include "serial/tnc_control.h"
#include "serial/tnc_job.h"
#include "transmit/transmit_state.h"

namespace kelm {
namespace {

using testing::Station;

// `asked` is the argument to TncPace, `waited` the virtual seconds the call must take, and `cr`
// tells whether the pace must write a CR of its own.
struct PaceCase {
  const char* baud;
  int tncType;
  double asked, waited;
  bool cr;
};

// Below 0.1 s the wait is stretched by line speed: twice from 4800 baud up, 4 times at 2400, 8
// times at 1200 and 300, so 0.02 at 1200 gives 0.16. From 0.1 s up the speed no longer counts.
// Types 8 and 9 double the result either way: 0.05 at 1200 with type 8 gives 0.05 * 8 * 2 = 0.8.
// In this table the CR goes with an asked value of exactly 0.05.
TEST(TncPace, WaitGrowsWithSlowSpeedsAndSlowTncs) {
  const PaceCase cases[] = {
      {"9600", 0, 0.05, 0.1, true},  {"4800", 0, 0.05, 0.1, true},  {"2400", 0, 0.05, 0.2, true},
      {"1200", 0, 0.05, 0.4, true},  {"300", 0, 0.05, 0.4, true},   {"1200", 8, 0.05, 0.8, true},
      {"9600", 9, 0.05, 0.2, true},  {"9600", 0, 0.1, 0.1, false},  {"1200", 0, 0.1, 0.1, false},
      {"1200", 8, 0.1, 0.2, false},  {"1200", 0, 0.02, 0.16, false}, {"19200", 0, 0.05, 0.1, true},
      {"9600", 0, 4, 4, false},
  };
  for (const PaceCase& c : cases) {
    Station st;
    G.set.TncPortOn = true;
    platform::FakeChannel* fake = testing::InstallFakeTnc();
    // Speed and type are set after the channel is installed, so the pace has to use their values
    // at the time of the call.
    G.set.TncBaud = c.baud;
    G.set.TncType = c.tncType;
    const double start = st.Epoch();
    TncPace(c.asked);
    EXPECT_NEAR(st.Epoch() - start, c.waited, 1e-6) << c.baud << " " << c.tncType << " " << c.asked;
    EXPECT_EQ(fake->Written(), c.cr ? "\r" : "") << c.baud << " " << c.asked;
  }
}

// Both lines fall due inside the 3 s wait, and one read afterwards must return them joined and in
// order.
TEST(TncPace, KeepsTheChannelBufferingWhileItWaits) {
  Station st;
  G.set.TncPortOn = true;
  platform::FakeChannel* fake = testing::InstallFakeTnc();
  fake->Script(st.Epoch() + 0.5, "N0CALL>KELMT3:>one\r");
  fake->Script(st.Epoch() + 1.5, "N0CALL>KELMT3:>two\r");
  TncPace(3);
  EXPECT_EQ(TncReadAll(), "N0CALL>KELMT3:>one\rN0CALL>KELMT3:>two\r");
}

TEST(TncWrite, GlitchIsRetriedAndAStuckDeviceBecomesAFault) {
  Station st;
  G.set.TncPortOn = true;
  platform::FakeChannel* fake = testing::InstallFakeTnc();
  // A single failure with code 57: the retry puts the text in the channel once, and the error
  // still counts although the write succeeded in the end.
  fake->FailWrite(1, 57);
  TncWrite("MYCALL N0CALL");
  EXPECT_EQ(fake->Written(), "MYCALL N0CALL");
  EXPECT_EQ(st.Read(1, 61, 11), "I/O-glitch-");
  EXPECT_EQ(G.diag.ErrorCount, 1);

  fake->ClearWrites();
  // With `true` the failure persists through the retry. Nothing is written, and the recorded code
  // becomes 25 instead of the channel's 57.
  fake->FailWrite(1, 57, true);
  TncWrite("conv");
  EXPECT_EQ(fake->Written(), "");
  EXPECT_EQ(st.Read(1, 61, 14), "*DEVICE FAULT*");
  EXPECT_EQ(G.diag.LastErrorCode, 25);
}

// A started station whose TNC settings change to a port: OpenPorts runs again.
void StartWithTncPort(Station& st, const std::string& portName) {
  st.Start();
  G.set.TncPortOn = true;
  G.set.TncPortName = portName;
  OpenPorts();
  FinishTncJob();  // the TNC's set-up, which the loop would run
}

TEST(DeviceFault, ReportedOnceWhileGoneAndThePortWorksAgainWhenItIsBack) {
  Station st;
  platform::FakeChannel* fake = testing::InstallFakeTnc();
  StartWithTncPort(st, "COM1:");
  testing::HandedOn handedOn;
  const int errorsBefore = G.diag.ErrorCount;
  EXPECT_EQ(PortStateText(), "TNC OK");
  fake->SetFault("Input/output error");
  fake->SetHealthy(false);
  st.RunFor(30);
  TncWrite("lost");
  EXPECT_EQ(G.diag.ErrorCount, errorsBefore + 1);
  EXPECT_TRUE(G.ser.Tnc.Faulted);
  EXPECT_EQ(fake->Written().find("lost"), std::string::npos);
  EXPECT_EQ(PortStateText(), "TNC down");
  EXPECT_EQ(st.Read(24, 72, 9), "|TNC down") << "the status line shows it";
  EXPECT_NE(st.Row(23).find("TNC port fake: Input/output error - tried again every 2 s"), std::string::npos)
      << "the question line says why: " << st.Row(23);

  fake->SetHealthy(true);
  // (after the TNC's set-up, whose echoes are dropped as at start-up)
  fake->Script(st.Epoch() + 8, "N0CALL-1>KELMT3,WIDE:>back again\r");
  st.RunFor(10);
  EXPECT_FALSE(G.ser.Tnc.Faulted);
  EXPECT_EQ(st.Read(24, 74, 7), "|TNC OK");
  EXPECT_EQ(handedOn.lines(), std::vector<std::string>{"N0CALL-1>KELMT3,WIDE:>back again"});
  EXPECT_EQ(G.diag.ErrorCount, errorsBefore + 1);
}

// A TNC that comes back after being down (unplugged, or off) has forgotten its settings: the main
// loop gives it the whole start-up sequence again before anything else, keys are answered while that
// runs, and a packet sent meanwhile goes out after it.
TEST(DeviceFault, ATncThatComesBackGetsTheStartUpSequenceAgainBeforeAnythingElse) {
  Station st;
  platform::FakeChannel* fake = testing::InstallFakeTnc();
  StartWithTncPort(st, "COM1:");
  G.tx.NextStatusDue = G.tx.NextPositionDue = 1e9f;  // no report of its own comes between
  const std::string startUp = fake->Written();
  ASSERT_NE(startUp.find("MYCALL NOCALL\r"), std::string::npos);
  fake->ClearWrites();
  fake->SetHealthy(false);
  st.RunFor(10);
  ASSERT_TRUE(G.ser.Tnc.Faulted);

  fake->SetHealthy(true);
  for (int i = 0; i < 20 && !TncJobRunning(); ++i) st.Pass();
  ASSERT_TRUE(TncJobRunning()) << "the set-up runs in the loop";
  const double sentAt = st.Epoch();
  TransmitPacket(1, ">sent during the set-up");
  EXPECT_LT(st.Epoch() - sentAt, 0.01) << "the packet waits for the set-up, the operator does not";
  st.Key("p");
  st.Pass();
  EXPECT_TRUE(OnPositionsPage()) << "a key is answered during the set-up";
  EXPECT_TRUE(TncJobRunning());
  st.RunFor(10);
  EXPECT_EQ(fake->Written(), startUp + ">sent during the set-up\r");
}

// A KISS TNC whose link comes back gets its KISS timing again, and the station's packets go out
// with its call and path.
TEST(DeviceFault, AKissTncThatReconnectsGetsItsKissParametersAgain) {
  struct Reconnecting : platform::FakeChannel {
    bool listening = true;  // the other end takes a new connection
    bool Reopen() override {
      if (listening) SetHealthy(true);
      return listening;
    }
  };
  Station st;
  auto owned = std::make_unique<Reconnecting>();
  Reconnecting* link = owned.get();
  serial::KissOptions options;
  options.txDelay = 30;
  UseTncChannel(serial::MakeKissChannel(std::move(owned), options));
  const std::string kissTiming = "\xC0\x01\x1E\xC0\xC0\x11\x1E\xC0";  // TXDELAY 300 ms, both radio ports
  EXPECT_EQ(link->Written(), kissTiming);
  StartWithTncPort(st, "kiss-tcp:127.0.0.1:8001");
  G.tx.NextStatusDue = G.tx.NextPositionDue = 1e9f;
  link->listening = false;
  link->SetHealthy(false);
  st.RunFor(10);
  ASSERT_TRUE(G.ser.Tnc.Faulted);
  link->ClearWrites();
  link->listening = true;
  st.RunFor(10);
  EXPECT_FALSE(G.ser.Tnc.Faulted);
  EXPECT_EQ(link->Written(), kissTiming);
  TransmitPacket(1, ">after the reconnect");
  FinishTncJob();
  std::vector<serial::KissFrame> frames;
  serial::KissDecoder decoder;
  decoder.Feed(link->Written(), frames);
  ASSERT_FALSE(frames.empty());
  const auto ui = serial::DecodeUiFrame(frames.back().data);
  ASSERT_TRUE(ui);
  EXPECT_EQ(serial::MonitorLine(*ui), "NOCALL>KELMT3,WIDE:>after the reconnect");
}

TEST(DeviceFault, DeviceMissingAtStartUpIsReportedOnceAndTheStationRuns) {
  Station st;
  StartWithTncPort(st, "/nonexistent/ttyUSB7");
  st.RunFor(60);
  EXPECT_EQ(G.diag.ErrorCount, 1);
  ASSERT_NE(TncChannel(), nullptr);
  EXPECT_FALSE(TncChannel()->Healthy());
  EXPECT_NE(TncChannel()->Describe().find("/nonexistent/ttyUSB7"), std::string::npos);
  EXPECT_EQ(PortStateText(), "TNC down");
  EXPECT_NE(st.Row(23).find("TNC port /nonexistent/ttyUSB7: No such file or directory"), std::string::npos)
      << st.Row(23);
  EXPECT_EQ(TakePortNotice(), "") << "the notice is shown once";
}

TEST(DevicePath, NamesMapToDevices) {
  const std::array<std::string, 4> com = {"/dev/ttyS0", "/dev/ttyUSB0", "/dev/ttyS2", "/dev/ttyS3"};
  struct Case {
    const char *name, *path;
  } cases[] = {{"COM1:", "/dev/ttyS0"}, {"com2:", "/dev/ttyUSB0"}, {"COM4", "/dev/ttyS3"},
               {"NONE", ""},            {"none", ""},              {"", ""},
               {"/dev/pts/7", "/dev/pts/7"}, {"tcp:10.0.0.2:8001", "tcp:10.0.0.2:8001"}, {"COM5:", "COM5:"}};
  // COMn picks entry n - 1 of `com`, in either case and with or without the colon. The table has
  // four entries, so COM5: passes through unchanged like a path.
  for (const Case& c : cases) EXPECT_EQ(serial::DevicePath(c.name, com), c.path) << c.name;
  // A speed that is not supported, or an empty one, falls back to 9600.
  for (auto [text, speed] : std::vector<std::pair<const char*, int>>{
           {"9600", 9600}, {"1200", 1200}, {"300", 300}, {"115200", 115200}, {"4800", 4800}, {"1234", 9600}, {"", 9600}})
    EXPECT_EQ(serial::LineSpeed(text), speed) << text;
}

TEST(OpenPorts, KeepsAnInstalledChannelAndOpensTheAuxPortOnlyForADevice) {
  Station st;
  G.set.TncPortOn = true;
  platform::FakeChannel* fake = testing::InstallFakeTnc();
  EXPECT_FALSE(OpenPorts());
  EXPECT_EQ(TncChannel(), fake);
  EXPECT_FALSE(fake->Writes().empty());  // the TNC was initialised
  EXPECT_EQ(G.ser.Aux.Channel, nullptr);  // no aux device configured

  G.set.GpsOn = true;
  G.set.AuxPortName = "COM1:";
  G.set.TncPortName = "COM1:";
  EXPECT_TRUE(OpenPorts()) << "the conflict is told (start-up warns of it)";
  EXPECT_EQ(G.ser.Aux.Channel, nullptr);  // one device is never opened twice
}

TEST(AuxReadLine, LineEndsAndTimeout) {
  Station st;
  auto owned = std::make_unique<platform::FakeChannel>();
  platform::FakeChannel* aux = owned.get();
  UseAuxChannel(std::move(owned));
  aux->Inject("$GPGGA,1\r\n$GPRMC,2\r\n$GPV");
  EXPECT_EQ(AuxReadLine(1), "$GPGGA,1");
  EXPECT_EQ(AuxReadLine(1), "\n$GPRMC,2");  // the LF after a CR starts the next line
  // What is left is "\n$GPV" with no CR. The read waits its full second, returns nothing and keeps
  // those bytes for the next call.
  const double start = st.Epoch();
  EXPECT_EQ(AuxReadLine(1), "");
  EXPECT_NEAR(st.Epoch() - start, 1, 1e-6);
  aux->Script(st.Epoch() + 0.3, "TG,3\r");
  EXPECT_EQ(AuxReadLine(1), "\n$GPVTG,3");  // the partial line waited for its end
  EXPECT_EQ(AuxBytesWaiting(), 0);
}

TEST(ModemLines, DtrRtsAndDsrOfTheTncPort) {
  Station st;
  EXPECT_FALSE(DsrLow());  // no port: never low
  G.set.TncPortOn = true;
  platform::FakeChannel* fake = testing::InstallFakeTnc();
  SetDtr(true);
  SetRts(true);
  EXPECT_TRUE(fake->dtr && fake->rts);
  // Dropping DTR must leave RTS as it was.
  SetDtr(false);
  EXPECT_FALSE(fake->dtr);
  EXPECT_TRUE(fake->rts);
  EXPECT_FALSE(DsrLow());
  fake->SetDsr(false);
  EXPECT_TRUE(DsrLow());
}

}  // namespace
}  // namespace kelm
