// Map lines as braille dots: the dot layout of a cell, lines along a row, dotted lines, clipping
// of far-off and broken segments, and the rows the pen may draw in. Then the screen model's dot
// layer and what the terminal makes of it: braille only on blank cells and only with Unicode.
#include "map/map_lines.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

#include "platform/screen.h"
#include "platform/terminal_draw.h"

using namespace kelm;
using platform::ScreenModel;

namespace {

int DotsIn(const ScreenModel& s, int firstRow, int lastRow) {
  int n = 0;
  for (int r = firstRow; r <= lastRow; ++r)
    for (int c = 1; c <= platform::PageCols; ++c) n += __builtin_popcount(s.Dots(r, c));
  return n;
}

TEST(MapLines, DotBitsAreTheBrailleLayout) {
  const uint8_t expected[2][4] = {{0x01, 0x02, 0x04, 0x40}, {0x08, 0x10, 0x20, 0x80}};
  for (int dx = 0; dx < 2; ++dx)
    for (int dy = 0; dy < 4; ++dy) EXPECT_EQ(map::DotBit(dx, dy), expected[dx][dy]) << dx << "," << dy;
}

TEST(MapLines, ALineAlongARowFillsItsCells) {
  ScreenModel s;
  map::LinePen pen(s, 2, 22, 8);
  pen.MoveTo(8, 96, false);  // row 12, third dot row; x 8 is the right dot of column 1
  pen.LineTo(640, 96);
  EXPECT_EQ(s.Dots(12, 1), 0x20);
  for (int c = 2; c <= 80; ++c) EXPECT_EQ(s.Dots(12, c), 0x24) << c;
  EXPECT_EQ(DotsIn(s, 1, 50), 159);
  EXPECT_TRUE(s.RowChanged(12));
  EXPECT_EQ(s.Row(12), std::string(80, ' ')) << "dots never touch the text";
}

TEST(MapLines, DottedLinesSetEveryOtherDot) {
  ScreenModel s;
  map::LinePen pen(s, 2, 22, 8);
  pen.MoveTo(8, 96, true);
  pen.LineTo(640, 96);
  for (int c = 1; c <= 80; ++c) EXPECT_EQ(s.Dots(12, c), 0x20) << c;

  ScreenModel t;  // the pattern runs on across the points of one polyline
  map::LinePen pen2(t, 2, 22, 8);
  pen2.MoveTo(8, 96, true);
  for (float x = 12; x <= 640; x += 4) pen2.LineTo(x, 96);
  EXPECT_EQ(DotsIn(t, 1, 50), 80);
}

TEST(MapLines, FarOffAndBrokenSegmentsAreClipped) {
  ScreenModel s;
  map::LinePen pen(s, 2, 22, 8);
  pen.MoveTo(-1e9f, 96, false);
  pen.LineTo(1e9f, 96);
  EXPECT_EQ(DotsIn(s, 12, 12), 160);

  ScreenModel v;  // a vertical line through the whole screen stays within rows 2..22
  map::LinePen vertical(v, 2, 22, 8);
  vertical.MoveTo(320, -20000, false);
  vertical.LineTo(320, 20000);
  EXPECT_EQ(DotsIn(v, 1, 1), 0);
  EXPECT_EQ(DotsIn(v, 23, 50), 0);
  for (int r = 2; r <= 22; ++r)
    EXPECT_EQ(v.Dots(r, 40), 0x08 | 0x10 | 0x20 | 0x80) << r;  // x 320: the right half

  ScreenModel n;
  map::LinePen broken(n, 2, 22, 8);
  broken.MoveTo(NAN, 100, false);
  broken.LineTo(300, 100);
  broken.LineTo(INFINITY, 100);
  broken.MoveTo(-50, -50, false);
  broken.LineTo(-10, 300);  // wholly left of the screen
  EXPECT_EQ(DotsIn(n, 1, 50), 0);
}

TEST(ScreenDots, TheLayerAddsClearsAndLeavesTheTextAlone) {
  ScreenModel s;
  s.PrintAt(5, 10, "AB");
  s.TakeChanges();
  s.SetDots(5, 10, 0x01);
  s.SetDots(5, 10, 0x80);
  EXPECT_EQ(s.Dots(5, 10), 0x81);
  EXPECT_TRUE(s.RowChanged(5));
  s.TakeChanges();
  s.SetDots(5, 10, 0x01);
  EXPECT_FALSE(s.AnyChange()) << "dots already there change nothing";
  s.SetDots(0, 10, 0xFF);
  s.SetDots(5, 81, 0xFF);
  EXPECT_EQ(s.Dots(0, 10), 0);
  s.ClearDots();
  EXPECT_EQ(s.Dots(5, 10), 0);
  EXPECT_EQ(s.Read(5, 10, 2), "AB");
  s.SetDots(6, 1, 0x0F);
  s.Clear();
  EXPECT_EQ(s.Dots(6, 1), 0);
}

TEST(ScreenDots, TheTerminalShowsDotsOnlyOnBlankCellsWithUnicode) {
  const std::string old = std::setlocale(LC_CTYPE, nullptr);
  if (!std::setlocale(LC_CTYPE, "C.UTF-8") && !std::setlocale(LC_CTYPE, "en_US.UTF-8"))
    GTEST_SKIP() << "no UTF-8 locale";
  ScreenModel s;
  s.PrintAt(3, 2, "X");
  s.SetDots(3, 1, 0x47);
  s.SetDots(3, 2, 0xFF);  // under text
  const std::wstring unicode = platform::RowText(s, 3, 4, true);
  const std::wstring ascii = platform::RowText(s, 3, 4, false);
  std::setlocale(LC_CTYPE, old.c_str());
  EXPECT_EQ(unicode, std::wstring({wchar_t(0x2847), L'X', L' ', L' '}));
  EXPECT_EQ(ascii, L" X  ") << "no lines without Unicode";
}

}  // namespace
