// What the terminal backend puts on the terminal, as pure functions: a row of the screen model as
// the wide characters that show it (Unicode look-alikes of the PC character set, or ASCII ones when
// the terminal cannot show Unicode; never a control character), and mouse cells as virtual units.
// Called by: the terminal backend; tested directly.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"
#include "platform/screen.h"

namespace kelm::platform {

// A printable ASCII look-alike (32-126) of PC character `code`.
char PcCharToAscii(uint8_t code);

// The first `cols` cells of `row` (1-based; at most the model's visible columns) as the characters
// to draw. With `unicode` a cell shows
// its PC glyph, except where the locale does not know that glyph as one column wide, which then
// shows its ASCII look-alike so the columns stay in place; a blank cell with dots shows them as a
// braille character (U+2800 + dots). Without `unicode` dots are not shown.
std::wstring RowText(const ScreenModel& screen, int row, int cols, bool unicode);

// The colour byte a cell is drawn in: its dots' colour where the cell shows braille dots (as RowText
// decides), else its text's.
uint8_t ShownAttr(const ScreenModel& screen, int row, int col, bool unicode);

// How a cell's colour byte is drawn on a terminal with `colours` colours (8, 16, 256 ...): the
// terminal's colour numbers (-1 its own), plus bold or dim. Without an explicit background, colours
// that vanish on a light or a dark background are moved: black, grey and white become the
// terminal's own foreground, yellow its darker shade, dark grey a dim default, blue a lighter blue.
struct TermColour {
  int fg = -1, bg = -1;
  bool bold = false, dim = false;
  bool operator==(const TermColour&) const = default;
};
TermColour TerminalColour(uint8_t attr, int colours);

// The mouse at text cell (col, row), counted from 1, in virtual screen units: 640 across 80
// columns, 200 down the visible rows, at the middle of the cell (8 x 8 cells on 25 rows).
MouseState MouseFromCell(int col, int row, int buttons, int visibleRows);

}  // namespace kelm::platform
