// Terminal mode: the setup and closing command sequences, keys going to the TNC as typed, Alt-X,
// the idle limit, the automatic entry on an incoming connection, F8 and Backspace, the aux-port
// terminal, and the station resuming afterwards with every line the TNC held decoded; on a
// scripted port, on the simulated TNC and on the KISS adapter's text side.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/state.h"
#include "decode/station_table.h"
#include "harness/harness.h"
#include "platform/keys.h"
#include "serial/hsp_switch.h"
#include "serial/kiss.h"
#include "serial/kiss_adapter.h"
#include "serial/ports.h"
#include "serial/serial_fixture.h"
#include "serial/serial_state.h"
#include "station/terminal.h"
#include "transmit/air_fixture.h"

namespace kelm {
namespace {

using testing::Station;
namespace scan = platform::scan;

// The literal is split after \x03 because a hex escape takes every hex digit that follows: "\x03F"
// would be the single character 0x3F and the F of FLOW would be lost. The E of Echo in Closing
// needs the same split.
const std::string SetupBytes = "\x03" "FLOW on\rBK off\rEcho ON\r";
// Sent when the terminal ends by Esc or by the idle limit, but not on Alt-X. Tests that leave with
// Alt-X therefore expect SetupBytes without this.
const std::string Closing = "\x03" "Echo OFF\rFLOW off\rMCON off\rD\rCONV\r";
const std::string AltX = platform::AltKey('x');

// Key times count in seconds from the moment of the call, while Script takes a time on the
// station's clock, hence the st.Epoch() + n in the tests. Everything has to be queued before the
// terminal is called, since that call returns only when the terminal has ended.
struct Terminal : ::testing::Test {
  Station st;
  platform::FakeChannel* fake = nullptr;
  void SetUp() override {
    st.Start();
    G.set.TncPortOn = true;
    G.set.StreetOutputOn = false;
    fake = testing::InstallFakeTnc();
  }
  // Screen rows come back padded with blanks to the full width, so an empty row equals "" only
  // after trimming.
  std::string Trimmed(int row) const { return text::RTrim(st.Row(row)); }
};

// The three keys are sent by 1.2, the answer arrives at 1.5 and Esc follows at 3, so the answer
// falls inside the run. Row 1 holds the message and the device's text starts on row 3.
TEST_F(Terminal, CommandModeKeysGoToTheTncItsAnswerShowsAndEscRestoresTheTnc) {
  const double t = st.Epoch();
  st.Key("m", 1);
  st.Key("y", 1.1);
  st.Key("\r", 1.2);
  fake->Script(t + 1.5, "MYCALL N0MY\r\ncmd:");
  st.Key("\x1b", 3);
  TncTerminal("T", "Entering CMD: mode...");
  EXPECT_EQ(fake->Written(), SetupBytes + "my\r" + Closing);
  EXPECT_EQ(Trimmed(1), "Entering CMD: mode...") << st.Dump();
  EXPECT_EQ(Trimmed(3), "MYCALL N0MY");
  EXPECT_EQ(Trimmed(4), "cmd:");
  EXPECT_EQ(Trimmed(25), "") << "the suspended note goes with the terminal";
}

// Esc is due two seconds after the menu keys, so a single Pass covers the menu, the whole terminal
// run and the return. A waiting PendingKey is what brings the page back.
TEST_F(Terminal, TheOperationsMenuOpensItAndTheCurrentPageComesBack) {
  st.Type("oct");
  st.Key("\x1b", 2);
  st.Pass();
  EXPECT_EQ(fake->Written(), SetupBytes + Closing);
  EXPECT_FALSE(G.keys.PendingKey.empty()) << "the page is shown again";
}

// T and a bare Enter both choose the TNC. G is tried with GpsPortMode -1 and D with DfspMode 55,
// and both give the HSP message. The locked case repeats the first one's keys, so only LockOn can
// make the difference.
TEST_F(Terminal, CommChoosesThePortByTheAnswer) {
  struct Case {
    const char* keys;
    int gpsPortMode, dfspMode;
    bool lockOn;
    const char* message;  // row 1 while the terminal ran; "" no terminal
  } cases[] = {
      {"oct", 0, 0, false, "Entering CMD: mode..."},
      {"oc\r", 0, 0, false, "Entering CMD: mode..."},
      {"ocg", -1, 0, false, "Entering HSP: mode..."},
      {"ocd", 0, 55, false, "Entering HSP: mode..."},
      {"oct", 0, 0, true, ""},
  };
  for (const Case& c : cases) {
    G.set.GpsPortMode = c.gpsPortMode;
    G.set.DfspMode = c.dfspMode;
    G.set.LockOn = c.lockOn;
    fake->ClearWrites();
    platform::Screen().Clear();
    G.keys.PendingKey.clear();  // the page the last run queued is not redrawn
    st.Type(c.keys);
    st.Key(AltX, 2);
    st.Pass();
    if (*c.message) {
      EXPECT_EQ(fake->Written(), SetupBytes) << c.keys;
      // Alt-X writes its warning to row 1 as well, so only the start of the message is compared.
      // Eleven characters are enough to tell "Entering CM" from "Entering HS".
      EXPECT_EQ(text::Left(st.Row(1), 11), text::Left(c.message, 11)) << c.keys;
    } else {
      EXPECT_EQ(fake->Written(), "") << c.keys << ": nothing while the keyboard is locked";
      st.RunFor(3);  // the Alt-X meant for the terminal
    }
  }
}

TEST_F(Terminal, AltXLeavesWithoutAnyCommandAndWarns) {
  st.Key("k", 1);
  st.Key(AltX, 2);
  TncTerminal("T", "Entering CMD: mode...");
  EXPECT_EQ(fake->Written(), SetupBytes + "k") << "nothing after the typed key";
  EXPECT_NE(st.Row(1).find(StillConnected), std::string::npos) << st.Row(1);
}

// An extended key is a zero byte followed by its scan code: F8 is 0x42, which is B, and Up is
// 0x48, which is H. The length 4 is needed because a string built from the bare literal would end
// at the first zero byte.
TEST_F(Terminal, ExtendedKeysGoAsTwoBytesAndF8StillGoesToTheTnc) {
  G.set.HspMode = -1;
  st.Key(platform::ExtKey(scan::F8), 1);
  st.Key(platform::ExtKey(scan::Up), 1.5);
  st.Key(AltX, 2);
  TncTerminal("T", "Entering CMD: mode...");
  EXPECT_EQ(fake->Written(), SetupBytes + std::string("\0B\0H", 4));
}

// The side of the switch outlives a terminal run, so these runs depend on their order. A low dtr
// goes with the GPS side and a high one with the TNC side.
TEST_F(Terminal, F8FlipsTheHybridSwitchAndTheGpsTargetEndsOnTheTncSide) {
  G.set.HspMode = -1;
  st.Key(platform::ExtKey(scan::F8), 1);
  st.Key(AltX, 2);
  TncTerminal("T", "Entering CMD: mode...");
  EXPECT_TRUE(HspSwitchOnGps()) << "F8 put the port on the GPS side";
  EXPECT_FALSE(fake->dtr);
  // The port is still on the GPS side from the run before and F8 is not pressed here, so the
  // terminal itself must have switched it back.
  st.Key(AltX, 1);
  TncTerminal("T", "Entering CMD: mode...");
  EXPECT_FALSE(HspSwitchOnGps()) << "a TNC terminal starts on the TNC side";
  EXPECT_TRUE(fake->dtr);
  st.Key(platform::ExtKey(scan::F8), 1);
  st.Key(platform::ExtKey(scan::F8), 2);
  st.Key(AltX, 3);
  TncTerminal("T", "Entering CMD: mode...");
  EXPECT_FALSE(HspSwitchOnGps()) << "F8 twice: back on the TNC side";

  st.Key(AltX, 1);
  TncTerminal("G", "Entering HSP: mode...");
  EXPECT_FALSE(HspSwitchOnGps()) << "a GPS-side terminal hands the port back to the TNC";
  EXPECT_TRUE(fake->dtr);
  // With HspMode 0 there is no switch. The same F8 that lowered dtr in the first run must now
  // leave it high.
  G.set.HspMode = 0;
  fake->dtr = true;
  st.Key(platform::ExtKey(scan::F8), 1);
  st.Key(AltX, 2);
  TncTerminal("T", "Entering CMD: mode...");
  EXPECT_TRUE(fake->dtr) << "without a switch the modem lines are left alone";
}

// Backspace makes the next backslash from the TNC a rub-out: "xyz" becomes "xy" at second 2. The q
// typed at 3 ends that state, so the backslash arriving at 4 is printed and the row reads "xy\".
// Both keys still go out to the TNC.
TEST_F(Terminal, BackspaceRubsOutAndOnlyThenShowsALoneBackslash) {
  fake->Inject("xyz");
  st.Key("\b", 1);
  fake->Script(st.Epoch() + 2, "\\");
  st.Key("q", 3);
  fake->Script(st.Epoch() + 4, "\\");
  st.Key(AltX, 5);
  TncTerminal("T", "Entering CMD: mode...");
  EXPECT_EQ(Trimmed(3), "xy\\");
  EXPECT_EQ(fake->Written(), SetupBytes + "\bq");
}

// A BandFactor of 2 stretches the limit from 240 to 360 seconds. No key is queued, so only the
// limit can end each run.
TEST_F(Terminal, WithoutKeysItEndsAfterTheIdleLimitAndRestoresTheTnc) {
  struct Case {
    bool hf;
    double limit;
  } cases[] = {{false, 240}, {true, 360}};
  for (const Case& c : cases) {
    G.ser.BandFactor = c.hf ? 2 : 1;
    fake->ClearWrites();
    const double start = st.Epoch();
    TncTerminal("T", "Entering CMD: mode...");
    EXPECT_NEAR(st.Epoch() - start, c.limit, 2) << (c.hf ? "HF" : "VHF");
    EXPECT_EQ(fake->Written(), SetupBytes + Closing);
    ASSERT_FALSE(fake->Writes().empty());
    // The last write belongs to Closing, so its time shows that the TNC was not restored before
    // the limit had passed.
    EXPECT_GE(fake->Writes().back().at - start, c.limit);
  }
}

// The report is met by the station's normal loop, which then stays inside the terminal until the
// idle limit. RunFor(1) therefore takes about 240 seconds of station time. The K goes out after
// the setup commands, once the TNC is ready for it.
TEST_F(Terminal, AnIncomingConnectionOpensItSendsKAndClosesWhenNobodyAnswers) {
  const size_t tones = st.vb().tones.size();
  fake->Inject("*** CONNECTED to N0XYZ\r");
  const double start = st.Epoch();
  st.RunFor(1);
  EXPECT_GT(st.vb().tones.size(), tones) << "QRV sounds in Morse";
  EXPECT_EQ(fake->Written(), SetupBytes + "K\r" + Closing);
  EXPECT_NEAR(st.Epoch() - start, 240, 5);
  EXPECT_EQ(Trimmed(1), "*** CONNECTED to N0XYZ") << "the screen stays as the terminal left it";
}

// The second packet is cut in two: "Half a li" arrives at 1, Alt-X closes the terminal at 2 and
// "ne" with the line end comes at 3. The unfinished part must survive the closing, or N0DEF would
// not be decoded.
TEST_F(Terminal, PacketsShownInTheTerminalAreDecodedAfterwardsAndNothingElseIs) {
  fake->Script(st.Epoch() + 1,
               "K\r\n*** CONNECTED to N0XYZ\r\nN0ABC>KELMT3,WIDE:!3900.00N/07700.00W-Seen in the terminal\r\n"
               "MYCALL was NOCALL\r\nN0DEF>KELMT3:!3901.00N/07701.00W-Half a li");
  fake->Script(st.Epoch() + 3, "ne\r");
  st.Key(AltX, 2);
  TncTerminal("T", "Entering CMD: mode...");
  EXPECT_NE(st.Dump().find("Seen in the terminal"), std::string::npos) << "shown while the terminal ran";
  // Clears the setup bytes of the first run, so a "FLOW on" found later could only come from a
  // second terminal.
  fake->ClearWrites();
  st.RunFor(5);
  // Station names are looked up padded with blanks to nine characters.
  EXPECT_GE(FindStation("N0ABC    "), 0);
  EXPECT_GE(FindStation("N0DEF    "), 0) << "a line that ended after the terminal closed";
  EXPECT_EQ(fake->Written().find("FLOW on"), std::string::npos) << "the old connection report opens no terminal";
}

// No key is queued, and still not even the setup commands are written.
TEST_F(Terminal, NoTncPortMeansNoTerminal) {
  G.set.TncPortOn = false;
  TncTerminal("T", "Entering CMD: mode...");
  EXPECT_EQ(fake->Written(), "");
}

// The injected sequences would send the cursor home and clear the screen if they were obeyed. The
// forty lines are more than the screen has rows, so the text has to scroll, with the last line
// ending on row 23.
TEST_F(Terminal, DeviceTextCannotMoveTheCursorOutOfTheTerminal) {
  fake->Inject("\x1b[1;1Hhome\x1b[2J\r\n");
  std::string lots;
  for (int i = 0; i < 40; ++i) lots += "line " + std::to_string(i) + "\r\n";
  fake->Script(st.Epoch() + 1, lots);
  st.Key(AltX, 2);
  TncTerminal("T", "Entering CMD: mode...");
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(st.Row(r).find('\x1b'), std::string::npos) << r;
  EXPECT_EQ(Trimmed(23), "line 39") << "the text scrolled above the prompt line";
}

// The underscore keeps the fixture's name from hiding the function AuxTerminal() that the tests
// call. The raw pointer is taken before the move, because the port owns the channel afterwards.
struct AuxTerminal_ : Terminal {
  platform::FakeChannel* aux = nullptr;
  void SetUp() override {
    Terminal::SetUp();
    auto a = std::make_unique<platform::FakeChannel>();
    aux = a.get();
    UseAuxChannel(std::move(a));
  }
};

// A channel is installed, but no device setting is turned on. The other tests here each set one:
// GpsOn, DfUnitKind or WxStationKind.
TEST_F(AuxTerminal_, WithoutADeviceItSaysSo) {
  st.Type("ocw");
  st.Pass();
  EXPECT_NE(st.Row(1).find(NoAuxDevice), std::string::npos) << st.Row(1);
  EXPECT_EQ(aux->Written(), "");
}

// Text arriving at 1.5 falls between the two typed letters and is held back. Enter at 3 sends CR
// and LF and lets reading go on, so nothing is left waiting when Esc comes at 4.
TEST_F(AuxTerminal_, TypedLinesGoWithCrLfAndTheDeviceWaitsUntilEnter) {
  G.set.GpsOn = true;
  aux->Inject("$GPGGA,first\r\n");
  st.Key("a", 1);
  aux->Script(st.Epoch() + 1.5, "$GPRMC,while typing\r\n");
  st.Key("b", 2);
  st.Key("\r", 3);
  st.Key("\x1b", 4);
  AuxTerminal();
  EXPECT_EQ(aux->Written(), "ab\r\n");
  EXPECT_EQ(Trimmed(1), "Enter next KELM command...");
  EXPECT_EQ(aux->BytesWaiting(), 0) << "what the device sent was read and shown";
}

// The typed letter has already gone out, since keys are not saved up until Enter. The nine waiting
// bytes are the seven of "DF data" plus CR and LF.
TEST_F(AuxTerminal_, WhileALineIsTypedTheDeviceIsNotRead) {
  G.set.DfUnitKind = -1;
  st.Key("a", 1);
  aux->Script(st.Epoch() + 1.5, "DF data\r\n");
  st.Key("\x1b", 2);  // Esc before Enter: the line was never finished
  AuxTerminal();
  EXPECT_EQ(aux->Written(), "a");
  EXPECT_EQ(aux->BytesWaiting(), 9) << "the device's text waits for the end of the typed line";
}

// F1 has scan code 0x3B, which is a semicolon, so it goes out as a zero byte and ";". The explicit
// length 3 keeps that zero byte in the expected string.
TEST_F(AuxTerminal_, ExtendedKeysGoAsTheirTwoBytes) {
  G.set.WxStationKind = -1;
  st.Key("z", 1);
  st.Key(platform::ExtKey(scan::F1), 1.5);
  st.Key("\x1b", 2);
  AuxTerminal();
  EXPECT_EQ(aux->Written(), std::string("z\0;", 3));
}

// The simulated TNC: held monitor lines come out after the closing CONV and are decoded.
TEST(TerminalOnTheSimulatedTnc, TheStationResumesWithTheLinesHeardMeanwhile) {
  testing::AirStation a;
  a.Start();
  G.set.StreetOutputOn = false;
  const double t = a.st.Epoch();
  // Two seconds falls between the Enter at 1.4 and the Esc at 5, so the packet is heard while the
  // TNC is in command mode.
  a.tnc->HearAt(t + 2, "N0XYZ>KELMT3,WIDE:!3900.00N/07700.00W-Heard while in the terminal");
  a.st.Type("oct");
  a.st.Key("m", 1);
  a.st.Key("y", 1.2);
  a.st.Key("\r", 1.4);
  a.st.Key("\x1b", 5);
  a.st.Pass();  // the whole terminal run is one pass
  std::string screen = a.st.Dump();
  EXPECT_NE(screen.find("MYCALL NOCALL"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("N0XYZ>"), std::string::npos) << "held by the TNC in command mode";
  EXPECT_FALSE(a.tnc->tnc.InCommandMode()) << "CONV closed the run";
  a.st.RunFor(10);
  EXPECT_GE(FindStation("N0XYZ    "), 0) << "the line heard meanwhile is decoded";
}

// The KISS adapter's text side answers the terminal as a text TNC does.
TEST(TerminalOnKiss, CommandsAreAnsweredAndHeardFramesWaitForConverse) {
  Station st;
  st.Start();
  G.set.TncPortOn = true;
  G.set.StreetOutputOn = false;
  auto transport = std::make_unique<platform::FakeChannel>();
  // Taken before the transport is moved into the adapter. The test feeds raw KISS frames through
  // it, below the text side that the terminal talks to.
  platform::FakeChannel* wire = transport.get();
  serial::KissOptions o;
  o.myCall = "N0MY";
  UseTncChannel(serial::MakeKissChannel(std::move(transport), o));
  const double t = st.Epoch();
  st.Type("oct");
  // All three keys are due at the same second, so they must be read in the order they were queued
  // to spell "my".
  for (const char* k : {"m", "y", "\r"}) st.Key(k, 1);
  serial::UiFrame ui;
  ui.source = {"N0XYZ", 0};
  ui.dest = {"KELMT3", 0};
  ui.info = "!3900.00N/07700.00W-Heard on KISS";
  const std::string frame = serial::KissDataFrame(0, serial::EncodeUiFrame(ui));
  // Arrives after the command and before the Esc at 4, so the adapter has to hold the frame until
  // converse mode returns.
  wire->Script(t + 2, frame);
  st.Key("\x1b", 4);
  st.Pass();
  const std::string screen = st.Dump();
  EXPECT_NE(screen.find("N0MY"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("N0XYZ>"), std::string::npos) << screen;
  st.RunFor(5);
  EXPECT_GE(FindStation("N0XYZ    "), 0);
}

}  // namespace
}  // namespace kelm
