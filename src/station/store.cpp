// The global store's records: each subsystem's state object, the store `G` that refers to them,
// ResetStation() and the snapshot the fuzz targets start every input from. This is the one unit that
// knows every subsystem's record; every other file includes only the records it uses.
#include "station/store.h"

#include <memory>

#include "core/state.h"
#include "decode/decode_state.h"
#include "files/file_state.h"
#include "gateway/gateway_state.h"
#include "gps/gps_state.h"
#include "map/map_state.h"
#include "map/view_state.h"
#include "messaging/message_state.h"
#include "pages/page_state.h"
#include "serial/serial_state.h"
#include "station/loop_state.h"
#include "transmit/transmit_state.h"
#include "ui/notices.h"
#include "ui/while_asked.h"
#include "weather/weather_state.h"

namespace kelm {

namespace {

LoopState loopState;
DecodeState decodeState;
SerialState serialState;
MapState mapState;
ViewState viewState;
MessageState messageState;
PageState pageState;
TransmitState transmitState;
FileState fileState;
GpsState gpsState;
WeatherState weatherState;
GatewayState gatewayState;

// Destroys `record` and builds it again from its initialisers.
template <class T>
void Renew(T& record) {
  std::destroy_at(&record);
  std::construct_at(&record);
}

}  // namespace

Globals G{.set = {},
          .diag = {},
          .scr = {},
          .keys = {},
          .stamps = {},
          .loop = loopState,
          .dec = decodeState,
          .ser = serialState,
          .map = mapState,
          .view = viewState,
          .msg = messageState,
          .pages = pageState,
          .tx = transmitState,
          .files = fileState,
          .gps = gpsState,
          .wx = weatherState,
          .gate = gatewayState};

void ResetStation() {
  G.set = Settings{};
  G.diag = Diagnostics{};
  G.scr = ScreenLayout{};
  G.keys = KeyState{};
  G.stamps = TimeStamps{};
  Renew(G.loop);
  Renew(G.dec);
  Renew(G.ser);
  Renew(G.map);
  Renew(G.view);
  Renew(G.msg);
  Renew(G.pages);
  Renew(G.tx);
  Renew(G.files);
  Renew(G.gps);
  Renew(G.wx);
  Renew(G.gate);
  ResetWhileAsked();
  ResetNotices();
}

struct StoreSnapshot {
  Settings set;
  Diagnostics diag;
  ScreenLayout scr;
  KeyState keys;
  TimeStamps stamps;
  LoopState loop;
  DecodeState dec;
  MapState map;
  ViewState view;
  MessageState msg;
  PageState pages;
  TransmitState tx;
  FileState files;
  GpsState gps;
  WeatherState wx;
  GatewayState gate;
};

void StoreSnapshotDeleter::operator()(StoreSnapshot* s) const { delete s; }

StoreSnapshotPtr TakeStoreSnapshot() {
  const auto& g = G;
  return StoreSnapshotPtr(new StoreSnapshot{g.set, g.diag, g.scr, g.keys, g.stamps, g.loop, g.dec, g.map, g.view, g.msg,
                                            g.pages, g.tx, g.files, g.gps, g.wx, g.gate});
}

void RestoreStoreSnapshot(const StoreSnapshot& s) {
  G.set = s.set;
  G.diag = s.diag;
  G.scr = s.scr;
  G.keys = s.keys;
  G.stamps = s.stamps;
  G.loop = s.loop;
  G.dec = s.dec;
  G.map = s.map;
  G.view = s.view;
  G.msg = s.msg;
  G.pages = s.pages;
  G.tx = s.tx;
  G.files = s.files;
  G.gps = s.gps;
  G.wx = s.wx;
  G.gate = s.gate;
}

}  // namespace kelm
