// Digipeater paths: the twelve named path slots, the default path and the alternates chosen by
// percentage, the switch of the TNC's path before a frame, the operator dialogs that edit them,
// the warnings against paths that misuse HF gateways and echo digipeaters, the path list, the
// band switch, the receive path-length limit and the path page of the headers heard.
// SelectPath and PathWarnings are declared in scheduler.h (the TNC command layer calls them).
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
// The path page (key D): the headers heard against the path-length limit; `search` limits it to
// headers holding that text (the whole table is searched then).
void ShowPathPage(std::string_view search = "");
// CONTROLS Bands: 2PORT, HF, VHF.
void BandsMenu();
// FILTERS Limit: the receive path-length limit, then the path page.
void PathLengthLimitPrompt();
// The share of the default path: 100 minus the alternates' shares.
float DefaultPathPercent();

}  // namespace kelm
