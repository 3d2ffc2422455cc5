// The latest-status lines and the chronological list (see status_lines.h). The status entries are
// indexed by call the same way as the station rows: ascending stamps that move with the entries,
// hits checked against the entry, misses confirmed by a scan.
#include "decode/status_lines.h"

#include <algorithm>
#include <cstring>

#include "core/state.h"
#include "decode/handoffs.h"
#include "decode/line_clock.h"
#include "platform/platform.h"
#include "text/text.h"

namespace kelm {

namespace {

constexpr uint32_t StampLimit = 0xFFFFFF00u;

bool EntryHasCall(const TextLine80& e, std::string_view call9) {
  if (call9.size() >= 9) return std::memcmp(e.c.data(), call9.data(), 9) == 0;  // a padded call
  char k[9];
  std::memset(k, ' ', 9);
  std::memcpy(k, call9.data(), call9.size());
  return std::memcmp(e.c.data(), k, 9) == 0;
}

int Top() {
  return std::clamp(G.dec.StatusTop, 0, MaxStatusEntry);
}

int Scan(std::string_view call9, int first, int last) {
  for (int i = first; i <= last; ++i)
    if (EntryHasCall(G.dec.StatusLines[size_t(i)], call9)) return i;
  return -1;
}

// Removes entry 1; the later entries move down one.
void RemoveOldestEntry() {
  auto& d = G.dec;
  const int top = Top();
  if (top < 1) return;
  const std::string call(d.StatusLines[1].Mid(1, 9));
  const bool indexed = d.StatusIndex.Find(call) == d.StatusStamp[1];
  std::copy(d.StatusLines.begin() + 2, d.StatusLines.begin() + top + 1, d.StatusLines.begin() + 1);
  std::copy(d.StatusStamp.begin() + 2, d.StatusStamp.begin() + top + 1, d.StatusStamp.begin() + 1);
  d.StatusLines[size_t(top)] = "";
  d.StatusStamp[size_t(top)] = 0;
  d.StatusTop = top - 1;
  d.StatusIndex.RowRemoved();
  if (d.rx.FiledStatusEntry >= 1) d.rx.FiledStatusEntry -= 1;
  if (indexed) {
    d.StatusIndex.Erase(call);
    const int next = d.StatusDuplicateRows > 0 ? Scan(call, 1, d.StatusTop) : -1;
    if (next > 0) {
      d.StatusIndex.Put(call, d.StatusStamp[size_t(next)]);
      d.StatusDuplicateRows -= 1;
    }
  } else if (d.StatusDuplicateRows > 0) {
    d.StatusDuplicateRows -= 1;
  }
  d.StatusIndexTop = d.StatusTop;
}

}  // namespace

int FindStatusLine(std::string_view call9) {
  auto& d = G.dec;
  if (EntryHasCall(d.StatusLines[0], call9)) return 0;
  const int top = Top();
  if (top < 1) return -1;
  if (d.StatusIndexTop != top) ReindexStatusLines();  // entries were added or removed behind its back
  const CallIndex::Hit hit = d.StatusIndex.Lookup(call9);
  if (hit.stamp == 0) return -1;
  const int i = LocateHinted(d.StatusStamp.data(), top, hit);
  if (i > 0 && EntryHasCall(d.StatusLines[size_t(i)], call9)) {
    d.StatusIndex.Remember(hit.slot, i);
    return i;
  }
  ReindexStatusLines();  // entries were rewritten or reordered behind its back
  const uint32_t again = d.StatusIndex.Find(call9);
  return again ? int(again) : -1;
}

int AddStatusLine(std::string_view call9) {
  auto& d = G.dec;
  if (Top() + 1 >= MaxStatusLines) RemoveOldestEntry();
  const int i = Top() + 1;
  d.StatusTop = i;
  TextLine80& entry = d.StatusLines[size_t(i)];
  entry = "";
  entry.SetMid(1, call9.substr(0, std::min<size_t>(call9.size(), 9)));
  entry.SetMid(11, LocalDayTime());
  if (d.NextStatusStamp >= StampLimit) {
    ReindexStatusLines();
    return i;
  }
  d.StatusStamp[size_t(i)] = d.NextStatusStamp++;
  const std::string_view call = entry.Mid(1, 9);
  const uint32_t have = d.StatusIndex.Find(call);
  const int at = have ? LocateStamp(d.StatusStamp.data(), 1, i - 1, have) : -1;
  if (at > 0 && EntryHasCall(d.StatusLines[size_t(at)], call))
    d.StatusDuplicateRows += 1;
  else
    d.StatusIndex.Put(call, d.StatusStamp[size_t(i)]);
  d.StatusIndexTop = i;
  return i;
}

void AppendChrono(std::string_view entryText) {
  auto& d = G.dec;
  const TextLine80 entry(entryText);
  if (d.ChronoCount >= MaxChrono) {
    const std::string logged = text::RTrim(d.LastLoggedLine);
    if (logged.empty() || d.ChronoList[1].Trimmed() == logged || d.ChronoList[2].Trimmed() == logged)
      G.rt.LogWriteRequest = true;
    std::copy(d.ChronoList.begin() + 2, d.ChronoList.begin() + MaxChrono + 1, d.ChronoList.begin() + 1);
    d.ChronoCount = MaxChrono;
    d.ChronoList[MaxChrono] = entry;
  } else {
    d.ChronoCount = std::max(d.ChronoCount, 0) + 1;
    d.ChronoList[size_t(d.ChronoCount)] = entry;
  }
  // Printer: messages (not bulletins) with bit 2, status reports with bit 8.
  const std::string_view body = entry.Mid(18);
  const int mask = G.set.PrinterLogMask;
  const char first = body.empty() ? ' ' : body[0];
  const bool message = first == ':' && text::InStr(5, body, ">B") == 0 && text::InStr(5, body, " B") == 0;
  const bool status = first == '>' || first == '@' || first == '/';
  if (((mask & 2) && message) || ((mask & 8) && status)) platform::PrintLine(std::string(entry.Trimmed()));
  // A "%" word in the text is sounded in Morse.
  // The first " %" at or after column 19.
  const std::string_view all = entry.View();
  size_t pct = all.find('%', 19);
  while (pct != std::string_view::npos && all[pct - 1] != ' ') pct = all.find('%', pct + 1);
  if (pct != std::string_view::npos) {
    const std::string_view rest = all.substr(pct + 1);
    const std::string_view word = rest.substr(0, std::min(rest.find(' '), rest.size()));
    if (!word.empty()) PlayMorse(word);
  }
}

std::string_view NewestChrono() {
  const auto& d = G.dec;
  if (d.ChronoCount < 1 || d.ChronoCount > MaxChrono) return {};
  return d.ChronoList[size_t(d.ChronoCount)].View();
}

void ClearStatusLists() {
  auto& d = G.dec;
  for (int i = 1; i < StatusLineCount; ++i) d.StatusLines[size_t(i)] = "";
  for (auto& e : d.ChronoList) e = "";
  d.StatusTop = 0;
  d.ChronoCount = 0;
  d.rx.FiledStatusEntry = -1;
  ReindexStatusLines();
}

void ReindexStatusLines() {
  auto& d = G.dec;
  d.StatusIndex.Clear();
  d.StatusStamp[0] = 0;
  d.StatusDuplicateRows = 0;
  const int top = Top();
  for (int i = 1; i <= top; ++i) {
    d.StatusStamp[size_t(i)] = uint32_t(i);
    const std::string_view call = d.StatusLines[size_t(i)].Mid(1, 9);
    if (d.StatusIndex.Find(call) == 0)
      d.StatusIndex.Put(call, uint32_t(i));
    else
      d.StatusDuplicateRows += 1;
  }
  d.NextStatusStamp = uint32_t(top) + 1;
  d.StatusIndexTop = top;
}

}  // namespace kelm
