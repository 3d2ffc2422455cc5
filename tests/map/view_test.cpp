// The map view: the projection and its far-off sentinels, text cells, the perspective tilt, the
// range limits, the zoom keys and the paging hand-off, the region hint, the map status line, the
// map cursor and the mouse zoom bar.
#include "map/view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "core/state.h"
#include "map/map_fixture.h"
#include "map/view_state.h"
#include "pages/list_paging.h"
#include "platform/keys.h"
#include "platform/screen.h"
#include "platform/virtual_backend.h"
#include "station/keyboard.h"

using namespace kelm;

namespace {

using kelm::testing::SetView;

// Fixture for tests that share the global G and the one text screen. SetUp resets both before each
// test, so a test states just the settings it depends on.
class ViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetStation();
    platform::Screen().Clear();
    auto backend = std::make_unique<platform::VirtualBackend>();
    // The raw pointer is taken before ownership moves to InstallPlatform, because the unique_ptr
    // is empty afterwards. It is what lets a test advance the virtual clock, and it must not be
    // used once TearDown has swapped the backend out.
    vb_ = backend.get();
    previous_ = platform::InstallPlatform(std::move(backend));
    // Start in the map mode, leading space included. The paging and mouse tests switch to list
    // modes themselves, since the same key or click then gives another result.
    G.scr.DisplayMode = " MP";
  }
  void TearDown() override { platform::InstallPlatform(std::move(previous_)); }

  static std::string Row(int r) { return platform::Screen().Row(r); }
  static std::string Read(int r, int c, int n) { return platform::Screen().Read(r, c, n); }

  platform::VirtualBackend* vb_ = nullptr;
  std::unique_ptr<platform::Backend> previous_;
};

const std::string PgUp = platform::ExtKey(platform::scan::PgUp);
const std::string PgDn = platform::ExtKey(platform::scan::PgDn);
const std::string Home = platform::ExtKey(platform::scan::Home);
const std::string CtrlPgUp = platform::ExtKey(platform::scan::CtrlPgUp);
const std::string CtrlPgDn = platform::ExtKey(platform::scan::CtrlPgDn);

TEST_F(ViewTest, ProjectionPlacesTheCentreMidScreenAndFarPointsAtTheSentinels) {
  // Arguments are latitude, longitude and range. Longitude counts west as positive, so a point
  // east of the centre has a smaller number, and its x is larger.
  SetView(40, 100, 64);
  EXPECT_FLOAT_EQ(Xval(100), 320);
  EXPECT_FLOAT_EQ(Yval(40), 100);
  // The far-off limit is measured in degrees against the range: 3 x 64 = 192 degrees away gives
  // the sentinel, while 2 x 64 = 128 is still projected. The sign of the sentinel keeps the
  // direction, negative for west and north.
  EXPECT_EQ(Xval(100 + 3 * 64), -20000) << "three ranges west";
  EXPECT_EQ(Xval(100 - 3 * 64), 20000) << "three ranges east";
  EXPECT_EQ(Yval(40 - 3 * 64), 20000) << "three ranges south";
  EXPECT_EQ(Yval(40 + 3 * 64), -20000) << "three ranges north";
  EXPECT_GT(Xval(99), 320) << "east is right";
  EXPECT_LT(Yval(41), 100) << "north is up";
  EXPECT_NE(std::fabs(Xval(100 - 2 * 64)), 20000) << "exactly two ranges is still computed";

  float lat = 0, lon = 0;
  // A round trip through both directions of the projection. The point is off centre on both axes,
  // so a wrong scale or sign on either one would show.
  ScreenToGeo(Xval(98.5f), Yval(41.25f), lat, lon);
  EXPECT_NEAR(lat, 41.25f, 1e-4);
  EXPECT_NEAR(lon, 98.5f, 1e-4);

  SetView(0, 0, 64);  // 100 - 0.1 x 156.25 x 4/7
  EXPECT_NEAR(Yval(0.1f), 91.07f, 0.01f);
  int row = 0, col = 0;
  // 91.07 / 8 = 11.38, which rounds to row 11, and 320 / 8 = 40 gives the centre column.
  ASSERT_TRUE(CellOf(320, Yval(0.1f), row, col));
  EXPECT_EQ(row, 11);
}

// A cell is the coordinate divided by 8 and rounded, with exact halves going to the even
// neighbour. Columns count from 1 to 80, so a result of 0 or 82 is off the screen, as are the
// sentinel and NaN.
TEST_F(ViewTest, CellsRoundHalfToEvenAndOnlyScreenCellsAreVisible) {
  struct Case {
    float x, y;
    bool visible;
    int row, col;
  } cases[] = {
      {4, 100, false, 0, 0},   // column 0.5 rounds to 0
      {12, 100, true, 12, 2},  // column 1.5 rounds to 2, row 12.5 to 12
      {20, 92, true, 12, 2},   // 2.5 -> 2, 11.5 -> 12
      {644, 8, true, 1, 80},   // 80.5 -> 80
      {652, 8, false, 0, 0},   // 81.5 -> 82
      {8, 4, false, 0, 0},     // row 0.5 -> 0
      {8, 204, false, 0, 0},   // row 25.5 -> 26
      {8, 196, true, 24, 1},   // 24.5 -> 24
      {-20000, 100, false, 0, 0}, {NAN, 100, false, 0, 0},
  };
  for (const Case& c : cases) {
    int row = 0, col = 0;
    EXPECT_EQ(CellOf(c.x, c.y, row, col), c.visible) << c.x << "," << c.y;
    // Row and column are compared for visible points alone; the zeros in the other table rows are
    // fillers, not expected results.
    if (c.visible) {
      EXPECT_EQ(row, c.row) << c.x << "," << c.y;
      EXPECT_EQ(col, c.col) << c.x << "," << c.y;
    }
  }
}

TEST_F(ViewTest, PerspectiveKeepsTheBottomEdgeAndSqueezesTheTop) {
  for (float x : {0.0f, 100.0f, 320.0f, 640.0f}) {
    float px = x, py = 200;
    Perspective(px, py);
    EXPECT_FLOAT_EQ(px, x);
    EXPECT_FLOAT_EQ(py, 200);
  }
  // The top left corner moves to (160, 150): its distance from the middle column halves from 320
  // to 160, and the top edge drops to halfway between 100 and 200. The right corner mirrors it,
  // 640 becoming 480.
  float x = 0, y = 0;
  Perspective(x, y);
  EXPECT_FLOAT_EQ(x, 160);
  EXPECT_FLOAT_EQ(y, 150);
  x = 640, y = 0;
  Perspective(x, y);
  EXPECT_FLOAT_EQ(x, 480);
  // Perspective rewrites both arguments in place, so each call needs an x of its own.
  float far = 500, nearer = 360, fx = 320, nx = 320;
  Perspective(fx, far);
  Perspective(nx, nearer);
  EXPECT_FLOAT_EQ(far, nearer) << "y is limited to 360 first";
  x = 320, y = -20000;
  Perspective(x, y);
  EXPECT_TRUE(std::isfinite(y) && y > 100 && y < 101) << "a far-north point tends to the far edge";
}

// The lower limit depends on the detail of the last map line: 1/8 at 600 units per degree, 1/32 at
// 2400. Zero and negative ranges rise to the limit that applies, but NaN ends at 1/32 even at 600.
// The limits are powers of two, so exact comparison is sound.
TEST_F(ViewTest, ClampRangeKeepsTheZoomWithinItsLimits) {
  struct Case {
    float range, unitsPerDegree, expected;
  } cases[] = {
      {16384, 600, 8192},          {8192, 600, 8192},     {0.0625f, 600, 0.125f}, {0.0625f, 2400, 0.0625f},
      {0.015625f, 2400, 0.03125f}, {0.125f, 600, 0.125f}, {0, 600, 0.125f},       {0, 2750, 0.03125f},
      {-4, 600, 0.125f},           {NAN, 600, 0.03125f},
  };
  for (const Case& c : cases) {
    G.set.ViewRange = c.range;
    G.view.LastLineUnitsPerDegree = c.unitsPerDegree;
    ClampRange();
    EXPECT_EQ(G.set.ViewRange, c.expected) << c.range << " on " << c.unitsPerDegree;
  }
}

TEST_F(ViewTest, ZoomKeysMultiplyBothRangesAndStopAtTheLimits) {
  // The key written as a literal needs its explicit length of 2, because its leading NUL would
  // otherwise end the string and leave it empty.
  struct Case {
    std::string key;
    float factor;
  } cases[] = {
      {PgUp, 2},
      {PgDn, 0.5f},
      {CtrlPgUp, 8},
      {CtrlPgDn, 0.125f},
      {Home, 1},
      {std::string("\0v", 2), 0.125f},  // the second byte is upper-cased: code 118 and "V" alike
  };
  for (const Case& c : cases) {
    SetView(40, 100, 64);
    // The reference range starts at half the view range and must be scaled by the same factor, so
    // the ratio between them survives a zoom. Home is accepted with factor 1, which changes
    // neither.
    G.view.ReferenceRange = 32;
    ASSERT_TRUE(Zoom(c.key)) << platform::ScanOf(c.key);
    EXPECT_EQ(G.set.ViewRange, 64 * c.factor);
    EXPECT_EQ(G.view.ReferenceRange, 32 * c.factor);
  }
  for (const std::string& other : {platform::ExtKey(platform::scan::F1), std::string("I"), std::string("Q"),
                                   platform::ExtKey(platform::scan::Up), std::string()}) {
    SetView(40, 100, 64);
    EXPECT_FALSE(Zoom(other));
    EXPECT_EQ(G.set.ViewRange, 64);
  }

  // Below 1/8 only on a detailed map, never below 1/32, never above 8192.
  auto zoomAndClamp = [](const std::string& key) {
    // Zoom multiplies without regard to the limits, so ClampRange has to follow it. Successive
    // calls carry on from the range the last one left: at 2400 units, 0.125 goes to 0.0625, then
    // 0.03125, and the next halving to 0.015625 is lifted back to 0.03125.
    Zoom(key);
    ClampRange();
    return G.set.ViewRange;
  };
  SetView(40, 100, 0.125f);
  G.view.LastLineUnitsPerDegree = 600;
  EXPECT_EQ(zoomAndClamp(PgDn), 0.125f);
  G.view.LastLineUnitsPerDegree = 2400;
  EXPECT_EQ(zoomAndClamp(PgDn), 0.0625f);
  EXPECT_EQ(zoomAndClamp(PgDn), 0.03125f);
  EXPECT_EQ(zoomAndClamp(PgDn), 0.03125f);
  SetView(40, 100, 8192);
  EXPECT_EQ(zoomAndClamp(PgUp), 8192);
  EXPECT_EQ(zoomAndClamp(CtrlPgUp), 8192);
}

TEST_F(ViewTest, RegionHintFromTheCursorOnARegionList) {
  struct Case {
    float lat, lon;
    const char* region;
  } cases[] = {
      {39, 77.5f, "EAS"}, {39, 85, "MID"},    {45, 106, "NW"},  {40, 115, "WES"}, {40, 100, "CEN"},
      {35, 90, "SE"},     {42.5f, 72, "NEA"}, {41, 105, "CEN"},  // 105 > 104 but 41 is not north of 42
  };
  for (const Case& c : cases) EXPECT_EQ(RegionHint(c.lat, c.lon), c.region) << c.lat << "," << c.lon;

  // The cursor sits on the first point of the table above, which belongs to EAS, while the list in
  // use is USA; halving 64 to 32 then brings up the suggestion.
  SetView(39, 77.5f, 64);
  G.view.CursorLat = 39;
  G.view.CursorLon = 77.5f;
  G.set.MapListExt = "USA";
  Zoom(PgDn);
  EXPECT_EQ(G.view.ZoomMessage, "Below 32mi, Consider M-C-C to .EAS");
  G.set.MapListExt = "EAS";
  // The message from the previous zoom is still set here, so this also checks that Zoom clears an
  // outdated hint.
  Zoom(PgDn);
  EXPECT_EQ(G.view.ZoomMessage, "") << "the list in use is that region's";
  G.set.MapListExt = "KEL";
  Zoom(PgDn);
  EXPECT_EQ(G.view.ZoomMessage, "") << "not a region list";
}

TEST_F(ViewTest, PagingStepPagesTheListsAndLeavesMapKeysToZoom) {
  struct Case {
    const char* mode;
    std::string key;
    bool taken;
    const char* pageKey;
  } cases[] = {
      {"POS", PgDn, true, "P"}, {"POS", PgUp, true, "P"},      {"POH", PgDn, true, "H"},
      {"POD", PgUp, true, "D"}, {"LSL", PgDn, true, "L"},      {"ALL", PgDn, true, "A"},
      {"POS", Home, true, "C"}, {"POS", CtrlPgUp, false, "x"}, {"LSL", CtrlPgDn, false, "x"},
  };
  for (const Case& c : cases) {
    SetView(40, 100, 64);
    G.scr.DisplayMode = c.mode;
    // The marker "x" shows whether the step replaced the command key. A key it takes on a list
    // leaves that list's own letter there, the same one for PgUp and PgDn; the Ctrl keys are
    // refused and leave the marker alone.
    G.keys.LastCommandKey = "x";
    EXPECT_EQ(ZoomAndPagingStep(c.key), c.taken) << c.mode;
    EXPECT_EQ(G.keys.LastCommandKey, c.pageKey) << c.mode;
    EXPECT_EQ(G.set.ViewRange, 64) << c.mode << ": a list key does not zoom";
  }
  // POS-J begins like the list mode POS but zooms like the map, so the mode must not be matched by
  // its first three letters.
  for (const char* mode : {" MP", "POS-J", "READ"}) {
    SetView(40, 100, 64);
    G.scr.DisplayMode = mode;
    G.keys.LastCommandKey = PgDn;
    EXPECT_TRUE(ZoomAndPagingStep(PgDn)) << mode;
    EXPECT_EQ(G.set.ViewRange, 32) << mode;
    EXPECT_EQ(G.keys.LastCommandKey, PgDn) << mode << ": the map is shown again";
  }
  EXPECT_FALSE(ZoomAndPagingStep(platform::ExtKey(platform::scan::Up)));
}

TEST_F(ViewTest, StatusLineShowsRangeFeaturesAndTrackMemory) {
  struct Case {
    float range;
    bool metric;
    const char* text;
  } cases[] = {
      {64, false, " <--- 64 Statute Mi ---> "},         {8192, false, " <--- 8192 Statute Mi ---> "},
      {0.03125f, false, " <--- .031 Statute Mi ---> "}, {64, true, " <--- 102. Kilometers ---> "},
      {8192, true, " <---13181 Kilometers ---> "},
  };
  for (const Case& c : cases) {
    platform::Screen().Clear();
    G.set.ViewRange = c.range;
    G.set.MetricOn = c.metric;
    ShowMapStatusLine();
    const std::string t = c.text;
    // The track memory text starts at column 65, which is 40 + 25, and covers the end of a longer
    // range text. The 27 characters for 8192 miles therefore lose their last two, and just the
    // first 25 are compared.
    EXPECT_EQ(Read(24, 40, int(t.size())).substr(0, std::min<size_t>(t.size(), 25)), t.substr(0, 25))
        << c.range;
    EXPECT_EQ(Read(24, 65, 14), " Track Mem 0% ");
    EXPECT_EQ(Read(1, 12, 20), std::string(20, ' ')) << "every feature on: no list";
  }
  // Three of these are switches, but labels count as off when their colour is 0. The list on row 1
  // is the same text that FeaturesOffText returns.
  G.set.RoadsOn = false;
  G.set.LabelColor = 0;
  G.view.ShowMapLines = false;
  G.view.ShowCalls = false;
  ShowMapStatusLine();
  EXPECT_EQ(Read(1, 12, 43), "Features OFF = A C L R                     ");
  EXPECT_EQ(FeaturesOffText(), "A C L R ");
}

TEST_F(ViewTest, CursorShowsItsPositionAndGivesBackTheCellItCovered) {
  SetView(40, 100, 64);
  platform::Screen().PrintAt(12, 40, "X");  // the centre cell (320, 100)
  G.view.CursorLat = 40;
  G.view.CursorLon = 100;
  ShowCursor();
  EXPECT_EQ(Read(12, 40, 1), "X") << "the character under the cursor stays readable";
  EXPECT_TRUE(platform::Screen().Reversed(12, 40)) << "the cursor is its cell in reverse video";
  // Latitude starts one column to the right of longitude, whose degrees take one more digit, so
  // both end in column 10.
  EXPECT_EQ(Read(2, 3, 8), "4000.00N");
  EXPECT_EQ(Read(3, 2, 9), "10000.00W");
  EXPECT_FLOAT_EQ(G.view.CursorX, 320);

  // The step is the same number of degrees both ways: 20 units north, and east as many degrees,
  // which are 20 x 1.3714 x cos 40 / (4/7) = 37 units across (column 44.6).
  MoveMapCursor(20, 20);
  EXPECT_EQ(Read(12, 40, 1), "X");
  EXPECT_FALSE(platform::Screen().Reversed(12, 40)) << "the cell the cursor left is shown plainly again";
  EXPECT_EQ(Read(10, 45, 1), "*") << "an empty cell under the cursor shows a star";
  EXPECT_TRUE(platform::Screen().Reversed(10, 45));
  EXPECT_NEAR(G.view.CursorLat, 40 + 20 / (156.25f * 4 / 7), 1e-4);
  EXPECT_NEAR(G.view.CursorLon, 100 - 20 / (156.25f * 4 / 7), 1e-4);

  G.view.CursorLat = 60;  // off the screen: no star, the position is still shown
  ShowCursor();
  EXPECT_EQ(Read(10, 45, 1), " ");
  EXPECT_EQ(platform::Screen().MarkedRow(), 0);
  EXPECT_EQ(Read(2, 3, 8), "6000.00N");
  // 120 degrees north of the centre is about 10714 units, past the 10000 limit but still within
  // two ranges, so the projection itself has not yet returned its sentinel.
  G.view.CursorLat = 160;  // beyond 10000 units: the off-screen value
  ShowCursor();
  EXPECT_EQ(G.view.CursorY, -50);

  // Clear first, because the position drawn by the earlier calls is still on row 2 and would hide
  // what CursorToCenter does while dozing.
  platform::Screen().Clear();
  G.scr.ScreenDozing = true;
  CursorToCenter();
  EXPECT_EQ(Row(2), std::string(80, ' ')) << "nothing while dozing";
}

TEST_F(ViewTest, CursorStepsBeforeTheFirstRedrawAreDegrees) {
  // With no scale yet, the division that turns screen units into degrees has no usable divisor, so
  // the step is added to the position as it is.
  G.view.MapScale = 0;
  MoveMapCursor(20, 0);
  EXPECT_FLOAT_EQ(G.view.CursorLat, 20);
  MoveMapCursor(0, 5);
  EXPECT_FLOAT_EQ(G.view.CursorLon, -5) << "east is a smaller west longitude";
}

TEST_F(ViewTest, MouseZoomBarAndClicks) {
  SetView(40, 100, 64);
  platform::MouseState m{320, 100, 0};
  EXPECT_EQ(MapMouseKey(m), "") << "the first reading is no move and no click";

  m.x = 336;  // moved two cells east: the cursor follows
  EXPECT_EQ(MapMouseKey(m), "");
  EXPECT_NEAR(G.view.CursorLon, 100 - 16 / (156.25f * G.view.LonAspect), 1e-4);
  // Kept for the check after the zoom: later pointer moves over the bar shift the cursor, and
  // choosing a factor must undo that.
  const float rememberedLon = G.view.CursorLon;

  m.buttons = 2;  // right button: the zoom bar
  EXPECT_EQ(MapMouseKey(m), "c");
  EXPECT_EQ(Read(13, 26, 29), "ZOOM .1 .2 .5  1  2  4  8  16");
  EXPECT_TRUE(G.view.ZoomBarShown);

  vb_->Advance(0.1);
  m.buttons = 1;
  EXPECT_EQ(MapMouseKey(m), "") << "a click 0.1 s after the last is ignored";
  vb_->Advance(0.2);
  // 44 x 8 - 4 = 348 is the middle of column 44, which spans units 344 to 351 when counted from 0.
  m.x = 44 * 8 - 4;  // under the "2"; moving the pointer moves the cursor too
  // The bar has already changed the range from 64 to 128. Home is the key Zoom treats as factor 1,
  // so handing it on does not scale the range a second time.
  EXPECT_EQ(MapMouseKey(m), Home);
  EXPECT_EQ(G.set.ViewRange, 128);
  EXPECT_FALSE(G.view.ZoomBarShown);
  EXPECT_FLOAT_EQ(G.view.CursorLon, rememberedLon) << "the cursor goes back to where the bar was opened";

  // The columns are where each label begins in the bar, which starts at column 26. The labels .1
  // and .2 are shortened forms of 1/8 and 1/4.
  struct Case {
    int col;
    float factor;
  } bar[] = {{31, 0.125f}, {34, 0.25f}, {37, 0.5f}, {41, 1}, {47, 4}, {50, 8}, {53, 16}};
  for (const Case& c : bar) {
    SetView(40, 100, 64);
    // A full second before each click keeps it clear of the repeat limit, which would otherwise
    // swallow the opening or the choosing click.
    vb_->Advance(1);
    MapMouseKey({c.col * 8 - 4, 100, 2});
    vb_->Advance(1);
    EXPECT_EQ(MapMouseKey({c.col * 8 - 4, 100, 1}), Home);
    EXPECT_EQ(G.set.ViewRange, 64 * c.factor) << "column " << c.col;
  }

  vb_->Advance(1);
  EXPECT_EQ(MapMouseKey({60, 100, 1}), "P") << "a click at the left edge of the map";
  vb_->Advance(1);
  EXPECT_EQ(MapMouseKey({300, 100, 1}), "\r");
  G.scr.DisplayMode = "POS";
  vb_->Advance(1);
  // ZoomAndPagingStep turns this Home into the command "C" when the mode is POS, so the same
  // button that opens the zoom bar on the map has another meaning here.
  EXPECT_EQ(MapMouseKey({300, 100, 2}), Home) << "right button on a list selects its line";
}

}  // namespace
