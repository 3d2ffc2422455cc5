// The station table: every station and object heard, index 0 the own station, kept in the parallel
// arrays of G.dec (StationLine, StationHeader, StationActivity, StationSendTime, StationSendStep).
// Owns finding (through a call index kept in step with every add, delete and overflow), adding with
// the overflow rule, deleting, killing an own object, committing a work row with its follow-ups
// (position filter, proximity alarm, auto-track, merge, track memory, list line, street output),
// clearing, and the hourly activity shift.
// Called by: the dispatcher and object decoder, the receive step, the main loop, the pages, menus
// and files. Code outside this unit that rewrites the calls of rows 1..StationTop or reorders the
// rows (backup reload, list ordering) calls ReindexStations() afterwards.
#pragma once

#include <string_view>

#include "core/types.h"
#include "decode/decode_state.h"

namespace kelm {

// Row columns.
constexpr int ColMark = 10, ColKind = 11, ColTime = 12, ColPosition = 19, ColTable = 27, ColSymbol = 37,
              ColComment = 38;
constexpr std::string_view NoPosition = "0000.00N/00000.00W";

// Index of the first row 0..StationTop whose columns 1-9 are `call9` (blank-padded to 9), -1 none.
int FindStation(std::string_view call9);
// Appends a new station (or, with the table full, makes room first) and makes it CurStation;
// returns its row.
int AddStation(std::string_view call9);
// Removes row `index` (999: the oldest without asking; an own object asks whether to kill it).
void DeleteStation(int index);
// Removes row `index` without asking (also an own object), as the list purge does.
void RemoveStation(int index);
// Marks own object `index` killed and due for transmission at once; the row stays.
void KillOwnObject(int index);
// Stores the report `update` into row `index`: a report holding "%" or "&" in columns 11-36 is
// refused; else the call and the tail are merged (the mark stays), a new point goes to the track
// memory, and AfterRowCommitted runs the follow-ups. False when `index` is not a row of the table
// (nothing happens then).
bool CommitStationRow(int index, const StationRow& update);
// Drops the `n` oldest points of the track memory; the later points move down.
void DropOldestTrackPoints(int n);
// Clears rows 1..StationTop, the status and traffic lists and the message list.
void ClearStations();
// The hourly activity shift (also expires the beam heading).
void ActivityTick();
// Raises the current hour's packet count of station `index` by one (at most code 127).
void CountActivity(int index);
// Rebuilds the call index after rows were rewritten or reordered outside this unit.
void ReindexStations();

}  // namespace kelm
