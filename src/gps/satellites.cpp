// The satellite page (see nmea.h): the satellites of the GSV sentences with their azimuth,
// elevation and signal strength, as a sky plot (north up, the horizon at the rim, the zenith in
// the middle) beside a table with a signal bar per satellite. While the page is shown the station
// is suspended: GPS bytes go to the page instead of the NMEA handler, and any key ends it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "core/display_mode.h"
#include "core/state.h"
#include "gps/gps_state.h"
#include "gps/nmea.h"
#include "platform/platform.h"
#include "platform/screen.h"
#include "serial/hsp_switch.h"
#include "serial/ports.h"
#include "text/text.h"
#include "ui/prompts.h"
#include "ui/while_asked.h"

namespace kelm {

namespace {

constexpr float SatelliteKeepSeconds = 30;  // a satellite not reported for this long leaves the page
constexpr int PlotRow = 13, PlotCol = 22, PlotRadius = 10;  // centre and radius (rows) of the sky plot
constexpr size_t MaxSatLine = 200;                          // bytes kept of a line still waiting for its end

bool ReadInt(std::string_view field, int low, int high, int& out) {
  if (field.empty() || field.size() > 3) return false;
  for (char c : field)
    if (c < '0' || c > '9') return false;
  out = int(text::Val(field));
  return out >= low && out <= high;
}

// One GSV sentence into the table: up to four satellites of number, elevation, azimuth, signal.
void TakeGsv(std::string_view line) {
  if (!NmeaChecksumFits(line)) return;
  int pos = 1;
  bool error = false;
  for (int i = 0; i < 3; ++i) NextNmeaField(line, pos, error);  // messages, this message, in view
  if (error) return;
  const float now = Now();
  for (int k = 0; k < 4; ++k) {
    bool missing = false;
    int prn = 0, elevation = 0, azimuth = 0, signal = -1;
    NextNmeaField(line, pos, missing);
    if (missing || !ReadInt(NmeaFieldAt(line, pos), 1, 255, prn)) return;
    missing = false;
    NextNmeaField(line, pos, missing);
    const bool hasElevation = !missing && ReadInt(NmeaFieldAt(line, pos), 0, 90, elevation);
    missing = false;
    NextNmeaField(line, pos, missing);
    const bool hasAzimuth = !missing && ReadInt(NmeaFieldAt(line, pos), 0, 359, azimuth);
    missing = false;
    if (pos <= int(line.size())) NextNmeaField(line, pos, missing);
    if (missing || !ReadInt(NmeaFieldAt(line, pos), 0, 99, signal)) signal = -1;
    if (!hasElevation || !hasAzimuth) continue;
    auto& sats = G.gps.Sats;
    auto slot = std::find_if(sats.begin(), sats.end(), [&](const Satellite& s) { return s.prn == prn; });
    if (slot == sats.end())
      slot = std::min_element(sats.begin(), sats.end(), [](const Satellite& a, const Satellite& b) {
        return (a.prn != 0) < (b.prn != 0) || ((a.prn != 0) == (b.prn != 0) && a.heardAt < b.heardAt);
      });
    *slot = Satellite{prn, elevation, azimuth, signal, now};
  }
}

// A line of GPS text: a GSV sentence updates the table.
void SatelliteLine(std::string_view line) {
  const size_t dollar = line.find('$');
  if (dollar == std::string_view::npos) return;
  line.remove_prefix(dollar);
  if (text::MidView(line, 4, 3) == "GSV") TakeGsv(line);
}

bool Fresh(const Satellite& s, float now) {
  return s.prn != 0 && std::fabs(now - s.heardAt) <= SatelliteKeepSeconds;
}

}  // namespace

void SatelliteDisplay(int mode, std::string& textIn) {
  if (mode == 1) {
    SatelliteLine(textIn);
  } else {
    std::string& buf = G.gps.SatBuffer;
    buf += textIn;
    size_t start = 0;
    for (size_t i = 0; i < buf.size(); ++i) {
      if (buf[i] != '\r' && buf[i] != '\n') continue;
      SatelliteLine(std::string_view(buf).substr(start, i - start));
      start = i + 1;
    }
    buf.erase(0, start);
    if (buf.size() > MaxSatLine) buf.clear();  // no line end in sight: noise
  }
  if (OnSatellitePage()) DrawSatellitePage();
}

bool SatellitesOnTncPort() { return G.set.GpsPortMode != 0 || G.set.HspMode != 0; }

void DrawSatellitePage() {
  auto& scr = platform::Screen();
  const float now = Now();
  for (int r = 2; r < G.scr.ScreenRows; ++r) scr.PrintAt(r, 1, text::Space(80));
  scr.PrintAt(1, 1, text::Pad("  AZ-EL DISPLAY", 46) + "PRN   AZ  EL  SIGNAL");
  // The sky plot: the horizon ring, the four points of the compass.
  for (int deg = 0; deg < 360; deg += 6) {
    const double a = deg / 57.2958;
    const int r = PlotRow - int(std::lround(PlotRadius * std::cos(a)));
    const int c = PlotCol + int(std::lround(2 * PlotRadius * std::sin(a)));
    scr.PrintAt(r, c, ".");
  }
  scr.PrintAt(PlotRow - PlotRadius - 1, PlotCol, "N");
  scr.PrintAt(PlotRow + PlotRadius + 1, PlotCol, "S");
  scr.PrintAt(PlotRow, PlotCol - 2 * PlotRadius - 2, "W");
  scr.PrintAt(PlotRow, PlotCol + 2 * PlotRadius + 2, "E");
  scr.PrintAt(PlotRow, PlotCol, "+");
  std::array<Satellite, MaxSatellites> shown = G.gps.Sats;
  std::sort(shown.begin(), shown.end(), [](const Satellite& a, const Satellite& b) {
    return (a.prn != 0) > (b.prn != 0) || ((a.prn != 0) == (b.prn != 0) && a.prn < b.prn);
  });
  int row = 2;
  for (const Satellite& s : shown) {
    if (!Fresh(s, now)) continue;
    const double a = s.azimuth / 57.2958;
    const double dist = PlotRadius * (90.0 - s.elevation) / 90.0;
    char label[4];
    std::snprintf(label, sizeof label, "%02d", s.prn % 100);
    scr.PrintAt(PlotRow - int(std::lround(dist * std::cos(a))),
                PlotCol + int(std::lround(2 * dist * std::sin(a))), label);
    if (row < G.scr.ScreenRows - 1) {
      char line[40];
      std::snprintf(line, sizeof line, "%3d  %3d  %2d  ", s.prn, s.azimuth, s.elevation);
      const std::string bar = s.signal < 0
                                  ? std::string("--")
                                  : text::NumBare(s.signal) + " " + std::string(size_t(s.signal / 5), '#');
      scr.PrintAt(row++, 46, text::Left(std::string(line) + bar, 35));
    }
  }
  scr.PrintAt(G.scr.ScreenRows - 1, 46, "SIGNAL: dB, one # per 5 dB");
  // With the GPS on the aux port the station goes on receiving under the page (the station of old
  // was suspended); with the GPS on the TNC port the page holds the port, and says so.
  ShowPromptLine(SatellitesOnTncPort() ? " KELM is suspended.  Any KEY to exit." : " Any KEY to exit.");
}

void SatellitePage() {
  const std::string before = G.scr.DisplayMode;
  G.scr.DisplayMode = "SATS";
  ClearScreen();
  DrawSatellitePage();
  const bool onTncPort = SatellitesOnTncPort();
  if (G.set.HspMode != 0 && !HspSwitchOnGps()) HspSwitch(true);
  // The page reads the GPS itself and draws what it sends; the loop's duties go on meanwhile (the
  // GPS step leaves the aux port to the page), held only when the GPS shares the TNC port.
  AskScope page(Asked::Page);
  std::optional<LoopDutiesHeld> held;
  if (onTncPort) held.emplace();
  for (;;) {
    if (!InKey().empty()) break;
    std::string bytes = AuxReadAll();
    if (onTncPort) bytes += TncReadAll();
    if (!bytes.empty()) SatelliteDisplay(2, bytes);
    WaitForOperator(1.0);
  }
  if (HspSwitchOnGps()) HspSwitch(false);
  G.gps.SatBuffer.clear();
  G.scr.DisplayMode = before;
}

}  // namespace kelm
