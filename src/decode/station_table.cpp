// The station table (see station_table.h). Rows 1..StationTop are found by call through a
// StampedIndex (decode/call_index.h).
#include "decode/station_table.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/assert.h"
#include "core/state.h"
#include "decode/decode_state.h"
#include "decode/df_bearing.h"
#include "decode/held_rows.h"
#include "decode/handoffs.h"
#include "decode/line_clock.h"
#include "decode/positions.h"
#include "decode/station_history.h"
#include "decode/status_lines.h"
#include "platform/platform.h"
#include "platform/screen.h"
#include "text/text.h"

namespace kelm {

namespace {

bool RowHasCall(const StationRow& row, const CallKey& k) {
  return k.In(row.c.data());
}

// Columns 1-9 of station row i (the call the index keeps).
const char* StationCall(int i) {
  return G.dec.StationLine[size_t(i)].c.data();
}

// A "%" or "&" in columns first..last of the row (eight columns at a time: a byte of x is zero
// exactly where the row holds the character x was made with).
bool HoldsPercentOrAmpersand(const StationRow& row, int first, int last) {
  constexpr uint64_t Ones = 0x0101010101010101ull, Highs = 0x8080808080808080ull;
  auto hasZeroByte = [](uint64_t x) { return ((x - Ones) & ~x & Highs) != 0; };
  int col = first;
  for (; col + 7 <= last; col += 8) {
    uint64_t w;
    std::memcpy(&w, row.c.data() + col - 1, 8);
    if (hasZeroByte(w ^ (Ones * '%')) || hasZeroByte(w ^ (Ones * '&'))) return true;
  }
  for (; col <= last; ++col)
    if (row.At(col) == '%' || row.At(col) == '&') return true;
  return false;
}

// Columns 19-36 (the position text) of the two rows are the same.
bool SamePositionText(const StationRow& a, const StationRow& b) {
  return std::memcmp(a.c.data() + ColPosition - 1, b.c.data() + ColPosition - 1, NoPosition.size()) == 0;
}

// The position of a stored row; a row without a position (most new stations) is not decoded again.
RowPosition StoredLatLon(const StationRow& row) {
  static const RowPosition none = [] {
    StationRow r;
    r.SetMid(ColPosition, NoPosition);
    return RowLatLon(r.View());
  }();
  if (std::memcmp(row.c.data() + ColPosition - 1, NoPosition.data(), NoPosition.size()) != 0)
    return RowLatLon(row.View());
  return none;  // (lat and lon are all the filter reads)
}

// The highest row the table routines may touch (StationTop, kept in range).
int Top() {
  return std::clamp(G.dec.StationTop, 0, int(MaxStations));
}

// Gives row `i` (the newest) a fresh stamp and indexes its call unless an earlier row holds it.
void StampRow(int i) {
  G.dec.StationIndex.Added(i, StationCall);
}

// An index kept elsewhere that follows the rows when row `index` is removed.
void FollowDeletion(int& kept, int index) {
  if (kept == index)
    kept = -1;
  else if (kept > index)
    kept -= 1;
}

// The row the overflow removes: the oldest that carries no mark and is not an own object; when
// every row is marked or own, the oldest.
int OverflowVictim() {
  auto& d = G.dec;
  const int last = std::min(Top(), MaxStationTop);
  for (int i = 1; i <= last; ++i) {
    const StationRow& row = d.StationLine[size_t(i)];
    const char kind = row.At(ColKind);
    if (row.At(ColMark) == ' ' && kind != '+' && kind != '_') return i;
  }
  return 1;
}

// The five parallel arrays give every row the same slot: each removal and exchange moved them all.
bool ParallelRowsInStep() {
  const auto& d = G.dec;
  for (size_t i = 0; i < size_t(SendRowCount); ++i) {
    const size_t slot = d.StationLine.SlotOf(i);
    if (d.StationHeader.SlotOf(i) != slot || d.StationActivity.SlotOf(i) != slot ||
        d.StationSendTime.SlotOf(i) != slot || d.StationSendStep.SlotOf(i) != slot)
      return false;
  }
  return true;
}

// The call index agrees with rows 1..StationTop. (Rows rewritten behind its back make it disagree
// until the next lookup reindexes: by design, a lookup never trusts it blindly.)
bool IndexAgrees() {
  return G.dec.StationIndex.Agrees(G.dec.StationTop, StationCall);
}

// Whether this change of the table gets the whole-index check (IndexAgrees before and after): one
// change in eight, so that a flood of lines through a checked build keeps its pace. (A count of
// checks only: it changes nothing the station does.)
bool CheckIndexThisTime() {
  static unsigned changes = 0;
  return AssertionsOn && ++changes % 8 == 0;
}

// The first of rows 1..top holding `k`, by a plain scan; -1 none.
int ScanForCall(const CallKey& k, int top) {
  for (int i = 1; i <= top; ++i)
    if (k.In(StationCall(i))) return i;
  return -1;
}

// The table's invariants, after every change the table makes itself: the counts within their
// bounds, the parallel arrays in step, and the index agreeing with the rows if it did before.
void CheckStationTable(bool indexAgreedBefore) {
  const auto& d = G.dec;
  KELM_ASSERT(d.StationTop >= 0 && d.StationTop <= MaxStationTop);
  KELM_ASSERT(d.TrackCount >= 0 && d.TrackCount < TrackRowCount);
  KELM_ASSERT(ParallelRowsInStep());
  KELM_ASSERT(!indexAgreedBefore || IndexAgrees());
}

// Removes row `index`, shifting the later rows and everything kept beside them down one. The
// vacated row is blanked unless `refilled` (the caller writes all five of its arrays at once).
void RemoveRow(int index, bool refilled = false) {
  auto& d = G.dec;
  const int top = Top();
  if (index < 1 || index > top) return;
  const bool agreed = CheckIndexThisTime() && IndexAgrees();
  const CallKey k = CallKey::At(StationCall(index));
  d.StationTop = top - 1;
  // Only the arrays' row maps move; the removed row's slot becomes row `top`.
  auto shift = [&](auto& arr) {
    arr.Remove(size_t(index), size_t(top));
    if (top > MaxStationTop) arr[size_t(top)] = arr[size_t(top) - 1];  // the scratch row keeps its text
  };
  shift(d.StationLine);
  shift(d.StationHeader);
  shift(d.StationActivity);
  shift(d.StationSendTime);
  shift(d.StationSendStep);
  if (top <= MaxStationTop && !refilled) {  // the vacated row
    d.StationLine[size_t(top)] = "";
    d.StationHeader[size_t(top)] = " ";
    d.StationActivity[size_t(top)] = "";
    d.StationSendTime[size_t(top)] = 0;
    d.StationSendStep[size_t(top)] = 0;
  }
  // The index: a later row with the same call becomes its first row.
  d.StationIndex.Removed(index, top, k, top <= MaxStationTop, StationCall);
  char call[9];
  k.Put(call);
  ForgetHeardHistoryOf(std::string_view(call, 9));  // what was heard from it, with its last row
  FollowDeletion(d.WatchedWxStation, index);
  FollowDeletion(G.dec.AlarmStation, index);
  FollowDeletion(d.rx.ExtraRow, index);
  RowRemoved(RowTable::Stations, index);
  // A deferred row whose station is deleted is dropped, not stored later over whichever station
  // has moved into its place.
  if (G.dec.DeferredRow == index) G.dec.DeferredRowTime = 0;
  FollowDeletion(G.dec.DeferredRow, index);
  if (G.dec.DeferredRow == 0) G.dec.DeferredRow = -1;
  G.dec.HookedIndex = -1;
  CheckStationTable(agreed);
}

}  // namespace

int FindStation(std::string_view call9) {
  auto& d = G.dec;
  const CallKey k = CallKey::Of(call9);
  if (RowHasCall(d.StationLine[0], k)) return 0;
  const int found = d.StationIndex.Find(k, Top(), StationCall);
  // A row found holds the call; none found, none holds it. (Which of several rows holding it is
  // found is checked with the index after each change: IndexAgrees.)
  KELM_ASSERT(found > 0 ? k.In(StationCall(found)) : ScanForCall(k, Top()) < 0);
  return found;
}

void ReindexStations() {
  G.dec.StationIndex.Reindex(Top(), StationCall);
  CheckStationTable(true);
}

int AddStation(std::string_view call9) {
  auto& d = G.dec;
  const bool agreed = CheckIndexThisTime() && IndexAgrees();
  d.rx.NewStationFlag = true;
  if (d.rx.PacketTag.size() < 4 || d.rx.PacketTag[3] != '-') d.rx.PacketTag = "Add:";
  if (Top() + 1 >= MaxStations) {  // full: the oldest station makes room, its row refilled below
    RemoveRow(OverflowVictim(), true);
    if (!d.OverflowShown) {
      platform::Screen().PrintAt(G.scr.ScreenRows - 3, 2, "Arrays full.  Beginning to overwrite old stns.");
      d.OverflowShown = true;
    }
  } else {
    PlayMorse("N");
  }
  const int i = std::min(Top() + 1, MaxStationTop);
  d.StationTop = i;
  StationRow& row = d.StationLine[size_t(i)];
  row = std::string_view();
  CallKey::Of(call9).Put(row.c.data());  // (the call blank-padded or cut to 9 columns)
  row.SetMid(ColMark, " @");
  row.SetMid(ColTime, ZuluStamp());
  row.SetMid(ColPosition, NoPosition);
  row.Set(ColSymbol, '/');
  d.StationHeader[size_t(i)] = " ";
  d.StationActivity[size_t(i)] = "";
  d.StationSendTime[size_t(i)] = 0;
  d.StationSendStep[size_t(i)] = 8;
  StampRow(i);
  d.CurStation = i;
  CheckStationTable(agreed);
  return i;
}

void DeleteStation(int index) {
  const bool ask = index != 999;
  if (!ask) index = OverflowVictim();
  if (index < 1 || index > Top()) return;
  if (ask && G.dec.StationLine[size_t(index)].At(ColKind) == '+') {
    std::string answer;
    float number = 0;
    const HeldRow held(RowTable::Stations, index);  // the table may move while the question is open
    if (!AskLine(answer, number, "KILL from everyone elses screen too (Y/N) [N]")) return;  // Esc: kept
    index = held.Index();
    if (index < 1) return;
    if (std::string_view(answer).starts_with("Y")) {
      KillOwnObject(index);
      return;
    }
  }
  RemoveRow(index);
}

void RemoveStation(int index) {
  RemoveRow(index);
}

void KillOwnObject(int index) {
  auto& d = G.dec;
  if (index < 1 || index > Top() || index >= SendRowCount) return;
  d.StationLine[size_t(index)].Set(ColKind, '_');
  d.StationSendStep[size_t(index)] = 8;
  d.StationSendTime[size_t(index)] = Now();
}

bool CommitStationRow(int index, const StationRow& update) {
  auto& d = G.dec;
  if (index < 0 || index > Top()) return false;
  const StationRow& w = update;
  if (HoldsPercentOrAmpersand(w, ColKind, 36)) return true;

  const bool agreed = CheckIndexThisTime() && IndexAgrees();
  StationRow& row = d.StationLine[size_t(index)];
  const StationRow before = row;
  // The report's position is decoded once; the stored one only when its text differs.
  const RowPosition now = RowLatLon(w.View());
  const RowPosition was = SamePositionText(w, row) ? now : StoredLatLon(row);
  const char symbol = w.At(ColSymbol);

  // Position filter: is this report a new point?
  const float threshold = G.set.PosFilterOn ? 0.0001f : 0.0007f;
  bool newPoint = G.set.PosFilterOn && (symbol == '_' || symbol == 'W' || symbol == '\\');
  if (std::fabs(now.lat - was.lat) > threshold || std::fabs(now.lon - was.lon) > threshold) {
    newPoint = true;
  } else if (!newPoint && text::RTrimView(w.Mid(45, 31)) != text::RTrimView(row.Mid(45, 31))) {
    // (A weather or DF report the filter already took as new stays new, whatever its comment.)
    newPoint = symbol != '_' || G.set.WxLogOn;
  }

  // Merge: the mark stays; "%" in the work row's mark replaces the whole tail.
  const CallKey oldCall = CallKey::At(row.c.data());
  // (Both records are 80 columns wide, so whole column ranges are copied at once.)
  std::copy_n(w.c.begin(), 9, row.c.begin());
  const size_t tailEnd = w.At(ColMark) == '%' ? w.c.size() : w.Trimmed().size();
  if (tailEnd >= size_t(ColKind))
    std::copy(w.c.begin() + (ColKind - 1), w.c.begin() + tailEnd, row.c.begin() + (ColKind - 1));
  if (index > 0 && !RowHasCall(row, oldCall)) ReindexStations();  // the report renamed the row

  if (newPoint && d.KeepHistory) {
    if (d.TrackCount >= TrackFullCount) SaveTracks();
    if (d.TrackCount >= TrackFullCount) DropOldestTrackPoints(10);  // the save failed: room is made all the same
    d.TrackCount = std::max(d.TrackCount, 0) + 1;
    d.TrackMemory[size_t(d.TrackCount)] = row;
  }

  // The stored row's position is the report's when the report covered every column the
  // position is read from (the batch decoder's record uses it).
  if (tailEnd >= size_t(ColSymbol)) {
    d.rx.StoredPositionRow = index;
    d.rx.StoredPosition = now;
  } else if (d.rx.StoredPositionRow == index) {
    d.rx.StoredPositionRow = -1;
  }

  CheckStationTable(agreed);
  AfterRowCommitted(CommittedRow{
      .index = index, .before = before, .update = update, .newPoint = newPoint, .lat = now.lat, .lon = now.lon});
  return true;
}

void DropOldestTrackPoints(int n) {
  auto& d = G.dec;
  const int count = std::clamp(d.TrackCount, 0, TrackRowCount - 1);
  n = std::clamp(n, 0, count);
  // (Each removal moves a few entries of the memory's row map, never the rows.)
  for (int i = 0; i < n; ++i) d.TrackMemory.Remove(1, size_t(count));
  d.TrackCount = count - n;
}

void ClearStations() {
  auto& d = G.dec;
  const int top = Top();
  for (int i = 1; i <= top; ++i) {
    d.StationLine[size_t(i)] = "";
    d.StationHeader[size_t(i)] = " ";
    d.StationActivity[size_t(i)] = "";
  }
  d.StationTop = 0;
  ReindexStations();
  ForgetHeardHistory();
  ClearStatusLists();
  ClearMessages();
}

void ActivityTick() {
  auto& d = G.dec;
  d.IdCount = 0;
  // Every element gets the new hour in front; the oldest hour falls off the end.
  auto pushFront = [](ActivityText& a, char c) {
    std::copy_backward(a.c.begin(), a.c.end() - 1, a.c.end());
    a.c[0] = c;
  };
  pushFront(d.StationActivity[0], char(32 + platform::LocalNow().hour));
  for (int i = 1; i < ActivityRowCount; ++i) pushFront(d.StationActivity[size_t(i)], ' ');
  ExpireBeamHeading();
}

void CountActivity(int index) {
  if (index < 0 || index >= ActivityRowCount) return;
  char& c = G.dec.StationActivity[size_t(index)].c[0];
  const int code = std::max<int>(static_cast<unsigned char>(c), 32);
  if (code < 127) c = char(code + 1);
}

}  // namespace kelm
