// The chronological traffic page, the view page of the last raw lines from the TNC and the JUST
// selection menu. Called by: the key dispatcher, the latest-status list commands.
#pragma once

#include <string_view>

namespace kelm {

// The traffic page ("ALL"): every new status, message and bulletin line in the order heard, a
// page at a time; with a station hooked (or `onlyCall` given) only that station's lines.
void ShowChronoPage(bool withHeader, std::string_view onlyCall = {});
// The view page ("VIEW"): the view ring from slot `start` on, or the street output file.
void ShowViewPage(int start);
// The JUST menu: sets the display filter; true when the map is to be redrawn.
bool JustMenu();

}  // namespace kelm
