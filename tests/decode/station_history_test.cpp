// What each station was heard sending, kept for its page: bounded by the station table (a call's
// history goes with its last row), at most its last packets, each cut to its longest; the lines
// kept as they came, newest first.
#include <gtest/gtest.h>

#include <string>

#include "decode/decode_fixture.h"
#include "decode/station_history.h"

namespace kelm {
namespace {

using StationHistoryTest = testing::DecodeTest;

// Far more stations than the table holds, each heard more often than its packets are kept, with
// lines longer than are kept: the store never holds a station the table does not, nor more than
// the table's rows, nor more packets or bytes than it keeps.
TEST_F(StationHistoryTest, BoundedByTheTableAndThePacketsKept) {
  const std::string longComment(120, 'x');  // (the longest line the decoder takes is 165)
  for (int s = 0; s < 3 * MaxStations; ++s) {
    const std::string call = "H" + std::to_string(10000 + s);
    for (int k = 0; k < KeptPacketsPerStation + 3; ++k) {
      station_.vb().Advance(31);  // past the duplicate window
      Hear(call + ">KELM:!3941.00N/10451.00W-" + std::to_string(k) + longComment);
    }
  }
  const auto& byCall = G.dec.Heard.byCall;
  EXPECT_LE(int(byCall.size()), MaxStations);
  EXPECT_GE(int(byCall.size()), MaxStations - 2) << "the stations in the table are all kept";
  for (const auto& [call9, h] : byCall) {
    EXPECT_GE(FindStation(call9), 0) << call9 << " is no longer in the table";
    EXPECT_EQ(h.kept, KeptPacketsPerStation);
    EXPECT_EQ(h.packets, KeptPacketsPerStation + 3);
    for (int k = 0; k < h.kept; ++k) EXPECT_LE(h.Newest(k).line.size(), KeptPacketBytes);
  }
}

// The packets newest first, as heard (before the decoder rewrote them), with their times and
// whether the feed brought them; first and last heard; a line longer than is kept cut; deleting the
// row forgets them.
TEST_F(StationHistoryTest, NewestFirstAsHeardAndForgottenWithTheRow) {
  const double first = testing::Jan21At1405 + 40;
  for (int k = 1; k <= 12; ++k)
    HearAfter(40, "N0HIST>KELM,WIDE1-1:>status " + std::to_string(k) + "\x07");
  const int i = FindStation("N0HIST   ");
  ASSERT_GT(i, 0);
  const HeardHistory* h = HeardHistoryOf("N0HIST   ");
  ASSERT_NE(h, nullptr);
  EXPECT_NEAR(h->firstHeard, first, 1);
  EXPECT_NEAR(h->lastHeard, first + 11 * 40, 1);
  EXPECT_EQ(h->packets, 12);
  ASSERT_EQ(h->kept, KeptPacketsPerStation);
  EXPECT_EQ(h->Newest(0).line, "N0HIST>KELM,WIDE1-1:>status 12\x07");
  EXPECT_EQ(h->Newest(KeptPacketsPerStation - 1).line, "N0HIST>KELM,WIDE1-1:>status 3\x07");
  EXPECT_EQ(h->Newest(0).epoch, h->lastHeard);
  EXPECT_FALSE(h->Newest(0).network);
  RememberHeardLine("N0HIST   ", std::string(4 * KeptPacketBytes, 'y'), h->lastHeard + 1, true);
  EXPECT_EQ(h->Newest(0).line, std::string(KeptPacketBytes, 'y'));
  EXPECT_TRUE(h->Newest(0).network);

  DeleteStation(i);
  EXPECT_EQ(HeardHistoryOf("N0HIST   "), nullptr);
}

}  // namespace
}  // namespace kelm
