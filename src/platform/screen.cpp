// The screen model (see screen.h) and the PC character set as Unicode.
#include "platform/screen.h"

#include <algorithm>
#include <cstring>

#include "text/utf8.h"

namespace kelm::platform {

// Keeps the screen as four parallel arrays (characters, dots, text colours, dot colours) of fixed
// size, indexed by the same cell number, so a change of the visible size moves no cell. Drawing
// calls go through the print position and mark a row as changed, mostly after comparing, so that a
// backend can redraw just the marked rows and then call TakeChanges. Snapshots copy the visible
// part into tightly packed arrays, and cells can later be compared with them, copied into them or
// put back from them. A final table turns PC character codes into Unicode.
ScreenModel::ScreenModel()
    : cells_(size_t(MaxScreenRows) * MaxScreenCols, ' '),
      dots_(cells_.size(), 0),
      attrs_(cells_.size(), DefaultAttr),
      dotAttrs_(cells_.size(), DefaultAttr) {
  Clear();
}

void ScreenModel::Locate(int row, int col) {
  row_ = row < 1 ? 1 : (row > MaxScreenRows ? MaxScreenRows : row);
  // One column past the last is allowed, as that is where the cursor stands after a full row;
  // Print writes nothing there.
  col_ = col < 1 ? 1 : (col > MaxScreenCols + 1 ? MaxScreenCols + 1 : col);
}

size_t ScreenModel::TextCells(std::string_view text, CellChar* out, size_t max) {
  const size_t n = std::min(text.size(), max);
  bool high = false;
  // Looks at the whole text, not just the first n bytes, because the choice between UTF-8 and PC
  // characters is made for the text as a whole.
  for (char c : text) high |= static_cast<unsigned char>(c) >= 0x80;
  if (!high || !text::ShowsAsUtf8(text)) {
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<unsigned char>(text[i]);
    return n;
  }
  // Each whole character in one cell (the cut bytes at the text's ends in none), then blanks for
  // the cells the characters of several bytes saved.
  size_t k = 0;
  // If the bytes C3 A9 21 show as UTF-8, they give two characters, so n = 3 is filled as é, ! and
  // one blank.
  for (size_t i = 0; i < text.size() && k < n;) {
    const text::Utf8Char c = text::Utf8At(text, i);
    if (c.length == 0) {
      ++i;
      continue;
    }
    out[k++] = c.cp < 0x80 ? CellChar(c.cp) : UnicodeCell | c.cp;
    i += size_t(c.length);
  }
  while (k < n) out[k++] = ' ';
  return n;
}

void ScreenModel::Print(std::string_view text) {
  // Past this test at least one column is left, so the count below cannot be negative: at column
  // 78 of 80 it is 80 - 78 + 1 = 3.
  if (col_ > visibleCols_ || text.empty()) return;
  // Large enough for a full row, because SetVisibleCols never lets the visible width exceed
  // MaxScreenCols.
  CellChar shown[MaxScreenCols];
  const size_t n = TextCells(text, shown, size_t(visibleCols_ - col_ + 1));  // cut at the last column
  const size_t at = At(row_, col_);
  CellChar* cells = &cells_[at];
  uint8_t* attrs = &attrs_[at];
  uint8_t* dots = &dots_[at];
  // Compared and copied in one pass (writing an equal cell changes nothing); a row at most.
  bool differ = false;
  for (size_t i = 0; i < n; ++i) {
    differ |= (cells[i] != shown[i]) | (attrs[i] != attr_) | (dots[i] != 0);
    cells[i] = shown[i];
    attrs[i] = attr_;
    dots[i] = 0;
  }
  if (differ) Changed(row_);
  // Moves on by the cells written, not by the text's length, so the cursor stops at most one past
  // the last visible column.
  col_ += int(n);
}

void ScreenModel::PrintChar(char32_t cp) {
  if (col_ > visibleCols_) return;
  const CellChar c = cp < 0x80 ? CellChar(cp) : UnicodeCell | cp;
  const size_t at = At(row_, col_);
  if (cells_[at] != c || attrs_[at] != attr_ || dots_[at] != 0) {
    cells_[at] = c;
    attrs_[at] = attr_;
    dots_[at] = 0;
    Changed(row_);
  }
  ++col_;
}

// Replaces the character alone; the cell's colours and dots stay as they are, unlike with Print.
void ScreenModel::PutCell(int row, int col, CellChar c) {
  if (!Inside(row, col)) return;
  CellChar& cell = cells_[At(row, col)];
  if (cell == c) return;
  cell = c;
  Changed(row);
}

// Copies all MaxScreenCols columns, hidden ones included, with the dots and their colours; the
// target row is marked without comparing.
void ScreenModel::CopyRow(int from, int to) {
  if (from < 1 || from > MaxScreenRows || to < 1 || to > MaxScreenRows || from == to) return;
  std::copy_n(&cells_[At(from, 1)], MaxScreenCols, &cells_[At(to, 1)]);
  std::copy_n(&attrs_[At(from, 1)], MaxScreenCols, &attrs_[At(to, 1)]);
  std::copy_n(&dots_[At(from, 1)], MaxScreenCols, &dots_[At(to, 1)]);
  std::copy_n(&dotAttrs_[At(from, 1)], MaxScreenCols, &dotAttrs_[At(to, 1)]);
  Changed(to);
}

void ScreenModel::PrintLine(std::string_view text) {
  Print(text);
  col_ = 1;
  // On the last row the cursor stays where it is; nothing scrolls, and the next line overwrites
  // this one.
  if (row_ < MaxScreenRows) ++row_;
}

void ScreenModel::PrintAt(int row, int col, std::string_view text) {
  // Checked here because Locate would clamp a bad row and the text would land on the first or last
  // row.
  if (row < 1 || row > MaxScreenRows) return;
  if (col < 1) {  // drop what falls left of the screen
    // Column -2 skips 1 - (-2) = 3 bytes, so "ABCDE" prints as "DE" from column 1.
    const size_t skip = size_t(1 - col);
    if (skip >= text.size()) return;
    text.remove_prefix(skip);
    col = 1;
  }
  Locate(row, col);
  Print(text);
}

// Leaves the print colour, the caret and the visible size alone.
void ScreenModel::Clear() {
  std::fill(cells_.begin(), cells_.end(), CellChar(' '));
  std::fill(dots_.begin(), dots_.end(), uint8_t(0));
  std::fill(attrs_.begin(), attrs_.end(), DefaultAttr);
  std::fill(dotAttrs_.begin(), dotAttrs_.end(), DefaultAttr);
  highlightRow_ = 0;
  markedRow_ = markedCol_ = 0;
  // rowChanged_ has no initial value in the class, so the constructor relies on this fill.
  rowChanged_.fill(true);
  anyChange_ = true;
  row_ = col_ = 1;
}

void ScreenModel::SetDots(int row, int col, uint8_t bits) {
  if (!Inside(row, col)) return;
  uint8_t& d = dots_[At(row, col)];
  // Dots only add up: with 0x09 in the cell, 0x01 changes nothing and marks no row, while 0x02
  // gives 0x0B.
  if ((d | bits) == d) return;
  d |= bits;
  Changed(row);
}

// A cell has one colour for all its dots, so the latest colour also takes over the dots drawn
// there before.
void ScreenModel::SetDots(int row, int col, uint8_t bits, int fg) {
  if (!Inside(row, col)) return;
  uint8_t& a = dotAttrs_[At(row, col)];
  const uint8_t attr = ColourAttr(fg);
  // With no bits to add, the colour is left alone, so an empty call cannot recolour dots already
  // there.
  if (a != attr && bits != 0) {
    a = attr;
    Changed(row);
  }
  SetDots(row, col, bits);
}

uint8_t ScreenModel::DotAttr(int row, int col) const {
  return Inside(row, col) ? dotAttrs_[At(row, col)] : DefaultAttr;
}

uint8_t ScreenModel::Attr(int row, int col) const {
  return Inside(row, col) ? attrs_[At(row, col)] : DefaultAttr;
}

void ScreenModel::SetHighlightRow(int row) {
  // An impossible row switches the highlight off instead of being clamped to the nearest one.
  if (row < 0 || row > MaxScreenRows) row = 0;
  if (row == highlightRow_) return;
  // The old row must be redrawn as well, or its reverse video would stay on the terminal.
  if (highlightRow_ > 0) Changed(highlightRow_);
  if (row > 0) Changed(row);
  highlightRow_ = row;
}

void ScreenModel::SetMarkedCell(int row, int col) {
  // Both go to 0 together, so "no mark" has a single form and the comparison below can rely on it.
  if (!Inside(row, col)) row = col = 0;
  if (row == markedRow_ && col == markedCol_) return;
  if (markedRow_ > 0) Changed(markedRow_);
  if (row > 0) Changed(row);
  markedRow_ = row;
  markedCol_ = col;
}

// Marks no row as changed: the caret is separate state and alters no cell.
void ScreenModel::ShowCaret(int row, int col) {
  caretShown_ = true;
  caretRow_ = row < 1 ? 1 : (row > MaxScreenRows ? MaxScreenRows : row);
  caretCol_ = col < 1 ? 1 : (col > MaxScreenCols ? MaxScreenCols : col);
}

void ScreenModel::HideCaret() {
  caretShown_ = false;
}

uint8_t ScreenModel::Dots(int row, int col) const {
  return Inside(row, col) ? dots_[At(row, col)] : 0;
}

void ScreenModel::ClearCellDots(int row, int col) {
  if (!Inside(row, col)) return;
  uint8_t& d = dots_[At(row, col)];
  if (d == 0) return;
  d = 0;
  dotAttrs_[At(row, col)] = DefaultAttr;
  Changed(row);
}

void ScreenModel::ClearDots() {
  // No row is marked for this, since a dot colour shows only where there are dots, and rows with
  // dots are marked below.
  std::fill(dotAttrs_.begin(), dotAttrs_.end(), DefaultAttr);
  for (int r = 1; r <= MaxScreenRows; ++r) {
    uint8_t* d = &dots_[At(r, 1)];
    bool any = false;
    for (int c = 0; c < MaxScreenCols; ++c) {
      any |= d[c] != 0;
      d[c] = 0;
    }
    if (any) Changed(r);
  }
}

std::string ScreenModel::Read(int row, int col, int len) const {
  std::string out;
  if (row < 1 || row > MaxScreenRows || len <= 0) return out;
  // Columns left of the screen still count toward `len`: reading 4 cells from column -1 returns
  // columns 1 and 2.
  for (int c = col; c < col + len && c <= visibleCols_; ++c) {
    if (c < 1) continue;
    const CellChar cell = cells_[At(row, c)];
    // A Unicode cell can add several bytes, so the result may be longer than `len`.
    if (IsUnicodeCell(cell))
      out += text::Utf8Bytes(CellCodePoint(cell));
    else
      out.push_back(static_cast<char>(cell));
  }
  return out;
}

std::string ScreenModel::Row(int row) const {
  return Read(row, 1, visibleCols_);
}

CellChar ScreenModel::Cell(int row, int col) const {
  return Inside(row, col) ? cells_[At(row, col)] : 0;
}

void ScreenModel::SetVisibleRows(int rows) {
  visibleRows_ = rows < 1 ? 1 : (rows > MaxScreenRows ? MaxScreenRows : rows);
  MarkAllChanged();
}

void ScreenModel::SetVisibleCols(int cols) {
  // Never narrower than PageCols, so a page laid out for 80 columns always fits.
  visibleCols_ = cols < PageCols ? PageCols : (cols > MaxScreenCols ? MaxScreenCols : cols);
  MarkAllChanged();
}

bool ScreenModel::RowChanged(int row) const {
  return row >= 1 && row <= MaxScreenRows && rowChanged_[size_t(row - 1)];
}

// Forgets the marks of all rows at once, so it belongs after every changed row has been drawn.
void ScreenModel::TakeChanges() {
  rowChanged_.fill(false);
  anyChange_ = false;
}

void ScreenModel::MarkAllChanged() {
  rowChanged_.fill(true);
  anyChange_ = true;
}

// Dots and colours do not appear in the dump; blank rows still give an empty line, so line numbers
// match rows.
std::string ScreenModel::Dump() const {
  std::string out;
  for (int r = 1; r <= visibleRows_; ++r) {
    std::string line = Row(r);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line;
    out += '\n';
  }
  return out;
}

void ScreenModel::TakeSnapshot(Snapshot& into) const {
  into.rows = visibleRows_;
  into.cols = visibleCols_;
  const size_t n = size_t(into.rows) * size_t(into.cols);
  into.cells.resize(n);
  into.attrs.resize(n);
  into.dots.resize(n);
  into.dotAttrs.resize(n);
  for (int r = 1; r <= into.rows; ++r) {
    // The screen steps by MaxScreenCols and the snapshot by its own width: at 80 columns, row 2
    // starts at 320 here and at 80 there.
    const size_t from = At(r, 1), to = size_t(r - 1) * size_t(into.cols), len = size_t(into.cols);
    std::copy_n(&cells_[from], len, &into.cells[to]);
    std::copy_n(&attrs_[from], len, &into.attrs[to]);
    std::copy_n(&dots_[from], len, &into.dots[to]);
    std::copy_n(&dotAttrs_[from], len, &into.dotAttrs[to]);
  }
  into.row = row_;
  into.col = col_;
  into.attr = attr_;
  into.highlightRow = highlightRow_;
  into.markedRow = markedRow_;
  into.markedCol = markedCol_;
}

ScreenModel::RowCells ScreenModel::CellsDiffering(const Snapshot& s, int row) const {
  RowCells differ;
  // After a size change the snapshot's packed offsets no longer fit, so no cell is reported and a
  // caller restoring by this set touches nothing.
  if (row < 1 || row > s.rows || s.rows != visibleRows_ || s.cols != visibleCols_) return differ;
  const size_t here = At(row, 1), there = size_t(row - 1) * size_t(s.cols);
  for (size_t c = 0; c < size_t(s.cols); ++c)
    if (cells_[here + c] != s.cells[there + c] || attrs_[here + c] != s.attrs[there + c] ||
        dots_[here + c] != s.dots[there + c] || dotAttrs_[here + c] != s.dotAttrs[there + c])
      differ.set(c);
  return differ;
}

// The reverse of PutCells: the snapshot changes and the screen does not, so no row is marked.
void ScreenModel::CopyCellsInto(Snapshot& s, int row, const RowCells& cells) const {
  if (row < 1 || row > s.rows || s.rows != visibleRows_ || s.cols != visibleCols_) return;
  const size_t here = At(row, 1), there = size_t(row - 1) * size_t(s.cols);
  for (size_t c = 0; c < size_t(s.cols); ++c) {
    if (!cells.test(c)) continue;
    s.cells[there + c] = cells_[here + c];
    s.attrs[there + c] = attrs_[here + c];
    s.dots[there + c] = dots_[here + c];
    s.dotAttrs[there + c] = dotAttrs_[here + c];
  }
}

void ScreenModel::PutCells(const Snapshot& s, int row, const RowCells& cells) {
  // An empty set returns early, which keeps the row from being marked for redrawing without need.
  if (row < 1 || row > s.rows || s.rows != visibleRows_ || s.cols != visibleCols_ || cells.none()) return;
  const size_t here = At(row, 1), there = size_t(row - 1) * size_t(s.cols);
  for (size_t c = 0; c < size_t(s.cols); ++c) {
    if (!cells.test(c)) continue;
    cells_[here + c] = s.cells[there + c];
    attrs_[here + c] = s.attrs[there + c];
    dots_[here + c] = s.dots[there + c];
    dotAttrs_[here + c] = s.dotAttrs[there + c];
  }
  Changed(row);
}

void ScreenModel::PutCursor(const Snapshot& s) {
  row_ = s.row;
  col_ = s.col;
  attr_ = s.attr;
  // Goes through the setters, unlike the fields above, so that the rows losing and gaining reverse
  // video are marked. The caret is not part of a snapshot.
  SetHighlightRow(s.highlightRow);
  SetMarkedCell(s.markedRow, s.markedCol);
}

ScreenModel& Screen() {
  // Built at the first call, so it is ready even for code that runs while other static objects are
  // being set up.
  static ScreenModel screen;
  return screen;
}

namespace {
// Code page 437: the glyphs of codes 0-31 and 127-255.
constexpr char32_t kLow[32] = {0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
                               0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
                               0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
                               0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
// Codes 127 to 255 make 129 entries, the first one being code 127.
constexpr char32_t kHigh[129] = {
    0x2302,  // 127
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};
}  // namespace

// Codes 32 to 126 are the same in Unicode and need no table; code 200 reads kHigh[73], and 255
// reads the last entry, kHigh[128].
char32_t PcCharToUnicode(uint8_t code) {
  if (code < 32) return kLow[code];
  if (code >= 127) return kHigh[code - 127];
  return code;
}

}  // namespace kelm::platform
