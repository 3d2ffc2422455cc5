// The texts of the station's own packets (position, status, objects, CQ, query) and the operator
// commands that edit what they carry: the own status text, the own position, the position line
// editor, own objects (save, up-link, kill, move), the net-control relay and the game counters.
// Called by: the scheduler steps, the XMT menu, the key dispatcher (INPUT menu, Insert, Ctrl-N,
// the station commands) and the housekeeping tick.
#pragma once

#include <string>
#include <string_view>

#include "core/types.h"
#include "transmit/transmit_state.h"

namespace kelm {

// The own position report, sent on the path SelectPath(1) chooses (nothing while the own latitude
// is "0000"); G.tx.LastPositionText takes the text either way. Returns the text.
std::string BuildPositionPacket();
// The own status report; refreshes the TNC's fallback beacon first unless the step was forced.
void BuildStatusPacket();
// The report of own object `index` ("*" marker for kind "+", "_" for a killed "_").
void BuildObjectPacket(int index);
// The packet texts without sending them (the builders above send these).
std::string PositionPacketText(StationRow& own);
std::string StatusPacketText();
std::string ObjectPacketText(int index);
// The beacon text left in the TNC: "BT !" + position, table, symbol + "KELM QRT @" + time stamp.
std::string FallbackBeaconText();
// The compressed position of a row: table, 4 + 4 base-91 digits, symbol code, course/speed bytes
// and the type byte (the exact inverse of the compressed-position decoder).
std::string CompressedPositionText(const StationRow& row);

// XMT CQ: "Ping! CQ" on the path chosen last.
void SendCq();
// XMT Query: asks a radius or a call and marks the query for the next top-line refresh.
void QueryMenu();

// INPUT MY Status: the own status text (status due now at an 8 s period).
void EnterStatusText();
// INPUT MY Posit: the own latitude and longitude, then the position line editor.
void EnterOwnPosition();
// Asks latitude and longitude over the 18-character position text `pos` (an empty answer keeps
// that half) until the text has the right form; false (`pos` as it was) when a question was
// cancelled with Esc.
bool AskPositionText(std::string& pos);
// The position line editor on `line`; true when the operator accepted the edit (in game mode the
// move is counted and always accepted), false when refused or a question was cancelled with Esc.
bool EditPositionLine(StationRow& line);
// INPUT Save-pos (kind '*', not sent) and Up-pos (kind '+', an own object that is sent).
void SavePositionAsObject(char kind);
// CMDS UPlink: station `index` becomes an own object, or stops being sent.
void ToggleUplink(int index);
// CMDS Delete on an own object: kill it on everyone's screen ("Y") or just remove it.
void KillObject(int index);
// Insert: moves the hooked station to the map cursor through the position line editor.
void MoveHookedStation();

// Ctrl-N: switches the net-control relay on (asking its period) or off.
void ToggleNetControl();
// The game counters on the note field.
void ShowGameCounters();

// Sets both move counters of the game mode to 0.
void ResetGameCounters();

}  // namespace kelm
