// The two serial ports: the TNC port and the aux port (GPS, weather station, DF unit). Opens them
// by name (COM1:-COM4: through a setting, a device path, "tcp:HOST:PORT", NONE), gives the station
// byte access, line reads and the modem lines, paces TNC output, and keeps a port whose device went
// away reported once and tried again every few seconds. Called by: start-up, the main loop, the TNC
// command layer, terminal mode, the aux-device readers.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/channel.h"

namespace kelm {

// Seconds between attempts to open a lost device again (a device back is seen within this).
constexpr double ReopenSeconds = 2;
// A wait with less than this left is over (clock readings of the epoch are not finer).
constexpr double WaitResolution = 1e-6;

// Opens the TNC and aux ports named in the settings and initialises the TNC (start-up). A port
// already open on the same name and speed stays open. With `drawPortState` the operating status
// line shows the TNC port's state before the TNC is talked to. The aux port is not opened when it
// would share a device with the TNC (PortsConflict): true is returned then.
bool OpenPorts(bool drawPortState = true);
// Puts `channel` in place as the TNC port / the aux port, standing in for the device the settings
// name (tests, tools); OpenPorts keeps it. nullptr takes it away again.
void UseTncChannel(std::unique_ptr<platform::Channel> channel);
void UseAuxChannel(std::unique_ptr<platform::Channel> channel);
// Closes both ports (program end).
void ClosePorts();
// The TNC port's channel, nullptr when it is not open (diagnostics, terminal mode).
platform::Channel* TncChannel();
// True when a packet written to the TNC goes on the air: a TNC port on, its device there, and the
// station's transmit switch on.
bool TncCanTransmit();

// Bytes received on the TNC port and not yet read, the line reader's pending bytes and the heard
// lines it has set aside included (0 when the port is not open or its device is gone).
int TncBytesWaiting();
// Every byte waiting on the TNC port, removed.
std::string TncReadAll();
// Up to `max` bytes from the TNC port's device, past the line reader's pending bytes (its gulps).
std::string TncReadGulp(int max);
// Every byte the TNC port's device has received, past the line reader's pending bytes, without
// waiting for a running TNC job: the line reader's own read, which sorts the heard lines from the
// replies a job waits for.
std::string TncTakeReceived();
// Writes to the TNC port (through the error handler); nothing when the port is not open.
void TncWrite(std::string_view bytes);

// True when the aux port is open and its device is there (a lost one is reported and tried again
// as for every read).
bool AuxPortUp();
// True when the TNC port is open and its device is there.
bool TncPortUp();
// Bytes waiting on the aux port (0 when it is not open).
int AuxBytesWaiting();
// Every byte waiting on the aux port, removed.
std::string AuxReadAll();
// The next line from the aux port without its CR, waiting up to `timeoutSeconds` for the CR. The LF
// after a CR stays and starts the next line. On timeout "" is returned and the partial line stays.
std::string AuxReadLine(double timeoutSeconds);
// Writes to the aux port (through the error handler).
void AuxWrite(std::string_view bytes);

// True when the TNC port's DSR line is low (false without a port or modem lines).
bool DsrLow();
// Sets the TNC port's DTR / RTS line, leaving the other.
void SetDtr(bool on);
void SetRts(bool on);

// The wait after a write to the TNC: TncPace(0.05) first sends the CR that ends a command. Short
// waits (below 0.1 s) grow with slower speeds (x2, x4 at 2400, x8 at 1200 and below), every wait
// doubles for PacComm and Dual-Pico TNCs. The ports keep buffering meanwhile.
void TncPace(double seconds);
// The length of a pacing wait of nominally `seconds` for the TNC's speed and type.
double TncPaceSeconds(double seconds);
// The same pacing after the last write of a transmission, without waiting for it: TncGap(0.05)
// sends the CR, and the gap the TNC needs is waited out by the next write to the TNC, the next
// pace or a sequence's read of a reply, so the station goes on meanwhile. The bytes reach the TNC
// in the same order and with the same gaps as after TncPace.
void TncGap(double seconds);
// Waits out the gap a TncGap left, if any (TncWrite, TncPace and a sequence's reply reads call it).
void WaitForTncGap();

// The state of each port in use, for the operating status line: "TNC OK", "TNC down",
// "TNC OK AUX down"; "" when no port is in use. A port is down from a failed open or a lost device
// until it is open again (it is tried every ReopenSeconds meanwhile). The feed's state follows
// (FeedStatusText), and "GATE" after it while the station gates between the radio and the feed.
std::string PortStateText();
// Tries the ports whose device is gone again when that is due (reads and writes never do: a lost
// device is opened again only here, in the main loop); a TNC that is back gets its start-up
// initialisation again (SetUpReturnedTnc). Returns the seconds until the next try (a day when none
// is down), so a waiting loop wakes for it.
double CheckPorts();
// The notice of a port that failed to open or lost its device, with the system's reason
// ("TNC port /dev/ttyUSB0: No such file or directory - tried again every 2 s"), taken once; "" none.
std::string TakePortNotice();
// True while what a notice TakePortNotice gave still holds: the port it names is down, or its TNC
// has not answered. Once the port works, the notice is over and the loop takes it off the screen.
bool PortNoticeHolds(std::string_view notice);
// After the TNC's start-up commands: when the TNC port's device (opened by name) is there but has
// sent nothing back, not even an echo or a prompt, says "TNC not responding" on the status field
// and keeps a notice for the question line. A port a test put in place is scripted and not judged.
void CheckTncAnswered();

// Puts the port table back as it was found. Ports are reached by device name here, so there is
// no table to change and nothing to put back.
void RestorePortTable();

}  // namespace kelm
