// Start-up, the main loop and the housekeeping tick (see mainloop.h), in the station's fixed order.
#include "station/mainloop.h"

#include <cmath>
#include <new>
#include <utility>

#include "core/display_mode.h"
#include "core/errors.h"
#include "core/settings_by_name.h"
#include "core/state.h"
#include "core/time_stamps.h"
#include "decode/decode_state.h"
#include "decode/df.h"
#include "decode/dispatcher.h"
#include "decode/own_station.h"
#include "decode/station_table.h"
#include "files/config.h"
#include "map/view.h"
#include "files/file_state.h"
#include "files/persistence.h"
#include "gps/gps_state.h"
#include "gps/own_gps.h"
#include "gps/streets.h"
#include "map/hooking.h"
#include "map/map_state.h"
#include "map/redraw.h"
#include "map/view_state.h"
#include "pages/list_refresh.h"
#include "pages/lists.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/screen.h"
#include "serial/demo.h"
#include "serial/feed.h"
#include "serial/hsp_switch.h"
#include "serial/ports.h"
#include "serial/serial_state.h"
#include "serial/tnc_control.h"
#include "serial/tnc_job.h"
#include "serial/tnc_lines.h"
#include "station/keyboard.h"
#include "station/loop_state.h"
#include "station/scheduler_pass.h"
#include "text/text.h"
#include "transmit/scheduler.h"
#include "transmit/speed_beacon.h"
#include "transmit/transmit_state.h"
#include "ui/notices.h"
#include "ui/prompts.h"
#include "ui/while_asked.h"
#include "weather/wx_station.h"

namespace kelm {

namespace {

// The loop's timing.
constexpr float HousekeepingPeriod = 4.5f;  // housekeeping runs when this long has passed (plus up to 1 s)
constexpr float DeferredRowDelay = 2.3f;    // a row the decoder postponed is committed this much later
constexpr float WaitMargin = 0.01f;         // the idle wait ends just after the timer it waits for
constexpr float LongestIdle = 5.5f;         // the longest wait of an idle pass, seconds
constexpr int TncLineBytes = 5;             // more bytes waiting than this: the TNC has a line for us

double DutiesWhileAsked();  // below, with the steps of a pass

bool WxConfigured() { return G.set.WxStationKind != 0; }
bool DfConfigured() { return G.set.DfUnitKind != 0; }

// Reads SYSTEM\CHARS.SYS into the character table; a missing or short file is a file error.
void ReadCharTable() {
  G.diag.FileName = "CHARS.SYS";
  std::vector<std::string> lines;
  Guarded([&] { return platform::ReadLines("SYSTEM\\CHARS.SYS", lines); });
  for (int i = 0; i < CharTableLines && i < int(lines.size()); ++i) G.loop.CharTable[size_t(i)] = lines[size_t(i)];
  if (!lines.empty() && int(lines.size()) < CharTableLines) OnError(platform::ErrPastEnd);
}

// The named digipeater path slots as they ship: today's numbered paths (the RELAY, WIDE, TRACE
// and WIDE,WIDE paths of old are not repeated by most digipeaters now). A configuration file
// keeps the slots it holds.
void FillDigiPathSlots() {
  auto& slots = G.set.DigiPathSlots;
  for (int i = 1; i <= 5; ++i) slots[size_t(i)] = "*";
  slots[6] = "NO VIA NONE";
  slots[7] = std::string("MH") + DefaultDigiPath;  // a mobile or home station
  slots[8] = "W1 VIA WIDE1-1";                     // one hop, through whichever digipeater hears it
  slots[9] = "W2 VIA WIDE2-1";                     // one hop, through a wide-area digipeater only
  slots[10] = "RM VIA WIDE1-1,WIDE2-2";            // a mobile far out: up to three hops
  slots[11] = "WW VIA WIDE2-2";                    // a fixed station far from digipeaters
  slots[12] = "*";
}

// The row the decoder postponed, committed 2.3 s later (plain difference: after midnight
// it waits until the clock passes the stored time again).
void DeferredRowStep() {
  if (G.dec.DeferredRowTime == 0 || G.loop.NowSeconds - G.dec.DeferredRowTime <= DeferredRowDelay) return;
  const int row = G.dec.DeferredRow;
  G.dec.CurStation = row;
  G.dec.DeferredRow = -1;
  G.dec.WorkLine = G.dec.DeferredRowText;
  G.dec.DeferredRowTime = 0;
  G.dec.NmeaPartialFix = false;
  CommitStationRow(row, G.dec.WorkLine);
  RefreshListLine(row, " Pos");
}

// The GPS on the aux port: its read goes step by step (gps/own_gps.h), never waiting for a
// sentence. (It waited up to 3 s of old, holding the keys and every port at each refresh.)
void GpsStep() {
  if (G.set.GpsOn && !G.set.AuxOff)
    OwnGpsStep(GpsReadPeriod());
  else if (G.set.HspMode != 0 && !G.set.AuxOff)
    HspStep();
}

// The weather station or DF unit on the aux port.
void WxDfStep() {
  const float elapsed = SecondsSince(G.ser.AuxLastReadTime);
  if (WxConfigured() || DfConfigured()) {
    const int n = AuxBytesWaiting();
    const int threshold = DfConfigured() ? 1 : 14;
    if (n > 160) {
      AuxReadAll();
    } else if (elapsed > G.set.AuxRefreshSecs && !G.set.AuxOff && (n > threshold || G.set.WxStationKind < -3)) {
      G.ser.AuxLastReadTime = Now();
      G.dec.CurStation = 0;
      G.dec.WorkLine = G.dec.StationLine[0];  // the readers edit a copy of the own row
      if (WxConfigured())
        ReadWeatherStation();
      else
        ReadDfUnit(2, elapsed);
      CommitStationRow(0, G.dec.WorkLine);
      if (WxConfigured()) ShowWeatherLine(0);
    }
  } else if (G.set.DfspMode == 55 && DsrLow()) {
    G.dec.CurStation = 0;
    G.dec.WorkLine = G.dec.StationLine[0];
    TncWrite("\r");
    TncPace(4);
    ReadDfUnit(1, elapsed);
    CommitStationRow(0, G.dec.WorkLine);
  }
}

// Housekeeping: the channel load, each received line counted as 2 s of channel time.
void ChannelLoadStep() {
  if (SecondsSince(G.loop.LoadSampleTime) <= 15) return;
  const float elapsed = Now() - G.loop.LoadSampleTime;
  if (elapsed > 0 && elapsed < 600) {
    const float load = std::floor(G.dec.RxLineCount * 200 / elapsed);
    if (load > 30 && !G.scr.ScreenDozing)
      // (to the end of the row: a shorter figure leaves nothing of a longer one standing)
      platform::Screen().PrintAt(G.scr.ScreenRows - 2, 62, text::Pad(" Channel Load" + text::NumPrint(load) + "%", 19));
  }
  G.loop.LoadSampleTime = Now();
  G.dec.RxLineCount = 0;
}

// Housekeeping: the hourly activity shift when the local hour changed.
// The hour the activity counts were last shifted for is kept as 32 + hour in the first character
// of activity element 0; a new local hour shifts every count by one hour.
void HourlyActivityStep() {
  const int label = static_cast<unsigned char>(G.dec.StationActivity[0].c[0]) - 32;
  const int hour = static_cast<int>(text::Val(text::Mid(TimeStampLocal(), 3, 2)));
  if (label != hour) ActivityTick();
}

// The station a first demo run starts with, in place of the new-user questions: a made-up call at
// the home area of the demo traffic, the map centred there.
void DemoStationSetup() {
  Settings& s = G.set;
  s.MyCall = "N0DEMO";
  RefreshTimeStamps();
  OwnStationLine() = text::Pad(s.MyCall, 9) + " @" + OwnTimeStamp() + "3944.00N/10459.00W-KELM demo station";
  OwnStatusLine() = text::Pad(text::Left(OwnStationLine().View(), 10) + TimeStampLocal() + ">" + OwnTimeStamp() +
                                  "KELM demo: simulated TNC",
                              80);
  StoreOwnPosition();
  s.CenterLat = 39.73f;
  s.CenterLon = 104.98f;
  s.ViewRange = 128;
}

// The command line's settings over the configuration; a new call sign also renames the own lines.
void ApplyCommandLineSettings(const StartOptions& options) {
  for (const auto& [name, value] : options.sets) {
    SetSettingByName(name, value);
    const std::string upper = text::UCase(name);
    if (upper == "TNCPORTNAME")  // naming a port turns it on, NONE off
      G.set.TncPortOn = !G.set.TncPortName.empty() && text::UCase(G.set.TncPortName) != "NONE";
    if (upper == "MYCALL") {
      G.set.MyCall = text::UCase(G.set.MyCall);
      OwnStationLine().SetMid(1, text::Pad(G.set.MyCall, 9));
      OwnStatusLine().SetMid(1, text::Pad(G.set.MyCall, 9));
    }
  }
}

// --demo with no TNC port: the simulated TNC on a pseudo-terminal becomes the TNC port.
void StartDemoTncIfWanted(const StartOptions& options) {
  if (!options.demo) return;
  if (G.set.TncPortOn && !G.set.TncPortName.empty() && text::UCase(G.set.TncPortName) != "NONE") return;
  std::string port;
  if (!StartDemoTnc(port)) {
    ShowMessage("Demo TNC not found: running without a TNC");
    return;
  }
  G.ser.DemoTncPort = {port, G.set.TncPortName, G.set.TncPortOn, G.set.TncDeviceKind, G.set.TncType};
  G.set.TncPortName = port;
  G.set.TncPortOn = true;
  G.set.TncDeviceKind = "TNC";
  G.set.TncType = 0;
}

}  // namespace

// --demo serves with the simulated TNC only when the command line names no TNC port of its own
// (a configuration file's port is checked again once it is loaded). Only then is a first run set up
// as the demo station: with a real TNC the operator answers the new-user questions, so a station on
// the air never goes out as the made-up demo call and position.
bool DemoTncWillServe(const StartOptions& options) {
  if (!options.demo) return false;
  for (const auto& [name, value] : options.sets)
    if (text::UCase(name) == "TNCPORTNAME" && !value.empty() && text::UCase(value) != "NONE") return false;
  return true;
}

void LoadDefaults(const std::string& commandLine, std::string& cfgNameOut, bool& reloadBackupOut) {
  for (int i = 0; i < 20; ++i)
    if (platform::Platform().ReadKeyNoWait().empty()) break;
  // The activity texts start blank, and the settings, alarm station, beacon periods and message
  // periods start at their built-in values: the state's initialisers hold them.
  cfgNameOut = ConfigFileNameOf(commandLine, &reloadBackupOut);
  std::string pending;
  ComputeScreenRows(pending);
  SetBuiltInSettings();
  ShowTitleScreen();
  // (No notice that packets wait while a question is open: they do not. The station of old showed
  // one here, under the title.)
  ReadCharTable();
}

std::string ConfigFileNameOf(const std::string& commandLine, bool* reloadBackup) {
  std::string ext = "KEL";
  bool reload = true;
  const int slash = text::InStr(commandLine, "/");
  const std::string after = text::UCase(text::Mid(commandLine, slash + 1, 3));
  if (after == "N")
    reload = false;
  else if (slash > 0)
    ext = after;
  if (reloadBackup) *reloadBackup = reload;
  return "\\CFIG821." + ext;
}

void SetBuiltInSettings() {
  G.set.MapListExt = "KEL";
  G.set.VhfAlias = "RELAY";
  G.set.HfAlias = "ECHO";
  G.set.TncDeviceKind = "TNC";
  FillDigiPathSlots();
}

void StartStation(const std::string& commandLine, const StartOptions& options) {
  G.scr.DisplayMode = "OTHR";
  G.scr.LayoutRows = 25;
  G.set.ScreenLines = 25;
  ApplyScreenSize();  // the terminal's size, whole
  G.loop.MouseAvailable = platform::Platform().MouseAvailable();
  LoadDefaults(commandLine, G.files.ConfigFileName, G.files.BackupReload);

  G.diag.LastErrorCode = 0;
  LoadConfig();
  bool setsApplied = false;
  if (G.diag.LastErrorCode != 0) {
    const bool missing = G.diag.LastErrorCode == platform::ErrFileNotFound;
    G.diag.LastErrorCode = 0;
    if (missing && DemoTncWillServe(options)) {
      DemoStationSetup();
    } else {
      // The command line's settings are the defaults of the new-user questions, and what the
      // questions leave of them goes into the first configuration file with the answers: a port
      // given with --set was used for that run while the file kept the "COM1:" of an Enter.
      ApplyCommandLineSettings(options);
      setsApplied = true;
      std::vector<std::string> given;
      for (const auto& [name, value] : options.sets) given.push_back(name);
      NewUserSetup(given);
    }
  }
  if (!setsApplied) ApplyCommandLineSettings(options);
  platform::Platform().SetColourOn(G.set.ColourOn);
  StartDemoTncIfWanted(options);
  // The printer: a command ("|..."), or a file (a relative name lies in the station directory).
  const std::string& printer = G.set.PrinterTarget;
  platform::SetPrinter(printer.empty() || printer[0] == '|' || printer[0] == '/'
                           ? printer
                           : platform::StationDir() + "/" + printer);
  // The view the configuration holds is the home view End returns to (0, 0: none was saved).
  G.view.HomeLat = G.set.CenterLat;
  G.view.HomeLon = G.set.CenterLon;
  G.view.HomeRange = G.set.ViewRange;
  // No saved view: the own position, or without one the map list's default view. The backup is
  // reloaded all the same (its own view record then moves the map): a station whose view was
  // never saved must not lose its stations.
  G.map.UseListDefaultView = NoViewSaved() && !ViewOwnPosition();
  LoadMapList();
  G.view.ReferenceRange = G.set.ViewRange;
  if (G.files.BackupReload) {
    ReloadBackup("BACKUP.BK");
    G.scr.RedrawPending = true;
  }
  if (WxConfigured()) {
    G.dec.CurStation = 0;
    // The own row shows "No WX data" until the first reading.
    G.dec.StationLine[0].SetMid(38, "No WX data");
  }
  if (G.set.GpsOn || G.set.GpsPortMode != 0) {
    // With a GPS the own position is the GPS's: none until its first fix.
    G.dec.StationLine[0].SetMid(19, "0000.00");
    G.dec.StationLine[0].SetMid(28, "00000.00");
    ShowPositionList();
    G.scr.RedrawPending = true;
  } else if (!OnMessagePage()) {
    RedrawMap();
  }
  G.dec.HookedIndex = -1;
  const bool portsConflict = OpenPorts(!G.dec.OwnPositionUnset);  // also initialises the TNC
  if (G.dec.OwnPositionUnset) {
    auto& scr = platform::Screen();
    scr.Locate(G.scr.ScreenRows - 2, 1);
    scr.PrintLine("** MAP is defaulted to Lat/Long/Rng given on 1st 3 lines of MAPLIST.USA file **");
    scr.PrintLine("** Non-US stations should use text editor to center this map on your country **");
  } else {
    DrawSetupStatus();
  }
  if (portsConflict) ShowWarning("*** COMM PORT CONFLICT.  GPS/LORAN/WX/DF IGNORED!");
  if (G.set.TncPortOn) TncPortOpened();
  // (What the TNC said to its set-up is dropped at the end of the set-up job, which the loop runs;
  // the monitor lines among it are decoded. The station of old waited here for it, then emptied
  // the port.)
  G.loop.LastKeyTime = Now();
  G.tx.FadeChangedTime = Now();  // the fade time just loaded counts as set now
  if (G.set.NetworkMode == "M") G.files.LastNetworkTime = Now();
  NoteConfigAtStart();  // what the operator changes from here on is saved on the way out
  G.diag.FileName = "COMM";
  // From here on the station listens while the operator is asked something. (Not before: the
  // new-user questions come before the ports, the map and the settings are there.)
  SetLoopDuties(DutiesWhileAsked);
}

namespace {
// Tries the ports whose device is gone again, tells a failed open or a lost device on the question
// line with the system's reason (after the question the operator is asked, if one is open) and
// takes the notice away again once the port works, and keeps the ports' states at the end of the
// operating status line's row on every page. Returns the seconds until the next try of a port that
// is down.
double PortsStep() {
  const double nextTry = CheckPorts();
  if (const std::string notice = TakePortNotice(); !notice.empty() && !G.scr.ScreenDozing) {
    G.loop.PortNotice = notice;
    WhenNotAsked("port notice", [notice] { ShowOnQuestionLine(notice); });
  }
  // A notice that no longer holds is taken off the question line (one still waiting for the
  // question to close is never shown).
  if (!G.loop.PortNotice.empty() && !PortNoticeHolds(G.loop.PortNotice)) {
    const std::string over = std::exchange(G.loop.PortNotice, std::string());
    WhenNotAsked("port notice", [over] { ClearNoticeShown(over); });
  }
  // The states were drawn only with the operating status line, which the map's redraw and every
  // list page replace with lines of their own: a link that dropped went unseen there. They end
  // that row on every page now.
  KeepPortStatesShown();
  return nextTry;
}

// The steps of a pass before the keyboard: the tick, the deferred row, the TNC job and the TNC's
// lines, the feed.
void StepsBeforeKeys() {
  if (std::fabs(G.loop.NowSeconds - G.loop.NextHousekeeping) > HousekeepingPeriod) Housekeeping();
  DeferredRowStep();
  // A TNC job's due step comes first: while a job runs, the TNC's replies are its own, and only
  // the monitor lines among them go to the receive path.
  TncJobStep();
  if (G.set.TncPortOn && G.set.TncDeviceKind == "TNC" &&
      (TncBytesWaiting() > TncLineBytes || TncSecondsToNextLine() == 0))
    ReceiveFromTnc();
  FeedStep();
}

// The steps after the keyboard: the printer's notice, the ports, the aux port, the street files.
// Returns the seconds until the next try of a port that is down.
double StepsAfterKeys() {
  if (const std::string fault = platform::TakePrinterFault(); !fault.empty())
    WhenNotAsked("printer notice", [fault] { ShowOnQuestionLine(fault); });
  const double nextPortTry = PortsStep();
  GpsStep();
  WxDfStep();
  if (G.set.StreetOutputOn && SecondsSince(G.ser.AuxLastTime) > G.set.AuxRefreshSecs) {
    WriteStreetFiles();
    G.ser.AuxLastTime = Now();
  }
  return nextPortTry;
}

// Seconds until some step has work (the clock read again: the steps may have waited).
float SecondsToNextStep(double nextPortTry) {
  const float now = Now();
  float wait = G.loop.NextHousekeeping + HousekeepingPeriod - now + WaitMargin;
  if (G.dec.DeferredRowTime != 0) wait = std::fmin(wait, DeferredRowDelay + WaitMargin - (now - G.dec.DeferredRowTime));
  wait = std::fmin(wait, HspSecondsToNextStep());  // the single-port switch is due
  wait = std::fmin(wait, OwnGpsSecondsToNextStep(GpsReadPeriod()) + WaitMargin);  // the GPS read
  wait = std::fmin(wait, float(FeedSecondsToNextStep()));  // a feed retry or silence check is due
  wait = std::fmin(wait, float(nextPortTry) + WaitMargin);  // a port that is down is tried again
  wait = std::fmin(wait, float(TncJobStep()));  // a TNC job's next step is due
  if (G.set.TncPortOn && G.set.TncDeviceKind == "TNC")
    wait = std::fmin(wait, float(TncSecondsToNextLine()));  // heard lines wait
  if (FeedHasWork()) wait = 0;  // feed lines wait to be decoded
  return std::fmax(0.0f, std::fmin(wait, LongestIdle));
}

// What the operator's dialogue is working on, kept across a run of the duties: the receive path
// sets the station it works on and the work row, the handler's notes, for every line.
class DialogueWork {
 public:
  DialogueWork()
      : station_(G.dec.CurStation),
        work_(G.dec.WorkLine),
        file_(G.diag.FileName),
        operation_(G.diag.LastOperation),
        error_(G.diag.LastErrorCode) {}
  ~DialogueWork() {
    G.dec.CurStation = station_;
    G.dec.WorkLine = work_;
    G.diag.FileName = file_;
    G.diag.LastOperation = operation_;
    G.diag.LastErrorCode = error_;
  }
  DialogueWork(const DialogueWork&) = delete;
  DialogueWork& operator=(const DialogueWork&) = delete;

 private:
  int station_;
  StationRow work_;
  std::string file_, operation_;
  int error_;
};

// The loop's duties while the operator is asked something (ui/while_asked.h): every step of a pass
// but the keyboard.
//
// Beyond the station of old, which read no packet while a question was on the screen: the
// station receives, decodes, acknowledges and transmits all the while; what the duties would draw
// over the question is held until it closes, and what would open a page or the terminal waits.
double DutiesWhileAsked() {
  DialogueWork keep;
  G.loop.NowSeconds = Now();
  StepsBeforeKeys();
  const double nextPortTry = StepsAfterKeys();
  return SecondsToNextStep(nextPortTry);
}
}  // namespace

void MainLoopPass() {
  G.diag.LastErrorCode = 0;
  // What the receive path could not open while a question was (the message page, the terminal of
  // an incoming connection, a notice) comes first, now that none is open.
  RunWhatWaited();
  // The clock is read once for the timers the pass starts with; the steps that follow may wait on
  // the operator or the TNC and read it again where they need it.
  G.loop.NowSeconds = Now();
  {
    RunningLoopDuties duties;
    StepsBeforeKeys();
  }
  G.keys.KeyText.clear();
  if (G.loop.MouseAvailable) MouseStep();
  KeyboardStep();
  if (G.files.QuitRequested) return;
  // A new terminal size redraws the page: between the operator's questions, never under one.
  FollowTerminalSize();
  double nextPortTry;
  {
    RunningLoopDuties duties;
    nextPortTry = StepsAfterKeys();
  }
  // The page is drawn: a notice of lost data that it drew over goes back on the question line.
  KeepLostDataNoticeShown();
  // Give up the time slice: wait for input or the next timer, whichever comes first.
  float wait = SecondsToNextStep(nextPortTry);
  // A queued key (a page to show again after F7, a click held back) is acted on at once: waiting
  // for the next timer left the screen half drawn for seconds; so is what waited for a question.
  if (!G.keys.PendingKey.empty() || !G.loop.HeldMouseKey.empty() || SomethingWaitsForTheOperator()) wait = 0;
  platform::Idle(wait);
}

namespace {
// An error the loop caught itself (out of memory, an internal fault): the handler's fatal path.
void FatalFromLoop(int errorNumber) {
  try {
    OnError(errorNumber);
  } catch (const RestartLoop&) {
    G.diag.FileName = "COMM";
  }
}
}  // namespace

void MainLoop() {
  SetLoopDuties(DutiesWhileAsked);  // (also when the start-up ended on the fatal path)
  while (!G.files.QuitRequested) {
    try {
      MainLoopPass();
    } catch (const RestartLoop&) {
      G.diag.FileName = "COMM";
    } catch (const std::bad_alloc&) {
      FatalFromLoop(7);
    } catch (const std::exception&) {
      FatalFromLoop(51);  // an internal fault of the program: reported, then a fresh pass
    }
  }
}

void ProgramStart(const std::string& commandLine, const StartOptions& options) {
  try {
    StartStation(commandLine, options);
  } catch (const RestartLoop&) {
    G.diag.FileName = "COMM";  // the fatal path resumes at the loop
  }
  MainLoop();
}

void Housekeeping() {
  // The source is seeded from the clock before the tick's offset is drawn from it (drawn first, the
  // offset of the first tick came from an unseeded source: stations started together beaconed at
  // the same moment).
  platform::SeedRandom(static_cast<unsigned long long>(platform::EpochNow() * 1000));
  G.loop.NextHousekeeping = Now() + static_cast<float>(platform::Rnd());
  RefreshTimeStamps();
  if (G.tx.NetMinimizeOn && SecondsSince(G.tx.NetMinimizeTime) > 400 + float(G.dec.CurStation)) {
    G.tx.NetMinimizeOn = false;
    G.set.TransmitOn = true;
  }
  if (Now() - G.ser.LastTncLineTime > 9) G.dec.NmeaPartialFix = false;
  // The shared backup is saved or reloaded between the operator's questions, never under one: a
  // reload replaces the stations a dialogue may be working on.
  if ((G.set.NetworkMode == "M" || G.set.NetworkMode == "S") && !OperatorAsked() &&
      SecondsSince(G.files.LastNetworkTime) > G.set.NetworkPeriod) {
    G.files.LastNetworkTime = Now();
    G.diag.FileName = NetworkBackupName();
    if (G.set.NetworkMode == "M") {
      SaveBackup(G.diag.FileName);
    } else {
      G.keys.LastCommandKey = "L";
      ReloadBackup(G.diag.FileName);
      RedrawMap();
    }
  }
  NetControlStep();
  HourlyActivityStep();
  if (G.dec.AlarmStation >= 0) {
    if (G.dec.AlarmStation != G.dec.AlarmShown) {
      G.dec.AlarmShown = G.dec.AlarmStation;
      ShowStationInfo(G.dec.AlarmStation);
    }
    ShowMessage("HOOK or hit OPS-ALARMclear to silence ALARM");
  }
  // (Neither the screen saver nor the long-idle ordering of the lists comes while the operator is
  // asked something: one would blank the question, the other move the rows a dialogue works on.)
  if (G.set.ScreenSaverOn && !OperatorAsked() && SecondsSince(G.loop.LastKeyTime) > 300) {
    platform::Screen().Clear();
    platform::Screen().PrintAt(1, 1, "ScrnSaved...");
    G.scr.ScreenSaved = true;
  }
  if (!G.scr.ScreenDozing && !OperatorAsked() && SecondsSince(G.loop.LastKeyTime) > 9999 &&
      text::Mid(platform::DateText(), 4, 2) != "01") {
    G.loop.LastKeyTime = Now();
    if (G.dec.StationTop > 16) {
      OrderLists();
      G.dec.AlarmStation = -1;
    }
  }
  SchedulerPass();
  RefreshTopLine();
  G.ser.BandFactor = G.set.HfMode ? 2 : 1;
  if (G.tx.DelayedAckCounter != 0) {
    G.tx.DelayedAckCounter += 5;
    if (G.tx.DelayedAckCounter > 30) {
      SelectPath(1);
      TransmitPacket(1, G.tx.DelayedAckText);
      G.tx.DelayedAckCounter = 0;
    }
  }
  if (G.dec.LogWriteRequest) {
    G.dec.LogWriteRequest = false;
    WriteBeaconLog();
  }
  ChannelLoadStep();
  if (SecondsSince(G.tx.FadeChangedTime) > 7200) G.set.FadeMinutes = 120;
  FastStartStep();
  if (G.set.TransmitOn && G.set.MscatterOn) MeteorScatterStep();
}

}  // namespace kelm
