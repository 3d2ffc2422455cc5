// Printing a byte stream onto the screen model as a plain terminal shows it: the cursor moves on,
// a line longer than 80 columns wraps, CR returns to column 1, LF moves down, and at the bottom of
// the area the rows above scroll up. Bytes that would move a real terminal in other ways (escape
// sequences, other control codes) are dropped, so nothing a device or a file holds can garble the
// rest of the screen. Called by: terminal mode (bytes from a TNC or an aux device) and the text
// file viewer (file lines).
#pragma once

#include <string>
#include <string_view>

namespace kelm {

// The rows the teletype prints in; rows outside it are never touched.
struct TeletypeArea {
  int top = 1;
  int bottom = 24;
};

// Prints `bytes` at the screen cursor inside `area` (the cursor is first brought into it).
void TeletypePrint(std::string_view bytes, TeletypeArea area);
// Erases the character left of the cursor (a typed Backspace).
void TeletypeRubOut();
// Forgets a half-received escape sequence (a new terminal run starts clean).
void TeletypeReset();
// `line` as the viewer shows it: tabs kept (the teletype expands them), every other control
// character a ".".
std::string_view ViewableLine(std::string_view line, std::string& scratch);

}  // namespace kelm
