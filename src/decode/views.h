// Inline forms of the text helpers the decoder calls several times for every received line:
// the same 1-based, total rules as text::CharAt, MidView, LeftView and InStr (a test holds them
// to it), compiled into each caller. Plus RTrimView. Used by: the decode units.
#pragma once

#include <string_view>

namespace kelm {

// `s` without its trailing blanks.
inline std::string_view RTrimView(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

namespace view {

// Character code at column `col`, 0 outside the text.
inline int CharAt(std::string_view s, int col) {
  return (col >= 1 && size_t(col) <= s.size()) ? static_cast<unsigned char>(s[size_t(col - 1)]) : 0;
}

// Columns col..col+len-1, clipped to the text.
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

// 1-based position of `find` at or after column `start`, 0 when absent or `find` is empty.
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

}  // namespace view
}  // namespace kelm
