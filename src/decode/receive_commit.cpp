// The hand-on of one received line (see receive_commit.h).
#include "decode/receive_commit.h"

#include "core/state.h"
#include "decode/dispatcher.h"
#include "decode/station_table.h"

namespace kelm {

// CommitStationRow works from CurStation and G.rt.WorkLine, so both are set before each call.
void HandOnRxLine(std::string& rxLine) {
  auto& d = G.dec;
  d.CommitRowFlag = false;
  d.CommitDeferredFlag = false;
  d.StatusPending = false;
  d.NewStationFlag = false;
  d.PacketTag = "Hrd:";

  d.ExtraRow = -1;
  G.rt.RxLineCount += 1;
  DoRcvPkt(rxLine);
  // Taken after decoding, which may pick or add the row, and before the commits below move
  // CurStation.
  const int remembered = d.CurStation;
  d.LineStation = remembered;
  if (d.ExtraRow > -1) {
    d.CurStation = d.ExtraRow;
    d.ExtraRow = -1;
    G.rt.WorkLine = d.ExtraRowText;
    CommitStationRow();
  }
  if (d.CommitDeferredFlag) {
    // DeferredRow must be read before its reset to -1, which means no row is waiting.
    d.CurStation = G.rt.DeferredRow;
    G.rt.DeferredRow = -1;
    G.rt.NmeaPartialFix = false;
    G.rt.WorkLine = G.rt.DeferredRowText;
    G.rt.DeferredRowTime = 0;
    CommitStationRow();
  }
  // Row 0, the own station, passes this test; -1 does not.
  if (d.CommitRowFlag && remembered > -1) {
    d.CurStation = remembered;
    G.rt.WorkLine = d.RowUpdate;
    CommitStationRow();
  }
}

}  // namespace kelm
