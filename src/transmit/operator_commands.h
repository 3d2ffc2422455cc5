// The transmit-side commands the operator's keys and menus reach: the network-control cycle, own
// position, status and object entry, the digipeater path commands and the game counters (the
// CONTROLS and XMT menus are the station's: station/transmit_menus.h), gathered for the key dispatcher, the FILE/INPUT/OPERATIONS menus and the
// list commands.
#pragma once

#include "core/state.h"
#include "transmit/own_packets.h"
#include "transmit/paths.h"
#include "transmit/transmit_state.h"

namespace kelm {

// The network-control cycle is running (Ctrl-N).
inline bool NetControlOn() {
  return G.tx.NetControlOn;
}

}  // namespace kelm
