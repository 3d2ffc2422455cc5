// The texts of the map page: every symbol, station name, place name and overlay label goes
// through here, so that the map stays readable. A text keeps the place the station has always
// given it when that place is free; when it would overwrite another text or a symbol (or touch
// one: a blank stays between two texts), it moves to a free side of its point, and when no side
// is free the less important text is dropped: the own station first, then the hooked station,
// then stations by the age of their report (newest first), then place names by size, then the
// rest. Symbols never move and are never covered by a name. The map's line dots are cleared
// inside and right beside every text, so no dot shows between the letters of a name.
// A full redraw gathers its texts (BeginMapText) and places them all at its end in that order
// (FlushMapText); a station drawn on its own between redraws first takes its old symbol and name
// off the screen, so a moving station leaves nothing behind, and then finds its place among the
// texts already shown, pushing out less important ones.
// Entry points: BeginMapText, FlushMapText (the map redraw); SetMapTextOwner, ClearMapTextOwner
// (the station plot, the place names); PutMapSymbol, PutMapName, PutMapLabel (Drawsymbol,
// indocalls, dolabels, the call-sign overlay); EraseStationTexts, RefreshMapTextDots (the station
// plot); MapTextRuns (tests).
#pragma once

#include <string_view>
#include <utility>
#include <vector>

#include "map/map_state.h"

namespace kelm {

// Forgets every text (the screen was cleared) and gathers the texts asked for from now on.
void BeginMapText();
// Places the gathered texts, most important first, and stops gathering.
void FlushMapText();

// The owner of the texts asked for next: its tier, its order within the tier (smaller first), its
// group (0: a fresh group for each text) and, for a station, its Call9.
void SetMapTextOwner(MapTextTier tier, float key, int group, std::string_view call);
void ClearMapTextOwner();
// Makes the texts asked for until ReleaseMapTextGroup one group (a label and the symbol it
// carries) when no owner gave them one; returns what ReleaseMapTextGroup takes back.
int HoldMapTextGroup();
void ReleaseMapTextGroup(int held);
// A group of its own for the texts of one drawing (a point that belongs to no station).
int NewMapTextGroup();

// A symbol character at a cell.
void PutMapSymbol(int row, int col, char code);
// A station name asked for at (row, col), belonging to the symbol at (symbolRow, symbolCol); `cut`
// (when not empty) is the name as it fits at (row, col) before the screen's edge, shown there only
// when the whole name finds no free side.
void PutMapName(int row, int col, std::string_view text, int symbolRow, int symbolCol, std::string_view cut = {});
// A label asked for at (row, col), ending just left of its point at (pointRow, pointCol).
void PutMapLabel(int row, int col, std::string_view text, int pointRow, int pointCol);

// A text that may stand at any of `places` (row, column of its first character), the first that
// is free, in their order; none free: it is left out (it never pushes another text away).
void PutMapTextAtOneOf(std::string_view text, const std::vector<std::pair<int, int>>& places);
// Takes the symbol and name of station `call9` off the screen (before it is drawn again).
void EraseStationTexts(std::string_view call9);
// Clears the line dots inside and beside every text on the screen (after lines were drawn).
void RefreshMapTextDots();
// Prints a fixed text of the map page (a read-out, a ring label, a hint) and clears the line dots
// inside and right beside it, so the map's lines never show through its blanks or crowd it.
void PrintClearOfDots(int row, int col, std::string_view text);

// The texts on the screen now.
std::vector<MapText> MapTextRuns();

}  // namespace kelm
