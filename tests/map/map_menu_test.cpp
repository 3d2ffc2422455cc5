// The MAPS menu tree: what each branch switches and which action it hands back, the map-list
// change, the offsets and saved views, the map-list borders and their message, the overlay files,
// the call-sign overlay, the first-run hints, mile markers and grid locators.
#include "map/map_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/state.h"
#include "decode/decode_state.h"
#include "decode/station_table.h"
#include "harness/harness.h"
#include "map/map_fixture.h"
#include "map/map_menu.h"
#include "map/map_state.h"
#include "map/map_text.h"
#include "map/redraw.h"
#include "map/view_state.h"
#include "platform/keys.h"
#include "platform/screen.h"
#include "text/text.h"

namespace kelm {
namespace {

// Runs the MAPS menu by typed keys: each test sets the global state G directly, hands a key string
// to Menu, then checks the MapAction that came back, the changed fields of G and the text on the
// screen. Every test starts from the view and display mode set in SetUp and changes the view
// itself where range matters. Latitude is positive north and longitude positive west, so 39.74,
// 104.99 lies in North America.
class MapMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    st_.Start();
    testing::SetView(39.74f, 104.99f, 64);
    G.scr.DisplayMode = " MP";
  }
  // Types `keys` (one key each; "\r" ends a typed answer) and runs the menu.
  MapAction Menu(const std::string& keys) {
    st_.Type(keys);
    std::string key;
    // MapMenu writes the key it hands back into its argument. Menu keeps it in lastKey_ because
    // the zoom branches say which zoom they want through that key and not through the action.
    const MapAction action = MapMenu(key);
    lastKey_ = key;
    return action;
  }
  // Searches the whole screen, so a test that expects text to be absent clears the screen first;
  // otherwise an earlier drawing could still match.
  bool Shows(const std::string& text) const { return st_.Dump().find(text) != std::string::npos; }

  testing::Station st_;
  std::string lastKey_;
};

TEST_F(MapMenuTest, ZoomKeysAndTheFeatureSwitches) {
  EXPECT_EQ(Menu("D"), MapAction::Zoom);
  EXPECT_EQ(lastKey_, platform::ExtKey(platform::scan::PgDn));
  EXPECT_EQ(Menu("U"), MapAction::Zoom);
  EXPECT_EQ(lastKey_, platform::ExtKey(platform::scan::PgUp));
  EXPECT_EQ(Menu("H"), MapAction::Zoom);
  EXPECT_EQ(lastKey_, platform::ExtKey(platform::scan::Home));
  // An unknown letter must end the menu with Nothing and not wait for another key, since no more
  // keys are typed.
  EXPECT_EQ(Menu("Q"), MapAction::Nothing) << "not in the menu";

  using enum MapAction;
  struct Switch {
    const char* keys;
    bool* value;
    MapAction action;
  } switches[] = {
      {"FB", &G.set.BordersOn, Redraw}, {"FW", &G.set.WaterOn, Redraw},
      {"FR", &G.set.RoadsOn, Redraw},   {"F*", &G.view.BrightRailroads, Redraw},
      {"FD", &G.view.DimMap, Redraw},   {"FH", &G.set.HeadingsOn, Stations},
  };
  for (const Switch& s : switches) {
    // Each switch is compared with its own earlier value, so no default is assumed, and the second
    // press leaves it as it was found.
    const bool was = *s.value;
    EXPECT_EQ(Menu(s.keys), s.action) << s.keys;
    EXPECT_NE(*s.value, was) << s.keys;
    Menu(s.keys);
    EXPECT_EQ(*s.value, was) << s.keys << " twice";
  }
}

TEST_F(MapMenuTest, AllOffAndOnAndTheLabelAndCallSwitches) {
  // DimMap starts on so that the later check proves FA turned it off. FA is a toggle: with the map
  // lines shown it switches things off, and the next press switches them on.
  G.view.DimMap = true;
  EXPECT_EQ(Menu("FA"), MapAction::Redraw);
  EXPECT_FALSE(G.view.ShowMapLines);
  EXPECT_FALSE(G.set.WaterOn);
  EXPECT_FALSE(G.set.RoadsOn);
  EXPECT_TRUE(G.set.BordersOn) << "All off leaves the borders";
  // Labels and calls are put off by hand, so the second FA has to turn them on itself. A label
  // colour of 0 means off, and it comes back as 1.
  G.set.LabelColor = 0;
  G.view.ShowCalls = false;
  EXPECT_EQ(Menu("FA"), MapAction::Redraw);
  EXPECT_TRUE(G.view.ShowMapLines && G.set.WaterOn && G.set.RoadsOn && G.set.BordersOn && G.set.HeadingsOn);
  EXPECT_TRUE(G.view.ShowCalls);
  EXPECT_EQ(G.set.LabelColor, 1);
  EXPECT_FALSE(G.view.DimMap);

  EXPECT_EQ(Menu("FL0\r"), MapAction::Redraw) << "labels off need a redraw to leave the screen";
  EXPECT_EQ(G.set.LabelColor, 0);
  EXPECT_EQ(Menu("FL3\r"), MapAction::Labels) << "labels on: the label pass";
  EXPECT_EQ(G.set.LabelColor, 3);
  // An answer above the range is clamped, not refused: 9 is stored as 7 and still counts as labels
  // on, so the action stays Labels.
  EXPECT_EQ(Menu("FL9\r"), MapAction::Labels);
  EXPECT_EQ(G.set.LabelColor, 7) << "colours are 0 to 7";

  EXPECT_EQ(Menu("FCN"), MapAction::Redraw) << "calls off need a redraw";
  EXPECT_FALSE(G.view.ShowCalls);
  EXPECT_EQ(Menu("FCS"), MapAction::Stations);
  EXPECT_TRUE(G.view.ShowCalls);
  EXPECT_EQ(G.set.LabelFormat, 3);
}

TEST_F(MapMenuTest, LockTwiceReturnsToAutomaticChoice) {
  // The redraw comes first so that there is a current slot to lock. If CurrentSlot were -1, the
  // value for no lock, the locked and unlocked states could not be told apart.
  RedrawMap();
  Menu("L");
  EXPECT_EQ(G.map.LockedSlot, G.map.CurrentSlot);
  Menu("L");
  EXPECT_EQ(G.map.LockedSlot, -1);
}

TEST_F(MapMenuTest, ShowAndPlotsBranches) {
  EXPECT_EQ(Menu("SM"), MapAction::Borders);
  EXPECT_TRUE(G.map.BordersMode && G.map.OverlapsMode);
  EXPECT_EQ(Menu("SA"), MapAction::Alternate);
  EXPECT_EQ(G.view.NoClear, 99);
  EXPECT_TRUE(G.view.FilterBannerOn);
  // The menu leaves NoClear set, so the test zeroes it by hand before the next branch, and again
  // after PDH below.
  G.view.NoClear = 0;

  EXPECT_EQ(Menu("PB"), MapAction::Borders);
  EXPECT_TRUE(G.map.BordersMode);
  // SM above turned both modes on; PB shows borders alone, so OverlapsMode must be off by now. The
  // reference range becomes 32, half the view range of 64.
  EXPECT_FALSE(G.map.OverlapsMode);
  EXPECT_EQ(G.view.ReferenceRange, 32);

  // The grid answers run D, E, A so that each one changes the stored mode (2, 1, 0). Only D asks
  // for a redraw.
  EXPECT_EQ(Menu("PCD"), MapAction::Redraw);
  EXPECT_EQ(G.set.CapGridMode, 2);
  EXPECT_EQ(Menu("PCE"), MapAction::Nothing);
  EXPECT_EQ(G.set.CapGridMode, 1);
  EXPECT_EQ(Menu("PCA"), MapAction::Nothing);
  EXPECT_EQ(G.set.CapGridMode, 0);
  EXPECT_EQ(Menu("PCX"), MapAction::Nothing);
  EXPECT_EQ(G.set.CapGridMode, 0) << "an answer outside A, E, D changes nothing";

  EXPECT_EQ(Menu("PDH"), MapAction::Redraw);
  EXPECT_EQ(G.view.NoClear, 1);
  EXPECT_NE(G.map.PlotRequest, 0);
  G.view.NoClear = 0;
  EXPECT_EQ(Menu("PP"), MapAction::Redraw);

  platform::Screen().Clear();
  Menu("PR");
  EXPECT_EQ(st_.Read(23, 39, 2), "64") << "the outer ring's number, on the ring below the centre";
  platform::Screen().Clear();
  // The cursor is set to the view centre, the same point whose locator the GridLocator test below
  // works out.
  G.view.CursorLat = 39.74f;
  G.view.CursorLon = 104.99f;
  Menu("PF");
  EXPECT_EQ(st_.Read(4, 2, 6), "DM79mr") << "the cursor's grid locator";
}

TEST_F(MapMenuTest, ConfigChangesTheListTheOffsetsAndTheSavedViews) {
  // A known code is set first so the change shows. The answer is typed in lower case and stored in
  // upper case.
  G.set.MapListExt = "KEL";
  EXPECT_EQ(Menu("CCusa\r"), MapAction::ReloadList);
  EXPECT_EQ(G.set.MapListExt, "USA");
  EXPECT_EQ(Menu("CCABCD\r"), MapAction::ReloadList)
      << "four characters keep the old code, but the list is reloaded";
  EXPECT_EQ(G.set.MapListExt, "USA");
  EXPECT_EQ(Menu("CC\r"), MapAction::ReloadList);
  EXPECT_EQ(G.set.MapListExt, "USA");

  // The first answer is the Y offset and the second the X offset, each ended by its own Enter.
  EXPECT_EQ(Menu("CO100\r-50\r"), MapAction::Redraw);
  EXPECT_EQ(G.set.MapOffsetY, 100);
  EXPECT_EQ(G.set.MapOffsetX, -50);
  Menu("CO99999\r\r");
  EXPECT_EQ(G.set.MapOffsetY, 2000) << "offsets are kept within 2000 yards";
  EXPECT_EQ(G.set.MapOffsetX, -50) << "an empty answer keeps the value";

  // The digit is used directly as the index into the preset arrays, and the saved values are the
  // view centre and range from SetUp.
  EXPECT_EQ(Menu("CS5\r"), MapAction::ViewSaved);
  EXPECT_FLOAT_EQ(G.set.MapPresetLat[5], 39.74f);
  EXPECT_FLOAT_EQ(G.set.MapPresetLon[5], 104.99f);
  EXPECT_FLOAT_EQ(G.set.MapPresetRange[5], 64);
  Menu("CS4\r");
  EXPECT_EQ(G.set.MapPresetRange[4], 0) << "only 3, 5, 7 and 9";
}

TEST_F(MapMenuTest, BordersNameTheLargerMapsAtTheirBoxCorners) {
  testing::SetView(40, 100, 64);
  platform::Screen().Clear();
  G.map.BordersMode = true;
  // MapBrdrs writes the clamped reference range back to G.view, so each case below that depends on
  // it sets it again. With view range 64 the limits are 0.5 and 64: 0.3 becomes 0.5, and 128
  // becomes 64, which then hides the range 32 map.
  G.view.ReferenceRange = 0.3f;
  MapBrdrs(100, 40, 0.1f, "TINY.MAP", false);
  EXPECT_EQ(G.view.ReferenceRange, 0.5f) << "raised to 0.5";
  G.view.ReferenceRange = 128;
  MapBrdrs(100, 40, 32, "SMALL.MAP", false);
  EXPECT_EQ(G.view.ReferenceRange, 64) << "at most the view range";
  EXPECT_FALSE(Shows("SMALL.MAP")) << "not larger than the reference";
  // Range 50 > 32 and > 64 / 4: the box reaches 50 x 156.25 / 60 x 1.8 = 234 right and 74 down.
  G.view.ReferenceRange = 32;
  MapBrdrs(100, 40, 50, "BIG.MAP", false);
  EXPECT_EQ(st_.Read(22, 62, 7), "BIG.MAP") << st_.Dump();
  EXPECT_EQ(G.diag.LastOperation, "finished MapBrdrs");
  // Above a small reference, a map is named from a quarter of the view range (16) up.
  G.view.ReferenceRange = 2;
  // Two tests must both pass here: 20 is above the reference 2 and above 64 / 4 = 16. LOW.MAP's 15
  // also beats the reference but fails the second test.
  MapBrdrs(100, 40, 20, "MID.MAP", false);
  EXPECT_TRUE(Shows("MID.MAP")) << "20 > 64 / 4";
  MapBrdrs(100, 40, 15, "LOW.MAP", false);
  EXPECT_FALSE(Shows("LOW.MAP")) << "15 < 64 / 4";
  // The message below prints this value as its "about 32mi".
  G.view.ReferenceRange = 32;

  G.set.MapListExt = "KEL";
  ShowBordersMessage();
  EXPECT_EQ(text::RTrim(st_.Row(24)), " Showing BORDERS of all MAPS in MAPLIST.KEL file with ranges of about 32mi.");
  EXPECT_EQ(st_.Row(25).substr(0, 77),
            " Use SPACE BAR to cancel, ']' to see smaller maps and '[' to see larger maps.");
}

TEST_F(MapMenuTest, OverlayFilesShowOnceOrJoinTheTable) {
  st_.WriteFile("POS\\TEST.POS",
                "* two points and a line without a mark\r\n"
                "ALPHA!3945.00N/10500.00W- first point\r\n"
                "no mark on this line\r\n"
                "BRAVO!3900.00N/10400.00W# second point\r\n");
  // Rows are counted from the current top, since new stations go in after it. One-time must leave
  // the top alone, while Add must raise it by exactly two: the comment line and the line without a
  // mark make no rows.
  const int top = G.dec.StationTop;
  platform::Screen().Clear();
  // Other, the file name, One-time, then a key for the comment line's pause.
  Menu("OOtest\rO ");
  EXPECT_EQ(G.dec.StationTop, top);

  platform::Screen().Clear();
  st_.Type("OO\r");  // an empty answer keeps the last name
  st_.Key("A", 1);   // Add (after the redraw that follows the listing), then a key for the comment
  st_.Key(" ", 2);
  std::string key;
  MapMenu(key);
  EXPECT_EQ(G.dec.StationTop, top + 2);
  // Mid counts from 1. The call starts the row, a mark stands in column 11 and the 18-character
  // position starts in column 19. FindStation wants the call padded to nine characters.
  EXPECT_EQ(G.dec.StationLine[size_t(top + 1)].Mid(1, 11), "ALPHA     *");
  EXPECT_EQ(G.dec.StationLine[size_t(top + 2)].Mid(19, 18), "3900.00N/10400.00W");
  EXPECT_EQ(FindStation("BRAVO    "), top + 2) << "the call index knows the added rows";
  EXPECT_TRUE(Shows("ALPHA")) << st_.Dump();
  EXPECT_FALSE(Shows("TEST.POS")) << "the listing made way for the map";
  EXPECT_EQ(G.map.LastOverlayName, "test") << "the last name is kept for the next time";
}

TEST_F(MapMenuTest, AMissingOverlayIsAFileErrorAndDrawsNothing) {
  platform::Screen().Clear();
  Menu("ONA ");
  EXPECT_EQ(G.diag.LastErrorCode, 0) << "the shipped weather offices file is there";
  st_.RemoveFile("POS\\NWSPOSNS.POS");
  const int top = G.dec.StationTop;
  // No answer or pause key follows ON this time, because the missing file ends the branch before
  // the question is asked.
  Menu("ON");
  EXPECT_EQ(G.diag.LastErrorCode, 53);
  EXPECT_EQ(G.dec.StationTop, top);
  EXPECT_EQ(top, 6) << "the shipped file added its six offices";
}

// The shipped ZIP-code overlay: one-time, its points stand on the map under their codes at a
// close range and without them past the file's name range; added, every point joins the table.
TEST_F(MapMenuTest, TheShippedZipOverlay) {
  const int top = G.dec.StationTop;
  testing::SetView(39.75f, 105.0f, 8);
  platform::Screen().Clear();
  Menu("OZO ");
  EXPECT_EQ(G.dec.StationTop, top);
  EXPECT_TRUE(Shows("80202")) << st_.Dump();
  // Drawn one by one from the same scratch row, the points' names still keep apart.
  const std::vector<MapText> runs = MapTextRuns();
  // Guards the pair check below, which would pass without testing anything if no names had been
  // drawn.
  EXPECT_GT(runs.size(), 40u);
  for (const MapText& a : runs) {
    for (const MapText& b : runs) {
      // Runs of one group belong together and may touch; only different groups on the same row are
      // compared.
      if (&a == &b || a.row != b.row || a.group == b.group) continue;
      // The strict comparison demands at least one blank column between names. A five-character
      // name at column 10 fills 10 to 14, so the next may start at 16 but not at 15.
      EXPECT_TRUE(b.col + int(b.text.size()) < a.col || b.col > a.col + int(a.text.size()))
          << "'" << a.text << "' and '" << b.text << "' touch on row " << a.row << "\n" << st_.Dump();
    }
  }
  testing::SetView(39.75f, 105.0f, 256);
  platform::Screen().Clear();
  Menu("OZO ");
  EXPECT_FALSE(Shows("80202")) << "no names past range 128";
  Menu("OZA ");
  // The range limit affects only the drawn names: at range 256 all 110 points are still added.
  EXPECT_EQ(G.dec.StationTop, top + 110);
  const int i = FindStation("80202    ");
  // FindStation returns -1 for an unknown call, which would turn into a huge index in the size_t
  // cast below, so the test must stop here.
  ASSERT_GT(i, top);
  EXPECT_EQ(G.dec.StationLine[size_t(i)].Mid(19, 19), "3945.09N/10459.86W]");
}

// Added to a table that fills up on the way, the overlay's points take the rows up to the last
// station row and no further: the scratch row after it is never a station.
TEST_F(MapMenuTest, AnOverlayAddedToANearlyFullTableStopsAtItsLastRow) {
  // Fills the table until 20 rows are free, fewer than the 110 points to come. The start value is
  // taken once, so AddStation raising StationTop does not disturb the count.
  for (int n = G.dec.StationTop + 1; n <= MaxStationTop - 20; ++n)
    AddStation(text::Pad("T" + std::to_string(n), 9));
  ASSERT_EQ(G.dec.StationTop, MaxStationTop - 20);
  Menu("OZA ");  // 110 points
  EXPECT_EQ(G.dec.StationTop, MaxStationTop);
  EXPECT_GT(FindStation(text::Pad("T" + std::to_string(MaxStationTop - 20), 9)), 0)
      << "the stations held stay";
  // Only the first 20 points fit; 80202 comes later in the file, so it must be neither stored nor
  // indexed.
  EXPECT_EQ(FindStation("80202    "), -1) << "a point past the last row";
}

TEST_F(MapMenuTest, CallSignOverlayAndFirstRunHints) {
  // AFTER has the same position as W0, so only the END line can keep it off the screen; FARAWAY
  // fails by position alone.
  st_.WriteFile("SYSTEM\\DXCALLS.DAT", "W0,39.74,104.99\r\nFARAWAY,10,10\r\nEND,0,0\r\nAFTER,39.74,104.99\r\n");
  platform::Screen().Clear();
  Menu("SC");
  EXPECT_TRUE(Shows("W0"));
  EXPECT_FALSE(Shows("FARAWAY")) << "off the map";
  EXPECT_FALSE(Shows("AFTER")) << "END ends the file";
  EXPECT_EQ(G.diag.LastOperation, "In DXall");

  platform::Screen().Clear();
  G.map.MapListIsDefault = true;
  G.set.MapListExt = "KEL";
  ShowFirstRunHints();
  EXPECT_EQ(st_.Read(3, 52, 28), "Move cursor to your QTH with");
  EXPECT_EQ(st_.Read(5, 52, 28), "(ctrl)PgDn. Then press I M P");
  EXPECT_EQ(st_.Read(19, 65, 15), "Use F1 for HELP");
  EXPECT_EQ(st_.Read(20, 3, 17), "Using MAPLIST.KEL");
  EXPECT_EQ(st_.Read(21, 3, 17), "use MCC to change");
}

TEST(MapMenuMath, MileMarkersAndGridLocators) {
  // The coordinate is interpolated linearly between the two ends: 150 is halfway from 100 to 200,
  // so it gives 39 + 0.5 x 1 = 39.5.
  EXPECT_FLOAT_EQ(MileCoordinate(150, 100, 200, 39, 40), 39.5f);
  EXPECT_FLOAT_EQ(MileCoordinate(200, 100, 200, 39, 40), 40);
  EXPECT_FLOAT_EQ(MileCoordinate(0, 0, 299, 36.99f, 41), 36.99f);
  // Worked through: 180 - 104.99 = 75.01 gives field D (3 x 20), square 7 (x 2) and 1.01 degrees
  // left, twelve steps of 5 minutes, so m. Latitude 39.74 + 90 = 129.74 gives M, 9 and 0.74 x 24 =
  // 17.8, so r.
  EXPECT_EQ(GridLocator(39.74f, 104.99f), "DM79mr");
  EXPECT_EQ(GridLocator(51.5f, 0.13f), "IO91wm");
  // A negative longitude is east: 180 + 151.21 = 331.21, which gives Q, 5 and o.
  EXPECT_EQ(GridLocator(-33.87f, -151.21f), "QF56od");
  // A latitude beyond the pole has no locator, so the result is an empty string.
  EXPECT_EQ(GridLocator(95, 0), "");
}

}  // namespace
}  // namespace kelm
