// The screen model: up to 320 columns by 120 rows of characters, of which the terminal's size (at
// least 80 x 25) is shown. Everything the station shows is written here; the terminal backend draws
// it and tests read it. A cell holds a PC character (a byte, shown in the PC character set) or a
// Unicode character that arrived as UTF-8. Owns: cells, the print position, change marks, the list
// cursor's row and the map cursor's cell (both shown in reverse video), the caret (the terminal's
// own cursor, shown only where the operator types), and a layer of braille dots under the text
// (2 x 4 dots a cell) that the map draws its lines in: the terminal shows a cell's dots only while
// the cell holds a blank, and a text printed over a cell takes its dots away, so any text, its
// blanks included, stands on cleared cells.
// Called by: the screen helpers of ui/prompts (regions, questions) and every page that prints.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kelm::platform {

constexpr int PageCols = 80;        // the columns of a page: lists, texts, the status and question lines
constexpr int MaxScreenCols = 320;  // columns the model can hold (the map uses a wider terminal whole)
constexpr int MaxScreenRows = 120;  // rows the model can hold

// A cell's colours in one byte: 0 is the terminal's own colours; otherwise bit 7 is set, bits 0-3
// hold the foreground (the PC's colour numbers 0-15) and bits 4-6 the background (0-7, 0 meaning
// the terminal's own background).
constexpr uint8_t DefaultAttr = 0;
constexpr uint8_t ColourAttr(int fg, int bg = 0) {
  return (fg & 15) == 0 && (bg & 7) == 0 ? DefaultAttr : uint8_t(0x80 | ((bg & 7) << 4) | (fg & 15));
}
constexpr int AttrFg(uint8_t attr) { return attr & 15; }
constexpr int AttrBg(uint8_t attr) { return (attr >> 4) & 7; }

// A cell's character: a PC character code 0-255, or UnicodeCell + the code point of a character
// printed as UTF-8.
using CellChar = char32_t;
constexpr CellChar UnicodeCell = 0x40000000;
constexpr bool IsUnicodeCell(CellChar c) { return (c & UnicodeCell) != 0; }
constexpr char32_t CellCodePoint(CellChar c) { return c & ~UnicodeCell; }

class ScreenModel {
 public:
  ScreenModel();
  // Places the text cursor; rows and columns count from 1. Out-of-range values are clamped.
  void Locate(int row, int col);
  // Prints at the cursor and moves it on; text past the last visible column is cut, never
  // wrapped; the cells written lose their dots. A text that
  // shows as UTF-8 (text/utf8.h) puts each of its characters in one cell and leaves the cells its
  // characters of several bytes save blank at its end: a text covers as many cells as it has
  // bytes, so a field padded or cut to a width in bytes keeps the columns after it in place. Any
  // other text puts each byte in a cell as a PC character.
  void Print(std::string_view text);
  // The cells Print writes for `text`, at most `max` of them, into `out`; returns their number.
  static size_t TextCells(std::string_view text, CellChar* out, size_t max);
  // Puts one character in the cell at the cursor and moves it on by one (a code point below 128
  // is that PC character).
  void PrintChar(char32_t cp);
  // Prints, then moves the cursor to column 1 of the next row (a PRINT with a line end).
  void PrintLine(std::string_view text);
  // Prints at a place without moving the notion of "current field" anywhere else.
  void PrintAt(int row, int col, std::string_view text);
  // Puts cell character `c` (as Cell gave it) at a place, leaving the cursor where it is.
  void PutCell(int row, int col, CellChar c);
  // Copies row `from` over row `to`: characters and colours.
  void CopyRow(int from, int to);
  // Blanks every cell, removes every dot and homes the cursor; the cells take the terminal's own
  // colours and the highlighted row and the marked cell go.
  void Clear();
  // The colours Print gives the cells it writes from now on (PC colour numbers; 0, 0 the terminal's
  // own colours). The terminal backend shows them when colour is on; the text is the same either way.
  void SetColour(int fg, int bg = 0) { attr_ = ColourAttr(fg, bg); }
  void ResetColour() { attr_ = DefaultAttr; }
  uint8_t CurrentAttr() const { return attr_; }
  // The colour byte of a cell (DefaultAttr outside the screen).
  uint8_t Attr(int row, int col) const;
  // One row shown in reverse video (the list cursor's line), 0 for none.
  void SetHighlightRow(int row);
  int HighlightRow() const { return highlightRow_; }
  // One cell shown in reverse video (the map cursor: the character under it stays readable);
  // row 0 for none.
  void SetMarkedCell(int row, int col);
  int MarkedRow() const { return markedRow_; }
  int MarkedCol() const { return markedCol_; }
  // True when cell (row, col) is shown in reverse video (the highlighted row or the marked cell).
  bool Reversed(int row, int col) const {
    return (row == highlightRow_ && row > 0) || (row == markedRow_ && col == markedCol_ && row > 0);
  }
  // The caret: the terminal's own cursor, shown at (row, col) only while the operator types there
  // (a question's answer, terminal mode); hidden everywhere else.
  void ShowCaret(int row, int col);
  void HideCaret();
  bool CaretShown() const { return caretShown_; }
  int CaretRow() const { return caretRow_; }
  int CaretCol() const { return caretCol_; }
  // Adds braille dots to a cell; `bits` as in Unicode U+2800 + bits (bit 0 top left, 3 top right,
  // 6 and 7 the bottom pair). Outside the screen nothing happens.
  void SetDots(int row, int col, uint8_t bits);
  // As SetDots, the cell's dots drawn in colour `fg` (a map feature class's colour number).
  void SetDots(int row, int col, uint8_t bits, int fg);
  // The colour byte the dots of a cell are drawn in.
  uint8_t DotAttr(int row, int col) const;
  // The dots of a cell (0 outside the screen).
  uint8_t Dots(int row, int col) const;
  // Removes every dot, leaving the text.
  void ClearDots();
  // Removes the dots of one cell (nothing outside the screen).
  void ClearCellDots(int row, int col);
  // `len` cells from (row, col), cut at the screen edge; "" outside the screen. A PC character
  // reads as its byte, a Unicode character as its UTF-8 bytes.
  std::string Read(int row, int col, int len) const;
  // The row's visible cells.
  std::string Row(int row) const;
  // The character at a cell (0 outside).
  CellChar Cell(int row, int col) const;
  int CursorRow() const { return row_; }
  int CursorCol() const { return col_; }
  // Rows and columns the terminal shows (at least 25 and 80); the cells beyond are kept but not
  // drawn, and nothing is printed past the last visible column.
  void SetVisibleRows(int rows);
  void SetVisibleCols(int cols);
  int VisibleRows() const { return visibleRows_; }
  int VisibleCols() const { return visibleCols_; }
  // Change tracking for the terminal backend: true when a cell changed since the last TakeChanges.
  bool RowChanged(int row) const;
  void TakeChanges();
  bool AnyChange() const { return anyChange_; }
  // Marks every cell changed (after the terminal was cleared behind our back).
  void MarkAllChanged();
  // A text dump of the visible rows, one line per row with trailing blanks removed (for tests).
  std::string Dump() const;

  // What the visible part of the screen holds (its cells with their colours and dots) and where
  // the print position, the print colour, the highlighted row and the marked cell are: taken and
  // put back around drawing that must wait (the held drawing of ui/while_asked).
  struct Snapshot {
    int rows = 0, cols = 0;  // the visible size it was taken at
    std::vector<CellChar> cells;
    std::vector<uint8_t> attrs, dots, dotAttrs;
    int row = 1, col = 1, highlightRow = 0, markedRow = 0, markedCol = 0;
    uint8_t attr = DefaultAttr;
  };
  using RowCells = std::bitset<MaxScreenCols>;  // bit c - 1 for column c
  // Takes the snapshot into `into` (its storage is reused).
  void TakeSnapshot(Snapshot& into) const;
  // The cells of row `row` that differ from `s` (none outside it, or when the size changed since).
  RowCells CellsDiffering(const Snapshot& s, int row) const;
  // The cells of row `row` marked in `cells` go into `s` as the screen has them now.
  void CopyCellsInto(Snapshot& s, int row, const RowCells& cells) const;
  // The cells of row `row` marked in `cells` are put back as `s` has them.
  void PutCells(const Snapshot& s, int row, const RowCells& cells);
  // The print position, the print colour, the highlighted row and the marked cell as in `s`.
  void PutCursor(const Snapshot& s);

 private:
  static size_t At(int row, int col) { return size_t(row - 1) * MaxScreenCols + size_t(col - 1); }
  static bool Inside(int row, int col) { return row >= 1 && row <= MaxScreenRows && col >= 1 && col <= MaxScreenCols; }
  void Changed(int row) {
    rowChanged_[size_t(row - 1)] = true;
    anyChange_ = true;
  }
  std::vector<CellChar> cells_;    // MaxScreenRows x MaxScreenCols, row by row
  std::vector<uint8_t> dots_;
  std::vector<uint8_t> attrs_;
  std::vector<uint8_t> dotAttrs_;
  uint8_t attr_ = DefaultAttr;
  int highlightRow_ = 0;
  int markedRow_ = 0, markedCol_ = 0;
  bool caretShown_ = false;
  int caretRow_ = 1, caretCol_ = 1;
  std::array<bool, MaxScreenRows> rowChanged_;
  bool anyChange_ = true;
  int row_ = 1, col_ = 1;
  int visibleRows_ = 25;
  int visibleCols_ = PageCols;
};

// The one screen of the process.
ScreenModel& Screen();

// Print's colours for one scope: set on construction, the earlier ones back on destruction.
class ColourScope {
 public:
  ColourScope(int fg, int bg = 0) : before_(Screen().CurrentAttr()) { Screen().SetColour(fg, bg); }
  ~ColourScope() { Screen().SetColour(AttrFg(before_), AttrBg(before_)); }
  ColourScope(const ColourScope&) = delete;
  ColourScope& operator=(const ColourScope&) = delete;

 private:
  uint8_t before_;
};

// The colour numbers of the station's screen regions (the PC's 16 colours).
namespace colour {
constexpr int Black = 0, Blue = 1, Green = 2, Cyan = 3, Red = 4, Magenta = 5, Brown = 6, Grey = 7;
constexpr int DarkGrey = 8, LightBlue = 9, LightGreen = 10, LightCyan = 11, LightRed = 12;
constexpr int LightMagenta = 13, Yellow = 14, White = 15;
}  // namespace colour

// The Unicode code point that shows PC character `code` (code page 437 look), so no byte of the
// model ever reaches the terminal as a control character or an escape sequence.
char32_t PcCharToUnicode(uint8_t code);

}  // namespace kelm::platform
