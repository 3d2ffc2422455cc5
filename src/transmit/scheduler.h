// The beacon scheduler: due times and decaying periods of the own status, position and objects,
// the midnight rollover, the countdown on the status field with the mode note and the digipeat
// check, the space-mode status burst and the meteor-scatter burst. Called by: the housekeeping
// tick (the steps of the scheduler's pass, RefreshTopLine, FastStartStep, MeteorScatterStep, NetControlStep), start-up
// (TncPortOpened), the XMT menu (the single steps), and the receive side and the aux devices through
// decode/handoffs.h.
#pragma once

#include <string>
#include <string_view>

#include "decode/handoffs.h"

namespace kelm {

// The local time, the countdown text on the status field, a marked query, the digipeat check
// and the mode note; nothing while the screen dozes.
void RefreshTopLine();
// The meteor-scatter burst of one tick (the caller checks TransmitOn and MscatterOn).
void MeteorScatterStep();
// Relays the object report of station `index` under the own call, without touching its period.
void NetControlSend(int index);
// Makes the TNC's path the one for the next frame: mode 0 keeps G.tx.PathForThisFrame as the
// caller set it; any other mode starts from the default path and lets the alternates compete.
void SelectPath(int mode);
// PathWarnings (the warnings against a path that misuses echo digipeaters or HF gateways, before a
// mode-2 frame): see serial/handoffs.h.

// The net-control relay step of the housekeeping tick.
void NetControlStep();
// The space-mode status burst of the housekeeping tick: a space station just heard makes the
// status due within 15 s at a 4 s period, until one own packet came back through it.
void FastStartStep();

// The single steps of SchedulerPass, each checking its own due time (or G.tx.XmtNow "X").
void StatusStep();
void PositionStep();
void ObjectsStep();
// The object step for own object `index`.
void ObjectStep(int index);

// Grows `period` by `factor` (spread by up to 0.25 either way) plus 2 s, capped at `capMultiplier`
// times the ceiling the path length and MaxBeaconSecs give when `capOn`; `nextDue` := now + period.
void DecayPeriod(float& period, float factor, float capMultiplier, bool capOn, float& nextDue);
// The ceiling of the periods for the current path: 600 s for one hop, 450 s per hop for more,
// never above MaxBeaconSecs.
float PeriodCeiling();
// The two countdown characters for a due time `seconds` away.
std::string CountdownField(float seconds);
// "ToGo:" / "OFF! " and the countdown fields.
std::string CountdownText();

// The TNC port was opened at start-up: first position 2 s, first status 8 s from now.
void TncPortOpened();
// Clears the flag that an own packet was heard back through a digipeater or space station.
void ClearDigipeatSeen();
// Makes the position report due now with a period of `periodSecs` (a changed configuration).
void RestartPositionBeacon(float periodSecs);
// True when the XMT menu forces this pass (every step sends at once).
bool XmtForced();

}  // namespace kelm
