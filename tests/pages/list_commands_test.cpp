// The station commands of the list pages (marks, delete, purge), the latest-status commands, the
// Find command, the ordering of the lists, and hooking and stepping between stations on the map.
#include "pages/list_commands.h"

#include <gtest/gtest.h>

#include "decode/decode_state.h"
#include "map/hooking.h"
#include "map/view.h"
#include "map/view_state.h"
#include "pages/list_paging.h"
#include "pages/lists.h"
#include "pages/page_state.h"
#include "pages/pages_fixture.h"
#include "pages/path_page.h"
#include "pages/station_page.h"
#include "platform/keys.h"
#include "platform/terminal_draw.h"
#include "serial/tnc_control.h"
#include "station/keyboard.h"
#include "transmit/paths.h"

namespace kelm {
namespace {

using testing::PagesTest;

// Most tests type keys through the main loop of a started station and then compare the station
// table, the status list and the screen rows; ordering, hooking and the nearest-station search are
// called directly. Index 0 of the table is the own station and row 6 of the screen shows the first
// line of a list, so on the first page a cursor moved down n lines stands on station n in row 6 +
// n. In the key strings Enter opens the commands for the line under the cursor, and the next
// letter picks one.
class ListCommandsTest : public PagesTest {
 protected:
  // The positions page with the list cursor `down` lines below its first line.
  void PositionsWithCursor(int down) {
    // Typing "p" again puts the cursor back on the first line, so `down` counts from there even
    // when an earlier call had moved it.
    Keys("p");
    for (int n = 0; n < down; ++n) Key(platform::ExtKey(platform::scan::Down));
  }
  static std::string CallAt(int i) { return std::string(G.dec.StationLine[size_t(i)].Mid(1, 9)); }
};

TEST_F(ListCommandsTest, MarkKeysSetTheLetterAndTheSameKeyAgainClearsIt) {
  PutStations(3);
  G.dec.AlarmStation = 2;
  for (char mark : {'T', 'A', 'R', 'S'}) {
    PositionsWithCursor(2);
    Keys(std::string("\r") + char(mark + 32));  // lower case acts as upper case
    EXPECT_EQ(G.dec.StationLine[2].At(ColMark), mark);
    EXPECT_EQ(G.dec.AlarmStation, -1);
    EXPECT_EQ(Read(8, 10, 1), std::string(1, mark)) << "the page shows the mark";
    Keys(std::string("\r") + mark);
    EXPECT_EQ(G.dec.StationLine[2].At(ColMark), ' ');
  }
}

TEST_F(ListCommandsTest, AClickSelectsTheLineUnderThePointerAndTheCursorLineIsShown) {
  PutStations(5);
  Keys("p");
  EXPECT_EQ(platform::Screen().HighlightRow(), 6) << "the cursor line shows from the start";
  // Rows 6 to 11 hold the own station and stations 1 to 5.
  for (int row = 6; row <= 11; ++row) {
    const std::string key = MapMouseKey(platform::MouseFromCell(3, row, 1, 25));
    EXPECT_EQ(key, "\r") << row;
    EXPECT_EQ(ListCursorRow(), row) << "a click on row " << row;
    SelectListLine();
    EXPECT_EQ(CallAt(G.dec.CurStation), Row(row).substr(0, 9)) << "the station of row " << row;
    st_.vb().Advance(1);  // clicks closer than 0.2 s are one
  }
  Key(platform::ExtKey(platform::scan::Down));
  EXPECT_EQ(platform::Screen().HighlightRow(), ListCursorRow());
  Keys(" ");
  EXPECT_EQ(platform::Screen().HighlightRow(), 0) << "the map has no cursor line";
}

TEST_F(ListCommandsTest, PointerMovedOverAListLeavesItsTextAlone) {
  PutStations(5);
  Keys("p");
  const std::string before = st_.Dump();
  MapMouseKey(platform::MouseFromCell(20, 8, 0, 25));
  MapMouseKey(platform::MouseFromCell(40, 9, 0, 25));
  EXPECT_EQ(st_.Dump(), before) << "no map cursor drawn on the list";
}

TEST_F(ListCommandsTest, EnterOnALineWithoutAStationDoesNothing) {
  PutStations(2);
  // Two stations and the own line fill rows 6 to 8; five lines down is past them.
  PositionsWithCursor(5);
  Keys("\r");
  EXPECT_EQ(Read(25, 1, 10), " DISPLAYS:") << "no station commands were asked";
}

// The cursor above the list or past the page's rows selects no station (not the one an earlier
// line or the map left selected), so Z opens no page there.
TEST_F(ListCommandsTest, ACursorOffTheListsLinesSelectsNoStation) {
  PutStations(3);
  Keys("p");
  for (float y : {-40.0f, 1e6f}) {
    G.dec.CurStation = 2;
    G.pages.ListCursorY = y;
    SelectListLine();
    EXPECT_EQ(G.dec.CurStation, -1) << y;
  }
}

TEST_F(ListCommandsTest, PurgeOnTheThirdStationDeletesStationsOneToThreeAndKeepsTheOwnStation) {
  PutStations(6);
  G.dec.StationLine[3].Set(ColKind, '+');  // an own object goes too, without a question
  PositionsWithCursor(3);
  // Enter opens the commands, "p" asks for the purge and "y" confirms it.
  Keys("\rpy");
  ASSERT_EQ(G.dec.StationTop, 3);
  EXPECT_EQ(CallAt(0), text::Pad("N0MY", 9));
  // Later stations move down by the number deleted: ST004 goes from index 4 to 1 and ST006 from 6
  // to 3.
  EXPECT_EQ(CallAt(1), Call(4));
  EXPECT_EQ(CallAt(3), Call(6));
  EXPECT_EQ(FindStation(Call(2)), -1);
  EXPECT_EQ(FindStation(Call(5)), 2) << "the call index follows the purge";
  EXPECT_EQ(Row(7).substr(0, 9), Call(4));
}

TEST_F(ListCommandsTest, PurgeAnsweredOtherThanYesKeepsEverything) {
  PutStations(4);
  PositionsWithCursor(3);
  Keys("\rpn");
  EXPECT_EQ(G.dec.StationTop, 4);
}

TEST_F(ListCommandsTest, DeleteRemovesTheStationAndTheOwnStationStays) {
  PutStations(4);
  PositionsWithCursor(2);
  Keys("\rd");
  ASSERT_EQ(G.dec.StationTop, 3);
  EXPECT_EQ(CallAt(2), Call(3));
  EXPECT_EQ(Row(8).substr(0, 9), Call(3)) << "the page is drawn again in place";
  EXPECT_EQ(ListCursorRow(), 7) << "the cursor moved up one line";
  // With no step down the cursor is on the own station, which has to survive the same keys.
  PositionsWithCursor(0);
  Keys("\rd");
  EXPECT_EQ(G.dec.StationTop, 3);
  EXPECT_EQ(CallAt(0), text::Pad("N0MY", 9));
}

TEST_F(ListCommandsTest, StatusListDeleteRemovesTheEntryButNeverTheOwnStatus) {
  PutStatus("K1ABC", "211401", ">one");
  PutStatus("K2DEF", "211402", ">two");
  PutStatus("K3GHI", "211403", ">three");
  Keys("l");
  // Two steps from the own status line in row 6 reach K2DEF in row 8.
  Key(platform::ExtKey(platform::scan::Down));
  Key(platform::ExtKey(platform::scan::Down));
  Keys("\rd");
  ASSERT_EQ(G.dec.StatusTop, 2);
  EXPECT_EQ(FindStatusLine(text::Pad("K2DEF", 9)), -1);
  // K3GHI was entry 3. The lookup has to follow the move, or a later status from that station
  // would miss its line.
  EXPECT_EQ(FindStatusLine(text::Pad("K3GHI", 9)), 2);
  EXPECT_EQ(text::RTrim(Row(8)), "K3GHI     211403 >three");
  Keys("l\rd");  // the own status line
  EXPECT_EQ(G.dec.StatusTop, 2);
}

TEST_F(ListCommandsTest, FindWithTwoLettersHooksTheLastMatchingStation) {
  Put("WA1AAA    !211400z3941.00N/10451.00W-");
  Put("KB2BBB    !211400z3942.00N/10452.00W-");
  const int last = Put("WA1CCC    !211400z3943.00N/10453.00W-");
  Put("KB2DDD    !211400z3944.00N/10454.00W-");
  G.scr.DisplayMode = " MP";
  Keys("ofwa\r");
  EXPECT_EQ(G.dec.HookedIndex, last);
  EXPECT_EQ(Read(22, 1, 17), " Hooked WA1CCC   ");
  EXPECT_EQ(G.pages.FindText, "WA");
  Keys("of\r");  // an empty answer searches the last text again
  EXPECT_EQ(G.dec.HookedIndex, last);
}

TEST_F(ListCommandsTest, FindOnAListPageOpensTheCommandsOnTheFoundLine) {
  PutStations(40);
  Keys("p");
  Keys("ofst035\rt");  // Find ST035, then T in its station commands
  // Pages begin at multiples of 16, so index 35 is on the page from 32, three lines below its top,
  // in row 9.
  EXPECT_EQ(G.pages.PosListTop, 32);
  EXPECT_EQ(G.dec.StationLine[35].At(ColMark), 'T') << "the commands acted on the found line";
  EXPECT_EQ(Read(9, 1, 10), "ST035    T");
}

// Find (/ as O, Find) on each list page finds the call on the page shown, where that page shows
// it: the line with the list cursor (and its commands, left with Esc) on the positions list in
// either order and on the heard and status lists, the station's own traffic on the all-traffic
// page, the station's page on a station's page.
TEST_F(ListCommandsTest, FindOnEachListPageFindsTheCallWhereThatPageShowsIt) {
  PutStations(40);
  for (int k = 1; k <= 30; ++k) PutStatus("ST" + Three(k), "2114" + Three(k).substr(1), ">status " + Three(k));
  AppendChrono(Call(25) + " 211405 >its traffic");
  AppendChrono(Call(26) + " 211405 >another's");
  const int st = FindStation(Call(25)), sk = FindStatusLine(Call(25));
  struct Case {
    const char* open;  // the keys that show the page
    const char* mode;  // its display mode
    const char* find;  // the keys that find
    bool commands;     // the found line's commands open (Esc leaves them)
    int entry;         // what the cursor line shows, -1 no cursor line
  } cases[] = {
      {"p", "POS", "/st025\r", true, st},
      {"=", "POS", "/st025\r", true, st},  // sorted by distance
      {"h", "POH", "/st025\r", true, st},
      {"z", "STN", "/st007\r", false, -1},  // the page of ST025, the cursor's station
      {"l", "LSL", "/st025\r", true, sk},
  };
  for (const auto& c : cases) {
    Keys(c.open);
    ASSERT_EQ(G.scr.DisplayMode, c.mode) << c.open;
    Keys(c.find);
    if (c.commands) st_.Key("\x1b", 1);
    Drain();
    EXPECT_EQ(G.scr.DisplayMode, c.mode) << c.open;
    if (c.entry >= 0) {
      EXPECT_EQ(G.pages.RowEntry[size_t(platform::Screen().HighlightRow())], c.entry) << c.open << "\n" << st_.Dump();
    }
  }
  EXPECT_EQ(ShownStation(), FindStation(Call(7))) << "the station page shows the found station";
  Keys("a/st025\r");
  EXPECT_EQ(G.scr.DisplayMode, "ALL");
  EXPECT_NE(Row(2).find("ONLY FROM THE STATION ST025"), std::string::npos) << Row(2);
  EXPECT_EQ(Read(6, 1, 29), Call(25) + " 211405 >its traffic") << "its traffic, not another's";
  EXPECT_EQ(text::RTrim(Row(7)), "");
}

TEST_F(ListCommandsTest, FindWithoutAMatchSaysSo) {
  PutStations(2);
  G.scr.DisplayMode = " MP";
  Keys("ofzz9\r");
  EXPECT_EQ(text::RTrim(Row(23)), " STATION ZZ9 NOT FOUND!");
  EXPECT_EQ(G.dec.HookedIndex, -1);
}

TEST_F(ListCommandsTest, FindAGridSquareCentresTheMapWithARangeBetween64And512) {
  for (float range : {8.0f, 256.0f, 2048.0f}) {
    G.set.ViewRange = range;
    Keys("of[DM79]\r");
    EXPECT_NEAR(G.set.CenterLat, 39.5, 0.6) << range;
    EXPECT_NEAR(G.set.CenterLon, 105, 1.1) << range;
    EXPECT_EQ(G.set.ViewRange, range < 128 ? 64 : range > 512 ? 512 : range);
    // The six-character locator of the cursor, which now stands on the new centre.
    EXPECT_NEAR(G.view.CursorLat, G.set.CenterLat, 1e-4);
    EXPECT_EQ(Read(4, 2, 10), "GS " + MaidenheadLocator(G.set.CenterLat, G.set.CenterLon) + " ");
    EXPECT_EQ(Read(4, 2, 7), "GS DM79");
  }
}

// The path page lists the stations of the current positions page; Find from it shows the path
// page again, at the found station's page, and its commands act on the found station.
TEST_F(ListCommandsTest, PathPageFollowsThePositionsPageAndFindKeepsIt) {
  PutStations(40);
  for (int i = 1; i <= 40; ++i) G.dec.StationHeader[size_t(i)] = " ST" + Three(i) + ">KELM,WIDE*";
  G.pages.PosListTop = 16;
  ShowPathPage();
  EXPECT_EQ(Read(6, 1, 16), "ST016     >KELM,");
  EXPECT_EQ(Read(22, 1, 5), "ST032");
  Keys("ofst035\rt");  // Find ST035, then T in its station commands
  EXPECT_EQ(G.scr.DisplayMode, "POD");
  EXPECT_EQ(G.pages.PosListTop, 32);
  EXPECT_EQ(Read(6, 1, 5), "ST032");
  EXPECT_EQ(G.dec.StationLine[35].At(ColMark), 'T') << "the commands acted on the found station";
  // On the first page the own station has no line: the found line is still the station's own.
  Keys("ofst003\rs");
  EXPECT_EQ(G.pages.PosListTop, 0);
  EXPECT_EQ(Read(6, 1, 5), "ST001");
  EXPECT_EQ(G.dec.StationLine[3].At(ColMark), 'S');
  // Deleting from the path page draws the path page again.
  Keys("ofst002\rd");
  EXPECT_EQ(FindStation(Call(2)), -1);
  EXPECT_EQ(G.scr.DisplayMode, "POD");
  EXPECT_EQ(Read(7, 1, 5), "ST003");
}

TEST_F(ListCommandsTest, OrderListsLeavesAnOrderedListAsItIs) {
  for (int i = 1; i <= 20; ++i) {
    const int k = Put(Row(i, 211300 + i));
    G.dec.StationHeader[size_t(k)] = "*ST" + Three(i) + ">KELM:";
    G.dec.StationActivity[size_t(k)].Set(1, char(40 + i));
  }
  // Copies taken before the call, to be compared with the tables afterwards.
  const auto rows = G.dec.StationLine;
  const auto headers = G.dec.StationHeader;
  OrderLists();
  EXPECT_EQ(G.dec.StationLine, rows);
  EXPECT_EQ(G.dec.StationHeader, headers);
}

TEST_F(ListCommandsTest, OrderListsSortsByReportTimeAndEachStationKeepsItsHeaderAndActivity) {
  const int stamps[] = {211405, 211401, 211409, 211403, 211402};
  for (int i = 1; i <= 5; ++i) {
    const int k = Put(Row(i, stamps[i - 1]));
    G.dec.StationHeader[size_t(k)] = " ST" + Three(i) + ">KELM:";
    G.dec.StationActivity[size_t(k)].Set(1, char(40 + i));
    // Header, activity and send step each carry the station's own number, so a column left behind
    // by the sort shows up as a mismatch below.
    G.dec.StationSendStep[size_t(k)] = int16_t(i);
  }
  G.pages.LastWxShown = 3;  // the N key's station follows it
  // Entered in the wrong order on purpose, so the status list has to be sorted as well.
  PutStatus("LATE", "211410", ">late");
  PutStatus("EARLY", "211400", ">early");
  const StationRow own = G.dec.StationLine[0];
  OrderLists();
  // Stations by rising stamp: 211401 is station 2, 211402 is 5, 211403 is 4, 211405 is 1 and
  // 211409 is 3.
  const int order[] = {2, 5, 4, 1, 3};
  for (int k = 1; k <= 5; ++k) {
    const int i = order[k - 1];
    EXPECT_EQ(CallAt(k), Call(i)) << k;
    EXPECT_EQ(G.dec.StationHeader[size_t(k)].Mid(2, 5), "ST" + Three(i)) << k;
    EXPECT_EQ(G.dec.StationActivity[size_t(k)].At(1), char(40 + i)) << k;
    EXPECT_EQ(G.dec.StationSendStep[size_t(k)], i) << k;
    EXPECT_EQ(FindStation(Call(i)), k) << "the call index follows";
  }
  EXPECT_EQ(G.dec.StationLine[0], own);
  // Station 3 has the latest stamp and ends at index 5, so the remembered index has to change from
  // 3 to 5.
  EXPECT_EQ(G.pages.LastWxShown, 5);
  EXPECT_EQ(G.dec.StatusLines[1].Mid(1, 5), "EARLY");
  EXPECT_EQ(FindStatusLine(text::Pad("LATE", 9)), 2);
}

TEST_F(ListCommandsTest, HookingTwiceOnTheSameStationHooksAndReleasesIt) {
  Put("NEAR      !211400z3941.00N/10451.00W-");
  const int far = Put("FAR       !211400z4041.00N/10651.00W-");
  G.scr.DisplayMode = " MP";
  G.view.CursorLat = 40.7f;
  G.view.CursorLon = 106.8f;
  HookCommand();
  EXPECT_EQ(G.dec.HookedIndex, far);
  EXPECT_EQ(Read(22, 1, 12), " Hooked FAR ");
  HookCommand();  // the cursor now stands on the station
  EXPECT_EQ(G.dec.HookedIndex, -1);
  EXPECT_EQ(Read(22, 1, 12), " Cursr@ FAR ");
}

// The hooked station's menu stands whole on the prompt line (in the message field it ran into the
// clock); released, the prompt line has its menu line back.
TEST_F(ListCommandsTest, TheHookedMenuStandsWholeOnThePromptLine) {
  Put("FAR       !211400z4040.00N/10650.00W-");
  G.scr.DisplayMode = " MP";
  G.view.CursorLat = 40.7f;
  G.view.CursorLon = 106.8f;
  HookCommand();
  EXPECT_EQ(text::RTrim(Row(25)), " HOOKED:  All-bcns, Cancel, Del, Move: (Move cursr, hit INS)");
  EXPECT_EQ(text::RTrim(Read(1, 12, 43)), "");
  HookCommand();
  EXPECT_EQ(text::Left(Row(25), 10), " DISPLAYS:");
}

TEST_F(ListCommandsTest, TiesGoToTheHigherIndex) {
  Put("TWIN1     !211400z3941.00N/10451.00W-");
  // Both rows have the same position, so distance alone cannot decide between them.
  const int second = Put("TWIN2     !211400z3941.00N/10451.00W-");
  G.view.CursorLat = 39.68f;
  G.view.CursorLon = 104.85f;
  EXPECT_EQ(NearestStation(), second);
}

}  // namespace
}  // namespace kelm
