// The GPX and KML export: the moments of row time stamps, text made safe for XML, the demo
// channel's recorded tracks read back by gpsbabel (GPX and KML, from the command line and from the
// running station) equal to the track history's points, a station whose comment holds markup and
// control bytes read back intact and safe, the FILE menu item, and the command line's mistakes.
#include "files/export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <tuple>

#include "decode/receive_commit.h"
#include "files/backup_fixture.h"
#include "files/tracks.h"
#include "platform/platform.h"
#include "platform/posix.h"

namespace kelm {
namespace {

using testing::BackupTest;

constexpr double Jan21At1405 = 1800540300.0;  // the fixture's clock: 2027-01-21T14:05:00Z

std::string BinaryDir() {
  const char* env = std::getenv("KELM_BINARY_DIR");
  return env ? env : KELM_BINARY_DIR;
}

// Runs a shell command; its standard output, and its exit status in `status`.
std::string Shell(const std::string& command, int& status) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  std::array<char, 4096> buf;
  for (size_t n; (n = std::fread(buf.data(), 1, buf.size(), p)) > 0;) out.append(buf.data(), n);
  const int ws = pclose(p);
  status = WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
  return out;
}

bool HaveGpsbabel() {
  int status = 0;
  Shell("command -v gpsbabel >/dev/null 2>&1", status);
  return status == 0;
}
#define NEED_GPSBABEL() \
  if (!HaveGpsbabel()) GTEST_SKIP() << "gpsbabel is not installed (apt-get install gpsbabel): no read-back"

struct Point {
  double lat, lon, time;
  bool operator<(const Point& o) const { return std::tie(time, lat, lon) < std::tie(o.time, o.lat, o.lon); }
};

// Splits one line of gpsbabel's unicsv output (quoted fields may hold commas).
std::vector<std::string> CsvFields(const std::string& line) {
  std::vector<std::string> f(1);
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '\r' && i + 1 == line.size()) break;  // unicsv ends its lines with CR LF
    if (c == '"' && quoted && i + 1 < line.size() && line[i + 1] == '"') f.back() += line[++i];  // ""
    else if (c == '"') quoted = !quoted;
    else if (c == ',' && !quoted) f.emplace_back();
    else f.back() += c;
  }
  return f;
}

// What gpsbabel reads from `file` (tracks with `tracks`, else waypoints) as rows of named columns.
std::vector<std::map<std::string, std::string>> ReadBack(const std::string& file, const std::string& format,
                                                         bool tracks) {
  int status = -1;
  const std::string out = Shell("gpsbabel " + std::string(tracks ? "-t " : "") + "-i " + format + " -f '" + file +
                                  "' -o unicsv,utc=0 -F - 2>&1",
                              status);
  EXPECT_EQ(status, 0) << out;
  std::istringstream in(out);
  std::string line;
  std::getline(in, line);
  const std::vector<std::string> names = CsvFields(line);
  std::vector<std::map<std::string, std::string>> rows;
  while (std::getline(in, line)) {
    const std::vector<std::string> f = CsvFields(line);
    std::map<std::string, std::string> row;
    for (size_t i = 0; i < names.size() && i < f.size(); ++i) row[names[i]] = f[i];
    rows.push_back(row);
  }
  return rows;
}

double UtcOf(const std::string& date, const std::string& time) {  // «yyyy/mm/dd», «hh:mm:ss»
  std::tm tm{};
  EXPECT_EQ(std::sscanf(date.c_str(), "%d/%d/%d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday), 3) << date;
  EXPECT_EQ(std::sscanf(time.c_str(), "%d:%d:%d", &tm.tm_hour, &tm.tm_min, &tm.tm_sec), 3) << time;
  tm.tm_year -= 1900, tm.tm_mon -= 1;
  return double(timegm(&tm));
}

std::vector<Point> TrackPointsReadBack(const std::string& file, const std::string& format) {
  std::vector<Point> points;
  for (auto& r : ReadBack(file, format, true))
    points.push_back({std::stod(r["Latitude"]), std::stod(r["Longitude"]), UtcOf(r["Date"], r["Time"])});
  std::sort(points.begin(), points.end());
  return points;
}

// The point of a track line as the file holds it: «ddmm.mmN» from column 19, «dddmm.mmW» from column
// 28, the stamp «ddhhmmz» from column 12, its day in January 2027 (the clock of these tests).
Point RowPointOfFile(const std::string& row) {
  EXPECT_EQ(row[17], 'z') << row;
  const double lat = std::stod(row.substr(18, 2)) + std::stod(row.substr(20, 5)) / 60;
  const double lon = std::stod(row.substr(27, 3)) + std::stod(row.substr(30, 5)) / 60;
  const int day = std::stoi(row.substr(11, 2)), hour = std::stoi(row.substr(13, 2)), minute = std::stoi(row.substr(15, 2));
  return {row[25] == 'S' ? -lat : lat, row[35] == 'E' ? lon : -lon,
          1798761600.0 + (day - 1) * 86400.0 + hour * 3600.0 + minute * 60.0};  // 2027-01-01T00:00:00Z + ...
}

void ExpectSamePoints(std::vector<Point> got, std::vector<Point> want, const std::string& what) {
  std::sort(want.begin(), want.end());
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].lat, want[i].lat, 1e-5) << what << " point " << i;
    EXPECT_NEAR(got[i].lon, want[i].lon, 1e-5) << what << " point " << i;
    EXPECT_NEAR(got[i].time, want[i].time, 1) << what << " point " << i;
  }
}

std::string Replace(std::string s, const std::string& from, const std::string& to) {
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) s.replace(at, from.size(), to);
  return s;
}

// ---- Time stamps ------------------------------------------------------------------------------

TEST(ExportStamp, TheLatestMomentTheStampCanMeanBeforeTheRowWasWritten) {
  const double ref = Jan21At1405;  // 2027-01-21T14:05:00Z
  struct Case {
    const char* stamp;
    float zone;
    double want;  // NaN: no time
    const char* why;
  } cases[] = {
      {"211400z", 0, 1800540000, "this month"},
      {"220300z", 0, 1800586800, "up to a day ahead: a fast clock, still this month"},
      {"251200z", 0, 1798200000, "four days ahead: the month before (2026-12-25T12:00:00Z)"},
      {"311200z", 0, 1798718400, "2026-12-31T12:00:00Z"},
      {"210905/", -5, 1800540300, "local time five hours behind UTC"},
      {"210905 ", -5, 1800540300, "the own local form, a blank after the minutes"},
      {"140500h", 0, 1800540300, "hours, minutes, seconds of today"},
      {"160000h", 0, 1800460800, "two hours ahead: yesterday (2027-01-20T16:00:00Z)"},
      {"321200z", 0, NAN, "no day 32"},
      {"212460z", 0, NAN, "minute 60"},
      {"2114  z", 0, NAN, "blank digits"},
      {"211405x", 0, NAN, "no such form"},
      {"2114", 0, NAN, "too short"},
  };
  for (const Case& c : cases) {
    const double got = StampTime(c.stamp, ref, c.zone);
    if (std::isnan(c.want))
      EXPECT_TRUE(std::isnan(got)) << c.stamp << ": " << c.why;
    else
      EXPECT_EQ(got, c.want) << c.stamp << ": " << c.why;
  }
  // A day the month before lacks: the latest month that has it (29 February of a leap year).
  EXPECT_EQ(StampTime("291200z", 1835697600 /* 2028-03-03T12:00:00Z */, 0), 1835438400 /* 2028-02-29T12:00:00Z */);
  EXPECT_EQ(StampTime("301200z", 1804075200 /* 2027-03-03T12:00:00Z */, 0), 1801310400 /* 2027-01-30T12:00:00Z */);
}

// ---- Text for XML -----------------------------------------------------------------------------

// True when `s` is valid UTF-8 holding only characters XML 1.0 allows.
bool XmlSafeUtf8(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    int len = c < 0x80 ? 1 : c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    if (len == 0 || i + size_t(len) > s.size()) return false;
    char32_t cp = len == 1 ? c : len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
    for (int k = 1; k < len; ++k) {
      const unsigned char cc = static_cast<unsigned char>(s[i + size_t(k)]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    const bool allowed = cp == 9 || cp == 10 || cp == 13 || (cp >= 0x20 && cp <= 0xD7FF) ||
                         (cp >= 0xE000 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0x10FFFF);
    if (!allowed || (len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000)) return false;
    i += size_t(len);
  }
  return true;
}

TEST(ExportXmlText, MarkupEscapedControlsDroppedAndUtf8Kept) {
  struct Case {
    std::string in, want;
  } cases[] = {
      {"a<b>&c\"d'e", "a&lt;b&gt;&amp;c&quot;d&apos;e"},
      {"bell\x07 esc\x1b[2J del\x7f nul" + std::string(1, '\0') + "!", "bell esc[2J del nul!"},
      {"tab\there", "tab here"},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x93\xa1", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x93\xa1"},  // é € and an emoji
      {"caf\xe9", "caf\xc3\xa9"},                       // Latin-1 é becomes UTF-8
      {"c1\xc2\x85 \x85x", "c1 x"},                     // NEL, in UTF-8 or alone: a control, dropped
      {"\xef\xbf\xbe", "\xc3\xaf\xc2\xbf\xc2\xbe"},     // U+FFFE is no XML character: three Latin-1 bytes
      {"\xed\xa0\x80", "\xc3\xad\xc2\xa0"},             // a surrogate: Latin-1, its control byte dropped
      {"\xe2\x82", "\xc3\xa2"},                         // a sequence cut short
  };
  for (const Case& c : cases) EXPECT_EQ(XmlText(c.in), c.want) << c.in;
  // Every byte, alone and after each lead byte: always valid UTF-8 with XML characters only.
  for (int a = 0; a < 256; ++a)
    for (int b : {0x41, 0x80, 0x9f, 0xa0, 0xbf, 0xc3, 0xff}) {
      const std::string s{char(a), char(b), char(0x80 + a % 64)};
      ASSERT_TRUE(XmlSafeUtf8(XmlText(s))) << a << " " << b;
    }
}

// ---- Read back by gpsbabel --------------------------------------------------------------------

class ExportTest : public BackupTest {
 public:
  // Plays the shipped demo traffic once, then moves two of its mobiles over `minutes` minutes (one
  // report a minute): both report kinds, the receive time and the report's own time stamp.
  void HearDemoAndMoves(int minutes) {
    std::vector<std::string> lines;
    ASSERT_EQ(platform::ReadLines("DEMO\\TRAFFIC.TXT", lines), 0);
    for (std::string line : lines) {
      if (line.empty() || line[0] == '#') continue;
      st_.vb().Advance(11);  // past the duplicate window
      Hear(Replace(Replace(Replace(line, "{DHM}", Dhm()), "{MYCALL9}", "NOCALL   "), "{MYCALL}", "NOCALL"));
    }
    for (int m = 1; m <= minutes; ++m) {
      st_.vb().Advance(60);
      const std::string north = text::Right("0" + std::to_string(30 + m), 2);
      Hear("N0CALL-5>KELMT3,WIDE2-1:@" + Dhm() + "z39" + north + ".80N/10452.57W>045/032 Commute home");
      Hear("KC0ZQT>KELMT3,WIDE1-1:!3951." + north + "N/104" + north + ".42W[Walking the trail loop");
    }
  }
  static void Hear(std::string line) { HandOnRxLine(line); }
  std::string Dhm() const {
    const platform::CivilTime t = platform::UtcNow();
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d%02d%02d", t.day, t.hour, t.minute);
    return buf;
  }
  // The station directory's files were written now: their times are the virtual clock's.
  void StampFilesNow() {
    namespace fs = std::filesystem;
    const auto now = fs::file_time_type::clock::now() +
                     std::chrono::duration_cast<fs::file_time_type::duration>(
                         std::chrono::duration<double>(platform::EpochNow() - platform::RealEpochNow()));
    for (const auto& e : fs::recursive_directory_iterator(st_.Dir()))
      if (e.is_regular_file()) fs::last_write_time(e.path(), now);
  }
  std::vector<Point> HistoryPoints() {
    std::vector<Point> points;
    for (const std::string& name : platform::ListFiles("HSTS\\*.HST")) {
      std::vector<std::string> lines;
      EXPECT_EQ(platform::ReadLines("HSTS\\" + name, lines), 0);
      for (const std::string& l : lines)
        if (!l.empty()) points.push_back(RowPointOfFile(l));
    }
    return points;
  }
  std::string TempFile(const std::string& name) { return st_.Dir() + "/" + name; }
};

TEST_F(ExportTest, TheDemoChannelsTracksReadBackEqualToTheTrackHistory) {
  NEED_GPSBABEL();
  G.set.LogOn = true;
  HearDemoAndMoves(6);
  SaveBackup("BAKS\\BACKUP.BK");  // with logging on, the track memory goes to HSTS as well
  ASSERT_EQ(G.dec.TrackCount, 0);
  HearDemoAndMoves(3);  // and some more points stay in the memory
  ASSERT_GT(G.dec.TrackCount, 0);
  StampFilesNow();
  const std::vector<Point> history = HistoryPoints();
  ASSERT_GT(history.size(), 20u);

  std::vector<Point> running = history;  // the running station adds its track memory
  for (int i = 1; i <= G.dec.TrackCount; ++i) running.push_back(RowPointOfFile(G.dec.TrackMemory[size_t(i)].Str()));
  const ExportSet live = RunningStationExport();
  for (const char* format : {"gpx", "kml"}) {
    SCOPED_TRACE(format);
    // The command line: the station directory's backup and track history.
    const std::string out = TempFile(std::string("cli.") + format);
    int status = -1;
    const std::string said =
        Shell("'" + BinaryDir() + "/kelm' --export " + format + " --dir '" + st_.Dir() + "' '" + out + "'", status);
    ASSERT_EQ(status, 0) << said;
    ExpectSamePoints(TrackPointsReadBack(out, format), history, "kelm --export");
    EXPECT_EQ(ReadBack(out, format, false).size(), size_t(G.dec.StationTop - 1))
        << "every station of the backup but the demo's killed object";
    // The running station: the table, the history and the memory.
    const std::string mine = TempFile(std::string("live.") + format);
    std::ofstream(mine) << ExportDocument(live, *ExportFormatNamed(format), "test");
    ExpectSamePoints(TrackPointsReadBack(mine, format), running, "the running station");
  }
  // Stations read back with their call, symbol name and comment (the demo's digipeater).
  bool found = false;
  for (auto& w : ReadBack(TempFile("cli.gpx"), "gpx", false))
    if (w["Name"] == "KD0RLY") {
      found = true;
      EXPECT_EQ(w["Symbol"], "Digipeater");
      EXPECT_NE(w["Description"].find("hilltop site"), std::string::npos) << w["Description"];
    }
  EXPECT_TRUE(found);
}

TEST_F(ExportTest, AHostileCommentIsReadBackIntactAndSafe) {
  NEED_GPSBABEL();
  AddStation("EVIL-1   ");
  // As the station keeps it: the row's comment holds markup, an entity, control bytes, a Latin-1
  // byte and an escape sequence.
  G.dec.StationLine[size_t(G.dec.CurStation)] =
      "EVIL-1    @211400z3944.35N/10459.42W-<b>Tom&Jo</b>&amp;\x01\x1b[2J\x7f caf\xe9 ]]>\"q'";
  ASSERT_EQ(G.dec.StationLine[size_t(G.dec.CurStation)].Trimmed().back(), '\'') << "the whole comment in the row";
  const std::string want = "<b>Tom&Jo</b>&amp;[2J caf\xc3\xa9 ]]>\"q'";
  for (const char* format : {"gpx", "kml"}) {
    SCOPED_TRACE(format);
    const std::string file = TempFile(std::string("evil.") + format);
    std::ofstream(file) << ExportDocument(RunningStationExport(), *ExportFormatNamed(format), "test");
    bool found = false;
    for (auto& w : ReadBack(file, format, false))
      if (w["Name"] == "EVIL-1") {
        found = true;
        EXPECT_EQ(w["Description"], want);
      }
    EXPECT_TRUE(found);
    std::ifstream in(file);
    const std::string doc((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(XmlSafeUtf8(doc));
    EXPECT_EQ(doc.find("<b>"), std::string::npos);
  }
}

// ---- The FILE menu and the command line -------------------------------------------------------

TEST_F(ExportTest, TheFileMenuWritesTheRunningStation) {
  HearDemoAndMoves(2);
  st_.Type("f");
  st_.Type("x");
  st_.Type("k");
  st_.Type("\r");  // the proposed name, in the station directory
  st_.RunFor(1);
  ASSERT_TRUE(Exists("EXPORT.KML"));
  const std::string doc = ReadStationFile("EXPORT.KML");
  EXPECT_NE(doc.find("<name>KD0RLY</name>"), std::string::npos);
  EXPECT_NE(doc.find("<gx:Track>"), std::string::npos);
  EXPECT_NE(st_.Dump().find("Exported "), std::string::npos) << st_.Dump();
  // A name typed keeps its case and gets the extension.
  st_.Type("fxg");
  st_.Type("MyTrip\r");
  st_.RunFor(1);
  EXPECT_TRUE(platform::HostFileExists(st_.Dir() + "/MyTrip.GPX"));
}

TEST_F(ExportTest, TheCommandLineRefusesMistakesNamingItself) {
  struct Case {
    std::string args, said;
    int status;
  } cases[] = {
      {"svg out.svg", "the format is gpx or kml", 2},
      {"gpx", "no output file", 2},
      {"gpx --bogus out.gpx", "unknown option --bogus", 2},
      {"gpx '" + st_.Dir() + "/NOFILE.HST' out.gpx", "cannot read", 2},
      {"gpx --dir '" + st_.Dir() + "/none' out.gpx", "no station directory", 2},
      {"gpx --dir '" + st_.Dir() + "' '" + st_.Dir() + "/none/out.gpx'", "cannot write", 1},
  };
  for (const Case& c : cases) {
    int status = -1;
    const std::string said = Shell("cd '" + st_.Dir() + "' && '" + BinaryDir() + "/kelm' --export " + c.args + " 2>&1", status);
    EXPECT_EQ(status, c.status) << c.args << ": " << said;
    EXPECT_EQ(said.rfind("kelm --export: ", 0), 0u) << said;
    EXPECT_NE(said.find(c.said), std::string::npos) << c.args << ": " << said;
  }
}

}  // namespace
}  // namespace kelm
