// The monitor header: clean-up of the received line, Parsepak's fields, filters and acceptance,
// relay unwrapping, the own packet heard back, and the header memory.
#include "decode/header.h"

#include <gtest/gtest.h>

#include "decode/decode_fixture.h"
#include "decode/decode_state.h"
#include "messaging/message_state.h"
#include "platform/channel.h"
#include "serial/ports.h"

namespace kelm::testing {
namespace {

class HeaderTest : public DecodeTest {
 protected:
  // Clean-up and Parsepak only, on a fresh packet record as a line enters; returns the line as
  // they left it.
  std::string Parse(std::string line) {
    G.dec.rx.Reset();
    if (PrepareLine(line) == LineRoute::Parse) Parsepak(line);
    return line;
  }
};

TEST_F(HeaderTest, CleanUpOfTheLine) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"p1 N0CALL>KELM:!4903.50N/07201.75W-", "N0CALL>KELM:!4903.50N/07201.75W-"},
      {"p2 N0CALL>KELM:>xyz", "N0CALL>KELM:>xyz"},
      {"\a#N0CALL>KELM:>xyz", "N0CALL>KELM:>xyz"},
      {" N0CALL>KELM:>xyz", " N0CALL>KELM:>xyz"},  // a leading blank is kept
      {"\x01\x02\x03", "\x03"},                    // at most length - 1 characters go
      {"", ""},
  };
  for (const auto& c : cases) {
    std::string line = c.in;
    PrepareLine(line);
    EXPECT_EQ(line, c.out) << c.in;
  }
}

TEST_F(HeaderTest, NetRelayPutsLanTrafficOnTheAirWithoutControlCharacters) {
  auto* tnc = new platform::FakeChannel;
  UseTncChannel(std::unique_ptr<platform::Channel>(tnc));
  G.set.TncPortOn = true;
  G.set.LanMode = 1;
  std::string line = "N0LAN>AIR:>net\x03 news\rMYCALL X";
  PrepareLine(line);
  // One line to the TNC: no Ctrl-C to drop it into command mode, no CR to start a second line.
  EXPECT_EQ(tnc->Written(), "}N0LAN>ZIP:>net newsMYCALL X\r");
}

TEST_F(HeaderTest, FieldsFiltersAndAcceptance) {
  using enum Acceptance;
  struct Case {
    const char* line;
    const char* tag;
    const char* call9;
    const char* to;
    Acceptance accept;
  } cases[] = {
      {"N0CALL>KELM:>xyz", "KEL", "N0CALL   ", "KELM     ", Decode},
      {"AB>KELM:Test", "No>:", "", "", Ignore},           // source of 2 characters
      {"N0CALL-1234>KELM:Test", "No>:", "", "", Ignore},  // source of 11 characters
      {"N0CALL*>KELM,WIDE:>xyz", "KEL", "N0CALL   ", "KELM     ", Decode},
      {"AB1>KELM:>xyz", "KEL", "AB1      ", "KELM     ", Decode},              // the shortest source
      {"N0CALL-15>KELM:>xyz", "KEL", "N0CALL-15", "KELM     ", Decode},        // nine characters
      {"N0CALL-15*>KELM,WIDE:>xyz", "KEL", "N0CALL-15", "KELM     ", Decode},  // nine and its "*": ten
      {"N0CALL>KELM-1:>xyz", "KEL", "N0CALL   ", "KELM     ", Decode},
      {"N0CALL>BEACON:>xyz", "KEL", "N0CALL   ", "BEACON   ", Decode},
      {"N0CALL>AB,WIDE:>xyz", "To?", "N0CALL   ", "AB       ", Ignore},
      {"N0CALL>QXZ:>hello", "To?", "N0CALL   ", "QXZ      ", Ignore},     // not this protocol's destination
      {"N0CALL>QXZ:`abcdefgh", "Mic-E", "N0CALL   ", "QXZ      ", MicE},  // Mic-E, any destination
      {"N0CALL>QXZ:'abcdefgh", "Old-E", "N0CALL   ", "QXZ      ", MicE},
      {"N0CALL>QXZ:\x1d"
       "abcdefgh",
       "Mic-b", "N0CALL   ", "QXZ      ", MicE},
      {"N0CALL>QXZ:`abc", "To?", "N0CALL   ", "QXZ      ", Ignore},  // too short for Mic-E
      {"N0CALL>KELM,WIDE,WIDE,WIDE,WIDE,WIDE,WIDE*:>xyz", ">>>*", "N0CALL   ", "", Ignore},
      {"N0CALL>KELM,WIDE*,WIDE,WIDE,WIDE,WIDE,WIDE:>xyz", "KEL", "N0CALL   ", "KELM     ", Decode},
      {"N0CALL>KELM:", "Hdr?", "N0CALL   ", "", Ignore},  // no payload
      {"N0CALL>KELM:>xyz", "KEL", "N0CALL   ", "KELM     ", Decode},
      {"N0CALL>KELM!xyz", "Hdr?", "N0CALL   ", "", Ignore},       // no header end
      {"N0MY>KELM,WIDE*:>back", "My:", "N0MY     ", "", Ignore},  // the own packet heard back
      {"N0CALL>DGPS:abcdefghijklmnopqrs.t", "KEL", "N0CALL   ", "DGPS     ", Decode},
  };
  for (const auto& c : cases) {
    G.dec.rx.Call9.clear();
    G.dec.rx.PacketTo.clear();
    Parse(c.line);
    EXPECT_EQ(G.dec.rx.PacketTag, c.tag) << c.line;
    EXPECT_EQ(G.dec.rx.AcceptCode, c.accept) << c.line;
    if (*c.call9) {
      EXPECT_EQ(G.dec.rx.Call9, c.call9) << c.line;
    }
    if (*c.to) {
      EXPECT_EQ(G.dec.rx.PacketTo, c.to) << c.line;
    }
  }
}

// The destination filter: a frame with another program's destination is kept out and counted; a
// message addressed to this station is read whatever its destination; with the filter off
// nothing is kept out.
TEST_F(HeaderTest, DestinationFilterCountsWhatItHidesAndNeverHidesAMessageToUs) {
  struct Case {
    bool filterOn;
    const char* line;
    Acceptance accept;
    long counted;  // added to the count
  } cases[] = {
      {true, "N0CALL>QXZ123:!4000.00N/10500.00W-a software TNC's own beacon", Acceptance::Ignore, 1},
      {true, "N0CALL>QXZ123::N0MY     :are you there?{7", Acceptance::Decode, 0},   // to us
      {true, "N0CALL>QXZ123::N0OTHER  :not for us{8", Acceptance::Ignore, 1},
      {true, "N0CALL>KELM:>a destination of ours", Acceptance::Decode, 0},
      {true, "N0CALL>KELM!no header end", Acceptance::Ignore, 0},  // refused before the filter
      {false, "N0CALL>QXZ123:!4000.00N/10500.00W-the filter off", Acceptance::Decode, 0},
  };
  for (const auto& c : cases) {
    G.set.OtherFilterOn = c.filterOn;
    const long before = G.dec.DestinationFiltered;
    Parse(c.line);
    EXPECT_EQ(G.dec.rx.AcceptCode, c.accept) << c.line;
    EXPECT_EQ(G.dec.DestinationFiltered - before, c.counted) << c.line;
  }
  G.set.OtherFilterOn = true;
  // Heard whole, the message to us is filed (and answered) like any other.
  const int before = G.msg.IncomingCount;
  Hear("N0CALL>QXZ123::N0MY     :are you there?{7");
  EXPECT_EQ(G.msg.IncomingCount, before + 1);
}

TEST_F(HeaderTest, SwitchesThatWidenOrNarrowAcceptance) {
  G.set.OtherFilterOn = false;
  Parse("N0CALL>QXZ:>hello");
  EXPECT_EQ(G.dec.rx.AcceptCode, Acceptance::Decode);
  G.set.OtherFilterOn = true;

  G.set.AltNetTo = "MYNET";
  Parse("N0CALL>KELM:>hello");
  EXPECT_EQ(G.dec.rx.AcceptCode, Acceptance::Ignore);
  Parse("N0CALL>MYNET:>hello");
  EXPECT_EQ(G.dec.rx.AcceptCode, Acceptance::Decode);
  G.set.AltNetTo.clear();

  G.set.SpecialMode = true;
  Parse("N0CALL>KELM:>hello");
  EXPECT_EQ(G.dec.rx.AcceptCode, Acceptance::Ignore);
  Parse("N0CALL>SPCL:>hello");
  EXPECT_EQ(G.dec.rx.AcceptCode, Acceptance::Decode);
  Parse("N0CALL>KELM::N0MY     :hi");  // addressed to this station
  EXPECT_EQ(G.dec.rx.AcceptCode, Acceptance::Decode);
  G.set.SpecialMode = false;

  G.set.HfGateFilterOn = true;
  Parse("N0CALL>KELM,GATE*:>hello");
  EXPECT_EQ(G.dec.rx.PacketTag, "GFL*");
  G.set.HfGateFilterOn = false;

  G.set.PathLengthLimit = 0;
  Parse("N0CALL>KELM,WIDE,WIDE,WIDE,WIDE,WIDE,WIDE*:>xyz");
  EXPECT_EQ(G.dec.rx.PacketTag, "KEL");
}

// Every pair of destination characters is accepted exactly when it occurs in the texts of this
// protocol's destinations (separators included), whatever the characters around it.
TEST_F(HeaderTest, DestinationPairsAreAcceptedAsTheTextsHoldThem) {
  constexpr std::string_view Texts =
      "AC,AI,AN,KE,BE,ID,CQ,DF,DR,DX,GP,JA,MA,MI,NE,NA PH,RA,QS,QT,SA,SI,SK,SP,SY,TC,TE,TR,WI,WX,ZI";
  std::string chars = ",-.0123456789";
  for (char c = 'A'; c <= 'Z'; ++c) chars += c;
  chars += "az~";
  for (char a : chars)
    for (char b : chars) {
      const std::string pair = {a, b};
      Parse("N0CALL>" + pair + "Q:>hello");
      const bool listed = Texts.find(pair) != std::string_view::npos;
      EXPECT_EQ(G.dec.rx.AcceptCode, listed ? Acceptance::Decode : Acceptance::Ignore) << pair;
    }
}

TEST_F(HeaderTest, AeaDestinationFollowsTheLastGreaterThan) {
  G.set.TncType = -1;
  Parse("N0CALL>WIDE*>RELAY>KELM:>hello");
  EXPECT_EQ(G.dec.rx.PacketTo, "KELM     ");
  EXPECT_EQ(G.dec.rx.AcceptCode, Acceptance::Decode);
}

TEST_F(HeaderTest, RelayedPacketsAreUnwrapped) {
  EXPECT_EQ(Parse("N0CALL-1>KELM,RELAY*:}N0CALL-7>KELM,WIDE:>hello"),
            "N0CALL-7>KELM,WIDE,N0CALL-1>KELM,RELAY*:>hello");
  EXPECT_EQ(G.dec.rx.Call9, "N0CALL-7 ");
  // Two levels: unwrapped twice.
  EXPECT_EQ(Parse("A1B-1>KELM,RELAY*:}A1B-7>KELM:}A1B-9>KELM:>hi"),
            "A1B-9>KELM,A1B-7>KELM,A1B-1>KELM,RELAY*:>hi");
  EXPECT_EQ(G.dec.rx.Call9, "A1B-9    ");
  EXPECT_EQ(G.dec.rx.AcceptCode, Acceptance::Decode);
  // No inner header end: decoded as the outer packet.
  EXPECT_EQ(Parse("N0CALL-1>KELM:}garbage"), "N0CALL-1>KELM:}garbage");
  EXPECT_EQ(G.dec.rx.Call9, "N0CALL-1 ");
}

TEST_F(HeaderTest, LongLinesAndNonPacketLines) {
  const std::string head = "N0CALL>KELM:>";
  EXPECT_EQ(Hear(head + std::string(165 - head.size(), 'x')), "New:");
  EXPECT_EQ(Hear("N1CALL>KELM:>" + std::string(166 - head.size(), 'x')), "Long");
  EXPECT_EQ(FindStation("N1CALL   "), -1);
  EXPECT_EQ(Hear("$GPRMC,123519,A,4807.038,N"), "Hrd:");  // a stray sentence is not decoded
}

TEST_F(HeaderTest, HeaderMemoryAndHeardDirect) {
  Hear("N1AAA*>KELM,WIDE:>xyz");  // its first "*" ends the source: repeated, not direct
  Hear("N2BBB>KELM,WIDE:>xyz");
  Hear("N3CCC>KELM,WIDE*:>xyz");
  Hear("N4DDD>KELM:>direct, but * in the text");
  auto header = [](const char* call) {
    return G.dec.StationHeader[size_t(FindStation(text::Pad(call, 9)))].Str();
  };
  EXPECT_EQ(header("N1AAA"), text::Pad(" N1AAA*>KELM,WIDE:", 50));
  EXPECT_EQ(header("N2BBB"), text::Pad("*N2BBB>KELM,WIDE:", 50));
  EXPECT_EQ(header("N3CCC")[0], ' ');
  EXPECT_EQ(header("N4DDD")[0], '*');
  // Column 1 is never reset by packets; the rest is the newest header.
  HearAfter(11, "N2BBB>KELM,RELAY*:>xyz");
  EXPECT_EQ(header("N2BBB"), text::Pad("*N2BBB>KELM,RELAY*:", 50));
}

TEST_F(HeaderTest, PortPrefixedLineDecodesAsTheSame) {
  EXPECT_EQ(Hear("p1 N0CALL>KELM:!4903.50N/07201.75W-"), "Pos:");
  EXPECT_EQ(Cols(RowOf("N0CALL"), 19, 18), "4903.50N/07201.75W");
}

}  // namespace
}  // namespace kelm::testing
