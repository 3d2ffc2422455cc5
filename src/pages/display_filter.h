// The display filter the list pages and the map share (key in G.view.DisplayKey), its banner on
// the map, and hooking a station: the nearest to the map cursor, the next or previous on the
// screen, or the tracked one. Called by: the map redraw and the station plot, the key dispatcher,
// the list commands.
#pragma once

#include <string_view>

namespace kelm {

// True when station `index` with `symbol` (table and code) passes the filter `key`.
bool MatchDisplayFilter(int index, std::string_view symbol, std::string_view key);
// The map's banner for the filter `key`, in the message field.
void ShowFilterBanner(std::string_view key);
// The station nearest the map cursor (ties go to the higher index), -1 when the table is empty.
int NearestStation();
// The hook command (Enter on the map): hooks the station nearest the cursor, or releases it
// when it is the one already hooked; then shows its read-out.
void HookCommand();
// The map redraw's hook: the station nearest the cursor stays or becomes hooked and is shown.
void HookNearestStation();
// Hooks the next (+1) or previous (-1) station on the screen, wrapping.
void StepHookedStation(int direction);
// Shows station `index` hooked; unless LastCommandKey is "G", centres the map on it and redraws.
void ShowHookedStation(int index);

}  // namespace kelm
