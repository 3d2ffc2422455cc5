// State of the serial layer: the two ports, the TNC line reader and its view ring, and what the
// station knows of the TNC's own settings. Reached as G.ser; reset with the rest of the station.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "platform/channel.h"
#include "serial/feed.h"
#include "serial/tnc_job.h"

namespace kelm {

constexpr int ViewRingSize = 13;  // last TNC lines kept for the view page (slots 0..12)

// One serial port and what the station knows about its device.
struct SerialPort {
  std::unique_ptr<platform::Channel> Channel;  // the open device; null when the port is not open
  std::string OpenedName;    // port name the channel was opened for ("" when installed by a test)
  std::string OpenedBaud;    // speed text it was opened at
  bool Installed = false;    // the channel was put in place by UseTncChannel/UseAuxChannel, never reopened by name
  bool Faulted = false;      // the device went away and the fault was reported; cleared when it is back
  double LastReopenTry = 0;  // when the station last tried to open the lost device again, epoch seconds
  std::string Notice;        // a failed open or a lost device still to be told on the question line
  std::string ToldRefusal;   // why the device found was not used, as last told ("" none)
  bool Unanswered = false;   // the device is there but sent nothing back to the start-up commands, nor since
};

// The TNC port the operator configured, kept while the demo's simulated TNC stands in for it, so
// that a configuration saved during the demo never names the simulator's pseudo-terminal.
struct ConfiguredTncPort {
  std::string standIn;             // the simulator's pseudo-terminal, "" when no demo TNC runs
  std::string portName = "NONE";   // the configured TncPortName
  bool portOn = false;             // TncPortOn
  std::string deviceKind = "TNC";  // TncDeviceKind
  int tncType = 0;                 // TncType
};

struct SerialState {
  SerialPort Tnc;                                 // channel 1: the TNC port
  SerialPort Aux;                                 // channel 2: the aux port (GPS, weather station, DF unit)
  FeedLink Feed;                                  // the network feed beside the TNC
  std::string TncRxBuffer;                        // bytes read from the TNC port not yet returned as a line
  // Whole heard lines (each ending in its CR) taken from TncRxBuffer and waiting for the receive
  // step from TncHeardAt on: the lines of a pass beyond its budget, and the monitor lines a TNC job
  // found among the replies it reads.
  std::string TncHeard;
  size_t TncHeardAt = 0;
  double TncPartialSince = 0;  // since when TncRxBuffer holds a line without its CR (epoch seconds), 0 none
  std::string AuxRxBuffer;                        // bytes read from the aux port not yet returned as a line
  std::array<std::string, ViewRingSize> ViewRing;  // last TNC lines longer than 2 characters, written cyclically
  int ViewRingNext = 0;                           // next ViewRing slot to write, 0..12
  std::string DestCommand = "UN KELMT3";          // the UNPROTO command head: "UN " and the destination address
  std::string PathSetInTnc = DefaultDigiPath;     // digipeater path last sent to the TNC after DestCommand
  std::string PathAfterTncJob;  // the path the TNC has once the running TNC job is done
  float LastTransmitTime = 0;                     // when the last packet was sent, seconds since midnight
  // When the last packet that went out on a path of its choosing was sent (every packet but the
  // answers, which take whichever path the TNC has): the path switch waits 5 s after it.
  float LastPathFrameTime = 0;
  bool FrameAwaitingDigipeat = false;  // a frame went to a TNC that was up, not yet looked at by the digipeat check
  double TncQuietUntil = 0;  // the TNC takes no further bytes before this time (epoch seconds), 0 none
  float LastTncLineTime = 0;    // when the last line arrived from the TNC, seconds since midnight
  std::string RxLine;           // the line being handed on from the TNC (reported by the fatal path)
  float AuxLastTime = 0;        // last aux-device action (GPS fix, street output, port switch)
  float AuxLastReadTime = 0;    // last weather or DF reading from the aux port
  float BandFactor = 1;         // 2 on HF, 1 on VHF (scales the transmit periods and the TNC's timeouts)
  float HspSwitchTime = 0;      // when the single-port switch last went to the GPS side
  bool HspOnGps = false;        // the single-port switch has the TNC port on the GPS side (DTR off)
  bool AnsweringNetworkLine = false;  // the line being decoded came from the feed (its answers go back by it)
  ConfiguredTncPort DemoTncPort;  // the operator's TNC port while the demo TNC replaces it
  TncJob Job;              // the TNC dialogue the main loop runs step by step (empty: none)
  bool InJobStep = false;  // a step of Job runs: its own TNC writes and reads do not finish the job
  bool TncInCommandMode = false;  // Job has taken the TNC into command mode (its lines are replies)
};

}  // namespace kelm
