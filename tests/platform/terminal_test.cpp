// The terminal path without a real terminal: the PC character set as printable characters, and the
// terminal backend on a pseudo-terminal: what reaches the terminal is only curses' own sequences and
// printable UTF-8, only changed cells are sent, keys and mouse reports come back decoded, and the
// terminal modes are given back on return, exit(), fatal signals and stops.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/state.h"
#include "platform/posix.h"
#include "platform/screen.h"
#include "platform/terminal_backend.h"
#include "platform/terminal_draw.h"

using namespace kelm::platform;

namespace {

bool Printable(char32_t cp) {
  return cp >= 0x20 && !(cp >= 0x7F && cp <= 0x9F);
}

TEST(PcCharset, EveryCodeIsAPrintableCharacter) {
  std::set<char32_t> seen;
  for (int c = 0; c < 256; ++c) {
    const char32_t u = PcCharToUnicode(uint8_t(c));
    EXPECT_TRUE(Printable(u)) << "code " << c << " -> U+" << std::hex << uint32_t(u);
    EXPECT_LT(u, 0x10000u) << c;
    seen.insert(u);
    const char a = PcCharToAscii(uint8_t(c));
    EXPECT_TRUE(a >= 0x20 && a < 0x7F) << "code " << c;
  }
  EXPECT_EQ(seen.size(), 255u);  // NUL and blank both show as a blank
  // The codes a packet could smuggle in as terminal controls show as glyphs instead.
  for (int c : {0x07, 0x08, 0x0A, 0x0D, 0x1B, 0x7F}) EXPECT_GT(PcCharToUnicode(uint8_t(c)), 0x7Fu) << c;
  EXPECT_EQ(PcCharToUnicode('A'), U'A');
  EXPECT_EQ(PcCharToAscii(0xC4), '-');  // box line
  EXPECT_EQ(PcCharToAscii(0x82), 'e');  // e-acute
}

TEST(PcCharset, RowTextShowsEveryCellInItsColumn) {
  ScreenModel m;
  std::string all(80, ' ');
  for (int i = 0; i < 80; ++i) all[size_t(i)] = char(i < 32 ? i : 160 + i);
  m.PrintAt(3, 1, all);
  for (bool unicode : {true, false}) {
    const std::wstring row = RowText(m, 3, 80, unicode);
    ASSERT_EQ(row.size(), 80u);
    for (wchar_t ch : row) EXPECT_TRUE(Printable(char32_t(ch))) << unicode << " " << int(ch);
    if (!unicode) {
      for (wchar_t ch : row) EXPECT_LT(ch, 0x7F);
    }
  }
  EXPECT_EQ(RowText(m, 3, 5, false).size(), 5u);
  EXPECT_EQ(RowText(m, 3, 200, false).size(), 80u) << "no more than the model shows";
}

TEST(TerminalMouse, CellsBecomeVirtualUnits) {
  struct Case {
    int col, row, rows, x, y;
  };
  const Case cases[] = {
      {1, 1, 25, 4, 4}, {80, 25, 25, 636, 196}, {40, 13, 25, 316, 100},
      {1, 1, 43, 4, 2}, {80, 43, 43, 636, 198},
  };
  for (const auto& c : cases) {
    const MouseState m = MouseFromCell(c.col, c.row, 1, c.rows);
    EXPECT_EQ(m.x, c.x) << c.col << "," << c.row << "/" << c.rows;
    EXPECT_EQ(m.y, c.y) << c.col << "," << c.row << "/" << c.rows;
    EXPECT_EQ(m.buttons, 1);
  }
}

// What a terminal shows of an output stream: the characters left once curses' own control
// sequences and cursor motions are taken out. Sets `bad` to the first thing that should never be
// on a terminal (a stray control byte, invalid UTF-8, a C1 control).
std::u32string Shown(const std::string& out, std::string* bad) {
  std::u32string text;
  size_t i = 0;
  auto fail = [&](const std::string& why) {
    if (bad->empty()) *bad = why + " at byte " + std::to_string(i);
  };
  while (i < out.size()) {
    const unsigned char b = static_cast<unsigned char>(out[i]);
    if (b == 0x1B) {
      if (i + 1 >= out.size()) {
        fail("cut escape");
        break;
      }
      const char k = out[i + 1];
      if (k == '[') {  // CSI: parameters, intermediates, final
        size_t j = i + 2;
        while (j < out.size() && static_cast<unsigned char>(out[j]) >= 0x20 &&
               static_cast<unsigned char>(out[j]) <= 0x3F)
          ++j;
        while (j < out.size() && static_cast<unsigned char>(out[j]) >= 0x20 &&
               static_cast<unsigned char>(out[j]) <= 0x2F)
          ++j;
        if (j >= out.size() || static_cast<unsigned char>(out[j]) < 0x40 ||
            static_cast<unsigned char>(out[j]) > 0x7E) {
          fail("broken CSI");
          break;
        }
        i = j + 1;
      } else if (k == ']' || k == 'P') {  // OSC or DCS, up to BEL or ST
        size_t j = i + 2;
        while (j < out.size() && out[j] != '\a' &&
               !(out[j] == 0x1B && j + 1 < out.size() && out[j + 1] == '\\'))
          ++j;
        i = j + (j < out.size() && out[j] == '\a' ? 1 : 2);
      } else if (k == '(' || k == ')') {  // character set designation
        i += 3;
      } else {  // ESC 7, ESC 8, ESC =, ESC >, ESC M ...
        i += 2;
      }
      continue;
    }
    if (b == '\r' || b == '\n' || b == '\b' || b == '\t' || b == '\a') {  // cursor motion
      ++i;
      continue;
    }
    if (b < 0x20 || b == 0x7F) {
      fail("control byte " + std::to_string(b));
      ++i;
      continue;
    }
    size_t len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + len > out.size()) {
      fail("invalid UTF-8");
      ++i;
      continue;
    }
    char32_t cp = len == 1 ? b : (b & (0x7F >> len));
    for (size_t k2 = 1; k2 < len; ++k2) {
      const unsigned char c = static_cast<unsigned char>(out[i + k2]);
      if ((c & 0xC0) != 0x80) fail("invalid UTF-8 continuation");
      cp = (cp << 6) | (c & 0x3F);
    }
    if (!Printable(cp)) fail("unprintable U+" + std::to_string(uint32_t(cp)));
    text.push_back(cp);
    i += len;
  }
  return text;
}

std::u32string Trimmed(std::u32string s) {
  std::u32string out;
  for (char32_t c : s)
    if (c != U' ') out.push_back(c);
  return out;
}

// A pseudo-terminal with a thread that collects everything written to it.
class PtyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fresh station: the ports an earlier test of the same process left open are waited on by
    // Idle too, and one that is always readable would end every wait at once.
    kelm::ResetStation();
    oldLocale_ = std::setlocale(LC_CTYPE, nullptr);
    utf8_ = std::setlocale(LC_CTYPE, "C.UTF-8") || std::setlocale(LC_CTYPE, "en_US.UTF-8");
    struct winsize ws {};
    ws.ws_row = 25;
    ws.ws_col = 80;
    if (::openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) GTEST_SKIP() << "no pseudo-terminals here";
    struct termios t {};
    ::tcgetattr(slave_, &t);
    t.c_lflag |= ECHO | ICANON | ISIG;
    ::tcsetattr(slave_, TCSANOW, &t);
    ::tcgetattr(slave_, &before_);
  }
  void TearDown() override {
    StopReader();
    if (master_ >= 0) ::close(master_);
    if (slave_ >= 0) ::close(slave_);
    std::setlocale(LC_CTYPE, oldLocale_.c_str());
  }
  TerminalOptions Options(ScreenModel* m) const {
    TerminalOptions o;
    o.inFd = o.outFd = slave_;
    o.term = "xterm-256color";
    o.screen = m;
    o.speaker = {false, ""};
    return o;
  }
  // The backend on the pty, or nullptr (and the test skipped) when the terminal type is missing.
  std::unique_ptr<TerminalBackend> Open(ScreenModel* m) {
    try {
      return std::make_unique<TerminalBackend>(Options(m));
    } catch (const std::exception& e) {
      ADD_FAILURE() << "no terminal on the pty: " << e.what();
      return nullptr;
    }
  }
  // The terminal takes a new size, as a window does when it is resized. The pty is not our
  // controlling terminal, so the kernel does not send SIGWINCH: the test raises it.
  void Resize(TerminalBackend& t, int rows, int cols) {
    struct winsize ws {};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    ::ioctl(master_, TIOCSWINSZ, &ws);
    ::raise(SIGWINCH);
    t.Idle(0);
  }
  void StartReader() {
    reader_ = std::thread([this] {
      while (!stop_) {
        pollfd p{master_, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        char buf[4096];
        const ssize_t n = ::read(master_, buf, sizeof buf);
        if (n <= 0) break;
        std::lock_guard<std::mutex> lock(mu_);
        out_.append(buf, size_t(n));
      }
    });
  }
  void StopReader() {
    stop_ = true;
    if (reader_.joinable()) reader_.join();
  }
  // Everything written since the last call, once the terminal has been quiet for a moment.
  std::string Output() {
    size_t last = size_t(-1);
    for (;;) {
      SleepSeconds(0.1);
      std::lock_guard<std::mutex> lock(mu_);
      if (out_.size() == last) break;
      last = out_.size();
    }
    std::lock_guard<std::mutex> lock(mu_);
    return std::exchange(out_, std::string());
  }
  // What the pty's master has now, read without a thread.
  std::string Drain() {
    std::string out;
    pollfd p{master_, POLLIN, 0};
    while (::poll(&p, 1, 100) > 0) {
      char buf[4096];
      const ssize_t n = ::read(master_, buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, size_t(n));
    }
    return out;
  }
  void Type(const std::string& bytes) {
    ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size()));
  }
  bool Raw() const {
    struct termios t {};
    ::tcgetattr(slave_, &t);
    return !(t.c_lflag & (ECHO | ICANON | ISIG));
  }
  bool ModesAsBefore() const {
    struct termios t {};
    ::tcgetattr(slave_, &t);
    return t.c_lflag == before_.c_lflag && t.c_iflag == before_.c_iflag && t.c_oflag == before_.c_oflag;
  }

  int master_ = -1, slave_ = -1;
  bool utf8_ = false;
  std::string oldLocale_;
  struct termios before_ {};
  std::thread reader_;
  std::atomic<bool> stop_{false};
  std::mutex mu_;
  std::string out_;
};

TEST_F(PtyTest, EveryPcCharacterReachesTheTerminalAsPrintableUnicode) {
  if (!utf8_) GTEST_SKIP() << "no UTF-8 locale here";
  StartReader();
  ScreenModel m;
  for (int code = 0; code < 256; ++code) m.PrintAt(2 + code / 64, 5 + code % 64, std::string(1, char(code)));
  {
    auto t = Open(&m);
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->Unicode());
  }
  const std::string out = Output();
  std::string bad;
  const std::u32string shown = Shown(out, &bad);
  EXPECT_EQ(bad, "") << "in " << out.size() << " bytes of output";
  const std::set<char32_t> got(shown.begin(), shown.end());
  for (int code = 1; code < 256; ++code) {
    if (code == ' ') continue;
    EXPECT_TRUE(got.count(PcCharToUnicode(uint8_t(code)))) << "code " << code << " not drawn";
  }
}

TEST_F(PtyTest, WithoutUnicodeTheTerminalGetsAsciiLookAlikes) {
  const char* lcAll = std::getenv("LC_ALL");
  const std::string savedLcAll = lcAll ? lcAll : "";
  ::setenv("LC_ALL", "C", 1);
  std::setlocale(LC_CTYPE, "C");
  StartReader();
  ScreenModel m;
  for (int code = 0; code < 256; ++code) m.PrintAt(2 + code / 64, 5 + code % 64, std::string(1, char(code)));
  {
    auto t = Open(&m);
    ASSERT_TRUE(t);
    EXPECT_FALSE(t->Unicode());
  }
  if (lcAll)
    ::setenv("LC_ALL", savedLcAll.c_str(), 1);
  else
    ::unsetenv("LC_ALL");
  const std::string out = Output();
  std::string bad;
  const std::u32string shown = Shown(out, &bad);
  EXPECT_EQ(bad, "");
  for (char32_t c : shown) EXPECT_LT(c, 0x7Fu);
  const std::set<char32_t> got(shown.begin(), shown.end());
  for (int code = 0; code < 256; ++code) {
    if (PcCharToAscii(uint8_t(code)) == ' ') continue;
    EXPECT_TRUE(got.count(char32_t(PcCharToAscii(uint8_t(code))))) << "code " << code << " not drawn";
  }
}

TEST_F(PtyTest, OnlyChangedCellsAreSent) {
  StartReader();
  ScreenModel m;
  m.PrintAt(1, 1, "KELM station");
  auto t = Open(&m);
  ASSERT_TRUE(t);
  std::string bad;
  EXPECT_EQ(Trimmed(Shown(Output(), &bad)), U"KELMstation");
  t->Present();
  EXPECT_EQ(Shown(Output(), &bad), U"");  // nothing changed, nothing sent
  m.PrintAt(10, 40, "Z");
  m.PrintAt(20, 1, "HELLO");
  t->Idle(0);  // going idle draws
  EXPECT_EQ(Trimmed(Shown(Output(), &bad)), U"ZHELLO");
  m.PrintAt(20, 1, "HELLO");  // the same text again changes no cell
  t->Present();
  EXPECT_EQ(Shown(Output(), &bad), U"");
  EXPECT_EQ(bad, "");
}

TEST_F(PtyTest, TakesTheTerminalAndGivesItBack) {
  StartReader();
  ScreenModel m;
  auto t = Open(&m);
  ASSERT_TRUE(t);
  EXPECT_TRUE(Raw());
  EXPECT_TRUE(t->MouseAvailable());
  const std::string start = Output();
  EXPECT_NE(start.find("\x1b[?1049h"), std::string::npos);  // full-screen mode
  EXPECT_NE(start.find("\x1b[?1006h"), std::string::npos);  // mouse reports
  t->Restore();
  EXPECT_TRUE(ModesAsBefore());
  const std::string end = Output();
  EXPECT_NE(end.find("\x1b[?1049l"), std::string::npos);
  EXPECT_NE(end.find("\x1b[?1000l"), std::string::npos);
  m.PrintAt(5, 5, "gone");
  t->Present();  // after Restore nothing is drawn
  t.reset();
  EXPECT_EQ(Output(), "");
  EXPECT_TRUE(ModesAsBefore());
  // The terminal can be taken again once it was given back.
  auto again = Open(&m);
  ASSERT_TRUE(again);
  EXPECT_TRUE(Raw());
  again.reset();
  EXPECT_TRUE(ModesAsBefore());
}

TEST_F(PtyTest, OnlyOneBackendHoldsTheTerminal) {
  StartReader();
  ScreenModel m;
  auto t = Open(&m);
  ASSERT_TRUE(t);
  EXPECT_THROW(TerminalBackend second(Options(&m)), std::runtime_error);
  TerminalOptions notTty = Options(&m);
  t.reset();
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  notTty.inFd = notTty.outFd = fds[0];
  EXPECT_THROW(TerminalBackend onPipe(notTty), std::runtime_error);
  ::close(fds[0]);
  ::close(fds[1]);
  TerminalOptions unknown = Options(&m);
  unknown.term = "no-such-terminal-type";
  EXPECT_THROW(TerminalBackend odd(unknown), std::runtime_error);
  unknown.term = "dumb";  // cannot place text by row and column
  EXPECT_THROW(TerminalBackend dumb(unknown), std::runtime_error);
  EXPECT_TRUE(ModesAsBefore());
}

TEST_F(PtyTest, KeysAndMouseComeBackDecoded) {
  StartReader();
  ScreenModel m;
  auto t = Open(&m);
  ASSERT_TRUE(t);
  Type("\x1b[Aq\x1b[6;5~");
  t->Idle(2);
  EXPECT_EQ(t->ReadKeyNoWait(), ExtKey(scan::Up));
  EXPECT_EQ(t->ReadKeyNoWait(), "q");
  EXPECT_EQ(t->ReadKeyNoWait(), ExtKey(scan::CtrlPgDn));
  EXPECT_EQ(t->ReadKeyNoWait(), "");
  // A lone Esc: Idle wakes when its delay runs out, not when the time asked for is up.
  Type("\x1b");
  const double start = SteadyNow();
  for (int i = 0; i < 3 && t->ReadKeyNoWait().empty(); ++i) t->Idle(5);
  EXPECT_LT(SteadyNow() - start, 1.0);
  // Idle with nothing to do waits about as long as asked.
  const double quiet = SteadyNow();
  t->Idle(0.2);
  EXPECT_GE(SteadyNow() - quiet, 0.19);
  // A click at column 11, row 6.
  Type("\x1b[<0;11;6M\x1b[<0;11;6m");
  t->Idle(1);
  MouseState ms = t->ReadMouse();
  EXPECT_EQ(ms.x, 84);
  EXPECT_EQ(ms.y, 44);
  EXPECT_EQ(ms.buttons, 1);
  EXPECT_EQ(t->ReadMouse().buttons, 0);
  t->SetMousePosition(320, 100);
  EXPECT_EQ(t->ReadMouse().x, 320);
  EXPECT_EQ(t->ReadKeyNoWait(), "");
}

TEST_F(PtyTest, ShellRunsWithTheTerminalRestoredAndScreenRedrawn) {
  StartReader();
  ScreenModel m;
  m.PrintAt(3, 3, "MAP");
  auto t = Open(&m);
  ASSERT_TRUE(t);
  Output();
  EXPECT_EQ(t->RunShell("exit 7"), 7);
  EXPECT_TRUE(Raw());
  const std::string out = Output();
  const size_t leave = out.find("\x1b[?1049l"), enter = out.find("\x1b[?1049h");
  ASSERT_NE(leave, std::string::npos);
  ASSERT_NE(enter, std::string::npos);
  EXPECT_LT(leave, enter);
  std::string bad;
  EXPECT_EQ(Trimmed(Shown(out.substr(enter), &bad)), U"MAP");  // drawn again in full
}

TEST_F(PtyTest, ResizeRedrawsEverything) {
  StartReader();
  ScreenModel m;
  m.PrintAt(1, 1, "TOP");
  m.PrintAt(25, 70, "BOTTOM");
  auto t = Open(&m);
  ASSERT_TRUE(t);
  Output();
  Resize(*t, 30, 100);
  std::string bad;
  EXPECT_EQ(Trimmed(Shown(Output(), &bad)), U"TOPBOTTOM");
  EXPECT_EQ(bad, "");
}

// SGR parameter lists ("7", "30;43", "38;5;2") curses sent, in order.
std::vector<std::string> SgrParams(const std::string& out) {
  std::vector<std::string> got;
  for (size_t i = out.find("\x1b["); i != std::string::npos; i = out.find("\x1b[", i + 2)) {
    const size_t end = out.find_first_not_of("0123456789;", i + 2);
    if (end != std::string::npos && out[end] == 'm') got.push_back(out.substr(i + 2, end - i - 2));
  }
  return got;
}

// The numbers of the SGR parameter lists, one by one.
std::vector<int> SgrNumbers(const std::string& out) {
  std::vector<int> numbers;
  for (const std::string& params : SgrParams(out)) {
    size_t i = 0;
    while (i <= params.size()) {
      const size_t end = std::min(params.find(';', i), params.size());
      numbers.push_back(end > i ? std::stoi(params.substr(i, end - i)) : 0);
      i = end + 1;
    }
  }
  return numbers;
}

// True when a foreground or background colour was set.
bool AnyColour(const std::string& out) {
  for (const int n : SgrNumbers(out))
    if ((n >= 30 && n <= 38) || (n >= 40 && n <= 48) || (n >= 90 && n <= 97) || (n >= 100 && n <= 107)) return true;
  return false;
}

bool HasReverse(const std::string& out) {
  for (const int n : SgrNumbers(out))
    if (n == 7) return true;
  return false;
}

TEST_F(PtyTest, ColourIsDrawnWhenOnAndNeverWhenOffOrNoColourIsSet) {
  struct Case {
    const char* noColour;  // NO_COLOR's value, nullptr unset
    bool colour;           // colour sequences expected
  } cases[] = {{nullptr, true}, {"1", false}, {"", true}};  // set but empty counts as unset
  const char* saved = std::getenv("NO_COLOR");
  const std::string savedText = saved ? saved : "";
  for (const Case& c : cases) {
    if (c.noColour)
      ::setenv("NO_COLOR", c.noColour, 1);
    else
      ::unsetenv("NO_COLOR");
    ScreenModel m;
    m.SetColour(colour::Black, colour::Brown);
    m.PrintAt(24, 1, " A boxed question ? ");
    m.ResetColour();
    m.PrintAt(5, 1, "plain");
    auto t = Open(&m);
    ASSERT_TRUE(t);
    const std::string first = Drain();
    EXPECT_EQ(AnyColour(first), c.colour) << "NO_COLOR " << (c.noColour ? c.noColour : "unset");
    if (c.colour) {  // the setting switches it off: the same text again, in the terminal's colours
      t->SetColourOn(false);
      t->Present();
      const std::string off = Drain();
      std::string bad;
      EXPECT_NE(Trimmed(Shown(off, &bad)).find(U"Aboxedquestion?"), std::u32string::npos);
      EXPECT_FALSE(AnyColour(off)) << testing::PrintToString(off);
    }
    t.reset();
    Drain();
  }
  if (saved)
    ::setenv("NO_COLOR", savedText.c_str(), 1);
  else
    ::unsetenv("NO_COLOR");
}

TEST_F(PtyTest, TheHighlightedRowIsInReverseVideoWithOrWithoutColour) {
  for (bool on : {true, false}) {
    ScreenModel m;
    m.PrintAt(7, 1, "KA0S01    cursor line");
    auto t = Open(&m);
    ASSERT_TRUE(t);
    t->SetColourOn(on);
    Drain();
    m.SetHighlightRow(7);
    t->Present();
    const std::string out = Drain();
    EXPECT_TRUE(HasReverse(out)) << "colour " << on << ": no reverse video in " << testing::PrintToString(out);
    m.SetHighlightRow(0);
    t->Present();
    const std::string after = Drain();
    EXPECT_NE(after, "") << "the row is drawn again without it";
    EXPECT_FALSE(HasReverse(after)) << testing::PrintToString(after);
    t.reset();
    Drain();
  }
}

TEST_F(PtyTest, ATooSmallTerminalGetsANoticeUntilItIsLargeEnough) {
  StartReader();
  ScreenModel m;
  m.PrintAt(1, 1, "TOP");
  m.PrintAt(25, 70, "BOTTOM");
  auto t = Open(&m);
  ASSERT_TRUE(t);
  Output();
  Resize(*t, 20, 60);
  std::string bad;
  std::u32string shown = Trimmed(Shown(Output(), &bad));
  EXPECT_NE(shown.find(U"needsaterminalofatleast80x25"), std::u32string::npos);
  EXPECT_NE(shown.find(U"(thisoneis60x20)"), std::u32string::npos);
  m.PrintAt(12, 1, "MEANWHILE");  // the station runs on; nothing of it is drawn
  t->Present();
  EXPECT_EQ(Trimmed(Shown(Output(), &bad)), U"");
  Resize(*t, 40, 120);
  EXPECT_EQ(Trimmed(Shown(Output(), &bad)), U"TOPMEANWHILEBOTTOM") << "the whole screen again";
  EXPECT_EQ(bad, "");
}

TEST_F(PtyTest, TonesGoToTheConfiguredWavFile) {
  StartReader();
  ScreenModel m;
  TerminalOptions o = Options(&m);
  std::string dir = (std::filesystem::temp_directory_path() / "kelm-tone-XXXXXX").string();
  ASSERT_NE(::mkdtemp(dir.data()), nullptr);
  o.speaker = {false, dir + "/tones.wav"};
  {
    TerminalBackend t(o);
    t.Tone(800, 1);
    t.Tone(0, 1);
  }
  FILE* f = std::fopen(o.speaker.wavFile.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::fseek(f, 0, SEEK_END);
  EXPECT_EQ(std::ftell(f), 44 + 2 * 880);
  std::fclose(f);
  std::remove(o.speaker.wavFile.c_str());
  ::rmdir(dir.c_str());
}

// Waits up to 10 s for the child to end (or stop, with WUNTRACED); kills it when it does not.
// Returns the wait status, or -1 after a kill.
int WaitChild(pid_t pid, int options = 0) {
  int status = 0;
  for (int i = 0; i < 1000; ++i) {
    const pid_t r = ::waitpid(pid, &status, options | WNOHANG);
    if (r == pid) return status;
    if (r < 0) return -1;
    SleepSeconds(0.01);
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
  return -1;
}

// Runs `body` in a child process that holds the terminal, and returns its wait status. The child
// gets a process group of its own, so stop signals work whoever started the tests.
template <typename F>
int InChild(const TerminalOptions& o, F body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setpgid(0, 0);
    // The station keeps a hang-up it was started to ignore ignored (nohup); the tests may have
    // been started so, and the child must see what a station started plainly sees.
    ::signal(SIGHUP, SIG_DFL);
    try {
      TerminalBackend t(o);
      body(t);
    } catch (...) {
      ::_exit(98);
    }
    ::_exit(99);
  }
  return WaitChild(pid);
}

TEST_F(PtyTest, EveryWayOutRestoresTheTerminal) {
  ScreenModel m;
  struct Case {
    const char* what;
    void (*leave)();
    bool (*ended)(int status);
  };
  const Case cases[] = {
      {"exit()", [] { std::exit(3); }, [](int s) { return WIFEXITED(s) && WEXITSTATUS(s) == 3; }},
      {"SIGTERM", [] { ::raise(SIGTERM); }, [](int s) { return WIFSIGNALED(s) && WTERMSIG(s) == SIGTERM; }},
      {"SIGHUP", [] { ::raise(SIGHUP); }, [](int s) { return WIFSIGNALED(s) && WTERMSIG(s) == SIGHUP; }},
      {"abort()", [] { std::abort(); }, [](int s) { return WIFSIGNALED(s) && WTERMSIG(s) == SIGABRT; }},
      {"uncaught exception", [] { std::thread([] { throw 1; }).join(); },
       [](int s) { return WIFSIGNALED(s) && WTERMSIG(s) == SIGABRT; }},
  };
  for (const auto& c : cases) {
    const int status = InChild(Options(&m), [&](TerminalBackend&) { c.leave(); });
    EXPECT_TRUE(c.ended(status)) << c.what << ": status " << status;
    EXPECT_TRUE(ModesAsBefore()) << c.what;
    const std::string out = Drain();
    EXPECT_NE(out.find("\x1b[?1049l"), std::string::npos) << c.what;
    EXPECT_NE(out.find("\x1b[?1000l"), std::string::npos) << c.what;
    ::tcsetattr(slave_, TCSANOW, &before_);
  }
}

TEST_F(PtyTest, StopGivesTheTerminalBackAndContinueTakesIt) {
  ScreenModel m;
  m.PrintAt(1, 1, "BACK");
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setpgid(0, 0);
    TerminalBackend t(Options(&m));
    ::raise(SIGTSTP);
    for (;;) t.Idle(0.05);  // continued: the next idle takes the terminal and redraws
  }
  int status = WaitChild(pid, WUNTRACED);
  EXPECT_TRUE(WIFSTOPPED(status));
  EXPECT_TRUE(ModesAsBefore());
  const std::string stopped = Drain();
  EXPECT_NE(stopped.find("\x1b[?1049l"), std::string::npos);
  ::kill(pid, SIGCONT);
  std::string again;
  for (int i = 0; i < 30 && again.find("BACK") == std::string::npos; ++i) again += Drain();
  EXPECT_TRUE(Raw());
  EXPECT_NE(again.find("\x1b[?1049h"), std::string::npos);
  EXPECT_NE(again.find("BACK"), std::string::npos);
  ::kill(pid, SIGTERM);
  status = WaitChild(pid);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  EXPECT_TRUE(ModesAsBefore());
}

}  // namespace
