// The beacon scheduler's pass (see scheduler_pass.h).
#include "station/scheduler_pass.h"

#include "core/state.h"
#include "decode/decode_state.h"
#include "files/backup.h"
#include "files/persistence.h"
#include "messaging/outgoing.h"
#include "transmit/scheduler.h"
#include "transmit/transmit_state.h"

namespace kelm {

void SchedulerPass() {
  auto& tx = G.tx;
  const float clock = Now();
  // A clock lower than at the last pass means midnight has gone by. Due times then restart one
  // period into the new day: a StatusPeriod of 600 makes status due at 600.
  if (clock < tx.PreviousClock) {
    tx.NextStatusDue = tx.StatusPeriod;
    tx.NextPositionDue = tx.PositionPeriod;
    MessageLinesMidnight();
    // Row 0 is left out, as the own reports have the two due times above.
    for (int i = 1; i <= G.dec.StationTop && i < SendRowCount; ++i)
      G.dec.StationSendTime[size_t(i)] = float(G.dec.StationSendStep[size_t(i)]);
    if (G.set.DailySaveOn) SaveBackup(DailyBackupName());  // BAKS\MNyymmdd
  }
  tx.PreviousClock = clock;
  if (XmtForced() || G.set.TransmitOn) {
    StatusStep();
    PositionStep();
    ObjectsStep();
    MessageStep("");
  }
  tx.XmtNow.clear();
}

}  // namespace kelm
