// State of the decoder: the station table, status lines and chronological list, header memory.
// Filled by the receive-path units of decode/.
#pragma once

namespace kelm {

struct DecodeState {
  int CurStation = -1;  // index of the station being worked on, -1 none
  int StationTop = 0;   // highest station index in use
};

}  // namespace kelm
