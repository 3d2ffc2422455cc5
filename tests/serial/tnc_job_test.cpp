// TNC jobs on the virtual clock: the status report's command-mode dialogue run by the main loop
// gives the TNC the same bytes, in the same order and with at least the same gaps, as the dialogue
// run in place; a key pressed meanwhile is answered at once; and anything else that talks to the
// TNC first finishes the job.
#include "serial/tnc_job.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/state.h"
#include "decode/own_station.h"
#include "files/config.h"
#include "harness/harness.h"
#include "serial/ports.h"
#include "serial/serial_fixture.h"
#include "serial/serial_state.h"
#include "serial/tnc_control.h"
#include "transmit/own_packets.h"
#include "transmit/transmit_state.h"

namespace kelm {
namespace {

using testing::Station;

struct Written {
  std::string bytes;
  double after;  // seconds since the write before
};

std::vector<Written> Log(const platform::FakeChannel& fake) {
  std::vector<Written> out;
  double last = fake.Writes().empty() ? 0 : fake.Writes().front().at;
  for (const auto& w : fake.Writes()) {
    out.push_back({w.bytes, w.at - last});
    last = w.at;
  }
  return out;
}

std::vector<std::string> Bytes(const std::vector<Written>& log) {
  std::vector<std::string> out;
  for (const Written& w : log) out.push_back(w.bytes);
  return out;
}

// A started station with a scripted TNC, its own status text, and no report of its own due.
struct JobFixture : ::testing::Test {
  Station st;
  platform::FakeChannel* fake = nullptr;
  void SetUp() override {
    st.Start();
    G.set.TncPortOn = true;
    G.set.UnprotoPath = " VIA RELAY,WIDE";
    OwnStationLine() = "N0CALL";
    OwnStatusLine() = "N0CALL    011000 >011000zOn the air";
    G.tx.NextStatusDue = 1e9f;
    G.tx.NextPositionDue = 1e9f;
    fake = testing::InstallFakeTnc();
  }
  // The TNC answers each command with its prompt, from `from` seconds on, every 0.1 s.
  void Answering(double from) {
    for (int k = 0; k < 60; ++k) fake->Script(st.Epoch() + from + 0.1 * k, "\r\ncmd:");
  }
};

// The bytes and the least gap before each, as the status report's dialogue sends them at 9600 baud
// (short paces doubled): Ctrl-C and the CR that asks for the prompt again after the empty first
// reply, the identity, disconnect, beacon text, path, converse, then the report itself.
const std::vector<Written> StatusSequence = {
    {"\x03", 0},
    {"\r", 0.1},
    {"MYCALL N0CALL", 0.1},
    {"\r", 0},
    {"D", 0.1},
    {"\r", 0},
    {"BT !KELM QRT @011000z\r", 0.1},
    {"UN KELMT3 VIA RELAY,WIDE\r", 0.1},
    {"conv", 0.1},
    {"\r", 0},
    {">011000zOn the air", 0.1},
    {"\r", 0},
};

struct TncCase {
  const char* name;
  double answersFrom;  // < 0: a silent TNC
};

class StatusJob : public JobFixture, public ::testing::WithParamInterface<TncCase> {};

TEST_P(StatusJob, LoopSendsTheSameBytesWithTheSameGapsAsTheWaitInPlace) {
  if (GetParam().answersFrom >= 0) Answering(GetParam().answersFrom);
  const double start = st.Epoch();
  BuildStatusPacket();
  EXPECT_LT(st.Epoch() - start, 0.01) << "the report returns before the dialogue is done";
  EXPECT_TRUE(TncJobRunning());
  st.RunFor(10);
  ASSERT_FALSE(TncJobRunning());
  const std::vector<Written> looped = Log(*fake);
  ASSERT_EQ(Bytes(looped), Bytes(StatusSequence));
  for (size_t i = 0; i < looped.size(); ++i)
    EXPECT_GE(looped[i].after, StatusSequence[i].after - 1e-6) << "before " << looped[i].bytes;

  // The same dialogue waited out in place gives the same bytes at the same moments.
  Station other;
  other.Start();
  G.set.TncPortOn = true;
  G.set.UnprotoPath = " VIA RELAY,WIDE";
  OwnStationLine() = "N0CALL";
  OwnStatusLine() = "N0CALL    011000 >011000zOn the air";
  fake = testing::InstallFakeTnc();
  if (GetParam().answersFrom >= 0) Answering(GetParam().answersFrom);
  RefreshTncIdentity("");
  TransmitPacket(2, ">011000zOn the air");
  FinishTncJob();
  const std::vector<Written> inPlace = Log(*fake);
  ASSERT_EQ(Bytes(inPlace), Bytes(looped));
  for (size_t i = 0; i < looped.size(); ++i) EXPECT_NEAR(inPlace[i].after, looped[i].after, 0.002) << i;
}

INSTANTIATE_TEST_SUITE_P(Tncs, StatusJob,
                         ::testing::Values(TncCase{"Silent", -1}, TncCase{"Answering", 0.05}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(JobFixture, AKeyDuringTheDialogueIsAnsweredAtOnce) {
  BuildStatusPacket();  // a silent TNC: the dialogue takes several seconds
  st.RunFor(0.5);
  const std::string before = st.Dump();
  const double pressed = st.Epoch() + 0.3;
  st.Key("P", 0.3);
  // (A pass ends with the loop's wait: the moment a pass starts is the moment it acts.)
  double answered = 0;
  bool runningThen = false;
  while (st.Dump() == before && st.Epoch() < pressed + 5) {
    answered = st.Epoch();
    runningThen = TncJobRunning();
    st.Pass();
  }
  EXPECT_LT(answered - pressed, 0.02);
  EXPECT_TRUE(runningThen) << "the key was answered before the dialogue ended";
  st.RunFor(10);
  EXPECT_EQ(Bytes(Log(*fake)), Bytes(StatusSequence));
}

// While the dialogue runs, a monitor line the TNC prints is heard at once (it reaches the receive
// path before the dialogue is over), while the TNC's replies still go to the dialogue: its prompt
// answers it ("TNC not responding" stays away) and no reply is decoded as heard traffic.
TEST_F(JobFixture, HeardLinesGoToTheReceivePathAndRepliesToTheDialogue) {
  testing::HandedOn handed;
  Answering(0.05);
  fake->Script(st.Epoch() + 0.3, "W1AW>KELM:>during\r\n");
  BuildStatusPacket();
  std::vector<std::string> heardWhileRunning;
  while (TncJobRunning()) {
    st.Pass();
    if (TncJobRunning()) heardWhileRunning = handed.lines();
  }
  EXPECT_EQ(heardWhileRunning, std::vector<std::string>{"W1AW>KELM:>during"});
  EXPECT_EQ(st.Read(1, 61, 19).find("not responding"), std::string::npos);
  st.RunFor(2);
  EXPECT_EQ(std::count_if(handed.lines().begin(), handed.lines().end(),
                          [](const std::string& l) { return l.find("W1AW") != std::string::npos; }),
            1);
  EXPECT_EQ(Bytes(Log(*fake)), Bytes(StatusSequence));
}

// A command written while the dialogue runs goes after all of it, with the gap the report left.
TEST_F(JobFixture, AnotherWriteFinishesTheDialogueFirst) {
  BuildStatusPacket();
  st.RunFor(0.5);
  TncWrite("X");
  EXPECT_FALSE(TncJobRunning());
  const std::vector<Written> log = Log(*fake);
  ASSERT_EQ(log.size(), StatusSequence.size() + 1);
  EXPECT_EQ(log.back().bytes, "X");
  EXPECT_GE(log.back().after, 0.1 - 1e-6);
}

// A job started within the gap a transmission left the TNC waits that gap out as a step of the
// loop, so the keyboard is answered meanwhile; its write never waits in place.
TEST_F(JobFixture, AJobStartedInTheGapAfterATransmissionWaitsItOutInTheLoop) {
  fake->ClearWrites();
  TncGap(1);  // the TNC's gap after a packet
  const double quietUntil = G.ser.TncQuietUntil;
  ASSERT_GT(quietUntil, st.Epoch());
  const double started = st.Epoch();
  StartTncJob(TncJob().Write("A"));
  EXPECT_EQ(st.Epoch(), started) << "the job waited in place";
  EXPECT_TRUE(fake->Writes().empty());
  EXPECT_TRUE(TncJobRunning());
  st.RunFor(quietUntil - st.Epoch() + 0.5);
  ASSERT_EQ(Bytes(Log(*fake)), std::vector<std::string>{"A"});
  EXPECT_GE(fake->Writes().front().at, quietUntil - 1e-6);
}

}  // namespace
}  // namespace kelm
