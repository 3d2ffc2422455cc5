// The screen model: 80 columns by up to 50 rows of 8-bit PC characters. Everything the station shows
// is written here; the terminal backend draws it and tests read it. Owns: cells, cursor, change marks,
// and a layer of braille dots under the text (2 x 4 dots a cell) that the map draws its lines in:
// the terminal shows a cell's dots only while the cell holds a blank, so any text wins over them.
// Called by: the screen helpers of core/screen (regions, prompts) and every page that prints.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kelm::platform {

constexpr int ScreenCols = 80;     // text columns
constexpr int MaxScreenRows = 50;  // rows the model can hold (25 and 43 are used)

class ScreenModel {
 public:
  ScreenModel();
  // Places the text cursor; rows and columns count from 1. Out-of-range values are clamped.
  void Locate(int row, int col);
  // Prints at the cursor and moves it on; text past column 80 is cut, never wrapped.
  void Print(std::string_view text);
  // Prints, then moves the cursor to column 1 of the next row (a PRINT with a line end).
  void PrintLine(std::string_view text);
  // Prints at a place without moving the notion of "current field" anywhere else.
  void PrintAt(int row, int col, std::string_view text);
  // Blanks every cell, removes every dot and homes the cursor.
  void Clear();
  // Adds braille dots to a cell; `bits` as in Unicode U+2800 + bits (bit 0 top left, 3 top right,
  // 6 and 7 the bottom pair). Outside the screen nothing happens.
  void SetDots(int row, int col, uint8_t bits);
  // The dots of a cell (0 outside the screen).
  uint8_t Dots(int row, int col) const;
  // Removes every dot, leaving the text.
  void ClearDots();
  // Removes the dots of one cell (nothing outside the screen).
  void ClearCellDots(int row, int col);
  // `len` characters from (row, col), cut at the screen edge; "" outside the screen.
  std::string Read(int row, int col, int len) const;
  // The whole row as 80 characters.
  std::string Row(int row) const;
  // The character code at a cell (0 outside).
  uint8_t Cell(int row, int col) const;
  int CursorRow() const { return row_; }
  int CursorCol() const { return col_; }
  // Rows the terminal shows (25 or 43); rows below are kept but not drawn.
  void SetVisibleRows(int rows);
  int VisibleRows() const { return visibleRows_; }
  // Change tracking for the terminal backend: true when a cell changed since the last TakeChanges.
  bool RowChanged(int row) const;
  void TakeChanges();
  bool AnyChange() const { return anyChange_; }
  // Marks every cell changed (after the terminal was cleared behind our back).
  void MarkAllChanged();
  // A text dump of the visible rows, one line per row with trailing blanks removed (for tests).
  std::string Dump() const;

 private:
  std::array<std::array<uint8_t, ScreenCols>, MaxScreenRows> cells_;
  std::array<std::array<uint8_t, ScreenCols>, MaxScreenRows> dots_;
  std::array<bool, MaxScreenRows> rowChanged_;
  bool anyChange_ = true;
  int row_ = 1, col_ = 1;
  int visibleRows_ = 25;
};

// The one screen of the process.
ScreenModel& Screen();

// The Unicode code point that shows PC character `code` (code page 437 look), so no byte of the
// model ever reaches the terminal as a control character or an escape sequence.
char32_t PcCharToUnicode(uint8_t code);

}  // namespace kelm::platform
