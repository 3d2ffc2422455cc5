// PC key codes and the key decoder. A key text is one character, or two for an extended key: a NUL
// and the PC scan code. The decoder turns terminal bytes (and the time they came) into key texts;
// it is a pure unit so the Esc delay can be tested with a table. Called by the terminal backend.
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
constexpr int F11 = 133, F12 = 134;
}  // namespace scan

// The extended key text for a scan code.
std::string ExtKey(int scanCode);
// The extended key text for Alt plus a letter (A-Z, either case); "" for other characters.
std::string AltKey(char letter);
// The scan code of an extended key text, 0 when `key` is not one.
int ScanOf(std::string_view key);

// Terminal bytes to PC key texts. Understands the escape sequences of common terminals (xterm,
// VT220, the Linux console, rxvt) for the function, cursor and editing keys, Ctrl-PgUp/PgDn, and
// Esc-letter (Meta) as Alt-letter. A lone Esc becomes the Esc key after `EscDelay` seconds.
class KeyDecoder {
 public:
  static constexpr double EscDelay = 0.05;  // seconds an Esc waits for the rest of a sequence
  // Feeds bytes that arrived at time `now` (seconds, any origin).
  void Feed(std::string_view bytes, double now);
  // Tells the decoder the time; completes a lone Esc whose delay ran out.
  void Tick(double now);
  // The next decoded key, or "" when none is ready.
  std::string Next();
  // Seconds until a pending Esc would complete, or a negative value when none is pending.
  double PendingDeadline() const;

 private:
  void Decode(double now, bool flush);
  std::string pending_;       // bytes of an unfinished escape sequence
  double pendingSince_ = 0;   // time the unfinished sequence started
  std::deque<std::string> keys_;
};

}  // namespace kelm::platform
