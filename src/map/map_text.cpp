// The map page's texts (see map_text.h).
#include "map/map_text.h"

#include <algorithm>
#include <iterator>
#include <tuple>

#include "core/state.h"
#include "map/map_state.h"
#include "map/view.h"
#include "map/view_state.h"
#include "platform/screen.h"

namespace kelm {

namespace {

MapTextLayer& L() {
  return G.map.text;
}

constexpr int FirstOwnGroup = 1000000;  // groups handed out to texts without an owner start here

// True when `a` is more important than `b`.
bool Before(const MapText& a, const MapText& b) {
  return std::tie(a.tier, a.key, a.seq) < std::tie(b.tier, b.key, b.seq);
}

// The cells the map cursor's position read-out is written over (rows 2 to 4 at the left). (The
// cursor itself takes no cell from the texts: it shows the character under it in reverse video.)
bool ReadOutCell(int row, int col) {
  return (row == 2 || row == 3) ? col <= 11 : (row == 4 && col <= 13);
}

bool OnGrid(int row, int col) {
  return row >= 1 && row <= MapTextRows && col >= 1 && col <= MapTextCols;
}

int16_t& Owner(int row, int col) {
  return L().owner[size_t(row)][size_t(col)];
}

// Clears the line dots of a text's cells and of the cell on each side.
void ClearDotsAround(const MapText& t) {
  const int len = int(t.text.size());
  for (int c = t.col - 1; c <= t.col + len; ++c) platform::Screen().ClearCellDots(t.row, c);
}

// True while the screen still shows run `r` where it was placed (a page or a clear may have
// replaced the map since).
bool StillShown(const MapText& r) {
  platform::CellChar cells[platform::MaxScreenCols];
  const size_t n = platform::ScreenModel::TextCells(r.text, cells, std::size(cells));
  for (size_t k = 0; k < n; ++k)
    if (OnGrid(r.row, r.col + int(k)) && platform::Screen().Cell(r.row, r.col + int(k)) != cells[k]) return false;
  return true;
}

// Forgets run `i` without touching the screen.
void Forget(int i) {
  MapText& r = L().runs[size_t(i)];
  for (int k = 0; k < int(r.text.size()); ++k)
    if (OnGrid(r.row, r.col + k) && Owner(r.row, r.col + k) == i + 1) Owner(r.row, r.col + k) = 0;
  r.live = false;
}

// Takes run `i` off the screen: blanks the cells that still show its characters.
void Remove(int i) {
  MapText& r = L().runs[size_t(i)];
  if (!r.live) return;
  platform::CellChar cells[platform::MaxScreenCols];
  const size_t n = platform::ScreenModel::TextCells(r.text, cells, std::size(cells));
  for (int k = 0; k < int(r.text.size()); ++k) {
    const int c = r.col + k;
    if (!OnGrid(r.row, c)) continue;
    if (Owner(r.row, c) == i + 1) Owner(r.row, c) = 0;
    if (size_t(k) < n && platform::Screen().Cell(r.row, c) == cells[k]) platform::Screen().PrintAt(r.row, c, " ");
  }
  r.live = false;
}

// Prints `t` at its place in its colour.
void PrintRun(const MapText& t) {
  platform::ColourScope pen(platform::AttrFg(t.attr), platform::AttrBg(t.attr));
  platform::Screen().PrintAt(t.row, t.col, t.text);
}

// Prints `t` where it now stands and records it.
void Record(MapText t) {
  MapTextLayer& l = L();
  t.live = true;
  PrintRun(t);
  ClearDotsAround(t);
  int index = -1;
  for (size_t i = 0; i < l.runs.size() && index < 0; ++i)
    if (!l.runs[i].live) index = int(i);
  if (index < 0) {
    if (int(l.runs.size()) >= MaxMapTextRuns) return;  // printed, but no longer tracked
    l.runs.push_back(t);
    index = int(l.runs.size()) - 1;
  } else {
    l.runs[size_t(index)] = t;
  }
  for (int k = 0; k < int(t.text.size()); ++k)
    if (OnGrid(t.row, t.col + k)) Owner(t.row, t.col + k) = int16_t(index + 1);
}

// The places a text may take, its asked-for place first.
std::vector<std::pair<int, int>> Candidates(const MapText& t) {
  const int len = int(t.text.size()), ar = t.anchorRow, ac = t.anchorCol;
  std::vector<std::pair<int, int>> out{{t.prefRow, t.prefCol}};
  if (t.side == MapTextSide::RightOfMark) {
    out.insert(out.end(), {{ar, ac + 2},
                           {ar, ac - len - 1},
                           {ar - 1, ac + 1},
                           {ar + 1, ac + 1},
                           {ar - 1, ac - len},
                           {ar + 1, ac - len},
                           {ar - 2, ac - len / 2},
                           {ar + 2, ac - len / 2}});
  } else if (t.side == MapTextSide::AtOneOf) {
    out.insert(out.end(), t.places.begin(), t.places.end());
  } else if (t.side == MapTextSide::LeftOfPoint) {
    const int r = t.prefRow;
    out.insert(out.end(), {{r, ac + 1},
                           {r - 1, t.prefCol},
                           {r + 1, t.prefCol},
                           {r - 1, ac + 1},
                           {r + 1, ac + 1},
                           {r - 1, ac - len / 2},
                           {r + 1, ac - len / 2}});
  }
  return out;
}

// True when `t` may stand at (row, col): inside its area, on no other text or symbol and not
// touching one, nor on the cursor read-out. Less important texts in the way are listed in
// `evict` (when `mayEvict`) instead of refusing the place.
bool Fits(const MapText& t, int row, int col, bool mayEvict, std::vector<int>& evict) {
  evict.clear();
  const int len = int(t.text.size());
  if (row < t.minRow || row > t.maxRow || col < 1 || col + len - 1 > t.maxCol) return false;
  for (int c = col - 1; c <= col + len; ++c) {
    if (c < 1 || c > MapTextCols) continue;
    const bool inside = c >= col && c < col + len;
    if (inside && ReadOutCell(row, c)) return false;
    int o = Owner(row, c);
    if (o != 0 && !StillShown(L().runs[size_t(o - 1)])) {
      Forget(o - 1);
      o = 0;
    }
    if (o == 0) {
      if (platform::Screen().Cell(row, c) != ' ') return false;  // text that is not the map's: header, hints, menus
      continue;
    }
    const MapText& other = L().runs[size_t(o - 1)];
    if (other.group == t.group) continue;
    if (other.side == MapTextSide::Symbol) return false;  // a symbol is never covered nor touched
    if (!mayEvict || !Before(t, other)) return false;
    if (std::find(evict.begin(), evict.end(), o - 1) == evict.end()) evict.push_back(o - 1);
  }
  return true;
}

void PlaceText(const MapText& t, bool mayEvict);

// Puts a symbol on the screen: it takes its cell from any other text.
void PlaceSymbol(const MapText& t) {
  if (!OnGrid(t.row, t.col)) {
    PrintRun(t);
    return;
  }
  if (const int o = Owner(t.row, t.col); o != 0 && L().runs[size_t(o - 1)].side == MapTextSide::Symbol)
    Remove(o - 1);
  // Names and labels on this cell or right beside it make way and look for another place.
  std::vector<MapText> displaced;
  for (size_t i = 0; i < L().runs.size(); ++i) {
    const MapText& r = L().runs[i];
    if (!r.live || r.side == MapTextSide::Symbol || r.row != t.row || r.group == t.group) continue;
    if (t.col >= r.col - 1 && t.col <= r.col + int(r.text.size())) {
      displaced.push_back(r);
      Remove(int(i));
    }
  }
  Record(t);
  for (const MapText& r : displaced) PlaceText(r, !L().collecting);
}

// Puts a text at the first place that fits; none fits: its cut form is tried, else the text is
// dropped.
void PlaceText(const MapText& t, bool mayEvict) {
  if (t.text.empty()) return;
  std::vector<int> evict;
  for (const auto& [row, col] : Candidates(t)) {
    if (!Fits(t, row, col, mayEvict, evict)) continue;
    for (int i : evict) Remove(i);
    MapText placed = t;
    placed.row = row;
    placed.col = col;
    placed.cut.clear();
    Record(placed);
    return;
  }
  if (!t.cut.empty()) {
    MapText shorter = t;
    shorter.text = t.cut;
    shorter.cut.clear();
    PlaceText(shorter, mayEvict);
  }
}

// The same text asked for at the same place is already shown (a label pass run twice).
bool AlreadyShown(const MapText& t) {
  for (const MapText& r : L().runs)
    if (r.live && r.prefRow == t.prefRow && r.prefCol == t.prefCol && r.tier == t.tier && r.text == t.text &&
        r.call == t.call && StillShown(r))
      return true;
  return false;
}

// Fills in the owner and order of a text and either gathers it or places it now.
void Put(MapText t) {
  MapTextLayer& l = L();
  t.tier = l.tier;
  t.key = l.key;
  t.group = l.group != 0 ? l.group : FirstOwnGroup + l.nextGroup++;
  if (l.nextGroup > 1000000) l.nextGroup = 1;
  t.call = l.call;
  t.seq = l.nextSeq++;
  t.attr = platform::Screen().CurrentAttr();  // drawn in the colour it was asked in, wherever it goes
  t.prefRow = t.row;
  t.prefCol = t.col;
  if (l.collecting) {
    l.pending.push_back(std::move(t));
    return;
  }
  if (t.side == MapTextSide::Symbol) {
    PlaceSymbol(t);
  } else if (!AlreadyShown(t)) {
    PlaceText(t, true);
  }
}

}  // namespace

void BeginMapText() {
  MapTextLayer& l = L();
  l.runs.clear();
  l.pending.clear();
  for (auto& row : l.owner) row.fill(0);
  l.collecting = true;
  l.nextSeq = 0;
}

void FlushMapText() {
  MapTextLayer& l = L();
  l.collecting = false;
  std::vector<MapText> pending;
  pending.swap(l.pending);
  std::stable_sort(pending.begin(), pending.end(), Before);
  // Symbols first, least important first, so that of two symbols on one cell the more important
  // one stays; then the texts, most important first, each taking the first free place it has.
  for (auto it = pending.rbegin(); it != pending.rend(); ++it)
    if (it->side == MapTextSide::Symbol) PlaceSymbol(*it);
  for (const MapText& t : pending)
    if (t.side != MapTextSide::Symbol) PlaceText(t, false);
}

void SetMapTextOwner(MapTextTier tier, float key, int group, std::string_view call) {
  MapTextLayer& l = L();
  l.tier = tier;
  l.key = key;
  l.group = group;
  l.call = std::string(call);
}

void ClearMapTextOwner() {
  SetMapTextOwner(MapTextTier::Other, 0, 0, "");
}

int HoldMapTextGroup() {
  MapTextLayer& l = L();
  if (l.group != 0) return l.group;
  l.group = FirstOwnGroup + l.nextGroup++;
  return 0;
}

void ReleaseMapTextGroup(int held) {
  L().group = held;
}

int NewMapTextGroup() {
  MapTextLayer& l = L();
  const int group = FirstOwnGroup + l.nextGroup++;
  if (l.nextGroup > 1000000) l.nextGroup = 1;
  return group;
}

void PutMapSymbol(int row, int col, char code) {
  MapText t;
  t.text = std::string(1, code);
  t.row = t.anchorRow = row;
  t.col = t.anchorCol = col;
  t.side = MapTextSide::Symbol;
  Put(std::move(t));
}

void PutMapName(int row, int col, std::string_view text, int symbolRow, int symbolCol, std::string_view cut) {
  MapText t;
  t.text = std::string(text);
  t.cut = std::string(cut);
  t.row = row;
  t.col = col;
  t.anchorRow = symbolRow;
  t.anchorCol = symbolCol;
  t.maxRow = G.scr.ScreenRows - 2;
  t.maxCol = platform::Screen().VisibleCols();
  t.side = MapTextSide::RightOfMark;
  Put(std::move(t));
}

void PutMapLabel(int row, int col, std::string_view text, int pointRow, int pointCol) {
  MapText t;
  t.text = std::string(text);
  t.row = row;
  t.col = col;
  t.anchorRow = pointRow;
  t.anchorCol = pointCol;
  t.maxRow = G.scr.ScreenRows - 2;
  t.maxCol = platform::Screen().VisibleCols();
  t.side = MapTextSide::LeftOfPoint;
  Put(std::move(t));
}

void PutMapTextAtOneOf(std::string_view text, const std::vector<std::pair<int, int>>& places) {
  if (places.empty()) return;
  MapText t;
  t.text = std::string(text);
  t.row = t.anchorRow = places[0].first;
  t.col = t.anchorCol = places[0].second;
  t.places.assign(places.begin() + 1, places.end());
  t.maxRow = G.scr.ScreenRows - 2;
  t.maxCol = platform::Screen().VisibleCols();
  t.side = MapTextSide::AtOneOf;
  Put(std::move(t));
}

void EraseStationTexts(std::string_view call9) {
  MapTextLayer& l = L();
  if (l.collecting || call9.empty()) return;
  for (size_t i = 0; i < l.runs.size(); ++i)
    if (l.runs[i].live && l.runs[i].call == call9) Remove(int(i));
}

void PrintClearOfDots(int row, int col, std::string_view text) {
  platform::ScreenModel& scr = platform::Screen();
  scr.PrintAt(row, col, text);
  for (int c = col - 1; c <= col + int(text.size()); ++c) scr.ClearCellDots(row, c);
}

void RefreshMapTextDots() {
  for (const MapText& r : L().runs)
    if (r.live) ClearDotsAround(r);
}

std::vector<MapText> MapTextRuns() {
  std::vector<MapText> out;
  for (const MapText& r : L().runs)
    if (r.live) out.push_back(r);
  return out;
}

}  // namespace kelm
