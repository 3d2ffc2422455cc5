// The real station's backend on a terminal: curses (wide) draws the screen model, the key decoder
// reads the raw keyboard bytes, poll() does the waiting, the speaker plays tones, and the terminal
// is given back as it was on every way out: return, exception, exit(), fatal signal. Ctrl-Z style
// stops (SIGTSTP) and continues redraw; a window resize redraws.
// Entry points: TerminalBackend, TerminalGuard, RestoreTerminal. Called by: main().
//
//   auto backend = std::make_unique<platform::TerminalBackend>(options);  // throws without a terminal
//   platform::TerminalGuard guard;                                        // restores on scope exit
//   platform::InstallPlatform(std::move(backend));
#pragma once

#include <memory>
#include <string>

#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/speaker.h"

typedef struct screen SCREEN;

namespace kelm::platform {

class ScreenModel;

struct TerminalOptions {
  int inFd = 0;                   // the keyboard side of the terminal
  int outFd = 1;                  // the display side of the terminal
  std::string term;               // terminal type; "" takes $TERM
  ScreenModel* screen = nullptr;  // the model to draw; nullptr for Screen()
  bool mouse = true;              // ask the terminal for mouse reports where it has them
  SpeakerOptions speaker;         // where tones go
};

class TerminalBackend : public Backend {
 public:
  // Takes over the terminal: raw keyboard, no echo, the screen drawn from the model. Throws
  // std::runtime_error when the descriptors are not a terminal, the terminal type is unknown, or
  // another TerminalBackend holds the terminal.
  explicit TerminalBackend(const TerminalOptions& options = {});
  ~TerminalBackend() override;
  TerminalBackend(const TerminalBackend&) = delete;
  TerminalBackend& operator=(const TerminalBackend&) = delete;

  double EpochNow() override;
  int LocalOffsetSeconds(double epoch) override;
  std::string ReadKeyNoWait() override;
  void Idle(double maxSeconds) override;
  void IdleChannels(double maxSeconds) override;
  void Present() override;
  void Tone(double frequency, double ticks) override;
  bool MouseAvailable() override { return mouseAvailable_; }
  MouseState ReadMouse() override;
  void SetMousePosition(int x, int y) override;
  int RunShell(const std::string& command) override;
  // Colour is drawn when asked for, the terminal has it and NO_COLOR is not set.
  void SetColourOn(bool on) override;
  int TerminalRows() override;
  int TerminalCols() override;

  // Gives the terminal back as it was; the backend draws nothing after it. Safe to repeat.
  void Restore();
  // True when the terminal shows Unicode (a UTF-8 locale); else cells show ASCII look-alikes.
  bool Unicode() const { return unicode_; }

 private:
  void Pump();
  void TakeSignals();
  void DrawRow(int row, int cols);
  void WriteRaw(const std::string& bytes) const;
  ScreenModel& Model() const;

  TerminalOptions opt_;
  SCREEN* screen_ = nullptr;
  FILE* outFile_ = nullptr;
  FILE* inFile_ = nullptr;
  bool cursesOn_ = false;  // curses holds the terminal (until Restore)
  bool unicode_ = false;
  bool mouseAvailable_ = false;
  bool inputGone_ = false;  // the keyboard side hung up
  std::string enterBytes_;  // mouse reports on
  KeyDecoder keys_;
  std::unique_ptr<ToneSink> speaker_;
  int drawnRows_ = 0;                  // visible rows of the model at the last draw
  int cursorRow_ = 0, cursorCol_ = 0;  // where the terminal cursor was put (0 hidden)
  int caretShown_ = -1;                // the terminal cursor is shown (1), hidden (0), not known (-1)
  MouseState mouse_;                   // pointer in virtual units
  int mouseCol_ = 0, mouseRow_ = 0;    // cell of the last mouse report taken
  bool tooSmall_ = false;              // the size notice is shown in place of the screen
  bool canColour_ = false;             // the terminal has colours and NO_COLOR is not set
  bool colourOn_ = false;              // colour is drawn
  short pairs_[256] = {};              // colour pair made for each colour byte, 0 none yet
  short nextPair_ = 1;                 // the next free colour pair
  int CellAttributes(uint8_t attr, short& pair);
  bool DrawTooSmall(int rows, int cols);
};

// Restores the terminal when it goes out of scope, whatever else happens to the backend; keep one
// in main() beside the installed TerminalBackend.
class TerminalGuard {
 public:
  TerminalGuard() = default;
  ~TerminalGuard();
  TerminalGuard(const TerminalGuard&) = delete;
  TerminalGuard& operator=(const TerminalGuard&) = delete;
};

// Restores the terminal of the TerminalBackend in use, if any.
void RestoreTerminal();

}  // namespace kelm::platform
