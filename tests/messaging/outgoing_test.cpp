// Outgoing messages: composing and numbering lines, sequential delivery per addressee and parallel
// NWS lines, the retry periods, lines never sent, erasing, and the message page on the screen.
#include "messaging/outgoing.h"

#include "decode/decode_state.h"
#include "messaging/message_commands.h"
#include "messaging/message_state.h"
#include "messaging/messages.h"
#include "messaging/messaging_fixture.h"
#include "serial/serial_state.h"
#include "transmit/transmit_state.h"

namespace kelm::testing {
namespace {

// Follows outgoing lines from typing or direct storing through numbering, sending, retries and
// acknowledgement to erasing and display. Compose goes through the keyboard prompts and sends the
// new line at once; AddLine only stores it, and it goes out when MessageStep finds it due. Both
// fill the parallel arrays OutgoingLines, OutgoingDue and OutgoingPeriod, whose entries count from
// 1. Sent() empties the record of frames, so a test calls it to drop earlier traffic as well as to
// check what was sent. Due times are seconds since midnight, and time moves only when a test moves
// it or the station runs.
class Outgoing : public MessagingTest {
 protected:
  // The S command answered with `to` and `text` (each ended by Enter).
  void Compose(const std::string& to, const std::string& text, std::string_view command = "S") {
    // The keys are queued before the call because ComposeMessage reads them while it runs.
    station_.Type(to + "\r" + text + "\r");
    ComposeMessage(command);
  }
  // Lets `seconds` of clock pass and runs the message step as the scheduler does.
  void StepAfter(double seconds) {
    station_.vb().Advance(seconds);
    MessageStep("");
  }
  // NWS lines repeat on their own periods and may turn up in any step; without them a comparison
  // sees just the line under test.
  static std::vector<std::string> WithoutNws(std::vector<std::string> frames) {
    std::erase_if(frames, [](const std::string& f) { return f.starts_with(":NWS-"); });
    return frames;
  }
  static void AddLine(const std::string& line) {
    G.msg.OutgoingLines[size_t(++G.msg.OutgoingCount)] = "";
    NumberAndStore(line, "");
  }
};

TEST_F(Outgoing, ComposedLinesAreNumberedPaddedAndSentAtOnce) {
  Compose("nocall-3", "Hello there");
  EXPECT_EQ(Out(1), "To NOCALL-3 :Hello there    {0") << "the text keeps its case, the call is upper-cased";
  // The frame is the stored line with a colon in place of "To ". A short text gets four blanks
  // before the "{" and its number.
  EXPECT_EQ(Sent(), std::vector<std::string>{":NOCALL-3 :Hello there    {0"});
  Compose("", "again");  // Enter keeps the addressee and the numbering
  EXPECT_EQ(Out(2), "To NOCALL-3 :again    {1");
  Compose("NOCALL-4/w3", "via w3");  // a new addressee starts at 0; "/" names the path
  EXPECT_EQ(Out(3), "W3 NOCALL-4 :via w3    {0");
  Compose("NOCALL-5", "a text long enough to need no padding");
  EXPECT_EQ(Out(4), "To NOCALL-5 :a text long enough to need no padding{0");
  Compose("NOCALL-5", "");  // an empty text drops the line
  EXPECT_EQ(G.msg.OutgoingCount, 4);
  // The entry carries day and time from the fixture's clock: the 21st, 14:05.
  EXPECT_EQ(text::RTrim(G.dec.ChronoList[1].Str()), ">NOCALL-3 211405 :Hello there    {0");
}

// Own lines go out in the old form; with ReplyAckOn in the reply form, which acknowledges the
// newest message heard from the addressee (and says the station understands the form).
TEST_F(Outgoing, TheReplyFormOnlyWhenAskedForWithTheAddresseesNewestNumber) {
  EXPECT_FALSE(G.set.ReplyAckOn) << "off by default";
  Compose("NOCALL-3", "hi");
  EXPECT_EQ(Sent(), std::vector<std::string>{":NOCALL-3 :hi    {0"});
  G.set.ReplyAckOn = true;
  Compose("NOCALL-4", "first");
  EXPECT_EQ(Sent(), std::vector<std::string>{":NOCALL-4 :first    {0}"}) << "nothing heard from NOCALL-4 yet";
  HearMessage("NOCALL-4", "NOCALL-9", "question{41");
  // This line's own number is AB, which the next answer has to acknowledge in place of 41. The two
  // lines after it must not displace AB: one is addressed to another station, the other comes from
  // another sender.
  HearMessage("NOCALL-4", "NOCALL-9", "another{AB}0");  // acknowledges line 2, numbered 0
  HearMessage("NOCALL-4", "NOCALL-5", "to another ssid{99");
  HearMessage("NOCALL-3", "NOCALL-9", "from someone else{55");
  // Drops whatever hearing those lines caused to be sent, so that the answer is compared alone.
  Sent();
  Compose("", "answer");  // the same addressee, numbered on
  EXPECT_EQ(Sent(), std::vector<std::string>{":NOCALL-4 :answer    {1}AB"});
  // "To " and the nine-column addressee fill columns 0 to 11, so the mark begins where the colon
  // stood.
  EXPECT_EQ(Out(2).substr(12, 6), "*ACK* ");
  EXPECT_EQ(Out(3), "To NOCALL-4 :answer    {1") << "the line itself keeps the old form";
  Compose("BLN1", "bulletin");
  EXPECT_EQ(Sent(), std::vector<std::string>{":BLN1     :bulletin    {0"}) << "bulletins keep the old form";
}

// Typed text goes out as the operator typed it: a character beyond ASCII as its UTF-8 bytes, and
// a text cut to its 67 bytes between two characters.
TEST_F(Outgoing, TypedTextGoesOutAsUtf8) {
  // The literals are split because a hex escape takes in every hex digit that follows: "\x9fe"
  // would be read as one escape.
  Compose("NOCALL-3", "Gr\xc3\xbc\xc3\x9f" "e aus M\xc3\xbc" "nchen");
  EXPECT_EQ(Sent(), std::vector<std::string>{":NOCALL-3 :Gr\xc3\xbc\xc3\x9f" "e aus M\xc3\xbc" "nchen{0"});
  std::string many;
  for (int i = 0; i < 40; ++i) many += "\xc3\xa9";  // 40 characters, 80 bytes
  Compose("", many);
  // Two bytes each, 33 characters make 66 bytes; byte 67 would be the first half of the 34th, so
  // it is left out too.
  EXPECT_EQ(Out(2), "To NOCALL-3 :" + many.substr(0, 66) + "{1") << "no half character";
  // The line editor takes a character of several bytes as one: it counts once and one Backspace
  // takes it back whole.
  Compose("", "x\xc3\xa9\xe2\x82\xac\b\by\xc3\xbc");
  // The two Backspaces took back the three-byte and then the two-byte character, leaving "x" for
  // the "y" to follow.
  EXPECT_EQ(Out(3), "To NOCALL-3 :xy\xc3\xbc    {2");
}

TEST_F(Outgoing, MessageNumbersWrapFrom74To0) {
  // This is the number the next line gets, so three lines are enough to cross the wrap.
  G.msg.MessageNumber = 73;
  for (const char* text : {"a", "b", "c"}) AddLine(std::string("To NOCALL-3 :") + text);
  EXPECT_EQ(Out(1), "To NOCALL-3 :a    {73");
  EXPECT_EQ(Out(2), "To NOCALL-3 :b    {74");
  EXPECT_EQ(Out(3), "To NOCALL-3 :c    {0");
}

TEST_F(Outgoing, TheDefaultAddresseeComesFromHookPreviousLineOrNewestSender) {
  HearMessage("NOCALL-3", "NOCALL-9", "hi{1");
  Compose("", "answer", "F2");
  EXPECT_EQ(Out(1), "To NOCALL-3 :answer    {0");
  HearMessage("NOCALL-4", "CQ", "anyone{2");
  Compose("", "to nobody", "F2");  // a group line names no sender
  EXPECT_EQ(G.msg.OutgoingCount, 1);
  Compose("BLN1", "first bulletin");
  Compose("", "second bulletin");
  EXPECT_EQ(Out(3).substr(0, 13), "To BLN2     :") << "BLN1 proposes BLN2";
  // A hooked station goes before the previous line, which would have proposed the next bulletin.
  // Its call comes from the start of its row, and the hook is used up, as the -1 below shows.
  G.dec.StationTop = 1;
  G.dec.StationLine[1] = "NOCALL-7 >211400z";
  G.dec.HookedIndex = 1;
  Compose("", "hooked");
  EXPECT_EQ(Out(4).substr(0, 13), "To NOCALL-7 :");
  EXPECT_EQ(G.dec.HookedIndex, -1);
}

TEST_F(Outgoing, LinesToOneStationGoOutOneAfterTheOtherAndNwsLinesInParallel) {
  AddLine("To NOCALL-3 :one");
  AddLine("To NOCALL-3 :two");
  AddLine("To NWS-WARN :storm");
  AddLine("To NWS-CANCL:storm over");
  // Numbers run across all addressees here, so this third line to NOCALL-3 is number 4 and is
  // acknowledged by "ack4".
  AddLine("To NOCALL-3 :three");
  AddLine("To LOG      :kept");
  AddLine("To MSG      :note");
  MessageStep("");
  EXPECT_EQ(Sent(), (std::vector<std::string>{":NOCALL-3 :one    {0", ":NWS-WARN :storm    {2",
                                              ":NWS-CANCL:storm over    {3"}));
  // Half an hour of retries: line "one" may repeat, but "two" must not overtake it while it is
  // unacknowledged.
  for (int pass = 0; pass < 30; ++pass) StepAfter(60);
  for (const auto& frame : Sent())
    EXPECT_TRUE(frame == ":NOCALL-3 :one    {0" || frame.starts_with(":NWS-")) << frame;

  HearMessage("NOCALL-3", "NOCALL-9", "ack0");
  EXPECT_EQ(WithoutNws(Sent()), std::vector<std::string>{":NOCALL-3 :two    {1"})
      << "the moment line 1 is acknowledged";
  HearMessage("NOCALL-3", "NOCALL-9", "ack1");
  EXPECT_EQ(WithoutNws(Sent()), std::vector<std::string>{":NOCALL-3 :three    {4"});
  HearMessage("NOCALL-3", "NOCALL-9", "ack4");
  for (int pass = 0; pass < 30; ++pass) StepAfter(60);
  for (const auto& frame : Sent()) EXPECT_TRUE(frame.starts_with(":NWS-")) << frame;
  // Nobody acknowledged the two NWS lines, so there is still something to send.
  EXPECT_TRUE(G.tx.MessagesPending);
}

TEST_F(Outgoing, RetryPeriodsGrowByAboutOnePointSixUpToTheCeiling) {
  G.set.UnprotoPath = G.ser.PathSetInTnc = " VIA WIDE2-1";  // one hop: a ceiling of 600 s
  AddLine("To NOCALL-3 :hello");
  std::vector<float> periods{G.msg.OutgoingPeriod[1]};
  for (int pass = 0; pass < 14; ++pass) {
    // SetTime wants epoch seconds while the due time counts from midnight, so the difference to
    // Clock() is added. The extra 0.01 s puts the clock just past the due time, for one
    // transmission per pass.
    station_.vb().SetTime(station_.Epoch() + G.msg.OutgoingDue[1] - station_.Clock() + 0.01);
    MessageStep("");
    periods.push_back(G.msg.OutgoingPeriod[1]);
    EXPECT_NEAR(G.msg.OutgoingDue[1], station_.Clock() + periods.back(), 0.01);
  }
  // Nominally 8, 15, 26, 43, 71, 116, 187 ...: each 2 s plus 1.6 (1.35 to 1.85) times the one before.
  EXPECT_EQ(periods[0], 8);
  // The factor is random, so each period is checked against a range: after 8 s the next lies
  // between 2 + 1.35 * 8 = 12.8 and 2 + 1.85 * 8 = 16.8 s.
  for (size_t i = 1; i < periods.size(); ++i) {
    const float p = periods[i - 1];
    const float grown = std::min(600.0f, 2 + 1.85f * p);
    EXPECT_GE(periods[i], std::min(600.0f, 2 + 1.35f * p) - 0.01f) << i;
    EXPECT_LE(periods[i], grown + 0.01f) << i;
  }
  // Even with the lowest factor each time, the period reaches 600 s in the thirteenth of the 14
  // passes, so this does not depend on chance.
  EXPECT_EQ(periods.back(), 600) << "the ceiling of a one-hop path";
  EXPECT_EQ(Sent().size(), 14u);
}

TEST_F(Outgoing, ShortTermBulletinsGrowWithoutCeilingAnnouncementsKeepIt) {
  G.set.UnprotoPath = G.ser.PathSetInTnc = " VIA WIDE2-1";  // one hop: a ceiling of 600 s
  AddLine("To BLN1      :short term");
  AddLine("To BLNA      :long term");
  for (int pass = 0; pass < 20; ++pass) {
    G.msg.OutgoingDue[1] = G.msg.OutgoingDue[2] = station_.Clock() - 1;
    MessageStep("");
  }
  EXPECT_GT(G.msg.OutgoingPeriod[1], 600);
  EXPECT_EQ(G.msg.OutgoingPeriod[2], 600);
}

TEST_F(Outgoing, ForcedAndFilteredSteps) {
  AddLine("To NOCALL-3 :message");
  AddLine("To BLN1      :bulletin");
  MessageStep("B");
  EXPECT_EQ(Sent(), std::vector<std::string>{":BLN1      :bulletin    {1"}) << "B sends bulletins only";
  G.set.TransmitOn = false;
  StepAfter(3600);
  EXPECT_TRUE(Sent().empty()) << "transmission off";
  // TransmitOn is still false: the forced step sends in spite of it.
  G.tx.XmtNow = "X";
  const float period = G.msg.OutgoingPeriod[2];
  MessageStep("");
  EXPECT_EQ(Sent().size(), 2u) << "X sends every pending line at once";
  EXPECT_EQ(G.msg.OutgoingPeriod[2], period) << "and leaves the periods alone";
}

TEST_F(Outgoing, EraseRemovesAcknowledgedAndLogLinesFirstThenAsks) {
  AddLine("To NOCALL-3 :open");
  AddLine("To NOCALL-4 *ACK* done");
  AddLine("To LOG      :kept");
  ShowMessagePage();
  // The first call takes only the acknowledged line, and the LOG line moves up to 2 with its
  // number unchanged. The second, finding no acknowledged line, takes the LOG line.
  EraseOutgoing();
  EXPECT_EQ(G.msg.OutgoingCount, 2);
  EXPECT_EQ(Out(2), "To LOG      :kept    {2");
  EraseOutgoing();
  EXPECT_EQ(G.msg.OutgoingCount, 1);
  // Only an open line is left, so the erase asks which one; the answer must be waiting before the
  // call.
  station_.Type("1\r");
  EraseOutgoing();
  EXPECT_EQ(G.msg.OutgoingCount, 0);
  EXPECT_FALSE(station_.vb().KeysPending());
}

TEST_F(Outgoing, AFullPageRefusesNewLinesUntilOneCanBeRemoved) {
  // 21 open lines and the LOG line make 22, a full page. The first new message takes the LOG
  // line's place; after that no line can be given up, and the second is refused.
  for (int i = 0; i < 21; ++i) AddLine("To NOCALL-3 :line " + std::to_string(i));
  AddLine("To LOG      :kept");
  Compose("NOCALL-4", "more");
  EXPECT_EQ(G.msg.OutgoingCount, 22) << "the LOG line made room";
  EXPECT_EQ(Out(22).substr(0, 18), "To NOCALL-4 :more ");
  Compose("NOCALL-4", "too many");
  EXPECT_EQ(G.msg.OutgoingCount, 22);
  EXPECT_EQ(station_.Read(1, 12, 28), " *** MESSAGE buffer full!   ");
}

TEST_F(Outgoing, ANewMessageReplacesTheAutomaticAnswer) {
  AddLine("To REPLY    :gone fishing");
  Compose("NOCALL-3", "back now");
  EXPECT_EQ(G.msg.OutgoingCount, 1);
  EXPECT_EQ(Out(1), "To NOCALL-3 :back now    {0");
  EXPECT_TRUE(Sent().size() == 1u) << "the REPLY line itself is never sent";
}

TEST_F(Outgoing, ASingleDigitCopiesThatLinesText) {
  AddLine("To NOCALL-3 :meet at 8");
  station_.Type("NOCALL-4\r1\r pm\r");
  ComposeMessage("S");
  EXPECT_EQ(Out(2), "To NOCALL-4 :meet at 8 pm    {0");
}

TEST_F(Outgoing, NwsLinesAreAlsoFiledAsTraffic) {
  Compose("NWS-WARN", "tornado");
  // The own station appears as "MY-WX" here, and the addressee loses its "NWS".
  EXPECT_EQ(text::RTrim(G.msg.TrafficLines[1].Str()), "MY-WX>-WARN!tornado");
}

TEST_F(Outgoing, TheMessagePageIsAnchoredAtTheBottom) {
  AddLine("To NOCALL-3 :one");
  AddLine("To NOCALL-4 :two");
  HearMessage("NOCALL-3", "NOCALL-9", "see you{12");
  // The block ends on row ScreenRows - 3 whatever its length: with 25 rows, three lines fill rows
  // 20 to 22 and a single line would stand on row 22.
  const int top = G.scr.ScreenRows - 2 - 3;
  EXPECT_EQ(MessagePageTopRow(), top);
  EXPECT_EQ(station_.Row(top), text::Pad("To NOCALL-3 :one    ", 80));
  EXPECT_EQ(station_.Row(top + 1), text::Pad("To NOCALL-4 :two    ", 80));
  EXPECT_EQ(station_.Row(top + 2), text::Pad("Fm NOCALL-3 :see you", 76) + "2   ");
  ShowMessageCountdowns();
  EXPECT_EQ(station_.Read(top, 79, 2), "--") << "due now";
  // 125 s are shown as whole minutes, "2m".
  G.msg.OutgoingDue[2] = station_.Clock() + 125;
  ShowMessageCountdowns();
  EXPECT_EQ(station_.Read(top + 1, 79, 2), "2m");
  // W on the message page is this display, not the WX menu.
  platform::Screen().PrintAt(top + 1, 79, "  ");
  station_.Key("w");
  station_.Pass();
  EXPECT_EQ(G.scr.DisplayMode, "READ");
  EXPECT_EQ(station_.Read(top + 1, 79, 2), "2m");
}

TEST_F(Outgoing, TheRKeyPageIsTheHelpTextWithTheBlockBelowIt) {
  AddLine("To NOCALL-3 :one");
  // Help first, then the page, which draws its lines at the bottom and leaves the help text above
  // them.
  ShowMessageHelp();
  ShowMessagePage();
  EXPECT_EQ(text::RTrim(station_.Row(2)), "    MESSAGES TO/FROM YOU and MSGgroups ALL, CQ, QST, DOS");
  EXPECT_EQ(station_.Row(4), "You have one page for FROM/TO messages.  More msgs will be rejected.   Use S to ");
  EXPECT_EQ(text::RTrim(station_.Row(G.scr.ScreenRows - 3)), "To NOCALL-3 :one");
  EXPECT_EQ(G.scr.DisplayMode, "READ");
}

TEST_F(Outgoing, TheKeyboardLockRefusesNewLinesAndErasing) {
  AddLine("To NOCALL-3 *ACK* done");
  ShowMessagePage();
  G.set.LockOn = true;
  Compose("NOCALL-4", "locked out");
  EraseOutgoing();
  EXPECT_EQ(G.msg.OutgoingCount, 1);
  // The count alone would not show the lock: one line erased and one added also leave 1. The old
  // text shows that neither happened.
  EXPECT_EQ(Out(1), "To NOCALL-3 *ACK* done    {0");
}

TEST_F(Outgoing, MidnightRebasesTheFirstTenLines) {
  for (int i = 0; i < 12; ++i) AddLine("To NOCALL-3 :line " + std::to_string(i));
  for (int i = 1; i <= 12; ++i) G.msg.OutgoingPeriod[size_t(i)] = float(i);
  MessageLinesMidnight();
  EXPECT_EQ(G.msg.OutgoingDue[10], 10);
  EXPECT_NE(G.msg.OutgoingDue[11], 11);
  SetMessageLineDue(12, 5);
  SetMessageLineDue(13, 5);  // no such line
  EXPECT_EQ(G.msg.OutgoingDue[12], 5);
  EXPECT_EQ(G.msg.OutgoingDue[13], 0);
}

}  // namespace
}  // namespace kelm::testing
