// The payload dispatcher: duplicates, status and beacon texts with the chronological list, queries
// and remote commands, kills, ID beacons, activity counts and the packet echo.
#include "decode/dispatcher.h"

#include <gtest/gtest.h>

#include "decode/decode_fixture.h"
#include "decode/decode_state.h"
#include "decode/status_lines.h"
#include "platform/screen.h"
#include "transmit/transmit_state.h"

namespace kelm::testing {
namespace {

class DispatcherTest : public DecodeTest {
 protected:
  std::string StatusText(const char* call) {
    const int k = FindStatusLine(text::Pad(call, 9));
    return k < 0 ? "<none>" : text::RTrim(G.dec.StatusLines[size_t(k)].Mid(18));
  }
};

TEST_F(DispatcherTest, DuplicatesWithinTenSeconds) {
  const std::string pos = "N0CALL>KELM,WIDE:!4903.50N/07201.75W-";
  EXPECT_EQ(Hear(pos), "Pos:");
  EXPECT_EQ(HearAfter(5, pos), "DUP:");
  EXPECT_EQ(HearAfter(11, pos), "Pos:");                        // 11 s after the last accepted copy
  EXPECT_EQ(HearAfter(3, "N0CALL>KELM,WIDE:>status"), "New:");  // another data type passes
  // Messages are never duplicates.
  EXPECT_NE(HearAfter(1, "N0CALL>KELM::N1OTHER  :hello{1"), "DUP:");
  EXPECT_NE(HearAfter(1, "N0CALL>KELM::N1OTHER  :hello{1"), "DUP:");
}

// The clock starts again from 0 at local midnight: reports after it are not duplicates of the last
// one before it.
TEST_F(DispatcherTest, DuplicateWindowAcrossMidnight) {
  const std::string pos = "N0CALL>KELM,WIDE:!4903.50N/07201.75W-";
  EXPECT_EQ(HearAfter(9 * 3600 + 54 * 60 + 55, pos), "Pos:");  // 23:59:55
  EXPECT_EQ(HearAfter(3, pos), "DUP:");
  EXPECT_EQ(HearAfter(20, pos), "Pos:");  // 00:00:18
  EXPECT_EQ(HearAfter(30, pos), "Pos:");
}

TEST_F(DispatcherTest, StatusTextsAndTheTrafficList) {
  Hear("N0CALL>KELM:!4903.50N/07201.75W-");  // a known station
  EXPECT_EQ(HearAfter(11, "N0CALL>KELM:>Net tonight"), "New:");
  EXPECT_EQ(StatusText("N0CALL"), ">Net tonight");
  EXPECT_EQ(G.dec.ChronoCount, 1);
  EXPECT_EQ(text::RTrim(G.dec.ChronoList[1].Str()), "N0CALL    211405 >Net tonight");
  EXPECT_EQ(HearAfter(11, "N0CALL>KELM:>Net tonight"), "STA:");
  EXPECT_EQ(G.dec.ChronoCount, 1);
  // A beacon text is filed but, with the Other/BCNS filter on, kept out of the traffic list.
  EXPECT_EQ(HearAfter(11, "N0CALL>KELM:Club station"), "New:");
  EXPECT_EQ(HearAfter(11, "N0CALL>KELM:Club station"), "BCN:");
  EXPECT_EQ(StatusText("N0CALL"), "Club station");
  EXPECT_EQ(G.dec.ChronoCount, 1);
  // Telemetry counts as status.
  HearAfter(11, "N0CALL>KELM:T#005,199,000,255,073,123,01101001");
  EXPECT_EQ(G.dec.ChronoCount, 2);
  EXPECT_EQ(text::Mid(std::string(G.dec.ChronoList[2].View()), 18, 2), "T#");
}

// What one line left in the packet record never reaches the next: a line refused early keeps none
// of the previous packet's call, status entry or pending row, and stores nothing.
TEST_F(DispatcherTest, EveryLineStartsWithAFreshPacketRecord) {
  Hear("N0CALL>KELM:>Net tonight");
  ASSERT_EQ(G.dec.rx.Call9, "N0CALL   ");
  ASSERT_GE(G.dec.rx.FiledStatusEntry, 0);
  const std::string before = RowOf("N0CALL");
  for (const char* refused : {"no header at all", "K1ABC>KELM"}) {
    Hear(refused);
    EXPECT_NE(G.dec.rx.Call9, "N0CALL   ") << refused;
    EXPECT_EQ(G.dec.rx.FiledStatusEntry, -1) << refused;
    EXPECT_FALSE(G.dec.rx.CommitRowFlag) << refused;
    EXPECT_FALSE(G.dec.rx.StatusPending) << refused;
    EXPECT_EQ(G.dec.rx.LineStation, -1) << refused;
    EXPECT_EQ(RowOf("N0CALL"), before) << refused;
  }
}

TEST_F(DispatcherTest, TrafficListKeepsTheNewest178) {
  for (int i = 1; i <= 180; ++i) HearAfter(11, "N0CALL>KELM:>status " + std::to_string(i));
  EXPECT_EQ(G.dec.ChronoCount, 178);
  EXPECT_EQ(text::RTrim(G.dec.ChronoList[1].Mid(18)), ">status 3");
  EXPECT_EQ(text::RTrim(G.dec.ChronoList[178].Mid(18)), ">status 180");
  EXPECT_TRUE(G.dec.LogWriteRequest);  // nothing logged yet: the log is due
}

TEST_F(DispatcherTest, StatusLinesDropTheOldestStation) {
  for (int i = 1; i <= 180; ++i) Hear("S" + std::to_string(i) + "X>KELM:>hello");
  EXPECT_EQ(G.dec.StatusTop, 178);
  EXPECT_EQ(FindStatusLine("S1X      "), -1);
  EXPECT_EQ(FindStatusLine("S2X      "), -1);
  EXPECT_EQ(FindStatusLine("S3X      "), 1);
  EXPECT_EQ(FindStatusLine("S180X    "), 178);
}

TEST_F(DispatcherTest, QueriesEndDecoding) {
  EXPECT_EQ(Hear("N0CALL>KELM:?KELM?"), "Add:");
  EXPECT_EQ(G.dec.rx.FiledStatusEntry, -1);
  EXPECT_EQ(HearAfter(11, "N0CALL>KELM:?kelm?"), "KEL");
  EXPECT_EQ(G.dec.rx.FiledStatusEntry, -1);
  // ?WX? is answered only by a weather station; elsewhere it is just a text.
  EXPECT_EQ(HearAfter(11, "N0CALL>KELM:?WX? please"), "New:");
  G.dec.StationLine[0].Set(37, '_');
  EXPECT_EQ(HearAfter(11, "N0CALL>KELM:?WX? again"), "KEL");
}

TEST_F(DispatcherTest, RemoteTransmitterSwitchNeedsTheSharedCheckNumber) {
  // Payload: x "SWTAI>" ... hour at 19-20, factors at 12-14 and 25-27, day of the month at 32-33.
  std::string payload(40, '0');
  text::SetMid(payload, 1, "xSWTAI>");
  text::SetMid(payload, 12, "123");
  text::SetMid(payload, 19, "14");
  text::SetMid(payload, 25, "456");  // 123 x 456 = 56088
  text::SetMid(payload, 32, "21");
  const std::string request = "N0CALL>KELM:" + payload;
  EXPECT_EQ(Hear(request), "New:");  // no check number set: never obeyed
  EXPECT_TRUE(G.set.TransmitOn);
  EXPECT_EQ(platform::Screen().Read(12, 20, 7), "xSWTAI>");
  G.set.RemoteSwitchKey = "56089";
  HearAfter(11, request);
  EXPECT_TRUE(G.set.TransmitOn);
  G.set.RemoteSwitchKey = "56088";
  text::SetMid(payload, 32, "22");  // another day
  HearAfter(11, "N0CALL>KELM:" + payload);
  EXPECT_TRUE(G.set.TransmitOn);
  HearAfter(11, request);
  EXPECT_FALSE(G.set.TransmitOn);
  EXPECT_TRUE(G.tx.NetMinimizeOn);
}

TEST_F(DispatcherTest, KillOfAnUnknownObjectCreatesNoEntry) {
  Hear("N0CALL>KELM:-killed thing");
  EXPECT_EQ(FindStation("N0CALL   "), -1);
  EXPECT_EQ(G.dec.StationTop, 0);
}

TEST_F(DispatcherTest, IdBeaconOfANewStation) {
  Hear("N0CALL>ID:N0CALL/R RELAY/D");
  EXPECT_EQ(StatusText("N0CALL"), ".TNC ID:N0CALL/R RELAY/D");
  EXPECT_EQ(G.dec.IdCount, 1);
  HearAfter(11, "N0CALL>ID:N0CALL/R RELAY/D changed");
  EXPECT_EQ(StatusText("N0CALL"), ".TNC ID:N0CALL/R RELAY/D");  // a known station's ID is only counted
  EXPECT_EQ(G.dec.IdCount, 2);
}

TEST_F(DispatcherTest, ActivityCountsAndSpecialMark) {
  Hear("N0CALL>SPCL:>one");
  const int i = FindStation("N0CALL   ");
  ASSERT_GT(i, 0);
  EXPECT_EQ(G.dec.StationLine[size_t(i)].At(10), 'S');
  for (int n = 0; n < 200; ++n) HearAfter(11, "N0CALL>KELM:>more");
  EXPECT_EQ(static_cast<unsigned char>(G.dec.StationActivity[size_t(i)].At(1)), 127);  // capped
}

TEST_F(DispatcherTest, TagAndLineOnTheStatusRow) {
  Hear("N0CALL>KELM:!4903.50N/07201.75W-Test");
  EXPECT_EQ(platform::Screen().Read(25, 2, 4), "Pos:");
  EXPECT_EQ(platform::Screen().Read(25, 6, 12), "N0CALL>KELM:");
}

}  // namespace
}  // namespace kelm::testing
