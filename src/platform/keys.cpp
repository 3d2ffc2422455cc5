// The key decoder (see keys.h): a small matcher that looks at the bytes from the start of the pending
// input and either needs more of them, or consumes a prefix and yields a key (or nothing, for a
// sequence that means nothing here). Called by the terminal backend on every read of the terminal.
#include "platform/keys.h"

#include <cctype>
#include <string>
#include <vector>

#include "text/utf8.h"

namespace kelm::platform {

namespace {

constexpr char Esc = 0x1B;
constexpr size_t MaxSequence = 40;  // longer sequences are thrown away

// Scan codes of Alt plus a letter, A to Z.
constexpr int kAltLetter[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

// The byte classes of an escape sequence: final, parameter, intermediate.
bool IsFinal(unsigned char b) {
  return b >= 0x40 && b <= 0x7E;
}
bool IsParam(unsigned char b) {
  return b >= 0x30 && b <= 0x3F;
}
bool IsIntermediate(unsigned char b) {
  return b >= 0x20 && b <= 0x2F;
}

// Numeric parameters of a sequence ("1;5" gives 1 and 5); missing ones are 0.
std::vector<int> Params(std::string_view p) {
  std::vector<int> out(1, 0);
  for (char ch : p) {
    if (ch == ';') {
      out.push_back(0);
    } else if (ch >= '0' && ch <= '9') {
      int& v = out.back();
      if (v < 100000) v = v * 10 + (ch - '0');
    }
  }
  return out;
}

// True when an xterm modifier parameter (1 + shift 1, alt 2, ctrl 4) includes Ctrl.
bool HasCtrl(const std::vector<int>& p) {
  return p.size() > 1 && p[1] > 1 && ((p[1] - 1) & 4) != 0;
}

// The key of a VT220-style "ESC [ n ~" sequence; `ctrl` picks the Ctrl variant where the PC has one.
std::string TildeKey(int n, bool ctrl) {
  switch (n) {
    case 1:
    case 7:
      return ExtKey(ctrl ? scan::CtrlHome : scan::Home);
    case 2:
      return ExtKey(scan::Insert);
    case 3:
      return ExtKey(scan::Delete);
    case 4:
    case 8:
      return ExtKey(ctrl ? scan::CtrlEnd : scan::End);
    case 5:
      return ExtKey(ctrl ? scan::CtrlPgUp : scan::PgUp);
    case 6:
      return ExtKey(ctrl ? scan::CtrlPgDn : scan::PgDn);
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return ExtKey(scan::F1 + n - 11);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return ExtKey(scan::F6 + n - 17);
    case 23:
      return ExtKey(scan::F11);
    case 24:
      return ExtKey(scan::F12);
    default:
      return "";
  }
}

// The key of a cursor or function key named by one final letter (CSI and SS3 forms).
std::string LetterKey(char final, bool ctrl) {
  switch (final) {
    case 'A':
      return ExtKey(ctrl ? scan::CtrlUp : scan::Up);
    case 'B':
      return ExtKey(ctrl ? scan::CtrlDown : scan::Down);
    case 'C':
      return ExtKey(ctrl ? scan::CtrlRight : scan::Right);
    case 'D':
      return ExtKey(ctrl ? scan::CtrlLeft : scan::Left);
    case 'H':
      return ExtKey(ctrl ? scan::CtrlHome : scan::Home);
    case 'F':
      return ExtKey(ctrl ? scan::CtrlEnd : scan::End);
    case 'P':
      return ExtKey(scan::F1);
    case 'Q':
      return ExtKey(scan::F2);
    case 'R':
      return ExtKey(scan::F3);
    case 'S':
      return ExtKey(scan::F4);
    default:
      return "";
  }
}

// The key text of one plain byte below 128.
std::string PlainKey(unsigned char b) {
  if (b == 0) return "";
  if (b == '\n') return "\r";
  if (b == 0x7F) return "\b";
  return std::string(1, char(b));
}

// A high byte read as Meta plus the character of its low seven bits.
std::string MetaKey(unsigned char b) {
  return AltKey(char(b & 0x7F));
}

}  // namespace

std::string ExtKey(int scanCode) {
  return std::string{'\0', char(scanCode & 0xFF)};
}

std::string AltKey(char ch) {
  const unsigned char u = static_cast<unsigned char>(ch);
  if (u < 0x80 && std::isalpha(u)) return ExtKey(kAltLetter[std::toupper(u) - 'A']);
  if (ch >= '1' && ch <= '9') return ExtKey(120 + ch - '1');
  if (ch == '0') return ExtKey(129);
  if (ch == '-') return ExtKey(130);
  if (ch == '=') return ExtKey(131);
  return "";
}

int ScanOf(std::string_view key) {
  if (key.size() != 2 || key[0] != '\0') return 0;
  return static_cast<unsigned char>(key[1]);
}

// One result of matching the start of the pending bytes.
struct KeyDecoder::Step {
  bool needMore = false;  // the bytes so far are the start of a sequence
  size_t consumed = 0;    // bytes used
  std::string key;        // the key they make, "" for none
};

// The bytes so far begin a sequence; wait for more.
KeyDecoder::Step KeyDecoder::More() {
  return {true, 0, {}};
}
// The first `n` bytes make `key` ("" when they mean nothing).
KeyDecoder::Step KeyDecoder::Take(size_t n, std::string key) {
  return {false, n, std::move(key)};
}

void KeyDecoder::Feed(std::string_view bytes, double now) {
  Tick(now);
  for (char ch : bytes) {
    pending_.push_back(ch);
    lastByteAt_ = now;
    Decode(false);
  }
}

void KeyDecoder::Tick(double now) {
  if ((pending_.empty() && !discarding_) || now < lastByteAt_ + EscDelay) return;
  discarding_ = false;
  Decode(true);
}

std::string KeyDecoder::Next() {
  if (keys_.empty()) return "";
  std::string k = std::move(keys_.front());
  keys_.pop_front();
  return k;
}

double KeyDecoder::PendingDeadline() const {
  if (pending_.empty() && !discarding_) return -1;
  return lastByteAt_ + EscDelay;
}

MouseReport KeyDecoder::TakeMouse() {
  MouseReport r = mouse_;
  r.buttons |= clicked_;
  clicked_ = 0;
  return r;
}

// Consumes every complete item at the start of the pending bytes; with `flush` an unfinished one too.
void KeyDecoder::Decode(bool flush) {
  while (!pending_.empty()) {
    if (discarding_) {  // the tail of an over-long sequence, up to its final byte
      const unsigned char b = static_cast<unsigned char>(pending_[0]);
      if (b < 0x20 || b >= 0x7F) {
        discarding_ = false;
        continue;
      }
      pending_.erase(0, 1);
      if (IsFinal(b)) discarding_ = false;
      continue;
    }
    Step st = Match(pending_, flush);
    if (st.needMore) {
      if (pending_.size() < MaxSequence) return;
      pending_.clear();
      discarding_ = true;
      return;
    }
    pending_.erase(0, st.consumed);
    if (!st.key.empty()) keys_.push_back(std::move(st.key));
  }
}

KeyDecoder::Step KeyDecoder::Match(std::string_view s, bool flush) {
  const unsigned char b0 = static_cast<unsigned char>(s[0]);
  if (b0 >= 0x80) return MatchHigh(s, flush);
  if (b0 != Esc) return Take(1, PlainKey(b0));
  if (s.size() == 1) return flush ? Take(1, std::string(1, Esc)) : More();
  const unsigned char b1 = static_cast<unsigned char>(s[1]);
  if (b1 == '[') return MatchCsi(s, flush);
  if (b1 == 'O') return MatchSs3(s, flush);
  // Esc before another Esc or a byte that cannot follow it is a key of its own.
  if (b1 == Esc || b1 >= 0x80) return Take(1, std::string(1, Esc));
  return Take(2, AltKey(char(b1)));  // Meta: Alt-letter or Alt-digit; other pairs mean nothing
}

KeyDecoder::Step KeyDecoder::MatchCsi(std::string_view s, bool flush) {
  if (s.size() == 2) return flush ? Take(2) : More();
  const unsigned char b2 = static_cast<unsigned char>(s[2]);
  if (b2 == '[') {  // Linux console F1-F5: ESC [ [ A..E
    if (s.size() == 3) return flush ? Take(3) : More();
    const unsigned char b3 = static_cast<unsigned char>(s[3]);
    if (b3 < 0x20 || b3 >= 0x7F) return Take(3);
    return Take(4, (b3 >= 'A' && b3 <= 'E') ? ExtKey(scan::F1 + b3 - 'A') : "");
  }
  if (b2 == 'M') {  // X10 mouse report: ESC [ M button column row, each plus 32
    if (s.size() < 6) return flush ? Take(s.size()) : More();
    const int code = static_cast<unsigned char>(s[3]) - 32;
    MouseEvent(code, static_cast<unsigned char>(s[4]) - 32, static_cast<unsigned char>(s[5]) - 32,
               (code & 3) == 3);
    return Take(6);
  }
  size_t i = 2;
  while (i < s.size() && IsParam(static_cast<unsigned char>(s[i]))) ++i;
  const std::string_view params = s.substr(2, i - 2);
  // rxvt marks Shift with "$" right after the number; no keyboard sends "$" as an intermediate.
  if (i < s.size() && s[i] == '$' && !params.empty()) return Take(i + 1, TildeKey(Params(params)[0], false));
  while (i < s.size() && IsIntermediate(static_cast<unsigned char>(s[i]))) ++i;
  if (i == s.size()) return flush ? Take(i) : More();
  const unsigned char fin = static_cast<unsigned char>(s[i]);
  if (!IsFinal(fin)) return Take(i);  // broken off; the byte starts something new
  const size_t used = i + 1;
  const std::vector<int> p = Params(params);
  if (!params.empty() && params[0] == '<') {  // SGR mouse report: ESC [ < b ; col ; row M|m
    if ((fin == 'M' || fin == 'm') && p.size() >= 3) MouseEvent(p[0], p[1], p[2], fin == 'm');
    return Take(used);
  }
  // With intermediates or private parameters ("?", "<", "=", ">") it is a report, not a key.
  if (i > 2 + params.size() || (!params.empty() && params[0] >= 0x3C)) return Take(used);
  switch (fin) {
    case '~':
      return Take(used, TildeKey(p[0], HasCtrl(p)));
    case '^':  // rxvt Ctrl
    case '@':  // rxvt Ctrl-Shift
      return Take(used, TildeKey(p[0], true));
    case 'Z':
      return Take(used, ExtKey(scan::ShiftTab));
    case 'a':
      return Take(used, ExtKey(scan::Up));  // rxvt Shift-arrows
    case 'b':
      return Take(used, ExtKey(scan::Down));
    case 'c':
      return Take(used, ExtKey(scan::Right));
    case 'd':
      return Take(used, ExtKey(scan::Left));
    default:
      return Take(used, LetterKey(char(fin), HasCtrl(p)));
  }
}

KeyDecoder::Step KeyDecoder::MatchSs3(std::string_view s, bool flush) {
  // ESC O alone is Meta-O once the delay runs out.
  if (s.size() == 2) return flush ? Take(2, AltKey('O')) : More();
  size_t i = 2;
  while (i < s.size() && IsParam(static_cast<unsigned char>(s[i]))) ++i;
  if (i == s.size()) return flush ? Take(i) : More();
  const unsigned char fin = static_cast<unsigned char>(s[i]);
  if (!IsFinal(fin)) return i == 2 ? Take(2, AltKey('O')) : Take(i);
  const size_t used = i + 1;
  const std::vector<int> p = Params(s.substr(2, i - 2));
  const bool ctrl = p[0] > 1 && ((p[0] - 1) & 4) != 0;  // old xterm: ESC O 5 P
  switch (fin) {
    case 'M':
      return Take(used, "\r");  // keypad Enter
    case 'X':
      return Take(used, "=");
    case 'j':
      return Take(used, "*");
    case 'k':
      return Take(used, "+");
    case 'l':
      return Take(used, ",");
    case 'm':
      return Take(used, "-");
    case 'n':
      return Take(used, ".");
    case 'o':
      return Take(used, "/");
    case 'a':
      return Take(used, ExtKey(scan::CtrlUp));  // rxvt Ctrl-arrows
    case 'b':
      return Take(used, ExtKey(scan::CtrlDown));
    case 'c':
      return Take(used, ExtKey(scan::CtrlRight));
    case 'd':
      return Take(used, ExtKey(scan::CtrlLeft));
    default:
      if (fin >= 'p' && fin <= 'y')
        return Take(used, std::string(1, char('0' + fin - 'p')));  // keypad digits
      return Take(used, LetterKey(char(fin), ctrl));
  }
}

KeyDecoder::Step KeyDecoder::MatchHigh(std::string_view s, bool flush) {
  const unsigned char lead = static_cast<unsigned char>(s[0]);
  if (!utf8_) return Take(1, MetaKey(lead));
  size_t len = 0;
  char32_t cp = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    len = 2;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    len = 3;
    cp = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    len = 4;
    cp = lead & 0x07;
  } else {
    return Take(1, MetaKey(lead));  // cannot start a UTF-8 character
  }
  for (size_t i = 1; i < len; ++i) {
    if (i == s.size()) {
      if (!flush) return More();
      return i == 1 ? Take(1, MetaKey(lead)) : Take(i);
    }
    const unsigned char b = static_cast<unsigned char>(s[i]);
    if ((b & 0xC0) != 0x80) return i == 1 ? Take(1, MetaKey(lead)) : Take(i);
    cp = (cp << 6) | (b & 0x3F);
  }
  // The character itself as its UTF-8 bytes, so typed text goes out as the operator typed it;
  // a malformed one (an overlong form, a surrogate) and a control character mean nothing.
  const std::string_view bytes = s.substr(0, len);
  if (text::Utf8At(bytes, 0).length != int(len) || cp < 0xA0) return Take(len);
  return Take(len, std::string(bytes));
}

// Updates the pointer from one report; `code` is the xterm button code.
void KeyDecoder::MouseEvent(int code, int col, int row, bool release) {
  if (code < 0 || col < 1 || row < 1) return;
  mouse_.seen = true;
  mouse_.col = col;
  mouse_.row = row;
  if (code & 64) return;                        // wheel
  static constexpr int kBit[4] = {1, 4, 2, 0};  // left, middle, right, (X10 release)
  const int button = code & 3;
  if (release) {
    mouse_.buttons = button == 3 ? 0 : (mouse_.buttons & ~kBit[button]);
  } else if ((code & 32) == 0) {
    mouse_.buttons |= kBit[button];
    clicked_ |= kBit[button];
  }
}

}  // namespace kelm::platform
