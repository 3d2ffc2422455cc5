// Digipeater paths: the twelve named path slots, the default path and the alternates chosen by
// percentage, the switch of the TNC's path before a frame, the operator dialogs that edit them,
// the warnings against paths that misuse HF gateways and echo digipeaters, the path list and the
// band switch. SelectPath is declared in scheduler.h, PathWarnings in serial/handoffs.h (the TNC
// command layer calls it).
// Called by: the scheduler steps, the message step, the XMT and CONTROLS menus, the key
// dispatcher (D, U, Alt-C, OPERATIONS Digipath and Unproto).
#pragma once

#include <string>
#include <string_view>

namespace kelm {

// The slot path of a two-letter name at the start of `text`: sets G.tx.PathForThisFrame and the
// TNC to it; false (nothing changed) when no slot has that name.
bool UseNamedPath(std::string_view text);
// OPERATIONS Digipath: Enter/List/Save/Del/Alt or a path name to make the default.
void DigipathMenu();
// OPERATIONS Unproto (and Digipath E): reads the TNC's path and sets a new one.
void EnterNewPath();
// Asks the TNC for its UNPROTO setting and takes its path as the default path.
void ReadTncPath();
// The list of the twelve slots with the alternate shares.
void ShowPathList();
// CONTROLS Bands: 2PORT, HF, VHF.
void BandsMenu();
// The share of the default path: 100 minus the alternates' shares.
float DefaultPathPercent();

}  // namespace kelm
