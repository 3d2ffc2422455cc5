// Morse alerts (see morse.h). One unit is 15 / CwSpeedWpm PC clock ticks; a dot is one unit of
// 800 Hz, a dash three, each element is followed by one silent unit and each character by three
// more; a blank is three silent units (a word space). Pauses go to the speaker as silence so that
// tones and pauses are timed by one queue.
#include "ui/morse.h"

#include <string>

#include "core/state.h"
#include "decode/decode_state.h"
#include "platform/platform.h"
#include "text/text.h"
#include "ui/prompts.h"

namespace kelm {

namespace {

// International Morse code of a character ("" when it has none); a blank is three silent elements.
std::string_view MorseCode(char c) {
  static const char* const kLetters[26] = {".-",   "-...", "-.-.", "-..",  ".",   "..-.", "--.",  "....", "..",
                                           ".---", "-.-",  ".-..", "--",   "-.",  "---",  ".--.", "--.-", ".-.",
                                           "...",  "-",    "..-",  "...-", ".--", "-..-", "-.--", "--.."};
  static const char* const kDigits[10] = {"-----", ".----", "..---", "...--", "....-",
                                          ".....", "-....", "--...", "---..", "----."};
  if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  if (c >= 'A' && c <= 'Z') return kLetters[c - 'A'];
  if (c >= '0' && c <= '9') return kDigits[c - '0'];
  switch (c) {
    case '.': return ".-.-.-";
    case ',': return "--..--";
    case '=': return "-...-";
    case '/': return "-..-.";
    case '?': return "..--..";
    case ' ': return "   ";
    default: return "";
  }
}

}  // namespace

void PlayMorse(std::string_view text) {
  if (G.scr.ScreenDozing || G.set.BeepsOff) return;
  if (text.size() > 3) ShowStatus("Paused - Sending CW");
  if (G.set.CwSpeedWpm < 5) G.set.CwSpeedWpm = 5;
  const double unit = 15.0 / G.set.CwSpeedWpm;
  for (char c : text) {
    const std::string_view code = MorseCode(c);
    if (code.empty()) continue;
    for (char element : code) {
      if (element == '.')
        platform::Tone(MorseToneHz, unit);
      else if (element == '-')
        platform::Tone(MorseToneHz, 3 * unit);
      else
        platform::Tone(0, 3 * unit);
      platform::Tone(0, unit);
    }
    platform::Tone(0, 3 * unit);
  }
}

void CwMenu() {
  std::string key;
  AskKey(key, "CW COMMANDS:  Enable,  Disable,   Setspeed, Test");
  switch (AnswerLetter(key)) {
    case 'E': G.set.CwReadOn = true; break;
    case 'D': G.set.CwReadOn = false; break;
    case 'T': PlayMorse("test de " + text::RTrim(G.dec.StationLine[0].Mid(1, 9))); break;
    case 'S': {
      DrawSetupStatus();
      std::string answer;
      AskLine(answer, G.set.CwSpeedWpm, "Speed in WPM");
      DrawSetupStatus();
      break;
    }
    default: break;
  }
  DrawSetupStatus();
}

}  // namespace kelm
