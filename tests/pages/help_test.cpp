// The help menu and the text file viewer: pages of 23 (SYSTEM) and 22 (README) lines on 25 rows,
// PgDn, Down, Q and the 80 s limit, file names and folders, files that would garble a careless
// viewer (overlong lines, control bytes, no final line end), and the help items of the menu.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/state.h"
#include "map/map_state.h"
#include "pages/help.h"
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

TEST_F(Viewer, AnEscapeSequenceInAReadmeNameIsNotPrinted) {
  st_.WriteFile("README\\A\x1b[2J.TXT", "x\r\n");
  Keys("?fEND\r");
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(Row(r).find('\x1b'), std::string::npos) << "row " << r;
  EXPECT_NE(Row(6).find("A.[2J.TXT"), std::string::npos) << Row(6);
}

struct HelpMenu_ : testing::PagesTest {
  // Types `keys`; a help file that waits for a key is left with Q a second later.
  void Help(const std::string& keys, bool leaveFile = true) {
    st_.Type(keys);
    if (leaveFile) st_.Key("q", 1);
    Drain();
  }
};

TEST_F(HelpMenu_, ItemsShowTheirHelpFiles) {
  struct Case {
    std::string keys;
    const char* firstLine;  // the start of row 1 afterwards
    const char* mode;       // DisplayMode afterwards ("" unchanged)
  } cases[] = {
      {"?n", " KELM KEY SUMMARY", ""},
      {"?h", " KELM HELP", "HELP"},
      {"?d", " DIGIPEATER PATHS", "VIA"},
  };
  for (const Case& c : cases) {
    G.scr.DisplayMode = "OTHR";
    Help(c.keys);
    EXPECT_EQ(text::Left(Row(1), int(std::string(c.firstLine).size())), c.firstLine) << c.keys;
    if (*c.mode) {
      EXPECT_EQ(G.scr.DisplayMode, c.mode) << c.keys;
    }
  }
  // The title screen and the symbol chart stay until a key, which closes them: the map is back.
  struct Page {
    const char* keys;
    int row;
    const char* text;
  } pages[] = {{"?a", 15, "K E L M"}, {"?s", 25, "Table [/] for left one"}};
  for (const Page& p : pages) {
    std::string shown;
    st_.vb().onKeyRead = [&](const std::string& key) {
      if (key == "q") shown = Row(p.row);
    };
    Help(p.keys);
    st_.vb().onKeyRead = nullptr;
    EXPECT_NE(shown.find(p.text), std::string::npos) << p.keys << ": the page the Q met: " << shown;
    EXPECT_EQ(G.scr.DisplayMode, " MP") << p.keys;
    EXPECT_EQ(Row(15).find("K E L M"), std::string::npos) << p.keys;
  }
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
  Help("?fEND\r", false);
  EXPECT_EQ(Row(2), text::Pad("select any of these files to review and use the PageDOWN and the DOWN arrow", 80));
  EXPECT_NE(Row(6).find("AEA.TXT"), std::string::npos) << Row(6);
  EXPECT_NE(Row(6).find("TROUBLE.TXT"), std::string::npos) << Row(6);
  Help("?faea\r", false);
  EXPECT_EQ(Read(1, 1, 20), "the AEA notes       ");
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
