// Colour in the screen model and the palette the terminal draws it with: the colour byte of each
// cell, the scope that sets and restores it, the colour of map dots, and the mapping of the PC's
// sixteen colours onto terminals of 8, 16 and 256 colours.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "platform/screen.h"
#include "platform/terminal_draw.h"

using namespace kelm::platform;

namespace {

TEST(ScreenColour, PrintGivesCellsTheCurrentColourAndARecolourCountsAsAChange) {
  ScreenModel m;
  m.PrintAt(3, 10, "ABC");
  EXPECT_EQ(m.Attr(3, 10), DefaultAttr);
  m.TakeChanges();
  m.SetColour(colour::Black, colour::Brown);
  m.PrintAt(3, 10, "ABC");  // the same text in another colour must be drawn again
  EXPECT_TRUE(m.RowChanged(3));
  for (int c = 10; c <= 12; ++c) EXPECT_EQ(m.Attr(3, c), ColourAttr(colour::Black, colour::Brown)) << c;
  EXPECT_EQ(m.Attr(3, 13), DefaultAttr) << "a cell not written keeps its colour";
  m.TakeChanges();
  m.PrintAt(3, 10, "ABC");  // same text, same colour: nothing to draw
  EXPECT_FALSE(m.RowChanged(3));
  m.Clear();
  EXPECT_EQ(m.Attr(3, 10), DefaultAttr);
  EXPECT_EQ(m.CurrentAttr(), ColourAttr(colour::Black, colour::Brown)) << "Clear keeps the pen";
}

// A text printed over the map's line dots stands on cleared cells, its blanks included; the
// cells beside it keep their dots.
TEST(ScreenDots, TextTakesTheDotsOfTheCellsItCovers) {
  ScreenModel m;
  for (int c = 9; c <= 15; ++c) m.SetDots(4, c, 0xFF, colour::Cyan);
  m.TakeChanges();
  m.PrintAt(4, 10, "1 2 3");
  for (int c = 10; c <= 14; ++c) EXPECT_EQ(m.Dots(4, c), 0) << "column " << c;
  EXPECT_EQ(m.Dots(4, 9), 0xFF);
  EXPECT_EQ(m.Dots(4, 15), 0xFF);
  EXPECT_TRUE(m.RowChanged(4));
  EXPECT_EQ(RowText(m, 4, 15, true).substr(9, 5), L"1 2 3");
}

// The map cursor's cell is shown in reverse video and moves without a trace; Clear ends it.
TEST(ScreenMarks, TheMarkedCellIsReversedUntilItMovesOrTheScreenClears) {
  ScreenModel m;
  m.PrintAt(5, 1, "N0DEMO");
  m.TakeChanges();
  m.SetMarkedCell(5, 2);
  EXPECT_TRUE(m.Reversed(5, 2));
  EXPECT_FALSE(m.Reversed(5, 3));
  EXPECT_EQ(m.Read(5, 1, 6), "N0DEMO") << "the character under the mark is kept";
  EXPECT_TRUE(m.RowChanged(5));
  m.TakeChanges();
  m.SetMarkedCell(6, 9);
  EXPECT_TRUE(m.RowChanged(5)) << "the row it left is drawn again";
  EXPECT_TRUE(m.RowChanged(6));
  m.Clear();
  EXPECT_EQ(m.MarkedRow(), 0);
}

TEST(ScreenColour, ScopesNestAndGiveBackTheColourBefore) {
  ScreenModel& s = Screen();
  s.ResetColour();
  {
    ColourScope outer(colour::Cyan);
    {
      ColourScope inner(colour::White, colour::Red);
      EXPECT_EQ(s.CurrentAttr(), ColourAttr(colour::White, colour::Red));
    }
    EXPECT_EQ(s.CurrentAttr(), ColourAttr(colour::Cyan));
  }
  EXPECT_EQ(s.CurrentAttr(), DefaultAttr);
}

TEST(ScreenColour, ColourBytesKeepForegroundAndBackground) {
  for (int fg = 0; fg < 16; ++fg) {
    for (int bg = 0; bg < 8; ++bg) {
      const uint8_t a = ColourAttr(fg, bg);
      EXPECT_EQ(a == DefaultAttr, fg == 0 && bg == 0) << fg << "/" << bg;
      if (a == DefaultAttr) continue;
      EXPECT_EQ(AttrFg(a), fg);
      EXPECT_EQ(AttrBg(a), bg);
    }
  }
}

TEST(ScreenColour, DotsCarryTheirOwnColourAndTextOverThemShowsTheText) {
  // Dots are drawn only where braille is one column wide, which the locale decides.
  const std::string before = std::setlocale(LC_CTYPE, nullptr);
  if (!std::setlocale(LC_CTYPE, "C.UTF-8") && !std::setlocale(LC_CTYPE, "en_US.UTF-8"))
    GTEST_SKIP() << "no UTF-8 locale here";
  struct Restore {
    std::string locale;
    ~Restore() { std::setlocale(LC_CTYPE, locale.c_str()); }
  } restore{before};
  ScreenModel m;
  m.SetDots(5, 5, 0x01, colour::LightGreen);
  m.SetColour(colour::Yellow);
  m.PrintAt(5, 6, "X");  // a label beside the dots
  m.SetDots(5, 6, 0x01, colour::LightGreen);
  EXPECT_EQ(ShownAttr(m, 5, 5, true), ColourAttr(colour::LightGreen));
  EXPECT_EQ(ShownAttr(m, 5, 6, true), ColourAttr(colour::Yellow)) << "text hides the dots under it";
  EXPECT_EQ(ShownAttr(m, 5, 5, false), DefaultAttr) << "without Unicode no dots are drawn";
  m.ClearCellDots(5, 5);
  EXPECT_EQ(ShownAttr(m, 5, 5, true), DefaultAttr);
  m.SetDots(5, 5, 0x01, colour::Red);
  m.ClearDots();
  EXPECT_EQ(m.DotAttr(5, 5), DefaultAttr);
}

TEST(ScreenColour, HighlightRowIsDrawnAgainWhenItMovesAndGoesWithClear) {
  ScreenModel m;
  m.TakeChanges();
  m.SetHighlightRow(7);
  EXPECT_TRUE(m.RowChanged(7));
  m.TakeChanges();
  m.SetHighlightRow(8);
  EXPECT_TRUE(m.RowChanged(7)) << "the old row loses its reverse video";
  EXPECT_TRUE(m.RowChanged(8));
  m.SetHighlightRow(MaxScreenRows + 1);
  EXPECT_EQ(m.HighlightRow(), 0) << "a row outside the model is none";
  m.SetHighlightRow(8);
  m.Clear();
  EXPECT_EQ(m.HighlightRow(), 0);
}

TEST(TerminalPalette, ColoursReadOnDarkAndLightBackgrounds) {
  struct Case {
    uint8_t attr;
    int colours;
    TermColour want;
  };
  // Terminal colour numbers: 0 black, 1 red, 2 green, 3 yellow, 4 blue, 5 magenta, 6 cyan, 7 white.
  const Case cases[] = {
      {DefaultAttr, 256, {-1, -1, false, false}},
      {ColourAttr(colour::Green), 256, {2, -1, false, false}},
      {ColourAttr(colour::Blue), 8, {4, -1, true, false}},          // dark blue, lost on black: lighter
      {ColourAttr(colour::Blue), 16, {12, -1, false, false}},
      {ColourAttr(colour::Blue), 256, {33, -1, false, false}},      // a middle blue, read on black and white
      {ColourAttr(colour::Blue, colour::Grey), 256, {4, 7, false, false}},  // on its own background: as it is
      {ColourAttr(colour::LightRed), 256, {9, -1, false, false}},   // bright: the upper eight
      {ColourAttr(colour::LightRed), 8, {1, -1, true, false}},      // eight colours: bold instead
      {ColourAttr(colour::LightCyan), 16, {14, -1, false, false}},
      {ColourAttr(colour::Yellow), 256, {3, -1, false, false}},     // its darker shade, seen on white
      {ColourAttr(colour::White), 256, {-1, -1, false, false}},     // the terminal's own foreground
      {ColourAttr(colour::Grey), 256, {-1, -1, false, false}},
      {ColourAttr(colour::DarkGrey), 256, {-1, -1, false, true}},   // dim, never invisible grey
      {ColourAttr(colour::Black, colour::Brown), 256, {0, 3, false, false}},  // the boxed prompt
      {ColourAttr(colour::White, colour::Red), 256, {15, 1, false, false}},   // the boxed warning
      {ColourAttr(colour::White, colour::Red), 8, {7, 1, true, false}},
      {ColourAttr(colour::Green), 2, {-1, -1, false, false}},       // a terminal without colour
  };
  for (const auto& c : cases) {
    const TermColour t = TerminalColour(c.attr, c.colours);
    EXPECT_EQ(t, c.want) << "fg " << AttrFg(c.attr) << " bg " << AttrBg(c.attr) << " on " << c.colours
                         << ": got " << t.fg << "/" << t.bg << (t.bold ? " bold" : "") << (t.dim ? " dim" : "");
  }
}

}  // namespace
