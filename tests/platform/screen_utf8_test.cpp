// UTF-8 on the screen model: a text that shows as UTF-8 puts each character in one cell and keeps
// the byte width it was laid out in (the cells it saves stay blank at its end); any other text
// shows byte by byte in the PC character set as before; the terminal draws a Unicode cell only
// when it is one printable column, so hostile text cannot move the columns or reach the terminal
// as a control.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "platform/screen.h"
#include "platform/terminal_draw.h"
#include "text/text.h"
#include "text/utf8.h"

namespace kelm::platform {
namespace {

TEST(ScreenUtf8, TextsThatShowAsUtf8AndTextsThatDoNot) {
  struct Case {
    const char* name;
    std::string text;
    bool utf8;  // shown as its characters
  };
  const Case cases[] = {
      {"plain ASCII", "Net tonight", false},
      {"UTF-8", "Gr\xc3\xbc\xc3\x9f" "e aus M\xc3\xbc" "nchen 20\xc2\xb0" "C", true},
      {"four bytes", "ok \xf0\x9f\x98\x80", true},
      {"Latin-1", "Gr\xfc\xdf" "e", false},
      {"Latin-1 that begins like UTF-8", "\xe9t\xe9", false},
      {"one stray byte among UTF-8", "\xc3\xa9t\xe9x", false},
      {"PC box characters", "\xc4\xc4\xb3", false},
      {"cut after a whole character", "\xc3\xa9t\xe2\x82", true},
      {"cut without a whole character", "caf\xc3", false},
      {"begins inside a character", "\xa9t\xc3\xa9", true},
      {"an overlong form", "\xc0\xaf\xc3\xa9", false},
      {"a surrogate", "\xed\xa0\x80\xc3\xa9", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text::ShowsAsUtf8(c.text), c.utf8) << c.name;
  }
}

TEST(ScreenUtf8, CutsAndPaddingFallBetweenCharacters) {
  const std::string t = "ab\xc3\xa9\xe2\x82\xac";  // a b é €
  EXPECT_EQ(text::CutAtCharacter(t, 3), "ab");
  EXPECT_EQ(text::CutAtCharacter(t, 4), "ab\xc3\xa9");
  EXPECT_EQ(text::CutAtCharacter(t, 6), "ab\xc3\xa9");
  EXPECT_EQ(text::CutAtCharacter("caf\xe9", 3), "caf") << "a text that is not UTF-8 is cut by bytes";
  EXPECT_EQ(text::PadShown(t, 6), t + "  ");
  EXPECT_EQ(text::PadShown(t, 3), "ab\xc3\xa9");
  EXPECT_EQ(text::PadShown("\xe9t\xe9", 2), "\xe9t");
  EXPECT_EQ(text::WithoutLastCharacter(t), "ab\xc3\xa9");
  EXPECT_EQ(text::WithoutLastCharacter("caf\xe9"), "caf");
}

// The cells of row 1 as a test reads them: UTF-8 for a Unicode cell, the byte for a PC character.
TEST(ScreenUtf8, PrintPutsEachCharacterInOneCellAndKeepsTheByteWidth) {
  struct Case {
    const char* name;
    std::string text;
    std::string cells;  // Read(1, 1, cellCount)
    int unicodeAt;      // a column holding a Unicode cell, 0 none
    uint8_t pcAt3;      // the PC code in column 3 when the text is not UTF-8
  };
  const Case cases[] = {
      {"UTF-8", "Gr\xc3\xbc\xc3\x9f" "e", "Gr\xc3\xbc\xc3\x9f" "e  ", 3, 0},
      {"Latin-1 as PC characters", "Gr\xfc\xdf" "e", "Gr\xfc\xdf" "e", 0, 0xfc},
      {"the cut bytes at the end are blanks", "\xc3\xa9" "1\xc3", "\xc3\xa9" "1  ", 1, 0},
      {"and at the start", "\xa9t\xc3\xa9", "t\xc3\xa9  ", 2, 0},
  };
  for (const auto& c : cases) {
    ScreenModel m;
    m.PrintAt(1, 1, std::string(20, 'x'));
    m.PrintAt(1, 1, c.text);
    EXPECT_EQ(m.Read(1, 1, int(c.text.size())), c.cells) << c.name;
    EXPECT_EQ(m.Read(1, int(c.text.size()) + 1, 1), "x") << c.name << ": as many cells as bytes, no more";
    EXPECT_EQ(m.CursorCol(), 1 + int(c.text.size())) << c.name;
    if (c.unicodeAt) {
      EXPECT_TRUE(IsUnicodeCell(m.Cell(1, c.unicodeAt))) << c.name;
    }
    if (c.pcAt3) {
      EXPECT_EQ(m.Cell(1, 3), c.pcAt3) << c.name;
    }
  }
}

// A page lays its rows out in bytes: a row with characters of several bytes leaves no stale cells
// of the text it replaces, and a field printed after it keeps its column.
TEST(ScreenUtf8, RowsAndFieldsKeepTheirColumns) {
  ScreenModel m;
  m.PrintAt(5, 1, std::string(80, 'x'));
  const std::string said = "K1ABC     211405 >Gr\xc3\xbc\xc3\x9f" "e aus M\xc3\xbc" "nchen 20\xc2\xb0" "C";
  m.PrintAt(5, 1, text::Pad(said, 80));
  EXPECT_EQ(text::RTrim(m.Row(5)), text::RTrim(said));
  EXPECT_EQ(m.Row(5).find('x'), std::string::npos) << "no stale cell at the end of the row";
  m.PrintAt(6, 1, text::Pad("M\xc3\xbc" "nchen", 9));
  m.PrintAt(6, 10, "|");
  EXPECT_EQ(m.Read(6, 1, 10), "M\xc3\xbc" "nchen  |");
  m.PrintAt(7, 78, "\xc3\xa4\xc3\xb6\xc3\xbc");  // cut at column 80
  EXPECT_EQ(m.Read(7, 78, 3), "\xc3\xa4\xc3\xb6\xc3\xbc");
  // A single cell put back exactly (the map cursor's restore).
  const CellChar under = m.Cell(6, 2);
  m.PrintAt(6, 2, "*");
  m.PutCell(6, 2, under);
  EXPECT_EQ(m.Read(6, 1, 3), "M\xc3\xbcn");
  m.CopyRow(6, 8);
  EXPECT_EQ(m.Row(8), m.Row(6));
}

// The terminal draws a Unicode cell when the locale shows it in one column, "?" otherwise: a
// control character, a direction override, a combining or a wide character would move the
// columns or act on the terminal.
TEST(ScreenUtf8, TheTerminalDrawsOnlyOneColumnPrintableCharacters) {
  const std::string before = std::setlocale(LC_CTYPE, nullptr);
  if (!std::setlocale(LC_CTYPE, "C.UTF-8") && !std::setlocale(LC_CTYPE, "en_US.UTF-8"))
    GTEST_SKIP() << "no UTF-8 locale here";
  struct Case {
    const char* name;
    std::string text;  // after "\xc3\xa9" (so the text shows as UTF-8)
    std::wstring drawn;
  };
  const Case cases[] = {
      {"letters and signs", "\xc3\xbc\xc2\xb0\xe2\x82\xac", L"\u00e9\u00fc\u00b0\u20ac"},
      {"a C1 control", "\xc2\x9b" "2J", L"\u00e9?2J"},
      {"a direction override", "\xe2\x80\xae" "ab", L"\u00e9?ab"},
      {"a wide character", "\xe4\xb8\xad", L"\u00e9?"},
      {"a combining accent", "e\xcc\x81", L"\u00e9e?"},
      {"a zero-width joiner", "\xe2\x80\x8d", L"\u00e9?"},
  };
  for (const auto& c : cases) {
    ScreenModel m;
    m.PrintAt(1, 1, "\xc3\xa9" + c.text);
    const std::wstring row = RowText(m, 1, 80, true);
    ASSERT_EQ(row.size(), 80u) << c.name;
    EXPECT_EQ(row.substr(0, c.drawn.size()), c.drawn) << c.name;
    for (wchar_t ch : row.substr(c.drawn.size())) EXPECT_EQ(ch, L' ') << c.name;
    for (wchar_t ch : RowText(m, 1, 80, false)) EXPECT_LT(ch, 0x7F) << c.name << ": ASCII without Unicode";
  }
  ScreenModel m;
  m.PrintAt(1, 1, "Gr\xfc\xdf" "e");  // not UTF-8: the PC glyphs, as before
  EXPECT_EQ(RowText(m, 1, 5, true), L"Gr\u207f\u2580e");
  std::setlocale(LC_CTYPE, before.c_str());
}

}  // namespace
}  // namespace kelm::platform
