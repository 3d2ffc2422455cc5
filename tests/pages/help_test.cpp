// The help menu and the text file viewer: pages of 23 (SYSTEM) and 22 (README) lines on 25 rows,
// PgDn, Down, Q and the 80 s limit, file names and folders, files that would garble a careless
// viewer (overlong lines, control bytes, no final line end), and the help items of the menu.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <utility>

#include "core/state.h"
#include "files/file_state.h"
#include "map/map_state.h"
#include "pages/help.h"
#include "pages/lists.h"
#include "pages/page_state.h"
#include "pages/pages_fixture.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "platform/platform.h"

namespace kelm {
namespace {

namespace scan = platform::scan;

struct Viewer : testing::PagesTest {
  // "L01".."Ln", CR LF each.
  static std::string Numbered(int n) {
    std::string s;
    for (int i = 1; i <= n; ++i) s += "L" + text::Right("0" + std::to_string(i), 2) + "\r\n";
    return s;
  }
  std::string Trimmed(int row) const { return text::RTrim(Row(row)); }
  double Now() const { return st_.Epoch(); }
};

TEST_F(Viewer, ASystemFileShows23LinesAReadmeFile22AndAShortFileWhole) {
  struct Case {
    const char* name;
    int where, lines;
    int firstPage;  // lines shown before the viewer waits
  } cases[] = {
      {"SYSTEM\\LONG.SYS", 0, 60, 23},
      {"README\\LONG.TXT", 1, 60, 22},
      {"SYSTEM\\SHORT.SYS", 0, 5, 5},
  };
  for (const Case& c : cases) {
    st_.WriteFile(c.name, Numbered(c.lines));
    const double start = Now();
    ViewTextFile(c.where == 0 ? text::Mid(c.name, 8) : text::Mid(c.name, 8, 4), c.where);
    EXPECT_EQ(Trimmed(c.firstPage), "L" + text::Right("0" + std::to_string(c.firstPage), 2)) << c.name;
    EXPECT_EQ(Trimmed(c.firstPage + 1), "") << c.name;
    // A short file's only page waits for its key as every page does.
    EXPECT_NEAR(Now() - start, 80, 1) << c.name << ": without a key the viewer stops after 80 s";
    EXPECT_EQ(Trimmed(25), "") << "the prompt line is cleared at the end";
  }
}

TEST_F(Viewer, PgDnShowsTheNextPageDownOneLineAndQEnds) {
  st_.WriteFile("SYSTEM\\LONG.SYS", Numbered(60));
  st_.Key(platform::ExtKey(scan::PgDn), 5);
  st_.Key(platform::ExtKey(scan::Down), 10);
  st_.Key("q", 15);
  const double start = Now();
  ViewTextFile("LONG.SYS", 0);
  // Page two scrolled page one away: L24..L46 on rows 1-23, then one more line for Down.
  EXPECT_EQ(Trimmed(1), "L25");
  EXPECT_EQ(Trimmed(23), "L47");
  EXPECT_EQ(Trimmed(24), "");
  EXPECT_NEAR(Now() - start, 15, 1) << "Q ends the viewing at once";
}

TEST_F(Viewer, SpaceAndEnterPageAndTheLastPageWaitsForTheKeyThatEndsTheViewer) {
  st_.WriteFile("SYSTEM\\LONG.SYS", Numbered(50));
  st_.Key(" ", 5);
  st_.Key("\r", 10);
  st_.Key("q", 15);
  st_.Key("l", 16);
  const double start = Now();
  ViewTextFile("LONG.SYS", 0);
  EXPECT_EQ(Trimmed(23), "L50");
  EXPECT_NEAR(Now() - start, 15, 1) << "the last page stays until its Q";
  EXPECT_TRUE(st_.vb().KeysPending()) << "the Q was used up by the viewer, nothing more";
}

TEST_F(Viewer, OverlongLinesControlBytesAndNoFinalLineEndDoNotGarbleTheScreen) {
  const std::string content = std::string("short\r\n") + std::string(200, 'x') + "\r\n" +
                              "bad\x1b[2Jesc\abell\b\b\bback\r\n" + std::string("nul\0byte\r\n", 10) +
                              "last line without a line end";
  st_.WriteFile("README\\ODD.TXT", content);
  ViewTextFile("ODD", 1);
  EXPECT_EQ(Trimmed(1), "short");
  EXPECT_EQ(Trimmed(2), std::string(80, 'x'));
  EXPECT_EQ(Trimmed(3), std::string(80, 'x'));
  EXPECT_EQ(Trimmed(4), std::string(40, 'x'));
  EXPECT_EQ(Trimmed(5), "bad.[2Jesc.bell...back");
  EXPECT_EQ(Trimmed(6), "nul.byte");
  EXPECT_EQ(Trimmed(7), "last line without a line end");
  for (int r = 8; r <= 25; ++r) EXPECT_EQ(Trimmed(r), "") << "row " << r;
}

TEST_F(Viewer, NamesGetTxtAndTheirFolder) {
  namespace fs = std::filesystem;
  fs::create_directories(fs::path(st_.Dir()) / "DOCS");
  st_.WriteFile("README\\AEA.TXT", "the AEA notes\r\n");
  st_.WriteFile("DOCS\\NOTES.TXT", "notes as typed\r\n");
  st_.WriteFile("README\\KEEP.DOC", "an extension of its own\r\n");
  struct Case {
    const char* name;
    int where;
    const char* first;
  } cases[] = {
      {"AEA", 1, "the AEA notes"},
      {"\\DOCS\\NOTES.TXT", 99, "notes as typed"},
      {"KEEP.DOC", 1, "an extension of its own"},
  };
  for (const Case& c : cases) {
    ViewTextFile(c.name, c.where);
    EXPECT_EQ(Trimmed(1), c.first) << c.name;
  }
}

TEST_F(Viewer, AMissingFileIsReportedAsFileNotFound) {
  ViewTextFile("NOPE", 1);
  EXPECT_EQ(G.diag.LastErrorCode, 53);
  EXPECT_NE(Row(1).find("README\\NOPE.TXTNot"), std::string::npos) << Row(1);
}

// The screen as it stands when the station reads `key` (the page a key meets), "" until then.
struct ScreenAtKey {
  ScreenAtKey(testing::Station& st, std::string key) : st_(st), key_(std::move(key)) {
    st_.vb().onKeyRead = [this](const std::string& k) {
      if (k == key_ && screen.empty()) screen = platform::Screen().Dump();
    };
  }
  ~ScreenAtKey() { st_.vb().onKeyRead = nullptr; }
  std::string Row(int row) const {
    std::string line;
    std::istringstream in(screen);
    for (int r = 1; r <= row && std::getline(in, line); ++r) {
    }
    return line;
  }
  testing::Station& st_;
  std::string key_;
  std::string screen;
};

TEST_F(Viewer, AnEscapeSequenceInAReadmeNameIsNotPrinted) {
  st_.WriteFile("README\\A\x1b[2J.TXT", "x\r\n");
  ScreenAtKey listing(st_, "E");
  Keys("?fEND\r");
  EXPECT_EQ(listing.screen.find('\x1b'), std::string::npos) << listing.screen;
  EXPECT_NE(listing.Row(6).find("A.[2J.TXT"), std::string::npos) << listing.screen;
}

struct HelpMenu_ : testing::PagesTest {
  // Types `keys`; a help file that waits for a key is left with Q a second later.
  void Help(const std::string& keys, bool leaveFile = true) {
    st_.Type(keys);
    if (leaveFile) st_.Key("q", 1);
    Drain();
  }
};

TEST_F(HelpMenu_, ItemsShowTheirHelpFilesUntilQ) {
  struct Case {
    std::string keys;
    int row;
    const char* text;  // on `row` while the item is shown
  } cases[] = {
      {"?n", 1, " KELM KEY SUMMARY"},
      {"?h", 1, " KELM HELP"},
      {"?d", 1, " DIGIPEATER PATHS"},
      {"?a", 15, "K E L M"},                   // the title screen: a page with no keys of its own
      {"?s", 25, "Table [/] for left one"},    // the symbol chart
  };
  for (const Case& c : cases) {
    G.scr.DisplayMode = "OTHR";
    ScreenAtKey shown(st_, "q");
    Help(c.keys);
    EXPECT_NE(shown.Row(c.row).find(c.text), std::string::npos) << c.keys << ": the page the Q met:\n" << shown.screen;
    // The Q is used up by the help and never reaches the station's keys (it would ask to quit);
    // the page the help was opened from (here none: the map) is back.
    EXPECT_FALSE(G.files.QuitRequested);
    EXPECT_EQ(G.scr.DisplayMode, " MP") << c.keys;
    EXPECT_EQ(Row(25).find("Quit"), std::string::npos) << c.keys << ": " << Row(25);
  }
}

// Q from a help text, the key summary or the title screen gives back the page the help was
// opened from, drawn again: a list at its page, the status list, the map.
TEST_F(HelpMenu_, QReturnsToThePageTheHelpWasOpenedFrom) {
  PutStations(30);
  struct Case {
    const char* page;   // the keys that show the page
    const char* help;   // the help item
    const char* mode;   // the page's mode afterwards
    int row;
    const char* text;   // on `row` afterwards
  } cases[] = {
      {"p", "?h", "POS", 2, " POSITIONS "},
      {"l", "?n", "LSL", 2, " LATEST STATUS PACKET from each station "},
      {" ", "?a", " MP", 25, " DISPLAYS:"},
  };
  for (const Case& c : cases) {
    Keys(c.page);
    Key(platform::ExtKey(scan::PgDn));  // a list's second page (on the map: a zoom)
    std::string body;
    for (int r = 6; r <= 21; ++r) body += Row(r) + "\n";
    Help(c.help);
    EXPECT_EQ(G.scr.DisplayMode, c.mode) << c.page << c.help;
    EXPECT_NE(Row(c.row).find(c.text), std::string::npos) << c.page << c.help << ":\n" << st_.Dump();
    if (std::string(c.mode) == " MP") continue;
    std::string again;
    for (int r = 6; r <= 21; ++r) again += Row(r) + "\n";
    EXPECT_EQ(again, body) << c.page << c.help << ": the same page of the list";
  }
}

// PgDn, Down, Enter and Space past the end of a text keep it up; the next other key closes it.
TEST_F(Viewer, PagingPastTheEndKeepsTheLastPage) {
  st_.WriteFile("SYSTEM\\LONG.SYS", Numbered(30));
  st_.Key(platform::ExtKey(scan::PgDn), 5);   // the last page
  st_.Key(platform::ExtKey(scan::PgDn), 10);  // past the end
  st_.Key(platform::ExtKey(scan::Down), 12);
  st_.Key(" ", 14);
  st_.Key("\r", 16);
  st_.Key("q", 20);
  const double start = Now();
  ViewTextFile("LONG.SYS", 0);
  EXPECT_NEAR(Now() - start, 20, 1) << "only the Q closed it";
  EXPECT_FALSE(st_.vb().KeysPending());
  EXPECT_EQ(Trimmed(23), "L30") << "the last page as it was";
  EXPECT_EQ(Trimmed(1), "L08");
}

// The About item: the title screen with the version, the call, the station directory and the
// configuration file.
TEST_F(HelpMenu_, AboutShowsVersionCallDirectoryAndConfiguration) {
  ScreenAtKey shown(st_, "q");
  Help("?a");
  EXPECT_NE(shown.screen.find("Version " + std::string(KELM_VERSION)), std::string::npos) << shown.screen;
  EXPECT_NE(shown.screen.find("Station " + text::Trim(G.set.MyCall)), std::string::npos) << shown.screen;
  EXPECT_NE(shown.screen.find("Station directory " + st_.Dir()), std::string::npos) << shown.screen;
  EXPECT_NE(shown.screen.find("Configuration file " + st_.Dir() + "/CFIG821.KEL"), std::string::npos)
      << shown.screen;
}

TEST_F(HelpMenu_, HelpShowsTwoMemoryFiguresAfterItsFile) {
  st_.Type("h");
  st_.Key("q", 1);
  HelpMenu();  // called directly: the loop's top line would cover the figures at once
  EXPECT_EQ(Read(1, 52, 8), " Memory:");
  EXPECT_GT(text::Val(Read(1, 60, 10)), 0) << Row(1);
  EXPECT_EQ(G.scr.DisplayMode, "HELP");
}

TEST_F(HelpMenu_, MapsItemWidensTheRangeAndF1ShowsTheCdMap) {
  G.set.ViewRange = 64;
  st_.Key(platform::ExtKey(scan::F1));
  Help("m", false);
  EXPECT_EQ(G.set.ViewRange, 512);
  EXPECT_EQ(G.map.MapListEntries[0].Name.Trimmed(), "CD.MAP");
}

TEST_F(HelpMenu_, FilesItemListsTheReadmeFolderAndViewsTheNameTyped) {
  st_.WriteFile("README\\AEA.TXT", "the AEA notes\r\n");
  {
    ScreenAtKey listing(st_, "E");
    Help("?fEND\r", false);
    EXPECT_EQ(listing.Row(2), "select any of these files to review and use the PageDOWN and the DOWN arrow");
    EXPECT_NE(listing.Row(6).find("AEA.TXT"), std::string::npos) << listing.screen;
    EXPECT_NE(listing.Row(6).find("TROUBLE.TXT"), std::string::npos) << listing.screen;
  }
  ScreenAtKey viewed(st_, "q");
  Help("?faea\r");
  EXPECT_EQ(viewed.Row(1), "the AEA notes");
}

TEST_F(HelpMenu_, TheUKeyShowsThePathHelpBeforeThePathQuestion) {
  st_.Type("u");
  st_.Key("q", 1);
  st_.Key("\r", 2);
  Drain();
  EXPECT_EQ(text::Left(Row(1), 11), " DIGIPEATER") << "the path help stays above the path question";
  EXPECT_EQ(text::RTrim(Row(2)), "");
  EXPECT_EQ(text::Left(Row(3), 28), " Every packet KELM sends goe");
}

}  // namespace
}  // namespace kelm
