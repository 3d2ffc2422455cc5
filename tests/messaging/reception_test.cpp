// Message reception: who a message is for, the stored forms, acknowledgements at once and after
// duplicates, the duplicate warning, rejection when the page is full, acknowledgements and rejects
// of the own lines, the automatic answer, and the traffic ring with its class marks.
#include <algorithm>

#include "decode/decode_state.h"
#include "messaging/message_commands.h"
#include "messaging/message_state.h"
#include "messaging/messages.h"
#include "messaging/messaging_fixture.h"
#include "messaging/outgoing.h"
#include "platform/screen.h"
#include "text/utf8.h"

namespace kelm::testing {
namespace {

// Stations are simulated by HearMessage(from, to, text), which passes a message through reception
// as if it had been heard. The tests then compare three results: the stored lines in G.msg, the
// lines sent to the fake TNC channel, and the tones sounded. Sent() and Tones() hand back what has
// gathered since their last call, so a bare call discards earlier output, while SentAt() keeps the
// times of a line over the whole test. Delayed answers appear after station_.RunFor() has moved
// the time on. Line numbers given to In() and Out() start at 1.
class Reception : public MessagingTest {};

// The frames sent since the last call whose text holds `word`, counted.
int Counted(const std::vector<std::string>& frames, const std::string& word) {
  return int(std::count_if(frames.begin(), frames.end(),
                           [&](const std::string& f) { return f.find(word) != std::string::npos; }));
}


TEST_F(Reception, AddresseesAreSortedIntoOwnGroupAndOtherTraffic) {
  struct Case {
    const char* to;
    const char* stored;  // incoming line 1, "" none
    bool acked;
    bool traffic;
  };
  const Case cases[] = {
      {"NOCALL-9", "NOCALL-3 :see you{7", true, false},
      {"nocall-9", "NOCALL-3 :see you{7", true, false},   // the addressee is upper-cased
      {"NOCALL-5", "NOCALL-3 :see you{7", false, false},  // another SSID: stored, not answered
      {"NOCALL", "NOCALL-3 :see you{7", false, false},
      {"NOCA", "", false, true},  // a shorter prefix of the call is someone else
      {"N0CALL-9", "", false, true},
      {"CQ", "CQ:NOCALL-3 :see you{7", false, false},
      {"N1OTHER", "", false, true},
  };
  for (const auto& c : cases) {
    ResetStation();
    G.set.MyCall = "NOCALL-9";
    UseTncChannel(std::make_unique<platform::FakeChannel>());
    tnc_ = static_cast<platform::FakeChannel*>(TncChannel());
    HearMessage("NOCALL-3", c.to, "see you{7");
    EXPECT_EQ(G.msg.IncomingCount > 0 ? In(1) : "", c.stored) << c.to;
    const auto sent = Sent();
    EXPECT_EQ(!sent.empty() && sent[0] == ":NOCALL-3 :ack7", c.acked) << c.to;
    EXPECT_EQ(!G.msg.TrafficLines[1].IsBlank(), c.traffic) << c.to;
    EXPECT_EQ(G.dec.rx.PacketTag, "Msg:") << c.to;
  }
}

// A message number has one to five characters; each is acknowledged in full.
TEST_F(Reception, MessageNumbersOfOneToFiveCharactersAreAcknowledged) {
  const char* numbers[] = {"1", "12", "123", "A1B2", "12345"};
  for (const char* n : numbers) {
    Sent();
    const std::string text = std::string("number ") + n;
    HearMessage("NOCALL-3", "NOCALL-9", text + "{" + n);
    EXPECT_EQ(Sent(), std::vector<std::string>{std::string(":NOCALL-3 :ack") + n}) << n;
  }
}

TEST_F(Reception, AcknowledgementAtOnceAndAgainHalfAMinuteAfterEachDuplicate) {
  const std::string ack = ":NOCALL-3 :ack7";
  HearMessage("NOCALL-3", "NOCALL-9", "see you{7");
  station_.RunFor(60);
  ASSERT_EQ(SentAt(ack).size(), 1u) << "a first copy is answered once";
  EXPECT_NEAR(SentAt(ack)[0], 0, 1) << "at once, after the K alert";
  EXPECT_EQ(Tones(), "-.-") << "K for a new message";

  const double heard = Elapsed();
  EXPECT_EQ(HearMessage("NOCALL-3", "NOCALL-9", "see you{7").substr(0, 8), "DUPE[1] ");
  station_.RunFor(60);
  const auto at = SentAt(ack);
  ASSERT_EQ(at.size(), 3u);
  EXPECT_NEAR(at[1], heard, 0.1) << "at once";
  // The held acknowledgement goes out on the sixth housekeeping tick after the duplicate (the
  // counter climbs 1, 6, ... 31 by 5 a tick), and a tick comes every 4.5 to 5.5 s: the first one
  // may follow at once, so five full ticks at least.
  EXPECT_GT(at[2] - at[1], 5 * 4.5 - 0.1);
  EXPECT_LT(at[2] - at[1], 6 * 5.5 + 0.1) << "and about 30 s later";
  EXPECT_EQ(G.msg.IncomingCount, 1);

  // A second duplicate before the delayed acknowledgement went out restarts its delay.
  const double third = Elapsed();
  HearMessage("NOCALL-3", "NOCALL-9", "see you{7");
  station_.RunFor(15);
  const double fourth = Elapsed();
  HearMessage("NOCALL-3", "NOCALL-9", "see you{7");
  station_.RunFor(60);
  const auto later = SentAt(ack);
  ASSERT_EQ(later.size(), 6u);
  EXPECT_NEAR(later[3], third, 0.1);
  EXPECT_NEAR(later[4], fourth, 0.1);
  EXPECT_GT(later[5] - fourth, 24) << "delayed from the latest copy";
  EXPECT_LT(later[5] - fourth, 37);
}

TEST_F(Reception, UnansweredMessagesLeaveAPendingDelayedAcknowledgementAlone) {
  // A duplicate to us arms the delayed acknowledgement; then duplicates that may not be answered
  // (to a group, to another SSID, without a number) arrive before it is due.
  HearMessage("NOCALL-3", "NOCALL-9", "one{1");
  HearMessage("NOCALL-3", "NOCALL-9", "one{1");
  // The first pass stores the three messages as new; the second makes them duplicates, the kind
  // that could disturb the pending acknowledgement.
  for (int i = 0; i < 2; ++i) {
    HearMessage("NOCALL-4", "CQ", "all{5");
    HearMessage("NOCALL-4", "NOCALL-5", "other ssid{6");
    HearMessage("NOCALL-4", "NOCALL-9", "no number");
  }
  // Discards the two immediate answers to "one{1", so that the comparison below sees just what the
  // delay sends.
  Sent();
  station_.RunFor(60);
  // Comparing the whole list checks both directions: the pending ack1 was neither lost nor
  // replaced, and nothing was sent for numbers 5 and 6.
  EXPECT_EQ(Sent(), std::vector<std::string>{":NOCALL-3 :ack1"});
}

// A message is a repeat only when the same sender sent the same text with the same number (or the
// same text without a number) within the repeat window; anything else is a new message, stored
// and acknowledged.
TEST_F(Reception, OnlyTheSameSendersSameTextAndNumberWithinTheWindowIsARepeat) {
  const std::string longText(120, 'x');
  struct Case {
    const char* from;
    std::string said;
    double after;     // seconds since the case before
    bool stored;      // a new line on the page
    const char* ack;  // the acknowledgement sent at once, "" none
  };
  const Case cases[] = {
      {"NOCALL-3", "see you{7", 0, true, ":NOCALL-3 :ack7"},
      {"NOCALL-3", "see you{7", 60, false, ":NOCALL-3 :ack7"},  // a retry: acknowledged again
      {"NOCALL-4", "see you{7", 1, true, ":NOCALL-4 :ack7"},    // another sender
      {"NOCALL-3", "see you{8", 1, true, ":NOCALL-3 :ack8"},    // another number
      {"NOCALL-3", "see you", 1, true, ""},                      // no number: stored, not answered
      {"NOCALL-3", "see you", 1, false, ""},
      {"NOCALL-3", "see you  ", 1, false, ""},                   // blanks at the end change nothing
      {"NOCALL-3", "see you{7", 29 * 60, false, ":NOCALL-3 :ack7"},  // the window runs from the last copy
      {"NOCALL-3", "see you{7", 31 * 60, true, ":NOCALL-3 :ack7"},   // past it: a new message
      // Texts that differ only after the page's 68 characters, with their numbers beyond them.
      {"NOCALL-3", longText + "{12", 1, true, ":NOCALL-3 :ack12"},
      {"NOCALL-3", longText + "{13", 1, true, ":NOCALL-3 :ack13"},
      // A text that merely begins like an acknowledgement is a message.
      {"NOCALL-3", "Acknowledged, thanks{5", 1, true, ":NOCALL-3 :ack5"},
  };
  int lines = 0;
  for (const auto& c : cases) {
    station_.vb().Advance(c.after);
    Sent();
    HearMessage(c.from, "NOCALL-9", c.said);
    if (c.stored) ++lines;
    EXPECT_EQ(G.msg.IncomingCount, lines) << c.from << " " << c.said;
    EXPECT_EQ(Sent(), c.ack[0] ? std::vector<std::string>{c.ack} : std::vector<std::string>{})
        << c.from << " " << c.said;
  }
  EXPECT_EQ(In(4), "NOCALL-3 :see you");
}

// The same rule for group messages and traffic between other stations: 9 of every 40 such
// messages were once lost when another station had sent the same text.
TEST_F(Reception, GroupMessagesAndTrafficAreRepeatsOnlyFromTheSameSender) {
  struct Case {
    const char* from;
    const char* to;
    const char* said;
    double after;
    bool filed;  // a new group line or traffic line
  };
  const Case cases[] = {
      {"NOCALL-3", "CQ", "net at 8{3", 0, true},
      {"NOCALL-3", "CQ", "net at 8{3", 10, false},
      {"NOCALL-4", "CQ", "net at 8{3", 10, true},
      {"NOCALL-3", "N1OTHER", "73", 0, true},
      {"NOCALL-4", "N1OTHER", "73", 0, true},  // the same text from another station
      {"NOCALL-4", "N2OTHER", "73", 0, true},  // and to another addressee
      {"NOCALL-4", "N2OTHER", "73", 60, false},
      {"NOCALL-4", "N2OTHER", "73{1", 0, true},
      {"NOCALL-4", "N2OTHER", "73{2", 0, true},
      {"NOCALL-4", "N2OTHER", "73{2", 31 * 60, true},
  };
  int group = 0, traffic = 0;
  for (const auto& c : cases) {
    station_.vb().Advance(c.after);
    HearMessage(c.from, c.to, c.said);
    if (c.filed) ++(std::string(c.to) == "CQ" ? group : traffic);
    EXPECT_EQ(G.msg.IncomingCount, group) << c.from << ">" << c.to << " " << c.said;
    EXPECT_EQ(G.msg.TrafficNewest % MaxMessages, traffic) << c.from << ">" << c.to << " " << c.said;
  }
  EXPECT_TRUE(Sent().empty()) << "neither is acknowledged";
}

// Message numbers are the whole field after "{" (1 to 5 letters or digits), wherever the text
// ends; the reply form "{MM}AA" is numbered MM and acknowledges the own line numbered AA. Neither
// shows in the text.
TEST_F(Reception, MessageNumbersAndTheReplyForm) {
  struct Case {
    const char* said;
    const char* ack;      // the acknowledgement sent, "" none
    const char* shown;    // the message page's line
    int acknowledged;     // own line marked acknowledged, 0 none
  };
  const Case cases[] = {
      {"hello{10512}", ":NOCALL-3 :ack10512", "Fm NOCALL-3 :hello", 0},
      {"hello{12}34", ":NOCALL-3 :ack12", "Fm NOCALL-3 :hello", 2},
      {"hello{12}7", ":NOCALL-3 :ack12", "Fm NOCALL-3 :hello", 1},
      {"hello{A1}", ":NOCALL-3 :ackA1", "Fm NOCALL-3 :hello", 0},
      {"hello{12 ", ":NOCALL-3 :ack12", "Fm NOCALL-3 :hello", 0},
      {"a{b}c{7", ":NOCALL-3 :ack7", "Fm NOCALL-3 :a{b}c", 0},
      {"hello{123456", "", "Fm NOCALL-3 :hello{123456", 0},  // six characters are no number
      {"hello{1-2", "", "Fm NOCALL-3 :hello{1-2", 0},
      {"hello{12}345678", "", "Fm NOCALL-3 :hello{12}345678", 0},
  };
  for (const auto& c : cases) {
    ResetStation();
    G.set.MyCall = "NOCALL-9";
    UseTncChannel(std::make_unique<platform::FakeChannel>());
    tnc_ = static_cast<platform::FakeChannel*>(TncChannel());
    G.msg.OutgoingCount = 2;
    G.msg.OutgoingLines[1] = "To NOCALL-3 :first    {7";
    G.msg.OutgoingLines[2] = "To NOCALL-3 :second    {34";
    HearMessage("NOCALL-3", "NOCALL-9", c.said);
    const auto sent = Sent();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), std::string(c.ack)), c.ack[0] ? 1 : 0) << c.said;
    EXPECT_EQ(Counted(sent, ":ack"), c.ack[0] ? 1 : 0) << c.said;
    ASSERT_EQ(G.msg.IncomingCount, 1) << c.said;
    ShowMessagePage();
    EXPECT_EQ(text::RTrim(station_.Row(MessagePageTopRow() + 2).substr(0, 76)), c.shown) << c.said;
    for (int i = 1; i <= 2; ++i)
      EXPECT_EQ(Out(i).substr(12, 6) == "*ACK* ", i == c.acknowledged) << c.said << " line " << i;
  }
}

// A message in UTF-8 shows as typed on the message page, with the stored line's last character
// still in column 77; one in another code shows as PC characters, as before.
TEST_F(Reception, UnicodeMessagesShowAsTypedOnTheMessagePage) {
  const std::string said = "Gr\xc3\xbc\xc3\x9f" "e aus M\xc3\xbc" "nchen 20\xc2\xb0" "C";
  HearMessage("NOCALL-3", "NOCALL-9", said + "{7");
  HearMessage("NOCALL-4", "NOCALL-9", "Gr\xfc\xdf" "e{8");
  EXPECT_EQ(Sent(), (std::vector<std::string>{":NOCALL-3 :ack7", ":NOCALL-4 :ack8"}));
  EXPECT_EQ(In(1), "NOCALL-3 :" + said + "{7") << "stored as heard";
  ShowMessagePage();
  const int top = MessagePageTopRow();
  EXPECT_EQ(text::RTrim(station_.Row(top).substr(0, 40)), "Fm NOCALL-3 :" + said);
  EXPECT_EQ(station_.Read(top, 77, 1), "7");
  EXPECT_EQ(platform::Screen().Cell(top + 1, 16), 0xFCu);
  EXPECT_EQ(station_.Read(top + 1, 77, 1), "8");
}

TEST_F(Reception, TheFourthDuplicateWarnsAboutTheAcknowledgementPath) {
  const int warnRow = G.scr.ScreenRows - 1;
  HearMessage("NOCALL-3", "NOCALL-9", "see you{7");
  Tones();
  for (int copy = 1; copy <= 3; ++copy) {
    HearMessage("NOCALL-3", "NOCALL-9", "see you{7");
    EXPECT_EQ(text::RTrim(station_.Row(warnRow)), "") << copy;
    EXPECT_EQ(Tones(), "") << copy;
  }
  EXPECT_EQ(HearMessage("NOCALL-3", "NOCALL-9", "see you{7").substr(0, 8), "DUPE[4] ");
  EXPECT_EQ(text::RTrim(station_.Row(warnRow)),
            " Your ACKS to NOCALL-3 may not be routed correctly.  Check your digipeater path");
  EXPECT_EQ(Tones(), "..--..");
}

TEST_F(Reception, WithTwentyOneOutgoingLinesTheNineteenthIncomingIsRejected) {
  // The outgoing page is filled directly. With 21 lines there, 18 incoming ones bring the total to
  // 39, and the next message is refused.
  G.msg.OutgoingCount = 21;
  for (int i = 1; i <= 21; ++i)
    G.msg.OutgoingLines[size_t(i)] = "To LOG      :keep " + std::to_string(i) + "{0";
  for (int i = 1; i <= 19; ++i) {
    // Text and number differ on each pass, so none of the messages counts as a duplicate.
    HearMessage("NOCALL-3", "NOCALL-9", "msg " + std::to_string(i) + "{" + std::to_string(i));
    EXPECT_EQ(Tones(), "-.-") << "K, stored or rejected: " << i;
  }
  EXPECT_EQ(G.msg.IncomingCount, 18);
  const auto sent = Sent();
  ASSERT_EQ(sent.size(), 19u);
  // Answers are in order of arrival from index 0, so sent[17] belongs to message 18, the last one
  // stored, and sent[18] to the refused one.
  EXPECT_EQ(sent[17], ":NOCALL-3 :ack18");
  EXPECT_EQ(sent[18], ":NOCALL-3 :rej19");
}

// A flood of messages to the station: every message the page stores is acknowledged at once, but
// rejects and the immediate acknowledgements of duplicates go out at most three in a row and then
// one every 20 s. The bound fills again while the channel is quiet.
TEST_F(Reception, AFloodOfMessagesGetsEveryAcknowledgementButBoundedRejectsAndRepeats) {
  // At most this many repeatable answers in a flood that lasted `seconds` (sending takes channel
  // time too, so the flood lasts longer than the lines took to arrive).
  auto bound = [](double seconds) { return int(AnswerBurst + seconds / AnswerEverySeconds); };
  G.set.BeepsOff = true;  // the Morse alerts would stretch the flood out
  double start = Elapsed();
  for (int i = 1; i <= 200; ++i) {  // 200 new messages in 30 s
    HearMessage(i % 2 ? "NOCALL-3" : "NOCALL-4", "NOCALL-9", "flood " + std::to_string(i) + "{" + std::to_string(i));
    station_.vb().Advance(0.15);
  }
  auto sent = Sent();
  EXPECT_EQ(G.msg.IncomingCount, MaxMessages - 1);
  EXPECT_EQ(Counted(sent, ":ack"), MaxMessages - 1) << "each stored message is acknowledged";
  EXPECT_LE(Counted(sent, ":rej"), bound(Elapsed() - start)) << Elapsed() - start << " s";
  EXPECT_GE(Counted(sent, ":rej"), 1) << "the page being full is still told";

  start = Elapsed();
  for (int i = 0; i < 100; ++i) {  // 100 copies of one stored message in 30 s
    HearMessage("NOCALL-3", "NOCALL-9", "flood 1{1");
    station_.vb().Advance(0.3);
  }
  const double copies = Elapsed() - start;
  station_.RunFor(40);  // the delayed acknowledgement of the last copy
  sent = Sent();
  EXPECT_LE(Counted(sent, ":ack1"), bound(copies) + 1) << copies << " s";
  EXPECT_GE(Counted(sent, ":ack1"), 1);
  EXPECT_EQ(Counted(sent, ":rej"), 0);

  station_.RunFor(3 * AnswerEverySeconds);
  for (int i = 201; i <= 203; ++i) HearMessage("NOCALL-4", "NOCALL-9", "late " + std::to_string(i) + "{" + std::to_string(i));
  EXPECT_EQ(Counted(Sent(), ":rej"), 3) << "a quiet channel answers again";
}

// A message the full page rejects leaves the acknowledgement still due for an earlier duplicate as
// it was: the rejected number is never acknowledged.
TEST_F(Reception, ARejectedMessageIsNeverAcknowledgedLater) {
  for (int i = 1; i <= MaxMessages - 1; ++i) HearMessage("NOCALL-3", "NOCALL-9", "m " + std::to_string(i) + "{" + std::to_string(i));
  HearMessage("NOCALL-3", "NOCALL-9", "m 5{5");  // a duplicate: its acknowledgement is due in 30 s
  Sent();
  HearMessage("NOCALL-4", "NOCALL-9", "no room{77");
  EXPECT_EQ(Sent(), std::vector<std::string>{":NOCALL-4 :rej77"});
  station_.RunFor(60);
  EXPECT_EQ(Sent(), std::vector<std::string>{":NOCALL-3 :ack5"});
}

TEST_F(Reception, MessagesToGroupsAreStoredWithTheirGroupAndNeverAcknowledged) {
  HearMessage("NOCALL-3", "QST", "net at 8{3");
  HearMessage("NOCALL-3", "QST", "net at 8{3");
  // Long enough for a delayed answer too, since the second copy is a duplicate and could have
  // armed one.
  station_.RunFor(60);
  EXPECT_EQ(In(1), "QST:NOCALL-3 :net at 8{3");
  EXPECT_TRUE(Sent().empty());
}

TEST_F(Reception, StoredLinesAreCutAndHostileLinesStayInsideTheirBuffers) {
  HearMessage("NOCALL-3", "NOCALL-9", std::string(120, 'x') + "{12");
  // Nine columns of sender and blank, then 68 that begin with the colon, so 67 characters of the
  // text are kept.
  EXPECT_EQ(In(1).size(), 9u + 68u);
  EXPECT_EQ(Sent(), std::vector<std::string>{":NOCALL-3 :ack12"}) << "the number survives the cut";
  // Empty, cut-off and control texts go in by three ways: as a normal message, as a raw packet
  // whose addressee has no closing colon of its own, and as a bulletin for other stations.
  for (const char* tail : {"", ":", "ack", "rej", "?KE", "{", "\x1b[2J{9", "ACK"}) {
    HearMessage("NOCALL-4", "NOCALL-9", tail);
    Hear(std::string("NOCALL-4>KELM::NOCALL-9") + tail);
    Hear(std::string("NOCALL-4>KELM::NWS-WARN :") + tail);
  }
  EXPECT_LE(G.msg.IncomingCount, MaxMessages);
}

TEST_F(Reception, NewMessagesGoToTheChronologicalListAndAreReadAloud) {
  G.set.CwReadOn = true;
  HearMessage("NOCALL-3", "NOCALL-9", "hi{7");
  EXPECT_EQ(text::RTrim(G.dec.ChronoList[1].Str()), "NOCALL-3  211405 :hi");
  // "de NOCALL-3 hi" then K; the ":" has no code and is skipped.
  EXPECT_EQ(Tones(), std::string("-..") + "." + "-." + "---" + "-.-." + ".-" + ".-.." + ".-.." + "...--" +
                         "...." + ".." + "-.-");
  EXPECT_EQ(G.scr.DisplayMode, "READ") << "a new message shows the message page";
}

// The whole number must match: an "ack2" names line 2, not the line numbered 12 before it.
TEST_F(Reception, AcknowledgementsMatchTheFirstOpenLineWithTheirWholeNumber) {
  struct Case {
    const char* from;
    const char* ack;
    int acknowledged;  // outgoing line marked, 0 none
  };
  const Case cases[] = {
      {"NOCALL-3", "ack2", 2},  {"NOCALL-3", "ack12", 1}, {"NOCALL-3", "ACK3", 3},
      {"NOCALL-3", "ack2 ", 2},  // blanks after the number
      {"NOCALL-3", "ack3}", 3},  // a reply-form remnant after it
      {"NOCALL-4", "ack2", 0},   // someone else's acknowledgement
      {"NOCALL-3", "ack", 0},    // no number names no line
      {"NOCALL-3", "ack7", 0},
  };
  for (const auto& c : cases) {
    G.msg.OutgoingCount = 3;
    G.msg.OutgoingLines[1] = "To NOCALL-3 :first    {12";
    G.msg.OutgoingLines[2] = "To NOCALL-3 :second    {2";
    G.msg.OutgoingLines[3] = "To NOCALL-3 :third    {3";
    Tones();
    HearMessage(c.from, "NOCALL-9", c.ack);
    for (int i = 1; i <= 3; ++i)
      EXPECT_EQ(Out(i).substr(12, 6) == "*ACK* ", i == c.acknowledged)
          << c.from << " " << c.ack << " line " << i;
    EXPECT_EQ(Tones(), c.acknowledged ? ".-." : "") << c.ack;
    EXPECT_EQ(G.msg.IncomingCount, 0) << "an acknowledgement is not a message";
  }
  G.msg.OutgoingLines[1] = "To NOCALL-3 :first    {2";
  G.msg.OutgoingLines[2] = "To NOCALL-3 :second    {2";
  HearMessage("NOCALL-3", "NOCALL-9", "ack2");
  HearMessage("NOCALL-3", "NOCALL-9", "ack2");
  EXPECT_EQ(Out(2).substr(12, 6), "*ACK* ") << "an acknowledged line is passed over";
}

// The "*ACK* " mark over the first bytes of a UTF-8 text leaves no half character behind.
TEST_F(Reception, TheAcknowledgedMarkLeavesAUtf8TextWhole) {
  G.msg.OutgoingCount = 1;
  G.msg.OutgoingLines[1] = "To NOCALL-3 :Gr\xc3\xbc\xc3\x9f" "e aus M\xc3\xbc" "nchen{3";
  HearMessage("NOCALL-3", "NOCALL-9", "ack3");
  EXPECT_EQ(Out(1), "To NOCALL-3 *ACK* e aus M\xc3\xbc" "nchen{3");
  EXPECT_TRUE(text::ShowsAsUtf8(Out(1)));
}

TEST_F(Reception, ARejectSoundsNakAndChangesNothing) {
  G.msg.OutgoingCount = 1;
  G.msg.OutgoingLines[1] = "To NOCALL-3 :first    {1";
  HearMessage("NOCALL-3", "NOCALL-9", "rej1");
  EXPECT_EQ(Tones(),
            "-."
            ".-"
            "-.-");
  EXPECT_EQ(Out(1), "To NOCALL-3 :first    {1");
  EXPECT_EQ(G.msg.IncomingCount, 0);
}

TEST_F(Reception, AReplyLineFirstAnswersEveryMessageAutomatically) {
  G.msg.OutgoingCount = 1;
  G.msg.OutgoingLines[1] = "To REPLY    :gone fishing    {0";
  HearMessage("NOCALL-3", "NOCALL-9", "there?{4");
  HearMessage("NOCALL-4", "NOCALL-5", "there?{4");  // not an exact match: no answer
  // The acknowledgement goes out before the answer. The answer is the text of the REPLY line after
  // "AA:", with the number at its end sent along.
  EXPECT_EQ(Sent(), (std::vector<std::string>{":NOCALL-3 :ack4", ":NOCALL-3 :AA:gone fishing    {0"}));
}

TEST_F(Reception, TrafficBetweenOtherStationsIsFiledOnceWithItsClassMark) {
  const std::pair<const char*, char> marks[] = {
      {"NWS-WARN", '!'}, {"NWS-WATCH", '?'}, {"NWS-ADVIS", '+'}, {"NWS-CANCL", '-'},
      {"NWS-TEST", '='}, {"NWS-DRILL", '*'}, {"N1OTHER", ':'},
  };
  int n = 0;
  for (const auto& [to, mark] : marks) {
    HearMessage("NOCALL-3", to, std::string("storm ") + to);
    ++n;
    EXPECT_EQ(G.msg.TrafficNewest, n);
    EXPECT_EQ(G.msg.TrafficLines[size_t(n)].At(12), mark) << to;
  }
  EXPECT_EQ(text::RTrim(G.msg.TrafficLines[1].Str()), "NOCALL-3>RN!storm NWS-WARN");
  HearMessage("NOCALL-3", "N1OTHER", "storm N1OTHER");  // the same text again
  HearMessage("NOCALL-4", "N1OTHER", "ack5");
  HearMessage("NOCALL-4", "N1OTHER", "AcK6");  // an acknowledgement in any case
  HearMessage("NOCALL-3", "N1OTHER", "storm N1OTHER   ");  // the same text with trailing blanks
  EXPECT_EQ(G.msg.TrafficNewest, n);
  HearMessage("NOCALL-3", "N1OTHER", "storm N1OTHE");  // a text that is only the start of one
  EXPECT_EQ(G.msg.TrafficNewest, ++n);
  for (int i = 0; i < MaxMessages; ++i) HearMessage("NOCALL-4", "N1OTHER", "line " + std::to_string(i));
  EXPECT_EQ(G.msg.TrafficNewest, (n + MaxMessages - 1) % MaxMessages + 1) << "the ring wraps from 40 to 1";
}

// A traffic line: the sender and as much of the addressee's end as fits in 11 columns, then ":"
// and the text with its number, cut at the line's 80 columns.
TEST_F(Reception, TrafficLinesKeepTheirColumns) {
  const std::string longText(90, 'x');
  struct Case {
    const char *from, *to;
    std::string text, line;
  } cases[] = {
      {"N0A", "N1OTHER", "hi{12", "N0A>N1OTHER:hi{12"},
      {"NOCALL-15", "N1OTHER", "hi", "NOCALL-15>R:hi"},
      {"N0A", "N1", "hi", "N0A>N1    :hi"},
      {"NOCALL-15", "N1OTHER", longText + "{7", "NOCALL-15>R:" + longText.substr(0, 80 - 12)},
      {"N0B", "NWS-WARN", "storm{AB1}", "N0B>WS-WARN!storm{AB1"},
  };
  for (const auto& c : cases) {
    HearMessage(c.from, c.to, c.text);
    EXPECT_EQ(G.msg.TrafficLines[size_t(G.msg.TrafficNewest)].Trimmed(), c.line) << c.from << " " << c.to;
  }
}

TEST_F(Reception, TheTrafficPageListsTheRingOldestFirstWithTheNewestInView) {
  HearMessage("NOCALL-3", "N1OTHER", "first");
  HearMessage("NOCALL-3", "N1OTHER", "second");
  ShowTrafficLines();
  const int last = G.scr.ScreenRows - 3;
  EXPECT_EQ(text::RTrim(station_.Row(last)), "NOCALL-3>ER:second");
  EXPECT_EQ(text::RTrim(station_.Row(last - 1)), "NOCALL-3>ER:first");
  EXPECT_EQ(text::RTrim(station_.Row(last - 2)), " 38") << "an empty slot shows its place";
  EXPECT_EQ(G.scr.DisplayMode, "TRAF");
  HearMessage("NOCALL-3", "N1OTHER", "third");
  EXPECT_EQ(text::RTrim(station_.Row(last)), "NOCALL-3>ER:third") << "a new line appears while shown";
}

TEST_F(Reception, KillRemovesTheOldestIncomingLineOnlyOnTheMessagePage) {
  HearMessage("NOCALL-3", "NOCALL-9", "one{1");
  HearMessage("NOCALL-3", "NOCALL-9", "two{2");
  G.scr.DisplayMode = " MP";
  KillOldestIncoming();
  EXPECT_EQ(G.msg.IncomingCount, 2);
  ShowMessagePage();
  const int top = MessagePageTopRow();
  KillOldestIncoming();
  EXPECT_EQ(G.msg.IncomingCount, 1);
  EXPECT_EQ(In(1), "NOCALL-3 :two{2");
  EXPECT_EQ(text::RTrim(station_.Row(top)), "") << "the freed row is blanked";
  EXPECT_EQ(text::RTrim(station_.Row(top + 1)).substr(0, 16), "Fm NOCALL-3 :two");
}

}  // namespace
}  // namespace kelm::testing
