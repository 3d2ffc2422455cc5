// The map list and the map files: reading MAPLISTS\MAPLIST.<region>, choosing the entry that best
// covers the view, keeping the two map slots filled, and parsing a map file in its three
// encodings (plain, compressed, line format). Entry points: LoadMapList (start-up, the map menu's
// list change), ChooseMap and EnsureMapLoaded (the map redraw), ToggleMapLock (the map menu).
// The parsers and path helpers in kelm::map work on what they are given, so tests and the fuzz
// target can drive them without files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "map/map_state.h"

namespace kelm {

// Reads MAPLISTS\MAPLIST. + MapListExt into the map list; then either sets the list's default
// view (when the start-up asked for it) or offers it on the message line.
void LoadMapList();
// Refreshes CosCenterLat and, unless a slot is locked, sets BestMap to the last list entry that
// covers the whole view (entry 1 when none does).
void ChooseMap();
// Makes the slot holding BestMap the current slot, loading the map when no slot holds it. Ends
// the program when no map file has ever been opened.
void EnsureMapLoaded();
// Loads BestMap's file into the next slot (the least used one once both are filled).
void LoadMapIntoSlot();
// The map menu's Lock: locks the current slot, or unlocks when a slot is locked.
void ToggleMapLock();

}  // namespace kelm

namespace kelm::map {

// A decoded map point: east and south offsets in map units (Y already times VScale).
struct MapPoint {
  int16_t X = 0;
  int16_t Y = 0;
};

// Decodes one 3-character group of the compressed and line formats. Each code is offset by 27;
// the third character carries four more bits of X and three more of Y.
MapPoint DecodeMapPoint(std::string_view group, float vScale);

// The path a map-list name opens: "." + extension added when the name has no "." from its third
// character on, then directory + "\" in front unless the name starts with a drive ("C:"), "\" or
// "..". NormalizeMapPath("DC", "MAPS", "MAP") is "MAPS\DC.MAP".
std::string NormalizeMapPath(std::string_view name, std::string_view directory, std::string_view extension);

// A list's default range: r rounded down to a power of two (exact powers kept), within the zoom
// limits 1/32 .. 8192; a range that is not a positive number gives 8192.
float ListDefaultRange(float r);

// True when a view of `range` around (lat, lon) lies inside the entry's coverage.
bool EntryCoversView(const MapListEntry& entry, float lat, float lon, float range, float cosCenterLat);

// Parses the lines of a map list into `m`'s list fields (the slots are left alone). The list is
// cleared first, so a list without entries leaves MapListCount at 0.
void ParseMapList(const std::vector<std::string>& lines, MapState& m);

// Parses the lines of a map file into `slot` (all but its name and use count) and returns the
// format line. Points past MaxMapPoints and labels past MaxRangedLabels are read and dropped.
std::string ParseMapFile(const std::vector<std::string>& lines, MapSlot& slot, float vScale);

}  // namespace kelm::map
