// The symbol chart and the symbol chooser (see symbol_chart.h).
#include "map/symbol_chart.h"

#include <vector>

#include "core/state.h"
#include "map/map_state.h"
#include "map/symbols.h"
#include "platform/files.h"
#include "platform/screen.h"
#include "text/text.h"
#include "ui/prompts.h"

namespace kelm {

namespace {

// Reads the symbol-name list into G.map and serves two screens from it: a grid of the codes of
// both tables, and a dialogue that turns a typed letter and number into a symbol. Both screens
// load the list on first use. The chooser keeps list indices, not names, between its questions, so
// a number refers to the latest listing.
constexpr const char* SymbolNameFile = "SYSTEM\\SYMBOLS.145";
constexpr const char* OverlayCodes = "#&0>A^acinsuv_W";      // alternate codes that take an overlay
constexpr const char* ChartOverlayCodes = "#&>0Aacnsuv^_W";  // drawn with overlay "3" on the chart
constexpr int ChartRows = 24;                                // rows of the chart grid
constexpr int ChartColumnWidth = 9;                          // characters of one chart entry

// Shows the entries whose name starts with `letter`, numbered, on the rows above the question
// line; returns their list indices in the order shown.
std::vector<int> ShowMatches(char letter) {
  const MapState& n = G.map;
  std::vector<int> shown;
  std::string listing = "Select:";
  for (int i = 1; i <= n.SymbolNameCount; ++i) {
    const std::string& name = n.SymbolNames[size_t(i)].name;
    // Only the name is upper-cased here, so `letter` must already be a capital to match.
    if (name.empty() || text::UCase(name.substr(0, 1))[0] != letter) continue;
    shown.push_back(i);
    listing += std::to_string(shown.size()) + "." + name + " ";
  }
  const int last = G.scr.ScreenRows - 3, first = last - 4;
  for (int row = first; row <= last; ++row) {
    // The listing is cut every 80 characters over five rows (18 to 22 on a 25-row screen); the
    // padding wipes what a longer earlier listing left there.
    const int at = (row - first) * 80;
    platform::Screen().PrintAt(row, 1, text::Pad(text::Mid(listing, at + 1, 80), 80));
  }
  return shown;
}

}  // namespace

bool LoadSymbolNames() {
  G.diag.LastOperation = "Cant find new file SYSTEM\\SYMBOLS.145";
  ShowMessage("Loading SYM table...");
  if (!ReadSymbolNames()) {
    ShowMessage("Cant find new file SYSTEM\\SYMBOLS.145");
    return false;
  }
  ShowMessage("");
  return true;
}

bool ReadSymbolNames() {
  MapState& n = G.map;
  // Set before the read, so that a missing file is not tried again each time a page opens.
  n.SymbolNamesLoaded = true;
  n.SymbolNameCount = 0;
  std::vector<std::string> lines;
  if (platform::ReadLines(SymbolNameFile, lines) != 0) return false;
  for (const std::string& line : lines) {
    if (n.SymbolNameCount >= MaxSymbolNames) break;
    if (line.size() < 2) continue;
    // Entries start at 1; slot 0 stays unused, as the loops from 1 to SymbolNameCount expect.
    SymbolName& e = n.SymbolNames[size_t(++n.SymbolNameCount)];
    e.table = line[0];
    e.code = line[1];
    e.name = text::Trim(text::Mid(line, 3, 40));
  }
  return true;
}

std::string SymbolNameOf(char table, char code) {
  const MapState& n = G.map;
  for (int i = 1; i <= n.SymbolNameCount; ++i)
    if (n.SymbolNames[size_t(i)].table == table && n.SymbolNames[size_t(i)].code == code)
      return n.SymbolNames[size_t(i)].name;
  return "";
}

void ShowSymbolChart() {
  if (!G.map.SymbolNamesLoaded) LoadSymbolNames();
  ClearScreen();
  G.scr.DisplayMode = "OTHR";  // the station plot must not draw over the chart
  for (int k = 0; k < 94; ++k) {
    const char code = char('!' + k);
    // The grid fills downwards: k = 30 is '?', at row 7, column 11, and its alternate twin stands
    // 40 columns further right.
    const int row = k % ChartRows + 1;
    const int column = k / ChartRows * ChartColumnWidth + 2;
    for (int side = 0; side < 2; ++side) {
      const char table = side == 0 ? '/' : '\\';
      const int col = column + side * 40;
      const bool overlay = side == 1 && text::InStr(ChartOverlayCodes, std::string(1, code)) > 0;
      // The overlay digit replaces the table only in the drawing; the name is still looked up
      // under the real table.
      const std::string symbol{overlay ? '3' : table, code};
      Drawsymbol(symbol, float(col) * G.scr.CellWidth, float(row) * G.scr.CellHeight, 15);
      platform::Screen().PrintAt(row, col + 2,
                                 std::string(1, code) + " " + text::Left(SymbolNameOf(table, code), 5));
    }
  }
  platform::Screen().PrintAt(G.scr.ScreenRows, 37, "Table [/] for left one, Table [\\] for right");
}

std::optional<std::string> ChooseSymbol() {
  if (!G.map.SymbolNamesLoaded) LoadSymbolNames();
  if (G.map.SymbolNameCount == 0) return "";
  std::vector<int> shown;
  SymbolName chosen;
  for (;;) {
    std::string answer;
    float number = 0;
    if (!AskLine(answer, number, "Enter first letter of Symbol name until found.  Then select choice"))
      return std::nullopt;
    if (answer.empty()) return "";
    const char first = answer[0];
    if (first >= '0' && first <= '9') {
      // Before any letter is typed `shown` is empty, so every number is refused and the question
      // returns. With three entries the test admits 1 up to just under 4, and the cast drops any
      // fraction.
      if (number >= 1 && number < float(shown.size()) + 1) {
        chosen = G.map.SymbolNames[size_t(shown[size_t(number) - 1])];
        break;
      }
      continue;
    }
    shown = ShowMatches(first);
  }
  char table = chosen.table;
  if (table == '\\' && text::InStr(OverlayCodes, std::string(1, chosen.code)) > 0) {
    std::string key;
    AskKey(key, "Enter AlphaNumeric overlay character");
    if (key == "\x1b") return std::nullopt;
    // Any other key keeps the backslash, giving the symbol without an overlay.
    if (key.size() == 1 && ((key[0] >= 'A' && key[0] <= 'Z') || (key[0] >= '0' && key[0] <= '9')))
      table = key[0];
  }
  // The braces matter: parentheses would select the constructor taking a count and a character.
  return std::string{table, chosen.code};
}

}  // namespace kelm
