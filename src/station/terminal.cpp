// Terminal mode on the TNC port and on the aux port (see terminal.h). Received bytes are shown
// through the teletype printer, so nothing a device sends can move the cursor outside the terminal
// area or reach the real terminal as an escape sequence; typed keys go to the device as they are.
// Both terminals wait through the platform's Idle(), so a terminal left open uses no CPU.
#include "station/terminal.h"

#include <string>

#include "core/state.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/screen.h"
#include "serial/hsp_switch.h"
#include "serial/ports.h"
#include "serial/serial_state.h"
#include "serial/tnc_control.h"
#include "text/text.h"
#include "ui/morse.h"
#include "ui/prompts.h"
#include "ui/while_asked.h"
#include "ui/teletype.h"

namespace kelm {

namespace {

constexpr char CtrlC = 3, Esc = 27, Backspace = 8;
constexpr int AltX = 45;  // PC scan code

// Every row above the prompt line.
TeletypeArea TerminalArea() {
  return {1, G.scr.ScreenRows - 1};
}

// Puts the hybrid switch on the GPS side (`gps`) or the TNC side, where there is a switch and it
// is not there already: with no switch configured the TNC port's modem lines are left alone, and
// no byte waiting on the port is thrown away.
void SetHybridSide(bool gps) {
  if (G.set.HspMode == 0 || HspSwitchOnGps() == gps) return;
  HspSwitch(gps);
}

constexpr size_t HeardKeepLimit = 64 * 1024;  // bytes of terminal input kept for the decoder

// Shows what waits on the TNC port and keeps a copy in `heard`. A chunk that is a lone "\" (a
// TNC's echo of a deleted character) is shown only right after a Backspace.
void ShowTncInput(bool echoBackslash, std::string& heard) {
  while (TncBytesWaiting() > 0) {
    const std::string chunk = TncReadAll();
    if (chunk.empty()) break;
    heard += chunk;
    if (heard.size() > HeardKeepLimit) heard.erase(0, heard.size() - HeardKeepLimit);
    if (chunk == "\\" && !echoBackslash) continue;
    TeletypePrint(chunk, TerminalArea());
  }
}

// A monitor line «FROM>TO,PATH:payload»; connection reports ("*** ...") are not.
bool LooksLikeMonitorLine(std::string_view line) {
  const int gt = text::InStr(line, ">"), colon = text::InStr(line, ":");
  return gt > 1 && colon > gt && !text::StartsWith(line, "*** ");
}

// Hands the monitor lines the terminal showed back to the receive path, ahead of anything read
// later: packets heard while the operator talked to the TNC in converse mode are decoded after
// the terminal closes instead of being lost to the station. The TNC's answers, typed echoes and
// connection reports stay on the terminal screen only.
void ReturnHeardLines(std::string_view heard) {
  std::string back;
  size_t start = 0;
  for (size_t i = 0; i < heard.size(); ++i) {
    if (heard[i] != '\r' && heard[i] != '\n') continue;
    const std::string_view line = heard.substr(start, i - start);
    if (LooksLikeMonitorLine(line)) back.append(line).push_back('\r');
    start = i + 1;
  }
  const std::string_view partial = heard.substr(start);
  if (text::InStr(partial, ">") > 1 && !text::StartsWith(partial, "*** ")) back.append(partial);
  G.ser.TncRxBuffer.insert(0, back);
}

// A text from a device or from the air as the screen may show it.
std::string Printable(std::string_view s) {
  std::string scratch;
  return std::string(ViewableLine(s, scratch));
}

}  // namespace

void TerminalSetup(std::string_view message) {
  TncWrite(std::string(1, CtrlC));
  TncPace(0.1);
  ClearScreen();
  platform::Screen().PrintAt(1, 1, Printable(message));
  platform::Screen().Locate(3, 1);
  SendCommand("FLOW on");
  SendCommand("BK off");
  SendCommand("Echo ON");
  if (text::StartsWith(message, "*** CONN")) {  // an incoming connection: talk to the station
    WaitSeconds(0.2);
    SendCommand("K");
  }
  ShowPromptLine(SuspendedPrompt);
  platform::Screen().Locate(3, 1);  // the device's text begins below the message
}

void TncTerminal(std::string_view target, std::string_view message) {
  // A station connecting while the operator is asked something: the terminal opens once the
  // question is closed (it would take the keys of the one open). The station of old read no
  // connection report while a question was open, so met the same order.
  if (OperatorAsked() || InLoopDuties()) {
    WhenNotAsked("terminal", [t = std::string(target), m = std::string(message)] { TncTerminal(t, m); });
    return;
  }
  G.diag.LastOperation = "TNCcomms";  // a receive-buffer overflow now is not reported
  if (!G.set.TncPortOn || TncChannel() == nullptr) return;
  bool gpsSide = target == "G";
  SetHybridSide(gpsSide);

  const std::string_view head = text::LeftView(message, 8);
  // After a setup the message stays readable: the device's text begins below it (row 3).
  if (head == "*** CONN") {
    PlayMorse("QRV");
    TerminalSetup(message);
  } else if (head == "Entering") {
    TerminalSetup(message);
  } else {
    ClearScreen();
    ShowPromptLine(SuspendedPrompt);
    platform::Screen().Locate(1, 1);
  }
  TeletypeReset();
  TncPace(0.01);
  // What the TNC answered to the setup commands, and anything the connected station already
  // sent, is shown rather than thrown away.
  std::string heard;
  ShowTncInput(false, heard);

  const double idleLimit = 120 + 120 * double(G.ser.BandFactor);
  double lastKeyTime = platform::EpochNow();
  bool skipRestore = false, echoBackslash = false;
  G.keys.KeyText.clear();
  for (;;) {
    ShowTncInput(echoBackslash, heard);
    // The operator types here: the caret stands where the TNC's text goes on.
    platform::Screen().ShowCaret(platform::Screen().CursorRow(), platform::Screen().CursorCol());
    const std::string key = InKey();
    const double now = platform::EpochNow();
    if (key.empty()) {
      const double idle = now - lastKeyTime;
      if (idle > idleLimit) break;  // nobody at the keyboard: end as with Esc
      platform::Idle(idleLimit - idle + 0.01);
      continue;
    }
    lastKeyTime = now;
    if (key.size() == 1 && key[0] == Esc) break;
    const int scanCode = platform::ScanOf(key);
    if (scanCode == AltX) {
      skipRestore = true;
      break;
    }
    TncWrite(key);  // Enter is a CR; an extended key goes as its two bytes
    if (scanCode == platform::scan::F8) {
      gpsSide = !gpsSide;
      SetHybridSide(gpsSide);
    }
    echoBackslash = key.size() == 1 && key[0] == Backspace;
    if (echoBackslash) TeletypeRubOut();
  }

  if (!skipRestore) {
    TncWrite(std::string(1, CtrlC));
    TncPace(0.1);
    SendCommand("Echo OFF");
    SendCommand("FLOW off");
    SendCommand("MCON off");
    SendCommand("D");
    SendCommand("CONV");
  }
  platform::Screen().HideCaret();
  if (target == "G") SetHybridSide(false);
  ReturnHeardLines(heard);
  ShowPromptLine("");
  // Left without the closing commands: the TNC may still hold a connection and echo.
  if (skipRestore) ShowMessage(StillConnected);
}

void AuxTerminal() {
  const bool device = G.set.GpsOn || G.set.WxStationKind != 0 || G.set.DfUnitKind != 0;
  if (!device) {
    ShowMessage(NoAuxDevice);
    return;
  }
  const int r = G.scr.ScreenRows;
  ClearScreen();
  platform::Screen().PrintAt(r, 41, AuxTerminalHint);
  platform::Screen().Locate(1, 1);
  TeletypeReset();
  int column = 0;
  bool atLineStart = true, done = false;
  while (!done) {
    // Typed keys first; while a line is being typed the device's text waits until Enter.
    for (;;) {
      platform::Screen().ShowCaret(r, column + 1);  // the line being typed, on the bottom row
      const std::string key = InKey();
      if (key.size() == 1 && key[0] == Esc) {
        done = true;
        break;
      }
      if (key.empty()) {
        if (atLineStart) break;
        platform::Idle(1.0);
        continue;
      }
      atLineStart = false;
      ++column;
      if (column == 1) ShowPromptLine("");
      const int row = platform::Screen().CursorRow(), col = platform::Screen().CursorCol();
      if ((key.size() == 1 && static_cast<unsigned char>(key[0]) >= 32) || (key.size() > 1 && key[0] != '\0'))
        platform::Screen().PrintAt(r, column, key);  // (a character beyond ASCII is one key of several bytes)
      platform::Screen().Locate(row, col);
      AuxWrite(key);
      if (key == "\r") {
        AuxWrite("\n");
        atLineStart = true;
        column = 0;
        platform::Screen().Locate(r - 1, 1);
        break;
      }
    }
    if (done) break;
    if (AuxBytesWaiting() > 0) {
      TeletypePrint(AuxReadAll(), {1, r - 1});
    } else {
      platform::Idle(1.0);
    }
  }
  platform::Screen().HideCaret();
  ClearScreen();
  platform::Screen().PrintLine("Enter next KELM command...");
}

}  // namespace kelm
