// The station table: heard stations and objects, index 0 the own station. Find, add (with the
// overflow rule), delete, commit a work row with its follow-ups, clear, and the hourly activity
// shift. Called by: the decoder, the receive step, the main loop, the pages and menus.
#pragma once

namespace kelm {

// Stores G.rt.WorkLine into the row G.dec.CurStation and runs the per-station follow-ups.
void CommitStationRow();
// The hourly activity shift (also expires the beam heading).
void ActivityTick();

}  // namespace kelm
