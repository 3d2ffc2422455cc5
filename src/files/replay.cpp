// Replay of recorded reports on the map: a track history file, the station lines of a backup, or
// the track memory, report by report at an adjustable speed, optionally only one station's (which
// the map then follows). Everything waits on the station's clock, so a replay in the headless
// station runs in virtual time. Entry points (backup_commands.h): ChooseReplayFile and ReplayFile
// (FILE menu, Replay), ReplayMemory (OPERATIONS menu, ReplayTrks).
#include <functional>

#include "core/state.h"
#include "decode/decode_state.h"
#include "decode/positions.h"
#include "decode/station_table.h"
#include "files/backup.h"
#include "files/backup_commands.h"
#include "files/file_state.h"
#include "gps/gps_state.h"
#include "map/redraw.h"
#include "map/symbols.h"
#include "map/view.h"
#include "map/view_state.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/screen.h"
#include "text/text.h"
#include "ui/prompts.h"
#include "ui/while_asked.h"

namespace kelm {

namespace {

using text::Left;
using text::Mid;
using text::UCase;

// Delays the replay commands choose, seconds between reports.
constexpr float FastDelay = 0.02f, MediumDelay = 0.4f, SlowDelay = 2.0f;

int R() { return G.scr.ScreenRows; }

// Gives the next report line: false at the end of the source.
using NextLine = std::function<bool(std::string&)>;

// A report line as it is shown: the older, longer layout (character 30 is ".") in today's, and no
// control character (a file may hold anything) reaching the screen.
std::string ShownLine(const std::string& line) {
  std::string s = text::CharAt(line, 30) == '.' ? Left(line, 10) + Mid(line, 18) : line;
  for (char& c : s)
    if (static_cast<unsigned char>(c) < 32) c = ' ';
  return s;
}

// One replay command; false for "Q" (the replay ends).
bool ReplayCommand(const std::string& key) {
  auto& f = G.files;
  if (key.size() == 2 && key[0] == '\0') {  // PgUp, PgDn, Home: the zoom keys, then a new map
    if (Zoom(key)) RedrawMap();
    return true;
  }
  if (key == "Q") return false;
  if (key == "P") {
    f.ReplayPaused = !f.ReplayPaused;
    if (!f.ReplayPaused) platform::Screen().PrintAt(1, 51, text::Space(29));
  } else if (key == "F") {
    f.ReplayDelay = FastDelay;
  } else if (key == "M") {
    f.ReplayDelay = MediumDelay;
  } else if (key == "S") {
    f.ReplayDelay = SlowDelay;
  } else if (key == "D") {
    f.ReplayDotsOn = !f.ReplayDotsOn;
  } else if (key == "C") {
    G.view.ShowCalls = !G.view.ShowCalls;
  } else if (key == "R") {
    RedrawMap();
  }
  return true;
}

// Shows one report: its line on the prompt line, its symbol (or a dot) at its position.
void ShowReport(const std::string& line, const std::string& filter) {
  const RowPosition p = RowLatLon(line);
  platform::Screen().PrintAt(R(), 1, text::Pad(Left(line, 79), 80));
  if (!filter.empty()) AutoTrack(p.lat, p.lon);
  G.set.DeadReckoningOn = false;  // a replayed report stands where it was heard
  G.view.CursorLat = p.lat;
  G.view.CursorLon = p.lon;
  if (G.files.ReplayDotsOn) {
    int row, col;
    if (CellOf(Xval(p.lon), Yval(p.lat), row, col)) platform::Screen().PrintAt(row, col, ".");
    return;
  }
  G.dec.StationLine[ScratchRow] = line;
  bool plotted = false;
  DrwUnit(true, ScratchRow, "", plotted);
}

// Waits `seconds` on the station's clock, answering the replay commands as they are typed; false
// when one of them ends the replay.
bool WaitAndAnswerKeys(float seconds) {
  const double end = platform::EpochNow() + seconds;
  for (;;) {
    const std::string key = InKey();
    if (!key.empty()) {
      if (!ReplayCommand(key.size() == 1 ? UCase(key) : key)) return false;
      if (G.files.ReplayPaused) return true;
      continue;
    }
    const double left = end - platform::EpochNow();
    if (left <= 0) return true;
    WaitForOperator(left);
  }
}

// The replay itself: asks for the station to follow, then shows each report of `next`; false when
// the question was cancelled with Esc (nothing is replayed).
bool ReplayLoop(const NextLine& next) {
  auto& f = G.files;
  const bool deadReckoning = G.set.DeadReckoningOn;
  std::string filter, typed = "Enter one callsign to AUTOTRACK, or hit ENTER to see all";
  float unused = 0;
  if (!AskLine(filter, unused, typed)) return false;
  filter = text::Trim(filter);
  // The station goes on receiving during the replay; what it would draw waits for its end.
  AskScope page(Asked::Page);
  RedrawMap();
  G.scr.DisplayMode = " MP";
  G.scr.Replaying = true;
  f.ReplayDelay = MediumDelay;
  f.ReplayPaused = false;
  f.ReplayedLines = 0;
  ShowWarning("REPLAY CMDS: PgUp/Dn, HOME, Dots, Calls, Fast, Med, Slow, Pause, Quit");
  for (bool going = true; going;) {
    if (G.diag.LastErrorCode != 0) platform::Screen().PrintAt(R() - 10, 40, "MAP not FOUND!");
    if (f.ReplayPaused) {
      platform::Screen().PrintAt(1, 51, " PAUSE!  Hit (P) to continue ");
      std::string key;
      WaitKey(key);
      going = key.empty() || ReplayCommand(key);
      continue;
    }
    std::string line;
    if (!next(line)) {
      // The end of the reports: the replay's map stays until a key, which ends the replay and is
      // used up by it, as its Q would be. A replay that ended by itself left the operator's Q to
      // the station's keys, where it opened the quit question.
      platform::Screen().PrintAt(1, 51, " END of replay.  Hit any key ");
      std::string key;
      WaitKey(key);
      platform::Screen().PrintAt(1, 51, text::Space(29));
      break;
    }
    line = ShownLine(line);
    if (!text::StartsWith(UCase(line), filter)) continue;
    ShowReport(line, filter);
    ++f.ReplayedLines;
    going = WaitAndAnswerKeys(f.ReplayDelay);
  }
  G.scr.Replaying = false;
  ShowWarning("");
  CursorToCenter();
  G.set.DeadReckoningOn = deadReckoning;
  f.ReplayDotsOn = false;
  f.ReplayPaused = false;
  return true;
}

}  // namespace

bool ChooseReplayFile() {
  auto& f = G.files;
  auto& scr = platform::Screen();
  ClearScreen();
  scr.PrintAt(2, 1, "REPLAY backup  files from the  BAKS  directory by  adding the  extension .BK.");
  scr.PrintAt(3, 1, "Otherwise these .HST files from the HSTS DIRECTORY are assumed:");
  ListDirectory("HSTS\\*.*", 6);
  std::string answer, typed = "Enter Track File, or .BK or .DOS [" + f.LastReplayName + "]";
  float unused = 0;
  if (!AskLine(answer, unused, typed)) return false;
  if (!answer.empty()) f.LastReplayName = text::Trim(typed);  // as typed: a full path keeps its case
  const std::string& name = f.LastReplayName;
  f.ReplayIsBackup = UCase(text::Right(name, 2)) == "BK";
  f.ReplayFileName = f.ReplayIsBackup ? CompleteFileName(name, "BAKS", "BK") : CompleteFileName(name, "HSTS", "HST");
  return true;
}

bool ReplayFile() {
  auto& f = G.files;
  G.diag.LastErrorCode = 0;
  G.diag.FileName = f.ReplayFileName;
  if (G.gps.NmeaLogOpen) {  // the replayed positions would go into the log
    ShowOnQuestionLine("Close NMEA LOG first.");
    return false;
  }
  std::vector<std::string> lines;
  if (f.ReplayFileName.empty() || platform::ReadLines(f.ReplayFileName, lines, IsFullPath(f.ReplayFileName)) != 0) {
    ShowOnQuestionLine("FILE ERROR!");
    return false;
  }
  G.scr.DisplayMode = "none";
  size_t at = 0;
  if (f.ReplayIsBackup)  // a backup's station lines: its "p," records, up to the first other one
    while (at < lines.size() && !text::StartsWith(lines[at], "p,")) ++at;
  const bool backup = f.ReplayIsBackup;
  return ReplayLoop([&](std::string& line) {
    if (at >= lines.size()) return false;
    line = lines[at++];
    if (!backup) return true;
    if (!text::StartsWith(line, "p,")) return false;
    line.erase(0, 2);
    return true;
  });
}

bool ReplayMemory() {
  if (G.dec.TrackCount <= 0) {
    // Nothing to replay: said so, and the key that would have ended the replay is used up here.
    std::string key;
    AskKey(key, "No tracks in memory to replay.  Hit any key");
    return false;
  }
  int index = 0;
  return ReplayLoop([&](std::string& line) {
    if (++index > G.dec.TrackCount || index >= TrackRowCount) return false;
    line = G.dec.TrackMemory[size_t(index)].Str();
    return true;
  });
}

}  // namespace kelm
