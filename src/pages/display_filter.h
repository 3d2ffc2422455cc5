// The display filter the list pages and the map share (key in G.view.DisplayKey), its banner on
// the map, and hooking the station nearest the map cursor.
// Called by: the map redraw and the station plot.
#pragma once

#include <string_view>

namespace kelm {

// True when station `index` with `symbol` (table and code) passes the filter `key`.
bool MatchDisplayFilter(int index, std::string_view symbol, std::string_view key);
// The map's banner for the filter `key`, in the message field.
void ShowFilterBanner(std::string_view key);
// Hooks the station nearest the map cursor (or releases it when it is already hooked).
void HookNearestStation();

}  // namespace kelm
