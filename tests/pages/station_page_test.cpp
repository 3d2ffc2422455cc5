// The page of one station (Z): the demo channel heard (its weather station, a moving Mic-E
// station, a telemetry station) and each page compared whole, with its colours, with its golden
// screen (golden/station_<call>.golden beside this file; KELM_UPDATE_GOLDEN=1 writes them anew);
// what was heard shown safely; the way in from a list and from the map, and Esc back.
#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

#include "core/state.h"
#include "decode/decode_state.h"
#include "decode/receive_commit.h"
#include "decode/station_history.h"
#include "decode/station_table.h"
#include "harness/demo_traffic.h"
#include "harness/golden.h"
#include "harness/harness.h"
#include "harness/screen_picture.h"
#include "map/view_state.h"
#include "pages/lists.h"
#include "pages/page_state.h"
#include "pages/station_page.h"
#include "platform/keys.h"
#include "platform/screen.h"
#include "text/text.h"

namespace kelm {
namespace {

constexpr double Jan1At1000 = 1798797600.0;  // 2027-01-01T10:00:00Z

class StationPageTest : public ::testing::Test {
 protected:
  StationPageTest() : st_(Jan1At1000) {}
  void SetUp() override {
    st_.Start();
    G.set.StreetOutputOn = false;
    G.dec.StationLine[0] = "N0DEMO    @010950z3944.00N/10459.00W-KELM demo station";
    testing::HearDemoTraffic(st_, "N0DEMO");
  }
  void Pass() {
    for (int n = 0; n < 50 && (st_.vb().KeysPending() || !G.keys.PendingKey.empty()); ++n) st_.Pass();
    st_.Pass();
  }
  testing::Station st_;
};

// The pages of three kinds of station, whole, with their colours.
TEST_F(StationPageTest, GoldenPagesOfAWeatherAMovingMicEAndATelemetryStation) {
  for (const char* call : {"KF0XWX", "N0ZPX-9", "N0TLM-11"}) {
    const int i = FindStation(text::Pad(call, 9));
    ASSERT_GT(i, 0) << call;
    ShowStationPage(i);
    const std::string picture = testing::ColourPicture();
    testing::ExpectGolden(testing::GoldenFile("pages/golden", std::string("station_") + call + ".golden"), picture,
                          std::string(call) + "'s page");
  }
}

// Z opens the page of the station on the list cursor's line, or of the station hooked on the map;
// Esc goes back where it was: the same list page with its cursor, or the map with the station
// still hooked.
TEST_F(StationPageTest, OpenedFromAListAndFromTheMapEscGoesBack) {
  // The lists with a cursor line: positions, heard, status (whose line names the station).
  for (const char* list : {"p", "h", "l"}) {
    st_.Type(list);
    Pass();
    const std::string mode = G.scr.DisplayMode;
    st_.Key(platform::ExtKey(platform::scan::Down));
    st_.Key(platform::ExtKey(platform::scan::Down));
    Pass();
    const int cursorRow = platform::Screen().HighlightRow();
    const int entry = G.pages.RowEntry[size_t(cursorRow)];
    ASSERT_GT(entry, 0) << list;
    const int listed = G.pages.RowsAreStatus ? FindStation(G.dec.StatusLines[size_t(entry)].Mid(1, 9)) : entry;
    ASSERT_GT(listed, 0) << list;
    st_.Type("z");
    Pass();
    EXPECT_EQ(G.scr.DisplayMode, "STN") << list;
    EXPECT_EQ(ShownStation(), listed) << list;
    EXPECT_NE(st_.Row(1).find(text::RTrim(G.dec.StationLine[size_t(listed)].Mid(1, 9))), std::string::npos) << st_.Row(1);
    st_.Type("\x1b");
    Pass();
    EXPECT_EQ(G.scr.DisplayMode, mode) << list;
    EXPECT_EQ(platform::Screen().HighlightRow(), cursorRow) << list << ": the list cursor where it was";
  }

  // The map: the station hooked there.
  const int kf = FindStation("KF0XQV-2 ");
  ASSERT_GT(kf, 0);
  st_.Type(" ");
  Pass();
  G.dec.HookedIndex = kf;
  st_.Type("z");
  Pass();
  EXPECT_EQ(G.scr.DisplayMode, "STN");
  EXPECT_EQ(ShownStation(), kf);
  st_.Type("\x1b");
  Pass();
  EXPECT_EQ(G.scr.DisplayMode, " MP");
  EXPECT_EQ(G.dec.HookedIndex, kf) << "still hooked";
}

// What was heard is shown as it came, but never as control characters or escape sequences: they
// show as their visible stand-ins. A packet heard while the page is shown comes onto it at once.
TEST_F(StationPageTest, PacketsAsHeardAreShownSafelyAndTheNewestComesAtOnce) {
  const int i = FindStation("KF0XQV-2 ");
  ASSERT_GT(i, 0);
  ShowStationPage(i);
  st_.vb().Advance(20);
  std::string line = "KF0XQV-2>BEACON,WIDE2-1:=4000.90N/10516.23W-Clear\x1b[2J\x07 screen?";
  HandOnRxLine(line);
  const std::string shown = st_.Dump();
  EXPECT_EQ(shown.find('\x1b'), std::string::npos);
  EXPECT_EQ(shown.find('\x07'), std::string::npos);
  bool found = false;
  for (int r = 1; r <= 22; ++r) found |= st_.Row(r).find("=4000.90N/10516.23W-Clear") != std::string::npos;
  EXPECT_TRUE(found) << "the new packet is on the page\n" << shown;
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) {
      const platform::CellChar cell = platform::Screen().Cell(r, c);
      EXPECT_FALSE(!platform::IsUnicodeCell(cell) && (cell < 32 || cell == 127)) << "a control byte at " << r << "," << c;
    }
}


// Its last packets are shown whole, wrapped under their text: those the rows do not hold are paged
// with PgDn and PgUp (which leave the map's range alone), each page holding whole packets, and
// the pages together show each of the kept packets once, newest first.
TEST_F(StationPageTest, LongPacketsWrapAndPageWithPgDnAndPgUp) {
  for (int k = 0; k < KeptPacketsPerStation + 2; ++k) {
    st_.vb().Advance(40);
    std::string line = "N0LONG>KELM,WIDE2-1:>packet " + std::to_string(k) + " " + std::string(100, char('a' + k));
    HandOnRxLine(line);
  }
  const int i = FindStation("N0LONG   ");
  ASSERT_GT(i, 0);
  const float range = G.set.ViewRange;
  st_.Type("p");
  Pass();
  while (G.pages.RowEntry[size_t(platform::Screen().HighlightRow())] != i) {
    st_.Key(platform::ExtKey(platform::scan::Down));
    Pass();
  }
  st_.Type("z");
  Pass();
  ASSERT_EQ(ShownStation(), i);
  ASSERT_EQ(G.scr.DisplayMode, "STN") << st_.Dump();
  std::vector<int> seen;  // the packets shown, by their number, page after page
  auto readPage = [&] {
    std::vector<int> onPage;
    for (int r = 1; r <= 22; ++r) {
      const std::string row = st_.Row(r);
      const size_t at = row.find(":>packet ");
      if (at == std::string::npos) continue;
      const int n = std::stoi(row.substr(at + 9));
      onPage.push_back(n);
      // Its text goes on whole in the row below, under the packet's text.
      const std::string rest = st_.Row(r + 1);
      EXPECT_EQ(text::Trim(rest.substr(0, 10)), "") << rest;
      EXPECT_NE(rest.find(std::string(10, char('a' + n))), std::string::npos) << rest;
    }
    return onPage;
  };
  for (int page = 0; page < 6 && int(seen.size()) < KeptPacketsPerStation; ++page) {
    const std::vector<int> onPage = readPage();
    ASSERT_FALSE(onPage.empty()) << st_.Dump();
    seen.insert(seen.end(), onPage.begin(), onPage.end());
    st_.Key(platform::ExtKey(platform::scan::PgDn));
    Pass();
  }
  std::vector<int> want;
  for (int n = KeptPacketsPerStation + 1; n >= 2; --n) want.push_back(n);
  EXPECT_EQ(seen, want) << "each kept packet once, newest first";
  EXPECT_NE(st_.Row(1).find("N0LONG"), std::string::npos);
  for (int page = 0; page < 6; ++page) {
    st_.Key(platform::ExtKey(platform::scan::PgUp));
    Pass();
  }
  EXPECT_EQ(readPage().front(), KeptPacketsPerStation + 1) << "PgUp back to the newest";
  EXPECT_EQ(G.set.ViewRange, range) << "the paging keys did not zoom the map";
}

// The page follows its station by its call while the table moves its row (an earlier station
// deleted); a report longer than the row shows its comment whole from the packet it came in.
TEST_F(StationPageTest, FollowsItsStationAndShowsTheWholeComment) {
  std::string line = "N0FULL>KELM:!3941.00N/10451.00W-a comment far longer than the row holds: it goes on to its end here";
  HandOnRxLine(line);
  const int i = FindStation("N0FULL   ");
  ASSERT_GT(i, 1);
  ShowStationPage(i);
  const std::string page = st_.Dump();
  EXPECT_NE(page.find("Comment    a comment far longer than the row holds: it goes on to its end here"), std::string::npos)
      << page;
  DeleteStation(1);
  ASSERT_EQ(FindStation("N0FULL   "), i - 1);
  EXPECT_EQ(ShownStation(), i - 1);
  st_.vb().Advance(40);
  line = "N0FULL>KELM:>now heard again";
  HandOnRxLine(line);
  EXPECT_NE(st_.Dump().find(":>now heard again"), std::string::npos) << "its page drawn again with the packet";
  EXPECT_NE(st_.Row(1).find("N0FULL"), std::string::npos) << st_.Row(1);
}

}  // namespace
}  // namespace kelm
