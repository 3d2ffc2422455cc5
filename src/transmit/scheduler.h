// The beacon scheduler: due times and decaying periods of the own status, position and objects,
// the midnight rollover, the countdown on the status field with the mode note and the digipeat
// check, the space-mode status burst and the meteor-scatter burst. Called by: the housekeeping
// tick (SchedulerPass, RefreshTopLine, FastStartStep, MeteorScatterStep, NetControlStep), start-up
// (TncPortOpened), the XMT menu (the single steps), and the receive side through beacon_timing.h.
#pragma once

#include <string>
#include <string_view>

namespace kelm {

// Refreshes the own UTC and local time stamps (own_packets.cpp).
void RefreshTimeStamps();
// The daily rollover and the status, position, objects and message steps of one tick.
void SchedulerPass();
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
// The warnings against a path that misuses echo digipeaters or HF gateways (before a mode-2 frame).
void PathWarnings(const std::string& path);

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

// The outgoing message lines (built with the message queue): one step over the lines with
// `selector` ("" all due lines, "B" bulletins only), and the midnight re-basing of their due times.
void MessageStep(std::string_view selector);
void MessageLinesMidnight();
// Makes outgoing message line `lineNumber` due at `when`.
void SetMessageLineDue(int lineNumber, float when);

}  // namespace kelm
