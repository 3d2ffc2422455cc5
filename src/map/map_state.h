// State of the map list and the two in-memory map slots: the maps of the region with the area
// each covers, the list's default view, the map chosen for the view, and the lines and place
// names of the two maps held in memory. Owned by map/map_files; read by the redraw, the map menu
// and the map-list borders.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/settings.h"
#include "map/view_state.h"
#include "platform/screen.h"
#include "text/text.h"

namespace kelm {

constexpr int MapSlotCount = 2;        // map slots 0 and 1
constexpr int MaxMapPoints = 3000;     // points per slot, indices 1..3000 (0 never filled)
constexpr int MaxMapLabels = 210;      // label name and position entries per slot, indices 1..210
constexpr int MaxRangedLabels = 199;   // labels with a range, 1..199: the labels a map can show
constexpr int MapListWarnCount = 168;  // usable list entries from which "Too many MAPS" is shown
constexpr int MapNameWidth = 21;       // characters of a map-list name
constexpr int LabelNameWidth = 12;     // characters of a place name

using MapName = text::FixedText<MapNameWidth>;
using LabelName = text::FixedText<LabelNameWidth>;

// One map of the map list.
struct MapListEntry {
  MapName Name;     // map file name as listed (cut to 21, blank padded)
  float Lat = 0;    // the map's centre, degrees north
  float Lon = 0;    // the map's centre, degrees west
  float Range = 0;  // coverage radius, in view-range units (about nautical miles north-south)
};

// One map held in memory.
struct MapSlot {
  std::string FileName;      // opened path without its first five characters ("DC.MAP"); shown as the title
  std::string OpenedPath;    // the path the map was opened under ("MAPS\DC.MAP"); identifies its list entry
  float CenterLat = 0;       // origin of the points, degrees north
  float CenterLon = 0;       // origin of the points, degrees west
  float UnitsPerDegree = 0;  // map units in one degree
  float UseCount = 0;        // redraws that showed this slot since the last load
  int PointCount = 0;        // index of the last stored point
  int LabelCount = 0;        // labels stored, at most MaxRangedLabels
  std::array<int16_t, MaxMapPoints + 1> X{};  // east offset, map units; 0 marks a pen-up
  std::array<int16_t, MaxMapPoints + 1> Y{};  // south offset, map units times VScale; class after a pen-up
  std::array<LabelName, MaxMapLabels + 1> LabelNames;      // place names, 1..LabelCount
  std::array<float, MaxMapLabels + 1> LabelLat{};          // label position, degrees north
  std::array<float, MaxMapLabels + 1> LabelLon{};          // label position, degrees west
  std::array<float, MaxRangedLabels + 1> LabelMaxRange{};  // largest view range showing the label
};

constexpr int CapChartCount = 37;  // records 0..36 of the chart table SYSTEM\CAPGRID.DAT
constexpr int CapChartWidth = 24;  // characters of one chart record

// ---- The texts of the map page (labels, names, symbols) and where each stands
constexpr int MaxMapTextRuns = 4096;  // texts the map page keeps track of; later ones print unrecorded
constexpr int MapTextRows = platform::MaxScreenRows, MapTextCols = platform::MaxScreenCols;

// Whose text it is, most important first: the own station, the hooked station, other stations
// (newest report first), place names (largest place first), everything else (in drawing order).
enum class MapTextTier : uint8_t { Own = 0, Hooked = 1, Station = 2, Place = 3, Other = 4 };

// How a text may move when its own place is taken.
enum class MapTextSide : uint8_t {
  Symbol,       // a symbol: never moves
  RightOfMark,  // a station name: beside its symbol, right first, then left, above, below
  LeftOfPoint,  // a label ending at its point: then right of it, above, below
  AtOneOf,      // a label with places of its own to choose from, in order (a range ring's number)
};

// One text of the map page, as asked for and as placed.
struct MapText {
  std::string text;                 // the characters (PC character set)
  std::string cut;                  // a shorter form for its asked-for place when the whole finds none
  int row = 0, col = 0;             // where it was asked for; where it stands once placed
  int prefRow = 0, prefCol = 0;     // where it was asked for
  int anchorRow = 0, anchorCol = 0; // the cell it belongs to (a station's symbol, a label's point)
  int minRow = 2, maxRow = 23, maxCol = 80;  // the area it may stand in
  MapTextSide side = MapTextSide::Symbol;
  MapTextTier tier = MapTextTier::Other;
  float key = 0;     // order within the tier, smaller first
  int group = 0;     // the texts of one owner (a station's symbol and name) never keep each other out
  int seq = 0;       // order of asking
  std::string call;  // the station's Call9; "" for place names and overlays
  bool live = false; // placed and on the screen
  uint8_t attr = 0;  // its colour byte, the screen's pen when it was asked for
  std::vector<std::pair<int, int>> places;  // AtOneOf: the places (row, column) it may take
};

struct MapTextLayer {
  bool collecting = false;           // a full redraw gathers its texts and places them at its end
  bool batch = false;                // a replot of every station clears the dots once, at its end
  std::vector<MapText> pending;      // the texts gathered
  std::vector<MapText> runs;         // the texts on the screen
  std::array<std::array<int16_t, MapTextCols + 2>, MapTextRows + 2> owner{};  // run index + 1 per cell, 0 none
  MapTextTier tier = MapTextTier::Other;  // owner of the texts asked for next
  float key = 0;
  int group = 0;
  std::string call;
  int nextGroup = 1;                 // groups handed to texts without an owner
  int nextSeq = 0;
};

constexpr int MaxSymbolNames = 145;  // entries of the symbol-name file SYSTEM\SYMBOLS.145

// One symbol's name, as the symbol chooser lists it.
struct SymbolName {
  char table = ' ';  // "/" primary, "\" alternate
  char code = ' ';   // the code character
  std::string name;  // what the symbol stands for
};

struct MapState {
  // ---- The map list (MAPLISTS\MAPLIST. + MapListExt)
  float MapListDefaultLat = 0;    // the list's default view centre, degrees north
  float MapListDefaultLon = 0;    // the list's default view centre, degrees west
  float MapListDefaultRange = 0;  // the list's default range, a power of two
  bool MapListIsDefault = false;  // the list calls itself the installation default
  std::array<MapListEntry, MaxMaps + 1>
      MapListEntries;    // 1..MapListCount in file order; 0 for a map shown by name
  int MapListCount = 0;  // index of the last accepted entry

  // ---- The two slots and the load bookkeeping
  std::array<MapSlot, MapSlotCount> Slots = [] {
    std::array<MapSlot, MapSlotCount> s;
    s[0].UnitsPerDegree = 600;
    return s;
  }();
  int NextLoadSlot = 0;       // slot the next load goes into; past the last slot: the least used
  int CurrentSlot = 0;        // slot last loaded or chosen, -1 while none holds the chosen map
  int LockedSlot = -1;        // slot the operator locked (the map choice stands still), -1 none
  bool AnyMapLoaded = false;  // some map file has been opened
  int BestMap = 1;            // list entry that best covers the view
  int PreviousBestMap = 1;    // the entry that was best before it (the map under this one)

  // ---- Map-menu modes the redraw reads (the projection values are in G.view)
  bool BordersMode = false;   // the map-list borders are shown (the map menu sets it)
  bool OverlapsMode = false;  // with BordersMode: the map-list borders in their highlighted form
  int PlotRequest = 0;        // a DF or power-height-gain plot the map menu asked the next redraw for, 0 none
  std::string LastOverlayName;  // the overlay file last named through "Other" (POS directory)

  // ---- The civil-air-patrol chart table (read once, by the grid overlay)
  std::array<text::FixedText<CapChartWidth>, CapChartCount> CapCharts;  // name, north, west, columns, rows
  bool CapChartsLoaded = false;  // record 0 begins "ALB": the table has been read

  // ---- The map page's texts
  MapTextLayer text;

  // ---- Symbol names (read once, by the symbol chooser or chart)
  std::array<SymbolName, MaxSymbolNames + 1> SymbolNames;  // 1..SymbolNameCount in file order
  int SymbolNameCount = 0;                                 // entries read
  bool SymbolNamesLoaded = false;                          // the file has been read (or tried) once
  bool UseListDefaultView = false;  // ask the map-list loader for the list's default view
};

}  // namespace kelm
