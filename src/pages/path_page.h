// The path page (key D): the monitor headers of the stations on the positions page shown last (or,
// searched, of the whole table) against the receive path-length limit, each line noted so the
// station commands act on its station. Called by: the key dispatcher, the list commands, the JUST
// search of the traffic page, the FILTERS menu's path-length limit.
#pragma once

#include <string_view>

namespace kelm {

// The path page; `search` limits it to headers holding that text (the whole table is searched then).
void ShowPathPage(std::string_view search = "");

}  // namespace kelm
