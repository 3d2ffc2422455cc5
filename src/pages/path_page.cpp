// The path page (see path_page.h).
#include "pages/path_page.h"

#include <algorithm>
#include <string>

#include "core/state.h"
#include "decode/decode_state.h"
#include "pages/page_state.h"
#include "platform/screen.h"
#include "text/text.h"
#include "ui/prompts.h"

namespace kelm {

using text::InStr;
using text::Left;
using text::Mid;
using text::NumText;
using text::Pad;
using text::RTrim;
using text::UCase;

void ShowPathPage(std::string_view search) {
  ClearScreen();
  G.scr.DisplayMode = "POD";
  auto& scr = platform::Screen();
  scr.PrintAt(2, 5, " DIGI-PATH/Header.  Use JUST command to search.  alt-C to clear *'s");
  scr.PrintAt(4, 1, "*FROM     >TO..,DIGI-1,DIGI-2,DIGI-3*....:             |<= Memory truncated here");
  scr.PrintAt(5, 1, "-------------------------------------------------------|------------------------");
  const std::string find = search.empty() ? std::string(">") : UCase(search);
  const int lastRow = G.scr.ScreenRows - 3;
  const int count = G.dec.StationTop;
  // The stations of the positions page shown last (its top index, as that page keeps it), or the
  // whole table when searching. Each line is noted, so the station commands act on its station.
  auto& pages = G.pages;
  int top = pages.PosListTop;
  if (top > count || top < 0) top = 0;
  const int first = search.empty() ? std::max(top, 1) : 1;
  const int lastStation = search.empty() ? std::min(top + std::max(1, G.scr.ListPageLength), count) : count;
  pages.RowEntry.fill(-1);
  pages.RowsAreStatus = false;
  int row = 6;
  for (int i = first; i <= lastStation && row <= lastRow; ++i) {
    const std::string header(G.dec.StationHeader[size_t(i)].Mid(2));
    const int gt = InStr(header, ">");
    if (gt > 0 && InStr(UCase(header), find) > 0) {
      pages.RowEntry[size_t(row)] = i;
      scr.PrintAt(row++, 1, Pad(Left(header, gt - 1), 10) + RTrim(Mid(header, gt, 70)));
    } else if (search.empty()) {
      ++row;  // a station without a header keeps its empty line
    }
  }
  const float limit = G.set.PathLengthLimit;
  if (18 + limit < 81) {
    std::string mark = limit < 40 ? " <= CNTRL-FLTR-LMIT" : (limit < 55 ? " <CFL" : "");
    scr.PrintAt(6, int(18 + limit), mark + NumText(limit));
  }
}

}  // namespace kelm
