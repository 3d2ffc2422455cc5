// NMEA output (see gps_output.h).
#include "gps/gps_output.h"

#include <cctype>
#include <cstdio>

#include "core/state.h"
#include "decode/decode_state.h"
#include "decode/station_table.h"
#include "gps/nmea.h"
#include "platform/platform.h"
#include "serial/ports.h"
#include "serial/tnc_control.h"
#include "text/text.h"
#include "ui/prompts.h"

namespace kelm {

namespace {

bool IsDigitOrBlank(char c) {
  return (c >= '0' && c <= '9') || c == ' ';
}

// The row holds a real position: digits (or ambiguity blanks) where the numbers stand, the
// hemisphere letters, and not the "no position" zeros.
bool RowHasPosition(const StationRow& row) {
  // The 18 characters are laid out like "4903.50N/07201.75W": points at 4 and 14, hemisphere
  // letters at 7 and 17. Index 8, between latitude and longitude, is not checked.
  const std::string_view p = row.Mid(ColPosition, 18);
  for (int i : {0, 1, 2, 3, 5, 6, 9, 10, 11, 12, 13, 15, 16})
    if (!IsDigitOrBlank(p[size_t(i)])) return false;
  const char ns = char(std::toupper(static_cast<unsigned char>(p[7])));
  const char ew = char(std::toupper(static_cast<unsigned char>(p[17])));
  // Only the latitude is compared with the zeros, so a row exactly on the equator at 0000.00
  // counts as having no position, whatever its longitude.
  return p[4] == '.' && p[14] == '.' && (ns == 'N' || ns == 'S') && (ew == 'E' || ew == 'W') &&
         p.substr(0, 7) != "0000.00";
}

// A waypoint name: the call without trailing blanks, its last six characters, leading blanks
// dropped. Characters that would end an NMEA field or sentence become "-".
std::string WaypointName(std::string_view call9) {
  // Trailing blanks go before the cut, or a short call would lose its start: "N0CALL-12" gives
  // "ALL-12", while a four-letter call padded to nine stays whole.
  std::string name = text::Trim(text::Right(text::RTrim(call9), 6));
  for (char& c : name) {
    const bool plain = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-';
    if (!plain) c = '-';
  }
  return name;
}

}  // namespace

bool AuxIsGpsd() {
  return text::UCase(text::Left(text::Trim(G.set.AuxPortName), 5)) == "GPSD:";
}

// `body` comes without "$" and "*", because the checksum is computed over exactly what is passed
// and both marks are added here.
std::string NmeaSentence(std::string_view body) {
  std::string s = "$";
  s.append(body);
  s += "*" + NmeaChecksum(body) + "\r\n";
  return s;
}

void SendNmea(std::string_view body) {
  // With a GPSD source the sentence is silently dropped, so callers need no test of their own.
  if (AuxIsGpsd()) return;
  AuxWrite(NmeaSentence(body));
}

std::string NmeaOutputTime() {
  const platform::CivilTime t = platform::LocalNow();
  // The station clock runs on local time: the output hour is UTC, as the protocol's time stamps.
  int hour = t.hour - (G.set.ClockIsZulu ? 0 : int(G.set.TimeZone));
  // One wrap either way brings the hour back into the day: 22 local with TimeZone -5 gives 27,
  // then 3.
  if (hour < 0) hour += 24;
  if (hour >= 24) hour -= 24;
  char buf[32];
  // The trailing comma belongs to the result; OutputOwnPosition appends the latitude straight
  // after it.
  std::snprintf(buf, sizeof buf, "%02d%02d%02d,", hour % 100, t.minute % 100, t.second % 100);
  return buf;
}

std::string RowAltitude(std::string_view row) {
  // The search starts at character 45, so a match earlier in the row is ignored. The six
  // characters after "/A=" are the altitude: "/A=001234" gives "001234", and a letter among them
  // gives an empty field.
  const int a = text::InStr(45, row, "/A=");
  if (a == 0) return "";
  std::string altitude = text::Trim(text::Mid(row, a + 3, 6));
  for (char c : altitude)
    if (!((c >= '0' && c <= '9') || c == '-')) return "";
  return altitude;
}

void OutputOwnPosition(int index) {
  // Both limits matter: StationTop bounds the rows in use and MaxStations the array. Row 0 is
  // accepted here, while UploadWaypoints starts at row 1.
  if (!G.set.OutGgaOn || index < 0 || index > G.dec.StationTop || index >= MaxStations) return;
  const StationRow& row = G.dec.StationLine[size_t(index)];
  if (!RowHasPosition(row)) return;
  const std::string lat = std::string(row.Mid(19, 7)) + "," + std::string(row.Mid(26, 1)) + ",";
  const std::string lon = std::string(row.Mid(28, 8)) + "," + std::string(row.Mid(36, 1)) + ",";
  SendNmea("GPGGA," + NmeaOutputTime() + lat + lon + "4,,," + RowAltitude(row.View()) + ",F,,,,");
  // This body and the next are constants that don't depend on the row. They name the same four
  // satellites, 02, 07, 15 and 19, so a change to one must be matched in the other.
  SendNmea("GPGSA,A,3,02,07,15,19,,,,,,,,,2.9,1.9,1.9");
  SendNmea("GPGSV,1,1,04,02,38,303,44,07,20,245,42,15,53,115,42,19,48,179,43");
  // The slashes at 41 and 45 show that course and speed are present: "088/036/" from character 38
  // sends course 088 and speed 036. Without them no GPVTG goes out.
  if (row.At(41) == '/' && row.At(45) == '/') {
    TncPace(0.2);
    SendNmea("GPVTG," + std::string(row.Mid(38, 3)) + ",T,,M," + std::string(row.Mid(42, 3)) + ",N,,K");
  }
}

void UploadWaypoints() {
  const auto& s = G.set;
  // Waypoints go out only when the GPS has the aux port to itself. The GPSD test is needed here
  // because the loop writes through AuxWrite, bypassing the one in SendNmea.
  const bool ownPort = s.GpsOn && s.GpsPortMode == 0 && s.HspMode == 0 && !AuxIsGpsd();
  if (ownPort) {
    for (int i = 1; i <= G.dec.StationTop && i < MaxStations; ++i) {
      const StationRow& row = G.dec.StationLine[size_t(i)];
      const char kind = row.At(ColKind);
      if (kind == '-' || kind == '_' || !RowHasPosition(row)) continue;
      // These sentences carry no checksum, and the name is the last field, so a stray comma or
      // line end in a call would break the sentence; WaypointName replaces such characters.
      AuxWrite("$GPWPL," + std::string(row.Mid(19, 7)) + "," + std::string(row.Mid(26, 1)) + "," +
               std::string(row.Mid(28, 8)) + "," + std::string(row.Mid(36, 1)) + "," +
               WaypointName(row.Mid(1, 9)) + "\r\n");
    }
  }
  std::string key;
  // Shown even when nothing was sent; the prompt line is blanked once a key arrives.
  ShowPromptLine("On Garmin 45, waypoints not shown until after Pwr Off-On cycle");
  WaitKey(key);
  ShowPromptLine("");
}

}  // namespace kelm
