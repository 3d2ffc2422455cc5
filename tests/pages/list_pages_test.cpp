// The station list pages: the paging rule and its indicator, the positions, heard-per-hour,
// latest-status and JUST pages as they appear on the screen, the display filter, the traffic and
// view pages, and that no page writes over the prompt line.
#include <gtest/gtest.h>

#include "decode/station_table.h"

#include "decode/decode_state.h"
#include "decode/receive_commit.h"
#include "decode/station_filter.h"
#include "map/hooking.h"
#include "map/view_state.h"
#include "pages/lists.h"
#include "pages/page_state.h"
#include "pages/pages_fixture.h"
#include "pages/traffic.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "platform/screen.h"
#include "serial/serial_state.h"

namespace kelm {
namespace {

using testing::PagesTest;

// The paging rule and the display filter are called directly first; the later tests open pages by
// key or by call and compare screen rows. A list fills rows 6 to 22, which is 17 lines, while a
// page step is 16, so the last line of one page is the first of the next. Index 0, the own
// station, is listed too, and a count is therefore the highest index: 0 to 16 is exactly one page.
// Tests that type a key must let the main loop use it up before reading the screen, which Keys()
// and Key() do.
TEST(PageWindow, WrapsAndShowsTheIndicatorOnlyForMoreThanOnePage) {
  struct Case {
    int top, count;
    int wantTop, wantLast;
    const char* indicator;  // columns 71-80 of row 5, trailing blanks removed
  } cases[] = {
      {0, 16, 0, 16, ""},           // exactly one page: no indicator
      {0, 17, 0, 16, "Pg 1 of 2"},  // one more line makes two pages
      {16, 40, 16, 32, "Pg 2 of 3"},
      {32, 40, 32, 40, "Pg 3 of 3"},
      {48, 40, 0, 16, "Pg 1 of 3"},    // paging on from the last page goes back to the first
      {-16, 40, 32, 40, "Pg 3 of 3"},  // paging back from the first page goes to the last
      {-16, 3, 0, 3, ""},
  };
  for (const Case& c : cases) {
    // A new station and an empty screen for each case, or an indicator from the case before could
    // still be in row 5.
    testing::Station st;
    platform::Screen().Clear();
    // `top` goes in and comes back corrected; `last` is just an output, and -1 shows whether it
    // was set.
    int top = c.top, last = -1;
    PageWindow(top, c.count, last);
    // With a count of 40 the pages start at 0, 16 and 32. A start of 48 is past the end and
    // becomes 0, while -16 becomes 32, whose page ends short at 40.
    EXPECT_EQ(top, c.wantTop) << c.top << "/" << c.count;
    EXPECT_EQ(last, c.wantLast) << c.top << "/" << c.count;
    EXPECT_EQ(text::RTrim(platform::Screen().Read(5, 71, 10)), c.indicator) << c.top << "/" << c.count;
  }
}

TEST(DisplayFilter, MatchesByKindOfSymbol) {
  testing::Station st;
  G.dec.StationTop = 2;
  // Column 10 holds the mark 'T' and column 11 the kind '*'. Station 2 has a blank mark and '!',
  // so "spcl" and "obj" can tell the two apart.
  G.dec.StationLine[1] = "MARKED   T*211400z3940.00N/10450.00W-";
  G.dec.StationLine[2] = "PLAIN     !211400z3940.00N/10450.00W-";
  // `symbol` is the table or overlay character followed by the symbol code. An empty key lets the
  // station through, a key like "/>" asks for that exact symbol, and an unknown key matches
  // nothing.
  struct Case {
    int index;
    const char* symbol;
    const char* key;
    bool match;
  } cases[] = {
      {2, "/#", "DoD", true},   {2, "/I", "DoD", false},
      {2, "SI", "DoD", true},  // I counts only as overlay
      {2, "/_", "DoD", false},  {2, "\\_", "DoD", true},
      {2, "/_", "DoW", true},   {2, "/W", "DoW", true},
      {2, "/*", "DoW", false},  {2, "\\*", "DoW", true},
      {2, "/>", "DoM", true},   {2, "/A", "DoM", false},
      {2, "\\A", "DoM", true},  {2, "\\>", "DoM", true},
      {2, "/>", "DoN", true},   {2, "/_", "DoN", true},
      {2, "/#", "DoN", false},  {2, "/#", "", true},
      {2, "/#", "DoT", true},   {1, "/-", "spcl", true},
      {2, "/-", "spcl", false}, {1, "/-", "obj", true},
      {2, "/-", "obj", false},  {2, "/>", "/>", true},
      {2, "\\>", "/>", false},  {2, "/>", "nonsense", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MatchDisplayFilter(c.index, c.symbol, c.key), c.match) << c.symbol << " " << c.key;
}

TEST_F(PagesTest, PositionsPageListsTheRowsAsStoredAndPagesThemWithTheKeys) {
  // The rows as stored up to the comment's end (column 61); the distance, bearing and age after.
  auto Listed = [&](int row) { return Read(row, 1, 61); };
  PutStations(40);
  Keys("p");
  EXPECT_EQ(G.scr.DisplayMode, "POS");
  EXPECT_EQ(Read(2, 4, 37), "POSITIONS  (80 yard Pos filter is on)");
  EXPECT_EQ(text::RTrim(Read(5, 71, 10)), "Pg 1 of 3");
  EXPECT_EQ(Listed(6), G.dec.StationLine[0].Mid(1, 61));
  EXPECT_EQ(Listed(7), G.dec.StationLine[1].Mid(1, 61));
  EXPECT_EQ(Listed(22), G.dec.StationLine[16].Mid(1, 61));
  EXPECT_EQ(Read(25, 1, 10), " DISPLAYS:");
  Key(platform::ExtKey(platform::scan::PgDn));
  EXPECT_EQ(text::RTrim(Read(5, 71, 10)), "Pg 2 of 3");
  EXPECT_EQ(Listed(6), G.dec.StationLine[16].Mid(1, 61));
  Key(platform::ExtKey(platform::scan::PgUp));
  Key(platform::ExtKey(platform::scan::PgUp));
  EXPECT_EQ(text::RTrim(Read(5, 71, 10)), "Pg 3 of 3");
  EXPECT_EQ(Listed(6), G.dec.StationLine[32].Mid(1, 61));
  EXPECT_EQ(Listed(14), G.dec.StationLine[40].Mid(1, 61));
  EXPECT_EQ(text::RTrim(Row(15)), "");
}

TEST_F(PagesTest, HeardPageShowsEachHourCountWithADotForNone) {
  const int i = Put("HOURLY    !211400z3940.00N/10450.00W-");
  ActivityTick();  // the counts belong to this hour: no shift while the keys are handled
  ActivityText& a = G.dec.StationActivity[size_t(i)];
  a.Set(1, char(32 + 3));
  a.Set(2, char(127));  // the cap: 95
  a.Set(23, char(32 + 12));
  G.dec.StationActivity[QueryActivityRow].Set(1, char(32 + 2));
  Keys("h");
  EXPECT_EQ(G.scr.DisplayMode, "POH");
  EXPECT_EQ(Read(6, 1, 16), "QUERIES    2  . ");
  const std::string line = Row(7);
  EXPECT_EQ(line.substr(0, 10), "HOURLY    ");
  EXPECT_EQ(line.substr(10, 9), " 3 95  . ");
  EXPECT_EQ(line.substr(10 + 22 * 3, 3), "12 ");
}

TEST_F(PagesTest, StatusPageListsTheLatestStatusOfEachStation) {
  PutStatus("K1ABC", "211402", ">On the air");
  PutStatus("K2DEF", "211403", ">Mobile");
  Keys("l");
  EXPECT_EQ(G.scr.DisplayMode, "LSL");
  EXPECT_EQ(Read(2, 5, 40), " LATEST STATUS PACKET from each station ");
  EXPECT_EQ(text::RTrim(Row(7)), "K1ABC     211402 >On the air");
  EXPECT_EQ(text::RTrim(Row(8)), "K2DEF     211403 >Mobile");
}

// Received UTF-8 shows as its characters, a line that is not UTF-8 as PC characters as before;
// the pages keep their columns either way (a character of several bytes takes one column, the
// columns it saves stay blank at the end of its text) and the table keeps the bytes as heard.
TEST_F(PagesTest, HeardUtf8ShowsAsItsCharactersInTheColumnsOfThePages) {
  const std::string said = ">Gr\xc3\xbc\xc3\x9f" "e aus M\xc3\xbc" "nchen 20\xc2\xb0" "C";
  const std::string latin1 = ">Gr\xfc\xdf" "e";
  for (const auto& [from, text] : {std::pair{"K1UTF", said}, std::pair{"K2LAT", latin1}}) {
    std::string line = std::string(from) + ">KELM:" + text;
    HandOnRxLine(line);
  }
  Keys("l");
  const int row = 6 + FindStatusLine(text::Pad("K1UTF", 9));
  EXPECT_EQ(text::RTrim(Row(row)), "K1UTF     211405 " + said);
  EXPECT_TRUE(platform::IsUnicodeCell(platform::Screen().Cell(row, 21))) << "one cell for the u-umlaut";
  const int latinRow = 6 + FindStatusLine(text::Pad("K2LAT", 9));
  EXPECT_EQ(platform::Screen().Cell(latinRow, 21), 0xFCu) << "a PC character, as before";
  EXPECT_EQ(G.dec.StatusLines[size_t(FindStatusLine(text::Pad("K1UTF", 9)))].Mid(18, int(said.size())), said)
      << "the bytes as heard";

  // A station heard only on the network ends its comment on the list in "(net)".
  std::string net = "K3NET>KELM,TCPIP*:!3940.00N/10450.00W-M\xc3\xbc" "nchen \xc3\xbc\xc3\xbc\xc3\xbc\xc3\xbc" + std::string(30, 'z');
  HandOnRxLine(net, HeardFrom::Network);
  Keys("p");
  int netRow = 0;
  for (int r = 6; r <= 22; ++r)
    if (Row(r).rfind("K3NET", 0) == 0) netRow = r;
  ASSERT_GT(netRow, 0);
  EXPECT_EQ(Read(netRow, 57, 5), "(net)") << "at the end of the comment, before the distance";
  EXPECT_EQ(Read(netRow, 62, 8), "   0.0mi") << "the distance in its columns";
  EXPECT_EQ(Read(netRow, 38, 7), "M\xc3\xbc" "nchen") << "the comment as sent";
}

TEST_F(PagesTest, JustPageStopsAfterTheMatchPastAPageAndContinuesThereNextTime) {
  for (int i = 1; i <= 60; ++i) {
    std::string row = Row(i, 211400);
    row[36] = i % 3 == 0 ? '>' : '-';  // every third station is a mobile: 20 of them
    Put(row);
  }
  ShowJustPage("DoM", "O");
  EXPECT_EQ(G.scr.DisplayMode, "POS-J");
  EXPECT_EQ(Row(6).substr(0, 9), Call(3));
  EXPECT_EQ(Row(22).substr(0, 9), Call(51));  // the 17th mobile is still listed
  EXPECT_EQ(G.pages.JustListTop, 51);
  // The page number is printed as a number: a blank before and after it.
  EXPECT_EQ(Read(2, 3, 50), " JUST SELECTED STATIONS through page 4 .  Hit JUST");
  ShowJustPage("DoM", "O");
  EXPECT_EQ(Row(6).substr(0, 9), Call(51));
  EXPECT_EQ(Row(9).substr(0, 9), Call(60));
  EXPECT_EQ(G.pages.JustListTop, 0) << "the listing reached the end";
}

TEST_F(PagesTest, JustPageWritesTheListedRowsToAFileWithoutTrailingBlanks) {
  Put("MOBILE1   !211400z3940.00N/10450.00W>moving");
  Put("FIXED1    !211400z3940.00N/10450.00W-home");
  ShowJustPage("DoM", "MOBILES.TXT");
  std::vector<std::string> lines;
  ASSERT_EQ(platform::ReadLines("MOBILES.TXT", lines), 0);
  // FIXED1 has the symbol '-' and so has the own station, which leaves MOBILE1 as the single line.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "MOBILE1   !211400z3940.00N/10450.00W>moving");
}

TEST_F(PagesTest, JustMenuAsksForThePrintTargetAndThenTheMenuAgain) {
  G.scr.DisplayMode = " MP";
  st_.Type("jp\rm");  // Print, empty target (the printer), then Mobiles
  Drain();
  EXPECT_EQ(G.pages.OutputTarget, "LPT1");
  EXPECT_EQ(G.view.DisplayKey, "DoM");
  EXPECT_FALSE(G.view.AllStationsOn);
  EXPECT_EQ(G.scr.DisplayMode, "POS-J") << "a print target shows the JUST page";
  st_.Type("ja");  // All: back to every station, on the map
  Drain();
  EXPECT_EQ(G.view.DisplayKey, "");
  EXPECT_TRUE(G.view.AllStationsOn);
}

TEST_F(PagesTest, ChronoPageOfAHookedStationListsOnlyItsLines) {
  const int i = Put("K1ABC     !211400z3940.00N/10450.00W-");
  AppendChrono("K1ABC     211401 >first");
  AppendChrono("K2DEF     211402 >other");
  AppendChrono("K1ABC     211403 >second");
  G.dec.HookedIndex = i;
  ShowChronoPage(true);
  EXPECT_EQ(G.scr.DisplayMode, "ALL");
  EXPECT_EQ(Read(2, 21, 31), "ONLY FROM THE STATION K1ABC    ");
  EXPECT_EQ(text::RTrim(Row(6)), "K1ABC     211401 >first");
  EXPECT_EQ(text::RTrim(Row(7)), "K1ABC     211403 >second");
  EXPECT_EQ(text::RTrim(Row(8)), "");

  ShowChronoPage(true, "NOBODY");
  EXPECT_EQ(text::RTrim(Row(6)), "") << "a station without lines shows only the header";
  G.dec.HookedIndex = -1;
  ShowChronoPage(true);
  EXPECT_EQ(text::RTrim(Row(7)), "K2DEF     211402 >other");
}

TEST_F(PagesTest, ViewPageShowsThirteenRingSlotsFromTheStartSlotOn) {
  for (int s = 0; s < 5; ++s) G.ser.ViewRing[size_t(s)] = "LINE" + std::to_string(s);
  st_.Type("p");  // the PATHS answer
  ShowViewPage(10);
  EXPECT_EQ(G.scr.DisplayMode, "VIEW");
  EXPECT_EQ(text::RTrim(Row(11)), " *** LAST 12 packets in VIEW BUFFER:");
  EXPECT_EQ(text::RTrim(Row(12)), "");  // slot 10
  EXPECT_EQ(text::RTrim(Row(15)), " LINE0");
  EXPECT_EQ(text::RTrim(Row(19)), " LINE4");
  EXPECT_EQ(text::RTrim(Row(24)), "");  // slot 9, the last before the start slot
  EXPECT_EQ(Read(25, 1, 5), "     ");
  // What the destination filter kept out shows only here: so the page says how much and how to
  // turn the filter off.
  EXPECT_EQ(text::RTrim(Row(8)), " Destination filter on: 0 frames with other programs' destinations hidden.");
  EXPECT_NE(Row(9).find("CONTROLS, Filters, Other/BCNS turns the filter off"), std::string::npos) << Row(9);
  std::string beacon = "N0CALL>QXZ123:!4000.00N/10500.00W-a software TNC's beacon";
  HandOnRxLine(beacon);
  st_.Type("p");
  ShowViewPage(10);
  EXPECT_EQ(text::RTrim(Row(8)), " Destination filter on: 1 frame with other programs' destinations hidden.");
  G.set.OtherFilterOn = false;
  st_.Type("p");
  ShowViewPage(10);
  EXPECT_EQ(text::RTrim(Row(8)), "") << "no filter, no note";
}

TEST_F(PagesTest, NoPageWritesItsListOverTheRowsBelowItOrThePromptLine) {
  G.dec.HookedIndex = -1;
  for (int i = 1; i <= MaxStationTop; ++i) Put(Row(i, 200000 + i) + std::string(60, 'x'));
  for (int i = 1; i < MaxStatusEntry; ++i) PutStatus(Call(i), "211400", std::string(70, 's'));
  for (int i = 1; i <= MaxChrono; ++i) AppendChrono(Call(i) + " 211400 " + std::string(70, 'c'));
  const std::string menu = " DISPLAYS: A,B,D,H,L,P,V,@T,F1-H  | MENUS: Cntrls File Input Map Ops WX @Setup  ";
  for (const char* keys : {"p", "h", "l", "a"}) {
    for (int page = 0; page < 20; ++page) {
      if (page == 0)
        Keys(keys);
      else
        Key(platform::ExtKey(platform::scan::PgDn));
      EXPECT_EQ(Row(25), menu) << keys << " page " << page;
      for (int r : {23, 24})  // the rows under the list hold no list text
        for (const char* fill : {"xxxxxxxx", "ssssssss", "cccccccc"})
          EXPECT_EQ(Row(r).find(fill), std::string::npos) << keys << " page " << page << " row " << r;
    }
  }
}

}  // namespace
}  // namespace kelm
