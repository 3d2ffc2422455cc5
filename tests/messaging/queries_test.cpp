// Queries answered: the general query with and without its circle (and its random delay on VHF
// and HF), each directed letter, the information answers (D, H, T), the query counter, and the
// holds that answer each question once and keep a flood of queries from raising the transmit rate.
#include <cmath>
#include <map>

#include "core/state.h"
#include "decode/decode_state.h"
#include "decode/station_table.h"
#include "messaging/message_state.h"
#include "messaging/messaging_fixture.h"
#include "messaging/outgoing.h"
#include "platform/platform.h"
#include "serial/serial_state.h"
#include "transmit/transmit_state.h"

namespace kelm::testing {
namespace {

class Queries : public MessagingTest {
 protected:
  Queries() { FarAway(); }

  // Every due time far in the future (beyond what WhatMoved counts as moved, also some minutes
  // later), one own object and one outgoing line.
  void FarAway() {
    const float later = Clock() + 5000;
    G.tx.NextPositionDue = G.tx.NextStatusDue = later;
    G.dec.StationLine[1].Set(ColKind, '+');  // NOCALL-3's row stands in for an own object
    G.dec.StationSendTime[1] = later;
    G.msg.OutgoingLines[1] = "To NOCALL-4 :hello    {0";
    G.msg.OutgoingCount = 1;
    G.msg.OutgoingDue[1] = later;
    ForgetAnswers();
  }
  // No query answered yet: no question held back, the bucket full.
  static void ForgetAnswers() {
    const TransmitState fresh;
    G.tx.ReportQueriedAt = fresh.ReportQueriedAt;
    G.tx.InfoAnswers = fresh.InfoAnswers;
    G.tx.AnswerTokens = fresh.AnswerTokens;
  }
  static float Clock() { return float(platform::SecondsSinceMidnight()); }
  static int QueryCount() {
    return static_cast<unsigned char>(G.dec.StationActivity[QueryActivityRow].At(1)) - 32;
  }

  // Which due times a query moved, as letters "PSOM", and by how much (seconds from now).
  struct Moved {
    std::string kinds;
    float position = 0, status = 0, object = 0, message = 0;
  };
  Moved WhatMoved() {
    Moved m;
    const float now = Clock(), later = now + 2999;
    auto check = [&](float due, char kind, float& delay) {
      if (due < later) m.kinds += kind, delay = due - now;
    };
    check(G.tx.NextPositionDue, 'P', m.position);
    check(G.tx.NextStatusDue, 'S', m.status);
    check(G.dec.StationSendTime[1], 'O', m.object);
    check(G.msg.OutgoingDue[1], 'M', m.message);
    return m;
  }
  std::string Directed(const std::string& text) { return HearMessage("NOCALL-3", "NOCALL-9", text); }
};

TEST_F(Queries, AGeneralQueryMakesEverythingDueWithinTheDelayOnVhfAndHf) {
  for (const bool hf : {false, true}) {
    float lowest = 1e9, highest = 0;
    for (int i = 0; i < 40; ++i) {
      FarAway();
      G.ser.BandFactor = hf ? 2 : 1;
      Hear("N0Q" + std::to_string(i) + ">KELM,WIDE:?kelm?");
      const Moved m = WhatMoved();
      ASSERT_EQ(m.kinds, "PSOM") << "any letter case";
      EXPECT_FLOAT_EQ(m.status, m.position + 4);
      EXPECT_FLOAT_EQ(m.object, m.position + 4);
      EXPECT_FLOAT_EQ(m.message, m.position + 4 + 2 + 1) << "after the object, line 1";
      lowest = std::min(lowest, m.position);
      highest = std::max(highest, m.position);
    }
    EXPECT_GE(lowest, hf ? 10 : 5);
    EXPECT_LT(highest, hf ? 130 : 65);
    EXPECT_GT(highest - lowest, hf ? 40 : 20) << "a random part";
  }
  EXPECT_EQ(QueryCount(), 80);
}

TEST_F(Queries, TheCircleOfAGeneralQuery) {
  struct Case {
    const char* query;
    const char* moved;
    bool exact;  // no random part: due in exactly 5 s
  };
  // The own station is at 0 N 0 W. Latitude from column 7 after the ":", longitude east
  // positive from 14, radius in miles from 22.
  const Case cases[] = {
      {"?KELM? 00.01,-00.010,   5", "PSOM", true},  // radius below 8 on VHF: no random part
      {"?KELM? 00.01,-00.010,  50", "PSOM", false},
      {"?KELM? 10.00,-00.010,  50", "", false},  // the own station is outside
      {"?KELM? 00.00,0030.00, 500", "", false},
      {"?KELM? 00.00,0003.00, 500", "PSOM", false},  // 3 degrees east, 7.1 degrees of radius
      {"?KELM? 0,-0.5  , 64", "PSOM", false},        // short fields, as a query menu writes them
      {"?KELM? 0,0.5   ,   5", "", false},
  };
  for (const auto& c : cases) {
    station_.vb().Advance(11);  // past the duplicate filter
    FarAway();
    const int before = QueryCount();
    Hear(std::string("NOCALL-4>KELM,WIDE:") + c.query);
    const Moved m = WhatMoved();
    EXPECT_EQ(m.kinds, c.moved) << c.query;
    if (c.exact) {
      EXPECT_FLOAT_EQ(m.position, 5) << c.query;
    }
    EXPECT_EQ(QueryCount(), before + 1) << "counted either way: " << c.query;
  }
}

TEST_F(Queries, EachDirectedLetterAsksForItsOwnReport) {
  struct Case {
    const char* text;
    const char* moved;
  };
  const Case cases[] = {
      {"?KELMP", "P"},    {"?KELMS", "S"},     {"?KELMO", "O"},    {"?KELMM", "M"}, {"?kelmp", "P"},
      {"?KELMX", "PSOM"}, {"?KELM{4", "PSOM"}, {"?KELMP{12", "P"},  // the message number is no circle
  };
  for (const auto& c : cases) {
    FarAway();
    Directed(c.text);
    const Moved m = WhatMoved();
    EXPECT_EQ(m.kinds, c.moved) << c.text;
    const float delay = m.position ? m.position
                        : m.status ? m.status - 4
                        : m.object ? m.object - 4
                                   : m.message - 5;
    EXPECT_FLOAT_EQ(delay, 5) << "no random part: " << c.text;
    EXPECT_TRUE(Sent().empty()) << "nothing is sent at once, not even an acknowledgement: " << c.text;
  }
}

TEST_F(Queries, InformationAnswersGoOutAtOnce) {
  // NOCALL-4 heard direct, NOCALL-3 through a digipeater.
  Hear("NOCALL-4>KELM,WIDE:!0010.00N/00010.00W-here");
  station_.vb().Advance(11);
  Hear("NOCALL-3>KELM,RELAY*,WIDE:>status");
  Sent();

  Directed("?KELMT");
  EXPECT_EQ(Sent(), std::vector<std::string>{":NOCALL-3 :PATH=  NOCALL-3>KELM,RELAY*,WIDE:"})
      << "the path of the asker's packet before the query";

  ForgetAnswers();
  Directed("?KELMD");
  EXPECT_EQ(Sent(), std::vector<std::string>{":NOCALL-3 :Dir= NOCALL-3 NOCALL-4"})
      << "NOCALL-3's query came direct";

  ForgetAnswers();
  CountActivity(FindStation("NOCALL-4 "));
  Directed("?KELMH NOCALL-4");
  const auto sent = Sent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].substr(0, 11), ";NOCALL-4 *");
  EXPECT_NE(sent[0].find("0010.00N/00010.00W-here"), std::string::npos) << sent[0];
  EXPECT_EQ(sent[1], ":NOCALL-3 :Hrd NOCALL-4  2  .  .  .  .  .  .  .  .  .  .  .");

  ForgetAnswers();
  Directed("?KELMH");
  EXPECT_TRUE(Sent().empty()) << "no call: no answer";

  // The calls of the direct stations are cut to 62 characters.
  for (int i = 0; i < 12; ++i) {
    station_.vb().Advance(11);
    Hear("N0DIR" + std::to_string(i) + ">KELM:>direct");
  }
  ForgetAnswers();
  Directed("?KELMD");
  const auto dir = Sent();
  ASSERT_EQ(dir.size(), 1u);
  EXPECT_EQ(dir[0].size(), std::string(":NOCALL-3 :Dir= ").size() + 62) << dir[0];

  // Transmission off: no information answer.
  ForgetAnswers();
  G.set.TransmitOn = false;
  Directed("?KELMD");
  EXPECT_TRUE(Sent().empty());
}

// Each question is answered once: different questions of one station (and the same question of
// another) each get their answer; the same question again within the hold, and information
// answers beyond the bucket of all askers, only count.
TEST_F(Queries, EachQuestionIsAnsweredOnceInAHold) {
  Hear("NOCALL-4>KELM,WIDE:!0010.00N/00010.00W-here");
  station_.vb().Advance(11);
  Hear("NOCALL-3>KELM,RELAY*,WIDE:>status");
  Sent();
  auto sentOne = [&](const std::string& head) {
    const auto sent = Sent();
    return !sent.empty() && sent.back().find(head) != std::string::npos;
  };

  Directed("?KELMT");
  EXPECT_TRUE(sentOne(":NOCALL-3 :PATH="));
  station_.vb().Advance(3);
  Directed("?KELMD");
  EXPECT_TRUE(sentOne(":NOCALL-3 :Dir=")) << "another question 3 s later";
  station_.vb().Advance(15);
  Directed("?KELMH NOCALL-4");
  EXPECT_TRUE(sentOne(":NOCALL-3 :Hrd NOCALL-4")) << "and a third 15 s after that";
  station_.vb().Advance(5);
  Directed("?KELMT");
  EXPECT_TRUE(Sent().empty()) << "the same question again within the hold";
  HearMessage("NOCALL-4", "NOCALL-9", "?KELMT");
  EXPECT_TRUE(Sent().empty()) << "the bucket of all askers is empty after three answers";
  station_.vb().Advance(121);
  HearMessage("NOCALL-4", "NOCALL-9", "?KELMT");
  EXPECT_TRUE(sentOne(":NOCALL-4 :PATH=")) << "one answer more after a hold";

  // The reports a query brings forward: each kind once in a hold, whoever asks.
  FarAway();
  Directed("?KELMP");
  station_.vb().Advance(3);
  Directed("?KELMS");
  EXPECT_EQ(WhatMoved().kinds, "PS") << "the status 3 s after the position";
  FarAway();
  G.tx.ReportQueriedAt = {Clock(), Clock(), -1e6f, -1e6f};
  station_.vb().Advance(11);
  Hear("NOCALL-4>KELM,WIDE:?KELM?");
  EXPECT_EQ(WhatMoved().kinds, "OM") << "a general query brings forward only what no query did in the hold";
  station_.vb().Advance(11);
  FarAway();
  G.tx.ReportQueriedAt = {Clock(), Clock(), Clock(), Clock()};
  Directed("?KELMP");
  EXPECT_EQ(WhatMoved().kinds, "") << "held";
  EXPECT_EQ(QueryCount(), 10) << "every query is counted, answered or not";
}

// The hold is 120 s on VHF and twice that on HF: the same question is held back until it is over.
TEST_F(Queries, TheHoldIsTwiceAsLongOnHf) {
  Hear("NOCALL-3>KELM,RELAY*,WIDE:>status");
  for (const float factor : {1.0f, 2.0f}) {
    SCOPED_TRACE(factor == 1 ? "VHF" : "HF");
    G.ser.BandFactor = factor;
    const double hold = 120.0 * factor;
    station_.vb().Advance(3 * hold);  // every earlier answer's hold is over
    FarAway();
    Sent();
    Directed("?KELMT");
    EXPECT_FALSE(Sent().empty()) << "answered";
    station_.vb().Advance(hold - 10);
    Directed("?KELMT");
    EXPECT_TRUE(Sent().empty()) << "the same question within the hold";
    station_.vb().Advance(20);
    Directed("?KELMT");
    EXPECT_FALSE(Sent().empty()) << "after the hold";
  }
}

// A flood: a general query every second for an hour, each from another call (the duplicate
// filter would drop repeats of one station), against the same hour without queries. Queries are
// answered at most once per 120 s hold, so the hour holds at most 30 answers.
TEST_F(Queries, AFloodOfQueriesLeavesTheTransmitRateBounded) {
  G.set.TransmitOn = true;
  G.set.UnprotoPath = "KELM VIA WIDE";
  G.msg.OutgoingCount = 0;
  G.dec.StationLine[1].Set(ColKind, ' ');
  G.dec.StationLine[0] = "NOCALL-9  @211400z3944.00N/10459.00W-";
  G.dec.StatusLines[0] = "NOCALL-9  211400 >On the air";
  // The frames of the own position and status reports.
  auto reports = [&] {
    size_t n = 0;
    for (const std::string& f : Sent()) {
      const bool position = f.starts_with("=") && f.find("3944.00N") != std::string::npos;
      n += position || f == ">On the air";
    }
    return n;
  };
  auto hour = [&](bool flood) {
    G.tx.NextPositionDue = G.tx.NextStatusDue = Clock() + 1;
    G.tx.PositionPeriod = 30;
    G.tx.StatusPeriod = 300;
    ForgetAnswers();
    Sent();
    const double start = Elapsed();
    int queries = 0;
    while (Elapsed() - start < 3600) {
      // A query every second of the clock (a status transmission takes the station several).
      for (double next = start + queries; flood && next <= Elapsed(); next = start + queries)
        Hear("N0Q" + std::to_string(queries++ % 200) + ">KELM,WIDE:?KELM?");
      station_.RunFor(1);
    }
    if (flood) {
      EXPECT_GE(queries, 3590);
    }
    return reports();
  };
  const size_t quiet = hour(false);
  const size_t flooded = hour(true);
  std::printf("frames in one hour: %zu without queries, %zu with a query every second\n", quiet, flooded);
  EXPECT_LE(flooded, quiet + 2 * 30) << "at most a position and a status per 120 s hold";
  EXPECT_GT(flooded, quiet) << "queries are still answered";
}

}  // namespace
}  // namespace kelm::testing
