// The terminal backend (see terminal_backend.h). Curses only draws: the keyboard is read as raw
// bytes from the terminal descriptor and decoded by the KeyDecoder, and mouse reports are asked for
// and decoded the same way. The signal handlers here do only what is safe in a handler: write a
// precomputed byte string that leaves the terminal's full-screen mode and put back the saved
// terminal modes; everything else waits for the next Present().
#include "platform/terminal_backend.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "platform/posix.h"
#include "platform/screen.h"
#include "platform/terminal_draw.h"

#define NCURSES_NOMACROS 1
#define NCURSES_WIDECHAR 1
#include <curses.h>

namespace kelm::platform {

namespace {

constexpr std::string_view MouseOn = "\x1b[?1000h\x1b[?1002h\x1b[?1006h";  // clicks, drags, SGR form
constexpr std::string_view MouseOff = "\x1b[?1006l\x1b[?1002l\x1b[?1000l";

// What the signal handlers may touch: plain data, set up before the handlers are installed.
struct SignalShared {
  volatile sig_atomic_t active = 0;   // the terminal is in the station's mode
  volatile sig_atomic_t redraw = 0;   // continued after a stop: take the terminal again, redraw
  volatile sig_atomic_t resized = 0;  // the window changed size
  int inFd = -1, outFd = -1;
  struct termios shellModes {};  // the terminal's modes before the station took it
  char leave[512] = {};          // bytes that leave full-screen mode
  int leaveLen = 0;
};
SignalShared gSig;
TerminalBackend* gActive = nullptr;

// The signals the station handles: every one whose default ends the process restores the terminal
// and re-raises (SIGXFSZ is left to IgnoreFileSizeSignal: a write past the file-size limit fails
// instead); stop, continue and resize have handlers of their own.
const std::vector<int>& HandledSignals() {
  static const std::vector<int> all = [] {
    std::vector<int> s = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT, SIGSEGV,   SIGABRT, SIGBUS,    SIGFPE,
                          SIGILL,  SIGTRAP, SIGSYS,  SIGPIPE, SIGALRM,   SIGUSR1, SIGUSR2,   SIGXCPU,
                          SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGSTKFLT, SIGTSTP, SIGCONT, SIGWINCH};
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) s.push_back(sig);
    return s;
  }();
  return all;
}
struct sigaction gOld[NSIG];  // dispositions found before ours, put back when the backend goes
bool gInstalled[NSIG];

// Writes all of `len` bytes; safe in a signal handler.
void WriteAllRaw(int fd, const char* p, size_t len) {
  while (len > 0) {
    const ssize_t n = ::write(fd, p, len);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    p += n;
    len -= size_t(n);
  }
}

// Gives the terminal back from inside a signal handler.
void LeaveFromHandler() {
  if (!gSig.active) return;
  WriteAllRaw(gSig.outFd, gSig.leave, size_t(gSig.leaveLen));
  ::tcsetattr(gSig.inFd, TCSADRAIN, &gSig.shellModes);
}

// A fatal signal: restore the terminal, then let the signal do what it did before we came.
void OnFatal(int sig) {
  LeaveFromHandler();
  gSig.active = 0;
  ::sigaction(sig, &gOld[sig], nullptr);
  ::raise(sig);
}

// A stop request: restore the terminal, stop, and on continuing ask for the terminal back.
void OnStop(int) {
  const int saved = errno;
  LeaveFromHandler();
  struct sigaction dfl {
  }, mine{};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  ::sigaction(SIGTSTP, &dfl, &mine);
  sigset_t s;
  sigemptyset(&s);
  sigaddset(&s, SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &s, nullptr);
  ::raise(SIGTSTP);  // stops here until continued
  ::sigaction(SIGTSTP, &mine, nullptr);
  gSig.redraw = 1;
  errno = saved;
}

// Continued after a stop of any kind: take the terminal again at the next draw.
void OnContinue(int) {
  gSig.redraw = 1;
}
// The window changed size: redraw at the next draw.
void OnResize(int) {
  gSig.resized = 1;
}

// Puts our handlers in, keeping what was there to put back.
void InstallHandlers() {
  for (int sig : HandledSignals()) {
    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    if (sig == SIGTSTP)
      sa.sa_handler = OnStop;
    else if (sig == SIGCONT)
      sa.sa_handler = OnContinue;
    else if (sig == SIGWINCH)
      sa.sa_handler = OnResize;
    else
      sa.sa_handler = OnFatal;
    if (sig == SIGCONT || sig == SIGWINCH) sa.sa_flags = 0;  // wake a waiting poll() to redraw
    ::sigaction(sig, nullptr, &gOld[sig]);
    // A signal the station was started to ignore (nohup) stays ignored.
    if (gOld[sig].sa_handler == SIG_IGN && !(gOld[sig].sa_flags & SA_SIGINFO)) continue;
    ::sigaction(sig, &sa, nullptr);
    gInstalled[sig] = true;
  }
}

// Puts back the dispositions found before ours.
void RemoveHandlers() {
  for (int sig : HandledSignals()) {
    if (gInstalled[sig]) ::sigaction(sig, &gOld[sig], nullptr);
    gInstalled[sig] = false;
  }
}

// exit() gives the terminal back too.
void RestoreAtExit() {
  RestoreTerminal();
}

// A terminfo string capability without its padding marks ("$<5>"), "" when the terminal has none.
std::string Capability(const char* name) {
  const char* s = ::tigetstr(name);
  if (!s || s == reinterpret_cast<const char*>(-1)) return "";
  std::string out;
  for (const char* p = s; *p; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = std::strchr(p, '>');
      if (end) {
        p = end;
        continue;
      }
    }
    out.push_back(*p);
  }
  return out;
}

// Makes the locale's character set the one curses writes, unless the program chose a locale.
bool PrepareLocale() {
  const char* ctype = std::setlocale(LC_CTYPE, nullptr);
  if (!ctype || std::strcmp(ctype, "C") == 0 || std::strcmp(ctype, "POSIX") == 0)
    std::setlocale(LC_CTYPE, "");
  const char* set = ::nl_langinfo(CODESET);
  return set && (std::strcmp(set, "UTF-8") == 0 || std::strcmp(set, "utf8") == 0);
}

}  // namespace

TerminalBackend::TerminalBackend(const TerminalOptions& options) : opt_(options) {
  if (gActive) throw std::runtime_error("the terminal is already in use");
  if (!::isatty(opt_.inFd) || !::isatty(opt_.outFd)) throw std::runtime_error("not a terminal");
  unicode_ = PrepareLocale();
  keys_.SetUtf8(unicode_);
  if (::tcgetattr(opt_.inFd, &gSig.shellModes) != 0)
    throw std::runtime_error("cannot read the terminal modes");
  gSig.inFd = opt_.inFd;
  gSig.outFd = opt_.outFd;

  outFile_ = ::fdopen(::fcntl(opt_.outFd, F_DUPFD_CLOEXEC, 3), "w");
  inFile_ = ::fdopen(::fcntl(opt_.inFd, F_DUPFD_CLOEXEC, 3), "r");
  // Our handlers go in first, so curses leaves the signals to us.
  InstallHandlers();
  if (outFile_ && inFile_)
    screen_ = ::newterm(opt_.term.empty() ? nullptr : opt_.term.c_str(), outFile_, inFile_);
  const char* refusal = screen_ ? nullptr : "unknown terminal type";
  if (screen_) {
    ::set_term(screen_);
    if (Capability("cup").empty()) refusal = "the terminal cannot place the cursor";
  }
  if (refusal) {
    if (screen_) {
      ::endwin();
      ::delscreen(screen_);
      ::tcsetattr(opt_.inFd, TCSADRAIN, &gSig.shellModes);
    }
    RemoveHandlers();
    if (outFile_) std::fclose(outFile_);
    if (inFile_) std::fclose(inFile_);
    throw std::runtime_error(refusal);
  }
  // From here a fatal signal gives the terminal back.
  mouseAvailable_ = opt_.mouse && !Capability("kmous").empty();
  if (mouseAvailable_) enterBytes_ = MouseOn;
  std::string leave = mouseAvailable_ ? std::string(MouseOff) : "";
  leave += Capability("sgr0") + Capability("cnorm") + Capability("rmcup");
  if (leave.size() < sizeof gSig.leave) {
    std::memcpy(gSig.leave, leave.data(), leave.size());
    gSig.leaveLen = int(leave.size());
  }
  gSig.redraw = 0;
  gSig.resized = 0;
  gSig.active = 1;
  gActive = this;
  cursesOn_ = true;
  static std::atomic<bool> atExitSet{false};
  if (!atExitSet.exchange(true)) std::atexit(RestoreAtExit);

  ::raw();
  ::noecho();
  ::nonl();
  ::keypad(stdscr, FALSE);
  ::intrflush(stdscr, FALSE);
  ::scrollok(stdscr, FALSE);
  ::typeahead(-1);  // draw to the end even when keys are waiting
  ::curs_set(0);  // shown only while the operator types (see Present)
  const char* noColour = std::getenv("NO_COLOR");  // the convention: set and not empty means no colour
  if (::has_colors() && !(noColour && *noColour) && ::start_color() == OK) {
    ::use_default_colors();
    canColour_ = COLORS >= 8 && COLOR_PAIRS >= 64;
  }
  colourOn_ = canColour_;
  speaker_ = MakeSpeaker(opt_.speaker);
  ::def_prog_mode();
  ::wclear(stdscr);
  Model().MarkAllChanged();
  Present();
  WriteRaw(enterBytes_);
}

TerminalBackend::~TerminalBackend() {
  Restore();
  ::delscreen(screen_);
  std::fclose(outFile_);
  std::fclose(inFile_);
  RemoveHandlers();
  gActive = nullptr;
}

void TerminalBackend::Restore() {
  if (!cursesOn_) return;
  gSig.active = 0;
  cursesOn_ = false;
  ::set_term(screen_);
  std::fflush(outFile_);
  if (mouseAvailable_) WriteRaw(std::string(MouseOff));
  ::endwin();
  std::fflush(outFile_);
  ::tcsetattr(opt_.inFd, TCSADRAIN, &gSig.shellModes);
}

// The model drawn.
ScreenModel& TerminalBackend::Model() const {
  return opt_.screen ? *opt_.screen : Screen();
}

// Bytes straight to the terminal, past curses (mode switches curses does not know).
void TerminalBackend::WriteRaw(const std::string& bytes) const {
  if (!bytes.empty()) WriteAllRaw(opt_.outFd, bytes.data(), bytes.size());
}

double TerminalBackend::EpochNow() {
  return RealEpochNow();
}
int TerminalBackend::LocalOffsetSeconds(double epoch) {
  return RealLocalOffset(epoch);
}

// Takes the terminal back after a stop, and follows a new window size.
void TerminalBackend::TakeSignals() {
  bool full = false;
  if (gSig.resized) {
    gSig.resized = 0;
    struct winsize ws {};
    if (::ioctl(opt_.outFd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
      ::resize_term(ws.ws_row, ws.ws_col);
    full = true;
  }
  if (gSig.redraw) {
    gSig.redraw = 0;
    ::reset_prog_mode();
    WriteRaw(Capability("smcup") + enterBytes_);
    gSig.active = 1;
    full = true;
  }
  if (full) {
    ::werase(stdscr);
    ::clearok(curscr, TRUE);
    Model().MarkAllChanged();
    caretShown_ = -1;  // the terminal was someone else's meanwhile
  }
}

void TerminalBackend::SetColourOn(bool on) {
  const bool now = on && canColour_;
  if (now == colourOn_) return;
  colourOn_ = now;
  Model().MarkAllChanged();
}

// The terminal's height as it is now, even before curses has taken a resize in.
int TerminalBackend::TerminalRows() {
  if (!cursesOn_) return 25;
  struct winsize ws {};
  if (::ioctl(opt_.outFd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0) return ws.ws_row;
  ::set_term(screen_);
  return LINES;
}

int TerminalBackend::TerminalCols() {
  if (!cursesOn_) return 80;
  struct winsize ws {};
  if (::ioctl(opt_.outFd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) return ws.ws_col;
  ::set_term(screen_);
  return COLS;
}

// The curses attributes and colour pair of a colour byte (pairs made as they are first needed).
int TerminalBackend::CellAttributes(uint8_t attr, short& pair) {
  pair = 0;
  if (!colourOn_ || attr == DefaultAttr) return A_NORMAL;
  const TermColour t = TerminalColour(attr, COLORS);
  int a = (t.bold ? A_BOLD : 0) | (t.dim ? A_DIM : 0);
  if (t.fg < 0 && t.bg < 0) return a;
  short& p = pairs_[attr];
  if (p == 0 && nextPair_ < COLOR_PAIRS && ::init_pair(nextPair_, short(t.fg), short(t.bg)) == OK) p = nextPair_++;
  pair = p;
  return a;
}

// Puts one row of the model into curses' picture of the screen, in its colours; the highlighted
// row (the list cursor's line) in reverse video, with or without colour.
void TerminalBackend::DrawRow(int row, int cols) {
  const ScreenModel& m = Model();
  const std::wstring text = RowText(m, row, cols, unicode_);
  for (int c = 0; c < int(text.size()); ++c) {
    const wchar_t glyph[2] = {text[size_t(c)], L'\0'};
    short pair = 0;
    const int reverse = m.Reversed(row, c + 1) ? A_REVERSE : 0;
    const int a = CellAttributes(ShownAttr(m, row, c + 1, unicode_), pair) | reverse;
    cchar_t cell;
    ::setcchar(&cell, glyph, attr_t(a), pair, nullptr);
    ::mvwadd_wch(stdscr, row - 1, c, &cell);  // the last cell of the screen reports an error; it is drawn
  }
}

// A terminal smaller than the screen the station draws would cut off the status lines and the
// question row, so a menu could wait where nobody sees it: it gets a notice of the size needed
// instead, until it is large enough again (the station runs on meanwhile). True when drawn so.
bool TerminalBackend::DrawTooSmall(int rows, int cols) {
  if (LINES >= rows && COLS >= cols) return false;
  ::werase(stdscr);
  const std::string need = "KELM needs a terminal of at least " + std::to_string(cols) + " x " + std::to_string(rows);
  const std::string have = "(this one is " + std::to_string(COLS) + " x " + std::to_string(LINES) + ")";
  ::mvwaddnstr(stdscr, 0, 0, need.c_str(), COLS);
  if (LINES > 1) ::mvwaddnstr(stdscr, 1, 0, have.c_str(), COLS);
  ::wnoutrefresh(stdscr);
  ::doupdate();
  tooSmall_ = true;
  return true;
}

void TerminalBackend::Present() {
  if (!cursesOn_ || !gSig.active) return;
  ::set_term(screen_);
  TakeSignals();
  ScreenModel& m = Model();
  if (m.VisibleRows() != drawnRows_) {
    ::werase(stdscr);
    m.MarkAllChanged();
    drawnRows_ = m.VisibleRows();
  }
  if (DrawTooSmall(m.VisibleRows(), m.VisibleCols())) return;
  if (tooSmall_) {  // large enough again: everything is drawn anew
    tooSmall_ = false;
    ::werase(stdscr);
    m.MarkAllChanged();
  }
  const int rows = std::min(m.VisibleRows(), LINES), cols = std::min(m.VisibleCols(), COLS);
  // The terminal's own cursor shows only where the operator types; elsewhere it would wander over
  // the map and the pages wherever the last text was printed.
  const bool caret = m.CaretShown();
  const int curRow = caret ? std::clamp(m.CaretRow(), 1, std::max(rows, 1)) : 0;
  const int curCol = caret ? std::clamp(m.CaretCol(), 1, std::max(cols, 1)) : 0;
  if (!m.AnyChange() && curRow == cursorRow_ && curCol == cursorCol_) return;
  for (int r = 1; r <= rows; ++r)
    if (m.RowChanged(r)) DrawRow(r, cols);
  m.TakeChanges();
  if (int(caret) != caretShown_) {
    ::curs_set(caret ? 1 : 0);
    caretShown_ = int(caret);
  }
  cursorRow_ = curRow;
  cursorCol_ = curCol;
  if (caret) ::wmove(stdscr, curRow - 1, curCol - 1);
  ::wnoutrefresh(stdscr);
  ::doupdate();
}

// Reads whatever the keyboard has sent, without waiting, into the decoder.
void TerminalBackend::Pump() {
  if (!inputGone_) {
    for (int i = 0; i < 16; ++i) {
      pollfd p{opt_.inFd, POLLIN, 0};
      if (::poll(&p, 1, 0) <= 0 || !(p.revents & (POLLIN | POLLHUP | POLLERR))) break;
      char buf[512];
      const ssize_t n = ::read(opt_.inFd, buf, sizeof buf);
      if (n > 0) {
        keys_.Feed(std::string_view(buf, size_t(n)), SteadyNow());
        if (size_t(n) < sizeof buf) break;
      } else if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
        break;
      } else {
        inputGone_ = true;  // end of file or an error: the terminal is gone
        break;
      }
    }
  }
  keys_.Tick(SteadyNow());
}

std::string TerminalBackend::ReadKeyNoWait() {
  Pump();
  return keys_.Next();
}

void TerminalBackend::Idle(double maxSeconds) {
  Present();
  Pump();
  if (keys_.HasKey()) return;
  double wait = maxSeconds;
  if (const double deadline = keys_.PendingDeadline(); deadline >= 0)
    wait = std::min(wait, deadline - SteadyNow());
  if (WaitForInput(inputGone_ ? -1 : opt_.inFd, wait)) Pump();
  keys_.Tick(SteadyNow());
  if (gSig.redraw || gSig.resized) Present();
}

void TerminalBackend::IdleChannels(double maxSeconds) {
  Present();
  WaitForInput(-1, maxSeconds);
  if (gSig.redraw || gSig.resized) Present();
}

void TerminalBackend::Tone(double frequency, double ticks) {
  if (!speaker_ || !(ticks > 0)) return;
  Present();  // what the tone goes with is on the screen while it sounds
  speaker_->Play(frequency, ticks);
}

MouseState TerminalBackend::ReadMouse() {
  Pump();
  const MouseReport r = keys_.TakeMouse();
  if (r.seen && (r.col != mouseCol_ || r.row != mouseRow_)) {
    mouseCol_ = r.col;
    mouseRow_ = r.row;
    mouse_ = MouseFromCell(r.col, r.row, 0, Model().VisibleRows());
    mouse_.col = r.col;
    mouse_.row = r.row;
  }
  mouse_.buttons = r.buttons;
  return mouse_;
}

void TerminalBackend::SetMousePosition(int x, int y) {
  // A terminal cannot move the pointer; the position holds until the mouse moves.
  mouse_.x = x;
  mouse_.y = y;
}

int TerminalBackend::RunShell(const std::string& command) {
  const bool drawing = cursesOn_ && gSig.active;
  if (drawing) {
    ::set_term(screen_);
    std::fflush(outFile_);
    WriteRaw(std::string(mouseAvailable_ ? MouseOff : ""));
    ::endwin();
    std::fflush(outFile_);
    gSig.active = 0;
  }
  const int status = RunCommand(command);
  if (drawing) {
    gSig.active = 1;
    ::reset_prog_mode();
    ::werase(stdscr);
    ::clearok(curscr, TRUE);
    Model().MarkAllChanged();
    cursorRow_ = 0;
    caretShown_ = -1;
    Present();  // curses takes the full screen back on this first refresh
    WriteRaw(enterBytes_);
  }
  return status;
}

TerminalGuard::~TerminalGuard() {
  RestoreTerminal();
}

#if defined(__SANITIZE_ADDRESS__)
#define KELM_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KELM_ASAN 1
#endif
#endif
#if KELM_ASAN
// Curses keeps one block for the whole process that it never frees; sanitizer builds should not
// report it as a leak of ours.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:new_prescr\n";
}
#endif

void RestoreTerminal() {
  if (gActive) gActive->Restore();
}

}  // namespace kelm::platform
