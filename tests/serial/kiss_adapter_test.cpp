// The KISS adapter end to end: a fake channel is the KISS TNC; the text the station writes to a
// text TNC goes in, and the frames it produces and the monitor lines of injected frames are
// checked, including the station's own way of reading replies and a lost link.
#include "serial/kiss_adapter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace kelm::serial;
using kelm::platform::FakeChannel;
using namespace std::string_literals;

namespace {

// A fake transport that can be reconnected.
class ReconnectingFake : public FakeChannel {
 public:
  bool Reopen() override {
    SetHealthy(true);
    ++reopens;
    return true;
  }
  int reopens = 0;
};

std::string Frame(std::string_view monitorLine, int port = 0) {
  const auto f = ParseMonitorLine(monitorLine);
  EXPECT_TRUE(f) << monitorLine;
  return KissDataFrame(port, f ? EncodeUiFrame(*f) : "");
}

class KissAdapterTest : public ::testing::Test {
 protected:
  void SetUp() override { Make({}); }

  void Make(KissOptions options) {
    auto t = std::make_unique<ReconnectingFake>();
    kiss = t.get();
    adapter = std::make_unique<KissAdapter>(std::move(t), std::move(options));
  }
  // Writes as the station does and expects the write to be taken.
  void Type(std::string_view s) { ASSERT_EQ(adapter->Write(s), 0) << s; }
  // A station already set up: call, path, converse mode; setup replies discarded.
  void Ready() {
    Type("\x03MYCALL N0CALL-9\rUN KELMT3 VIA WIDE1-1,WIDE2-1\rconv\r");
    adapter->ReadAll();
    kiss->ClearWrites();
  }
  // Every frame the adapter gave the KISS TNC.
  std::vector<KissFrame> Sent() {
    KissDecoder d;
    std::vector<KissFrame> out;
    d.Feed(kiss->Written(), out);
    return out;
  }
  // The monitor lines of the data frames sent.
  std::vector<std::string> SentLines() {
    std::vector<std::string> out;
    for (const auto& f : Sent()) {
      const auto ui = DecodeUiFrame(f.data);
      out.push_back(ui ? "p" + std::to_string(f.port) + " " + MonitorLine(*ui) : "?");
    }
    return out;
  }
  // The station's line reader: the text up to the next CR, leading control characters (except
  // code 2) dropped; "" with `got` false when no whole line waits.
  std::string ReadLine(bool* got = nullptr) {
    rx += adapter->ReadAll();
    const size_t cr = rx.find('\r');
    if (got) *got = cr != std::string::npos;
    if (cr == std::string::npos) return "";
    std::string line = rx.substr(0, cr);
    rx.erase(0, cr + 1);
    while (!line.empty() && static_cast<unsigned char>(line[0]) < 32 && line[0] != 2) line.erase(0, 1);
    return line;
  }

  ReconnectingFake* kiss = nullptr;
  std::unique_ptr<KissAdapter> adapter;
  std::string rx;  // the station's receive buffer
};

TEST_F(KissAdapterTest, StationInitialisationThenAConverseLineBecomesOneUiFrame) {
  // The initialisation sequence: three Ctrl-C, the path, the call, the alias, other commands,
  // each answered with the prompt, then converse mode.
  Type("\x03\x03\x03");
  EXPECT_EQ(adapter->ReadAll(), "\rcmd:\rcmd:\rcmd:");
  Type("UN KELMT3 VIA WIDE1-1,WIDE2-1");
  Type("\r");
  EXPECT_EQ(adapter->ReadAll(), "\rUNPROTO was CQ\rcmd:");
  Type("MYCALL N0CALL-9");
  Type("\r");
  EXPECT_EQ(adapter->ReadAll(), "\rMYCALL was NOCALL\rcmd:");
  const std::pair<const char*, const char*> more[] = {
      {"MYA RELAY", "\rMYALIAS was \rcmd:"},
      {"MAX 1", "\rcmd:"},
      {"AX25 off", "\rcmd:"},
      {"Echo OFF", "\rECHO was OFF\rcmd:"},
      {"FLOW off", "\rcmd:"},
      {"MCON off", "\rcmd:"},
      {"D", "\rcmd:"},
      {"HBAUD 1200", "\rcmd:"},
  };
  for (const auto& [cmd, reply] : more) {
    Type(cmd);
    Type("\r");
    EXPECT_EQ(adapter->ReadAll(), reply) << cmd;
  }
  Type("conv");
  Type("\r");
  EXPECT_EQ(adapter->ReadAll(), "\r");
  EXPECT_TRUE(adapter->Converse());
  EXPECT_EQ(kiss->Written(), "");  // no frame for any of that

  Type("!4903.50N/07201.75W-Test");
  EXPECT_EQ(kiss->Written(), "");
  Type("\r");
  EXPECT_EQ(kiss->Written(), Frame("N0CALL-9>KELMT3,WIDE1-1,WIDE2-1:!4903.50N/07201.75W-Test"));
  EXPECT_EQ(adapter->counters().framesSent, 1);
  // An empty line sends nothing; LF after CR is ignored.
  Type("\r\n\r");
  EXPECT_EQ(Sent().size(), 1u);
}

TEST_F(KissAdapterTest, RepliesReadTheWayTheStationReadsThem) {
  Ready();
  // Identity refresh: Ctrl-C, read a line; it is empty, so a CR and read again: ends in "cmd:".
  Type("\x03");
  EXPECT_EQ(ReadLine(), "");
  Type("\r");
  EXPECT_EQ(ReadLine(), "cmd:");
  // Reading the path back: "UN " and a CR; a reply line, a second one when the first is short;
  // the path is the text from the blank before "VIA" when that blank is at columns 12 to 20.
  Type("UN ");
  Type("\r");
  std::string reply = ReadLine();
  if (reply.size() < 8) reply = ReadLine();
  EXPECT_EQ(reply, "UNPROTO KELMT3 VIA WIDE1-1,WIDE2-1");
  const size_t via = reply.find("VIA", 6);
  ASSERT_NE(via, std::string::npos);
  EXPECT_TRUE(via > 11 && via < 21);
  EXPECT_EQ(reply.substr(via - 1), " VIA WIDE1-1,WIDE2-1");
  // Beacon text and interval are taken; back to converse mode ends the prompt's line.
  Type("BT !4903.50N/07201.75W-KELM QRT @211530z\r");
  Type("B E 180\r");
  Type("conv\r");
  bool got = true;
  while (got) ReadLine(&got);
  EXPECT_EQ(rx, "");
  EXPECT_EQ(kiss->Written(), "");
}

TEST_F(KissAdapterTest, DualPortCodesSelectTheKissPort) {
  Ready();
  // Two-port transmission on VHF: text, "~a", the text again, "|A" (no CR after the codes).
  Type("one");
  Type("\r");
  Type("~a");
  Type("one");
  Type("\r");
  Type("|A");
  Type("two\r");
  // HF through command mode: "|0" with a CR selects the second port too.
  Type("\x03|0\rconv\rthree\r");
  EXPECT_EQ(SentLines(),
            (std::vector<std::string>{
                "p0 N0CALL-9>KELMT3,WIDE1-1,WIDE2-1:one", "p1 N0CALL-9>KELMT3,WIDE1-1,WIDE2-1:one",
                "p0 N0CALL-9>KELMT3,WIDE1-1,WIDE2-1:two", "p1 N0CALL-9>KELMT3,WIDE1-1,WIDE2-1:three"}));
  EXPECT_EQ(adapter->RadioPort(), 1);
}

TEST_F(KissAdapterTest, HeardFramesComeOutAsMonitorLines) {
  Ready();
  const std::string a = "N0CALL-9>KELMT3,WIDE1*,WIDE2-1:!4903.50N/07201.75W-";
  const std::string b = "W1AW>KELMT3:>status";
  // Fed one byte at a time, from both radio ports.
  const std::string stream = Frame(a) + Frame(b, 1);
  std::string text;
  for (char c : stream) {
    kiss->Inject(std::string(1, c));
    text += adapter->ReadAll();
  }
  EXPECT_EQ(text, a + "\r" + b + "\r");
  // Other ports, KISS commands and frames that are not UI frames give no line.
  kiss->Inject(Frame(a, 2) + KissFrameBytes(0, KissCommand::TxDelay, "\x10") +
               KissDataFrame(0, "\x96\x8A\x98\x9A\xA8\x66\xE0\x9C\x60\x86\x82\x98\x98\x61\x3F"s) +
               "\xC0\xC0");
  EXPECT_EQ(adapter->BytesWaiting(), 0);
  EXPECT_EQ(adapter->counters().framesIgnored, 2);
  EXPECT_EQ(adapter->counters().framesDropped, 1);
  // Read in pieces.
  kiss->Inject(Frame(b));
  EXPECT_EQ(adapter->Read(4), "W1AW");
  EXPECT_EQ(adapter->ReadAll(), ">KELMT3:>status\r");
  // AUTOLF ON ends lines with CR LF; MONITOR OFF stops them.
  Type(
      "\x03"
      "AUTOLF ON\rK\r");
  adapter->ReadAll();
  kiss->Inject(Frame(b));
  EXPECT_EQ(adapter->ReadAll(), b + "\r\n");
  Type("\x03M OFF\rK\r");
  adapter->ReadAll();
  kiss->Inject(Frame(b));
  EXPECT_EQ(adapter->ReadAll(), "");
}

TEST_F(KissAdapterTest, LinesHeardInCommandModeWaitForConverseMode) {
  Ready();
  const std::string b = "W1AW>KELMT3:>status";
  Type("\x03");
  kiss->Inject(Frame(b));
  Type("MYCALL N0CALL-9\r");
  // The reply is the command's, never a monitor line.
  EXPECT_EQ(adapter->ReadAll(), "\rcmd:\rMYCALL was N0CALL-9\rcmd:");
  kiss->Inject(Frame(b));
  Type("K\r");
  EXPECT_EQ(adapter->ReadAll(), "\r" + b + "\r" + b + "\r");
  // With a bounded hold the oldest are lost and counted.
  KissOptions o;
  o.heldLineLimit = 2;
  Make(o);
  Type("\x03");
  for (int i = 1; i <= 3; ++i) kiss->Inject(Frame("W1AW>KELMT3:" + std::to_string(i)));
  adapter->BytesWaiting();
  Type("K\r");
  EXPECT_EQ(adapter->ReadAll(), "\rcmd:\rW1AW>KELMT3:2\rW1AW>KELMT3:3\r");
  EXPECT_EQ(adapter->counters().linesLost, 1);
}

TEST_F(KissAdapterTest, AFailedTransportWriteLeavesTheAdapterAsItWas) {
  Ready();
  Type("hello");
  kiss->FailWrite(1, 57);
  EXPECT_EQ(adapter->Write("\r"), 57);
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(adapter->Write("\r"), 0);  // the retry sends the line
  EXPECT_EQ(SentLines(), std::vector<std::string>{"p0 N0CALL-9>KELMT3,WIDE1-1,WIDE2-1:hello"});
  // Several lines in one write: none or all, never twice.
  kiss->ClearWrites();
  kiss->FailWrite(1, 57);
  EXPECT_EQ(adapter->Write("a\rb\r"), 57);
  EXPECT_EQ(adapter->Write("a\rb\r"), 0);
  EXPECT_EQ(Sent().size(), 2u);
  // A command sequence that sends no frame works while the transport refuses writes.
  kiss->FailWrite(1, 57, true);
  EXPECT_EQ(adapter->Write("\x03UN KELMT3\r"), 0);
  EXPECT_EQ(adapter->UnprotoText(), "KELMT3");
  EXPECT_EQ(adapter->ReadAll(), "\rcmd:\rUNPROTO was KELMT3 VIA WIDE1-1,WIDE2-1\rcmd:");
  EXPECT_EQ(adapter->Write("conv\rx\r"), 57);
  EXPECT_FALSE(adapter->Converse());  // nothing of the failed write took effect
  EXPECT_EQ(adapter->counters().writeFailures, 3);
}

TEST_F(KissAdapterTest, ALinkDropLosesNothingAlreadyReceived) {
  KissOptions o;
  o.txDelay = 30;
  Make(o);
  EXPECT_EQ(kiss->Written(), "\xC0\x01\x1E\xC0\xC0\x11\x1E\xC0");  // TXDELAY 300 ms on both ports
  Ready();
  const std::string b = Frame("W1AW>KELMT3:partial");
  kiss->Inject(Frame("W1AW>KELMT3:whole") + b.substr(0, 12));
  kiss->SetHealthy(false);
  EXPECT_FALSE(adapter->Healthy());
  EXPECT_EQ(adapter->ReadAll(), "W1AW>KELMT3:whole\r");
  kiss->Inject(b.substr(12) + Frame("W1AW>KELMT3:after"));  // the new link's first bytes
  EXPECT_TRUE(adapter->Reopen());
  EXPECT_EQ(kiss->reopens, 1);
  EXPECT_EQ(adapter->ReadAll(), "W1AW>KELMT3:after\r");
  EXPECT_EQ(kiss->Written(), "\xC0\x01\x1E\xC0\xC0\x11\x1E\xC0");  // settings sent again
  // The text TNC kept its state: still converse mode with the same call and path.
  Type("x\r");
  EXPECT_EQ(SentLines().back(), "p0 N0CALL-9>KELMT3,WIDE1-1,WIDE2-1:x");
  EXPECT_TRUE(adapter->Reopen());  // a healthy link is not reconnected
  EXPECT_EQ(kiss->reopens, 1);
}

TEST_F(KissAdapterTest, CommandsAndTheirReplies) {
  struct Case {
    const char* command;
    const char* reply;    // the line before the next prompt, "" none
    const char* unproto;  // the UNPROTO setting afterwards
  };
  const Case cases[] = {
      {"UN KELMT3 VIA WIDE1-1,WIDE2-1", "UNPROTO was CQ", "KELMT3 VIA WIDE1-1,WIDE2-1"},
      {"UN KELMT3 VIA A,B,C,D,E,F,G,H,I", "?bad", "KELMT3 VIA WIDE1-1,WIDE2-1"},
      {"UN KELMT3 WIDE", "?bad", "KELMT3 VIA WIDE1-1,WIDE2-1"},
      {"UN KELM-T3", "?bad", "KELMT3 VIA WIDE1-1,WIDE2-1"},
      {"UN ,", "?bad", "KELMT3 VIA WIDE1-1,WIDE2-1"},
      {"un fm18lv v wide2-2", "UNPROTO was KELMT3 VIA WIDE1-1,WIDE2-1", "FM18LV VIA WIDE2-2"},
      {"UNPROTO SPCL VIA RELAY WIDE", "UNPROTO was FM18LV VIA WIDE2-2", "SPCL VIA RELAY,WIDE"},
      {"UN KELMT3 VIA NONE", "UNPROTO was SPCL VIA RELAY,WIDE", "KELMT3"},
      {"UN", "UNPROTO KELMT3", "KELMT3"},
      {"MYCALL N0CALL-16", "?bad", "KELMT3"},
      {"MY n0call-7", "MYCALL was NOCALL", "KELMT3"},
      {"MYCALL", "MYCALL N0CALL-7", "KELMT3"},
      {"MYA WIDE", "MYALIAS was ", "KELMT3"},
      {"ECHO maybe", "?bad", "KELMT3"},
      {"FLOW off", "", "KELMT3"},
      {"FLOW", "FLOW off", "KELMT3"},
      {"C N0CALL", "?no connections in KISS mode", "KELMT3"},
      {"TXD 300", "?bad", "KELMT3"},
      {"", "", "KELMT3"},
  };
  Type("\x03");
  adapter->ReadAll();
  for (const auto& c : cases) {
    Type(c.command);
    Type("\r");
    const std::string want = *c.reply ? "\r"s + c.reply + "\rcmd:" : "\rcmd:";
    EXPECT_EQ(adapter->ReadAll(), want) << c.command;
    EXPECT_EQ(adapter->UnprotoText(), c.unproto) << c.command;
  }
  EXPECT_EQ(adapter->MyCallText(), "N0CALL-7");
  EXPECT_EQ(kiss->Written(), "");
  // KISS settings given as commands go to both ports.
  Type("TXDELAY 40\r");
  EXPECT_EQ(adapter->ReadAll(), "\rTXDELAY was default\rcmd:");
  Type("FULL ON\r");
  EXPECT_EQ(kiss->Written(), "\xC0\x01\x28\xC0\xC0\x11\x28\xC0\xC0\x05\x01\xC0\xC0\x15\x01\xC0");
}

TEST_F(KissAdapterTest, LineEditingEchoAndRefusedLines) {
  // Without MYCALL nothing is sent.
  Type("hello\r");
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(adapter->counters().txRefused, 1);
  KissOptions o;
  o.myCall = "N0CALL";
  o.echo = true;
  Make(o);
  Type("ab\bc\r");
  EXPECT_EQ(adapter->ReadAll(), "ab\b \bc\r");
  Type("xyz\x18ok\r");                 // Ctrl-X cancels the line
  Type("a\x05\x01"s + "b\r");          // Ctrl-E and other controls are not text
  Type(std::string(300, 'L') + "\r");  // cut at the longest information field
  const auto lines = SentLines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "p0 N0CALL>CQ:ac");
  EXPECT_EQ(lines[1], "p0 N0CALL>CQ:ok");
  EXPECT_EQ(lines[2], "p0 N0CALL>CQ:ab");
  EXPECT_EQ(lines[3], "p0 N0CALL>CQ:" + std::string(256, 'L'));
  EXPECT_EQ(MakeKissChannel(nullptr, o), nullptr);
  EXPECT_EQ(MakeKissChannel(std::make_unique<FakeChannel>(), o)->Describe(), "KISS fake");
}

TEST(KissPortNames, SplitIntoDeviceOrHostAndPort) {
  struct Case {
    const char* name;
    bool ok, tcp;
    const char *device, *host;
    int port;
  };
  const Case cases[] = {
      {"kiss:/dev/ttyUSB0", true, false, "/dev/ttyUSB0", "", 0},
      {"KISS:COM1:", true, false, "COM1:", "", 0},
      {"kiss-tcp:127.0.0.1:8001", true, true, "", "127.0.0.1", 8001},
      {"Kiss-Tcp:localhost:1", true, true, "", "localhost", 1},
      {"kiss-tcp:[::1]:65535", true, true, "", "::1", 65535},
      {"kiss:", false, false, "", "", 0},
      {"kiss-tcp:host", false, false, "", "", 0},
      {"kiss-tcp::8001", false, false, "", "", 0},
      {"kiss-tcp:host:0", false, false, "", "", 0},
      {"kiss-tcp:host:65536", false, false, "", "", 0},
      {"kiss-tcp:host:80x", false, false, "", "", 0},
      {"COM1:", false, false, "", "", 0},
      {"/dev/ttyS0", false, false, "", "", 0},
  };
  for (const auto& c : cases) {
    const auto p = ParseKissPortName(c.name);
    ASSERT_EQ(bool(p), c.ok) << c.name;
    if (!p) continue;
    EXPECT_EQ(p->tcp, c.tcp) << c.name;
    EXPECT_EQ(p->device, c.device) << c.name;
    EXPECT_EQ(p->host, c.host) << c.name;
    EXPECT_EQ(p->port, c.port) << c.name;
  }
}

}  // namespace
