// Which stations a display filter key lets through (see station_filter.h).
#include "decode/station_filter.h"

#include "core/state.h"
#include "decode/decode_state.h"
#include "decode/positions.h"
#include "decode/station_table.h"

namespace kelm {

namespace {

bool In(char c, std::string_view set) {
  return c != '\0' && set.find(c) != std::string_view::npos;
}

// Any table character but '/' takes the second list, so 'I' passes after a backslash or an overlay
// character but not after '/'.
bool Digipeater(char t, char c) {
  return t == '/' ? In(c, "#&") : In(c, "#&I_W");
}
bool Weather(char t, char c) {
  return t == '/' ? In(c, "_W") : In(c, "(*:<@BDEFGHIJTW_egptw{");
}
bool Mobile(char t, char c) {
  return t == '/' ? In(c, "'<=>0COPRSUXY[^abefgjkpsuv") : In(c, "0>AS^nsuv");
}

// The bound is the array's size, not StationTop; an index outside it gives nullptr, which the row
// tests below treat as no match.
const StationRow* RowOf(int index) {
  if (index < 0 || index >= StationRowCount) return nullptr;
  return &G.dec.StationLine[size_t(index)];
}

}  // namespace

bool MatchDisplayFilter(int index, std::string_view symbol, std::string_view key) {
  // A missing character reads as a blank, which is in none of the symbol lists.
  const char t = symbol.size() > 0 ? symbol[0] : ' ';
  const char c = symbol.size() > 1 ? symbol[1] : ' ';
  if (key.empty() || key == "DoT") return true;
  if (key == "DoD") return Digipeater(t, c);
  if (key == "DoW") return Weather(t, c);
  if (key == "DoM") return Mobile(t, c);
  if (key == "DoN") return Mobile(t, c) || Weather(t, c);
  const StationRow* row = RowOf(index);
  if (key == "spcl") return row && In(row->At(ColMark), "TASR");
  if (key == "obj") return row && In(row->At(ColKind), "+*");
  // The named keys have three or four characters, so a two-character key such as "/>" can only be
  // a symbol.
  if (key.size() == 2) return symbol.substr(0, 2) == key;
  return false;
}

}  // namespace kelm
