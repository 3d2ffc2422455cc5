// The operator's transmit-side menus: XMT (force one kind of transmission now, at most once in 8 s),
// CONTROLS (the transmit switch and other station switches, the BANDS and FILTERS menus), FILTERS
// (the receive filters), the POSrate setup and the meteor-scatter setup, and the scheduler values
// that settings changes move. Called by: the key dispatcher (X, C), the SETUP menu, the new-user
// setup.
#pragma once

#include <string>

namespace kelm {

// XMT: "All, Bulletins, CQ, LastACK, Messages, Objects, Posit, Query, Status".
void XmtMenu();
// CONTROLS: `answerOut` gets the key answered (the dispatcher redraws symbols after D or F).
void ControlsMenu(std::string& answerOut);
// FILTERS: fade time, HF-gate, junk, path-length limit, position and other-beacon filters.
void FiltersMenu();
// Asks the aux-device refresh and transmit periods.
void PosRateSetup();
// FILTERS Limit: the receive path-length limit, then the path page.
void PathLengthLimitPrompt();
// Prepares the meteor-scatter format (beam heading, power, duty cycle, sector); false when a
// question was cancelled with Esc (every setting as it was).
bool MeteorScatterSetup();

}  // namespace kelm
