// Digipeater paths against the simulated TNC: the TNC's path is changed (command mode, the UNPROTO
// command, conv) only when the frame's path differs, and not before 5 s after the last frame; the
// alternates win their share; named paths; the Digipath menu; reading the TNC's path back; the
// warnings against gateway and echo paths; the band switch; the path page.
#include "transmit/paths.h"

#include <gtest/gtest.h>

#include <map>

#include "core/state.h"
#include "decode/decode_state.h"
#include "decode/station_table.h"
#include "pages/path_page.h"
#include "serial/serial_fixture.h"
#include "serial/serial_state.h"
#include "serial/tnc_control.h"
#include "serial/tnc_job.h"
#include "station/transmit_menus.h"
#include "transmit/air_fixture.h"
#include "text/text.h"
#include "transmit/scheduler.h"

namespace kelm {
namespace {

using testing::AirStation;

TEST(SelectPath, SwitchesTheTncOnlyWhenThePathDiffersAndNotTooSoonAfterAFrame) {
  AirStation a;
  a.Start();
  a.st.RunFor(20);
  a.tnc->written.clear();
  a.tnc->ctrlCTimes.clear();

  SelectPath(1);  // the default path is what the TNC has
  EXPECT_TRUE(a.tnc->written.empty());

  TransmitPacket(1, "first");
  const double sent = a.st.Epoch();
  ASSERT_TRUE(UseNamedPath("W3"));
  EXPECT_TRUE(a.tnc->ctrlCTimes.empty()) << "the switch waits for the loop";
  FinishTncJob();
  ASSERT_EQ(a.tnc->ctrlCTimes.size(), 1u);
  EXPECT_GE(a.tnc->ctrlCTimes[0] - sent, 5);  // the first frame left the TNC first
  EXPECT_NE(a.tnc->written.find("\x03UN KELMT3 VIA WIDE3-3\rconv\r"), std::string::npos);
  EXPECT_EQ(G.ser.PathSetInTnc, " VIA WIDE3-3");
  EXPECT_EQ(a.tnc->tnc.Value("UNPROTO"), "KELMT3 VIA WIDE3-3");
  EXPECT_FALSE(a.tnc->tnc.InCommandMode());
  TransmitPacket(1, "second");
  EXPECT_EQ(a.tnc->log.back().line, "NOCALL>KELMT3,WIDE3-3:second");

  ASSERT_TRUE(UseNamedPath("W3 and the text of a message"));
  EXPECT_EQ(a.tnc->ctrlCTimes.size(), 1u);  // already set: no command mode
  EXPECT_FALSE(UseNamedPath("ZZ"));
  EXPECT_FALSE(UseNamedPath("* "));
  EXPECT_EQ(G.ser.PathSetInTnc, " VIA WIDE3-3");
}

// The path switch waits 5 s after the last frame and then talks to the TNC in command mode; the
// station answers keys meanwhile, and the frame sent after the switch goes out after it.
TEST(SelectPath, KeysAreAnsweredWhileTheSwitchWaitsAndTheNextFrameFollowsIt) {
  AirStation a;
  a.Start();
  a.st.RunFor(20);
  TransmitPacket(1, "first");
  ASSERT_TRUE(UseNamedPath("W3"));
  TransmitPacket(1, "second");
  ASSERT_TRUE(TncJobRunning());
  a.st.RunFor(1);
  const std::string before = a.st.Dump();
  const double pressed = a.st.Epoch() + 0.3;
  a.st.Key("P", 0.3);
  double answered = 0;
  bool switching = false;
  while (a.st.Dump() == before && a.st.Epoch() < pressed + 10) {
    answered = a.st.Epoch();
    switching = TncJobRunning();
    a.st.Pass();
  }
  EXPECT_LT(answered - pressed, 0.02);
  EXPECT_TRUE(switching) << "the key was answered during the switch";
  a.st.RunFor(10);
  const auto first = a.tnc->Frames("first"), second = a.tnc->Frames("second");
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(first[0].line, "NOCALL>KELMT3,WIDE:first");
  EXPECT_EQ(second[0].line, "NOCALL>KELMT3,WIDE3-3:second");
  EXPECT_GT(second[0].at, first[0].at + 5);
}

// What the TNC hears while the switch waits its 5 s, and while it talks to the TNC in command
// mode, is decoded at once, never lost; what the TNC says to the switch's commands is not decoded.
TEST(SelectPath, PacketsHeardDuringTheSwitchAreDecodedAtOnceAndItsRepliesDropped) {
  AirStation a;
  a.Start();
  a.st.RunFor(20);
  TransmitPacket(1, "first");
  const double t = a.st.Epoch();
  a.tnc->ctrlCTimes.clear();
  ASSERT_TRUE(UseNamedPath("W3"));
  a.tnc->HearAt(t + 1, "N0AAA>KELMT3,WIDE1-1:!3944.00N/10459.00W-heard in the pause");
  a.tnc->HearAt(t + 3, "N0BBB>KELMT3:>heard in the pause too");
  testing::HandedOn handed;
  std::vector<double> handedAt;
  while (TncJobRunning() && a.tnc->ctrlCTimes.empty()) {
    const double passAt = a.st.Epoch();  // (a pass ends with the loop's wait: it acts when it starts)
    a.st.Pass();
    while (handedAt.size() < handed.lines().size()) handedAt.push_back(passAt);
  }
  ASSERT_EQ(handed.lines().size(), 2u) << "both in the pause";
  EXPECT_NEAR(handedAt[0], t + 1, 0.01) << "at once";
  EXPECT_NEAR(handedAt[1], t + 3, 0.01);
  // The switch's dialogue: a frame the TNC prints in command mode goes to the receive path, its
  // replies to the switch.
  a.tnc->HearAt(a.st.Epoch() + 0.05, "N0CCC>KELMT3:>heard in command mode");
  a.st.RunFor(10);
  ASSERT_FALSE(TncJobRunning());
  ASSERT_EQ(handed.lines().size(), 3u);
  EXPECT_EQ(handed.lines()[2], "N0CCC>KELMT3:>heard in command mode");
  EXPECT_GT(FindStation(text::Pad("N0AAA", 9)), 0);
  EXPECT_GT(FindStation(text::Pad("N0CCC", 9)), 0);
  EXPECT_NE(a.tnc->written.find("UN KELMT3 VIA WIDE3-3\r"), std::string::npos);
  EXPECT_EQ(G.ser.TncRxBuffer.find("UN"), std::string::npos) << "no echo of the switch is left for the receive step";
}

// With an alternate path on 80 % of the frames the TNC is switched around most acknowledgements:
// a message arriving during a switch (its pause, its dialogue) is acknowledged all the same.
TEST(SelectPath, EveryMessageIsAcknowledgedWhileThePathSwitchesAroundTheAcknowledgements) {
  AirStation a;
  a.Start();
  G.set.AltPaths[1] = {"W3", 80};
  G.set.MaxBeaconSecs = 8;  // the own position and status (with its identity refresh) often
  a.st.RunFor(20);
  const double t = a.st.Epoch();
  a.tnc->ctrlCTimes.clear();
  for (int k = 0; k < 35; ++k)
    a.tnc->HearAt(t + 3 * k, "N0MSG>KELMT3,WIDE2-1::NOCALL   :number " + std::to_string(k) + "{" + std::to_string(k + 1));
  a.st.RunFor(35 * 3 + 20);
  std::map<int, double> acked;  // message number: when its first acknowledgement went out
  for (const auto& f : a.tnc->Frames(":N0MSG    :ack")) acked.emplace(std::stoi(f.frame.text.substr(14)), f.at);
  ASSERT_EQ(acked.size(), 35u);
  for (const auto& [number, at] : acked)
    EXPECT_LT(at - (t + 3 * (number - 1)), 2) << "message " << number << " acknowledged late";
  EXPECT_GT(a.tnc->ctrlCTimes.size(), 10u) << "the TNC was in command mode around many of them";
}

TEST(SelectPath, AlternatesWinTheirShareOverAThousandFrames) {
  // WW wins whenever its draw wins; W3 when only its own does; the default the rest. Shares other
  // than 50 % tell a share from its complement.
  struct Case {
    float w3, ww;  // percent
  } cases[] = {{50, 50}, {20, 10}, {30, 0}, {0, 75}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "W3 " << c.w3 << " %, WW " << c.ww << " %");
    AirStation a;
    a.Start();
    G.set.AltPaths[1] = {"W3", c.w3};
    G.set.AltPaths[2] = {"WW", c.ww};
    a.tnc->log.clear();
    a.tnc->ctrlCTimes.clear();
    for (int i = 0; i < 1000; ++i) {
      SelectPath(1);
      TransmitPacket(1, "x");  // after the switch, when there is one
    }
    FinishTncJob();
    std::map<std::string, int> used;
    for (const auto& l : a.tnc->log) ++used[l.frame.path];
    ASSERT_EQ(a.tnc->log.size(), 1000u);
    const double ww = c.ww / 100, w3 = c.w3 / 100 * (1 - ww);
    EXPECT_NEAR(used["WIDE,WIDE"], 1000 * ww, 60);
    EXPECT_NEAR(used["WIDE3-3"], 1000 * w3, 60);
    EXPECT_NEAR(used["WIDE"], 1000 * (1 - ww - w3), 60);
    // Each frame whose path differs from the one before costs one command-mode switch.
    int changes = 0;
    for (size_t i = 1; i < a.tnc->log.size(); ++i)
      changes += a.tnc->log[i].frame.path != a.tnc->log[i - 1].frame.path;
    EXPECT_EQ(int(a.tnc->ctrlCTimes.size()), changes);
  }
}

TEST(DigipathMenu, SavesDeletesListsAndMakesANamedPathTheDefault) {
  AirStation a;
  a.Start();
  auto& slots = G.set.DigiPathSlots;
  a.st.Type("S\rQQ VIA WIDE2-2\r");
  DigipathMenu();
  EXPECT_EQ(slots[5], "QQ VIA WIDE2-2");  // the last free slot
  a.st.Type("S\rQQ VIA WIDE1-1,WIDE2-1\r");
  DigipathMenu();
  EXPECT_EQ(slots[5], "QQ VIA WIDE1-1,WIDE2-1");  // the same name is replaced
  for (int i = 1; i <= 4; ++i) slots[size_t(i)] = "X" + std::to_string(i) + " VIA WIDE";
  a.st.Type("S\rZZ VIA RELAY\r");
  DigipathMenu();
  EXPECT_EQ(slots[12], "ZZ VIA RELAY");  // no slot free: the last one
  a.st.Type("D\rZZ\r");
  DigipathMenu();
  EXPECT_EQ(slots[12], "*");

  a.st.Type("QQ\r");
  DigipathMenu();
  EXPECT_EQ(G.set.UnprotoPath, " VIA WIDE1-1,WIDE2-1");
  EXPECT_EQ(G.set.AltPaths[0].name, "QQ");
  FinishTncJob();  // the path switch runs as a TNC job
  EXPECT_EQ(a.tnc->tnc.Value("UNPROTO"), "KELMT3 VIA WIDE1-1,WIDE2-1");

  a.st.Type("KK\r");
  DigipathMenu();
  EXPECT_NE(a.st.Dump().find("NO Digipath saved under that name.  Use OPS-DIGI-S to save a Digipath."),
            std::string::npos);

  a.st.Type("A\rW3\r70\rWW\r20\r\r");
  DigipathMenu();
  EXPECT_EQ(G.set.AltPaths[1].name, "W3");
  EXPECT_EQ(G.set.AltPaths[1].percent, 50);  // at most 50
  EXPECT_EQ(G.set.AltPaths[2].percent, 20);
  EXPECT_EQ(G.set.AltPaths[3].name, "");
  EXPECT_EQ(G.set.AltPaths[0].percent, 30);
  a.st.Type("L\r");
  DigipathMenu();
  EXPECT_EQ(a.st.Read(2, 3, 24), " DIGIPEATER PATHS SAVED ");
  EXPECT_EQ(text::RTrim(a.st.Row(3 + 10)), "W1 VIA WIDE");  // slot 10, no share
  EXPECT_EQ(text::RTrim(a.st.Row(3 + 11)), text::Pad("W3 VIA WIDE3-3", 64) + " 50");
}

// "NONE" is stored as an empty path, and the TNC is then given the destination without any VIA.
TEST(EnterNewPath, SetsTheTncAndReadsItBack) {
  AirStation a;
  a.Start();
  a.st.Type("RELAY,WIDE2-2\r");
  EnterNewPath();
  EXPECT_EQ(G.set.UnprotoPath, " VIA RELAY,WIDE2-2");
  EXPECT_EQ(G.ser.PathSetInTnc, " VIA RELAY,WIDE2-2");
  // The path has been read back by now, and the TNC must again be in converse mode, or later
  // packets would be taken as commands.
  EXPECT_FALSE(a.tnc->tnc.InCommandMode());
  a.st.Type("NONE\r");
  EnterNewPath();
  EXPECT_EQ(G.set.UnprotoPath, "");
  EXPECT_EQ(a.tnc->tnc.Value("UNPROTO"), "KELMT3");
}

// One path with the band settings it is used under. An empty firstLine means that the screen and
// the speaker must stay as they were.
struct WarningCase {
  const char* name;
  const char* path;
  bool hf;
  int dualBand;
  const char* firstLine;  // "" none
};

class PathWarning : public ::testing::TestWithParam<WarningCase> {};

TEST_P(PathWarning, ShowsTheRightWarningAndStillSends) {
  const WarningCase c = GetParam();
  AirStation a;
  a.Start();
  G.set.HfMode = c.hf;
  G.set.DualBandTnc = c.dualBand;
  G.set.UnprotoPath = c.path;
  const size_t tones = a.st.vb().tones.size();
  // Saved before sending, because the quiet cases are compared with whatever the screen showed
  // there and not with blanks.
  const std::string before = a.st.Read(7, 17, 51);
  TransmitPacket(2, "frame");
  EXPECT_EQ(a.st.Read(7, 17, 51), c.firstLine[0] ? std::string(c.firstLine) : before);
  EXPECT_EQ(a.st.vb().tones.size() > tones, c.firstLine[0] != '\0');  // the "?" alert
  // A warning only informs the operator; the packet goes out in every case.
  EXPECT_EQ(a.tnc->log.back().frame.text, "frame");
}

// With a dual-band TNC the place of GATE matters: as the second hop it is accepted, as the fifth
// it brings the warning. On HF, ECHO and GATE have different texts.
INSTANTIATE_TEST_SUITE_P(
    Paths, PathWarning,
    ::testing::Values(WarningCase{"EchoOnHf", " VIA ECHO", true, 0,
                                  " You have ECHO in your HF path!  Every packet from "},
                      WarningCase{"GateOnHf", " VIA WIDE,GATE,WIDE", true, 0,
                                  " Do you really need to digipeat on HF?.  This cuts "},
                      WarningCase{"GateOnVhf", " VIA WIDE,GATE,WIDE", false, 0,
                                  " You have GATE in your VHF path!  This is bad!  HF "},
                      WarningCase{"GateOnVhfDualBandNear", " VIA WIDE,GATE,WIDE", false, 1, ""},
                      WarningCase{"GateOnVhfDualBandFar", " VIA WIDE,WIDE,WIDE,WIDE,GATE,WIDE", false, 1,
                                  " You have GATE in your VHF path!  This is bad!  HF "},
                      WarningCase{"PlainVhf", " VIA WIDE,WIDE", false, 0, ""},
                      WarningCase{"PlainHf", "", true, 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BandsMenu, HfDropsALocalHopPathAndVhfPutsTodaysBack) {
  AirStation a;
  a.Start();
  for (const char* local : {" VIA RELAY", " VIA RELAY,WIDE", " VIA WIDE1-1,WIDE2-1", " VIA WIDE1-1"}) {
    G.set.UnprotoPath = local;
    G.set.HfMode = false;
    a.st.Type("H");
    BandsMenu();
    EXPECT_TRUE(G.set.HfMode) << local;
    EXPECT_EQ(G.set.UnprotoPath, "") << local;
    EXPECT_EQ(a.tnc->tnc.Value("UNPROTO"), "KELMT3") << local;  // initialised again
  }
  // A path of wide-area hops only is the operator's choice, also on HF.
  G.set.UnprotoPath = " VIA WIDE2-1";
  G.set.HfMode = false;
  a.st.Type("H");
  BandsMenu();
  EXPECT_EQ(G.set.UnprotoPath, " VIA WIDE2-1");
  G.set.UnprotoPath.clear();
  a.st.Type("V");
  BandsMenu();
  EXPECT_FALSE(G.set.HfMode);
  EXPECT_EQ(G.set.UnprotoPath, " VIA WIDE1-1,WIDE2-1");
  EXPECT_EQ(a.tnc->tnc.Value("UNPROTO"), "KELMT3 VIA WIDE1-1,WIDE2-1");
  a.st.Type("2");
  BandsMenu();
  EXPECT_TRUE(G.set.TwoPortMode);
}

TEST(PathPage, ShowsHeardHeadersAgainstTheLimit) {
  AirStation a;
  a.Start();
  AddStation("W1AW     ");
  G.dec.StationHeader[size_t(G.dec.CurStation)] = "*W1AW>KELMT3,WIDE*";
  AddStation("K1ABC-7  ");
  G.dec.StationHeader[size_t(G.dec.CurStation)] = " K1ABC-7>KELMT3,RELAY,WIDE2-1*";
  a.st.Type("30\r");
  PathLengthLimitPrompt();
  EXPECT_EQ(G.set.PathLengthLimit, 30);
  EXPECT_EQ(G.scr.DisplayMode, "POD");
  EXPECT_EQ(a.st.Read(4, 1, 13), "*FROM     >TO");
  EXPECT_EQ(text::RTrim(a.st.Row(6)), text::Pad("W1AW      >KELMT3,WIDE*", 47) + " <= CNTRL-FLTR-LMIT 30");
  EXPECT_EQ(text::RTrim(a.st.Row(7)), "K1ABC-7   >KELMT3,RELAY,WIDE2-1*");
  ShowPathPage("relay");
  EXPECT_EQ(text::RTrim(a.st.Row(6)).substr(0, 10), "K1ABC-7   ");
  EXPECT_EQ(text::RTrim(a.st.Row(7)), "");
  a.st.Type("99\r");
  PathLengthLimitPrompt();
  EXPECT_EQ(G.set.PathLengthLimit, 62);  // kept within 4 to 62
}

}  // namespace
}  // namespace kelm
