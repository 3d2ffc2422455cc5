// Decoder routines the station calls before the receive path is built: each does nothing yet.
#include "decode/dispatcher.h"
#include "decode/station_table.h"

namespace kelm {

void CommitStationRow() {}
void ActivityTick() {}
void DoRcvPkt(std::string&) {}
void RefreshListLine(int, std::string_view) {}

}  // namespace kelm

#include "decode/receive_commit.h"

namespace kelm {

void HandOnRxLine(std::string&) {}

}  // namespace kelm
