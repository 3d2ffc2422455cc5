// The NMEA log (see nmea_log.h). The file is written line by line as sentences arrive, each line
// appended whole, so a crash loses at most the line being written.
#include "gps/nmea_log.h"

#include "core/errors.h"
#include "core/state.h"
#include "gps/gps_state.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "text/text.h"
#include "ui/prompts.h"

namespace kelm {

void ToggleNmeaLog() {
  auto& gps = G.gps;
  if (!gps.NmeaLogOpen) {
    const std::string date = platform::DateText();
    gps.NmeaLogName = "logs\\NMEA" + text::Mid(date, 3, 4) + "." + text::Left(date, 2);
    ShowMessage("OPENING NMEA FILE: " + gps.NmeaLogName);
    G.diag.FileName = gps.NmeaLogName;
    gps.NmeaLogOpen = Guarded([&] { return platform::WriteFileAtomic(gps.NmeaLogName, ""); });
  } else {
    CloseNmeaLog();
  }
}

void CloseNmeaLog() {
  auto& gps = G.gps;
  if (!gps.NmeaLogOpen) return;
  ShowMessage("CLOSING FILE " + gps.NmeaLogName);
  gps.NmeaLogOpen = false;
}

void NmeaLogWrite(std::string_view call9, std::string_view sentence) {
  auto& gps = G.gps;
  if (!gps.NmeaLogOpen) return;
  G.diag.FileName = gps.NmeaLogName;
  // Both the call and the sentence may come from the air: no control character (C1 included)
  // reaches the file, where a terminal showing it would obey it.
  std::string line = platform::VisibleControls(std::string(call9) + std::string(sentence));
  line += "\r\n";
  if (!Guarded([&] { return platform::AppendFile(gps.NmeaLogName, line); })) gps.NmeaLogOpen = false;
}

}  // namespace kelm
