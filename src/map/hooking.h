// Hooking a station: the nearest to the map cursor, the next or previous on the screen, or the
// tracked one; the station read-out under the map; the banner of the display filter (whose key is
// G.view.DisplayKey and whose test is decode/station_filter.h). Called by: the map redraw, the key
// dispatcher, the list commands, housekeeping (the alarm read-out).
#pragma once

#include <string_view>

namespace kelm {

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
// The station read-out under the map for station `index` (the map cursor moves to it).
void ShowStationInfo(int index);
// Station `index`'s row was stored anew: when its read-out is on the screen, its position line
// shows the new report (the own row's read-out kept the position from before the GPS's first fix).
void RefreshStationInfo(int index);
// Shows station `index` hooked; unless LastCommandKey is "G", centres the map on it and redraws.
void ShowHookedStation(int index);

}  // namespace kelm
