// Bulletins and announcements: the header forms, groups asked for and not, replacement and
// sorting, the "QST" alert and the reminder, the page with its separators and erase, the page
// full, and the own bulletins filed and sent with their periods.
#include "messaging/bulletins.h"

#include <fstream>
#include <iterator>

#include "core/state.h"
#include "decode/decode_state.h"
#include "messaging/message_commands.h"
#include "messaging/message_state.h"
#include "messaging/messaging_fixture.h"
#include "messaging/outgoing.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "transmit/scheduler.h"

namespace kelm::testing {
namespace {

// Checks how heard and own bulletins become sorted lines in G.msg.BulletinLines, and what the
// page, the Morse alert, the reminder and the printer make of them. Heard bulletins enter through
// HearMessage and the receive path; own ones are put among the outgoing lines and reach the same
// list when MessageStep runs. The tests then read the stored lines, the screen rows and Tones(),
// which empties its record, so each call reports just what sounded since the one before. Order
// matters: showing the page ends the reminder, and the pauses between alerts run on the station's
// clock, moved by Advance or RunFor.
class Bulletins : public MessagingTest {
 protected:
  // Stored lines are filled with blanks to 86 characters, so the tail is cut before comparing.
  // Lines count from 1.
  static std::string Line(int n) { return text::RTrim(G.msg.BulletinLines[size_t(n)]); }
  static constexpr const char* Qst = "--.-...-";  // QST in Morse, as the fixture writes tones
};

TEST_F(Bulletins, HeadersKeepTheIdentifierVisibleAndGroupsAreFiledOnlyWhenAsked) {
  struct Case {
    const char* from;
    const char* to;
    const char* groups;
    const char* line;  // "" dropped
  };
  // Sender, ">" and identifier share 12 columns before the colon, so a longer call leaves less of
  // the identifier: "NOCALL-3>" takes nine and leaves three for "BN1", "NOCALL-15>" takes ten and
  // leaves two for "BA".
  const Case cases[] = {
      {"KD0RLY", "BLN1", "", "KD0RLY> BLN1:net tonight"},
      {"NOCALL3", "BLN1", "", "NOCALL3>BLN1:net tonight"},  // 7 characters: "B" + "LN1"
      {"NOCALL-3", "BLN1", "", "NOCALL-3>BN1:net tonight"},
      {"NOCALL-15", "BLNA", "", "NOCALL-15>BA:net tonight"},
      {"NOCALL-3", "BLN1WX", "WX,SKY", "NOCALL-3>1WX:net tonight"},
      {"NOCALL-3", "BLN1WX", "SKY", ""},
      {"NOCALL-3", "BLN1WX", "", "NOCALL-3>1WX:net tonight"},
      {"NOCALL-3", "BLN1SKY", "WX, SKY", "NOCALL-3>1SK:net tonight"},  // blanks around entries; 12 characters
      {"NOCALL-3", "BLN1WX", "SKY,", ""},                       // an empty entry does not match every group
      {"NOCALL-3", "BLN2", "SKY", "NOCALL-3>BN2:net tonight"},  // no group: always kept
  };
  for (const auto& c : cases) {
    // Each case needs an empty list: a line left from the case before would look like a bulletin
    // that was kept.
    ResetStation();
    G.set.BlnGroups = c.groups;
    HearMessage(c.from, c.to, "net tonight{12");
    EXPECT_EQ(G.msg.BulletinCount > 0 ? Line(1) : "", c.line) << c.from << " " << c.to << " " << c.groups;
    // A dropped bulletin has no line to measure; the 86u fallback lets the check pass for it.
    EXPECT_EQ(G.msg.BulletinCount > 0 ? G.msg.BulletinLines[1].size() : 86u, 86u);
  }
}

TEST_F(Bulletins, ANewerTextReplacesTheOldOneAndARepeatChangesNothing) {
  HearMessage("NOCALL-3", "BLN1", "first text");
  EXPECT_EQ(Tones(), Qst);
  EXPECT_TRUE(NewBulletinWaiting());
  ShowBulletinPage();
  EXPECT_FALSE(NewBulletinWaiting());

  // A minute is longer than the ten-second pause between alerts, so the silence that follows comes
  // from the unchanged text and not from the pause.
  station_.vb().Advance(60);
  HearMessage("NOCALL-3", "BLN1", "first text");  // heard again
  EXPECT_EQ(Tones(), "") << "no second QST";
  EXPECT_FALSE(NewBulletinWaiting()) << "no second reminder";
  EXPECT_EQ(G.dec.ChronoCount, 1);

  HearMessage("NOCALL-3", "BLN1", "second text");
  ASSERT_EQ(G.msg.BulletinCount, 1);
  EXPECT_EQ(Line(1), "NOCALL-3>BN1:second text");
  EXPECT_EQ(Tones(), "") << "a replacement is no new line";
  EXPECT_TRUE(NewBulletinWaiting()) << "but it is news";
  EXPECT_EQ(std::string(G.dec.ChronoList[2].Trimmed()), "NOCALL-3>BN1     :second text");
}

TEST_F(Bulletins, QstSoundsOnceForBulletinsWithinTenSeconds) {
  HearMessage("NOCALL-3", "BLN1", "one");
  station_.vb().Advance(5);
  HearMessage("NOCALL-3", "BLN2", "two");
  EXPECT_EQ(Tones(), Qst);
  // Now 11 s after the second bulletin and 16 s after the first, so the pause is over whichever of
  // the two it is counted from.
  station_.vb().Advance(11);
  HearMessage("NOCALL-3", "BLN3", "three");
  EXPECT_EQ(Tones(), Qst);
  EXPECT_EQ(G.msg.BulletinCount, 3);
}

TEST_F(Bulletins, ThePageIsSortedWithAnEmptyLineBetweenSenders) {
  // Heard in the reverse of the page's order, so that only sorting can give the rows expected
  // below.
  HearMessage("NOCALL-4", "BLN1", "from four");
  HearMessage("NOCALL-3", "BLN2", "from three, second");
  HearMessage("NOCALL-3", "BLN1", "from three, first");
  station_.Key("b");
  station_.Pass();
  EXPECT_EQ(G.scr.DisplayMode, "BLTN");
  EXPECT_EQ(station_.Read(2, 3, 32), " BULLETINS OF GENERAL INTEREST  ");
  EXPECT_EQ(station_.Read(2, 47, 27), " alt-E to ERASE, N for NTS ");
  EXPECT_EQ(text::RTrim(station_.Row(4)), "NOCALL-3>BN1:from three, first");
  EXPECT_EQ(text::RTrim(station_.Row(5)), "NOCALL-3>BN2:from three, second");
  EXPECT_EQ(text::RTrim(station_.Row(6)), "");
  EXPECT_EQ(text::RTrim(station_.Row(7)), "NOCALL-4>BN1:from four");
  // Three lines from two senders need one separator; it takes row 6 and moves NOCALL-4 down to row
  // 7.
  EXPECT_EQ(G.msg.SeparatorCount, 1);
  EXPECT_NE(station_.Row(1).find("Use INPUT-MY-BLNgrps"), std::string::npos);

  G.set.BlnGroups = "WX";
  ShowBulletinPage();
  EXPECT_EQ(station_.Read(2, 3, 20), "BULLETINS ONLY TO WX");

  // Alt-E on the page erases it.
  station_.Key(platform::AltKey('e'));
  station_.Pass();
  EXPECT_EQ(G.msg.BulletinCount, 0);
  EXPECT_EQ(text::RTrim(station_.Row(4)), "");
}

TEST_F(Bulletins, ACrowdedPageLeavesOutTheSeparatorsAndAFullPageLosesItsLastLine) {
  // 23 different senders would need 22 separators, 45 rows in all. Without them the second sender,
  // N11, stands on row 5, right below N10.
  for (int i = 0; i < 23; ++i) HearMessage("N" + std::to_string(10 + i), "BLN1", "text");
  ShowBulletinPage();
  EXPECT_EQ(text::RTrim(station_.Row(5)), "N11> BLN1   :text") << "no separators with 23 lines";
  EXPECT_EQ(G.msg.SeparatorCount, 0);

  for (int i = 23; i < 40; ++i) HearMessage("N" + std::to_string(10 + i), "BLN1", "text");
  ASSERT_EQ(G.msg.BulletinCount, 40);
  HearMessage("N00", "BLN1", "sorts first");
  EXPECT_EQ(G.msg.BulletinCount, 40);
  EXPECT_EQ(Line(1), "N00> BLN1   :sorts first");
  EXPECT_EQ(Line(40), "N48> BLN1   :text") << "N49, the last line, was lost";
  HearMessage("N99", "BLN1", "sorts last");
  EXPECT_EQ(Line(40), "N48> BLN1   :text") << "a line sorting after a full page is lost itself";
}

TEST_F(Bulletins, TheReminderRepeatsUntilThePageIsShown) {
  HearMessage("NOCALL-3", "BLN1", "net tonight");
  // Discards the "QST" of the bulletin itself, so that the next reading holds the reminder alone.
  Tones();
  station_.Key("p");  // the positions page: the reminder follows any key
  station_.Pass();
  EXPECT_NE(station_.Row(1).find("NEW BULLETIN! CK B-PAGE"), std::string::npos);
  EXPECT_EQ(Tones(), "-...") << "B";
  station_.vb().Advance(5);
  station_.Key("p");
  station_.Pass();
  EXPECT_EQ(Tones(), "") << "not again within 10 s";
  // Nobody at the keyboard: the reminder comes again by itself, every 10 s or more.
  station_.RunFor(35);
  EXPECT_EQ(Tones(), "-...-...-...");
  station_.Key("b");
  station_.Pass();
  Tones();
  station_.RunFor(30);
  EXPECT_EQ(Tones(), "") << "the page was shown: no more reminders";
}

TEST_F(Bulletins, OwnBulletinsAreFiledAndFadeWhileAnnouncementsKeepTheirRate) {
  G.set.UnprotoPath = "KELM VIA WIDE";  // one hop: a ceiling of 600 s
  G.set.MaxBeaconSecs = 1800;
  auto add = [](const std::string& line) {
    // The line is counted and emptied first, because NumberAndStore is given no index and fills
    // the newest line.
    G.msg.OutgoingLines[size_t(++G.msg.OutgoingCount)] = "";
    NumberAndStore(line, "");
  };
  add("To BLN1     :short term news");
  add("To BLNA     :long term news");
  MessageStep("");
  ASSERT_EQ(G.msg.BulletinCount, 2);
  EXPECT_EQ(Line(1), "NOCALL-9>BN1:short term news") << "the own call as sender";
  EXPECT_EQ(Line(2), "NOCALL-9>BNA:long term news");

  // Many transmissions later the short-term bulletin's period is past any ceiling, the
  // announcement's is held at 600 s.
  for (int i = 0; i < 14; ++i) {
    station_.vb().Advance(1);
    // A due time of 0 has long passed at 14:05, so both lines go out in each pass, however long
    // their periods have grown.
    G.msg.OutgoingDue[1] = G.msg.OutgoingDue[2] = 0;
    MessageStep("");
  }
  EXPECT_GT(G.msg.OutgoingPeriod[1], 3600);
  EXPECT_EQ(G.msg.OutgoingPeriod[2], 600);
  EXPECT_EQ(G.msg.BulletinCount, 2) << "filed again in every pass without a second line";
}

TEST_F(Bulletins, OwnGroupAndPlainBulletinsKeepTheirOwnLines) {
  G.set.BlnGroups = "SKY";  // the own bulletins are filed whatever groups are read
  auto add = [](const std::string& line) {
    G.msg.OutgoingLines[size_t(++G.msg.OutgoingCount)] = "";
    NumberAndStore(line, "");
  };
  add("To BLN1     :plain news");
  add("To BLN1WX   :weather news");
  MessageStep("");
  ASSERT_EQ(G.msg.BulletinCount, 2);
  // Digits sort before letters, so "1WX" comes ahead of "BN1" although it was added second.
  EXPECT_EQ(Line(1), "NOCALL-9>1WX:weather news");
  EXPECT_EQ(Line(2), "NOCALL-9>BN1:plain news");
  ShowBulletinPage();
  // Taken after both lines were filed and the page shown. If the two shared one line, each pass
  // would replace it and add entries to this list.
  const int chrono = G.dec.ChronoCount;
  for (int i = 0; i < 5; ++i) {
    station_.vb().Advance(5);
    MessageStep("");
  }
  EXPECT_EQ(G.msg.BulletinCount, 2);
  EXPECT_EQ(G.dec.ChronoCount, chrono) << "the two lines do not replace each other in every pass";
  EXPECT_FALSE(NewBulletinWaiting());
}

TEST_F(Bulletins, BulletinsArePrintedWhenAskedFor) {
  const std::string printer = station_.Dir() + "/printer.txt";
  platform::SetPrinter(printer);
  G.set.PrinterLogMask = 1;
  HearMessage("NOCALL-3", "BLN1", "to the printer");
  G.set.PrinterLogMask = 0;
  HearMessage("NOCALL-3", "BLN2", "not printed");
  // Read as binary so that the CR LF ending is compared byte for byte on any platform.
  std::ifstream in(printer, std::ios::binary);
  const std::string printed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(printed, "NOCALL-3>BN1:to the printer\r\n");
}

}  // namespace
}  // namespace kelm::testing
