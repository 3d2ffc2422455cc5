// PC key codes and the key decoder. A key text is one character (an ASCII byte, or the UTF-8 bytes
// of a character beyond ASCII), or two bytes for an extended key: a NUL and the PC scan code. The decoder turns terminal bytes (and the time they came) into key texts and
// mouse reports; it is a pure unit so the Esc delay can be tested with a table.
// Entry points: KeyDecoder::Feed, Tick, Next, TakeMouse. Called by the terminal backend.
#pragma once

#include <deque>
#include <string>
#include <string_view>

namespace kelm::platform {

// Scan codes of the extended keys the station uses.
namespace scan {
constexpr int F1 = 59, F2 = 60, F3 = 61, F4 = 62, F5 = 63, F6 = 64, F7 = 65, F8 = 66, F9 = 67, F10 = 68;
constexpr int Home = 71, Up = 72, PgUp = 73, Left = 75, Right = 77, End = 79, Down = 80, PgDn = 81;
constexpr int Insert = 82, Delete = 83, ShiftTab = 15;
constexpr int CtrlPgUp = 132, CtrlPgDn = 118, CtrlLeft = 115, CtrlRight = 116, CtrlHome = 119, CtrlEnd = 117;
constexpr int CtrlUp = 141, CtrlDown = 145;
constexpr int F11 = 133, F12 = 134;
}  // namespace scan

// The extended key text for a scan code.
std::string ExtKey(int scanCode);
// The extended key text for Alt plus a letter (either case), a digit, "-" or "="; "" for others.
std::string AltKey(char ch);
// The scan code of an extended key text, 0 when `key` is not one.
int ScanOf(std::string_view key);

// What the terminal last told about the mouse, in text cells counted from 1.
struct MouseReport {
  bool seen = false;  // a mouse report has arrived at all
  int col = 0, row = 0;
  int buttons = 0;  // bit 0 left, bit 1 right, bit 2 middle
};

// Terminal bytes to PC key texts. Understands the escape sequences of common terminals (xterm,
// VT220, the Linux console, rxvt) for the function, cursor and editing keys, Ctrl-PgUp/PgDn, and
// Esc-letter (Meta) as Alt-letter, plus xterm mouse reports. A lone Esc becomes the Esc key once
// `EscDelay` seconds pass without another byte; an unfinished sequence is then dropped. Sequences
// that mean nothing here are swallowed whole. LF becomes Enter (13), DEL becomes Backspace (8).
// Bytes from 128 up are UTF-8 (a character is one key text of its 2 to 4 bytes) or, on an 8-bit
// terminal, Meta plus a letter or digit.
class KeyDecoder {
 public:
  static constexpr double EscDelay = 0.05;  // seconds an Esc waits for the rest of a sequence
  explicit KeyDecoder(bool utf8 = true) : utf8_(utf8) {}
  void SetUtf8(bool on) { utf8_ = on; }
  // Feeds bytes that arrived at time `now` (seconds, any steady origin).
  void Feed(std::string_view bytes, double now);
  // Tells the decoder the time; completes a lone Esc whose delay ran out.
  void Tick(double now);
  // The next decoded key, or "" when none is ready.
  std::string Next();
  bool HasKey() const { return !keys_.empty(); }
  // The time (same origin as `now`) at which the unfinished sequence completes, or a negative
  // value when nothing is pending.
  double PendingDeadline() const;
  // The latest mouse position; the buttons are those held now plus those pressed since the last
  // call, so a quick click between two reads is not lost.
  MouseReport TakeMouse();

 private:
  struct Step;
  static Step More();
  static Step Take(size_t n, std::string key = {});
  void Decode(bool flush);
  Step Match(std::string_view s, bool flush);
  Step MatchCsi(std::string_view s, bool flush);
  Step MatchSs3(std::string_view s, bool flush);
  Step MatchHigh(std::string_view s, bool flush);
  void MouseEvent(int code, int col, int row, bool release);

  bool utf8_;
  std::string pending_;      // bytes of an unfinished sequence
  double lastByteAt_ = 0;    // time the newest pending byte came
  bool discarding_ = false;  // inside an over-long sequence being thrown away
  std::deque<std::string> keys_;
  MouseReport mouse_;
  int clicked_ = 0;  // buttons pressed since the last TakeMouse
};

}  // namespace kelm::platform
