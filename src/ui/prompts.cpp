// Screen regions, status lines, questions, menus and waits (see prompts.h).
#include "ui/prompts.h"

#include <cmath>
#include <cstring>

#include "core/display_mode.h"
#include "core/state.h"
#include "decode/decode_state.h"
#include "platform/platform.h"
#include "platform/screen.h"
#include "text/text.h"
#include "text/utf8.h"
#include "ui/notices.h"
#include "ui/while_asked.h"

namespace kelm {

using text::NumText;
using text::Pad;

namespace {

}  // namespace

std::string InKey() {
  std::string key = platform::Platform().ReadKeyNoWait();
  if (key.empty()) platform::Platform().Present();
  return key;
}

void ClearScreen() {
  G.scr.ScreenDozing = false;
  platform::Screen().Clear();
}

void ShowStatus(std::string_view text) {
  if (G.scr.ScreenDozing) return;
  platform::ColourScope c(platform::colour::Green);
  platform::Screen().PrintAt(1, 61, Pad(text, 20));
}

void ShowMessage(std::string_view text) {
  if (G.scr.ScreenDozing) return;
  platform::ColourScope c(platform::colour::LightRed);
  platform::Screen().PrintAt(1, 12, Pad(text, 43));
}

void ShowNote(std::string_view text) {
  std::string t(text);
  if (t.size() < 26) t = Pad(t, 26);
  platform::Screen().PrintAt(2, 54, text::Left(t, 27));
}

void ShowWarning(std::string_view text) {
  if (G.scr.ScreenDozing) return;
  {
    platform::ColourScope c(platform::colour::White, platform::colour::Red);  // a boxed warning
    platform::Screen().PrintAt(G.scr.ScreenRows - 1, 1, Pad(text, 80));
  }
  EndRowWithPortStates(int(text::RTrimView(text).size()) + 1);  // beside a warning that leaves room
}

void ShowPromptLine(std::string_view text) {
  platform::Screen().PrintAt(G.scr.ScreenRows, 1, Pad(text, 80));
}

std::optional<std::string> ReadLineFromKeyboard(int maxLength, bool masked) {
  AskScope asked;
  std::string line;  // as typed: a character beyond ASCII is kept as its UTF-8 bytes
  int chars = 0;     // characters in it (what `maxLength` counts, and the cursor's offset)
  const int row = platform::Screen().CursorRow(), col = platform::Screen().CursorCol();
  auto shown = [&] { return masked ? std::string(size_t(chars), '*') : line; };
  // The caret shows where the answer goes on while it is typed, and nowhere once it is given.
  struct Caret {
    ~Caret() { platform::Screen().HideCaret(); }
  } caret;
  for (;;) {
    platform::Screen().PrintAt(row, col, shown() + " ");
    platform::Screen().Locate(row, col + chars);
    platform::Screen().ShowCaret(row, col + chars);
    std::string key = InKey();
    if (key.empty()) {
      WaitForOperator(1.0);
      continue;
    }
    if (key.size() > 1 && key[0] != '\0') {  // a character of several bytes
      if (chars < maxLength) {
        line += key;
        ++chars;
      }
      continue;
    }
    if (key.size() != 1) continue;  // extended keys do not edit the line
    const unsigned char c = static_cast<unsigned char>(key[0]);
    if (c == 13) break;
    if (c == 8) {
      if (!line.empty()) {
        line.resize(text::WithoutLastCharacter(line).size());
        --chars;
      }
    } else if (c == 27) {
      // Esc cancels the line, as it leaves a question in any program (an empty Enter takes the
      // question's default, which is not the same).
      platform::Screen().PrintAt(row, col, text::Space(int(line.size()) + 1));
      return std::nullopt;
    } else if (c >= 32 && chars < maxLength) {
      line.push_back(static_cast<char>(c));
      ++chars;
    }
  }
  platform::Screen().PrintAt(row, col, shown() + " ");
  return line;
}

bool AskLine(std::string& answer, float& number, std::string& prompt) {
  // The loop's duties never ask the operator (the question would take the keys of the one open):
  // a question from inside them is cancelled. A notice ("X") is only drawn, and held as drawing is.
  if (InLoopDuties() && answer != "X") {
    answer.clear();
    return false;
  }
  const int row = G.scr.ScreenRows - 2;
  AskScope asked;
  std::optional<std::string> typed;
  {
    // The question is boxed in yellow, as the prompt line's reminder says.
    platform::ColourScope c(platform::colour::Black, platform::colour::Brown);
    platform::Screen().PrintAt(row, 1, text::Space(80));
    platform::Screen().PrintAt(row, 1, " " + prompt);
    if (answer == "X") return true;
    platform::Screen().Print("? ");
    const int room = 80 - platform::Screen().CursorCol();
    typed = ReadLineFromKeyboard(room > 1 ? room : 1);
  }
  platform::Screen().PrintAt(row, 1, text::Space(80));
  if (!typed) {
    answer.clear();
    return false;
  }
  answer = *typed;
  prompt = answer;
  if (!answer.empty()) {
    answer = text::UCase(answer);
    number = static_cast<float>(text::Val(answer));
  }
  return true;
}

bool AskLine(std::string& answer, float& number, std::string_view prompt) {
  std::string p(prompt);
  return AskLine(answer, number, p);
}

void ShowOnQuestionLine(std::string_view text) {
  std::string answer = "X";
  float unused = 0;
  AskLine(answer, unused, text);
}

std::optional<std::string> AskNumber(std::string_view prompt, float& value) {
  std::string answer;
  float number = value;
  if (!AskLine(answer, number, prompt)) return std::nullopt;
  if (!answer.empty() && std::isfinite(number)) value = number;
  return answer;
}

void AskKey(std::string& keyOut, std::string_view menuText) {
  keyOut.clear();
  if (InLoopDuties()) return;  // (see AskLine)
  AskScope asked;
  const std::string menu =
      menuText == "H" ? std::string("Hit any key to continue...") : std::string(menuText);
  {
    platform::ColourScope c(platform::colour::Black, platform::colour::Brown);  // a boxed menu
    ShowPromptLine(" " + menu + " ? _");
  }
  WaitKey(keyOut);
  ShowPromptLine("");
}

char AnswerLetter(const std::string& key) {
  return key.size() == 1 ? key[0] : '\0';
}

bool Toggle(bool& on) {
  on = !on;
  return on;
}

void WaitKey(std::string& keyOut) {
  keyOut.clear();
  if (InLoopDuties()) return;  // (see AskLine)
  AskScope asked;
  const double start = platform::EpochNow();
  for (;;) {
    std::string key = InKey();
    if (!key.empty()) {
      if (key.size() == 1) key = text::UCase(key);
      keyOut = key == "\r" ? std::string() : key;
      break;
    }
    const double waited = platform::EpochNow() - start;
    if (waited > 30) break;
    // (The weather station's records are read meanwhile by the loop's duties, which keep its port
    // from running over, as they do at any time.)
    WaitForOperator(30.0 - waited + 0.01);
  }
  G.keys.LastCommandKey = keyOut;
}

void WaitSeconds(double seconds) {
  // A pause of the operator's side holds the duties' drawing as a question does; one inside the
  // duties is only a wait.
  std::optional<AskScope> asked;
  if (!InLoopDuties()) asked.emplace();
  double start = platform::SecondsSinceMidnight();
  for (;;) {
    const double now = platform::SecondsSinceMidnight();
    if (now < start) start = now;  // midnight: start again
    if (now > start + seconds) return;
    PauseForOperator(start + seconds - now + 0.001);  // a key typed ahead must not end the wait early
  }
}

void PrintAtVirtual(std::string_view text, float x, float y) {
  const double col = std::nearbyint(x / G.scr.CellWidth), row = std::nearbyint(y / G.scr.CellHeight);
  if (col > 0 && col <= G.scr.ScreenCols && row > 0 && row <= G.scr.ScreenRows)
    platform::Screen().PrintAt(int(row), int(col), text);
}

void EchoPacketLine(std::string_view text, int column) {
  if (G.scr.ScreenDozing || DisplayModeIs("VIEW") || G.dec.HookedIndex >= 0 || G.scr.Replaying) return;
  // Called for every received line: no allocation on this path.
  static constexpr std::string_view JunkNote = "Embedded Ctrl-Chars.  Packet not displayed";
  std::string_view shown = text;
  if (G.set.JunkFilterOn) {
    for (char c : shown)
      if (static_cast<unsigned char>(c) < 32) {
        shown = JunkNote;
        break;
      }
  }
  shown = text::LeftView(shown, 80 - column);
  if (column > 2) {
    // The row is blanked and the text printed in one pass; the cursor ends where the text ends.
    char row[80];
    std::memset(row, ' ', sizeof row);
    if (column <= 80) std::memcpy(row + column - 1, shown.data(), shown.size());
    platform::Screen().PrintAt(G.scr.ScreenRows, 1, std::string_view(row, sizeof row));
    if (G.scr.ScreenRows >= 1 && G.scr.ScreenRows <= platform::MaxScreenRows)
      platform::Screen().Locate(G.scr.ScreenRows, column + int(shown.size()));
    return;
  }
  platform::Screen().PrintAt(G.scr.ScreenRows, column, shown);
}

void ShowTitleScreen() {
  ClearScreen();
  const float scale = float(G.scr.ScreenRows) / 25.0f;
  platform::Screen().PrintAt(int(std::nearbyint(15 * scale)), 36, "K E L M");
  platform::Screen().PrintAt(int(std::nearbyint(13 * scale)), 12,
                             "*** WARNING!   NOT TO BE USED AS AN AID TO NAVIGATION! ***");
}

void ShowMenuLine(bool withHint) {
  if (withHint) {
    platform::Screen().PrintAt(G.scr.ScreenRows - 1, 1, " Move cursor down and hit ENTER for more options. ");
    EndRowWithPortStates();
  }
  ShowPromptLine(" DISPLAYS: A,B,D,H,L,P,V,@T,F1-H  | MENUS: Cntrls File Input Map Ops WX @Setup  ");
}

void ComputeScreenRows(std::string& pendingKeyOut) {
  ScreenLayout& l = G.scr;
  const float h = l.CellHeight;
  const int n = l.ScreenRows;
  l.Row1 = h;
  l.Row2 = 2 * h;
  l.Row3 = 3 * h;
  l.Row5 = 5 * h;
  l.Above7 = float(n - 7) * h;
  l.Above6 = float(n - 6) * h;
  l.Above4 = float(n - 4) * h;
  l.Above3 = float(n - 3) * h;
  l.Above2 = float(n - 2) * h;
  l.Above1 = float(n - 1) * h;
  l.BottomEdge = float(n) * h - 1;
  l.EdgeAbove = float(n - 1) * h - 1;
  l.ListPageLength = n - 9;
  l.TitleScale = float(n) / 25.0f;
  // The virtual screen is as large as the cells the terminal shows: its centre is the view's.
  l.ScreenMidX = l.CellWidth * float(l.ScreenCols) / 2;
  l.ScreenMidY = h * float(n) / 2;
  platform::Screen().SetVisibleRows(n);
  platform::Screen().SetVisibleCols(l.ScreenCols);
  const std::string& mode = G.scr.DisplayMode;
  const char third = mode.size() >= 3 ? mode[2] : '\0';
  if (third == 'H' || third == 'D')
    pendingKeyOut = std::string(1, third);
  else
    pendingKeyOut = mode.empty() ? std::string() : mode.substr(0, 1);
}

}  // namespace kelm
