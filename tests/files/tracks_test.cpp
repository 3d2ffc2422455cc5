// Track history and beacon log files: a full track memory saved through the receive path or
// thinned with logging off, a second save in the same minute, the beacon log and its append rule.
#include <gtest/gtest.h>

#include <filesystem>

#include "decode/decode_state.h"
#include "decode/receive_commit.h"
#include "files/backup_fixture.h"
#include "files/file_state.h"
#include "files/tracks.h"

namespace kelm {
namespace {

using testing::BackupTest;

class TracksTest : public BackupTest {
 public:
  // Hears `n` stations (SX000 from `from` on) once each: every report is a new track point.
  void HearMoves(int n, int from = 0) {
    for (int i = from; i < from + n; ++i) {
      std::string line = "SX" + Three(i) + ">KELM:!39" + text::Right("0" + std::to_string(i % 60), 2) +
                         ".00N/10401.00W>";
      HandOnRxLine(line);
    }
  }
  static int Lines(const std::string& s) {
    int n = 0;
    for (char c : s) n += c == '\n';
    return n;
  }
};

TEST_F(TracksTest, AFullTrackMemoryIsSavedWithLoggingOn) {
  G.set.LogOn = true;
  HearMoves(TrackFullCount + 1);
  const std::vector<std::string> files = platform::ListFiles("HSTS\\TK*.HST");
  ASSERT_EQ(files.size(), 1u);
  const std::string file = ReadStationFile("HSTS\\" + files[0]);
  EXPECT_EQ(Lines(file), TrackFullCount);
  EXPECT_EQ(file.substr(0, 9), "SX000    ") << "station lines as stored, oldest first";
  EXPECT_EQ(G.dec.TrackCount, 1) << "the memory starts again after the save";
}

TEST_F(TracksTest, ASecondSaveInTheSameMinuteExtendsThatMinutesFile) {
  G.set.LogOn = true;
  for (int round = 0; round < 2; ++round) {
    for (int i = 1; i <= 3; ++i) G.dec.TrackMemory[size_t(i)] = Row(10 * round + i);
    G.dec.TrackCount = 3;
    SaveTracks();
    EXPECT_EQ(G.dec.TrackCount, 0);
  }
  const std::string file = ReadStationFile("HSTS\\TK211405.HST");
  EXPECT_EQ(Lines(file), 6) << "nothing the first save wrote is lost";
  EXPECT_EQ(file.substr(0, 9), Call(1));
  EXPECT_NE(file.find(Call(13)), std::string::npos);
  EXPECT_NE(QuestionLine().find(" Saving TK211405"), std::string::npos);
}

TEST_F(TracksTest, WithLoggingOffAFullMemoryLosesItsTenOldestPoints) {
  HearMoves(TrackFullCount + 1);
  EXPECT_FALSE(Exists("HSTS\\TK211405.HST"));
  EXPECT_EQ(G.dec.TrackCount, TrackFullCount - 10 + 1);
  // The points that stay keep their order, oldest first, and the newest comes last.
  for (int i = 1; i <= G.dec.TrackCount; ++i)
    ASSERT_EQ(G.dec.TrackMemory[size_t(i)].Mid(1, 5), "SX" + Three(i + 9)) << i;
  // A second thinning drops the next ten.
  HearMoves(10, TrackFullCount + 1);
  EXPECT_EQ(G.dec.TrackCount, TrackFullCount - 20 + 10 + 1);
  for (int i = 1; i <= G.dec.TrackCount; ++i)
    ASSERT_EQ(G.dec.TrackMemory[size_t(i)].Mid(1, 5), "SX" + Three(i + 19)) << i;
  // A backup save with logging off leaves a memory with room as it is.
  const int before = G.dec.TrackCount;
  SaveBackup("BAKS\\BACKUP.BK");
  EXPECT_EQ(G.dec.TrackCount, before);
}

TEST_F(TracksTest, BeaconLogWritesTheChronologicalListWhenLoggingIsOn) {
  PutStatus(3, 5);
  WriteBeaconLog();
  EXPECT_FALSE(Exists("LOGS\\BL211405.LOG")) << "logging off";
  G.set.LogOn = true;
  WriteBeaconLog();
  const std::string log = ReadStationFile("LOGS\\BL211405.LOG");
  EXPECT_EQ(Lines(log), 5);
  EXPECT_EQ(log.substr(0, log.find("\r\n")), "ST001     211401 >news 001") << "trailing blanks removed";
  EXPECT_EQ(text::RTrim(G.dec.LastLoggedLine), "ST004     211404 >news 004") << "line ChronoCount - 1";
}

TEST_F(TracksTest, AFullChronologicalListAsksForTheLogOnTheNextTick) {
  G.set.LogOn = true;
  PutStatus(1, MaxChrono);
  WriteBeaconLog();
  st_.RemoveFile("LOGS\\BL211405.LOG");
  // The line logged last reaches the oldest end after MaxChrono - 2 more lines.
  for (int i = 0; i < MaxChrono - 2; ++i) AppendChrono(Call(1) + " 211405 >more " + Three(i));
  EXPECT_TRUE(G.dec.LogWriteRequest);
  st_.RunFor(6);
  EXPECT_FALSE(G.dec.LogWriteRequest);
  EXPECT_TRUE(Exists("LOGS\\BL211405.LOG"));
}

TEST_F(TracksTest, AMissingLogDirectoryEndsOnlyThatFile) {
  G.set.LogOn = true;
  PutStations(1);
  PutStatus(1, 2);
  G.dec.TrackMemory[1] = Row(1);
  G.dec.TrackCount = 1;
  st_.RemoveFile("LOGS\\README");
  std::filesystem::remove_all(platform::ResolveName("LOGS"));
  SaveBackup("BAKS\\BACKUP.BK");
  EXPECT_FALSE(G.files.LastSaveFailed) << "the backup itself is written";
  EXPECT_TRUE(Exists("HSTS\\TK211405.HST"));
  EXPECT_TRUE(G.dec.LastLoggedLine.empty()) << "a log that was not written is asked for again";
}

}  // namespace
}  // namespace kelm
