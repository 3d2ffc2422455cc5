// The hand-on of one received line (see receive_commit.h).
#include "decode/receive_commit.h"

#include <algorithm>

#include "core/state.h"
#include "decode/decode_state.h"
#include "decode/dispatcher.h"
#include "decode/handoffs.h"
#include "decode/line_clock.h"
#include "decode/station_history.h"
#include "decode/station_table.h"
#include "serial/serial_state.h"

namespace kelm {

void HandOnRxLine(std::string& rxLine, HeardFrom source) {
  auto& d = G.dec;
  RxPacket& rx = d.rx;
  rx.Reset();  // the one place a line's record starts afresh
  rx.FromNetwork = source == HeardFrom::Network;
  G.ser.AnsweringNetworkLine = rx.FromNetwork;  // an answer made while this line is decoded goes back its way
  if (!rx.FromNetwork) G.dec.RxLineCount += 1;  // the radio channel's load
  // The line as heard, for the station's page (the decoder rewrites it); no allocation once the
  // buffer has grown to the lines heard.
  static std::string heard;
  if (d.KeepHistory) heard.assign(rxLine);
  DoRcvPkt(rxLine);
  const int station = d.CurStation;
  rx.LineStation = station;

  // A second row the decoders found, then a postponed row due now, then the packet's own row. The
  // packet's own row is stored only when neither of the others reached the table.
  bool ownRowPending = rx.CommitRowFlag;
  if (rx.ExtraRow > -1) {
    const int extra = rx.ExtraRow;
    rx.ExtraRow = -1;
    d.CurStation = extra;
    if (CommitStationRow(extra, StationRow(rx.ExtraRowText))) ownRowPending = false;
  }
  if (rx.CommitDeferredFlag) {
    const int deferred = G.dec.DeferredRow;
    d.CurStation = deferred;
    G.dec.DeferredRow = -1;
    G.dec.NmeaPartialFix = false;
    G.dec.DeferredRowTime = 0;
    if (CommitStationRow(deferred, StationRow(G.dec.DeferredRowText))) ownRowPending = false;
  }
  if (d.KeepHistory && station > -1 && station <= std::min(d.StationTop, MaxStationTop))
    RememberHeardLine(d.StationLine[size_t(station)].Mid(1, 9), heard, Clock().epoch, rx.FromNetwork);
  if (ownRowPending && station > -1) {
    d.CurStation = station;
    CommitStationRow(station, StationRow(rx.RowUpdate));
  }
  // The watched weather station's line, from its row as stored now (shown before the commit it
  // would read out the previous report).
  if (d.WatchedWxStation >= 0 && d.WatchedWxStation == station) ShowWeatherLine(station);
}

void CleanReceivedLine(std::string& line) {
  size_t cut = 0;
  while (cut < line.size() && static_cast<unsigned char>(line[cut]) < 32 && line[cut] != 2) ++cut;
  line.erase(0, cut);
  if (line.find('\n') != std::string::npos)
    line.erase(std::remove(line.begin(), line.end(), '\n'), line.end());
}

}  // namespace kelm
