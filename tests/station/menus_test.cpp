// The FILE, INPUT and OPERATIONS menus: the PRINT bits, New, OrderLists, the INPUT MY items that
// work on the own line, and clearing the alarm.
#include <gtest/gtest.h>

#include "decode/decode_state.h"
#include "pages/pages_fixture.h"

namespace kelm {
namespace {

using testing::PagesTest;

class MenusTest : public PagesTest {};

TEST_F(MenusTest, PrintItemsFlipTheirBitAllSetsTheUsualFourAndNoneClears) {
  struct Case {
    const char* keys;  // after "fp"
    int before, after;
  } cases[] = {
      {"b", 0, 1},  {"m", 0, 2}, {"o", 0, 4},  {"s", 0, 8},   {"t", 0, 16},  {"w", 0, 32},
      {"p", 0, 64}, {"b", 1, 0}, {"p", 65, 1}, {"a", 64, 23}, {"n", 127, 0}, {"x", 5, 5},
  };
  for (const Case& c : cases) {
    G.set.PrinterLogMask = c.before;
    Keys(std::string("fp") + c.keys);
    EXPECT_EQ(G.set.PrinterLogMask, c.after) << c.keys << " from " << c.before;
  }
}

TEST_F(MenusTest, NewClearsTheReceivedDataAndShowsTheStatusList) {
  PutStations(5);
  PutStatus("K1ABC", "211401", ">hello");
  AppendChrono("K1ABC     211401 >hello");
  Keys("fn");
  EXPECT_EQ(G.dec.StationTop, 0);
  EXPECT_EQ(G.dec.StatusTop, 0);
  EXPECT_EQ(G.dec.ChronoCount, 0);
  EXPECT_EQ(G.dec.StationLine[0].Mid(1, 4), "N0MY") << "the own station stays";
  EXPECT_EQ(G.scr.DisplayMode, "LSL");
}

TEST_F(MenusTest, OrderListsFromTheFileMenu) {
  Put(Row(1, 211409));
  Put(Row(2, 211401));
  Keys("fo");
  EXPECT_EQ(G.dec.StationLine[1].Mid(1, 9), Call(2));
  EXPECT_EQ(G.dec.StationLine[2].Mid(1, 9), Call(1));
}

TEST_F(MenusTest, InputMyItemsWorkOnTheOwnLine) {
  G.set.MagVar = -10;
  Keys("imh090m\r");  // magnetic 90 with a variation of 10 degrees west
  EXPECT_EQ(G.dec.StationLine[0].Mid(ColComment, 3), "080");
  Keys("imh\r");  // an empty answer leaves the course
  EXPECT_EQ(G.dec.StationLine[0].Mid(ColComment, 3), "080");
  Keys("immALL,CQ,EMCOMM\r");
  EXPECT_EQ(G.set.MsgGroups, "ALL,CQ,EMCOMM");
  Keys("imr10\ra\r");
  EXPECT_EQ(G.dec.RadarMiles, 10);
  EXPECT_EQ(G.dec.AlarmScope, "A");
  Keys("imr\r\r");  // the range stays, the alarm goes back to new stations only
  EXPECT_EQ(G.dec.RadarMiles, 10);
  EXPECT_EQ(G.dec.AlarmScope, "");
}

TEST_F(MenusTest, AlarmsClearRemovesTheAlarmMark) {
  PutStations(3);
  G.dec.StationLine[2].Set(ColMark, 'A');
  G.dec.AlarmStation = 2;
  Keys("oa");
  EXPECT_EQ(G.dec.StationLine[2].At(ColMark), ' ');
  EXPECT_EQ(G.dec.AlarmStation, -1);
  Keys("oa");  // nothing to clear
  EXPECT_EQ(G.dec.AlarmStation, -1);
}

}  // namespace
}  // namespace kelm
