// UTF-8 in the station's byte texts. Texts stay bytes everywhere (rows, files, packets keep what
// was heard or typed); only the screen and the line editor look at characters. A text is shown as
// UTF-8 when it holds at least one well-formed character of several bytes and no byte that is not
// part of one; a text cut from a longer one may also begin inside a character or end in its first
// bytes. Any other text is shown byte by byte in the PC character set, as it always was.
#pragma once

#include <string>
#include <string_view>

namespace kelm::text {

// The code point and the length of the well-formed UTF-8 character at `s[i]` (an ASCII byte is
// one of length 1); length 0 when the bytes there are no whole character (a stray continuation
// byte, a lead byte without its continuations, an overlong form, a surrogate, beyond U+10FFFF).
struct Utf8Char {
  char32_t cp = 0;
  int length = 0;
};
Utf8Char Utf8At(std::string_view s, size_t i);

// True when `s` is shown as UTF-8 (see above).
bool ShowsAsUtf8(std::string_view s);

// The longest start of `s` of at most `maxBytes` bytes that does not end inside a UTF-8
// character (a text that does not show as UTF-8 is cut at `maxBytes`).
std::string_view CutAtCharacter(std::string_view s, int maxBytes);

// `s` cut or padded with blanks to `n` shown characters (cut between characters).
std::string PadShown(std::string_view s, int n);

// The UTF-8 bytes of code point `cp`.
std::string Utf8Bytes(char32_t cp);

// `s` without its last character (a whole UTF-8 character when it ends in one).
std::string_view WithoutLastCharacter(std::string_view s);

}  // namespace kelm::text
