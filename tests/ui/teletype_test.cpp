// The teletype printer: line ends, wrapping at column 80, scrolling inside its area only, the
// cursor keys a device sends, and bytes that must never show (escape sequences, other controls).
#include <gtest/gtest.h>

#include <string>

#include "platform/screen.h"
#include "ui/teletype.h"

namespace kelm {
namespace {

platform::ScreenModel& Scr() {
  return platform::Screen();
}

struct Teletype : ::testing::Test {
  // The screen and the printer's state outlive a single test. Clearing the screen alone could
  // leave a half-received escape sequence that would swallow the first bytes of the next test.
  void SetUp() override {
    Scr().Clear();
    TeletypeReset();
  }
  // Row `r` without its trailing blanks.
  static std::string Line(int r) {
    std::string s = Scr().Row(r);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
};

TEST_F(Teletype, PrintsBytesAsAPlainTerminalShowsThem) {
  // The expected cursor is the cell the next character would take, counted from 1. Columns count
  // characters, not bytes: the ten characters of the UTF-8 case end at column 11 although three of
  // them take two bytes. The wrap waits for an 81st character, so CR LF after exactly 80 leads to
  // row 2 and not row 3.
  struct Case {
    const char* name;
    std::string bytes;
    std::string row1, row2;
    int cursorRow, cursorCol;
  } cases[] = {
      {"text", "cmd:", "cmd:", "", 1, 5},
      {"CR returns, LF moves down", "ab\rX\nc", "Xb", " c", 2, 3},
      {"CR LF", "one\r\ntwo", "one", "two", 2, 4},
      {"backspace and cursor-left move back", "abc\b\x1d" "Z", "aZc", "", 1, 3},
      {"tab to the next eighth column", "a\tb", "a       b", "", 1, 10},
      {"bell, form feed, NUL and DEL show nothing", std::string("a\a\f\0\x7f" "b", 6), "ab", "", 1, 3},
      {"escape sequences are dropped whole", "\x1b[2J\x1b[31mred\x1b" "c!", "red!", "", 1, 5},
      {"high bytes are PC characters", "\xb0\xdb ", "\xb0\xdb", "", 1, 4},
      {"UTF-8 is its characters", "Gr\xc3\xbc\xc3\x9f" "e 20\xc2\xb0" "C", "Gr\xc3\xbc\xc3\x9f" "e 20\xc2\xb0" "C", "", 1, 11},
      {"a broken sequence is PC characters", "caf\xe9 \xe2\x82x", "caf\xe9 \xe2\x82x", "", 1, 9},
      {"a character cut by a control is PC characters", "a\xc3\rb", "b\xc3", "", 1, 2},
      {"an 81st character wraps", std::string(80, 'x') + "y", std::string(80, 'x'), "y", 2, 2},
      {"exactly 80 then CR LF: no empty row", std::string(80, 'x') + "\r\nz", std::string(80, 'x'), "z", 2, 2},
  };
  for (const Case& c : cases) {
    Scr().Clear();
    TeletypeReset();
    TeletypePrint(c.bytes, {1, 24});
    EXPECT_EQ(Line(1), c.row1) << c.name;
    EXPECT_EQ(Line(2), c.row2) << c.name;
    EXPECT_EQ(Scr().CursorRow(), c.cursorRow) << c.name;
    EXPECT_EQ(Scr().CursorCol(), c.cursorCol) << c.name;
  }
}

TEST_F(Teletype, ScrollsInsideItsAreaAndLeavesTheRowsAroundIt) {
  Scr().PrintAt(1, 1, "title stays");
  Scr().PrintAt(25, 1, "prompt stays");
  Scr().Locate(2, 1);
  std::string many;
  // The area has 23 rows. The last CR LF scrolls once more and leaves row 24 empty, so 22 lines
  // remain, 9 to 30, in rows 2 to 23.
  for (int i = 1; i <= 30; ++i) many += "line " + std::to_string(i) + "\r\n";
  TeletypePrint(many, {2, 24});
  EXPECT_EQ(Line(1), "title stays");
  EXPECT_EQ(Line(25), "prompt stays");
  EXPECT_EQ(Line(23), "line 30");
  EXPECT_EQ(Line(24), "");
  EXPECT_EQ(Line(2), "line 9");
  EXPECT_EQ(Scr().CursorRow(), 24);
}

TEST_F(Teletype, AnEscapeSequenceSplitAcrossTwoChunksIsStillDropped) {
  // The unfinished sequence has to be remembered between calls. Otherwise the second chunk would
  // print as "0;5Hb"; as it is, the sequence ends at "H" and only "b" shows.
  TeletypePrint("a\x1b[1", {1, 24});
  TeletypePrint("0;5Hb", {1, 24});
  EXPECT_EQ(Line(1), "ab");
}

TEST_F(Teletype, ACursorOutsideTheAreaIsBroughtIntoIt) {
  // Row 25 lies below the area, so the cursor is moved to the nearest row inside, 24, before the
  // character is printed.
  Scr().Locate(25, 1);
  TeletypePrint("x", {1, 24});
  EXPECT_EQ(Line(24), "x");
  EXPECT_EQ(Line(25), "");
}

TEST_F(Teletype, RubOutErasesTheCharacterLeftOfTheCursor) {
  TeletypePrint("abc", {1, 24});
  // Rubbing out takes no area and works from the cursor: from column 4 it blanks column 3 and
  // stays there, ready for the next character.
  TeletypeRubOut();
  EXPECT_EQ(Line(1), "ab");
  EXPECT_EQ(Scr().CursorCol(), 3);
  Scr().Locate(1, 1);
  TeletypeRubOut();  // nothing left of column 1
  EXPECT_EQ(Line(1), "ab");
}

TEST_F(Teletype, ViewableLineShowsControlCharactersAsDots) {
  std::string scratch;
  EXPECT_EQ(ViewableLine("plain\ttab", scratch), "plain\ttab");
  // The length is given because the text contains a NUL. Unlike the printer, this replaces only
  // the Esc and leaves the rest of its sequence readable; a tab is kept as it is.
  EXPECT_EQ(ViewableLine(std::string("a\x1b[2Jb\0c\x7f", 9), scratch), "a.[2Jb.c.");
  EXPECT_EQ(ViewableLine("\xc9\xcd\xbb", scratch), "\xc9\xcd\xbb") << "box-drawing characters stay";
}

}  // namespace
}  // namespace kelm
