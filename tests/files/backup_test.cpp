// Backup files: the name rules, the record order and texts (a golden file), a full station saved
// and reloaded page for page, load against append, the reload edge cases, damaged files, saves
// that fail at every write step, the quit dialogue, the start-up reload and network sharing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "decode/decode_state.h"
#include "files/backup_commands.h"
#include "files/backup_fixture.h"
#include "files/file_state.h"
#include "files/tracks.h"
#include "gps/gps_state.h"
#include "gps/nmea_log.h"
#include "messaging/bulletins.h"
#include "messaging/message_commands.h"
#include "messaging/message_state.h"

namespace kelm {
namespace {

using testing::BackupEpoch;
using testing::BackupTest;
using testing::Station;

const std::string GoldenPath = std::string(KELM_TEST_DATA_DIR) + "/../files/backup.golden";

TEST(BackupNames, CompleteFileNameAddsDirectoryAndExtensionUnlessGiven) {
  struct Case {
    const char *name, *want;
  } cases[] = {
      {"BACKUP.BK", "BAKS\\BACKUP.BK"}, {"FRIDAY", "BAKS\\FRIDAY.BK"},   {"A.B", "BAKS\\A.B.BK"},
      {"AB.C", "BAKS\\AB.C"},           {"\\OLD.BK", "\\OLD.BK"},        {"D:BACKUP", "D:BACKUP.BK"},
      {"..\\X.BK", "..\\X.BK"},         {"/srv/net/BACKUP.BK", "/srv/net/BACKUP.BK"},
      {"", ""},                         {"NONE", "BAKS\\NONE.BK"},
  };
  for (const Case& c : cases) EXPECT_EQ(CompleteFileName(c.name, "BAKS", "BK"), c.want) << c.name;
  EXPECT_EQ(CompleteFileName("TK211405", "HSTS", "HST"), "HSTS\\TK211405.HST");
}

TEST_F(BackupTest, DefaultNamesCarryTheClock) {
  EXPECT_EQ(DayHourMinute(), "211405");
  EXPECT_EQ(DailyBackupName(), "BAKS\\MN270121");
}

// A small station with one of everything, written as the file the station writes.
void SmallStation() {
  G.set.CenterLat = 39.5f;
  G.set.CenterLon = 104.25f;
  G.set.ViewRange = 64;
  G.dec.StatusLines[0] = "NOCALL    211400 >own status";
  BackupTest::PutStations(2);
  BackupTest::PutStatus(2, 2);
  BackupTest::PutMessages(1, 1, 2, 5);
  G.dec.StationActivity[0] = "*";
}

TEST_F(BackupTest, FileHoldsTheRecordsInTheirOrderAndForm) {
  SmallStation();
  const std::string text = BackupFileText();
  if (std::getenv("KELM_UPDATE_GOLDEN")) {
    std::ofstream(GoldenPath, std::ios::binary) << text;
    GTEST_SKIP() << "golden backup written";
  }
  std::ifstream in(GoldenPath, std::ios::binary);
  std::stringstream golden;
  golden << in.rdbuf();
  EXPECT_EQ(text, golden.str());
  // The view record as the numbers print: a leading and a trailing blank each.
  EXPECT_EQ(text.substr(0, text.find("\r\n")), "c, 39.5 , 104.25 , 64 ");
}

TEST_F(BackupTest, NoneWritesNothingAndSaveReportsWhereItWrites) {
  PutStations(3);
  ToggleNmeaLog();
  ASSERT_TRUE(G.gps.NmeaLogOpen);
  SaveBackup("BAKS\\NONE.BK");
  EXPECT_FALSE(Exists("BAKS\\NONE.BK"));
  EXPECT_FALSE(G.gps.NmeaLogOpen) << "the NMEA log is closed all the same";
  SaveBackup("BAKS\\BACKUP.BK");
  EXPECT_TRUE(Exists("BAKS\\BACKUP.BK"));
  EXPECT_NE(QuestionLine().find(" SAVING BAKS\\BACKUP.BK"), std::string::npos);
}

// A screen without the clock readings it shows (the top line's time, the list headers' time stamps).
std::string WithoutClock(std::string screen) {
  screen = std::regex_replace(screen, std::regex(R"(\d{4} OFF!)"), "hhmm OFF!");
  screen = std::regex_replace(screen, std::regex(R"(@\d{6}z\d?)"), "@ddhhmmz");
  return std::regex_replace(screen, std::regex(R"(@\d\d:\d\d:\d\d)"), "@hh:mm:ss");
}

// Every page the station shows, one screen each, after the keys that show them.
std::vector<std::string> AllPages(Station& st) {
  std::vector<std::string> pages;
  for (int n = 0; n < 400 && !G.keys.PendingKey.empty(); ++n) st.Pass();  // a page the reload asked for
  for (const char* key : {" ", "P", "L", "H", "A", "T", "R", "D"}) {
    st.Type(key);
    for (int n = 0; n < 400 && (st.vb().KeysPending() || !G.keys.PendingKey.empty()); ++n) st.Pass();
    st.Pass();
    pages.push_back(std::string(key) + "\n" + WithoutClock(st.Dump()));
  }
  return pages;
}

TEST(BackupRoundTrip, AFullStationComesBackPageForPage) {
  std::string file;
  std::vector<std::string> before;
  double savedAt = 0;
  {
    Station st(BackupEpoch);
    st.Start();
    G.set.StreetOutputOn = false;  // its passing note on the top line would come at other moments
    BackupTest::PutStations(MaxStationTop);
    BackupTest::PutStatus(MaxStatusEntry, MaxChrono);
    BackupTest::PutMessages(6, 5, MaxMessages, 17);
    G.set.CenterLat = 39.6f;  // a moved map view
    G.set.CenterLon = 104.7f;
    G.set.ViewRange = 32;
    ASSERT_EQ(G.dec.StationTop, 302);
    ASSERT_EQ(G.dec.StatusTop, 178);
    SaveBackup("BAKS\\BACKUP.BK");
    ASSERT_EQ(platform::ReadFile("BAKS\\BACKUP.BK", file), 0);
    savedAt = st.Epoch();
    before = AllPages(st);
  }
  Station st(BackupEpoch);
  st.WriteFile("BAKS\\BACKUP.BK", file);
  st.Start();
  G.set.StreetOutputOn = false;
  EXPECT_EQ(G.dec.StationTop, 302);
  EXPECT_EQ(G.dec.StatusTop, 178);
  EXPECT_EQ(G.dec.ChronoCount, MaxChrono);
  EXPECT_EQ(G.msg.IncomingCount, 6);
  EXPECT_EQ(G.msg.OutgoingCount, 5);
  EXPECT_EQ(G.set.ViewRange, 32);
  EXPECT_EQ(G.files.LastSkippedLines, 0);
  EXPECT_EQ(BackupFileText(), file) << "saved again, the reloaded station writes the same file";
  st.vb().Advance(savedAt - st.Epoch());  // the pages at the same clock as before
  const std::vector<std::string> after = AllPages(st);
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i], before[i]);
}

TEST_F(BackupTest, StartUpReloadsUnlessTheNoReloadSwitchIsGiven) {
  PutStations(4);
  SaveBackup("BAKS\\BACKUP.BK");
  const std::string file = ReadStationFile("BAKS\\BACKUP.BK");
  for (const char* line : {"", "/N"}) {
    Station st(BackupEpoch);
    st.WriteFile("BAKS\\BACKUP.BK", file);
    st.Start(line);
    EXPECT_EQ(G.dec.StationTop, std::string(line).empty() ? 4 : 0) << line;
  }
}

// Files keep the bytes as received: text in UTF-8 and text in another code come back unchanged.
TEST_F(BackupTest, TextIsKeptAsItsBytesWhateverItsCode) {
  const std::string utf8 = "Gr\xc3\xbc\xc3\x9f" "e aus M\xc3\xbc" "nchen 20\xc2\xb0" "C";
  const std::string latin1 = "Gr\xfc\xdf" "e \xe9t\xe9";
  AddStation(Call(1));
  G.dec.StationLine[size_t(G.dec.CurStation)] = Row(1).substr(0, 37) + utf8;
  G.dec.StatusLines[size_t(AddStatusLine(Call(1)))] = Call(1) + " 211403 >" + latin1;
  G.msg.IncomingLines[1] = Call(2) + ":" + utf8 + "{1";
  G.msg.IncomingCount = 1;
  // A control character is kept out of the file, also one written in UTF-8 (U+009B, which a
  // terminal showing the file could take for the start of a sequence).
  G.msg.IncomingLines[2] = Call(3) + ":a\x1b" "b\xc2\x9b" "c";
  G.msg.IncomingCount = 2;
  SaveBackup("BAKS\\CODES.BK");
  const std::string file = ReadStationFile("BAKS\\CODES.BK");
  EXPECT_NE(file.find(utf8), std::string::npos);
  EXPECT_NE(file.find(latin1), std::string::npos);
  ClearStations();
  ReloadBackup("CODES.BK");
  EXPECT_EQ(G.dec.StationLine[1].Trimmed(), Row(1).substr(0, 37) + utf8);
  EXPECT_EQ(G.dec.StatusLines[size_t(FindStatusLine(Call(1)))].Trimmed(), Call(1) + " 211403 >" + latin1);
  EXPECT_EQ(G.msg.IncomingLines[1], Call(2) + ":" + utf8 + "{1");
  EXPECT_EQ(file.find('\x1b'), std::string::npos);
  EXPECT_EQ(file.find("\xc2\x9b"), std::string::npos);
}

TEST_F(BackupTest, LoadReplacesAppendAddsAfterTheStationsHeld) {
  PutStations(3);
  PutStatus(3, 2);
  PutMessages(1, 1, 3, 3);
  SaveBackup("BAKS\\THREE.BK");
  ClearStations();
  for (int i = 1; i <= 2; ++i) {
    AddStation(Call(50 + i));
    G.dec.StationLine[size_t(G.dec.CurStation)] = Row(50 + i);
    G.dec.StatusLines[size_t(AddStatusLine(Call(50 + i)))] = Call(50 + i) + " 211400 >held";
  }
  G.msg.TrafficLines[1] = "HELD>RING   kept";
  G.msg.TrafficNewest = 1;

  AppendBackup("THREE");
  ASSERT_EQ(G.dec.StationTop, 5);
  EXPECT_EQ(G.dec.StationLine[1].Mid(1, 9), Call(51));
  EXPECT_EQ(G.dec.StationLine[3].Mid(1, 9), Call(1)) << "appended after the stations held";
  EXPECT_EQ(G.dec.StatusTop, 5);
  EXPECT_EQ(G.msg.IncomingCount, 0) << "an append loads no messages";
  EXPECT_EQ(G.msg.TrafficLines[1].Trimmed(), "HELD>RING   kept") << "nor the ring";
  EXPECT_EQ(G.msg.TrafficNewest, 1);
  EXPECT_EQ(FindStation(Call(2)), 4) << "the call index knows the appended rows";

  ReloadBackup("THREE.BK");
  EXPECT_EQ(G.dec.StationTop, 3);
  EXPECT_EQ(G.dec.StationLine[1].Mid(1, 9), Call(1));
  EXPECT_EQ(G.dec.StatusTop, 3);
  EXPECT_EQ(G.msg.TrafficNewest, MaxMessages);
  EXPECT_EQ(G.msg.IncomingCount, 1);
  EXPECT_EQ(G.keys.PendingKey, "R") << "messages: the message page comes next";
}

TEST_F(BackupTest, BulletinsComeBackInTheirOrderAndAreKnownAgain) {
  PutStations(2);
  PutStatus(2, 0);
  auto file = [](const char* from, const char* to, const std::string& text) {
    FileBulletin("To " + text::Pad(to, 9) + ":" + text, 3, from, to);
  };
  file("NOCALL-4", "BLN1", "from four");
  file("NOCALL-3", "BLNA", "announcement");
  file("NOCALL-3", "BLN1", "from three");
  const std::vector<std::string> held(G.msg.BulletinLines.begin() + 1, G.msg.BulletinLines.begin() + 4);
  SaveBackup("BAKS\\BLN.BK");
  EXPECT_NE(ReadStationFile("BAKS\\BLN.BK").find("b,NOCALL-3>BN1:from three\r\nb,NOCALL-3>BNA:announcement\r\n"),
            std::string::npos);

  // Load: the page as it was, and a bulletin heard again is a repeat, not a new line.
  EraseBulletins();
  ReloadBackup("BLN.BK");
  ASSERT_EQ(G.msg.BulletinCount, 3);
  EXPECT_EQ(std::vector<std::string>(G.msg.BulletinLines.begin() + 1, G.msg.BulletinLines.begin() + 4), held);
  G.msg.NewBulletin = false;
  file("NOCALL-4", "BLN1", "from four");
  EXPECT_EQ(G.msg.BulletinCount, 3);
  EXPECT_FALSE(G.msg.NewBulletin);

  // Append: the bulletins held stay as they are.
  EraseBulletins();
  file("NOCALL-5", "BLN1", "held");
  AppendBackup("BLN");
  ASSERT_EQ(G.msg.BulletinCount, 1);
  EXPECT_EQ(text::RTrim(G.msg.BulletinLines[1]), "NOCALL-5>BN1:held");

  // A file out of order (edited by hand) is put back in order, so that filing goes on sorting.
  EXPECT_EQ(LoadBackupLines({"b,N0B> BLN1   :second", "b,N0A> BLN1   :first"}, false), 0);
  file("N0AB", "BLN1", "between");
  ASSERT_EQ(G.msg.BulletinCount, 3);
  EXPECT_EQ(text::RTrim(G.msg.BulletinLines[1]), "N0A> BLN1   :first");
  EXPECT_EQ(text::RTrim(G.msg.BulletinLines[2]), "N0AB> BLN1  :between");
  EXPECT_EQ(text::RTrim(G.msg.BulletinLines[3]), "N0B> BLN1   :second");
}

TEST_F(BackupTest, AppendToAnEmptyTableIsALoad) {
  PutStations(2);
  PutStatus(2, 0);
  PutMessages(1, 0, 0, MaxMessages);
  SaveBackup("BAKS\\BACKUP.BK");
  ClearStations();
  AppendBackup("BACKUP.BK");
  EXPECT_EQ(G.dec.StationTop, 2);
  EXPECT_EQ(G.msg.IncomingCount, 1) << "loaded as in load mode";
}

// Loads the records `lines` (own status line NOCALL) in load mode.
int LoadRecords(const std::vector<std::string>& lines, bool append = false) {
  G.dec.StatusLines[0] = "NOCALL    211400 >own";
  return LoadBackupLines(lines, append);
}

TEST_F(BackupTest, ReloadEdgeCases) {
  // The own status line first: the backup is this station's, its messages come back.
  EXPECT_EQ(LoadRecords({"l,NOCALL    211400 >old own", "l,ST001     211403 >x", "s,To ST002    :hi{1",
                         "t,ST003    :yo{2", "p,ST001     @211403z3901.00N/10401.00W-"}),
            0);
  EXPECT_EQ(G.dec.StatusTop, 1);
  EXPECT_EQ(G.dec.StatusLines[0].Trimmed(), "NOCALL    211400 >own") << "the own line stays the current one";
  EXPECT_EQ(G.msg.OutgoingCount, 1);
  EXPECT_EQ(G.msg.IncomingCount, 1);
  EXPECT_GE(G.msg.OutgoingDue[1], st_.Clock());
  EXPECT_LE(G.msg.OutgoingDue[1], st_.Clock() + 60);
  EXPECT_EQ(G.msg.OutgoingPeriod[1], 120);

  // Another station's backup: stations and lists, no messages.
  EXPECT_EQ(LoadRecords({"l,K9XYZ     211400 >theirs", "s,To ST002    :hi{1", "t,ST003    :yo{2",
                         "p,ST001     @211403z3901.00N/10401.00W-"}),
            0);
  EXPECT_EQ(G.dec.StatusTop, 1);
  EXPECT_EQ(G.dec.StationTop, 1);
  EXPECT_EQ(G.msg.OutgoingCount + G.msg.IncomingCount, 0);

  // An older, longer station line (character 30 "."), and an own object that becomes a plain one.
  LoadRecords({"p,OLD1      1234567@211403z3901.00N/10401.00W-old", "p,OBJ1      +211403z3901.00N/10401.00W-"});
  EXPECT_EQ(G.dec.StationLine[1].Trimmed(), "OLD1      @211403z3901.00N/10401.00W-old") << "7 characters shorter";
  EXPECT_EQ(G.dec.StationLine[2].At(ColKind), '*');
}

TEST_F(BackupTest, DamagedFilesLoadWhatIsSoundAndCountTheRest) {
  const std::string good = "p,ST001     @211403z3901.00N/10401.00W-";
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    int stations, skipped;
  } cases[] = {
      {"garbage lines", {"#!\x01\x02", good, "no tag here", "xyz,abc", "p"}, 1, 4},
      {"unknown tag", {"q,whatever", good}, 1, 1},
      {"overlong station line", {"p," + std::string(81, 'A'), good}, 1, 1},
      {"overlong status line", {"l," + std::string(200, 'B'), good}, 1, 1},
      {"bad view", {"c, north , 104 , 64 ", "c, 1e9 , 0 , 64 ", good}, 1, 2},
      {"view range 0 or below", {"c, 39.5 , 104 , 0 ", "c, 39.5 , 104 , -64 ", good}, 1, 2},
      {"stations beyond the table", std::vector<std::string>(MaxStationTop + 5, good), MaxStationTop, 5},
      {"ring beyond its slots", std::vector<std::string>(MaxMessages + 2, "r,A>B        x"), 0, 2},
      {"bulletins beyond the page", std::vector<std::string>(MaxMessages + 2, "b,A> BLN1   :x"), 0, 2},
      {"overlong bulletin", {"b," + std::string(87, 'C'), good}, 1, 1},
      {"empty lines", {"", good, ""}, 1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LoadRecords(c.lines), c.skipped) << c.what;
    EXPECT_EQ(G.dec.StationTop, c.stations) << c.what;
  }
  // A control character in a record never reaches the tables (nor the screen).
  LoadRecords({"p,ST001\x1b[2J  @211403z3901.00N/10401.00W-"});
  EXPECT_EQ(G.dec.StationLine[1].View().find('\x1b'), std::string_view::npos);
}

TEST_F(BackupTest, CutShortCrlfAndLfFilesLoadAlike) {
  PutStations(5);
  SaveBackup("BAKS\\BACKUP.BK");
  const std::string crlf = ReadStationFile("BAKS\\BACKUP.BK");
  std::string lf;
  for (char c : crlf)
    if (c != '\r') lf += c;
  struct Case {
    const char* what;
    std::string content;
    int stations, skipped;
  } cases[] = {
      {"CR LF", crlf, 5, 0},
      {"LF", lf, 5, 0},
      {"DOS end mark", crlf + "\x1a", 5, 0},
      // Cut in the middle of the fourth station line: three stations and the half line skipped.
      {"cut short", crlf.substr(0, crlf.find("p,ST004") + 12), 3, 1},
  };
  for (const Case& c : cases) {
    st_.WriteFile("BAKS\\TEST.BK", c.content);
    ReloadBackup("TEST");
    EXPECT_EQ(G.dec.StationTop, c.stations) << c.what;
    EXPECT_EQ(G.files.LastSkippedLines, c.skipped) << c.what;
    if (c.skipped) {
      EXPECT_NE(QuestionLine().find("1 damaged line skipped"), std::string::npos) << c.what;
    }
  }
  // A missing file changes nothing.
  ReloadBackup("MISSING");
  EXPECT_EQ(G.dec.StationTop, 3);
}

TEST_F(BackupTest, ANamedOrOlderFileStopsTheFadeForTwoHours) {
  PutStations(1);
  SaveBackup("BAKS\\OLDER.BK");
  G.set.FadeMinutes = 120;
  ReloadBackup("OLDER");
  EXPECT_EQ(G.set.FadeMinutes, 0);
  st_.RunFor(7300);
  EXPECT_EQ(G.set.FadeMinutes, 120);
  SaveBackup("BAKS\\BACKUP.BK");
  ReloadBackup("BACKUP.BK");
  EXPECT_EQ(G.set.FadeMinutes, 120);
}

// ---- Writes that fail -------------------------------------------------------------------------

TEST_F(BackupTest, EveryFailedWriteStepKeepsTheOldFilesAndSaysSo) {
  G.set.LogOn = true;  // a save writes three files: the backup, the track history, the beacon log
  PutStations(2);
  SaveBackup("BAKS\\BACKUP.BK");
  const std::string oldBackup = ReadStationFile("BAKS\\BACKUP.BK");
  PutStations(3);  // the station learns more; a save now would change the file
  using platform::WriteStep;
  for (WriteStep step : {WriteStep::Create, WriteStep::Data, WriteStep::Flush, WriteStep::Rename}) {
    for (int n = 1;; ++n) {
      G.dec.TrackMemory[1] = Row(1);
      G.dec.TrackCount = 1;
      AppendChrono(Call(1) + " 211405 >news");
      st_.RemoveFile("HSTS\\TK211405.HST");
      st_.RemoveFile("LOGS\\BL211405.LOG");
      st_.WriteFile("BAKS\\BACKUP.BK", oldBackup);
      platform::InjectWriteFault(step, n, true);  // from the nth write on, as a full disk does
      SaveBackup("BAKS\\BACKUP.BK");
      platform::ClearWriteFaults();
      const std::string now = ReadStationFile("BAKS\\BACKUP.BK");
      const bool backupWritten = now != oldBackup;
      EXPECT_TRUE(now == oldBackup || now == BackupFileText()) << "never a half-written backup";
      if (n == 1) {
        EXPECT_FALSE(backupWritten) << int(step);
        EXPECT_NE(QuestionLine().find("Backup NOT saved"), std::string::npos) << QuestionLine();
        EXPECT_NE(QuestionLine().find("is as it was"), std::string::npos);
        EXPECT_FALSE(Exists("HSTS\\TK211405.HST"));
      } else {
        EXPECT_TRUE(backupWritten) << int(step) << " n=" << n;
      }
      const bool tracks = Exists("HSTS\\TK211405.HST"), log = Exists("LOGS\\BL211405.LOG");
      if (n == 2) {
        EXPECT_FALSE(tracks);
        EXPECT_EQ(G.dec.TrackCount, 1) << "points that were not written stay in memory";
      }
      if (n == 3) {
        EXPECT_TRUE(tracks && !log);
      }
      for (const auto& e : std::filesystem::directory_iterator(platform::ResolveName("BAKS")))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
      if (backupWritten && tracks && log) break;  // no fault fired: the sweep is complete
      ASSERT_LT(n, 10);
    }
  }
}

TEST_F(BackupTest, AGlitchThatClearsIsRetriedAndTheSaveSucceeds) {
  PutStations(2);
  platform::InjectWriteFault(platform::WriteStep::Flush, 1, false);
  SaveBackup("BAKS\\BACKUP.BK");
  EXPECT_FALSE(G.files.LastSaveFailed);
  EXPECT_EQ(ReadStationFile("BAKS\\BACKUP.BK"), BackupFileText());
}

// The question line names the cause, so the operator knows whether to free room or fix rights
// (the permission case itself cannot be shown to the superuser, so the platform fakes it too).
TEST_F(BackupTest, AFullOrReadOnlyDiskIsNamedAndTheOldBackupKept) {
  PutStations(2);
  SaveBackup("BAKS\\BACKUP.BK");
  const std::string old = ReadStationFile("BAKS\\BACKUP.BK");
  PutStations(3);
  using platform::WriteStep;
  struct Case {
    WriteStep step;
    const char* said;
  } cases[] = {{WriteStep::Data, "Backup NOT saved (disk full): BAKS\\BACKUP.BK is as it was"},
               {WriteStep::ReadOnly, "Backup NOT saved (read-only): BAKS\\BACKUP.BK is as it was"}};
  for (const Case& c : cases) {
    platform::InjectWriteFault(c.step, 1, true);
    SaveBackup("BAKS\\BACKUP.BK");
    platform::ClearWriteFaults();
    EXPECT_TRUE(G.files.LastSaveFailed) << c.said;
    EXPECT_NE(QuestionLine().find(c.said), std::string::npos) << QuestionLine();
    EXPECT_EQ(ReadStationFile("BAKS\\BACKUP.BK"), old) << c.said;
  }
}

TEST_F(BackupTest, AMissingOrReadOnlyDirectoryEndsTheSaveWithAMessage) {
  PutStations(2);
  SaveBackup("NOSUCHDIR\\BACKUP.BK");
  EXPECT_TRUE(G.files.LastSaveFailed);
  EXPECT_EQ(G.diag.LastErrorCode, 76);
  EXPECT_NE(st_.Dump().find("ERROR! Check"), std::string::npos) << st_.Dump();
  EXPECT_NE(QuestionLine().find("Backup NOT saved (no such directory): NOSUCHDIR\\BACKUP.BK is as it was"),
            std::string::npos)
      << QuestionLine();
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not stop the superuser";
  SaveBackup("BAKS\\BACKUP.BK");
  const std::string old = ReadStationFile("BAKS\\BACKUP.BK");
  const std::string baks = platform::ResolveName("BAKS");
  ASSERT_EQ(::chmod(baks.c_str(), 0555), 0);
  PutStations(3);
  SaveBackup("BAKS\\BACKUP.BK");
  ::chmod(baks.c_str(), 0755);
  EXPECT_TRUE(G.files.LastSaveFailed);
  EXPECT_EQ(ReadStationFile("BAKS\\BACKUP.BK"), old);
}

// ---- The quit dialogue ------------------------------------------------------------------------

TEST_F(BackupTest, QuitAnswers) {
  struct Case {
    const char* keys;
    bool quits;
    const char* file;  // the backup that must exist afterwards, "" none
  } cases[] = {
      {"qz", false, ""},                       // any other key resumes
      {"q\x1b", true, ""},                     // Esc ends at once, nothing saved
      {"qx", true, "BAKS\\BACKUP.BK"},         // eXit saves BACKUP.BK without a question
      {"qq\r\r", true, "BAKS\\BACKUP.BK"},     // Quit: the backup name, then the beacon question
      {"qqFRIDAY\r\r", true, "BAKS\\FRIDAY.BK"},
      {"qqn\r\r", true, ""},                   // N: no backup
  };
  for (const Case& c : cases) {
    Station st(BackupEpoch);
    st.Start();
    PutStations(2);
    st.Type(c.keys);
    st.RunFor(60);
    EXPECT_EQ(G.files.QuitRequested, c.quits) << c.keys;
    for (const char* f : {"BAKS\\BACKUP.BK", "BAKS\\FRIDAY.BK", "BAKS\\NONE.BK"})
      EXPECT_EQ(platform::FileExists(f), std::string(c.file) == f) << c.keys << " " << f;
  }
}

TEST_F(BackupTest, AQuitWhoseSaveFailsLeavesTheStationRunning) {
  PutStations(2);
  platform::InjectWriteFault(platform::WriteStep::Rename, 1, true);
  Keys("qx");
  platform::ClearWriteFaults();
  EXPECT_FALSE(G.files.QuitRequested);
  EXPECT_EQ(G.dec.StationTop, 2);
  EXPECT_NE(st_.Row(G.scr.ScreenRows).find("Backup NOT saved"), std::string::npos) << st_.Row(25);
  Keys("qx");
  EXPECT_TRUE(G.files.QuitRequested);
  EXPECT_TRUE(Exists("BAKS\\BACKUP.BK"));
}

TEST_F(BackupTest, NamedSaveProposesTheClockAndWritesTracksAndLogWithLoggingOff) {
  PutStations(2);
  G.dec.TrackMemory[1] = Row(1);
  G.dec.TrackCount = 1;
  AppendChrono(Call(1) + " 211405 >news");
  Keys("fs\r");  // the proposed name
  EXPECT_TRUE(Exists("BAKS\\BK211405.BK"));
  EXPECT_TRUE(Exists("HSTS\\TK211405.HST"));
  EXPECT_TRUE(Exists("LOGS\\BL211405.LOG"));
  EXPECT_FALSE(G.files.NamedSave);
  EXPECT_EQ(G.dec.TrackCount, 0);
}

TEST_F(BackupTest, ANamedSaveThatFailsLeavesTheNextOrdinarySaveWithoutLogs) {
  PutStations(2);
  G.dec.TrackMemory[1] = Row(1);
  G.dec.TrackCount = 1;
  AppendChrono(Call(1) + " 211405 >news");
  platform::InjectWriteFault(platform::WriteStep::Data, 1, true);
  Keys("fs\r");
  platform::ClearWriteFaults();
  EXPECT_TRUE(G.files.LastSaveFailed);
  EXPECT_FALSE(Exists("BAKS\\BK211405.BK"));
  SaveBackup("BAKS\\BACKUP.BK");  // logging is off
  EXPECT_TRUE(Exists("BAKS\\BACKUP.BK"));
  EXPECT_FALSE(Exists("HSTS\\TK211405.HST"));
  EXPECT_FALSE(Exists("LOGS\\BL211405.LOG"));
  EXPECT_EQ(G.dec.TrackCount, 1) << "the track memory is kept for a later log";
}

TEST_F(BackupTest, FileMenuLoadListsTheBackupsAndReloadsTheChosenOne) {
  PutStations(4);
  SaveBackup("BAKS\\FRIDAY.BK");
  ClearStations();
  st_.Type("\r");
  EXPECT_EQ(ChooseBackupFile(), "") << "Enter: no file";
  EXPECT_NE(st_.Dump().find("FRIDAY.BK"), std::string::npos) << st_.Dump();
  Keys("flfriday\r");
  EXPECT_EQ(G.dec.StationTop, 4);
  ClearStations();
  Keys("fl\r");
  EXPECT_EQ(G.dec.StationTop, 0);
  Keys("flb\r");
  EXPECT_EQ(G.dec.StationTop, 0) << "B is BACKUP.BK, which is not there";
}

// ---- Network sharing --------------------------------------------------------------------------

TEST_F(BackupTest, TheMasterSavesToTheSharedPathAndASlaveReloadsEveryPeriod) {
  char tmpl[] = "/tmp/kelm-share-XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const std::string share = tmpl;
  G.set.NetworkMode = "M";
  G.set.NetworkPath = share + "\\";
  G.set.NetworkPeriod = 20;
  PutStations(7);
  st_.RunFor(30);
  std::string file;
  ASSERT_EQ(platform::ReadFile(share + "/BACKUP.BK", file, true), 0) << "saved outside the station directory";

  Station slave(BackupEpoch);
  slave.Start();
  G.set.NetworkMode = "S";
  G.set.NetworkPath = share + "\\";
  G.set.NetworkPeriod = 20;
  slave.RunFor(30);
  EXPECT_EQ(G.dec.StationTop, 7);
  ClearStations();
  slave.RunFor(30);
  EXPECT_EQ(G.dec.StationTop, 7) << "reloaded again the next period, changed or not";
  std::remove((share + "/BACKUP.BK").c_str());
  ::rmdir(share.c_str());
}

// Every form of the network path the FILE menu's question can give: the file a master saves is
// the one a slave on the same disk reloads.
TEST_F(BackupTest, MasterAndSlaveMeetInTheSameFileWhateverThePathsForm) {
  struct Case {
    const char* path;    // as the question stores it (the answer and a "\")
    const char* stored;  // where the file is, within the station directory
  } cases[] = {
      {"SHARE\\", "SHARE/BACKUP.BK"},     // a directory of the station directory
      {"\\SHARE\\", "SHARE/BACKUP.BK"},  // the same, rooted
      {"D:\\", "BACKUP.BK"},              // a drive: the station directory's own
      {"\\", "BACKUP.BK"},                // no answer
  };
  std::filesystem::create_directories(st_.Dir() + "/SHARE");
  G.set.NetworkPeriod = 20;
  for (const Case& c : cases) {
    std::filesystem::remove(st_.Dir() + "/" + c.stored);
    G.set.NetworkPath = c.path;
    G.set.NetworkMode = "M";
    ClearStations();
    PutStations(7);
    st_.RunFor(30);
    EXPECT_TRUE(std::filesystem::exists(st_.Dir() + "/" + c.stored)) << c.path;
    G.set.NetworkMode = "S";
    ClearStations();
    st_.RunFor(30);
    EXPECT_EQ(G.dec.StationTop, 7) << c.path;
  }
}

TEST_F(BackupTest, NamesNeverLeaveTheStationDirectoryUnlessAFullPathIsTyped) {
  PutStations(1);
  SaveBackup("..\\ESCAPE.BK");
  EXPECT_TRUE(G.files.LastSaveFailed);
  EXPECT_EQ(G.diag.LastErrorCode, 64);
  EXPECT_NE(QuestionLine().find("(bad file name)"), std::string::npos) << QuestionLine();
  ReloadBackup("..\\..\\etc\\passwd");
  EXPECT_EQ(G.dec.StationTop, 1);
}

TEST_F(BackupTest, DailySaveAtMidnightWritesTheDatedFile) {
  Station st(1800576000.0 - 20);  // 2027-01-21 23:59:40
  st.Start();
  G.set.DailySaveOn = true;
  PutStations(2);
  st.RunFor(40);
  EXPECT_TRUE(platform::FileExists("BAKS\\MN270122"));
}

}  // namespace
}  // namespace kelm
