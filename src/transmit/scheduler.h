// The beacon scheduler: due times and decaying periods of the own position, status and objects,
// the daily step, the countdown on the status field, the delayed acknowledgement, meteor scatter.
// Called by: the housekeeping tick.
#pragma once

#include <string>
#include <string_view>

namespace kelm {

// Refreshes the own UTC and local time stamps.
void RefreshTimeStamps();
// The daily and beacon step of the scheduler.
void SchedulerPass();
// The countdown text on the status field (also sends a prepared query).
void RefreshTopLine();
// The meteor-scatter transmission step.
void MeteorScatterStep();
// Network-control cycle: transmits station `index`'s row as an object with command "X".
void NetControlSend(int index);
// Chooses the digipeater path for the next transmission on `port`.
void SelectPath(int port);
// The warnings against a path that misuses echo digipeaters or HF gateways (before a mode-2 frame).
void PathWarnings(const std::string& path);

}  // namespace kelm

namespace kelm {

// The network-control cycle step of the housekeeping tick.
void NetControlStep();
// The fast-start rule of the housekeeping tick (GPS beacon option, digipeat-seen flag).
void FastStartStep();

}  // namespace kelm

namespace kelm {

// Grows `period` by `factor` (spread by up to 0.25 either way) plus 2 s, capped at `capMultiplier`
// times the ceiling the path length and MaxBeaconSecs give when `capOn`; `nextDue` := now + period.
void DecayPeriod(float& period, float factor, float capMultiplier, bool capOn, float& nextDue);
// The two countdown characters for a due time `seconds` away.
std::string CountdownField(float seconds);

// The outgoing message lines (built with the message queue): one step over the lines with
// `selector` ("" all due lines, "B" bulletins only), and the midnight re-basing of their due times.
void MessageStep(std::string_view selector);
void MessageLinesMidnight();
// Makes outgoing message line `lineNumber` due at `when`.
void SetMessageLineDue(int lineNumber, float when);

}  // namespace kelm
