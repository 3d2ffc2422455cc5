// The simulated GPS's sentences through the handler: a clean track moves the own station fix by
// fix; with every fault on (bad checksums, missing fields, drop-outs, other talkers, cut lines)
// the station takes the good fixes and never a bad position.
#include <gtest/gtest.h>

#include <string>

#include "core/state.h"
#include "decode/decode_fixture.h"
#include "decode/decode_state.h"
#include "gps/gps_state.h"
#include "gps/nmea.h"
#include "gpssim/nmea_track.h"
#include "text/text.h"

namespace kelm::testing {
namespace {

class SimulatedGpsTest : public DecodeTest {
 protected:
  // Hands every line of `sentences` to the handler as the own GPS does; counts position fixes.
  int Feed(const std::string& sentences) {
    int fixes = 0;
    size_t start = 0;
    for (size_t nl; (nl = sentences.find('\n', start)) != std::string::npos; start = nl + 1) {
      std::string line = sentences.substr(start, nl - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      G.gps.GotPosition = false;  // every sentence its own read
      G.gps.NmeaFixChanged = false;
      std::string work;
      HandleNmea(line, 0, "N0MY", work);
      if (G.gps.NmeaFixChanged) {
        fixes += work.substr(18, 18) != G.dec.StationLine[0].Mid(19, 18);
        CommitStationRow(0, StationRow(work));
      }
    }
    return fixes;
  }
};

bool WellFormed(std::string_view p) {
  for (int i : {0, 1, 2, 3, 5, 6, 9, 10, 11, 12, 13, 15, 16})
    if (p[size_t(i)] < '0' || p[size_t(i)] > '9') return false;
  return (p[7] == 'N' || p[7] == 'S') && (p[17] == 'E' || p[17] == 'W');
}

TEST_F(SimulatedGpsTest, ACleanTrackMovesTheStationEveryFix) {
  gpssim::Track track({});
  std::string last;
  for (int s = 0; s < 20; ++s) {
    Feed(track.Fix(Jan21At1405 + s));
    const std::string now(G.dec.StationLine[0].Mid(19, 18));
    EXPECT_NE(now, last) << s;
    last = now;
  }
  EXPECT_EQ(text::Left(last, 7), "3944.35");
  EXPECT_EQ(last.substr(9), "10459.21W");  // from 10459.42W: 30 knots east for 19 s
  EXPECT_EQ(G.dec.StationLine[0].Mid(38, 7), "090/030");
}

TEST_F(SimulatedGpsTest, FaultsNeverGiveABadPosition) {
  gpssim::TrackOptions o;
  o.faults = gpssim::KnownFaults();
  gpssim::Track track(o);
  int fixes = 0;
  for (int s = 0; s < 120; ++s) {
    fixes += Feed(track.Fix(Jan21At1405 + s));
    ASSERT_TRUE(WellFormed(G.dec.StationLine[0].Mid(19, 18)) || G.dec.StationLine[0].Mid(19, 7) == "0000.00")
        << G.dec.StationLine[0].Str();
  }
  EXPECT_GT(fixes, 60);   // most fixes still come through
  EXPECT_LT(fixes, 120);  // the drop-outs and broken sentences do not
}

}  // namespace
}  // namespace kelm::testing
