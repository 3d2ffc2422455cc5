// State of the decoder: the station table, status lines and chronological list, header memory.
// Filled by the receive-path units of decode/.
#pragma once

namespace kelm {

struct DecodeState {};

}  // namespace kelm
