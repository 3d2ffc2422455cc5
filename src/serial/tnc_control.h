// The TNC command layer: command mode and its conventions, the initialisation from the init files
// and the station's settings, the refresh of the TNC's own identity and beacon text before a status
// transmission, the transmission of one packet in converse mode, and the restoration of the TNC at
// program end. Called by: OpenPorts, the SETUP menu and setting changes (InitTnc), the packet
// builders, message queue and query answers (TransmitPacket), the quit command (RestoreTnc).
#pragma once

#include <string>
#include <string_view>

#include "serial/tnc_job.h"

namespace kelm {

// `s` without the characters that would act on the TNC instead of being sent (CR, Ctrl-C and the
// other control characters).
std::string TncSafe(std::string_view s);

// Initialises the TNC: mode 0 identity and path only; any other mode also sends the init file of
// the TNC type; above 99 first asks which init file. Nothing is sent in ZipLan mode or without a
// TNC port. InitTnc waits in place for the TNC; TncInitJob is the same sequence as a job for the
// main loop to run (see tnc_job.h), asking its question (if any) when it is made.
void InitTnc(int mode);
TncJob TncInitJob(int mode);
// The start-up set-up of the TNC as a job (TncInitJob(1)), then what the TNC said to it dropped
// (DropTncReplies): OpenPorts starts it, so the station answers keys while a TNC that does not
// answer takes its seconds.
TncJob TncSetUpJob();
// A TNC port that came back after being down: a TNC that lost its power has forgotten its
// settings, so it gets the start-up initialisation again, as a job of the main loop (the operator
// is not held), ahead of anything else for the TNC; a packet due meanwhile goes out after it.
void SetUpReturnedTnc();
// Ctrl-C, then the short pause.
void EnterCommandMode();
// A command line: the text, then the CR and the pause.
void SendCommand(std::string_view text);
// Sends one line in converse mode (one UI frame). Mode 2 runs the path warnings; modes above 1
// also go out on the second radio port in two-port mode; mode 3 answers the packet being decoded.
// Never waits: while a TNC job runs the packet goes after it (an answer at the TNC's next moment in
// converse mode, see AnswerDuringTncJob), and the gap the TNC needs after the last frame is waited
// out by a job step.
void TransmitPacket(int mode, std::string_view text);
// Before a status transmission: MYCALL, disconnect, the TNC's beacon text with `positionText`
// (the own position, symbol table and symbol code, as columns 19-37 of the own row) marked as off
// the air, and the UNPROTO path.
// RefreshTncIdentity waits in place for the TNC; TncIdentityJob is the same dialogue as a job for
// the main loop to run (see tnc_job.h).
void RefreshTncIdentity(std::string_view positionText);
TncJob TncIdentityJob(std::string_view positionText);
// The exit dialogue: the TNC's own beacon period (asked when `key` is "Q"), then the restore file.
// False when the period question was cancelled with Esc: the TNC is back in converse mode and the
// station runs on.
bool RestoreTnc(std::string_view key);
// The hybrid single-port switch step of the main loop.
void HspStep();

// The init file name of a TNC type: "INIT" + "TAPR", "AEA" (-1), "KAN" (3), "THD7" (4), "PACC" (8)
// or "PICO" (9) + ".TNC", in the SYSTEM folder.
std::string InitFileName(int tncType);
// The destination address the station sends to, as the settings choose it.
std::string DestinationAddress();
// The 6-character Maidenhead locator of a position (degrees, north and west positive).
std::string MaidenheadLocator(double lat, double lonWest);

}  // namespace kelm
