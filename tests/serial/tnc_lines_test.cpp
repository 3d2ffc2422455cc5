// The TNC line reader and the receive step on a scripted port and the virtual clock: line ends,
// leading control characters, partial lines and their timeout, folded lines, the view ring, the
// monitor lines among a dialogue's replies, and a burst that arrives while a question is open.
#include <gtest/gtest.h>

#include "core/state.h"
#include "harness/harness.h"
#include "serial/serial_fixture.h"
#include "serial/serial_state.h"
#include "ui/prompts.h"

namespace kelm {
namespace {

using testing::Station;

struct LinesFixture : ::testing::Test {
  Station st;
  platform::FakeChannel* fake = nullptr;
  void SetUp() override {
    G.set.TncPortOn = true;
    fake = testing::InstallFakeTnc();
  }
};

using TncReadLine_ = LinesFixture;
using ReceiveFromTnc_ = LinesFixture;

// The receive step and the reply reader clean each line's start the same way.
TEST_F(ReceiveFromTnc_, CleansTheStartOfEachLine) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
    std::string left;  // what stays for the next line
  } cases[] = {
      {"AB\rCD\r", {"AB", "CD"}, ""},
      {"N0CALL>KELMT3:>x\r\nN0CALL>KELMT3:>y\r\n", {"N0CALL>KELMT3:>x", "N0CALL>KELMT3:>y"}, "\n"},
      {std::string("\n\0N0CALL>KELMT3:>z\r", 19), {"N0CALL>KELMT3:>z"}, ""},
      {"\x02" "STX kept\r", {"\x02" "STX kept"}, ""},
      {"\x01\x07\x02" "after junk\r", {"\x02" "after junk"}, ""},
      {"\r\r", {"", ""}, ""},
      {"\xb0\xb1 high bytes stay\r", {"\xb0\xb1 high bytes stay"}, ""},
  };
  for (const Case& c : cases) {
    G.ser.TncRxBuffer.clear();
    testing::HandedOn handedOn;
    fake->Inject(c.bytes);
    ReceiveFromTnc();
    EXPECT_EQ(handedOn.lines(), c.lines) << c.bytes;
    EXPECT_EQ(TncReadAll(), c.left);
  }
  fake->Inject("\x01\x07\x02" "reply\r");
  EXPECT_EQ(TncReadLine(1), "\x02" "reply");
}

TEST_F(TncReadLine_, SecondLineOfAGulpComesFromTheBufferWithoutReadingThePort) {
  fake->Inject("ONE\rTWO\rTH");
  EXPECT_EQ(TncReadLine(1), "ONE");
  EXPECT_EQ(fake->BytesWaiting(), 0);
  EXPECT_EQ(G.ser.TncRxBuffer, "TWO\rTH");
  EXPECT_EQ(TncBytesWaiting(), 6);  // the main loop sees the pending line
  fake->Inject("REE\r");
  EXPECT_EQ(TncReadLine(1), "TWO");
  EXPECT_EQ(fake->BytesWaiting(), 4);
}

TEST_F(TncReadLine_, PartialLineWaitsForItsCrOrThePromptThenTimesOutAfterOneSecond) {
  const double start = st.Epoch();
  fake->Inject("MYCALL was N0");
  fake->Script(start + 0.4, "CALL\r");
  EXPECT_EQ(TncReadLine(1), "MYCALL was N0CALL");
  EXPECT_NEAR(st.Epoch() - start, 0.4, 1e-6);

  fake->Inject("\ncmd:");
  EXPECT_EQ(TncReadLine(1), "cmd:");  // the TNC's prompt, which no CR follows, ends the reply at once
  EXPECT_NEAR(st.Epoch() - start, 0.4, 1e-6);
  fake->Inject("\nno end");
  EXPECT_EQ(TncReadLine(1), "no end");  // any other text without a CR is returned after the timeout
  EXPECT_NEAR(st.Epoch() - start, 1.4, 1e-6);
  EXPECT_EQ(G.ser.TncRxBuffer, "");
}

// A monitor line among the replies is no reply: it is set aside for the receive step, whole, and
// so is the start of one that is still coming when the reply's time is over.
TEST_F(TncReadLine_, MonitorLinesAmongTheRepliesGoToTheReceiveStep) {
  const double start = st.Epoch();
  fake->Inject("W1AW>KELM,WIDE1-1:>heard first\r\nMYCALL was NOCALL\r\nW1AW-2>KELM:>hea");
  EXPECT_EQ(TncReadLine(1), "MYCALL was NOCALL");
  EXPECT_EQ(TncReadLine(1), "") << "the start of a heard line is no reply";
  EXPECT_NEAR(st.Epoch() - start, 1, 1e-6);
  fake->Inject("rd second\r");
  testing::HandedOn handedOn;
  ReceiveFromTnc();
  EXPECT_EQ(handedOn.lines(), (std::vector<std::string>{"W1AW>KELM,WIDE1-1:>heard first", "W1AW-2>KELM:>heard second"}));
}

TEST_F(TncReadLine_, FlushDiscardsCommandEchoes) {
  fake->Inject("MYCALL was NOCALL\r\ncmd:");
  G.ser.TncRxBuffer = "leftover\r";
  FlushTncInput();
  EXPECT_EQ(TncBytesWaiting(), 0);
  G.set.TncPortOn = false;
  fake->Inject("kept");
  FlushTncInput();  // no TNC port configured: nothing is touched
  EXPECT_EQ(TncBytesWaiting(), 4);
}

TEST_F(ReceiveFromTnc_, EveryWholeLineInOneCallWithLineFeedsRemoved) {
  using namespace std::string_literals;
  testing::HandedOn handedOn;
  fake->Inject("N0CALL>KELMT3,WIDE:>a folded\n line\r\n"s + "\n\0X1>KELMT3:>b\r"s + "N0CALL>KELMT3:>c\r");
  ReceiveFromTnc();
  EXPECT_EQ(handedOn.lines(), (std::vector<std::string>{"N0CALL>KELMT3,WIDE:>a folded line", "X1>KELMT3:>b",
                                                        "N0CALL>KELMT3:>c"}));
  EXPECT_EQ(G.ser.RxLine, "N0CALL>KELMT3:>c");
  ReceiveFromTnc();  // nothing waits: nothing is handed on
  EXPECT_EQ(handedOn.lines().size(), 3u);
}

// A line without its CR waits a second for it, then is taken as it is; the loop is not held
// meanwhile (the receive step never waits) and is told when to look again.
TEST_F(ReceiveFromTnc_, ALineWithoutItsCrIsTakenAfterASecondWithoutWaiting) {
  testing::HandedOn handedOn;
  const double start = st.Epoch();
  fake->Inject("N0CALL>KELMT3:>cut");
  ReceiveFromTnc();
  EXPECT_TRUE(handedOn.lines().empty());
  EXPECT_EQ(st.Epoch(), start);
  EXPECT_NEAR(TncSecondsToNextLine(), 1, 0.01);
  st.vb().Advance(0.5);
  ReceiveFromTnc();
  EXPECT_TRUE(handedOn.lines().empty());
  EXPECT_NEAR(TncSecondsToNextLine(), 0.5, 0.01);
  st.vb().Advance(0.5);
  ReceiveFromTnc();
  EXPECT_EQ(handedOn.lines(), std::vector<std::string>{"N0CALL>KELMT3:>cut"});
  fake->Inject("\r\n");  // the CR that came late ends an empty line; its LF starts nothing
  ReceiveFromTnc();
  EXPECT_EQ(TncSecondsToNextLine(), 86400) << "a lone LF is no line waiting";
}

TEST_F(ReceiveFromTnc_, ViewRingKeepsTheLastThirteenLongerThanTwoCharacters) {
  testing::HandedOn handedOn;
  for (int i = 1; i <= 14; ++i) fake->Inject("N0CALL>KELMT3:>line " + std::to_string(i) + "\r");
  fake->Inject("ab\r");
  for (int i = 0; i < 15; ++i) ReceiveFromTnc();
  EXPECT_EQ(G.ser.ViewRing[0], "N0CALL>KELMT3:>line 14");
  EXPECT_EQ(G.ser.ViewRing[1], "N0CALL>KELMT3:>line 2");
  EXPECT_EQ(G.ser.ViewRing[12], "N0CALL>KELMT3:>line 13");
  EXPECT_EQ(G.ser.ViewRingNext, 1);  // "ab" was handed on but not kept
  ASSERT_FALSE(handedOn.lines().empty());
  EXPECT_EQ(handedOn.lines().back(), "ab");
}

TEST_F(ReceiveFromTnc_, StampsTheTimeOfTheLastLine) {
  st.vb().Advance(100);
  fake->Inject("N0CALL>KELMT3:>t\r");
  ReceiveFromTnc();
  EXPECT_NEAR(G.ser.LastTncLineTime, st.Clock(), 0.01);
}

TEST_F(ReceiveFromTnc_, SatelliteDisplayTakesTheLinesWhenTheGpsSharesThePort) {
  testing::HandedOn handedOn;
  G.set.GpsPortMode = -1;
  G.scr.DisplayMode = "SATS";
  fake->Inject("$GPGSV,3,1,11\r");
  ReceiveFromTnc();
  EXPECT_TRUE(handedOn.lines().empty());
  EXPECT_EQ(G.ser.ViewRingNext, 0);
}

// A burst arriving while the operator answers a question is decoded while the question is open,
// every line, in order.
TEST(ReceiveBurst, ThousandLinesWhileAQuestionIsOpenAreDecodedMeanwhileCompleteAndInOrder) {
  Station st;
  platform::FakeChannel* fake = testing::InstallFakeTnc();
  st.Start();
  G.set.TncPortOn = true;
  testing::HandedOn handedOn;
  std::string burst;
  for (int i = 1; i <= 1000; ++i) burst += "N0BRST>KELMT3,WIDE1-1:>burst line " + std::to_string(i) + "\r\n";
  fake->Script(st.Epoch() + 0.5, burst);
  size_t heardWhileAsked = 0;
  st.vb().onKeyRead = [&](const std::string&) { heardWhileAsked = handedOn.lines().size(); };
  st.vb().ScriptKey(st.Epoch() + 2, "X");
  std::string key;
  WaitKey(key);  // the operator takes 2 s to answer a question
  EXPECT_EQ(key, "X");
  EXPECT_EQ(heardWhileAsked, 1000u);
  ASSERT_EQ(handedOn.lines().size(), 1000u);
  for (int i = 1; i <= 1000; ++i)
    ASSERT_EQ(handedOn.lines()[i - 1], "N0BRST>KELMT3,WIDE1-1:>burst line " + std::to_string(i));
}

}  // namespace
}  // namespace kelm
