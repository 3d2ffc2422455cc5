// The traffic page, the view page and the JUST menu (see traffic.h).
#include "pages/traffic.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/display_mode.h"
#include "core/errors.h"
#include "core/state.h"
#include "core/time_stamps.h"
#include "decode/decode_state.h"
#include "decode/station_table.h"
#include "map/map_commands.h"
#include "map/symbol_chart.h"
#include "map/view_state.h"
#include "pages/lists.h"
#include "pages/page_state.h"
#include "pages/path_page.h"
#include "platform/files.h"
#include "platform/screen.h"
#include "serial/serial_state.h"
#include "text/text.h"
#include "transmit/operator_commands.h"
#include "ui/prompts.h"

namespace kelm {

namespace {

void PageLine(int row, std::string_view line) {
  if (row < 1 || row > G.scr.ScreenRows - 2) return;
  platform::Screen().PrintAt(row, 1, text::Pad(line, 80));
}

// The filter key of a JUST answer, and whether the answer chose one.
bool JustKey(const std::string& answer, std::string& key) {
  if (answer == "A" || answer == "I") {
    key.clear();
    if (answer == "I") G.keys.LastCommandKey = "*";
    return true;
  }
  if (answer == "B")
    key = "obj";
  else if (answer == "S")
    key = "spcl";
  else if (answer == "D" || answer == "M" || answer == "W" || answer == "N")
    key = "Do" + answer;
  else if (answer == "O") {
    key = ChooseSymbol().value_or("");
    return !key.empty();
  }
  else
    return false;
  return true;
}

}  // namespace

void ShowChronoPage(bool withHeader, std::string_view onlyCall) {
  const auto& d = G.dec;
  if (withHeader) {
    ClearScreen();
    G.scr.DisplayMode = "ALL";
    platform::Screen().PrintAt(2, 4, " ALL NEW STATUS, MSGS and BLTNS Chronologically");
    platform::Screen().PrintAt(4, 1, "CALL/NAME RECVED @" + OwnTimeStamp() + "STATUS TEXT ");
    platform::Screen().PrintAt(
        5, 1, "--------- ------ ---------------------------------------------------------------");
    if (!G.set.LogOn) platform::Screen().PrintAt(4, 33, "[ LOG is off.  This will NOT be saved to disk ]");
    ShowMenuLine(true);
  }
  const int count = std::clamp(d.ChronoCount, 0, MaxChrono);
  int last = 0;
  PageWindow(G.pages.ChronoListTop, count, last);
  std::string call(onlyCall.substr(0, std::min<size_t>(onlyCall.size(), 9)));
  const int hooked = G.dec.HookedIndex;
  if (call.empty() && hooked >= 0 && hooked <= d.StationTop) call = d.StationLine[size_t(hooked)].Mid(1, 9);
  int row = 6;
  if (!call.empty()) {
    call = text::Pad(call, 9);
    platform::Screen().PrintAt(2, 21, "ONLY FROM THE STATION " + call);
    // Only this station's lines, oldest first, as many as the page area holds.
    for (int i = 1; i <= count && row <= G.scr.ScreenRows - 3; ++i)
      if (d.ChronoList[size_t(i)].Mid(1, 9) == call)
        PageLine(row++, text::RTrim(d.ChronoList[size_t(i)].View()));
    PageLine(row, "");
    return;
  }
  for (int i = std::max(G.pages.ChronoListTop, 1); i <= last && row <= G.scr.ScreenRows - 3; ++i)
    PageLine(row++, d.ChronoList[size_t(i)].View());
  PageLine(row, "");
}

void ShowViewPage(int start) {
  std::string answer;
  AskKey(answer, "View PATHS, DATA or STREETS");
  if (answer == "S") {
    std::vector<std::string> lines;
    G.diag.FileName = "streets.gps";
    if (!Guarded([&] { return platform::ReadLines("streets.gps", lines); })) return;
    ClearScreen();
    G.scr.DisplayMode = "OTHR";
    int row = 1;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (row > G.scr.ScreenRows - 1) {  // the screen is full: start again at the top
        ClearScreen();
        row = 1;
      }
      platform::Screen().PrintAt(row++, 1, text::Left(lines[i], 80));
      if ((i + 1) % 20 == 0 && i + 1 < lines.size()) {
        std::string key;
        AskKey(key, "Hit any key to continue...");
      }
    }
    // The last screen waits for its key as the others do: the key that leaves the listing is
    // used up here and never acts as a command.
    std::string key;
    AskKey(key, "Hit any key to continue...");
    return;
  }
  G.dec.ViewShowsData = answer == "D";
  G.scr.DisplayMode = "VIEW";
  ClearScreen();
  // The header and the 13 lines end on the row above the prompt line, as if the screen had
  // scrolled up while they were printed.
  const int size = int(G.ser.ViewRing.size());
  const int firstRow = G.scr.ScreenRows - 1 - size;
  platform::Screen().PrintAt(firstRow, 1, " *** LAST 12 packets in VIEW BUFFER:");
  // The lines the destination filter keeps out appear on this page only: say how many there were
  // and how to see them everywhere.
  if (G.set.OtherFilterOn && !G.set.SpaceOn && !G.set.MscatterOn) {
    platform::Screen().PrintAt(firstRow - 3, 1,
                               text::Left(" Destination filter on: " + std::to_string(G.dec.DestinationFiltered) +
                                              (G.dec.DestinationFiltered == 1 ? " frame" : " frames") +
                                              " with other programs' destinations hidden.",
                                          80));
    platform::Screen().PrintAt(firstRow - 2, 1, " They show only here.  CONTROLS, Filters, Other/BCNS turns the filter off.");
  }
  int slot = ((start % size) + size) % size;
  for (int n = 0; n < size; ++n) {
    platform::Screen().PrintAt(firstRow + 1 + n, 1,
                               text::Pad(" " + text::Left(G.ser.ViewRing[size_t(slot)], 79), 80));
    slot = (slot + 1) % size;
  }
}

bool JustMenu() {
  if (DisplayModeStartsWith("POD")) {
    std::string search;
    float unused = 0;
    if (AskLine(search, unused, "Enter Search String")) ShowPathPage(search);  // Esc: no search
    return false;
  }
  G.view.AllStationsOn = true;
  G.pages.OutputTarget = "O";
  std::string answer;
  AskKey(answer, "JUST:  All, oBjects, Digis, Icons, Mobiles, NonQTH, Onesym, Print, Spcl, WX");
  while (answer == "P") {
    std::string target;
    float unused = 0;
    if (!AskLine(target, unused, "Print to <filename> or [LPT1]")) {  // Esc: nothing printed
      G.pages.OutputTarget = "O";
      return false;
    }
    G.pages.OutputTarget = target.empty() ? "LPT1" : target;
    AskKey(answer, "JUST:  All, oBjects, Digis, Icons, Mobiles, NonQTH, Onesym, Print, Spcl, WX");
  }
  std::string key;
  if (answer.empty() || !JustKey(answer, key)) {
    platform::Screen().PrintAt(G.scr.ScreenRows - 2, 1, text::Space(80));
    return false;
  }
  if (answer != "A") G.view.AllStationsOn = false;
  if (key != G.view.DisplayKey) G.pages.JustListTop = 0;  // a new selection lists from the start
  G.view.DisplayKey = key;
  G.view.FilterBannerOn = true;
  if (G.pages.OutputTarget != "O" || OnPositionsPage()) {
    ShowJustPage(key, G.pages.OutputTarget);
    return false;
  }
  return true;
}

}  // namespace kelm
