// The teletype printer (see teletype.h).
#include "ui/teletype.h"

#include <string>

#include "platform/screen.h"
#include "text/utf8.h"

namespace kelm {

namespace {

constexpr int Cols = platform::PageCols;
constexpr char Esc = 27, Tab = 9, Cr = 13, Lf = 10, Bs = 8, CursorLeft = 29;

// Where an escape sequence stands: none, just after Esc, or inside "Esc [" up to its final byte.
enum class EscState { None, Esc, Csi } gEsc = EscState::None;

// The first bytes of a UTF-8 character still to be completed (a device's output may split it).
std::string gPending;

// Moves every row of the area up by one and blanks the bottom row.
void ScrollUp(TeletypeArea a) {
  for (int r = a.top; r < a.bottom; ++r) platform::Screen().CopyRow(r + 1, r);
  platform::Screen().PrintAt(a.bottom, 1, std::string(size_t(Cols), ' '));
}

// The cursor one row down, scrolling at the bottom of the area.
void LineFeed(TeletypeArea a, int col) {
  int row = platform::Screen().CursorRow();
  if (row >= a.bottom) {
    ScrollUp(a);
    row = a.bottom;
  } else {
    ++row;
  }
  platform::Screen().Locate(row, col);
}

// One printable byte at the cursor, wrapping a full line. A UTF-8 character shows as itself once
// its last byte is in; bytes that make no character (a Latin-1 text, say) show as PC characters.
void PrintOne(char32_t cell, TeletypeArea a, bool unicode) {
  if (platform::Screen().CursorCol() > Cols) LineFeed(a, 1);  // the line is full: wrap
  if (unicode)
    platform::Screen().PrintChar(cell);
  else
    platform::Screen().Print(std::string(1, char(cell)));
}

void FlushPending(TeletypeArea a) {
  for (char p : gPending) PrintOne(static_cast<unsigned char>(p), a, false);
  gPending.clear();
}

void PrintByte(char ch, TeletypeArea a) {
  const unsigned char c = static_cast<unsigned char>(ch);
  if (!gPending.empty()) {
    gPending += ch;
    const text::Utf8Char u = text::Utf8At(gPending, 0);
    if (u.length == int(gPending.size())) {
      gPending.clear();
      PrintOne(u.cp, a, true);
      return;
    }
    // Still short of its last byte, or broken: then its bytes are PC characters after all.
    const bool mayComplete = (c & 0xC0) == 0x80 && gPending.size() < 4 &&
                             text::Utf8At(gPending + std::string(4, char(0x80)), 0).length != 0;
    if (mayComplete) return;
    gPending.pop_back();
    FlushPending(a);
  }
  if (c >= 0xC2 && c <= 0xF4) {
    gPending = ch;
    return;
  }
  PrintOne(c, a, false);
}

}  // namespace

void TeletypeReset() {
  gEsc = EscState::None;
  gPending.clear();
}

void TeletypePrint(std::string_view bytes, TeletypeArea a) {
  if (a.top < 1) a.top = 1;
  if (a.bottom > platform::MaxScreenRows) a.bottom = platform::MaxScreenRows;
  if (a.bottom < a.top) return;
  int row = platform::Screen().CursorRow(), col = platform::Screen().CursorCol();
  if (row < a.top || row > a.bottom) platform::Screen().Locate(row < a.top ? a.top : a.bottom, col);
  for (const char ch : bytes) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (gEsc == EscState::Esc) {  // the byte after Esc: "[" opens a sequence, anything else ends it
      gEsc = c == '[' ? EscState::Csi : EscState::None;
      continue;
    }
    if (gEsc == EscState::Csi) {  // parameters until the final byte
      if (c >= 0x40 && c <= 0x7E) gEsc = EscState::None;
      continue;
    }
    if ((c < 32 || c == 127) && !gPending.empty()) FlushPending(a);  // a character cut short
    col = platform::Screen().CursorCol();
    if (c == Esc) {
      gEsc = EscState::Esc;
    } else if (c == Cr) {
      platform::Screen().Locate(platform::Screen().CursorRow(), 1);
    } else if (c == Lf) {
      LineFeed(a, col > Cols ? Cols : col);
    } else if (c == Bs || c == CursorLeft) {
      if (col > 1) platform::Screen().Locate(platform::Screen().CursorRow(), col - 1);
    } else if (c == Tab) {
      const int next = ((col - 1) / 8 + 1) * 8 + 1;
      if (next > Cols) {
        LineFeed(a, 1);
      } else {
        platform::Screen().Print(std::string(size_t(next - col), ' '));
      }
    } else if (c < 32 || c == 127) {
      // bell, form feed and the other control codes: nothing to show
    } else {
      PrintByte(ch, a);
    }
  }
}

void TeletypeRubOut() {
  const int row = platform::Screen().CursorRow(), col = platform::Screen().CursorCol();
  if (col <= 1) return;
  platform::Screen().PrintAt(row, col - 1, " ");
  platform::Screen().Locate(row, col - 1);
}

std::string_view ViewableLine(std::string_view line, std::string& scratch) {
  bool clean = true;
  for (const char ch : line) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if ((c < 32 && c != Tab) || c == 127) clean = false;
  }
  if (clean) return line;
  scratch.assign(line);
  for (char& ch : scratch) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if ((c < 32 && c != Tab) || c == 127) ch = '.';
  }
  return scratch;
}

}  // namespace kelm
