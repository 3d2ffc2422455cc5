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

// The first `cols` cells of `row` (1-based) as the characters to draw. With `unicode` a cell shows
// its PC glyph, except where the locale does not know that glyph as one column wide, which then
// shows its ASCII look-alike so the columns stay in place; a blank cell with dots shows them as a
// braille character (U+2800 + dots). Without `unicode` dots are not shown.
std::wstring RowText(const ScreenModel& screen, int row, int cols, bool unicode);

// The mouse at text cell (col, row), counted from 1, in virtual screen units: 640 across 80
// columns, 200 down the visible rows, at the middle of the cell (8 x 8 cells on 25 rows).
MouseState MouseFromCell(int col, int row, int buttons, int visibleRows);

}  // namespace kelm::platform
