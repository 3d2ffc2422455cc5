// The payload dispatcher: one received monitor line from clean-up to its decoder. Runs the header
// clean-up and Parsepak, drops duplicates, finds or adds the station, answers queries and remote
// commands, and sends the payload by its data-type character to its decoder (Mic-E, messages,
// objects and items, positions and grid squares, weather, NMEA, status and beacon text); files
// status texts and keeps the chronological list, the activity count and the header memory.
// Called by: the receive step (through HandOnRxLine) and the batch decoder.
#pragma once

#include <string>
#include <string_view>

namespace kelm {

// Decodes one received line (the decoder's entry point). Results are left in G.dec.rx (RowUpdate,
// CommitRowFlag, PacketTag ...), G.dec.CurStation and the lists.
void DoRcvPkt(std::string& rxLine);

}  // namespace kelm
