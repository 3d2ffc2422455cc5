// Track history and beacon log files (see tracks.h and persistence.h).
#include "files/tracks.h"

#include <algorithm>

#include "core/errors.h"
#include "core/state.h"
#include "decode/decode_state.h"
#include "decode/station_table.h"
#include "files/backup.h"
#include "files/file_state.h"
#include "files/persistence.h"
#include "platform/files.h"
#include "platform/screen.h"
#include "text/text.h"

namespace kelm {

namespace {

// A line of a log file: control characters become blanks, trailing blanks go.
std::string LogLine(std::string_view t) {
  std::string r = text::RTrim(t);
  for (char& c : r)
    if (static_cast<unsigned char>(c) < 32) c = ' ';
  return platform::VisibleControls(r) + "\r\n";  // (127-159 shown, as on the screen)
}

// Writes `content` to `name` under the error handler; true when the file is in place.
bool WriteWhole(const std::string& name, const std::string& content) {
  G.diag.FileName = name;
  return Guarded([&] { return platform::WriteFileAtomic(name, content, IsFullPath(name)); });
}

}  // namespace

std::string TrackFileText() {
  const auto& d = G.dec;
  std::string out;
  out.reserve(size_t(std::max(d.TrackCount, 0)) * 82);
  for (int i = 1; i <= d.TrackCount && i < TrackRowCount; ++i) out += LogLine(d.TrackMemory[size_t(i)].View());
  return out;
}

void SaveTracks() {
  auto& d = G.dec;
  const std::string name = "TK" + DayHourMinute();
  G.diag.FileName = name;
  if (d.TrackCount < 1) return;
  if (G.set.LogOn || G.files.NamedSave) {
    G.diag.LastOperation = "SaveTracks";
    platform::Screen().PrintAt(G.scr.ScreenRows - 2, 25, " Saving " + name);
    const std::string full = CompleteFileName(name, "HSTS", "HST");
    // A second save within the same minute extends that minute's file instead of replacing the
    // points it already holds.
    std::string content;
    if (platform::ReadFile(full, content, IsFullPath(full)) != 0) content.clear();
    content += TrackFileText();
    if (WriteWhole(full, content)) d.TrackCount = 0;
    return;
  }
  // Logging off: a full memory makes room by dropping its 10 oldest points. (A backup save with
  // logging off leaves a memory that still has room as it is.)
  if (d.TrackCount >= TrackFullCount) DropOldestTrackPoints(10);
}

void WriteBeaconLog() {
  auto& d = G.dec;
  if (d.ChronoCount < 1) return;
  const std::string name = "BL" + DayHourMinute();
  G.diag.FileName = name;
  if (!G.set.LogOn && !G.files.NamedSave) return;
  G.diag.LastOperation = "SaveBeaconLog";
  platform::Screen().PrintAt(G.scr.ScreenRows - 2, 50, " Saving " + name);
  const std::string full = CompleteFileName(name, "LOGS", "LOG");
  std::string content;
  content.reserve(size_t(d.ChronoCount) * 82);
  for (int i = 1; i <= d.ChronoCount && i <= MaxChrono; ++i) content += LogLine(d.ChronoList[size_t(i)].View());
  // The append rule of the chronological list asks for the next log once this line reaches its
  // oldest end; a log that could not be written is asked for again.
  if (WriteWhole(full, content)) d.LastLoggedLine = d.ChronoList[size_t(std::max(d.ChronoCount - 1, 0))].Str();
}

}  // namespace kelm
