// The screen model as the terminal draws it, for golden screens: one line a visible row ("|" and
// its characters: line dots as braille, PC characters as their glyphs, trailing blanks removed),
// followed, when the row has colour or reverse video, by a line of its colour runs (":" and runs
// of "<code>*<cells>": "." the terminal's colours, "fN" foreground N, "fN/bM" with background M,
// "R" added for reverse video).
#pragma once

#include <string>

#include "platform/screen.h"
#include "text/utf8.h"

namespace kelm::testing {

// The character cell (row, col) shows and the colour byte it is drawn in.
inline char32_t ShownChar(const platform::ScreenModel& scr, int row, int col, uint8_t& attr) {
  const platform::CellChar cell = scr.Cell(row, col);
  const uint8_t dots = scr.Dots(row, col);
  if (cell == ' ' && dots != 0) {
    attr = scr.DotAttr(row, col);
    return char32_t(0x2800 + dots);
  }
  attr = scr.Attr(row, col);
  if (platform::IsUnicodeCell(cell)) return platform::CellCodePoint(cell);
  return platform::PcCharToUnicode(uint8_t(cell));
}

inline std::string ColourPicture(const platform::ScreenModel& scr = platform::Screen()) {
  std::string out;
  for (int r = 1; r <= scr.VisibleRows(); ++r) {
    std::string line, runs;
    size_t keep = 0;
    std::string code, last;
    int count = 0;
    bool coloured = false;
    auto flush = [&] {
      if (count > 0) runs += " " + last + "*" + std::to_string(count);
    };
    for (int c = 1; c <= scr.VisibleCols(); ++c) {
      uint8_t attr = 0;
      const char32_t ch = ShownChar(scr, r, c, attr);
      line += text::Utf8Bytes(ch);
      if (ch != ' ') keep = line.size();
      code = attr == platform::DefaultAttr ? "." : "f" + std::to_string(platform::AttrFg(attr));
      if (platform::AttrBg(attr) != 0) code += "/b" + std::to_string(platform::AttrBg(attr));
      if (scr.Reversed(r, c)) code += "R";
      coloured |= code != ".";
      if (code == last) {
        ++count;
      } else {
        flush();
        last = code;
        count = 1;
      }
    }
    if (last != ".") flush();  // a row's last run of plain cells is left out
    out += "|" + line.substr(0, keep) + "\n";
    if (coloured) out += ":" + runs + "\n";
  }
  return out;
}

}  // namespace kelm::testing
