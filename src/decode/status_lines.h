// The latest-status lines (one entry per station: Call9 " " ddhhmm " " text, entry 0 the own
// status) and the chronological traffic list of new status texts, messages and bulletins, with
// their append rules (overflow, log flag, printer, Morse of a "%" word).
// Called by: the dispatcher, message and bulletin reception, the list and traffic pages, backup
// reload. Code that reorders or rewrites entries 1..StatusTop calls ReindexStatusLines() after.
#pragma once

#include <string_view>

namespace kelm {

// Index of the first entry 0..StatusTop whose columns 1-9 are `call9`, -1 none.
int FindStatusLine(std::string_view call9);
// Appends a new entry for `call9` (removing the oldest when the list is full); returns its index.
int AddStatusLine(std::string_view call9);
// Appends an 80-column entry to the chronological list (when the history is kept:
// DecodeState::KeepHistory).
void AppendChrono(std::string_view entry);
// The newest chronological entry, "" when the list is empty.
std::string_view NewestChrono();
// Empties both lists (the own status, entry 0, stays).
void ClearStatusLists();
// Rebuilds the status index after entries were rewritten or reordered outside this unit.
void ReindexStatusLines();

}  // namespace kelm
