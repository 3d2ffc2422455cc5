// The AGW interface: the header's bytes, the reader on whole, cut, garbled and over-long messages,
// the port names, and the link under the KISS adapter on a scripted connection (its requests, the
// frames both ways, the kinds it does not take, and a fault that drops and makes the connection
// again).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/channel.h"
#include "serial/agw.h"
#include "serial/agw_link.h"
#include "serial/ax25.h"
#include "serial/kiss_adapter.h"

using namespace kelm::serial;
using kelm::platform::FakeChannel;

namespace {

std::string FrameOf(std::string_view monitorLine) {
  const auto f = ParseMonitorLine(monitorLine);
  return f ? EncodeUiFrame(*f) : std::string();
}

TEST(AgwHeader, LayoutIsLittleEndianWithNulPaddedCalls) {
  AgwHeader h;
  h.port = 2;
  h.kind = 'K';
  h.pid = 0xF0;
  h.callFrom = "N0CALL-9";
  h.callTo = "KELMT3";
  h.user = 0x01020304;
  const std::string bytes = AgwMessageBytes(h, std::string(300, 'x'));
  ASSERT_EQ(bytes.size(), 36u + 300u);
  const std::string head = bytes.substr(0, 36);
  EXPECT_EQ(head, std::string("\x02\0\0\0K\0\xF0\0N0CALL-9\0\0KELMT3\0\0\0\0\x2C\x01\0\0\x04\x03\x02\x01", 36));
  const AgwHeader back = ParseAgwHeader(bytes);
  EXPECT_EQ(back.port, 2);
  EXPECT_EQ(back.kind, 'K');
  EXPECT_EQ(back.pid, 0xF0);
  EXPECT_EQ(back.callFrom, "N0CALL-9");
  EXPECT_EQ(back.callTo, "KELMT3");
  EXPECT_EQ(back.dataLength, 300u);
  EXPECT_EQ(back.user, 0x01020304u);
  // A call field with no NUL and unprintable bytes: ten characters at most, printable ones only.
  std::string odd = head;
  odd.replace(8, 10, "ABCDE\x1b[31m");
  EXPECT_EQ(ParseAgwHeader(odd).callFrom, "ABCDE[31m");
}

TEST(AgwHeader, KindTableNamesEveryKindUsed) {
  struct Case {
    char kind;
    const char* name;
  } cases[] = {{'R', "version"},     {'G', "port list"}, {'X', "call registration"},
               {'k', "raw frames on"}, {'K', "raw frame"}, {'Q', "unknown"}};
  for (const auto& c : cases) EXPECT_STREQ(AgwKindName(c.kind), c.name) << c.kind;
}

TEST(AgwHeader, RawFrameCarriesTheTypeByteAndTheFrame) {
  const std::string ax25 = FrameOf("N0CALL>KELMT3,WIDE1-1:!4903.50N/07201.75W-");
  const std::string msg = AgwRawFrameBytes(1, ax25);
  const AgwHeader h = ParseAgwHeader(msg);
  EXPECT_EQ(h.kind, 'K');
  EXPECT_EQ(h.port, 1);
  EXPECT_EQ(h.callFrom, "N0CALL");
  EXPECT_EQ(h.callTo, "KELMT3");
  EXPECT_EQ(h.dataLength, ax25.size() + 1);
  EXPECT_EQ(msg[36], '\0');
  EXPECT_EQ(AgwRawFrameAx25(msg.substr(36)), ax25);
  // No frame after the type byte, or a type byte that is not a data frame's: nothing.
  EXPECT_EQ(AgwRawFrameAx25(std::string(1, '\0')), "");
  EXPECT_EQ(AgwRawFrameAx25("\x01" + ax25), "");
}

// Each case: the stream fed (in one piece and byte by byte), the kinds of the messages that come
// out, whether the stream is found garbled, and what the fault says.
TEST(AgwReader, CutsTheStreamIntoMessagesAndStopsAtAGarbledOne) {
  AgwHeader r;
  r.kind = 'R';
  AgwHeader g;
  g.kind = 'G';
  const std::string version = AgwMessageBytes(r, std::string(8, '\0'));
  const std::string ports = AgwMessageBytes(g, "1;Port1;");
  std::string longHead = AgwMessageBytes(r);
  longHead[28] = '\x01';
  longHead[29] = '\x10';  // 4097 bytes of data
  std::string nulKind = version;
  nulKind[4] = '\0';
  AgwHeader q;
  q.kind = 'Q';
  struct Case {
    const char* what;
    std::string stream;
    std::string kinds;
    bool garbled;
    std::string fault;
  } cases[] = {
      {"two whole messages", version + ports, "RG", false, ""},
      {"a short message waits", version + ports.substr(0, 40), "R", false, ""},
      {"a header alone waits", ports.substr(0, 20), "", false, ""},
      {"an unknown kind is a message", AgwMessageBytes(q, "abc") + version, "QR", false, ""},
      {"a length beyond the buffer", version + longHead + std::string(64, 'x'), "R", true,
       "data length 4097 beyond 4096"},
      {"a kind byte that is no letter", nulKind, "", true, "kind byte 0x00 is no letter"},
  };
  for (const auto& c : cases) {
    for (const bool bytewise : {false, true}) {
      AgwReader reader;
      std::vector<AgwMessage> out;
      bool sound = true;
      if (bytewise) {
        for (char ch : c.stream) sound = reader.Feed(std::string_view(&ch, 1), out) && sound;
      } else {
        sound = reader.Feed(c.stream, out);
      }
      std::string kinds;
      for (const auto& m : out) kinds.push_back(m.header.kind);
      EXPECT_EQ(kinds, c.kinds) << c.what << (bytewise ? " (bytewise)" : "");
      EXPECT_EQ(!sound, c.garbled) << c.what;
      EXPECT_EQ(reader.Fault(), c.fault) << c.what;
      if (c.garbled) {
        // Nothing more is taken until the reader is reset for a new connection.
        out.clear();
        EXPECT_FALSE(reader.Feed(version, out));
        EXPECT_TRUE(out.empty());
        reader.Reset();
        EXPECT_TRUE(reader.Feed(version, out));
        EXPECT_EQ(out.size(), 1u);
      }
    }
  }
}

TEST(AgwPortName, HostPortAndRadioPort) {
  struct Case {
    const char* name;
    bool valid;
    const char* host;
    int tcp, radio;
  } cases[] = {
      {"agw:127.0.0.1:8000", true, "127.0.0.1", 8000, 0},
      {"AGW:modem.local:8000:1", true, "modem.local", 8000, 1},
      {"agw:[::1]:8000:2", true, "::1", 8000, 2},
      {"agw:[::1]:8000", true, "::1", 8000, 0},
      {"agw:host", false, "", 0, 0},
      {"agw::8000", false, "", 0, 0},
      {"agw:host:0", false, "", 0, 0},
      {"agw:host:65536", false, "", 0, 0},
      {"agw:host:8000:256", false, "", 0, 0},
      {"agw:host:8000:", false, "", 0, 0},
      {"agw:host:8000:1:2", false, "", 0, 0},
      {"agw:[::1:8000", false, "", 0, 0},
      {"kiss-tcp:host:8001", false, "", 0, 0},
  };
  for (const auto& c : cases) {
    const auto p = ParseAgwPortName(c.name);
    ASSERT_EQ(bool(p), c.valid) << c.name;
    if (!p) continue;
    EXPECT_EQ(p->host, c.host) << c.name;
    EXPECT_EQ(p->tcpPort, c.tcp) << c.name;
    EXPECT_EQ(p->radioPort, c.radio) << c.name;
  }
}

// The KISS adapter on an AGW link whose connections are scripted fakes (the last one made is
// `conn`); each connection made is counted.
struct AgwStation {
  explicit AgwStation(int radioPort = 0, bool upAtStart = true) {
    auto connect = [this, upAtStart](bool first) {
      auto c = std::make_unique<FakeChannel>();
      c->SetHealthy(!first || upAtStart);
      conn = c.get();
      ++connections;
      return c;
    };
    auto l = std::make_unique<AgwLink>(connect, "agw:test:8000", radioPort, "N0CALL-9");
    link = l.get();
    KissOptions o;
    o.myCall = "N0CALL-9";
    o.txDelay = 30;  // a KISS setting, which has no meaning on an AGW link
    adapter = std::make_unique<KissAdapter>(std::move(l), o);
  }
  // The messages the station sent on the current connection since the last call.
  std::vector<AgwMessage> Sent() {
    AgwReader r;
    std::vector<AgwMessage> out;
    r.Feed(conn->Written(), out);
    conn->ClearWrites();
    return out;
  }
  static std::string Kinds(const std::vector<AgwMessage>& ms) {
    std::string k;
    for (const auto& m : ms) k.push_back(m.header.kind);
    return k;
  }
  FakeChannel* conn = nullptr;
  AgwLink* link = nullptr;
  int connections = 0;
  std::unique_ptr<KissAdapter> adapter;
};

TEST(AgwLink, AsksVersionPortsRegistersAndRawFramesOnEachConnection) {
  AgwStation st;
  const auto sent = st.Sent();
  ASSERT_EQ(AgwStation::Kinds(sent), "RXkG");  // and no trace of the KISS timing
  EXPECT_EQ(sent[1].header.callFrom, "N0CALL-9");
  AgwHeader r;
  r.kind = 'R';
  std::string v(8, '\0');
  v[0] = 2;
  v[4] = 7;
  AgwHeader g;
  g.kind = 'G';
  AgwHeader x;
  x.kind = 'X';
  st.conn->Inject(AgwMessageBytes(r, v) + AgwMessageBytes(g, "2;Port1 a;Port2 b;") +
                  AgwMessageBytes(x, std::string(1, '\0')));
  st.adapter->BytesWaiting();
  EXPECT_EQ(st.link->ServerVersion(), "2.7");
  EXPECT_EQ(st.link->ServerPorts(), 2);
  EXPECT_EQ(st.link->counters().registrationsRefused, 1);
  EXPECT_TRUE(st.adapter->Healthy());
}

TEST(AgwLink, FramesBothWaysOnTheChosenRadioPort) {
  AgwStation st(1);
  st.Sent();
  // Station text to the air: one raw frame on radio port 1, the frame the KISS adapter codes.
  ASSERT_EQ(st.adapter->Write("\x03UN KELMT3 VIA WIDE1-1,WIDE2-1\rK\r!4903.50N/07201.75W-\r"), 0);
  auto sent = st.Sent();
  ASSERT_EQ(AgwStation::Kinds(sent), "K");
  EXPECT_EQ(sent[0].header.port, 1);
  EXPECT_EQ(sent[0].data, std::string(1, '\0') + FrameOf("N0CALL-9>KELMT3,WIDE1-1,WIDE2-1:!4903.50N/07201.75W-"));
  // A frame from another source call (the adapter's MYCALL changed) registers that call first.
  ASSERT_EQ(st.adapter->Write("\x03MYCALL N0CALL-7\rK\rhi\r"), 0);
  EXPECT_EQ(AgwStation::Kinds(st.Sent()), "XK");
  st.adapter->ReadAll();  // the command replies

  // Heard frames: those on radio port 1 (and 2, the adapter's second port) become monitor lines;
  // another port, other kinds, a raw frame without a frame and a broken frame do not.
  AgwHeader other;
  other.kind = 'T';
  other.port = 1;
  st.conn->Inject(AgwRawFrameBytes(1, FrameOf("W1AW>KELMT3:>one")) + AgwRawFrameBytes(0, FrameOf("W1AW>KELMT3:>zero")) +
                  AgwMessageBytes(other, "text") + AgwRawFrameBytes(1, "") + AgwRawFrameBytes(1, "\x01\x02\x03") +
                  AgwRawFrameBytes(1, FrameOf("W1AW>KELMT3:>two")));
  EXPECT_EQ(st.adapter->ReadAll(), "W1AW>KELMT3:>one\rW1AW>KELMT3:>two\r");
  EXPECT_EQ(st.link->counters().framesHeard, 3);  // the broken one is the adapter's to drop
  EXPECT_EQ(st.link->counters().messagesIgnored, 3);
  EXPECT_EQ(st.adapter->counters().framesDropped, 1);
}

// A fault of the server's stream: the link says why, is down at once, and the next Reopen makes a
// new connection that asks for everything again; a connection cut partway through a message never
// joins it to the next connection's bytes.
TEST(AgwLink, AGarbledStreamIsAFaultAndANewConnection) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string fault;
  };
  std::string longHead = AgwRawFrameBytes(0, FrameOf("W1AW>KELMT3:>x"));
  longHead[28] = '\xFF';
  longHead[29] = '\xFF';
  longHead[30] = '\xFF';
  longHead[31] = '\x7F';
  AgwHeader g;
  g.kind = 'G';
  const Case cases[] = {
      {"length beyond the buffer", longHead, "garbled message from the software TNC (data length 2147483647 beyond 4096)"},
      {"no letter", std::string(36, '\x01'), "garbled message from the software TNC (kind byte 0x01 is no letter)"},
      {"radio port missing", AgwMessageBytes(g, "1;Port1;"), "the software TNC has 1 radio port, port 1 was asked for"},
  };
  for (const auto& c : cases) {
    const int radio = c.what == std::string("radio port missing") ? 1 : 0;
    AgwStation st(radio);
    EXPECT_TRUE(st.adapter->Healthy());
    st.conn->Inject(AgwRawFrameBytes(radio, FrameOf("W1AW>KELMT3:>before")) + c.bytes);
    EXPECT_EQ(st.adapter->ReadAll(), "W1AW>KELMT3:>before\r") << c.what;
    EXPECT_FALSE(st.adapter->Healthy()) << c.what;
    EXPECT_EQ(st.adapter->Fault(), c.fault) << c.what;
    EXPECT_NE(st.adapter->Write("lost\r"), 0) << c.what;
    ASSERT_TRUE(st.adapter->Reopen()) << c.what;
    EXPECT_EQ(st.connections, 2) << c.what;
    EXPECT_EQ(AgwStation::Kinds(st.Sent()), "RXkG") << c.what;
    EXPECT_TRUE(st.adapter->Healthy());
    EXPECT_EQ(st.adapter->Fault(), "");
  }

  // A connection lost halfway through a message: the rest of it is not looked for on the next one.
  AgwStation st;
  const std::string heard = AgwRawFrameBytes(0, FrameOf("W1AW>KELMT3:>whole"));
  st.conn->Inject(heard.substr(0, 50));
  st.adapter->BytesWaiting();
  st.conn->SetHealthy(false);
  st.adapter->BytesWaiting();
  st.conn->SetHealthy(true);
  ASSERT_TRUE(st.adapter->Reopen());
  st.adapter->BytesWaiting();
  EXPECT_EQ(st.connections, 1);  // a dropped TCP link is reconnected by the device itself
  EXPECT_EQ(AgwStation::Kinds(st.Sent()), "RXkGRXkG");
  st.conn->Inject(heard);
  EXPECT_EQ(st.adapter->ReadAll(), "W1AW>KELMT3:>whole\r");
}

TEST(AgwLink, ServerNotUpAtStartIsDownUntilItAnswers) {
  AgwStation st(0, false);
  EXPECT_FALSE(st.adapter->Healthy());
  EXPECT_EQ(st.conn->Written(), "");
  st.conn->SetHealthy(true);  // the connection is made
  ASSERT_TRUE(st.adapter->Reopen());
  st.adapter->BytesWaiting();
  EXPECT_EQ(AgwStation::Kinds(st.Sent()), "RXkG");
}

}  // namespace
