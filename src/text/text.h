// Text-record helpers with BASIC semantics: 1-based columns, total functions that never throw and
// never read or write outside a buffer. Every subsystem edits station rows, status lines, headers
// and file lines through these, and hostile text from the air goes through nothing else.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace kelm::text {

// Characters of `s` from column `col` (1-based), at most `len` of them; the range is clipped to
// the text, so a column before 1 or past the end just yields fewer characters (or "").
std::string Mid(std::string_view s, int col, int len = 1 << 30);
// The first `n` characters (all of `s` when shorter, "" when n <= 0).
std::string Left(std::string_view s, int n);
// The last `n` characters.
std::string Right(std::string_view s, int n);
// View forms of the three above for hot paths; the view is valid while `s` is. (The column
// helpers the receive path calls several times for every line are inline.)
inline std::string_view MidView(std::string_view s, int col, int len = 1 << 30) {
  const long first = col < 1 ? 1 : col;
  long end = len <= 0 ? col : long(col) + long(len);
  if (end > long(s.size()) + 1) end = long(s.size()) + 1;
  if (first >= end) return {};
  return s.substr(size_t(first - 1), size_t(end - first));
}
inline std::string_view LeftView(std::string_view s, int n) {
  if (n <= 0) return {};
  return s.substr(0, size_t(n) < s.size() ? size_t(n) : s.size());
}
std::string_view RightView(std::string_view s, int n);
// `s` without its trailing blanks.
// The length of p[0..n) without its trailing blanks. Eight bytes at a time from the end (fixed-width
// fields end in long runs of blanks), the last other byte of a word found from its bits; one by
// one only in the n % 8 bytes at the front.
inline size_t UnpaddedLength(const char* p, size_t n) {
  constexpr uint64_t Blanks8 = 0x2020202020202020ull;
  for (uint64_t w; n >= 8; n -= 8) {
    std::memcpy(&w, p + n - 8, 8);
    if (const uint64_t others = w ^ Blanks8) {
      // The blanks after it are the word's last bytes in memory: its top bytes, loaded little-endian.
      const int blanks = std::endian::native == std::endian::big ? std::countr_zero(others) : std::countl_zero(others);
      return n - size_t(blanks / 8);
    }
  }
  while (n > 0 && p[n - 1] == ' ') --n;
  return n;
}
inline std::string_view RTrimView(std::string_view s) {
  return s.substr(0, UnpaddedLength(s.data(), s.size()));
}

// 1-based position of `find` in `s` at or after column `start`, 0 when absent or when `find` is empty.
inline int InStr(int start, std::string_view s, std::string_view find) {
  if (find.empty()) return 0;
  if (start < 1) start = 1;
  if (size_t(start) > s.size()) return 0;
  const size_t at = find.size() == 1 ? s.find(find[0], size_t(start - 1)) : s.find(find, size_t(start - 1));
  return at == std::string_view::npos ? 0 : int(at + 1);
}
inline int InStr(std::string_view s, std::string_view find) {
  return InStr(1, s, find);
}
// Character code at column `col`, 0 outside the text.
inline int CharAt(std::string_view s, int col) {
  return (col >= 1 && size_t(col) <= s.size()) ? static_cast<unsigned char>(s[size_t(col - 1)]) : 0;
}

// Overwrites `s` from column `col` with `text`, as the BASIC MID$ statement: the text never grows,
// characters that would fall before column 1 or past the end are dropped.
void SetMid(std::string& s, int col, std::string_view text);

// The leading number of `s` as BASIC's VAL reads it: blanks, tabs and line feeds are skipped
// anywhere, an optional sign, digits, a decimal point, an exponent with E or D; 0 when none.
double Val(std::string_view s);

// A number as text the system's way: a leading blank when not negative, "-" otherwise, no leading
// zero before the point (" .25"), seven significant digits, exponent form outside that range.
std::string NumText(double x);
// The same with the trailing blank a number gets when printed on its own.
std::string NumPrint(double x);
// NumText without its leading blank (the text of a non-negative number as typed).
std::string NumBare(double x);

// `s` blank-padded or cut to exactly `n` characters.
std::string Pad(std::string_view s, int n);
// `s` right-aligned in `n` characters (the last n characters of n blanks followed by s).
std::string PadLeft(std::string_view s, int n);
std::string Space(int n);
std::string Repeat(char c, int n);
std::string UCase(std::string_view s);
std::string LCase(std::string_view s);
std::string LTrim(std::string_view s);
std::string RTrim(std::string_view s);
std::string Trim(std::string_view s);
// The character with code `code` (taken modulo 256) as a one-character text.
std::string Chr(int code);
// Code of the first character, 0 for "".
int Asc(std::string_view s);
bool StartsWith(std::string_view s, std::string_view prefix);

// A fixed-width text record: always exactly W characters, blank-padded on assignment, never grows.
template <int W>
struct FixedText {
  static constexpr int Width = W;
  std::array<char, W> c;  // the characters, column 1 at index 0

  FixedText() { c.fill(' '); }
  FixedText(std::string_view s) { Assign(s); }  // NOLINT: assignment from text pads and cuts
  FixedText& operator=(std::string_view s) {
    Assign(s);
    return *this;
  }
  void Assign(std::string_view s) {
    const size_t n = s.size() < size_t(W) ? s.size() : size_t(W);
    // Blanked whole (a fixed-size fill), then the text copied over the start; text viewed from
    // this record itself therefore reads as blanks.
    std::memset(c.data(), ' ', size_t(W));
    if (n > 0) std::memmove(c.data(), s.data(), n);
  }
  // The view of columns col..col+len-1, clipped to 1..W.
  std::string_view Mid(int col, int len = W) const { return MidView(View(), col, len); }
  // Overwrites from `col`, clipped at both ends.
  void SetMid(int col, std::string_view text) {
    // The columns 1..W that the text covers, copied at once unless the text lies in this record
    // (then one by one, front to back, as the columns are written).
    const long last = long(col) + long(text.size()) - 1;
    const long from = col < 1 ? 1 : col, to = last < W ? last : W;
    if (from > to) return;
    const size_t n = size_t(to - from + 1);
    const auto src = reinterpret_cast<uintptr_t>(text.data() + (from - col));
    const auto own = reinterpret_cast<uintptr_t>(c.data());
    if (src + n <= own || src >= own + W) {
      std::memcpy(c.data() + from - 1, text.data() + (from - col), n);
      return;
    }
    for (long at = from; at <= to; ++at) c[size_t(at - 1)] = text[size_t(at - col)];
  }
  // Character at column `col`, 0 outside 1..W.
  char At(int col) const { return (col >= 1 && col <= W) ? c[col - 1] : '\0'; }
  void Set(int col, char ch) {
    if (col >= 1 && col <= W) c[col - 1] = ch;
  }
  std::string_view View() const { return std::string_view(c.data(), W); }
  std::string Str() const { return std::string(c.data(), W); }
  // The text without its trailing blanks.
  std::string_view Trimmed() const { return std::string_view(c.data(), UnpaddedLength(c.data(), W)); }
  bool IsBlank() const { return Trimmed().empty(); }
  bool operator==(const FixedText& o) const { return c == o.c; }
};

// A named column range of a fixed-width record.
struct Cols {
  int col, len;
};

}  // namespace kelm::text
