// Cells to terminal characters and mouse cells to virtual units (see terminal_draw.h).
#include "platform/terminal_draw.h"

#include <cmath>
#include <cwchar>

namespace kelm::platform {

namespace {
// ASCII look-alikes of codes 0-31 and 127-255 (the others are ASCII already).
constexpr char kAsciiLow[] = " oo****.#o#**dd*><|!PS_|^v><L-^v";
constexpr char kAsciiHigh[] =
    "^"                                  // 127 house
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPf"   // 128-159
    "aiounNao?--24!<>"                   // 160-175
    "###|++++++|+++++++++-++++++++=++"   // 176-207
    "+++++++++++#####"                   // 208-223
    "aBGpSsutFOOd8fen=+><()/~o..vn2# ";  // 224-255
// The + 1 is each literal's closing NUL. A character missing from one row would shift every later
// look-alike, so the length is checked at compile time.
static_assert(sizeof(kAsciiLow) == 32 + 1 && sizeof(kAsciiHigh) == 129 + 1);
}  // namespace

char PcCharToAscii(uint8_t code) {
  if (code < 32) return kAsciiLow[code];
  if (code >= 127) return kAsciiHigh[code - 127];
  return char(code);
}

std::wstring RowText(const ScreenModel& screen, int row, int cols, bool unicode) {
  if (cols > screen.VisibleCols()) cols = screen.VisibleCols();
  const bool brailleFits = unicode && ::wcwidth(wchar_t(0x2800)) == 1;
  std::wstring out;
  for (int c = 1; c <= cols; ++c) {
    const CellChar cell = screen.Cell(row, c);
    const uint8_t dots = screen.Dots(row, c);
    if (brailleFits && dots != 0 && cell == ' ') {
      out.push_back(static_cast<wchar_t>(0x2800 + dots));
      continue;
    }
    if (IsUnicodeCell(cell)) {
      // A character that arrived as UTF-8 is drawn when the terminal shows it in one column;
      // anything else (a control character, a combining or a wide one, a direction mark) would
      // move the columns or act on the terminal, and shows as "?".
      const wchar_t ch = static_cast<wchar_t>(CellCodePoint(cell));
      out.push_back(unicode && ch >= 0xA0 && ::wcwidth(ch) == 1 ? ch : L'?');
      continue;
    }
    const uint8_t code = static_cast<uint8_t>(cell);
    wchar_t ch = static_cast<wchar_t>(PcCharToAscii(code));
    if (unicode) {
      const wchar_t glyph = static_cast<wchar_t>(PcCharToUnicode(code));
      if (glyph < 0x80 || ::wcwidth(glyph) == 1) ch = glyph;
    }
    out.push_back(ch);
  }
  return out;
}

uint8_t ShownAttr(const ScreenModel& screen, int row, int col, bool unicode) {
  const bool brailleFits = unicode && ::wcwidth(wchar_t(0x2800)) == 1;
  if (brailleFits && screen.Dots(row, col) != 0 && screen.Cell(row, col) == ' ') return screen.DotAttr(row, col);
  return screen.Attr(row, col);
}

TermColour TerminalColour(uint8_t attr, int colours) {
  TermColour t;
  if (attr == DefaultAttr || colours < 8) return t;
  // The PC's colour numbers in the terminal's order (black, red, green, yellow, blue, magenta,
  // cyan, white).
  static constexpr int kPcToTerm[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  int fg = AttrFg(attr);
  const int bg = AttrBg(attr);
  if (bg != 0) {
    t.bg = kPcToTerm[bg];
  } else if (fg == 0 || fg == 7 || fg == 15) {
    fg = -1;  // black, grey and white: the terminal's own foreground reads on any background
  } else if (fg == 8) {
    fg = -1;
    t.dim = true;
  } else if (fg == 14) {
    fg = 6;  // yellow is lost on a light background: its darker shade
  } else if (fg == 1) {
    // Dark blue is lost on a dark background (the place names are blue): a middle blue reads on
    // both, the 256-colour one where the terminal has it, else the bright one.
    if (colours >= 256) {
      t.fg = 33;
      return t;
    }
    fg = 9;
  }
  if (fg >= 0) {
    const bool bright = fg >= 8;
    t.fg = kPcToTerm[fg & 7];
    if (bright) {
      if (colours >= 16)
        t.fg += 8;
      else
        t.bold = true;
    }
  }
  return t;
}

MouseState MouseFromCell(int col, int row, int buttons, int visibleRows) {
  if (visibleRows < 1) visibleRows = 25;
  MouseState m;
  m.x = col * 8 - 4;
  // Subtracting half a row gives the cell's middle: on 25 rows, row 1 is 0.5 * 8 = 4 and row 25 is
  // 196; on 50 rows, row 1 is 2.
  m.y = int(std::lround((row - 0.5) * 200.0 / visibleRows));
  m.buttons = buttons;
  return m;
}

}  // namespace kelm::platform
