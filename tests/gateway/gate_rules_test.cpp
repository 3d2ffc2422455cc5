// The gateway's rules as pure functions: each rule of the way up (radio to feed) with a packet it
// refuses and one it lets through with the exact line sent, the 30 s duplicate window, the choice
// of messages (and owed positions) for the way down with the exact third-party payload, what the
// memories take from heard lines, and the radio's rate bound on a clock of plain numbers.
#include <gtest/gtest.h>

#include <string>
#include <unordered_map>

#include "gateway/gate_rules.h"

namespace kelm::gate {
namespace {

// DecideUp and DecideDown get monitor lines as text and times as plain seconds, and the tests
// compare the rule and the exact text that come out. The decisions read the memories without
// changing them, so a test that wants a packet remembered passes the decision's key to GatedUp or
// GatedDown itself. NoteHeard fills the heard stations and recent packets from heard lines, and
// Forget prunes them by the time it is given.
constexpr const char* MyCall = "N0GATE";

// Each row depends on its line, the feed flag and MyCall alone. The rows fix how far a rule
// reaches: the own call matches in any case but with its SSID, NOGATE must be a whole path
// element, and a third-party packet is judged by the packet inside it.
TEST(GateUp, EachRuleRefusesItsPacketsAndLetsTheOthersThroughAsHeard) {
  struct Case {
    const char* why;
    const char* heard;
    bool fromFeed;
    UpRule rule;
    const char* sent;  // the line for the feed when gated
  } cases[] = {
      {"path as heard, digipeater marks kept", "N0ABC>KELMT3,WIDE1-1*,WIDE2-1:!3944.00N/10459.00W-home", false,
       UpRule::Gated, "N0ABC>KELMT3,WIDE1-1*,WIDE2-1,qAR,N0GATE:!3944.00N/10459.00W-home"},
      {"no path", "N0ABC-7>S9SUUT:`pV{l\"![/>mobile", false, UpRule::Gated,
       "N0ABC-7>S9SUUT,qAR,N0GATE:`pV{l\"![/>mobile"},
      {"a two-port TNC's port prefix is not the packet's", "p2 N0ABC>KELMT3:>on port 2", false, UpRule::Gated,
       "N0ABC>KELMT3,qAR,N0GATE:>on port 2"},

      {"heard on the feed", "N0ABC>KELMT3,qAR,K0OTH:>status", true, UpRule::FromFeed, ""},

      {"no header", "cmd:", false, UpRule::NotMonitorLine, ""},
      {"no payload", "N0ABC>KELMT3,WIDE1-1:", false, UpRule::NotMonitorLine, ""},
      {"a blank in the source", "N0 ABC>KELMT3:>x", false, UpRule::NotMonitorLine, ""},
      {"an empty path element", "N0ABC>KELMT3,,WIDE1-1:>x", false, UpRule::NotMonitorLine, ""},
      {"a path ending in a comma", "N0ABC>KELMT3,WIDE1-1*,:>x", false, UpRule::NotMonitorLine, ""},
      {"a source of 10 characters", "N0ABCDEF-1>KELMT3:>x", false, UpRule::NotMonitorLine, ""},
      {"nine digipeaters", "N0ABC>KELMT3,A,B,C,D,E,F,G,H,I:>x", false, UpRule::NotMonitorLine, ""},
      {"an escape in the header", "N0ABC\x1b[2J>KELMT3:>x", false, UpRule::NotMonitorLine, ""},
      {"eight digipeaters", "N0ABC>KELMT3,A,B,C,D,E,F,G,H*:>x", false, UpRule::Gated,
       "N0ABC>KELMT3,A,B,C,D,E,F,G,H*,qAR,N0GATE:>x"},

      {"own packet heard back", "N0GATE>KELMT3,WIDE1-1*:!3944.00N/10459.00W-me", false, UpRule::OwnPacket, ""},
      {"own packet, other case", "n0gate>KELMT3:>me", false, UpRule::OwnPacket, ""},
      {"another SSID of the call is another station", "N0GATE-9>KELMT3:>car", false, UpRule::Gated,
       "N0GATE-9>KELMT3,qAR,N0GATE:>car"},

      {"TCPIP", "N0ABC>KELMT3,TCPIP*:>from the net", false, UpRule::NoGatePath, ""},
      {"TCPXX", "N0ABC>KELMT3,TCPXX*:>x", false, UpRule::NoGatePath, ""},
      {"NOGATE", "N0ABC>KELMT3,WIDE1-1*,NOGATE:>keep me local", false, UpRule::NoGatePath, ""},
      {"RFONLY", "N0ABC>KELMT3,RFONLY,WIDE2-1:>x", false, UpRule::NoGatePath, ""},
      {"a path element that only starts with NOGATE", "N0ABC>KELMT3,NOGATEX:>x", false, UpRule::Gated,
       "N0ABC>KELMT3,NOGATEX,qAR,N0GATE:>x"},
      {"NOGATE in the payload only", "N0ABC>KELMT3,WIDE1-1:>NOGATE TCPIP", false, UpRule::Gated,
       "N0ABC>KELMT3,WIDE1-1,qAR,N0GATE:>NOGATE TCPIP"},

      {"third-party with TCPIP inside (another gateway's)",
       "K0OTH>KELMT3,WIDE1-1*:}W0NET>KELM,TCPIP,K0OTH*::N0ABC    :hi{1", false, UpRule::NoGateInside, ""},
      {"third-party with RFONLY inside", "N0RLY>KELMT3:}K0FAR>KELMT3,RFONLY:>x", false, UpRule::NoGateInside, ""},
      {"third-party from another radio net: the packet inside goes up",
       "N0RLY>KELMT3,WIDE1-1*:}K0FAR>KELMT3,WIDE2-1:!3944.00N/10459.00W-relayed", false, UpRule::Gated,
       "K0FAR>KELMT3,WIDE2-1,qAR,N0GATE:!3944.00N/10459.00W-relayed"},
      {"two levels of third-party", "N0RLY>KELMT3:}K1MID>KELMT3:}K0FAR>KELMT3:>deep", false, UpRule::Gated,
       "K0FAR>KELMT3,qAR,N0GATE:>deep"},
      {"third-party holding no packet", "N0RLY>KELMT3:}just text", false, UpRule::NotMonitorLine, ""},
      {"the own packet inside a third-party packet", "N0RLY>KELMT3:}N0GATE>KELMT3:>me", false, UpRule::OwnPacket,
       ""},

      {"general query", "N0ABC>KELMT3,WIDE1-1:?KELM?", false, UpRule::Query, ""},
      {"general query inside a third-party packet", "N0RLY>KELMT3:}K0FAR>KELMT3:?KELM?", false, UpRule::Query, ""},
      {"a directed query is a message", "N0ABC>KELMT3::N0XYZ    :?KELMP", false, UpRule::Gated,
       "N0ABC>KELMT3,qAR,N0GATE::N0XYZ    :?KELMP"},
      {"the acknowledgement of a message gated down goes back up", "N0ABC>KELMT3,WIDE1-1::W0NET    :ack12", false,
       UpRule::Gated, "N0ABC>KELMT3,WIDE1-1,qAR,N0GATE::W0NET    :ack12"},
  };
  // Empty and const, so a packet gated by one row cannot turn a later row into a Duplicate.
  const RecentPackets none;
  for (const Case& c : cases) {
    const UpDecision d = DecideUp(c.heard, c.fromFeed, MyCall, none, 1000);
    EXPECT_EQ(UpRuleName(d.rule), std::string(UpRuleName(c.rule))) << c.why;
    // For a refused packet this demands an empty line, so no text is left that could be sent by
    // mistake.
    EXPECT_EQ(d.line, c.sent) << c.why;
  }
}

// A duplicate is known by source, destination and payload, not by path: the digipeated copy is
// refused, while a change in one of those three lets the packet up. The window includes its last
// second, so a packet gated at 100 is refused at 130 and goes up again at 131.
TEST(GateUp, APacketGatedInTheLast30SecondsIsNotGatedAgain) {
  RecentPackets recent;
  const UpDecision first = DecideUp("N0ABC>KELMT3,WIDE1-1:!3944.00N/10459.00W-home", false, MyCall, recent, 100);
  ASSERT_EQ(first.rule, UpRule::Gated);
  // DecideUp does not record what it gates; without this call the Duplicate rows would come out as
  // Gated.
  recent.GatedUp(first.key, 100);
  struct Case {
    const char* why;
    const char* heard;
    double at;
    UpRule rule;
  } cases[] = {
      {"the digipeated copy", "N0ABC>KELMT3,WIDE1-1*:!3944.00N/10459.00W-home", 101, UpRule::Duplicate},
      {"30 s later", "N0ABC>KELMT3,N0DIG*,WIDE2-1:!3944.00N/10459.00W-home", 130, UpRule::Duplicate},
      {"31 s later", "N0ABC>KELMT3,WIDE1-1:!3944.00N/10459.00W-home", 131, UpRule::Gated},
      {"another payload", "N0ABC>KELMT3,WIDE1-1:!3944.00N/10459.00W-away", 101, UpRule::Gated},
      {"another destination", "N0ABC>BEACON,WIDE1-1:!3944.00N/10459.00W-home", 101, UpRule::Gated},
      {"another source", "N0ABD>KELMT3,WIDE1-1:!3944.00N/10459.00W-home", 101, UpRule::Gated},
      {"the same packet relayed as third-party", "N0RLY>KELMT3:}N0ABC>KELMT3,WIDE1-1:!3944.00N/10459.00W-home", 101,
       UpRule::Duplicate},
  };
  for (const Case& c : cases) {
    // The rows jump back in time. On a shared memory, Forget(131) would drop the entry, and the
    // third-party row at 101 would then be gated instead of refused.
    RecentPackets r = recent;
    r.Forget(c.at);
    EXPECT_EQ(DecideUp(c.heard, false, MyCall, r, c.at).rule, c.rule) << c.why;
  }
}

// Keys are plain numbers here. At 31 key 1 is 31 s old and goes, while key 2, used again at 20, is
// 11 s old and stays. At 51 that last use is 31 s back and the memory is empty.
TEST(GateMemory, RecentPacketsAreForgottenAfter30SecondsCountedFromTheirLastUse) {
  RecentPackets r;
  r.GatedUp(1, 0);
  r.GatedUp(2, 0);
  r.HeardOnRadio(2, 20);  // used again
  r.Forget(31);
  EXPECT_EQ(r.Find(1), nullptr);
  ASSERT_NE(r.Find(2), nullptr);
  EXPECT_EQ(r.Find(2)->heardOnRadio, 20);
  r.Forget(51);
  EXPECT_EQ(r.Size(), 0u);
}

// A station's memories after some hearing: N0ABC and N0MOV heard directly at 0 s, K0DIG only
// through a digipeater; N0MOV then heard on the feed at 10 s with a packet of its own, N0ABC only in
// the feed's copy of its radio packet; N0LOC's message to N0ABC heard on the radio at 50 s.
struct DownFixture {
  HeardStations heard;
  RecentPackets recent;
  // Maps a sender's call to the second until which its position may still go down. The constructor
  // leaves it empty, so a position is NotMessage unless a test adds an entry.
  std::unordered_map<std::string, double> owed;
  DownFixture() {
    NoteHeard("N0ABC>KELMT3,WIDE1-1:!3944.00N/10459.00W-home", false, MyCall, 0, heard, recent);
    NoteHeard("N0MOV>KELMT3:>at home", false, MyCall, 0, heard, recent);
    NoteHeard("K0DIG>KELMT3,N0DIG*,WIDE2-1:>far", false, MyCall, 0, heard, recent);
    NoteHeard("N0MOV>KELMT3,TCPIP*,qAC,T2:>on the net now", true, MyCall, 10, heard, recent);
    // Source, destination and payload equal the radio packet of 0 s. This copy must not mark N0ABC
    // as reached by the feed, or messages to it would be refused like those to N0MOV.
    NoteHeard("N0ABC>KELMT3,WIDE1-1,qAR,K0OTH:!3944.00N/10459.00W-home", true, MyCall, 10, heard, recent);
    // Heard at 50 s so that the feed's copy comes 10 s later at 60, inside the 30 s window, and 31
    // s later at 81, outside it.
    NoteHeard("N0LOC>KELMT3,WIDE1-1::N0ABC    :lunch?{3", false, MyCall, 50, heard, recent);
  }
};

// The payload keeps source, destination and text, but replaces the feed's path with TCPIP and the
// gateway's marked call. The addressee must have been heard directly within the 30 minutes passed
// to DecideDown: N0ABC was heard so at 0 s, so 29 * 60 = 1740 is within the 1800 s and 31 * 60 =
// 1860 is past them.
TEST(GateDown, MessagesToStationsHeardDirectlyGoDownAsThirdPartyPackets) {
  struct Case {
    const char* why;
    const char* line;
    double at;
    DownRule rule;
    const char* payload;
  } cases[] = {
      {"to a station heard directly", "W0NET>KELM,TCPIP*,qAC,T2::N0ABC    :hello{12", 60, DownRule::Gated,
       "}W0NET>KELM,TCPIP,N0GATE*::N0ABC    :hello{12"},
      {"without a message number", "W0NET>KELM,TCPIP*::N0ABC    :no number", 60, DownRule::Gated,
       "}W0NET>KELM,TCPIP,N0GATE*::N0ABC    :no number"},
      {"an acknowledgement", "W0NET>KELM,TCPIP*::N0ABC    :ack7", 60, DownRule::Gated,
       "}W0NET>KELM,TCPIP,N0GATE*::N0ABC    :ack7"},
      {"the addressee in small letters", "W0NET>KELM,TCPIP*::n0abc    :hi", 60, DownRule::Gated,
       "}W0NET>KELM,TCPIP,N0GATE*::n0abc    :hi"},
      {"a radio station's message another gateway put on the network",
       "K0FAR>KELMT3,WIDE2-1,qAR,K0OTH::N0ABC    :from afar", 60, DownRule::Gated,
       "}K0FAR>KELMT3,TCPIP,N0GATE*::N0ABC    :from afar"},
      {"the feed's copy of a radio packet does not count as heard on the feed",
       "W0NET>KELM,TCPIP*::N0ABC    :still here?", 60, DownRule::Gated, "}W0NET>KELM,TCPIP,N0GATE*::N0ABC    :still here?"},

      {"not a message", "W0NET>KELM,TCPIP*:!3944.00N/10459.00W-", 60, DownRule::NotMessage, ""},
      {"a status text", "W0NET>KELM,TCPIP*:>hello", 60, DownRule::NotMessage, ""},
      {"not a monitor line", "# keep-alive", 60, DownRule::NotMessage, ""},

      {"TCPXX", "W0NET>KELM,TCPXX*::N0ABC    :x", 60, DownRule::NoGatePath, ""},
      {"NOGATE", "W0NET>KELM,NOGATE,qAC,T2::N0ABC    :x", 60, DownRule::NoGatePath, ""},
      {"RFONLY", "W0NET>KELM,RFONLY::N0ABC    :x", 60, DownRule::NoGatePath, ""},

      {"heard only through a digipeater", "W0NET>KELM,TCPIP*::K0DIG    :x", 60, DownRule::NotHeardDirect, ""},
      {"never heard", "W0NET>KELM,TCPIP*::N0NEVER  :x", 60, DownRule::NotHeardDirect, ""},
      {"heard directly 31 minutes ago", "W0NET>KELM,TCPIP*::N0ABC    :x", 31 * 60, DownRule::NotHeardDirect, ""},
      {"heard directly 29 minutes ago", "W0NET>KELM,TCPIP*::N0ABC    :x", 29 * 60, DownRule::Gated,
       "}W0NET>KELM,TCPIP,N0GATE*::N0ABC    :x"},
      {"to the station itself", "W0NET>KELM,TCPIP*::N0GATE   :x", 60, DownRule::NotHeardDirect, ""},
      {"a bulletin", "W0NET>KELM,TCPIP*::BLN1     :x", 60, DownRule::NotHeardDirect, ""},

      {"heard on the feed since", "W0NET>KELM,TCPIP*::N0MOV    :where are you", 60, DownRule::HeardOnFeed, ""},

      {"the feed's copy of a message the radio heard", "N0LOC>KELMT3,WIDE1-1,qAR,K0OTH::N0ABC    :lunch?{3", 60,
       DownRule::OnTheRadio, ""},
      {"... when the radio heard it more than 30 s before", "N0LOC>KELMT3,WIDE1-1,qAR,K0OTH::N0ABC    :lunch?{3", 81,
       DownRule::Gated, "}N0LOC>KELMT3,TCPIP,N0GATE*::N0ABC    :lunch?{3"},
  };
  // One const fixture can serve the whole table because a decision changes neither the memories
  // nor the owed positions.
  const DownFixture f;
  for (const Case& c : cases) {
    const DownDecision d = DecideDown(c.line, MyCall, 30, f.heard, f.recent, f.owed, c.at);
    EXPECT_EQ(DownRuleName(d.rule), std::string(DownRuleName(c.rule))) << c.why;
    EXPECT_EQ(d.payload, c.payload) << c.why;
    EXPECT_FALSE(d.position) << c.why;
  }
}

// The limit applies to the wrapped payload, not to the feed's line. 37 + 219 = 256 goes down; 37 +
// 220 = 257 is refused whole, with no shortened text left in the payload.
TEST(GateDown, WhatGoesDownFitsInOneFrame) {
  const DownFixture f;
  // The third-party payload is 37 characters and the text: 219 make 256.
  const std::string head = "W0NET>KELM,TCPIP*::N0ABC    :";
  const DownDecision fits = DecideDown(head + std::string(219, 'x'), MyCall, 30, f.heard, f.recent, f.owed, 60);
  EXPECT_EQ(fits.rule, DownRule::Gated);
  EXPECT_EQ(fits.payload.size(), 256u);
  const DownDecision over = DecideDown(head + std::string(220, 'x'), MyCall, 30, f.heard, f.recent, f.owed, 60);
  EXPECT_EQ(over.rule, DownRule::TooLong);
  EXPECT_EQ(over.payload, "");
}

// The latest hearing decides. N0MOV was direct at 0 s and on the feed at 10 s, so at 60 the
// message is refused; the direct packet at 70 is newer than the feed's and opens the way down
// again.
TEST(GateDown, HeardDirectlyAgainAfterTheFeedCountsOnceMore) {
  DownFixture f;
  const char* message = "W0NET>KELM,TCPIP*::N0MOV    :back?";
  EXPECT_EQ(DecideDown(message, MyCall, 30, f.heard, f.recent, f.owed, 60).rule, DownRule::HeardOnFeed);
  NoteHeard("N0MOV>KELMT3:>back on the air", false, MyCall, 70, f.heard, f.recent);
  EXPECT_EQ(DecideDown(message, MyCall, 30, f.heard, f.recent, f.owed, 80).rule, DownRule::Gated);
}

// DecideDown does not use up the owed entry, which is why several rows at 100 s are gated one
// after the other. Sending the position just once therefore depends on the caller removing the
// entry.
TEST(GateDown, TheOwedPositionOfASenderGoesDownOnceWithinItsTime) {
  DownFixture f;
  // The value is a deadline, 60 + 600 s, so 100 is in time and 661 is one second late.
  f.owed["W0NET"] = 660;  // a message of W0NET's was gated at 60 s
  struct Case {
    const char* why;
    const char* line;
    double at;
    DownRule rule;
    const char* payload;
  } cases[] = {
      {"a plain position", "W0NET>KELM,TCPIP*,qAC,T2:!3944.00N/10459.00W-net", 100, DownRule::Gated,
       "}W0NET>KELM,TCPIP,N0GATE*:!3944.00N/10459.00W-net"},
      {"with a time stamp", "W0NET>KELM,TCPIP*:@011200z3944.00N/10459.00W>", 100, DownRule::Gated,
       "}W0NET>KELM,TCPIP,N0GATE*:@011200z3944.00N/10459.00W>"},
      {"Mic-E", "W0NET>S9SUUT,TCPIP*:`pV{l\"![/>", 100, DownRule::Gated, "}W0NET>S9SUUT,TCPIP,N0GATE*:`pV{l\"![/>"},
      {"a status text is no position", "W0NET>KELM,TCPIP*:>status", 100, DownRule::NotMessage, ""},
      {"another sender's position", "K0ELS>KELM,TCPIP*:!3944.00N/10459.00W-", 100, DownRule::NotMessage, ""},
      {"after the 10 minutes", "W0NET>KELM,TCPIP*:!3944.00N/10459.00W-net", 661, DownRule::NotMessage, ""},
      {"NOGATE", "W0NET>KELM,NOGATE:!3944.00N/10459.00W-net", 100, DownRule::NoGatePath, ""},
  };
  for (const Case& c : cases) {
    const DownDecision d = DecideDown(c.line, MyCall, 30, f.heard, f.recent, f.owed, c.at);
    EXPECT_EQ(DownRuleName(d.rule), std::string(DownRuleName(c.rule))) << c.why;
    EXPECT_EQ(d.payload, c.payload) << c.why;
    // The NOGATE row is refused yet flagged, because the line is still an owed position; a
    // position that is not owed, by sender or by time, is not flagged.
    EXPECT_EQ(d.position, c.rule != DownRule::NotMessage) << c.why;
    EXPECT_EQ(d.sender, std::string(c.line).substr(0, 5)) << c.why;
  }
}

// Nothing calls Forget here, so DecideDown must weigh the entry's age itself: gated at 60, the
// packet is a Duplicate at 90 and free at 91. The path does not count, as on the way up.
TEST(GateDown, ThePacketGatedDownInTheLast30SecondsIsNotGatedAgain) {
  DownFixture f;
  const char* message = "W0NET>KELM,TCPIP*::N0ABC    :hello{12";
  const DownDecision first = DecideDown(message, MyCall, 30, f.heard, f.recent, f.owed, 60);
  ASSERT_EQ(first.rule, DownRule::Gated);
  f.recent.GatedDown(first.key, 60);
  EXPECT_EQ(DecideDown(message, MyCall, 30, f.heard, f.recent, f.owed, 90).rule, DownRule::Duplicate);
  EXPECT_EQ(DecideDown("W0NET>KELM,T2,qAC::N0ABC    :hello{12", MyCall, 30, f.heard, f.recent, f.owed, 70).rule,
            DownRule::Duplicate)
      << "by another path";
  EXPECT_EQ(DecideDown(message, MyCall, 30, f.heard, f.recent, f.owed, 91).rule, DownRule::Gated)
      << "the sender's retry after the window";
}

// Forget takes the current second and the window in minutes. At 1801 N0OLD is 1 s past the 1800 s
// and goes, while N0NEW is 801 s old and stays. Finding it as n0new shows that lookup ignores
// case.
TEST(GateMemory, HeardStationsKeepTheirWindowAndABound) {
  HeardStations h;
  h.HeardDirect("N0OLD", 0);
  h.HeardDirect("N0NEW", 1000);
  h.HeardOnFeed("N0NONE", 1000);  // never heard directly: not followed
  h.Forget(1801, 30);
  EXPECT_EQ(h.Find("N0OLD"), nullptr);
  EXPECT_NE(h.Find("n0new"), nullptr);
  EXPECT_EQ(h.Find("N0NONE"), nullptr);
  // With N0NEW this makes MostHeardStations + 11 entries. None is too old at 1801, so the bound
  // alone must drop 11: N0NEW and K0 to K9.
  for (size_t i = 0; i < MostHeardStations + 10; ++i) h.HeardDirect("K" + std::to_string(i), 1000 + double(i));
  h.Forget(1801, 30);
  EXPECT_EQ(h.Size(), MostHeardStations);
  EXPECT_EQ(h.Find("N0NEW"), nullptr) << "the oldest go first";
  EXPECT_NE(h.Find("K" + std::to_string(MostHeardStations + 9)), nullptr);
}

// Take records a packet only when it lets it go. The step at 60 shows this: the packets of 1 and 2
// are still in the minute, and had the refused one of 30 counted too, this step would fail. A
// packet exactly 60 s or 300 s old no longer counts.
TEST(GateRate, AtMostSoManyAMinuteAndSoManyInFiveMinutes) {
  RateBound bound;
  struct Step {
    double at;
    bool sent;
  } steps[] = {
      {0, true},    {1, true},    {2, true},  // three a minute
      {30, false},                            // a fourth within the minute is dropped
      {60, true},                             // the one of 0 s has left the minute
      {61, true},                             // five in five minutes
      {125, false},                           // a sixth within 300 s of the first is dropped
      {299, false},                           //
      {300, true},                            // the first has left the five minutes
      {301, true},                            // and the second
      {302, true},                            // and the third (three in this minute)
      {303, false},                           // a fourth in the minute again
  };
  // One bound runs through the steps, so their order matters. At 303 both limits are full: 300,
  // 301 and 302 in the minute, and five with 60 and 61.
  for (const Step& s : steps) EXPECT_EQ(bound.Take(s.at, 3, 5), s.sent) << "at " << s.at;
}

// The payload starts after the first colon, so later colons belong to it. The path keeps its *
// marks, which HeardDirect looks for.
TEST(GateSplit, ThePartsOfAMonitorLine) {
  const auto p = SplitMonitorLine("N0ABC-7>KELMT3,WIDE1-1*,WIDE2-1:!pos:with:colons");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->source, "N0ABC-7");
  EXPECT_EQ(p->dest, "KELMT3");
  EXPECT_EQ(p->path, "WIDE1-1*,WIDE2-1");
  EXPECT_EQ(p->payload, "!pos:with:colons");
  EXPECT_FALSE(HeardDirect(p->path));
  EXPECT_TRUE(HeardDirect("WIDE1-1,WIDE2-1"));
  // The length of 24 is needed because a string built from the bare literal would end at the NUL,
  // leaving a valid line that splits without trouble.
  EXPECT_FALSE(SplitMonitorLine(std::string("N0ABC>KELMT3:>nul\0inside", 24)));
}

}  // namespace
}  // namespace kelm::gate
