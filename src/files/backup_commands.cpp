// The FILE menu's backup items: the reload dialogue (Load and Append) and the named save (see
// backup_commands.h). The replay items are in replay.cpp.
#include "files/backup_commands.h"

#include "core/state.h"
#include "files/backup.h"
#include "files/persistence.h"
#include "platform/files.h"
#include "platform/screen.h"
#include "text/text.h"
#include "ui/prompts.h"

namespace kelm {

void ListDirectory(std::string_view pattern, int firstRow) {
  auto& scr = platform::Screen();
  const int last = G.scr.ScreenRows - 3;
  int row = firstRow, col = 1;
  for (const std::string& name : platform::ListFiles(pattern)) {
    if (row > last) break;
    scr.PrintAt(row, col, text::Left(name, 15));
    col += 16;
    if (col > 65) col = 1, ++row;
  }
}

std::string ChooseBackupFile() {
  ClearScreen();
  G.scr.DisplayMode = "OTHR";
  ListDirectory("BAKS\\*.*", 2);
  std::string answer, typed = "Enter file for reload (B for BACKUP or CR for none):";
  float unused = 0;
  if (!AskLine(answer, unused, typed) || answer.empty()) return "";  // Esc, or no file
  if (answer == "B") return "BACKUP.BK";
  return text::Trim(typed);  // as typed: a full path keeps its case
}

void AppendBackup(const std::string& fileName) {
  G.diag.FileName = fileName;
  LoadBackup(true);
}

void SaveNamedBackup() { AskBackupNameAndSave("BK" + DayHourMinute() + ".BK"); }

}  // namespace kelm
