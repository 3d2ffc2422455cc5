// Replay on the station's clock: an hour of track history, the replay keys (fast, pause, quit),
// the two-character filter, a backup's station lines, the track memory, a file that is missing.
#include <gtest/gtest.h>

#include <algorithm>

#include "decode/decode_state.h"
#include "files/backup_commands.h"
#include "files/backup_fixture.h"
#include "files/file_state.h"
#include "gps/gps_state.h"
#include "platform/keys.h"

namespace kelm {
namespace {

using testing::BackupEpoch;
using testing::BackupTest;
using testing::Station;

// An hour of track history: ST001 and ST202 alternating, 160 reports 22.5 s apart, moving east;
// the last one in the older, longer layout.
std::string HourOfTracks() {
  std::string file;
  for (int i = 0; i < 160; ++i) {
    const int minute = i * 3 / 8;
    const std::string call = i % 2 ? "ST202    " : "ST001    ";
    std::string line = call + " @2114" + text::Right("0" + std::to_string(minute % 60), 2) + "z39" +
                       text::Right("0" + std::to_string(30 + i % 20), 2) + ".00N/1045" + std::to_string(9 - i / 20) +
                       ".00W>moving";
    if (i == 159) line = call + " " + "1234567" + line.substr(10);
    file += line + "\r\n";
  }
  return file;
}

class ReplayTest : public BackupTest {
 public:
  ReplayTest() { st_.WriteFile("HSTS\\HOUR.HST", HourOfTracks()); }
  // Starts a replay of HOUR.HST with `filter` and the keys `keys` at their times (seconds after
  // the replay starts); returns the virtual seconds it took.
  double Replay(const std::string& filter, const std::vector<std::pair<double, std::string>>& keys = {}) {
    const double start = st_.Epoch();
    st_.Type("frhour\r" + filter + "\r");
    for (const auto& [at, key] : keys) st_.Key(key, at);
    Drain();
    return st_.Epoch() - start;
  }
};

TEST_F(ReplayTest, AnHourOfTrackHistoryReplaysOnTheStationsClock) {
  const double took = Replay("");
  EXPECT_EQ(G.files.ReplayedLines, 160);
  // Each report waits 0.4 s of station time (the loop's idle passes around the replay add a few);
  // at the end the replay waits 30 s for the key that closes it, which no one presses here.
  constexpr double EndWait = 30;
  EXPECT_GE(took, 160 * 0.4 + EndWait);
  EXPECT_LT(took, 160 * 0.4 + 12 + EndWait);
  EXPECT_FALSE(G.scr.Replaying);
  EXPECT_TRUE(G.set.DeadReckoningOn) << "dead reckoning comes back after the replay";
  EXPECT_EQ(G.files.LastReplayName, "hour");
  const std::string screen = st_.Dump().substr(81);  // below the top line and its clock
  EXPECT_NE(screen.find("ST202     @211459z3949.00N/10452.00W>moving"), std::string::npos)
      << "the last report, in today's layout, on the prompt line\n" << screen;
  // The same replay gives the same screen.
  Replay("");
  EXPECT_EQ(st_.Dump().substr(81), screen);
}

TEST_F(ReplayTest, ReplayKeys) {
  struct Case {
    const char* what;
    std::vector<std::pair<double, std::string>> keys;
    int minLines, maxLines;
    double minSeconds;
  } cases[] = {
      {"quit", {{2, "q"}}, 4, 7, 1.9},
      {"fast", {{1, "f"}, {2, "q"}}, 40, 60, 1.9},
      {"pause", {{1, "p"}, {30, "p"}, {31.1, "q"}}, 4, 7, 31},
      {"slow", {{0.5, "s"}, {9, "q"}}, 4, 7, 8.9},
  };
  for (const Case& c : cases) {
    const double took = Replay("", c.keys);
    EXPECT_GE(G.files.ReplayedLines, c.minLines) << c.what;
    EXPECT_LE(G.files.ReplayedLines, c.maxLines) << c.what;
    EXPECT_GE(took, c.minSeconds) << c.what;
    EXPECT_LT(took, c.minSeconds + 12) << c.what;
  }
}

TEST_F(ReplayTest, ZoomAndDotKeysActOnTheMapWhileItReplays) {
  auto dots = [&] {
    const std::string map = st_.Dump().substr(81);
    return std::count(map.begin(), map.end(), '.');
  };
  const float range = G.set.ViewRange;
  Replay("", {{1, platform::ExtKey(platform::scan::PgUp)}, {2, "f"}});
  EXPECT_EQ(G.set.ViewRange, range * 2) << "PgUp zooms out by two";
  Replay("", {{1, platform::ExtKey(platform::scan::PgDn)}, {2, "f"}});
  EXPECT_EQ(G.set.ViewRange, range);
  G.set.CenterLat = 39.66f;  // close in on the track, so its reports fall in cells of their own
  G.set.CenterLon = 104.93f;
  G.set.ViewRange = 20;
  Replay("", {{0.2, "f"}});
  const auto withoutDots = dots();
  Replay("", {{0.1, "d"}, {0.2, "f"}});
  EXPECT_GT(dots(), withoutDots + 10) << "each report left a dot where it was heard\n" << st_.Dump();
  EXPECT_FALSE(G.files.ReplayDotsOn) << "the dot display ends with the replay";
}

TEST_F(ReplayTest, ATwoCharacterFilterReplaysOnlyTheLinesItStartsWith) {
  Replay("st2");
  EXPECT_EQ(G.files.ReplayedLines, 80);
}

TEST_F(ReplayTest, ABackupReplaysItsStationLinesUpToTheFirstOtherRecord) {
  PutStations(5);
  SaveBackup("BAKS\\FIVE.BK");
  Keys("frfive.bk\r\r");
  EXPECT_TRUE(G.files.ReplayIsBackup);
  EXPECT_EQ(G.files.ReplayFileName, "BAKS\\five.bk");
  EXPECT_EQ(G.files.ReplayedLines, 5);
}

TEST_F(ReplayTest, TheTrackMemoryReplaysFromTheOperationsMenu) {
  for (int i = 1; i <= 7; ++i) G.dec.TrackMemory[size_t(i)] = Row(i);
  G.dec.TrackCount = 7;
  Keys("or\r");
  EXPECT_EQ(G.files.ReplayedLines, 7);
}

TEST_F(ReplayTest, NoReplayWhileTheNmeaLogIsOpen) {
  G.gps.NmeaLogOpen = true;
  Keys("frhour\r");
  EXPECT_NE(QuestionLine().find("Close NMEA LOG first."), std::string::npos) << QuestionLine();
  EXPECT_EQ(G.files.ReplayedLines, 0);
}

TEST_F(ReplayTest, AMissingFileSaysFileError) {
  Keys("frnosuch\r");
  EXPECT_NE(QuestionLine().find("FILE ERROR!"), std::string::npos) << QuestionLine();
  EXPECT_EQ(G.files.ReplayedLines, 0);
  // An empty answer takes the last name.
  Keys("fr\r");
  EXPECT_EQ(G.files.ReplayFileName, "HSTS\\nosuch.HST");
}

}  // namespace
}  // namespace kelm
