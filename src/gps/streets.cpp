// The street-atlas export files and their settings menu (see streets.h).
//
// Each line: latitude (north positive) and longitude (EAST positive) in decimal degrees as the
// station prints numbers, each filling 14-column print zones, a blank, the label (symbol, direction
// digit or Mic-E status mark, then blanks), the call, and optionally the course and speed, the
// Mic-E status text and the altitude:  « 38.98517     -76.48517      2)    NOCALL-9/090/045/A=001789».
#include "gps/streets.h"

#include <algorithm>
#include <string>

#include "core/errors.h"
#include "core/state.h"
#include "decode/decode_state.h"
#include "decode/positions.h"
#include "decode/station_filter.h"
#include "decode/station_table.h"
#include "gps/gps_output.h"
#include "map/view_state.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "serial/serial_state.h"
#include "text/text.h"
#include "ui/prompts.h"

namespace kelm {

namespace {

using text::Mid;

constexpr int PrintZone = 14;  // columns of one print zone

// `s` padded with blanks to the end of its print zone, as a PRINT with a comma leaves it.
std::string ToZoneEnd(std::string s) {
  const size_t zone = size_t(PrintZone);
  const size_t end = (s.size() + zone - 1) / zone * zone;
  s.resize(std::max(end, zone), ' ');
  return s;
}

// Control characters from the air never reach the file: each becomes a ".".
void NoControls(std::string& s) {
  for (char& ch : s) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c < 32 || c == 127) ch = '.';
  }
}

std::string OnText(bool on) {
  return on ? "-ON" : "";
}

}  // namespace

bool StreetExportLine(int index, std::string& line) {
  const auto& s = G.set;
  if (index < 0 || index > std::min(G.dec.StationTop, MaxStationTop)) return false;
  const std::string_view row = G.dec.StationLine[size_t(index)].View();
  const RowPosition p = RowLatLon(row);
  if (p.lat == 0 || p.lon == 0) return false;
  const std::string symbol{p.table, p.code};

  std::string cs = "/" + Mid(row, ColComment, 7);  // «/ccc/sss»
  if (p.code == '_' || Mid(cs, 5, 1) != "/") cs = "/000/000";
  const std::string status = Mid(row, 51, 2);
  const std::string j = status == "/M" ? ">" : status == "/C" ? "v" : "";
  std::string l = j.empty() ? "" : Mid(row, 51, 3);  // «/M5»: the Mic-E status and its number
  if (l > "/M7") l.clear();

  std::string x = symbol + "    ";
  const double speed = text::Val(Mid(cs, 6, 3));
  if (speed > 0.9) {
    const int direction = int((text::Val(Mid(cs, 2, 3)) + 22) / 45);  // 0 north, 2 east ... 8 north
    if (s.StreetArrowsOn) x = std::to_string(direction) + ")    ";
  }
  if (speed == 0 || !s.StreetSpeedOn) cs.clear();
  std::string z = cs;
  if (l > "/M0" && s.StreetTextOn) z += Mid(row, 54, 11);  // "/" and the status text
  if (j == "v" && s.StreetTextOn) z += l;
  // The station's altitude ends the line (as the GGA output reads it from the row), so a
  // street-map program shows how high a station is; the line's fields before it are as they were.
  if (const std::string altitude = RowAltitude(row); !altitude.empty()) z += "/A=" + altitude;
  if (text::Right(l, 1) > "0") {  // status 1 to 7
    if (s.StreetColorOn) x = Mid(l, 3, 1) + j + "    ";
    if (s.StreetMobilesOn) x = symbol + l + " ";
  }
  if (!s.StreetMobilesOn) {
    if (l == "/M5") x = "\\$    ";
    if (l == "/M6") x = "\\P    ";
  }
  if (l == "/M7") x = "\\!    ";  // emergency, whatever the switches

  const std::string& key = G.view.DisplayKey;
  const bool matched = !key.empty() && MatchDisplayFilter(index, symbol, key);
  if (!G.view.AllStationsOn && !matched) return false;

  std::string tail = x + text::RTrim(Mid(row, 1, 9)) + z;
  NoControls(tail);
  line = ToZoneEnd(text::NumPrint(p.lat)) + ToZoneEnd(text::NumPrint(-p.lon)) + " " + tail;
  return true;
}

void WriteStreetFiles() {
  const int files = std::clamp(G.set.NetworkedStations, 0, MaxNetworkedStations);
  if (files == 0) return;
  std::string content, line;
  for (int i = 0; i <= std::min(G.dec.StationTop, MaxStationTop); ++i)
    if (StreetExportLine(i, line)) content += platform::VisibleControls(line) + "\r\n";  // air text, shown
  G.diag.LastOperation = "WriteStreetFiles";
  for (int n = 1; n <= files; ++n) {
    const std::string name = "STREETS" + std::to_string(n) + ".GPS";
    if (!G.scr.ScreenSaved) ShowMessage("*** outputing " + name + " ***");  // a blanked screen stays blank
    G.diag.FileName = name;
    // Each file is replaced whole: written through the temporary file and renamed over the old
    // one in one step, so the reading program never sees half a file and every pass replaces the
    // numbered file (a rename that refuses to overwrite would freeze the export after its first
    // write). The files are rewritten after every stored report, so they are not forced to the
    // disk each time: a crash loses nothing the next pass does not write again.
    Guarded([&] { return platform::WriteFileAtomicVia(name, StreetTempFile, content, false); });
  }
}

std::string StreetsMenuText() {
  const auto& s = G.set;
  return "STREETS SETTINGS:  #, Arrows" + OnText(s.StreetArrowsOn) + ", Color" + OnText(s.StreetColorOn) +
         ", Speed" + OnText(s.StreetSpeedOn) + ", Mobiles" + OnText(s.StreetMobilesOn) + ", Output" +
         OnText(s.StreetOutputOn) + ", Text" + OnText(s.StreetTextOn);
}

void StreetsMenu() {
  auto& s = G.set;
  s.StreetColorOn = !s.StreetMobilesOn;  // the two labels exclude each other
  std::string key;
  AskKey(key, StreetsMenuText());
  if (key == "#") {
    std::string number;
    AskKey(number, "Number of Networked Stations");
    const bool digit = number.size() == 1 && number[0] >= '0' && number[0] <= '9';
    s.NetworkedStations = digit ? number[0] - '0' : 0;
  } else if (key == "A") {
    Toggle(s.StreetArrowsOn);
  } else if (key == "C") {
    Toggle(s.StreetColorOn);
  } else if (key == "S") {
    Toggle(s.StreetSpeedOn);
  } else if (key == "M") {
    Toggle(s.StreetMobilesOn);
  } else if (key == "O") {
    Toggle(s.StreetOutputOn);
  } else if (key == "T") {
    Toggle(s.StreetTextOn);
  }
  if (s.StreetOutputOn && s.AuxRefreshSecs < 5) s.AuxRefreshSecs = 5;  // the shortest export period
  G.ser.AuxLastTime = 0;  // the next pass writes the files when the output is on
}

}  // namespace kelm
