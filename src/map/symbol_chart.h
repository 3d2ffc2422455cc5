// The two symbol pages: the chart of every symbol code of both tables, and the chooser that finds
// a symbol by its name in SYSTEM\SYMBOLS.145 (one entry a line: table character, code character,
// name). Entry points: ShowSymbolChart, ChooseSymbol, LoadSymbolNames, ReadSymbolNames.
// Called by: the setup and object commands, the help menu, the display-filter selection, the
// GPX and KML export.
#pragma once

#include <optional>
#include <string>

#include "map/map_state.h"

namespace kelm {

// Reads SYSTEM\SYMBOLS.145 into G.map.SymbolNames (at most MaxSymbolNames entries; lines shorter
// than table and code skipped). False, with the message shown, when the file cannot be read.
bool LoadSymbolNames();
// The same without a word on the screen (the exports, which may run with no screen).
bool ReadSymbolNames();
// The name of symbol table + code in the list, "" when it has none.
std::string SymbolNameOf(char table, char code);

// Clears the screen and shows every code of the primary table ("/", left) and the alternate table
// ("\", right), each drawn as a symbol with its character and the start of its name beside it.
void ShowSymbolChart();
// Lets the operator find a symbol by the first letter of its name and pick it by number; for an
// alternate symbol that takes an overlay, asks for the overlay character. Returns table + code,
// "" when nothing was picked (an empty answer, or no symbol-name file), or std::nullopt when a
// question was cancelled with Esc.
std::optional<std::string> ChooseSymbol();

}  // namespace kelm
