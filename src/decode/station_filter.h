// Which stations a display filter key lets through: every station, digipeaters and gateways,
// weather stations, mobiles, mobiles and weather, stations marked special, objects and items, or one
// symbol. The key is the map's (G.view.DisplayKey); the lists, the map and the street export ask
// the same test. Called by: the map's station symbols and redraw, the JUST list, the street files.
#pragma once

#include <string_view>

namespace kelm {

// True when station `index` with `symbol` (table and code) passes the filter `key`.
bool MatchDisplayFilter(int index, std::string_view symbol, std::string_view key);

}  // namespace kelm
