// Text-record helpers (see text.h). Pure functions; used by every subsystem.
#include "text/text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace kelm::text {

namespace {

// Cuts, pads, trims and converts text the BASIC way. The cutting functions wrap clipping views and
// return new strings; RightView hands back a view into the caller's text, and SetMid edits the
// caller's string in place. Val copies the characters of a number into a small buffer for strtod,
// while NumText and NumPrint put blanks around what NumBare formats. Nothing is kept between
// calls.
bool IsSkippedInNumber(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}

}  // namespace

std::string_view RightView(std::string_view s, int n) {
  // Tested before the cast: a negative count turned into size_t would be huge and return the whole
  // text.
  if (n <= 0) return {};
  if (size_t(n) >= s.size()) return s;
  return s.substr(s.size() - size_t(n));
}
std::string Mid(std::string_view s, int col, int len) {
  return std::string(MidView(s, col, len));
}
std::string Left(std::string_view s, int n) {
  return std::string(LeftView(s, n));
}
std::string Right(std::string_view s, int n) {
  return std::string(RightView(s, n));
}

void SetMid(std::string& s, int col, std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    // Column 0 with "AB" drops A and puts B in column 1, so the part inside the text is still
    // written.
    const long at = long(col) + long(i);
    if (at >= 1 && size_t(at) <= s.size()) s[size_t(at - 1)] = text[i];
  }
}

double Val(std::string_view s) {
  // Collect the characters of the number, skipping the blanks BASIC ignores.
  char buf[64];
  size_t n = 0;
  size_t i = 0;
  auto peek = [&]() -> char {
    while (i < s.size() && IsSkippedInNumber(s[i])) ++i;
    return i < s.size() ? s[i] : '\0';
  };
  auto take = [&](char c) {
    // One byte stays free for the closing zero. The input position moves on even when the buffer
    // is full, so a long run of digits still ends.
    if (n < sizeof buf - 1) buf[n++] = c;
    ++i;
  };
  char c = peek();
  if (c == '+' || c == '-') take(c), c = peek();
  // Set by a digit on either side of the point: ".5" and "5." are numbers, "-" and "." give 0.
  bool digits = false;
  while (c >= '0' && c <= '9') take(c), digits = true, c = peek();
  if (c == '.') {
    take(c);
    c = peek();
    while (c >= '0' && c <= '9') take(c), digits = true, c = peek();
  }
  if (!digits) return 0;
  if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
    const size_t mark = n, markI = i;
    take('e');
    c = peek();
    if (c == '+' || c == '-') take(c), c = peek();
    bool expDigits = false;
    while (c >= '0' && c <= '9') take(c), expDigits = true, c = peek();
    // An E or D without digits after it belongs to the following text: for "47E" both positions go
    // back and the result is 47.
    if (!expDigits) n = mark, i = markI;
  }
  buf[n] = '\0';
  const double v = std::strtod(buf, nullptr);
  // An exponent too large for a double, as in 1E999, makes strtod return infinity, which becomes
  // 0.
  return std::isfinite(v) ? v : 0;
}

std::string NumBare(double x) {
  if (!std::isfinite(x)) return "0";
  // Single precision: seven significant digits.
  const float f = static_cast<float>(x);
  double v = f;
  // Also takes values that single precision rounds to zero; log10 further down needs a magnitude
  // above 0.
  if (v == 0) return "0";
  char buf[48];
  const double mag = std::fabs(v);
  if (mag >= 1e7 || mag < 1e-7) {
    std::snprintf(buf, sizeof buf, "%.6E", v);
    // Trim trailing zeros of the mantissa: 1.500000E+07 -> 1.5E+07.
    std::string t(buf);
    const size_t e = t.find('E');
    std::string mant = t.substr(0, e), exp = t.substr(e);
    while (!mant.empty() && mant.back() == '0') mant.pop_back();
    if (!mant.empty() && mant.back() == '.') mant.pop_back();
    return mant + exp;
  }
  std::snprintf(buf, sizeof buf, "%.7G", v);
  std::string t(buf);
  if (t.find('E') != std::string::npos) {  // %G chose exponent form for a small fraction
    // Decimals needed for seven significant digits: 0.00001234 has the exponent -5, so 7 + 5 - 1 =
    // 11 places give 0.00001234000, trimmed below to .00001234.
    std::snprintf(buf, sizeof buf, "%.*f", 7 - int(std::floor(std::log10(mag))) - 1, v);
    t = buf;
  }
  if (t.find('.') != std::string::npos) {
    while (!t.empty() && t.back() == '0') t.pop_back();
    if (!t.empty() && t.back() == '.') t.pop_back();
  }
  // No leading zero before the point: 0.25 -> .25, -0.5 -> -.5
  if (t.rfind("0.", 0) == 0) t.erase(0, 1);
  if (t.rfind("-0.", 0) == 0) t.erase(1, 1);
  return t;
}

std::string NumText(double x) {
  std::string t = NumBare(x);
  return t[0] == '-' ? t : " " + t;
}
std::string NumPrint(double x) {
  return NumText(x) + " ";
}

std::string Pad(std::string_view s, int n) {
  if (n <= 0) return {};
  std::string r(LeftView(s, n));
  r.resize(size_t(n), ' ');
  return r;
}
std::string PadLeft(std::string_view s, int n) {
  if (n <= 0) return {};
  if (s.size() >= size_t(n)) return std::string(RightView(s, n));
  return std::string(size_t(n) - s.size(), ' ') + std::string(s);
}
std::string Space(int n) {
  return Repeat(' ', n);
}
std::string Repeat(char c, int n) {
  return n > 0 ? std::string(size_t(n), c) : std::string();
}
std::string UCase(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return r;
}
std::string LCase(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return r;
}
std::string LTrim(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return std::string(s.substr(i));
}
std::string RTrim(std::string_view s) {
  size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return std::string(s.substr(0, n));
}
std::string Trim(std::string_view s) {
  return LTrim(RTrim(s));
}
std::string Chr(int code) {
  return std::string(1, static_cast<char>(static_cast<unsigned char>(code & 0xFF)));
}
int Asc(std::string_view s) {
  return s.empty() ? 0 : static_cast<unsigned char>(s[0]);
}
bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

}  // namespace kelm::text
