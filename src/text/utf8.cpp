// UTF-8 in byte texts (see utf8.h).
#include "text/utf8.h"

#include <algorithm>
#include <cstdint>

namespace kelm::text {

namespace {

// Recognises, counts and cuts characters in byte texts that may hold UTF-8 or single-byte
// characters. LeadOf gives a lead byte's length and the range for the second byte, Utf8At decodes
// one character by it, and ShowsAsUtf8 runs Utf8At over a whole text to decide which kind it is.
// The cutting and padding functions ask ShowsAsUtf8 first and work by single bytes when it says
// no.
bool Continuation(unsigned char b) {
  return (b & 0xC0) == 0x80;
}

// The length a lead byte announces and the range its second byte must lie in; 0 for a byte
// that leads no character.
struct Lead {
  int length = 0;
  unsigned char lo = 0x80, hi = 0xBF;
};
Lead LeadOf(unsigned char b) {
  if (b >= 0xC2 && b <= 0xDF) return {2};
  // The narrower second-byte ranges shut out overlong forms after E0 and surrogates after ED.
  if (b >= 0xE0 && b <= 0xEF) return {3, b == 0xE0 ? uint8_t(0xA0) : uint8_t(0x80), b == 0xED ? uint8_t(0x9F) : uint8_t(0xBF)};
  if (b >= 0xF0 && b <= 0xF4) return {4, b == 0xF0 ? uint8_t(0x90) : uint8_t(0x80), b == 0xF4 ? uint8_t(0x8F) : uint8_t(0xBF)};
  return {};
}

// The bytes from `s[i]` to the end are the first bytes of a character cut off there.
bool CutCharacter(std::string_view s, size_t i) {
  const Lead lead = LeadOf(static_cast<unsigned char>(s[i]));
  if (lead.length == 0 || i + size_t(lead.length) <= s.size()) return false;
  for (size_t k = i + 1; k < s.size(); ++k) {
    const unsigned char b = static_cast<unsigned char>(s[k]);
    if (k == i + 1 ? (b < lead.lo || b > lead.hi) : !Continuation(b)) return false;
  }
  return true;
}

// Continuation bytes at the start of `s` (a text cut inside a character), at most three.
size_t LeadingCut(std::string_view s) {
  size_t n = 0;
  while (n < s.size() && n < 3 && Continuation(static_cast<unsigned char>(s[n]))) ++n;
  return n;
}

}  // namespace

Utf8Char Utf8At(std::string_view s, size_t i) {
  if (i >= s.size()) return {};
  const unsigned char b = static_cast<unsigned char>(s[i]);
  if (b < 0x80) return {b, 1};
  const Lead lead = LeadOf(b);
  if (lead.length == 0 || i + size_t(lead.length) > s.size()) return {};
  // Leaves the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. E2 82 AC
  // starts as 2, becomes 0x82 and ends as 0x20AC.
  char32_t cp = b & (0x7F >> lead.length);
  for (int k = 1; k < lead.length; ++k) {
    const unsigned char c = static_cast<unsigned char>(s[i + size_t(k)]);
    if (k == 1 ? (c < lead.lo || c > lead.hi) : !Continuation(c)) return {};
    cp = (cp << 6) | (c & 0x3F);
  }
  return {cp, lead.length};
}

bool ShowsAsUtf8(std::string_view s) {
  bool several = false;
  for (size_t i = LeadingCut(s); i < s.size();) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
      continue;
    }
    const Utf8Char c = Utf8At(s, i);
    // Bytes that form no character are accepted only as a cut-off end after a whole character: C3
    // A9 E2 82 shows as UTF-8, E2 82 alone does not.
    if (c.length == 0) return several && CutCharacter(s, i);
    several = true;
    i += size_t(c.length);
  }
  return several;
}

std::string_view CutAtCharacter(std::string_view s, int maxBytes) {
  if (maxBytes <= 0) return {};
  if (size_t(maxBytes) >= s.size()) return s;
  size_t n = size_t(maxBytes);
  // s[n] is the first byte left out. While it continues a character, the cut moves back: 61 C3 A9
  // cut at 2 bytes gives 61 alone.
  if (ShowsAsUtf8(s))
    for (int k = 0; k < 3 && n > 0 && Continuation(static_cast<unsigned char>(s[n])); ++k) --n;
  return s.substr(0, n);
}

std::string PadShown(std::string_view s, int n) {
  if (n <= 0) return {};
  if (!ShowsAsUtf8(s)) {
    std::string out(s.substr(0, std::min(s.size(), size_t(n))));
    out.resize(size_t(n), ' ');
    return out;
  }
  // Leading continuation bytes stay in the result but do not count towards n.
  size_t i = LeadingCut(s);
  int shown = 0;
  while (i < s.size() && shown < n) {
    const Utf8Char c = Utf8At(s, i);
    if (c.length == 0) break;
    i += size_t(c.length);
    ++shown;
  }
  std::string out(s.substr(0, i));
  out.append(size_t(n - shown), ' ');
  return out;
}

std::string Utf8Bytes(char32_t cp) {
  std::string out;
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
  return out;
}

std::string_view WithoutLastCharacter(std::string_view s) {
  if (s.empty()) return s;
  // Starts at the last byte and walks back over continuation bytes to the lead byte, so the whole
  // character goes.
  size_t n = s.size() - 1;
  if (ShowsAsUtf8(s))
    for (int k = 0; k < 3 && n > 0 && Continuation(static_cast<unsigned char>(s[n])); ++k) --n;
  return s.substr(0, n);
}

}  // namespace kelm::text
