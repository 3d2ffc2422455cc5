// Backup files, their names, start-up and network reloads and the quit dialogue (see backup.h and
// persistence.h). A backup is written whole to a temporary file and renamed over the old one, so a
// failed or interrupted save leaves the previous backup as it was; a load reads what is sound and
// skips (and counts) every line it cannot use.
#include "files/backup.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/errors.h"
#include "core/state.h"
#include "decode/decode_state.h"
#include "decode/station_table.h"
#include "decode/status_lines.h"
#include "files/file_state.h"
#include "files/config.h"
#include "files/persistence.h"
#include "files/tracks.h"
#include "gps/nmea_log.h"
#include "map/redraw.h"
#include "messaging/message_state.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "serial/tnc_control.h"
#include "text/text.h"
#include "transmit/transmit_state.h"
#include "ui/notices.h"
#include "ui/prompts.h"
#include "ui/while_asked.h"

namespace kelm {

using text::InStr;
using text::Left;
using text::Mid;
using text::NumPrint;
using text::RTrim;
using text::UCase;

namespace {

constexpr int MaxMessageLine = 255;  // longest message line a backup may hold

// A record text as one line of the file: control characters below 32 (a line end above all) become
// blanks, the others (127-159, heard on the air) their visible stand-ins.
std::string LineSafe(std::string_view t) {
  std::string r(t);
  for (char& c : r)
    if (static_cast<unsigned char>(c) < 32) c = ' ';
  return platform::VisibleControls(r);
}

void Record(std::string& out, char tag, std::string_view body) {
  out += tag;
  out += ',';
  out += LineSafe(body);
  out += "\r\n";
}

bool EndsWithBackupBk(std::string_view name) { return UCase(text::Right(name, 9)) == "BACKUP.BK"; }

// The three numbers of a "c" record; false unless all three are numbers of a usable view.
bool ReadView(std::string_view body, float& lat, float& lon, float& range) {
  float v[3];
  size_t pos = 0;
  for (int i = 0; i < 3; ++i) {
    const size_t comma = i < 2 ? body.find(',', pos) : body.size();
    if (comma == std::string_view::npos) return false;
    const std::string item = text::Trim(body.substr(pos, comma - pos));
    char* end = nullptr;
    const double x = item.empty() ? NAN : std::strtod(item.c_str(), &end);
    if (!end || *end != '\0' || !std::isfinite(x)) return false;
    v[i] = static_cast<float>(x);
    pos = comma + 1;
  }
  if (std::fabs(v[0]) > 90 || std::fabs(v[1]) > 180 || !(v[2] > 0) || v[2] > 1e6f) return false;
  lat = v[0], lon = v[1], range = v[2];
  return true;
}

// Splits a file into lines at CR LF, LF or CR. A last line without its line end was cut short by
// whatever wrote the file: it is not returned, and `cutShort` says so.
std::vector<std::string> SplitLines(std::string_view content, bool& cutShort) {
  std::vector<std::string> lines;
  cutShort = false;
  size_t start = 0;
  for (size_t i = 0; i < content.size(); ++i) {
    const char c = content[i];
    if (c != '\r' && c != '\n') continue;
    lines.emplace_back(content.substr(start, i - start));
    if (c == '\r' && i + 1 < content.size() && content[i + 1] == '\n') ++i;
    start = i + 1;
  }
  std::string_view rest = content.substr(start);
  if (!rest.empty() && rest.back() == 0x1A) rest.remove_suffix(1);  // DOS end-of-file mark
  if (!rest.empty()) cutShort = true;
  return lines;
}

}  // namespace

// ---- Names ----------------------------------------------------------------------------------

bool IsFullPath(std::string_view name) { return !name.empty() && name[0] == '/'; }

namespace {

// A name that CompleteFileName leaves where it is: a drive ("X:"), "\" or ".." in front, or a full
// path of this system ("/", rooted like "\" in the station directory).
bool IsRootedName(std::string_view n) {
  return !n.empty() && (Mid(n, 2, 1) == ":" || n[0] == '\\' || n[0] == '/' || Left(n, 2) == "..");
}

}  // namespace

std::string CompleteFileName(std::string_view name, std::string_view directory, std::string_view extension) {
  std::string n(name);
  if (n.empty()) return n;
  if (InStr(3, n, ".") == 0) n += "." + std::string(extension);
  if (!IsRootedName(n)) n = std::string(directory) + "\\" + n;
  return n;
}

std::string NetworkBackupName() {
  std::string n = G.set.NetworkPath + "BACKUP.BK";
  // A path given without a drive or root names a directory of the station directory. The master
  // saves the name as it is while a slave's load completes it in BAKS, so unrooted the two would
  // meet in different files: the name is rooted here for both.
  if (!IsRootedName(n)) n = "\\" + n;
  return n;
}

std::string DayHourMinute() {
  // (Written digit by digit: the track memory asks for it at every tenth point it drops.)
  const platform::CivilTime t = platform::LocalNow();
  std::string s(6, '0');
  size_t at = 0;
  for (const int v : {t.day % 100, t.hour % 100, t.minute % 100}) {
    s[at++] = char('0' + v / 10);
    s[at++] = char('0' + v % 10);
  }
  return s;
}

std::string DailyBackupName() {
  const platform::CivilTime t = platform::LocalNow();
  char buf[32];
  std::snprintf(buf, sizeof buf, "BAKS\\MN%02d%02d%02d", t.year % 100, t.month % 100, t.day % 100);
  return buf;
}

// ---- Writing ----------------------------------------------------------------------------------

std::string BackupFileText() {
  const auto& d = G.dec;
  const auto& m = G.msg;
  std::string out;
  out.reserve(size_t(d.StationTop) * 180 + size_t(d.StatusTop) * 82 + size_t(d.ChronoCount) * 84 + 8192);
  Record(out, 'c',
         NumPrint(G.set.CenterLat) + "," + NumPrint(G.set.CenterLon) + "," + NumPrint(G.set.ViewRange));
  for (int i = 0; i <= d.StatusTop; ++i) Record(out, 'l', d.StatusLines[size_t(i)].Trimmed());
  for (int i = 1; i <= d.StationTop; ++i) Record(out, 'd', d.StationHeader[size_t(i)].Trimmed());
  for (int i = 1; i <= m.OutgoingCount; ++i) Record(out, 's', m.OutgoingLines[size_t(i)]);
  for (int i = 1; i <= m.IncomingCount; ++i) Record(out, 't', m.IncomingLines[size_t(i)]);
  for (int i = 1; i <= d.StationTop; ++i) Record(out, 'p', d.StationLine[size_t(i)].Trimmed());
  for (int i = 1; i <= d.ChronoCount; ++i) Record(out, 'a', d.ChronoList[size_t(i)].View());
  // The ring from its oldest slot (the one after the newest) round to the newest.
  for (int k = 1; k <= MaxMessages; ++k) {
    const int slot = (m.TrafficNewest + k - 1 + MaxMessages) % MaxMessages + 1;
    Record(out, 'r', m.TrafficLines[size_t(slot)].View());
  }
  for (int i = 0; i <= d.StationTop; ++i) {
    std::string n(d.StationLine[size_t(i)].Mid(1, 9));
    n += d.StationActivity[size_t(i)].View();
    Record(out, 'n', RTrim(n));
  }
  // The bulletin page, in its order: bulletins stay until erased, so a restart keeps them too.
  for (int i = 1; i <= m.BulletinCount; ++i) Record(out, 'b', RTrim(m.BulletinLines[size_t(i)]));
  return out;
}

void SaveBackup(const std::string& fileNameIn) {
  const std::string fileName = fileNameIn;  // callers pass G.diag.FileName itself
  G.diag.FileName = fileName;
  G.diag.LastOperation = "SaveBackup";
  if (UCase(fileName) == "BAKS\\NONE.BK") {  // the operator chose no save
    G.files.NamedSave = false;
    CloseNmeaLog();  // the NMEA log ends with the session all the same
    return;
  }
  ShowOnQuestionLine(" SAVING " + fileName);
  const std::string content = BackupFileText();
  if (!Guarded([&] { return platform::WriteFileAtomic(fileName, content, IsFullPath(fileName)); })) {
    // The old file is untouched (the new one was never renamed over it).
    ShowOnQuestionLine("Backup NOT saved (" + FailureText(G.diag.LastErrorCode) + "): " + fileName +
                       " is as it was");
    G.files.LastSaveFailed = true;
    // The named save is over all the same: left set, it would make the next ordinary save (the
    // network master's, the daily one) write track and log files with logging off.
    G.files.NamedSave = false;
    return;
  }
  G.files.LastSaveFailed = false;
  SaveTracks();
  WriteBeaconLog();
  G.files.NamedSave = false;
  CloseNmeaLog();
}

// ---- Reading ----------------------------------------------------------------------------------

int LoadBackupLines(const std::vector<std::string>& lines, bool appendMode) {
  auto& d = G.dec;
  auto& m = G.msg;
  if (d.StationTop == 0 || d.StatusTop == 0) appendMode = false;  // nothing to add to
  if (!appendMode) {
    ClearStations();  // also the status lists, messages and the traffic ring
    m.BulletinCount = 0;
  }
  // Rows past the table's end hold nothing of the file's stations yet.
  for (int i = d.StationTop + 1; i <= MaxStationTop; ++i) {
    d.StationHeader[size_t(i)] = "";
    d.StationActivity[size_t(i)] = "";
    d.StationSendTime[size_t(i)] = 0;
    d.StationSendStep[size_t(i)] = 0;
  }
  int headerTop = d.StationTop;  // headers are read before the station lines they belong to
  int activityNext = 0;          // the next station an "n" record belongs to
  int ringCount = 0;
  bool firstStatus = true, ownBackup = false;
  int skipped = 0;

  for (const std::string& raw : lines) {
    const int comma = InStr(raw, ",");
    if (comma != 2) {  // no one-letter tag
      if (!raw.empty()) ++skipped;
      continue;
    }
    const char tag = raw[0];
    const std::string body = LineSafe(std::string_view(raw).substr(2));
    switch (tag) {
      case 'c': {
        float lat, lon, range;
        if (ReadView(body, lat, lon, range)) {
          G.set.CenterLat = lat, G.set.CenterLon = lon, G.set.ViewRange = range;
        } else {
          ++skipped;
        }
        break;
      }
      case 'l':
        if (body.size() > 80 || d.StatusTop >= MaxStatusEntry) {
          ++skipped;
          break;
        }
        d.StatusLines[size_t(++d.StatusTop)] = body;
        if (firstStatus && Left(body, 9) == d.StatusLines[0].Mid(1, 9)) {
          d.StatusLines[size_t(d.StatusTop--)] = "";  // the station's own: it keeps its current one
          ownBackup = true;
        }
        firstStatus = false;
        break;
      case 'd':
        if (body.size() > 50 || headerTop >= MaxStationTop) {
          ++skipped;
          break;
        }
        d.StationHeader[size_t(++headerTop)] = body;
        break;
      case 'p': {
        std::string line = body;
        if (text::CharAt(line, 30) == '.') line = Left(line, 10) + Mid(line, 18);  // the older, longer layout
        if (line.size() > 80 || d.StationTop >= MaxStationTop) {
          ++skipped;
          break;
        }
        StationRow& row = d.StationLine[size_t(++d.StationTop)];
        row = line;
        if (row.At(ColKind) == '+') row.Set(ColKind, '*');  // another station's objects now
        break;
      }
      case 'a':
        // As many as the list holds: a file of a full list (178 lines) comes back whole instead of
        // losing all but its 48 oldest lines.
        if (body.size() > 80 || d.ChronoCount >= MaxChrono) {
          ++skipped;
          break;
        }
        d.ChronoList[size_t(++d.ChronoCount)] = body;
        break;
      case 'r':
        if (appendMode) break;
        if (body.size() > 80 || ringCount >= MaxMessages) {
          ++skipped;
          break;
        }
        m.TrafficLines[size_t(++ringCount)] = body;
        break;
      case 's':
      case 't':
        if (appendMode || !ownBackup) break;  // messages are reloaded only into their own station
        if (body.size() > size_t(MaxMessageLine) || m.IncomingCount + m.OutgoingCount >= MaxMessages) {
          ++skipped;
          break;
        }
        if (tag == 's') {
          const size_t k = size_t(++m.OutgoingCount);
          m.OutgoingLines[k] = body;
          m.OutgoingDue[k] = Now() + static_cast<float>(platform::Rnd() * 60);
          m.OutgoingPeriod[k] = 120;
        } else {
          const size_t k = size_t(++m.IncomingCount);
          m.IncomingLines[k] = body;
        }
        break;
      case 'n':
        if (appendMode) break;
        if (body.size() > 9 + 23 || activityNext > MaxStationTop) {
          ++skipped;
          break;
        }
        d.StationActivity[size_t(activityNext++)] = Mid(body, 10);
        break;
      case 'b':
        if (appendMode) break;  // the bulletins held stay as they are
        if (body.size() > size_t(BulletinLineWidth) || m.BulletinCount >= MaxMessages) {
          ++skipped;
          break;
        }
        m.BulletinLines[size_t(++m.BulletinCount)] = text::Pad(body, BulletinLineWidth);
        break;
      default:
        ++skipped;  // an unknown record
        break;
    }
  }
  // Stations whose header line was missing keep a blank header; extra headers are dropped.
  for (int i = d.StationTop + 1; i <= headerTop && i <= MaxStationTop; ++i) d.StationHeader[size_t(i)] = "";
  // An append reads no ring lines and keeps the ring's current index: set to 0, the ring held
  // would be shown and saved out of its order.
  if (!appendMode) m.TrafficNewest = ringCount;
  // Filing a bulletin relies on the page's ascending order; a file edited by hand may not keep it.
  std::sort(m.BulletinLines.begin() + 1, m.BulletinLines.begin() + 1 + m.BulletinCount);
  G.tx.OutgoingLines = m.OutgoingCount;
  ReindexStations();
  ReindexStatusLines();
  return skipped;
}

void LoadBackup(bool appendMode) {
  std::string& name = G.diag.FileName;
  name = CompleteFileName(name, "BAKS", "BK");
  G.diag.LastOperation = "LoadBackup";
  G.files.LastSkippedLines = 0;
  if (!G.set.NetworkPath.empty()) ShowStatus("Getting " + name);
  std::string content;
  const int err = platform::ReadFile(name, content, IsFullPath(name));
  if (err == platform::ErrFileNotFound || err == platform::ErrPathNotFound) return;  // nothing saved yet
  if (err != 0 && !Guarded([&] { return platform::ReadFile(name, content, IsFullPath(name)); })) return;
  if (!EndsWithBackupBk(name)) {
    // An older or named file: its stations are not faded out at once (the tick restores the fade).
    G.set.FadeMinutes = 0;
    G.tx.FadeChangedTime = Now();
  }
  bool cutShort = false;
  const std::vector<std::string> lines = SplitLines(content, cutShort);
  const int skipped = LoadBackupLines(lines, appendMode) + (cutShort ? 1 : 0);
  G.files.LastSkippedLines = skipped;
  ClearScreen();
  G.scr.RedrawPending = true;
  // The notice tells of lost stations: it comes back over the redraw that follows the load (which
  // took it off the screen at once) until the operator has seen it.
  if (skipped > 0)
    ShowLostDataNotice(name + ": " + text::NumBare(skipped) + (skipped == 1 ? " damaged line" : " damaged lines") +
                       " skipped");
  if (G.msg.IncomingCount + G.msg.OutgoingCount > 0) G.keys.PendingKey = "R";
}

void ReloadBackup(const std::string& fileName) {
  G.diag.FileName = fileName;
  LoadBackup(false);
}

// ---- The quit dialogue ------------------------------------------------------------------------

NamedSaveResult AskBackupNameAndSave(const std::string& proposed) {
  std::string answer, typed = "Enter (N)ONE or filename if other than [" + proposed + "]";
  float unused = 0;
  if (!AskLine(answer, unused, typed)) return NamedSaveResult::Cancelled;
  std::string name = proposed;
  if (answer == "N")
    name = "NONE";
  else if (!answer.empty())
    name = text::Trim(typed);  // as typed: a full path keeps its case
  name = CompleteFileName(name, "BAKS", "BK");
  if (!EndsWithBackupBk(name)) G.files.NamedSave = true;
  G.files.LastSaveFailed = false;
  SaveBackup(name);
  return G.files.LastSaveFailed ? NamedSaveResult::Failed : NamedSaveResult::Saved;
}

void QuitDialog() {
  std::string key;
  AskKey(key, "Quit with changes, eXit and save, ESC with no saves, any key to resume");
  if (key == "\x1b") {  // at once: nothing saved, the TNC as it is
    G.files.QuitRequested = true;
    return;
  }
  if (key != "Q" && key != "X") return;
  // The backup is saved before the TNC is restored: when the save fails, the station runs on
  // with everything it holds and the TNC as it was, instead of ending with the data lost.
  bool saved;
  if (key == "Q") {
    const NamedSaveResult r = AskBackupNameAndSave("BACKUP.BK");
    if (r == NamedSaveResult::Cancelled) return;  // Esc at the name: the station runs on, nothing saved
    saved = r == NamedSaveResult::Saved;
  } else {
    G.files.LastSaveFailed = false;
    SaveBackup("BAKS\\BACKUP.BK");
    saved = !G.files.LastSaveFailed;
  }
  if (!saved) {
    ShowPromptLine(" Backup NOT saved: the station runs on.  Q then ESC ends without saving.");
    return;
  }
  // What the operator changed in the menus (the own position, a setting) goes into the
  // configuration file as well, which otherwise only SETUP, SAVE writes: "Quit with changes" and
  // "eXit and save" lost it, and the next start came up without it. The save is atomic; when it
  // fails the station runs on, as after a failed backup.
  if (!SaveConfigOnQuit()) {
    ShowPromptLine(" Config NOT saved: the station runs on.  Q then ESC ends without saving.");
    return;
  }
  {
    // The TNC is in command mode for the restore and its question: nothing else goes to it
    // meanwhile (the loop's duties wait; what is heard waits on the port).
    LoopDutiesHeld tncDialogue;
    if (!RestoreTnc(key)) {  // Esc at the TNC's beacon question: the station runs on
      RedrawMap();
      return;
    }
  }
  G.files.QuitRequested = true;
}

}  // namespace kelm
