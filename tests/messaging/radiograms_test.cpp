// NTS radiograms: the compose dialogue (header fields, the parts, the check count, the path
// prefix, the signature's place), the form filled from received series (only the first header's
// sender), the automatic receipt, and the form from bulletins.
#include "core/state.h"
#include "messaging/message_commands.h"
#include "messaging/message_state.h"
#include "messaging/messaging_fixture.h"
#include "messaging/outgoing.h"

namespace kelm::testing {
namespace {

// Drives the compose dialogue by queuing every answer as keystrokes before ComposeRadiogram runs,
// then checks the result in three places: the stored outgoing lines, the frames sent and the rows
// of the form. The receiving tests go the other way, feeding parts in as heard messages and
// reading the form back.
class Radiograms : public MessagingTest {
 protected:
  // The whole dialogue: addressee, the 8 header fields, 4 address lines, phone, the text lines
  // (an empty one ends them unless all 7 are used), signature, the receipt questions, the check.
  void Compose(const std::string& to, const std::vector<std::string>& textLines,
               const std::string& check = "") {
    // Answers are matched to questions purely by order, so one Enter too many or too few shifts
    // everything after it.
    std::string keys = to + "\r";
    // The fifth answer, left empty here, is the place of the Check. It is filled from the word
    // count or from the answer typed at the very end.
    for (const char* f : {"1", "R", "", "NOCALL-9", "", "DENVER CO", "1405Z", "JAN 21"})
      keys += std::string(f) + "\r";
    for (const char* a : {"JOHN DOE", "1 MAIN ST", "ANYTOWN", ""}) keys += std::string(a) + "\r";
    keys += "555 1212\r";
    for (const auto& t : textLines) keys += t + "\r";
    // After seven lines the dialogue moves on by itself, and an extra Enter would be taken as an
    // empty signature.
    if (textLines.size() < 7) keys += "\r";
    // The two bare Enters after the signature answer the receipt questions. An empty check accepts
    // the proposed count.
    keys += "MOM\r\r\r" + check + "\r";
    station_.Type(keys);
    ComposeRadiogram();
  }
  // Outgoing lines count from 1, so element 0 of the result is Out(1).
  static std::vector<std::string> OutLines() {
    std::vector<std::string> v;
    for (int i = 1; i <= G.msg.OutgoingCount; ++i) v.push_back(Out(i));
    return v;
  }
};

TEST_F(Radiograms, TheComposedSeriesCarriesTheCheckCountAndOneNumberPerPart) {
  Compose("NOCALL-3", {"HAPPY BIRTHDAY", "LOVE MOM"});
  const auto lines = OutLines();
  // N#, NA, NP, two NT and NS make six parts, and the receipt record is the seventh line.
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], "To NOCALL-3 :N#\\1\\R\\\\NOCALL-9\\    4\\DENVER CO\\1405Z\\JAN 21\\{010")
      << "the check proposed from 2 + 2 words, right-aligned in 5";
  EXPECT_EQ(lines[1], "To NOCALL-3 :NA\\JOHN DOE\\1 MAIN ST\\ANYTOWN\\\\{011");
  EXPECT_EQ(lines[2], "To NOCALL-3 :NP\\555 1212    {012");
  EXPECT_EQ(lines[3], "To NOCALL-3 :NT\\HAPPY BIRTHDAY    {013");
  EXPECT_EQ(lines[4], "To NOCALL-3 :NT\\LOVE MOM    {014");
  EXPECT_EQ(lines[5], "To NOCALL-3 :NS\\MOM    {015") << "the signature in the place of the empty text line";
  // The comparison stops after the day and hour, 21 and 14, so the minutes are left open.
  EXPECT_EQ(lines[6].substr(0, 36), "To LOG      :NR\\\\\\To NOCALL-3 :\\2114") << "the receipt record";
  EXPECT_EQ(station_.Read(5, 38, 5), "    4");
  EXPECT_EQ(G.scr.DisplayMode, "NTS");
  EXPECT_EQ(station_.Read(2, 32, 19), " R A D I O G R A M ");
  EXPECT_EQ(station_.Read(13, 9, 14), "HAPPY BIRTHDAY");
  // The header goes out first; the next part only after its acknowledgement.
  EXPECT_EQ(LastSent(), ":NOCALL-3 :N#\\1\\R\\\\NOCALL-9\\    4\\DENVER CO\\1405Z\\JAN 21\\{010");
  // The acknowledgement must carry the part's whole number, 010, to release the part numbered 011.
  HearMessage("NOCALL-3", "NOCALL-9", "ack010");
  EXPECT_EQ(LastSent(), ":NOCALL-3 :NA\\JOHN DOE\\1 MAIN ST\\ANYTOWN\\\\{011");
}

TEST_F(Radiograms, SevenTextLinesTheCheckTypedAndAPathNamed) {
  Compose("NOCALL-3/W3", {"ONE", "TWO TWO", "THREE", "FOUR", "FIVE", "SIX", "SEVEN  EIGHT"}, "ARL 9");
  const auto lines = OutLines();
  // Eleven parts (N#, NA, NP, seven NT, NS) plus the receipt record, which the loop below leaves
  // out because it goes to LOG.
  ASSERT_EQ(lines.size(), 12u);
  for (int i = 0; i < 11; ++i) EXPECT_EQ(lines[size_t(i)].substr(0, 13), "W3 NOCALL-3 :") << i;
  EXPECT_EQ(lines[10].substr(13, 6), "NS\\MOM") << "the signature is an eighth part after 7 text lines";
  // The Check begins at 30: 13 columns of address, then 17 for "N#\1\R\\NOCALL-9\". The double
  // blank in "SEVEN  EIGHT" does not add a word to the count.
  EXPECT_EQ(lines[0].substr(30, 6), "ARL 9\\") << "the typed check replaces the count of 9";
  // Emptying the list makes the next radiogram start at Out(1) again, but the radiogram number
  // keeps counting.
  G.msg.OutgoingCount = 0;
  Compose("NOCALL-3", {"ONE", "TWO TWO", "THREE"});
  EXPECT_EQ(Out(7).substr(13, 6), "NS\\MOM") << "after N#, NA, NP and three NT";
  EXPECT_EQ(Out(1).substr(30, 5), "    4");
  // The first two digits are the radiogram and the last is the part, so 020 is part 0 of radiogram
  // 02.
  EXPECT_EQ(Out(1).substr(Out(1).size() - 4), "{020") << "the second radiogram is number 02";
}

// The fields before the Check take 3 + 48 + 1 + 2 + 1 + 9 = 64 characters, so a five-character
// Check would fill 65 to 69 and run over the first two characters after the 67th.
TEST_F(Radiograms, AHeaderTooLongForItsCheckKeepsItsMessageNumber) {
  // A 48-character Number puts the Check field at the end of the part's 67 characters, where
  // the stored line holds its message number.
  std::string keys = "NOCALL-3\r" + std::string(48, '7') + "\rR\r\rNOCALL-9\r\rDENVER\r1405Z\rJAN 21\r";
  keys += "JOHN DOE\r\r\r\r\rHAPPY BIRTHDAY\r\rMOM\r\r\r\r";
  station_.Type(keys);
  ComposeRadiogram();
  ASSERT_GE(G.msg.OutgoingCount, 1);
  const std::string header = Out(1);
  EXPECT_EQ(header.substr(header.size() - 4), "{010") << header;
  // Dropping the 13 columns of "To NOCALL-3 :" leaves the part itself, which must go on the air
  // exactly as stored.
  EXPECT_EQ(LastSent(), ":NOCALL-3 :" + header.substr(13));
  // This works as the proof: with a damaged number in the stored header, ack010 would match
  // nothing and NA would not follow.
  HearMessage("NOCALL-3", "NOCALL-9", "ack010");
  EXPECT_EQ(LastSent(), ":NOCALL-3 :NA\\JOHN DOE\\\\\\\\    {011") << "the header was acknowledged";
}

TEST_F(Radiograms, AReceivedSeriesFillsTheFormAndIsReceipted) {
  HearMessage("NOCALL-4", "NOCALL-9", "hello{1");
  HearMessage("NOCALL-3", "NOCALL-9", "N#\\7\\R\\\\NOCALL-3\\    4\\DENVER\\1405Z\\JAN 21\\{070");
  HearMessage("NOCALL-3", "NOCALL-9", "NA\\JOHN DOE\\1 MAIN ST\\\\\\{071");
  // Arrives in the middle of the series from another sender, so order of arrival alone cannot
  // decide what belongs to the form.
  HearMessage("NOCALL-4", "NOCALL-9", "NT\\NOT PART OF IT{2");
  HearMessage("NOCALL-3", "NOCALL-9", "NT\\HAPPY BIRTHDAY    {072");
  HearMessage("NOCALL-3", "NOCALL-9", "NT\\LOVE MOM    {073");
  EXPECT_EQ(G.scr.DisplayMode, "READ") << "parts are shown on the message page";
  HearMessage("NOCALL-3", "NOCALL-9", "NS\\MOM    {074");
  EXPECT_EQ(G.scr.DisplayMode, "NTS") << "the signature brings up the form";
  // The record is added as the newest incoming line, with the sender of the series and the day and
  // time, 21 and 14:05.
  EXPECT_EQ(In(G.msg.IncomingCount), "NOCALL-3 :NR\\NOCALL-3\\211405z") << "the receipt record";

  EXPECT_EQ(station_.Read(5, 2, 7), "7      ");
  EXPECT_EQ(station_.Read(5, 38, 5), "    4");
  EXPECT_EQ(station_.Read(5, 44, 6), "DENVER");
  EXPECT_EQ(station_.Read(7, 9, 8), "JOHN DOE");
  EXPECT_EQ(station_.Read(8, 9, 9), "1 MAIN ST");
  EXPECT_EQ(station_.Read(13, 9, 14), "HAPPY BIRTHDAY");
  // Each text row also shows the number its part came with.
  EXPECT_EQ(station_.Read(13, 76, 3), "072");
  EXPECT_EQ(station_.Read(14, 9, 8), "LOVE MOM");
  // Two text parts fill rows 13 and 14. A third line taken in by mistake would push the text down
  // into this row.
  EXPECT_EQ(text::RTrim(station_.Read(15, 1, 80)), "") << "NOCALL-4's line is left out";
  EXPECT_EQ(station_.Read(19, 14, 3), "MOM");
  EXPECT_EQ(station_.Read(21, 10, 8), "NOCALL-3");
  EXPECT_EQ(station_.Read(21, 27, 7), "211405z");
  EXPECT_EQ(station_.Read(8, 44, 16), "Name:  Your name") << "the owner block";

  // N on the message page shows it again.
  ShowMessagePage();
  // The message page has replaced the form by now, so the mode checked below can come only from
  // this key.
  station_.Key("n");
  station_.Pass();
  EXPECT_EQ(G.scr.DisplayMode, "NTS");
  EXPECT_EQ(station_.Read(14, 9, 8), "LOVE MOM");
}

TEST_F(Radiograms, TheFormFromBulletins) {
  // Bulletin parts carry no message number, and each comes under its own bulletin name, so the
  // form has to be gathered across BLN1 to BLN3.
  HearMessage("NOCALL-3", "BLN1", "N#\\3\\W\\\\NOCALL-3\\   12\\BOULDER\\0900Z\\JAN 2\\");
  HearMessage("NOCALL-3", "BLN2", "NT\\ALL STATIONS NET TONIGHT");
  // Header and text alone must not bring up the form; the signature does.
  EXPECT_NE(G.scr.DisplayMode, "NTS");
  HearMessage("NOCALL-3", "BLN3", "NS\\NET MANAGER");
  EXPECT_EQ(G.scr.DisplayMode, "NTS") << "a signature bulletin shows the form";
  EXPECT_EQ(station_.Read(5, 44, 7), "BOULDER");
  // The text is 24 characters long, and the two blanks read after it show that nothing trails it
  // on the row.
  EXPECT_EQ(station_.Read(13, 9, 26), "ALL STATIONS NET TONIGHT  ");
  EXPECT_EQ(station_.Read(19, 14, 11), "NET MANAGER");
  ShowBulletinPage();
  station_.Key("n");
  station_.Pass();
  EXPECT_EQ(G.scr.DisplayMode, "NTS");
  EXPECT_EQ(station_.Read(5, 44, 7), "BOULDER");
}

}  // namespace
}  // namespace kelm::testing
