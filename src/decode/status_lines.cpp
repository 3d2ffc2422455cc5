// The latest-status lines and the chronological list (see status_lines.h). The status entries are
// found by call through a StampedIndex (decode/call_index.h), as the station rows are.
#include "decode/status_lines.h"

#include <algorithm>
#include <cstring>

#include "core/state.h"
#include "decode/decode_state.h"
#include "decode/held_rows.h"
#include "decode/handoffs.h"
#include "decode/line_clock.h"
#include "platform/platform.h"
#include "text/text.h"

namespace kelm {

namespace {

// Columns 1-9 of status entry i (the call the index keeps).
const char* EntryCall(int i) {
  return G.dec.StatusLines[size_t(i)].c.data();
}

bool EntryHasCall(const TextLine80& e, const CallKey& k) {
  return k.In(e.c.data());
}

// Clamped because callers use the result directly as an array index and loop bound.
int Top() {
  return std::clamp(G.dec.StatusTop, 0, MaxStatusEntry);
}

// Removes entry 1; the later entries move down one. The vacated entry (the new top) keeps the old
// text for the caller, which writes it at once.
void RemoveOldestEntry() {
  auto& d = G.dec;
  const int top = Top();
  if (top < 1) return;
  const CallKey k = CallKey::At(EntryCall(1));
  d.StatusLines.Remove(1, size_t(top));
  d.StatusTop = top - 1;
  if (d.rx.FiledStatusEntry >= 1) d.rx.FiledStatusEntry -= 1;
  d.StatusIndex.Removed(1, top, k, true, EntryCall);
  RowRemoved(RowTable::StatusLines, 1);
}

}  // namespace

int FindStatusLine(std::string_view call9) {
  auto& d = G.dec;
  const CallKey k = CallKey::Of(call9);
  if (EntryHasCall(d.StatusLines[0], k)) return 0;
  return d.StatusIndex.Find(k, Top(), EntryCall);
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
  d.StatusIndex.Added(i, EntryCall);
  return i;
}

void AppendChrono(std::string_view entryText) {
  auto& d = G.dec;
  if (!d.KeepHistory) return;
  const TextLine80 entry(entryText);
  if (d.ChronoCount >= MaxChrono) {
    const std::string logged = text::RTrim(d.LastLoggedLine);
    if (logged.empty() || d.ChronoList[1].Trimmed() == logged || d.ChronoList[2].Trimmed() == logged)
      G.dec.LogWriteRequest = true;
    d.ChronoList.Remove(1, MaxChrono);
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
  // The result is a view into the list, so a later append or clear can change its text.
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
  G.dec.StatusIndex.Reindex(Top(), EntryCall);
}

}  // namespace kelm
