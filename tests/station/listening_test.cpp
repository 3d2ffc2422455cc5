// The station goes on listening while the operator is asked something, on the headless station
// with a scripted TNC: a message is acknowledged while the operator types at the "To:" question
// (what is typed unharmed, the message page opening only once the question is closed); a burst of
// new stations under a full table moves no row a dialogue works on; a station connecting opens the
// terminal once the question is closed; the top row goes on at once while the prompt line waits.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/display_mode.h"
#include "core/state.h"
#include "decode/decode_state.h"
#include "decode/receive_commit.h"
#include "decode/station_table.h"
#include "harness/harness.h"
#include "platform/keys.h"
#include "messaging/message_state.h"
#include "serial/serial_fixture.h"
#include "text/text.h"
#include "transmit/transmit_state.h"

namespace kelm {
namespace {

using testing::Station;

struct Listening : ::testing::Test {
  Station st;
  platform::FakeChannel* tnc = nullptr;
  void SetUp() override {
    st.Start();
    G.set.TncPortOn = true;
    G.set.StreetOutputOn = false;
    G.tx.NextStatusDue = G.tx.NextPositionDue = 1e9f;
    tnc = testing::InstallFakeTnc();
    st.vb().tonesTakeTime = false;
  }
  std::string Trimmed(int row) const { return text::RTrim(st.Row(row)); }
  // When `text` was first written to the TNC, 0 never.
  double WrittenAt(const std::string& text) const {
    for (const auto& w : tnc->Writes())
      if (w.bytes.find(text) != std::string::npos) return w.at;
    return 0;
  }
};

TEST_F(Listening, AMessageIsAcknowledgedWhileTheOperatorTypesTheAddressee) {
  const double t = st.Epoch();
  st.Key("S", 1);
  st.Key("N", 2);
  st.Key("0", 2.1);
  tnc->Script(t + 3, "N0MSG>KELM,WIDE2-1::NOCALL   :are you there{42\r\n");
  st.Key("Y", 5);
  st.Key("\x1b", 8);  // Esc: nothing is sent
  std::string question, promptLine;
  int storedWhileAsked = -1;
  std::string screenWhileAsked;
  st.vb().onKeyRead = [&](const std::string& key) {
    if (key != "Y") return;
    question = Trimmed(23);
    promptLine = Trimmed(25);
    storedWhileAsked = G.msg.IncomingCount;
    screenWhileAsked = st.Dump();
  };
  st.RunFor(12);
  const double acked = WrittenAt(":N0MSG    :ack42");
  ASSERT_GT(acked, 0) << tnc->Written();
  EXPECT_LT(acked - (t + 3), 0.5) << "acknowledged at once, with the question still open (until t + 8)";
  EXPECT_EQ(storedWhileAsked, 1) << "filed while the question was open";
  EXPECT_NE(question.find("To:"), std::string::npos) << question;
  EXPECT_TRUE(question.ends_with("? N0")) << "what was typed is unharmed: " << question;
  EXPECT_EQ(promptLine.find("are you there"), std::string::npos) << "the echo waits: " << promptLine;
  EXPECT_EQ(screenWhileAsked.find("are you there"), std::string::npos)
      << "the message page under the question is drawn again once it is closed:\n" << screenWhileAsked;
  EXPECT_TRUE(OnMessagePage());
  EXPECT_NE(st.Dump().find("are you there"), std::string::npos) << st.Dump();
}

TEST_F(Listening, TheMessagePageThatOpensByItselfOpensAfterTheQuestion) {
  const double t = st.Epoch();
  st.Key("F", 1);  // Find: a question on the map
  tnc->Script(t + 2, "N0MSG>KELM,WIDE2-1::NOCALL   :while you search{7\r\n");
  bool pageWhileAsked = true;
  st.vb().onKeyRead = [&](const std::string& key) {
    if (key == "\x1b") pageWhileAsked = OnMessagePage();
  };
  st.Key("\x1b", 4);
  st.RunFor(6);
  EXPECT_GT(WrittenAt(":N0MSG    :ack7"), 0);
  EXPECT_FALSE(pageWhileAsked);
  EXPECT_TRUE(OnMessagePage());
}

TEST_F(Listening, TheTopRowGoesOnWhileTheMenuLineWaits) {
  st.Key("C", 1);  // the CONTROLS menu stays open for 20 s
  std::string topAtOpen, topLater;
  st.vb().onKeyRead = [&](const std::string& key) {
    if (key == "C") topAtOpen = Trimmed(1);
    if (key == "\x1b") topLater = Trimmed(1);
  };
  st.Key("\x1b", 21);
  st.RunFor(23);
  ASSERT_FALSE(topAtOpen.empty());
  EXPECT_NE(topLater, topAtOpen) << "the countdowns and the clock are drawn at once";
}

TEST_F(Listening, AStationConnectingOpensTheTerminalOnceTheQuestionIsClosed) {
  const double t = st.Epoch();
  st.Key("F", 1);  // a question that stays open 4 s
  tnc->Script(t + 2, "*** CONNECTED to N0XYZ\r");
  st.Key("\x1b", 5);
  st.Key(platform::AltKey('x'), 9);
  st.RunFor(12);
  const double opened = WrittenAt("FLOW on");
  ASSERT_GT(opened, 0) << tnc->Written();
  EXPECT_GE(opened, t + 5) << "not under the question";
  EXPECT_LT(opened, t + 5.5) << "at once after it";
}

// The rows of a full table move down one for every new station while the operator answers; the
// dialogue acts on the station it was opened on.
TEST_F(Listening, ADialogueOnAStationFollowsItWhileNewStationsMoveTheRows) {
  for (int i = 0; i + 1 < MaxStations; ++i) {
    std::string line = "N" + std::to_string(1000 + i) + ">KELM:!3900.00N/07700.00W-old";
    HandOnRxLine(line);
  }
  ASSERT_EQ(G.dec.StationTop, MaxStations - 1);
  const int victim = 200;
  const std::string call(G.dec.StationLine[size_t(victim)].Mid(1, 9));
  G.dec.StationLine[size_t(victim)].Set(ColKind, '+');  // an own object: its delete asks first
  std::string burst;
  for (int i = 0; i < 20; ++i) burst += "W" + std::to_string(2000 + i) + ">KELM:!3800.00N/07600.00W-new\r\n";
  const double t = st.Epoch();
  tnc->Script(t + 1, burst);
  st.Key("N", 3);
  st.Key("\r", 3.1);
  DeleteStation(victim);  // "KILL from everyone elses screen too (Y/N) [N]": no, only here
  EXPECT_LT(FindStation(call), 0) << "the object asked about is deleted";
  EXPECT_GE(FindStation("W2019    "), 0) << "the burst was decoded while the question was open";
  int kept = 0;
  for (int i = 0; i + 1 < MaxStations; ++i)
    if (FindStation(text::Pad("N" + std::to_string(1000 + i), 9)) >= 0) ++kept;
  EXPECT_EQ(kept, MaxStations - 1 - 20 - 1) << "twenty made room for the burst, one was deleted";
}

}  // namespace
}  // namespace kelm
