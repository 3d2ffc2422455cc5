// The TNC command layer (see tnc_control.h): command mode, initialisation, identity refresh,
// transmission of one packet, and the exit dialogue with the restore file.
#include "serial/tnc_control.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/errors.h"
#include "core/state.h"
#include "core/time_stamps.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/screen.h"
#include "serial/feed.h"
#include "serial/handoffs.h"
#include "serial/ports.h"
#include "serial/serial_state.h"
#include "serial/tnc_job.h"
#include "serial/tnc_lines.h"
#include "text/text.h"

namespace kelm {

using text::RTrim;

namespace {

// Drives the TNC with text commands: it sets the device up from a command file and the station's
// settings, sends packets, and puts the device back at exit. Commands need command mode, which
// Ctrl-C enters, while packets need converse mode, so InitTnc and RefreshTncIdentity both finish
// with "conv". InitTnc has to run before RefreshTncIdentity, because it builds G.ser.DestCommand,
// which the refresh sends again with the current path. The refresh records that path in
// G.ser.PathSetInTnc, and a later InitTnc reuses it.
constexpr char CtrlC = '\x03';

// The own call: the first 9 characters of the own station line, trailing blanks removed.
std::string OwnCall() { return RTrim(OwnStationLine().Mid(1, 9)); }

// Reads the command lines of a TNC command file: every line that is not a comment ("*") or
// empty. False when the file is missing (already reported).
bool ReadCommandFile(const std::string& dosName, std::vector<std::string>& commands) {
  std::vector<std::string> lines;
  G.diag.FileName = dosName;
  const int err = platform::ReadLines(dosName, lines);
  if (err != 0) {
    OnError(err);
    return false;
  }
  for (const std::string& line : lines)
    if (!line.empty() && line[0] != '*') commands.push_back(line);
  return true;
}

// Sends every command line of a TNC command file, each paced. Returns false when the file is
// missing (already reported).
bool SendCommandFile(const std::string& dosName) {
  std::vector<std::string> commands;
  if (!ReadCommandFile(dosName, commands)) return false;
  for (const std::string& line : commands) {
    TncWrite(TncSafe(line));
    TncPace(0.05);
  }
  return true;
}

}  // namespace

std::string TncSafe(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 32 && c != 127) out += c;
  return out;
}

std::string InitFileName(int tncType) {
  // A type without a case below, 0 or 5 for example, keeps this default and gives INITTAPR.TNC.
  std::string type = "TAPR";
  if (tncType == -1) type = "AEA";
  if (tncType == 3) type = "KAN";
  if (tncType == 4) type = "THD7";
  if (tncType == 8) type = "PACC";
  if (tncType == 9) type = "PICO";
  return "INIT" + type + ".TNC";
}

std::string MaidenheadLocator(double lat, double lonWest) {
  // The upper limits stop just short of 360 and 180, so the first two letters end at R; exactly
  // 360 / 20 = 18 would give S. Example: 41.714 north, 72.727 west becomes lon 107.273 and la
  // 131.714, and the result is FN31pr.
  double lon = std::clamp(-lonWest + 180.0, 0.0, 359.99999);
  double la = std::clamp(lat + 90.0, 0.0, 179.99999);
  std::string loc(6, ' ');
  loc[0] = char('A' + int(lon / 20));
  loc[1] = char('A' + int(la / 10));
  lon = std::fmod(lon, 20);
  la = std::fmod(la, 10);
  loc[2] = char('0' + int(lon / 2));
  loc[3] = char('0' + int(la));
  // A square is 2 degrees wide and 1 degree high, and both sides are cut into 24 parts, hence the
  // factor 12 here and 24 for the latitude.
  loc[4] = char('a' + int(std::fmod(lon, 2) * 12));
  loc[5] = char('a' + int((la - std::floor(la)) * 24));
  return loc;
}

std::string DestinationAddress() {
  // Later settings win: the locator replaces AltNetTo, which replaces the special-mode address,
  // and game mode overrides them all.
  std::string dest = "KELMT3";
  if (G.set.SpecialMode) dest = "SPCL";
  if (!G.set.AltNetTo.empty()) dest = G.set.AltNetTo;
  if (G.set.MscatterOn || G.set.SpaceOn || G.set.GridFormatOn) {
    dest = MaidenheadLocator(OwnLat(), OwnLon());
    platform::Screen().PrintAt(4, 2, "GS " + dest);
  }
  if (G.set.GameOn) dest = "GAME";
  return dest;
}

void EnterCommandMode() {
  TncWrite(std::string(1, CtrlC));
  TncPace(0.1);
}

void SendCommand(std::string_view text) {
  TncWrite(text);
  TncPace(0.05);
}

TncJob TncInitJob(int mode) {
  TncJob job;
  if (G.set.LanMode == -1 || !G.set.TncPortOn) return job;
  // The init file is asked for before the TNC is touched, so that Esc at the question leaves the
  // TNC as it is (in converse mode).
  std::string name = InitFileName(G.set.TncType);
  if (mode > 99) {
    std::string answer;
    float unused = 0;
    if (!AskLine(answer, unused, "Enter INIT file if not " + name)) return job;
    if (!answer.empty()) name = answer;
  }
  G.diag.LastOperation = "InitTnc";
  ShowStatus("* Initializing TNC *");
  G.ser.DestCommand = "UN " + TncSafe(DestinationAddress());
  const auto command = [&job](const std::string& text) { job.Write(text).Pace(0.05); };
  job.Write(std::string(3, CtrlC)).Pace(1.1);

  if (mode != 0) {
    std::vector<std::string> commands;
    ReadCommandFile("SYSTEM\\" + name, commands);
    for (const std::string& line : commands) {
      command(TncSafe(line));
      job.Then([line] { ShowPromptLine(line); });
    }
  }

  // The path the TNC is to have once a dialogue still running is done.
  const std::string path = TncJobRunning() ? G.ser.PathAfterTncJob : G.ser.PathSetInTnc;
  command(G.ser.DestCommand + path);
  command("MYCALL " + OwnCall());
  const bool aea = G.set.TncType == -1;
  if (G.set.HfMode) {
    if (G.set.DualBandTnc == 1) {
      command("~a");
    } else if (G.set.DualBandTnc == 2) {
      command("|0");
    } else if (aea) {
      command("HBAUD 300");
      command("VHF off");
    }
    command("MAX 1");
    command("AX25 off");
  } else {
    if (G.set.DualBandTnc != 0) command("|A");
    if (G.set.DualBandTnc != 2 && aea) {
      command("HBAUD 1200");
      command("VHF on");
    }
  }
  if (G.set.MscatterOn) command("FULL ON");
  std::string alias = G.set.HfMode ? G.set.HfAlias : G.set.VhfAlias;
  if (G.set.DualBandTnc != 0) alias = G.set.HfAlias + "/" + G.set.VhfAlias;
  command("MYA " + TncSafe(alias));
  command("conv");

  job.Then([] {
    ShowStatus(" ");
    CheckTncAnswered();  // a TNC that echoed nothing at all is off, unplugged or at another speed
    G.ser.LastTransmitTime = G.ser.LastPathFrameTime = Now() - 3.5f;
    ShowMenuLine(false);
  });
  return job;
}

void InitTnc(int mode) {
  StartTncJob(TncInitJob(mode));
  FinishTncJob();
}

TncJob TncSetUpJob() {
  TncJob job = TncInitJob(1);
  // What the TNC said to its set-up is dropped (the monitor lines among it are decoded).
  job.Pace(0.02).Then([] { DropTncReplies(); });
  return job;
}

void SetUpReturnedTnc() {
  if (!G.set.TncPortOn) return;
  StartTncJobFirst(TncSetUpJob());
}

TncJob TncIdentityJob(std::string_view positionText) {
  // Everything the commands carry is taken now, when the job is made.
  const std::string path = G.set.UnprotoPath;
  TncJob job;
  job.Write(std::string(1, CtrlC)).Pace(0.1);
  const auto check = [](const std::string& reply, TncJob&) {
    if (text::Right(reply, 4) != "cmd:") ShowStatus("TNC not responding ");
  };
  job.Reply(1, [check](const std::string& reply, TncJob& next) {
    if (!reply.empty()) return check(reply, next);
    next.Pace(0.05).Reply(1, check);  // an empty line: a CR asks for the prompt again
  });
  job.Write("MYCALL " + OwnCall()).Pace(0.05).Reply(1);
  job.Write("D").Pace(0.05).Reply(1);
  job.Write("BT !" + TncSafe(RTrim(positionText)) + "KELM QRT @" + TncSafe(OwnTimeStamp()) + "\r")
      .Pace(0.1)
      .Reply(1);
  job.Write(G.ser.DestCommand + TncSafe(path) + "\r").Pace(0.1);
  job.Then([path] { G.ser.PathSetInTnc = path; });
  job.Write("conv").Pace(0.05);
  job.SetsPath(path);
  return job;
}

void RefreshTncIdentity(std::string_view positionText) {
  StartTncJob(TncIdentityJob(positionText));
  FinishTncJob();
}

namespace {

// The radio side of a transmission: the packet to the TNC (and to the second port), with its gap.
void SendToTnc(int mode, std::string_view packetText) {
  if (!G.scr.ScreenDozing) {
    ShowStatus("Sending to TNC ");
    if (mode == 2) PathWarnings(G.set.UnprotoPath);
  }
  const std::string t = TncSafe(RTrim(packetText));
  if (G.set.LanMode == -1) TncWrite(OwnCall() + ">AIR:");
  TncWrite(t);
  // The TNC's gap after the CR is waited out by whatever is written to it next, not here: the
  // keyboard, the screen and the receive path go on while the TNC transmits.
  TncGap(0.05);
  if (mode > 1 && G.set.TwoPortMode) {
    const std::string portCode = G.set.DualBandTnc == 2 ? "|0" : "~a";
    TncWrite(G.set.HfMode ? "|A" : portCode);
    TncWrite(t);
    TncGap(0.05);
    TncWrite(G.set.HfMode ? portCode : "|A");
  }
  if (TncPortUp()) G.ser.FrameAwaitingDigipeat = true;  // it went on the air
  // The time the TNC is done with the packet, as when the gap was waited here.
  const double gapLeft = G.ser.TncQuietUntil > 0 ? std::max(0.0, G.ser.TncQuietUntil - platform::EpochNow()) : 0;
  G.ser.LastTransmitTime = Now() + float(gapLeft);
  if (mode != 3) G.ser.LastPathFrameTime = G.ser.LastTransmitTime;
}

}  // namespace

void TransmitPacket(int mode, std::string_view packetText) {
  // The route is decided now: an answer to a packet heard on the feed goes back by the feed, and
  // which packet that was is known only while it is being handled.
  const FeedRoute route = FeedRouteOf(mode, packetText);
  if (route != FeedRoute::RadioOnly) FeedTransmit(packetText);
  if (route == FeedRoute::FeedOnly) return;  // an answer to the network is not for the radio
  const auto send = [mode, text = std::string(packetText)] { SendToTnc(mode, text); };
  if (!G.ser.InJobStep) {
    // An answer to the packet being decoded (an acknowledgement, selecting no path) goes out at
    // the TNC's next moment in converse mode, in a path switch's pause at once: the sender's
    // station waits for it.
    if (mode == 3 && AnswerDuringTncJob(send)) return;
    // Any other packet that comes while a TNC job runs goes to the TNC after it, as the job's last
    // step, so the loop is not held for the dialogue.
    if (DeferBehindTncJob(send)) return;
    // The gap the TNC needs after the last frame is waited for by a job step, not in place: a
    // second packet in a row does not hold the keys and the receive path.
    if (TncChannel() && G.ser.TncQuietUntil - platform::EpochNow() > WaitResolution) {
      TncJob job;
      job.Then(send);
      StartTncJob(std::move(job));
      return;
    }
  }
  SendToTnc(mode, packetText);
}

bool RestoreTnc(std::string_view key) {
  const std::string restoreFile = "SYSTEM\\RESTORE.TNC";
  auto& scr = platform::Screen();
  const bool haveRestoreFile = platform::FileExists(restoreFile);
  TncWrite(std::string(1, CtrlC));
  TncPace(0.1);
  ClearScreen();
  scr.PrintAt(2, 2, "All current data will be saved in BACKUP.BK for re-Load using the FILE-LOAD");
  scr.PrintAt(3, 2, "command the next time KELM starts. To keep a copy of this session as well,");
  scr.PrintAt(4, 2, "use FILE-SAVE before quitting; its default file name patterns are");
  scr.PrintAt(5, 2, "BKddhhmm.BK, BLddhhmm.LOG and TKddhhmm.HST");
  if (!haveRestoreFile) scr.PrintAt(G.scr.ScreenRows - 4, 2, "File " + restoreFile + " not found!...");

  float period = 30;
  scr.PrintAt(G.scr.ScreenRows - 5, 1,
              " KELM will enable your TNC BText, with your position every 30 minutes (180)...");
  if (key == "Q") {
    std::string answer;
    if (!AskLine(answer, period, "To SILENCE your BText, enter 0.  Or enter a new value [30]")) {
      SendCommand("conv");  // Esc: the quit is cancelled, the TNC goes back to converse mode
      return false;
    }
  }
  if (G.set.TncType != 3 && G.set.DualBandTnc != 1) period *= 6;
  SendCommand("B E" + text::NumPrint(period));
  if (!G.set.HfMode && text::InStr(G.set.UnprotoPath, "GATE") > 0) SendCommand("UN KELM VIA RELAY");

  scr.PrintAt(G.scr.ScreenRows - 8, 1, "Wait while using RESTORE.TNC to restore TNC parameters...");
  if (haveRestoreFile) SendCommandFile(restoreFile);
  SendCommand(G.set.TncType == -1 ? "ALFD ON" : "AUTOLF ON");

  scr.PrintAt(G.scr.ScreenRows - 8, 1,
              " KELM  has modified these TNC parameters:  ECHO, MCOM, BK, MSTAMP, FLOW, AUTOLF ");
  scr.PrintAt(G.scr.ScreenRows - 7, 1,
              " HEADERLINE, LFADD, SCRN plus any other ones you add to the SYSTEM\\InitTAPR.TNC ");
  scr.PrintAt(G.scr.ScreenRows - 6, 1,
              " file.   It will restore the ones that YOU set in the  SYSTEM\\RESTORE.TNC file. ");
  scr.PrintAt(G.scr.ScreenRows - 5, 1,
              " For AEA TNC's,  use InitAEA.TNC  and be sure to read the  README\\AEA.txt file. ");
  RestorePortTable();
  return true;
}

}  // namespace kelm
