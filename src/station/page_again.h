// The page on the screen, noted before something covers it (a help text, a notice that needs the
// whole screen, a change of the screen's size) and shown again afterwards, where it was: the same
// list page at its page and list cursor, the message or gateway page, or the map.
// Entry points: NoteShownPage, ShowPageAgain. Called by: the help key, the station page's way
// back, the resize of the terminal.
#pragma once

#include <string>

namespace kelm {

struct ShownPage {
  std::string mode;        // the display mode of the page (G.scr.DisplayMode)
  float listCursorY = 0;   // where the list cursor stood on it
  std::string hooked;      // the Call9 of the station hooked on the map, "" none
};

// The page on the screen now.
ShownPage NoteShownPage();
// Draws `page` again; a page that cannot be drawn again by itself (one that asks a question
// first, a viewer that ended) gives the map.
void ShowPageAgain(const ShownPage& page);

}  // namespace kelm
