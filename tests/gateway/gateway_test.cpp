// The gateway on the headless station: a fake TNC and a fake feed server. Radio to network: what
// goes up after a verified login with the setting on (and nothing otherwise), in order and exact;
// network to radio: the third-party packet written to the TNC with the gateway's path around it,
// the owed position, the rate bound's drops, and nothing of it back to the feed; the status line,
// the page, the SETUP item and the settings' named lines.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/setting_table.h"
#include "core/settings_by_name.h"
#include "core/state.h"
#include "files/config.h"
#include "files/file_state.h"
#include "gateway/gateway_state.h"
#include "harness/harness.h"
#include "platform/channel.h"
#include "platform/files.h"
#include "serial/feed.h"
#include "serial/ports.h"
#include "serial/serial_state.h"
#include "station/setup_menu.h"
#include "text/text.h"

namespace kelm::testing {
namespace {

const std::string Login = "# feedsim 1.0\r\n# logresp NOCALL verified, server TEST\r\n";

// A station (call NOCALL) with a fake TNC and a fake feed whose one connection gets `serve`'s
// script; `verified` picks the server's answer to the login.
class GatewayTest : public ::testing::Test {
 protected:
  // Builds a new station each time, so a test may call it more than once. The TNC must be in place
  // and the connector set before time runs, because the feed connects during the final RunFor.
  void Start(std::function<void(platform::FakeChannel&, double)> serve, bool verified = true) {
    st_.emplace();
    st_->Start();
    G.set.StreetOutputOn = false;
    G.set.FeedPasscode = "12345";
    tnc_ = new platform::FakeChannel;
    // The station takes ownership of the channel; tnc_ stays behind as a plain pointer for
    // injecting and reading.
    UseTncChannel(std::unique_ptr<platform::Channel>(tnc_));
    G.set.TncPortOn = true;
    G.set.TransmitOn = true;
    // Runs later, when the station connects, so serve and verified are captured by value;
    // references to Start's parameters would depend on when that happens.
    G.ser.Feed.Connector = [this, serve, verified](const std::string&, const std::string&) {
      auto ch = std::make_unique<platform::FakeChannel>();
      const double now = st_->Epoch();
      ch->Script(now + 0.1, verified ? Login : "# logresp NOCALL unverified, server TEST\r\n");
      // One line every 20 s up to 1180 s keeps the fake feed from falling silent during the longer
      // runs.
      for (int i = 1; i < 60; ++i) ch->Script(now + 20 * i, "# keep-alive\r\n");
      serve(*ch, now);
      // Must come before the move below, which leaves ch empty.
      feed_ = ch.get();
      return std::unique_ptr<platform::Channel>(std::move(ch));
    };
    G.set.FeedServer = "feed.example:14580";
    st_->RunFor(8);  // the TNC dialogue of the start is over: it takes what the TNC sends as its replies
  }
  // What the feed got after the login line.
  std::string Fed() const {
    // No connection has been made yet, so there is nothing to read.
    if (!feed_) return "";
    const std::string all = feed_->Written();
    const size_t end = all.find("\r\n");
    // Without a complete first line the login is not finished, and nothing counts as sent after
    // it.
    return end == std::string::npos ? "" : all.substr(end + 2);
  }
  static size_t Count(const std::string& in, const std::string& what) {
    size_t n = 0;
    for (size_t at = in.find(what); at != std::string::npos; at = in.find(what, at + 1)) ++n;
    return n;
  }

  std::optional<Station> st_;
  platform::FakeChannel* tnc_ = nullptr;
  platform::FakeChannel* feed_ = nullptr;
};

// Seven lines arrive in one burst and the counters below add up to seven, so each line is counted
// under exactly one rule. Comparing the whole of Fed() proves the order as well as the absence of
// the refused five.
TEST_F(GatewayTest, WhatTheRadioHearsGoesUpInOrderWithTheGatewaysMark) {
  Start([](platform::FakeChannel&, double) {});
  G.set.GateToFeedOn = true;
  tnc_->Inject(
      "N0ABC>KELMT3,WIDE1-1*,WIDE2-1:!3944.00N/10459.00W-home\r"
      "N0ABC>KELMT3,N0DIG*,WIDE2-1:!3944.00N/10459.00W-home\r"  // the same packet again
      "N0XYZ>KELMT3,NOGATE:>stay local\r"
      "K0OTH>KELMT3:}W0NET>KELM,TCPIP,K0OTH*::N0XYZ    :hi{1\r"
      "NOCALL>KELMT3,WIDE1-1*:>own packet heard back\r"
      "N0XYZ>KELMT3:?KELM?\r"
      "N0XYZ>KELMT3,WIDE1-1::N0ABC    :second{2\r");
  st_->RunFor(3);
  EXPECT_EQ(Fed(),
            "N0ABC>KELMT3,WIDE1-1*,WIDE2-1,qAR,NOCALL:!3944.00N/10459.00W-home\r\n"
            "N0XYZ>KELMT3,WIDE1-1,qAR,NOCALL::N0ABC    :second{2\r\n");
  const auto& up = G.gate.Up;
  EXPECT_EQ(up[size_t(gate::UpRule::Gated)], 2);
  EXPECT_EQ(up[size_t(gate::UpRule::Duplicate)], 1);
  EXPECT_EQ(up[size_t(gate::UpRule::NoGatePath)], 1);
  EXPECT_EQ(up[size_t(gate::UpRule::NoGateInside)], 1);
  EXPECT_EQ(up[size_t(gate::UpRule::OwnPacket)], 1);
  EXPECT_EQ(up[size_t(gate::UpRule::Query)], 1);
  EXPECT_EQ(G.gate.LastUp, "N0XYZ>KELMT3,WIDE1-1,qAR,NOCALL::N0ABC    :second{2");
  EXPECT_EQ(text::Right(st_->Row(24), 15), "NET ver-rx GATE") << "the status line shows the gating";
}

// Each case lacks one of the two conditions and has the other, so either one missing is shown to
// be enough to stop the way up and to keep GATE off the status line.
TEST_F(GatewayTest, NothingGoesUpWithoutAVerifiedLoginOrWithTheSettingOff) {
  struct Case {
    const char* why;
    bool verified, on;
  } cases[] = {{"unverified", false, true}, {"setting off", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Start([](platform::FakeChannel&, double) {}, c.verified);
    G.set.GateToFeedOn = c.on;
    G.set.FeedSendOn = true;  // own packets may go; heard ones still do not
    tnc_->Inject("N0ABC>KELMT3,WIDE1-1:!3944.00N/10459.00W-home\r");
    st_->RunFor(2);
    EXPECT_EQ(Fed(), "");
    EXPECT_EQ(st_->Row(24).find("GATE"), std::string::npos);
  }
}

// The message at 10 s makes W0NET's position owed. The status at 60 s does not use that up, the
// position at 70 s does, and the one at 80 s finds nothing owed any more.
TEST_F(GatewayTest, AMessageFromTheFeedToAStationHeardDirectlyGoesOutOnTheRadio) {
  Start([](platform::FakeChannel& ch, double now) {
    ch.Script(now + 10, "W0NET>KELM,TCPIP*,qAC,T2::N0ABC    :hello{12\r\n");
    ch.Script(now + 11, "W0NET>KELM,TCPIP*,qAC,T2::N0NEVER  :nobody here{13\r\n");
    ch.Script(now + 60, "W0NET>KELM,TCPIP*,qAC,T2:>a status is no position\r\n");
    ch.Script(now + 70, "W0NET>KELM,TCPIP*,qAC,T2:!3945.10N/10459.20W-net station\r\n");
    ch.Script(now + 80, "W0NET>KELM,TCPIP*,qAC,T2:!3945.20N/10459.20W-net station\r\n");
  });
  G.set.GateToRadioOn = true;
  G.set.FeedSendOn = true;
  // Both hold the same path at the start, so the path commands looked for below come from the
  // gateway's switch and the return from it.
  G.set.UnprotoPath = G.ser.PathSetInTnc = " VIA WIDE2-2";
  tnc_->Inject("N0ABC>KELMT3,WIDE1-1:!3944.00N/10459.00W-heard directly\r");
  st_->RunFor(100);
  const std::string air = tnc_->Written();
  const size_t message = air.find("}W0NET>KELM,TCPIP,NOCALL*::N0ABC    :hello{12\r");
  ASSERT_NE(message, std::string::npos) << air;
  // Searches backwards from the message, so the command found is one sent before it; the check
  // after it searches forwards for the station's path.
  const size_t switched = air.rfind("UN KELMT3 VIA WIDE1-1", message);
  ASSERT_NE(switched, std::string::npos) << "the gateway's own path first";
  EXPECT_NE(air.find("UN KELMT3 VIA WIDE2-2", message), std::string::npos) << "then the station's path again";
  EXPECT_EQ(air.find("nobody here"), std::string::npos) << "never heard: not sent";
  EXPECT_EQ(Count(air, "}W0NET>KELM,TCPIP,NOCALL*:!"), 1u) << air;
  EXPECT_NE(air.find("}W0NET>KELM,TCPIP,NOCALL*:!3945.10N/10459.20W-net station\r"), std::string::npos)
      << "the sender's next position, once";
  // FeedSendOn is on, so the station's own packets may go to the feed; a third-party packet among
  // them would show by its brace.
  EXPECT_EQ(Fed().find('}'), std::string::npos) << "nothing gated down comes back up: " << Fed();
  EXPECT_EQ(G.gate.Down[size_t(gate::DownRule::Gated)], 2);
  EXPECT_EQ(G.gate.Down[size_t(gate::DownRule::NotHeardDirect)], 1);
  EXPECT_EQ(G.gate.LastDown, "NOCALL>KELMT3,WIDE1-1:}W0NET>KELM,TCPIP,NOCALL*:!3945.10N/10459.20W-net station");
}

// The texts differ, so the duplicate rule does not interfere. Messages 0 and 1 at 10 and 11 s fill
// the bound of 2, and 2 and 3 are dropped for good, not queued. At 75 s the first two are over 60
// s old and the last message passes.
TEST_F(GatewayTest, TheRadioBoundDropsAndCountsWhatIsOver) {
  Start([](platform::FakeChannel& ch, double now) {
    for (int i = 0; i < 4; ++i)
      ch.Script(now + 10 + i, "W0NET>KELM,TCPIP*::N0ABC    :number " + std::to_string(i) + "{" + std::to_string(i) + "\r\n");
    ch.Script(now + 75, "W0NET>KELM,TCPIP*::N0ABC    :a minute later{9\r\n");
  });
  G.set.GateToRadioOn = true;
  G.set.GateRadioPerMinute = 2;
  tnc_->Inject("N0ABC>KELMT3:>here\r");
  st_->RunFor(80);
  const std::string air = tnc_->Written();
  EXPECT_NE(air.find(":number 0{0"), std::string::npos);
  EXPECT_NE(air.find(":number 1{1"), std::string::npos);
  EXPECT_EQ(air.find(":number 2{2"), std::string::npos);
  EXPECT_EQ(air.find(":number 3{3"), std::string::npos);
  EXPECT_NE(air.find(":a minute later{9"), std::string::npos);
  EXPECT_EQ(G.gate.Down[size_t(gate::DownRule::RateBound)], 2);
}

TEST_F(GatewayTest, NothingGoesDownWithoutATncThatTransmits) {
  Start([](platform::FakeChannel& ch, double now) { ch.Script(now + 10, "W0NET>KELM,TCPIP*::N0ABC    :hello{12\r\n"); });
  G.set.GateToRadioOn = true;
  G.set.TransmitOn = false;
  tnc_->Inject("N0ABC>KELMT3:>here\r");
  st_->RunFor(6);
  EXPECT_EQ(tnc_->Written().find("hello"), std::string::npos);
  // GateToRadioOn alone does not bring up the mark; it stays away while the TNC may not transmit.
  EXPECT_EQ(st_->Row(24).find("GATE"), std::string::npos);
}

TEST_F(GatewayTest, ThePageShowsTheCountsAndTheLastPacketEachWay) {
  Start([](platform::FakeChannel& ch, double now) { ch.Script(now + 12, "W0NET>KELM,TCPIP*::N0ABC    :hi{1\r\n"); });
  G.set.GateToFeedOn = G.set.GateToRadioOn = true;
  tnc_->Inject("N0ABC>KELMT3:>here\rN0ABC>KELMT3,NOGATE:>not up\r");
  st_->RunFor(1);
  // The key is two bytes beginning with a NUL, so the length must be given or the string would be
  // empty.
  st_->Key(std::string("\0\x22", 2));  // Alt-G
  // The feed's message comes at 12 s, after the page was opened, so the count of 1 down also shows
  // that an open page is kept up to date.
  st_->RunFor(5);
  const std::string page = st_->Dump();
  EXPECT_NE(page.find("KELM GATEWAY"), std::string::npos) << page;
  EXPECT_NE(st_->Row(8).find(text::Pad("Gated up", 36) + "1"), std::string::npos) << st_->Row(8);
  EXPECT_NE(st_->Row(8).find(text::Pad("Gated down", 36) + "1"), std::string::npos) << st_->Row(8);
  EXPECT_NE(page.find(text::Pad("  TCPIP/TCPXX/NOGATE/RFONLY", 36) + "1"), std::string::npos) << page;
  EXPECT_EQ(text::Trim(st_->Row(19)), "N0ABC>KELMT3,qAR,NOCALL:>here");
  EXPECT_EQ(text::Trim(st_->Row(21)), "NOCALL>KELMT3,WIDE1-1:}W0NET>KELM,TCPIP,NOCALL*::N0ABC    :hi{1");
}

TEST(GatewaySettings, TheSetupItemEditsThemAndTheyAreSavedAsNamedLines) {
  Station st;
  st.Start();
  st.vb().deadline = st.Epoch() + 3600;
  // The later 0 for the rate and the SSID of 77 must leave the earlier values standing. The path
  // is typed in small letters and stored in capitals.
  for (const char* keys :
       {"NGU", "NGD", "NGH45\r", "NGPwide1-1,wide2-1\r", "NGM4\r", "NGF12\r", "NGM0\r", "NGPWIDE7-77\r"}) {
    st.Type(keys);
    std::string key;
    SetupMenu(key);
    // A key left over would be read by the next round and change the wrong item.
    EXPECT_FALSE(st.vb().KeysPending()) << keys;
  }
  EXPECT_TRUE(G.set.GateToFeedOn);
  EXPECT_TRUE(G.set.GateToRadioOn);
  EXPECT_EQ(G.set.GateHeardMinutes, 45);
  EXPECT_EQ(G.set.GateRadioPath, "WIDE1-1,WIDE2-1");
  EXPECT_EQ(G.set.GateRadioPerMinute, 4) << "0 is refused";
  EXPECT_EQ(G.set.GateRadioPerFiveMinutes, 12);

  st.Type("\r");  // the configuration file's name as it is
  SaveConfig();
  std::string file;
  ASSERT_EQ(platform::ReadFile(G.files.ConfigFileName, file), 0);
  for (const char* line : {"GateToFeedOn=-1\r\n", "GateToRadioOn=-1\r\n", "GateHeardMinutes=45\r\n",
                           "GateRadioPath=WIDE1-1,WIDE2-1\r\n", "GateRadioPerMinute=4\r\n",
                           "GateRadioPerFiveMinutes=12\r\n"})
    EXPECT_NE(file.find(line), std::string::npos) << line;
  // Clears the settings in memory, so what the checks below find can only come from the file.
  G.set = Settings{};
  LoadConfig();
  EXPECT_TRUE(G.set.GateToFeedOn && G.set.GateToRadioOn);
  EXPECT_EQ(G.set.GateRadioPath, "WIDE1-1,WIDE2-1");
  EXPECT_EQ(G.set.GateRadioPerFiveMinutes, 12);
}

// A value is a list of at most eight calls in capitals, with an SSID up to 15, or empty. A refused
// value must leave the setting as it was and give a reason.
TEST(GatewaySettings, TheRadioPathMustBeDigipeaterCalls) {
  const struct {
    const char* value;
    bool accepted;
  } cases[] = {{"", true},           {"WIDE1-1", true},        {"WIDE1-1,WIDE2-1", true}, {"N0DIG-15", true},
               {"A,B,C,D,E,F,G,H", true}, {"A,B,C,D,E,F,G,H,I", false}, {"wide1-1", false},      {"WIDE1-16", false},
               {"WIDE1-1,", false},   {"TOOLONG7", false},      {"WIDE1-1 VIA X", false},  {"WIDE\r1", false}};
  for (const auto& c : cases) {
    // Puts the default WIDE1-1 back, so a refused value is not compared with what an earlier case
    // stored.
    ResetStation();
    std::string why;
    EXPECT_EQ(SetSettingByName("GateRadioPath", c.value, &why), c.accepted) << c.value;
    if (!c.accepted) {
      EXPECT_EQ(G.set.GateRadioPath, "WIDE1-1") << c.value;
      EXPECT_NE(why.find("GateRadioPath must be"), std::string::npos) << why;
    }
  }
}

}  // namespace
}  // namespace kelm::testing
