// The TNC command layer on a scripted port and the virtual clock: the start-up sequence and its
// pacing by speed and TNC type, the commands chosen by band and TNC kind, the destination address,
// ZipLan, transmission (one line, two ports, no control characters), the identity refresh against
// a TNC that answers and one that does not, and the exit dialogue.
#include <gtest/gtest.h>

#include "core/state.h"
#include "files/config.h"
#include "harness/harness.h"
#include "platform/files.h"
#include "serial/handoffs.h"
#include "serial/ports.h"
#include "serial/serial_fixture.h"
#include "serial/serial_state.h"
#include "serial/tnc_control.h"
#include "text/text.h"

namespace kelm {
namespace {

using testing::Station;

// What was written, split at each CR (the text after the last CR is dropped).
std::vector<std::string> Lines(const platform::FakeChannel& fake) {
  // Written() joins the separate writes, so a command sent in pieces counts as one line. Ctrl-Cs
  // sent without a CR stay at the front of the command after them, which is why many expected
  // first lines begin with \x03.
  std::vector<std::string> out;
  std::string cur;
  for (char c : fake.Written()) {
    if (c == '\r') {
      out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  return out;
}

// Times of the CRs written.
std::vector<double> CrTimes(const platform::FakeChannel& fake) {
  std::vector<double> t;
  // A CR gets the time of the write that carried it, so two CRs in one write would show a gap of
  // zero.
  for (const auto& w : fake.Writes())
    for (char c : w.bytes)
      if (c == '\r') t.push_back(w.at);
  return t;
}

// The command lines of a TNC file in the station directory (comments dropped).
std::vector<std::string> FileCommands(const std::string& dosName) {
  std::vector<std::string> lines, out;
  // A failed read does not stop the test here but leaves the list empty, so a caller must check
  // the size before it indexes the result.
  EXPECT_EQ(platform::ReadLines(dosName, lines), 0) << dosName;
  for (const auto& l : lines)
    if (!l.empty() && l[0] != '*') out.push_back(l);
  return out;
}

// Gives each test a station with the TNC port on, a fake channel and the call NOCALL. InitTnc is
// left to the test, so that it can change settings first. `fake` is a borrowed pointer: the
// station owns the channel.
struct TncFixture : ::testing::Test {
  Station st;
  platform::FakeChannel* fake = nullptr;
  void SetUp() override {
    G.set.TncPortOn = true;
    OwnStationLine() = "NOCALL";
    fake = testing::InstallFakeTnc();
  }
};

using InitTnc_ = TncFixture;

TEST_F(InitTnc_, SendsCtrlCsInitFileIdentityAliasAndConv) {
  InitTnc(1);
  ASSERT_FALSE(fake->Writes().empty());
  EXPECT_EQ(fake->Writes()[0].bytes, "\x03\x03\x03");
  std::vector<std::string> expected = FileCommands("SYSTEM\\INITTAPR.TNC");
  ASSERT_GT(expected.size(), 5u);
  expected[0] = "\x03\x03\x03" + expected[0];
  for (const char* c : {"UN KELMT3 VIA WIDE1-1,WIDE2-1", "MYCALL NOCALL", "MYA RELAY", "conv"}) expected.push_back(c);
  EXPECT_EQ(Lines(*fake), expected);
  // Nothing of the comments reaches the TNC.
  EXPECT_EQ(fake->Written().find('*'), std::string::npos);
  EXPECT_EQ(st.Read(1, 61, 20), std::string(20, ' '));  // status cleared when done
}

struct PaceCase {
  const char* baud;
  int tncType;
  double gap;  // seconds between the CRs of two commands
};

// Shown when a case fails (instead of the structure's bytes).
void PrintTo(const PaceCase& c, std::ostream* os) {
  *os << c.baud << " baud, TNC type " << c.tncType << ", gap " << c.gap << " s";
}

class InitTncPacing : public TncFixture, public ::testing::WithParamInterface<PaceCase> {};

// The gaps equal what TncPace gives for 0.05 s: 0.1 s at 9600 baud, 0.4 s at 1200, and 0.8 s at
// 1200 with type 8. Type 3 is not doubled.
TEST_P(InitTncPacing, EachCommandWaitsAfterItsCr) {
  G.set.TncBaud = GetParam().baud;
  G.set.TncType = GetParam().tncType;
  const double start = st.Epoch();
  InitTnc(1);
  const std::vector<double> cr = CrTimes(*fake);
  ASSERT_GT(cr.size(), 10u);
  // The three Ctrl-Cs are followed by 1.1 s (doubled for PacComm and Dual-Pico).
  const double slow = GetParam().tncType >= 8 ? 2 : 1;
  // Writes()[0] holds the Ctrl-Cs, so Writes()[1] is the first thing sent after the pause. This
  // pause depends on the TNC type but not on the line speed.
  EXPECT_NEAR(fake->Writes()[1].at - start, 1.1 * slow, 1e-6);
  for (size_t i = 1; i < cr.size(); ++i) EXPECT_NEAR(cr[i] - cr[i - 1], GetParam().gap, 1e-6) << i;
  // The last command is paced too: InitTnc returns one gap after its CR.
  EXPECT_NEAR(st.Epoch() - cr.back(), GetParam().gap, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(SpeedsAndTypes, InitTncPacing,
                         ::testing::Values(PaceCase{"9600", 0, 0.1}, PaceCase{"4800", 0, 0.1},
                                           PaceCase{"2400", 0, 0.2}, PaceCase{"1200", 0, 0.4},
                                           PaceCase{"300", 0, 0.4}, PaceCase{"1200", 8, 0.8},
                                           PaceCase{"9600", 9, 0.2}, PaceCase{"1200", 3, 0.4}),
                         // Names from the case itself ("Baud1200Type8"), the same in every build.
                         [](const ::testing::TestParamInfo<PaceCase>& info) {
                           return "Baud" + std::string(info.param.baud) + "Type" +
                                  std::to_string(info.param.tncType);
                         });

struct BandCase {
  const char* name;
  bool hf;
  int tncType, dualBand;
  bool mscatter;
  std::vector<std::string> tail;  // what follows MYCALL
};

class InitTncBands : public TncFixture, public ::testing::WithParamInterface<BandCase> {};

TEST_P(InitTncBands, CommandsAfterTheIdentityFollowBandAndTnc) {
  const BandCase& c = GetParam();
  G.set.HfMode = c.hf;
  G.set.TncType = c.tncType;
  G.set.DualBandTnc = c.dualBand;
  G.set.MscatterOn = c.mscatter;
  // The station line holds a position after the call; MYCALL must get just the part before the
  // blanks.
  OwnStationLine() = "KD0TST-9  !011000z3944.35N/10459.42W-";
  // Mode 0 skips the init file: one line, then MYCALL at index 1. Everything after that is
  // compared as a whole, so an extra command fails the test as surely as a missing one.
  InitTnc(0);
  const std::vector<std::string> lines = Lines(*fake);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[1], "MYCALL KD0TST-9");
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.end()), c.tail) << c.name;
}

// HF adds MAX 1 and AX25 off and changes the alias from RELAY to ECHO. A dual-band TNC gets
// ECHO/RELAY on either band, after a port switch: |A on VHF, and on HF ~a for kind 1 or |0 for
// kind 2. Type -1 gets HBAUD and VHF commands, but not when it is dual-band.
INSTANTIATE_TEST_SUITE_P(
    Kinds, InitTncBands,
    ::testing::Values(BandCase{"VhfTapr", false, 0, 0, false, {"MYA RELAY", "conv"}},
                      BandCase{"HfTapr", true, 0, 0, false, {"MAX 1", "AX25 off", "MYA ECHO", "conv"}},
                      BandCase{"HfAea", true, -1, 0, false,
                               {"HBAUD 300", "VHF off", "MAX 1", "AX25 off", "MYA ECHO", "conv"}},
                      BandCase{"VhfAea", false, -1, 0, false, {"HBAUD 1200", "VHF on", "MYA RELAY", "conv"}},
                      BandCase{"HfKam", true, 3, 1, false, {"~a", "MAX 1", "AX25 off", "MYA ECHO/RELAY", "conv"}},
                      BandCase{"HfPk900", true, -1, 2, false, {"|0", "MAX 1", "AX25 off", "MYA ECHO/RELAY", "conv"}},
                      BandCase{"VhfKam", false, 3, 1, false, {"|A", "MYA ECHO/RELAY", "conv"}},
                      BandCase{"VhfPk900", false, -1, 2, false, {"|A", "MYA ECHO/RELAY", "conv"}},
                      BandCase{"Mscatter", false, 0, 0, true, {"FULL ON", "MYA RELAY", "conv"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InitTnc_, ZipLanNeverInitialisesAndPrefixesEveryLine) {
  G.set.LanMode = -1;
  OwnStationLine() = "N0CALL-3";
  // Not even the Ctrl-Cs may go out in this mode, though 999 would otherwise ask for a file.
  InitTnc(999);
  EXPECT_TRUE(fake->Writes().empty());
  TransmitPacket(1, ">status text  ");
  EXPECT_EQ(fake->Written(), "N0CALL-3>AIR:>status text\r");
}

TEST_F(InitTnc_, MissingInitFileIsReportedAndTheRestIsStillSent) {
  st.RemoveFile("SYSTEM\\INITTAPR.TNC");
  InitTnc(1);
  EXPECT_EQ(G.diag.LastErrorCode, 53);
  EXPECT_EQ(G.diag.ErrorCount, 1);
  EXPECT_EQ(Lines(*fake), (std::vector<std::string>{"\x03\x03\x03UN KELMT3 VIA WIDE1-1,WIDE2-1", "MYCALL NOCALL",
                                                    "MYA RELAY", "conv"}));
}

TEST_F(InitTnc_, AsksForTheInitFileAboveMode99) {
  st.WriteFile("SYSTEM\\MYINIT.TNC", "* mine\r\nMONITOR ON\r\n");
  st.Type("myinit.tnc\r");
  InitTnc(999);
  const std::vector<std::string> lines = Lines(*fake);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "\x03\x03\x03MONITOR ON");
  EXPECT_EQ(lines[1], "UN KELMT3 VIA WIDE1-1,WIDE2-1");
}

TEST_F(InitTnc_, InitFileOfEachTncTypeExists) {
  for (int type : {0, -1, 3, 4, 8, 9}) {
    EXPECT_TRUE(platform::FileExists("SYSTEM\\" + InitFileName(type))) << type;
    EXPECT_FALSE(FileCommands("SYSTEM\\" + InitFileName(type)).empty()) << type;
  }
  EXPECT_EQ(InitFileName(3), "INITKAN.TNC");
  // A type without a file of its own, such as 7, falls back to the TAPR file.
  EXPECT_EQ(InitFileName(7), "INITTAPR.TNC");
  EXPECT_TRUE(platform::FileExists("SYSTEM\\RESTORE.TNC"));
}

// No setting is switched off again, so each step shows that the new rule beats those already on:
// special mode, alternate net, grid format, then game.
TEST(DestinationAddress, LaterRulesWin) {
  Station st;
  OwnLat() = 39.7392f;
  OwnLon() = 104.9903f;
  EXPECT_EQ(DestinationAddress(), "KELMT3");
  G.set.SpecialMode = true;
  EXPECT_EQ(DestinationAddress(), "SPCL");
  G.set.AltNetTo = "MYNET";
  EXPECT_EQ(DestinationAddress(), "MYNET");
  G.set.GridFormatOn = true;
  EXPECT_EQ(DestinationAddress(), "DM79mr");  // the own position's locator
  // With the grid format on, the call also writes the locator to the screen.
  EXPECT_EQ(st.Read(4, 2, 9), "GS DM79mr");
  G.set.GameOn = true;
  EXPECT_EQ(DestinationAddress(), "GAME");
}

TEST(MaidenheadLocator, PublishedRule) {
  struct Case {
    double lat, lonWest;
    const char* loc;
  } cases[] = {{39.7392, 104.9903, "DM79mr"}, {0, 0, "JJ00aa"},        {-33.8688, -151.2093, "QF56od"},
               {51.4778, 0.0015, "IO91xl"},  {89.999, -179.999, "RR99xx"}, {-90, 180, "AA00aa"}};
  for (const auto& c : cases) EXPECT_EQ(MaidenheadLocator(c.lat, c.lonWest), c.loc) << c.lat << " " << c.lonWest;
}

using Transmit = TncFixture;

TEST_F(Transmit, OneLineWithoutTrailingBlanksOrControlCharacters) {
  const double before = st.Clock();
  st.vb().Advance(5);
  // Control characters go first and trailing blanks after them, or the blanks behind the CR LF
  // would survive. A CR left inside the text would end the packet early.
  TransmitPacket(1, ">hello\x03 there\r\n   ");
  EXPECT_EQ(fake->Written(), ">hello there\r");
  EXPECT_EQ(st.Read(1, 61, 15), "Sending to TNC ");
  // The time is taken after the pace that follows the CR, hence the extra 0.1 s.
  EXPECT_NEAR(G.ser.LastTransmitTime, before + 5 + 0.1, 0.01);
}

TEST_F(Transmit, TwoPortModeSendsOnTheSecondPortAndSwitchesBack) {
  G.set.TwoPortMode = true;
  TransmitPacket(2, "!pos");
  // The packet goes out on the current port, ~a selects the second port for the repeat, and |A
  // switches back. The switches carry no CR, so the first one runs straight into the packet text.
  EXPECT_EQ(fake->Written(), "!pos\r~a!pos\r|A");
  fake->ClearWrites();
  G.set.DualBandTnc = 2;
  G.set.HfMode = true;
  // Here |0 is the home port, as in the HfPk900 start-up case, so the second copy goes to |A.
  TransmitPacket(3, "!pos");
  EXPECT_EQ(fake->Written(), "!pos\r|A!pos\r|0");
  fake->ClearWrites();
  TransmitPacket(1, "!pos");  // mode 1 goes out on one port only
  EXPECT_EQ(fake->Written(), "!pos\r");
}

// A transmission returns at once; the TNC still gets its gap after the CR, waited out by the next
// write, pace or reply read, and at each speed the same gap as before.
TEST_F(Transmit, TheGapAfterAPacketIsWaitedByWhatFollowsNotByTheTransmission) {
  const struct {
    const char* baud;
    double gap;
  } cases[] = {{"9600", 0.1}, {"1200", 0.4}};
  for (const auto& c : cases) {
    G.set.TncBaud = c.baud;
    fake->ClearWrites();
    const double start = st.Clock();
    TransmitPacket(1, ">one");
    EXPECT_NEAR(st.Clock(), start, 0.005) << c.baud << ": the station is not held";
    EXPECT_NEAR(G.ser.LastTransmitTime, start + c.gap, 0.01) << c.baud;
    TransmitPacket(1, ">two");
    SendCommand("conv");
    EXPECT_EQ(Lines(*fake), (std::vector<std::string>{">one", ">two", "conv"})) << c.baud;
    const std::vector<double> crs = CrTimes(*fake);
    ASSERT_EQ(crs.size(), 3u);
    EXPECT_GE(crs[1] - crs[0], c.gap - 0.005) << c.baud;
    EXPECT_GE(crs[2] - crs[1], c.gap - 0.005) << c.baud;
    // A reply read also comes after the gap.
    TransmitPacket(1, ">three");
    const double sent = st.Clock();
    TncReadLine(0.01);
    EXPECT_GE(st.Clock() - sent, c.gap - 0.005) << c.baud;
    st.vb().Advance(1);
  }
}

// With no TNC port there is nothing to pace or to wait for: the identity refresh and a transmission
// take no time.
TEST(NoTncPort, NothingWaitsForATncThatIsNotThere) {
  testing::Station st;
  G.set.TncPortOn = true;
  OwnStationLine() = "N0CALL";
  const double start = st.Clock();
  RefreshTncIdentity("3944.35N/10459.42W-");
  TransmitPacket(2, "!3944.35N/10459.42W-");
  InitTnc(0);
  EXPECT_LT(st.Clock() - start, 0.01);
}

using Answer = TncFixture;

// A TNC that said nothing to its start-up is "not responding" in the status field and silent on
// the state line; once it is heard from, the field's text goes and the state is OK. Another text
// the status field holds by then is left alone.
TEST_F(Answer, TheNotRespondingTextGoesOnceTheTncIsHeardFrom) {
  for (const char* laterStatus : {"", "Sending to TNC"}) {
    G.ser.Tnc.Installed = false;
    CheckTncAnswered();
    ASSERT_EQ(st.Read(1, 61, 19), "TNC not responding ");
    ASSERT_EQ(PortStateText(), "TNC silent");
    if (*laterStatus) ShowStatus(laterStatus);
    fake->Inject("cmd:");
    TncReadAll();
    EXPECT_EQ(PortStateText(), "TNC OK");
    EXPECT_EQ(st.Read(1, 61, 20), text::Pad(laterStatus, 20)) << laterStatus;
  }
}

using Identity = TncFixture;

TEST_F(Identity, SilentTncIsReportedAndEveryCommandStillSent) {
  OwnStationLine() = "N0CALL-9";
  G.set.UnprotoPath = " VIA RELAY,WIDE";
  // No reply is scripted, which makes the TNC silent. The trailing blanks of the position must not
  // reach the BT text.
  RefreshTncIdentity("3944.35N/10459.42W-  ");
  EXPECT_EQ(st.Read(1, 61, 19), "TNC not responding ");
  EXPECT_EQ(Lines(*fake), (std::vector<std::string>{"\x03", "MYCALL N0CALL-9", "D",
                                                    "BT !3944.35N/10459.42W-KELM QRT @011000z",
                                                    "UN KELMT3 VIA RELAY,WIDE", "conv"}));
  // The path is remembered as set even though the TNC gave no answer.
  EXPECT_EQ(G.ser.PathSetInTnc, " VIA RELAY,WIDE");
}

TEST_F(Identity, TncAnsweringWithItsPromptIsNotReported) {
  // Ctrl-C gives an empty line and the prompt; the station sends a CR and reads the prompt.
  fake->Script(st.Epoch() + 0.05, "\r\ncmd:");
  fake->Script(st.Epoch() + 0.45, "\r\ncmd:");
  RefreshTncIdentity("3944.35N/10459.42W-");
  // The same 19 cells that show the message for a silent TNC must stay blank.
  EXPECT_EQ(st.Read(1, 61, 19), std::string(19, ' '));
  ASSERT_GE(Lines(*fake).size(), 2u);
  EXPECT_EQ(Lines(*fake)[0], "\x03");  // Ctrl-C, then the empty line that asks for the prompt again
  EXPECT_EQ(Lines(*fake)[1], "MYCALL NOCALL");
}

// A reply ends at the TNC's prompt as at a CR: a TNC that answers each command with its prompt
// (and no CR after it) has the refresh done in well under the second each read would otherwise
// wait.
TEST_F(Identity, APromptEndsEachReplySoTheRefreshIsQuick) {
  for (int k = 0; k < 40; ++k) fake->Script(st.Epoch() + 0.05 + 0.1 * k, "\r\ncmd:");
  const double start = st.Clock();
  RefreshTncIdentity("3944.35N/10459.42W-");
  EXPECT_LT(st.Clock() - start, 1.5);
  EXPECT_EQ(st.Read(1, 61, 19), std::string(19, ' '));
  EXPECT_EQ(Lines(*fake).back(), "conv");
}

using Restore = TncFixture;

TEST_F(Restore, BeaconPeriodByTncTypeThenTheRestoreFile) {
  RestoreTnc("");
  // The literal is split because a hex escape takes every hex digit that follows: "\x03B" would be
  // the single character 0x3B.
  std::vector<std::string> expected = {"\x03" "B E 180 "};
  for (const std::string& l : FileCommands("SYSTEM\\RESTORE.TNC")) expected.push_back(l);
  expected.push_back("AUTOLF ON");
  EXPECT_EQ(Lines(*fake), expected);
  EXPECT_EQ(st.Read(G.scr.ScreenRows - 8, 1, 41), " KELM  has modified these TNC parameters:");

  fake->ClearWrites();
  G.set.TncType = 3;  // Kantronics: minutes
  RestoreTnc("");
  EXPECT_EQ(Lines(*fake)[0], "\x03" "B E 30 ");
}

TEST_F(Restore, OperatorSilencesTheBeaconAndMissingFileIsShown) {
  st.RemoveFile("SYSTEM\\RESTORE.TNC");
  G.set.TncType = -1;
  G.set.UnprotoPath = " VIA GATE,WIDE";
  st.Type("0\r");
  RestoreTnc("Q");
  // The queued 0 answers the question for the beacon period. Because the file is gone, the UN line
  // comes from RestoreTnc itself. The last command depends on the type: ALFD ON for -1, AUTOLF ON
  // for the default type above.
  EXPECT_EQ(Lines(*fake), (std::vector<std::string>{"\x03" "B E 0 ", "UN KELM VIA RELAY", "ALFD ON"}));
  EXPECT_EQ(st.Read(G.scr.ScreenRows - 4, 2, 37), "File SYSTEM\\RESTORE.TNC not found!...");
}

}  // namespace
}  // namespace kelm
