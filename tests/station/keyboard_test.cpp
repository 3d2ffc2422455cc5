// The key dispatcher: lower case acts as upper case, keys without an entry do nothing, doze and
// its way back, a queued key, the saved map views against the cursor digits, F7 on a 25-row
// screen, the list cursor's paging, G on a tracked station, and the steps after every key.
#include <gtest/gtest.h>

#include <algorithm>

#include "decode/decode_state.h"
#include "map/map_files.h"
#include "map/map_state.h"
#include "map/view_state.h"
#include "station/keyboard.h"
#include "map/view.h"
#include "pages/lists.h"
#include "pages/page_state.h"
#include "pages/pages_fixture.h"
#include "platform/keys.h"

namespace kelm {
namespace {

using testing::PagesTest;
namespace scan = platform::scan;

class KeyboardTest : public PagesTest {};

TEST_F(KeyboardTest, LowerCaseKeysActAsUpperCase) {
  PutStations(3);
  struct Case {
    const char* key;
    const char* mode;
  } cases[] = {{"p", "POS"}, {"h", "POH"}, {"l", "LSL"}, {"a", "ALL"}, {"P", "POS"}, {"L", "LSL"}};
  for (const Case& c : cases) {
    Keys(" ");
    Keys(c.key);
    EXPECT_EQ(G.scr.DisplayMode, c.mode) << c.key;
  }
}

TEST_F(KeyboardTest, KeysWithoutAnEntryChangeNothing) {
  Keys("p");
  const std::string before = st_.Dump();
  for (const char* key : {"!", "~", "#"}) {
    Keys(key);
    EXPECT_EQ(st_.Dump(), before) << key;
    EXPECT_EQ(G.scr.DisplayMode, "POS");
  }
  Key(platform::ExtKey(scan::F11));
  EXPECT_EQ(st_.Dump(), before);
}

TEST_F(KeyboardTest, F10DozesAndWhileDozingShowsTheStatusListOrTheSpaceBarTheMap) {
  Key(platform::ExtKey(scan::F10));
  EXPECT_TRUE(G.scr.ScreenDozing);
  EXPECT_EQ(G.scr.DisplayMode, "DOZ");
  EXPECT_EQ(Read(2, 1, 20), " SCREEN is DOZing...");
  Key(platform::ExtKey(scan::F10));
  EXPECT_FALSE(G.scr.ScreenDozing);
  EXPECT_EQ(G.scr.DisplayMode, "LSL");

  Key(platform::ExtKey(scan::F10));
  ASSERT_TRUE(G.scr.ScreenDozing);
  Keys(" ");
  EXPECT_FALSE(G.scr.ScreenDozing);
  EXPECT_EQ(G.scr.DisplayMode, " MP");
  EXPECT_EQ(Read(25, 1, 10), " DISPLAYS:");
}

TEST_F(KeyboardTest, AQueuedKeyIsActedOnWhileTheKeyboardIsIdle) {
  G.keys.PendingKey = "H";
  st_.Pass();
  EXPECT_EQ(G.scr.DisplayMode, "POH");
  EXPECT_TRUE(G.keys.PendingKey.empty());
}

TEST_F(KeyboardTest, DigitsJumpToASavedViewOnlyWhenItHasALatitude) {
  G.set.MapPresetLat[3] = 45;
  G.set.MapPresetLon[3] = 93;
  G.set.MapPresetRange[3] = 16;
  Keys(" ");
  Keys("3");
  EXPECT_EQ(G.set.CenterLat, 45);
  EXPECT_EQ(G.set.CenterLon, 93);
  EXPECT_EQ(G.set.ViewRange, 16);
  EXPECT_EQ(G.view.ReferenceRange, 16);

  const float lat = G.view.CursorLat, lon = G.view.CursorLon;
  Keys("5");  // no saved view 5: nothing
  EXPECT_EQ(G.set.CenterLat, 45);
  EXPECT_EQ(G.view.CursorLat, lat);
  Keys("8");  // no saved view 8: the cursor moves north
  EXPECT_GT(G.view.CursorLat, lat);
  Keys("6");  // and east
  EXPECT_LT(G.view.CursorLon, lon);
  EXPECT_EQ(G.set.CenterLat, 45);
}

// Saved view 1 is the map list's default view, set whenever the list is loaded.
TEST_F(KeyboardTest, KeyOneJumpsToTheMapListDefaultView) {
  G.set.MapPresetLat[1] = 0;
  LoadMapList();
  ASSERT_NE(G.map.MapListDefaultLat, 0);
  Keys(" ");
  G.set.CenterLat = G.map.MapListDefaultLat + 3;
  G.set.ViewRange = 2048;
  Keys("1");
  EXPECT_EQ(G.set.CenterLat, G.map.MapListDefaultLat);
  EXPECT_EQ(G.set.CenterLon, G.map.MapListDefaultLon);
  EXPECT_EQ(G.set.ViewRange, G.map.MapListDefaultRange);
}

TEST_F(KeyboardTest, F7OnA25RowScreenChangesNothing) {
  const float cell = G.scr.CellHeight;
  Key(platform::ExtKey(scan::F7));
  EXPECT_EQ(G.scr.ScreenRows, 25);
  EXPECT_EQ(G.scr.CellHeight, cell);
}

TEST_F(KeyboardTest, AKeyTypedWhileAKeyIsQueuedIsActedOnAfterIt) {
  PutStations(2);
  G.keys.PendingKey = "L";
  st_.vb().TypeKeys("p");
  st_.Pass();
  EXPECT_EQ(G.scr.DisplayMode, "LSL") << "the queued key first";
  st_.Pass();
  EXPECT_EQ(G.scr.DisplayMode, "POS") << "then the typed one, not lost";
}

// F7 switches between the 25-row layout and the larger one the terminal has room for (or the
// configured 43). The screen takes every row of a taller terminal either way; the layout sets the
// map's scale: the larger layout's cells split the 200 virtual units of the 25-row screen.
TEST_F(KeyboardTest, F7OffersTheLargerLayoutTheTerminalHasRoomFor) {
  struct Case {
    int terminalRows, screenLines, larger;
  } cases[] = {
      {24, 25, 25},  // no room: nothing changes
      {25, 43, 43},  // configured: offered whatever the terminal
      {43, 25, 43},
      {49, 25, 43},
      {60, 25, 50},
      {60, 43, 43},  // the configured layout wins
  };
  for (const Case& c : cases) {
    st_.vb().terminalRows = c.terminalRows;
    st_.Pass();  // the loop follows the terminal's size
    G.set.ScreenLines = c.screenLines;
    const int rows = std::max(25, c.terminalRows);
    EXPECT_EQ(G.scr.ScreenRows, rows) << c.terminalRows << ": the terminal used whole";
    EXPECT_EQ(G.scr.CellHeight, 8) << c.terminalRows << ": the 25-row scale";
    Key(platform::ExtKey(scan::F7));
    EXPECT_EQ(G.scr.LayoutRows, c.larger) << c.terminalRows << "/" << c.screenLines;
    EXPECT_EQ(G.scr.ScreenRows, std::max(rows, c.larger)) << c.terminalRows << "/" << c.screenLines;
    EXPECT_EQ(platform::Screen().VisibleRows(), G.scr.ScreenRows);
    EXPECT_NEAR(G.scr.CellHeight * float(c.larger), 200, 4) << "the layout's cells fill the virtual screen";
    Key(platform::ExtKey(scan::F7));
    EXPECT_EQ(G.scr.LayoutRows, 25) << c.terminalRows << "/" << c.screenLines;
    EXPECT_EQ(G.scr.ScreenRows, rows);
  }
}

TEST_F(KeyboardTest, TheFiftyRowLayoutDrawsItsRegionsAndPages) {
  PutStations(60);
  st_.vb().terminalRows = 50;
  Key(platform::ExtKey(scan::F7));
  ASSERT_EQ(G.scr.ScreenRows, 50);
  st_.RunFor(2);
  EXPECT_EQ(Read(50, 1, 10), " DISPLAYS:") << "the prompt line is the bottom row";
  Keys("p");
  EXPECT_EQ(G.scr.ListPageLength, 41);
  EXPECT_EQ(Read(6, 1, 4), "N0MY");
  for (int n = 0; n < 45; ++n) Key(platform::ExtKey(scan::Down));
  EXPECT_GT(G.pages.PosListTop, 0) << "the cursor paged the list";
  EXPECT_EQ(platform::Screen().HighlightRow(), ListCursorRow());
}

TEST_F(KeyboardTest, ListCursorPagesTheListWhenItLeavesThePage) {
  PutStations(40);
  Keys("p");
  EXPECT_EQ(ListCursorRow(), 6);
  for (int n = 0; n < 16; ++n) Key(platform::ExtKey(scan::Down));
  EXPECT_EQ(ListCursorRow(), 22);
  EXPECT_EQ(G.pages.PosListTop, 0);
  for (int n = 0; n < 2; ++n) Key(platform::ExtKey(scan::Down));  // below row 22: the next page
  EXPECT_EQ(G.pages.PosListTop, 16);
  EXPECT_EQ(ListCursorRow(), 6) << "a page drawn starts on its first line";
  Key(platform::ExtKey(scan::Up));  // above the first line: the page before
  EXPECT_EQ(G.pages.PosListTop, 0);
  Key(platform::ExtKey(scan::Right));  // sideways keys leave the list alone
  EXPECT_EQ(ListCursorRow(), 6);
}

TEST_F(KeyboardTest, HomeOnAListLineShowsThatStationHookedOnTheMap) {
  PutStations(5);
  Keys("p");
  Key(platform::ExtKey(scan::Down));
  Key(platform::ExtKey(scan::Down));
  Key(platform::ExtKey(scan::Home));
  EXPECT_EQ(G.scr.DisplayMode, " MP");
  EXPECT_EQ(G.dec.HookedIndex, 2);
  EXPECT_LE(G.set.ViewRange, 32);
  EXPECT_NEAR(G.set.CenterLat, 39.0333, 0.001);
}

TEST_F(KeyboardTest, GShowsTheLastTrackedStation) {
  PutStations(4);
  G.dec.StationLine[1].Set(ColMark, 'T');
  G.dec.StationLine[3].Set(ColMark, 'T');
  Keys("p");
  Keys("g");
  EXPECT_EQ(G.scr.DisplayMode, " MP") << "off the map, G shows the map";
  EXPECT_EQ(G.dec.HookedIndex, 3);
  EXPECT_NEAR(G.set.CenterLat, 39.05, 0.001);
  EXPECT_EQ(Read(22, 1, 14), " Hooked ST003 ");
}

TEST_F(KeyboardTest, LeavingTheMapReleasesTheHookAndTheBanner) {
  PutStations(2);
  G.dec.HookedIndex = 1;
  G.view.FilterBannerOn = true;
  Keys("l");
  EXPECT_EQ(G.dec.HookedIndex, -1);
  EXPECT_FALSE(G.view.FilterBannerOn);
  EXPECT_TRUE(G.keys.LastCommandKey.empty());
}

TEST_F(KeyboardTest, StepKeysHookTheNextAndPreviousStationWrapping) {
  Put("ONE       !211400z3940.00N/10450.00W-");
  Put("TWO       !211400z3940.10N/10450.10W-");
  Keys(" ");
  Keys("+");
  EXPECT_EQ(G.dec.HookedIndex, 0);
  Keys(">");
  EXPECT_EQ(G.dec.HookedIndex, 1);
  Keys(".");
  Keys(".");
  EXPECT_EQ(G.dec.HookedIndex, 0) << "past the last station the first one follows";
  Keys(",");
  EXPECT_EQ(G.dec.HookedIndex, 2);
}

// A terminal that changes its size gets the page on it drawn again at once at the new size: the
// map over every row and column, a list with as many lines as the rows allow; smaller again, the
// screen follows back.
TEST_F(KeyboardTest, ResizingTheTerminalDrawsThePageAgainAtTheNewSize) {
  PutStations(40);
  Put("EAST      !211400z3940.00N/10220.00W-");  // 2.5 degrees east of the centre: beyond column 80
  G.set.CenterLat = 39.6667f;
  G.set.CenterLon = 104.8333f;
  G.set.ViewRange = 64;
  Keys(" ");
  auto shown = [&](const std::string& what) { return st_.Dump().find(what) != std::string::npos; };
  EXPECT_FALSE(shown("EAST"));
  st_.vb().terminalCols = 160;
  st_.vb().terminalRows = 40;
  st_.Pass();
  EXPECT_EQ(platform::Screen().VisibleCols(), 160);
  EXPECT_EQ(platform::Screen().VisibleRows(), 40);
  EXPECT_EQ(G.scr.DisplayMode, " MP");
  EXPECT_TRUE(shown("EAST")) << "the map uses the columns it has now\n" << st_.Dump();
  EXPECT_EQ(Read(40, 1, 10), " DISPLAYS:") << "the prompt line is the bottom row";

  Keys("p");
  EXPECT_EQ(G.scr.ListPageLength, 31);
  st_.vb().terminalCols = 80;
  st_.vb().terminalRows = 25;
  st_.Pass();
  EXPECT_EQ(G.scr.DisplayMode, "POS") << "the same page";
  EXPECT_EQ(G.scr.ListPageLength, 16);
  EXPECT_EQ(platform::Screen().VisibleCols(), 80);
  EXPECT_EQ(Read(25, 1, 10), " DISPLAYS:");
  EXPECT_EQ(Read(2, 3, 11), " POSITIONS ");
}

// A click on the map points at the middle of its cell at the layout's scale: on the 50-row layout
// a row is 4 virtual units, not 8.
TEST_F(KeyboardTest, AClickOnTheMapPointsAtItsCellOnTheLayoutsScale) {
  st_.vb().terminalRows = 50;
  st_.Pass();
  Key(platform::ExtKey(scan::F7));
  ASSERT_EQ(G.scr.LayoutRows, 50);
  Keys(" ");
  platform::MouseState m;
  m.col = 10;
  m.row = 30;
  MapMouseKey(m);  // the first reading only notes the pointer
  m.row = 31;
  MapMouseKey(m);
  float lat = 0, lon = 0;
  ScreenToGeo(10 * 8, 31 * 4, lat, lon);
  EXPECT_NEAR(G.view.CursorLat, lat, 1e-4);
  EXPECT_NEAR(G.view.CursorLon, lon, 1e-4);
  EXPECT_EQ(G.view.CursorRow, 31);
  EXPECT_EQ(G.view.CursorCol, 10);
}

TEST_F(KeyboardTest, ALockedKeyboardRefusesTheInputMenu) {
  G.set.LockOn = true;
  Keys("i");
  EXPECT_EQ(Read(25, 1, 10), " DISPLAYS:") << "no menu was shown";
}

}  // namespace
}  // namespace kelm
