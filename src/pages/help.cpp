// The help menu ("?" and F1) and the text file viewer that pages through the help texts in SYSTEM
// and the documents in README; the U key shows the path help through the same viewer. Entry
// points: HelpMenu, ViewTextFile. Called by: the key dispatcher.
#include "pages/help.h"

#include <cmath>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/state.h"
#include "map/redraw.h"
#include "map/symbol_chart.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/screen.h"
#include "text/text.h"
#include "ui/prompts.h"
#include "ui/teletype.h"
#include "ui/while_asked.h"

namespace kelm {

namespace {

constexpr double ViewerIdleLimit = 80;  // seconds without a key after which the viewer stops

// The area the viewer and the README list print in: every row above the prompt line.
TeletypeArea PageArea() {
  return {1, G.scr.ScreenRows - 1};
}

// `name` with ".TXT" added when it has no extension (no "." among its last four characters).
std::string WithExtension(std::string_view name) {
  const int len = int(name.size());
  const int from = len - 4 > 1 ? len - 4 : 1;
  std::string out(name);
  if (text::InStr(from, name, ".") == 0) out += ".TXT";
  return out;
}

// One file line on the screen: control characters shown as ".", a long line wrapped.
void PrintFileLine(std::string_view line) {
  std::string scratch;
  TeletypePrint(ViewableLine(line, scratch), PageArea());
  TeletypePrint("\r\n", PageArea());
}

// The README documents, then the one the operator names.
void ReadmeList() {
  ClearScreen();
  platform::Screen().PrintLine(
      "The following TXT files are available in the KELM\\README directory.  You may");
  platform::Screen().PrintLine("select any of these files to review and use the PageDOWN and the DOWN arrow");
  platform::Screen().PrintLine("keys to scan through the file.  Although you can scan forward at will, you");
  platform::Screen().PrintLine("cannot scan backward but one full page.");
  platform::Screen().PrintLine("");
  // Five names a row, as a wide directory listing shows them.
  const TeletypeArea area{1, G.scr.ScreenRows - 3};
  const std::vector<std::string> names = platform::ListFiles("README\\*.*");
  std::string scratch, row;
  for (size_t i = 0; i < names.size(); ++i) {
    row += text::Pad(ViewableLine(names[i], scratch), 16);
    if (i % 5 == 4 || i + 1 == names.size()) {
      TeletypePrint(text::RTrim(row) + "\r\n", area);
      row.clear();
    }
  }
  TeletypePrint("\r\n", area);
  std::string answer;
  float unused = 0;
  AskLine(answer, unused, "Enter filename (or END)");
  // An empty answer is taken as END: there is nothing to look for.
  if (answer.empty() || answer == "END") return;
  const bool asTyped = answer[0] == '\\' || answer[0] == '/';
  ViewTextFile(answer, asTyped ? 99 : 1);
}

}  // namespace

void ViewTextFile(std::string_view name, int where) {
  std::string file = WithExtension(name);
  int pageLength = G.scr.ScreenRows - 3;
  if (where == 0) {
    file = "SYSTEM\\" + file;
    pageLength = G.scr.ScreenRows - 2;
  } else if (where != 99) {
    file = "README\\" + file;
  }
  ClearScreen();
  platform::Screen().PrintAt(1, 1, "Loading " + file + "...");
  G.diag.LastOperation = "ViewTextFile";
  G.diag.FileName = file;
  // A host path ("/...") the operator typed is opened as it stands; every other name stays inside
  // the station directory.
  const bool operatorTyped = where == 99 && !file.empty() && file[0] == '/';
  std::vector<std::string> lines;
  if (!Guarded([&] { return platform::ReadLines(file, lines, operatorTyped); })) return;

  ShowPromptLine(" F1(HELP)-FILES:   Use Down arrow key and PgDN to scroll.  Q to QUIT.");
  platform::Screen().PrintAt(1, 1, text::Space(platform::PageCols));  // the loading note goes
  platform::Screen().Locate(1, 1);
  TeletypeReset();
  AskScope page(Asked::Page);  // the station goes on receiving under the text; its drawing waits
  double lastKeyTime = platform::EpochNow();
  int printed = 0;
  bool closed = false;  // Q or Esc ended the viewing, or the time without a key ran out
  for (size_t next = 0; next < lines.size() && !closed;) {
    if (printed < pageLength) {
      PrintFileLine(lines[next++]);
      ++printed;
    }
    const std::string key = InKey();
    const double now = platform::EpochNow();
    if (!key.empty()) {
      lastKeyTime = now;
      const int scanCode = platform::ScanOf(key);
      if (scanCode == platform::scan::PgDn || key == "\r" || key == " ") {
        printed = 0;
      } else if (scanCode == platform::scan::Down) {
        printed = pageLength - 1;
      } else if (key == "Q" || key == "q" || key == "\x1b") {  // Esc leaves too, as everywhere else
        closed = true;
        continue;
      }
    }
    const double idle = now - lastKeyTime;
    if (idle > ViewerIdleLimit) break;
    if (key.empty() && printed >= pageLength) WaitForOperator(ViewerIdleLimit - idle + 0.01);
  }
  // The last page stays up until a key (or the time without one) ends the viewing, as every other
  // page of the file does. Returning as soon as the last line was printed left the operator's Q,
  // meant for the viewer, to the station's keys, where it opened the quit question. The keys that
  // page on (PgDn, Down, Enter, Space) keep it up: paging past the end of a text must not close it
  // under the reader's hand.
  while (!closed) {
    const std::string key = InKey();
    if (!key.empty()) {
      lastKeyTime = platform::EpochNow();
      const int scanCode = platform::ScanOf(key);
      const bool paging = scanCode == platform::scan::PgDn || scanCode == platform::scan::Down ||
                          key == "\r" || key == " ";
      if (!paging) break;
    }
    const double idle = platform::EpochNow() - lastKeyTime;
    if (idle > ViewerIdleLimit) break;
    if (key.empty()) WaitForOperator(ViewerIdleLimit - idle + 0.01);
  }
  ShowPromptLine("");
}

namespace {

// A page shown by the help menu that has no keys of its own (the title screen, the symbol chart)
// stays until a key, which closes it and is used up there: a Q meant to leave the page must never
// reach the station's keys as the quit command.
void UntilAKey() {
  std::string key;
  AskScope page(Asked::Page);
  WaitKey(key);
}

// The About page: the title screen with `about` under it (what this station is, where it keeps
// its files).
void ShowAbout(const std::vector<std::string>& about) {
  ShowTitleScreen();
  const int row = int(std::nearbyint(17 * float(G.scr.ScreenRows) / 25.0f));
  for (size_t i = 0; i < about.size() && row + int(i) < G.scr.ScreenRows - 2; ++i) {
    std::string scratch;  // a directory name is shown safe, whatever bytes it holds
    platform::Screen().PrintAt(row + int(i), 12, text::Left(ViewableLine(about[i], scratch), 68));
  }
}

}  // namespace

bool HelpMenu(const std::vector<std::string>& about) {
  std::string key;
  AskKey(key, "HELPs:  About, Digi, Files, Help, Maps, NEWuser, Symbols");
  if (key == "A") {
    ShowAbout(about);
    UntilAKey();
  } else if (key == "D") {
    G.scr.DisplayMode = "VIA";
    ViewTextFile("UNPROTO.sys", 0);
    DrawOperStatus();
  } else if (key == "F") {
    ReadmeList();
  } else if (key == "H") {
    G.scr.DisplayMode = "HELP";
    ViewTextFile("KELMHLP.sys", 0);
    // Free RAM and free swap, megabytes.
    const platform::FreeMemory m = platform::FreeMemoryNow();
    platform::Screen().PrintAt(
        1, 52, " Memory:" + text::NumPrint(double(m.ramKb / 1024)) + text::NumPrint(double(m.swapKb / 1024)));
  } else if (key == "M") {
    G.scr.DisplayMode = "CD";
    if (G.set.ViewRange < 512) G.set.ViewRange = 512;
    return false;
  } else if (key == "N") {
    ViewTextFile("SUMMARY.sys", 0);
  } else if (key == "S") {
    ShowSymbolChart();
    UntilAKey();
  } else {
    return false;  // no item: the page was never covered
  }
  return true;
}

}  // namespace kelm
