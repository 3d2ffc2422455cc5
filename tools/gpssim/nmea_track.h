// A moving GPS receiver as NMEA 0183 text: each call to Fix() moves the receiver along its course
// and returns the sentences of that second (GGA, RMC, VTG, and GSV every fifth second), with the
// faults a real serial line and receiver show when asked for. Used by gpssim (the GPS simulator)
// and by tncsim (a TNC with a GPS behind its built-in switch).
#pragma once

#include <cmath>
#include <cstdio>
#include <ctime>
#include <set>
#include <string>
#include <vector>

namespace gpssim {

struct TrackOptions {
  double lat = 39.7392;          // start, degrees north (south negative)
  double lon = -104.9903;        // start, degrees east (west negative)
  double speedKnots = 30;        // over ground
  double courseDeg = 90;         // true course
  double altitudeM = 1609;       // above sea level
  std::set<std::string> faults;  // badsum, missing, dropout, talker, cut
  bool Fault(const char* name) const { return faults.count(name) > 0; }
};

// The fault names Fix() knows.
inline const std::set<std::string>& KnownFaults() {
  static const std::set<std::string> names{"badsum", "missing", "dropout", "talker", "cut"};
  return names;
}

inline std::string Checksum(const std::string& body) {
  unsigned x = 0;
  for (char c : body) x ^= static_cast<unsigned char>(c);
  char buf[4];
  std::snprintf(buf, sizeof buf, "%02X", x & 0xFF);
  return buf;
}

class Track {
 public:
  explicit Track(TrackOptions o) : o_(std::move(o)), lat_(o_.lat), lon_(o_.lon) {}

  // The sentences of the fix at `epoch` (UTC seconds), each ending CR LF; the receiver then moves
  // on by `stepSeconds` along its course.
  std::string Fix(double epoch, double stepSeconds = 1) {
    const std::time_t t = static_cast<std::time_t>(epoch);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char hms[40], dmy[40];
    std::snprintf(hms, sizeof hms, "%02d%02d%02d.00", utc.tm_hour, utc.tm_min, utc.tm_sec);
    std::snprintf(dmy, sizeof dmy, "%02d%02d%02d", utc.tm_mday, utc.tm_mon + 1, utc.tm_year % 100);
    const bool dropped = o_.Fault("dropout") && second_ % 60 >= 20 && second_ % 60 < 30;
    const bool missing = o_.Fault("missing") && second_ % 5 == 4;
    const std::string talker = o_.Fault("talker") ? "GN" : "GP";
    const std::string lat = dropped ? "," : Angle(std::fabs(lat_), 2) + "," + (lat_ < 0 ? "S" : "N");
    std::string lon = dropped ? "," : Angle(std::fabs(lon_), 3) + "," + (lon_ < 0 ? "W" : "E");
    if (missing) lon = "," + lon.substr(lon.size() - 1);  // the longitude figures left out
    char num[64];
    std::vector<std::string> bodies;
    std::snprintf(num, sizeof num, "%.1f", o_.altitudeM);
    bodies.push_back(talker + "GGA," + hms + "," + lat + "," + lon + "," + (dropped ? "0,00" : "1,08") +
                     ",0.9," + (dropped ? "" : std::string(num)) + ",M,-21.0,M,,");
    std::snprintf(num, sizeof num, "%05.1f,%05.1f", o_.speedKnots, o_.courseDeg);
    const std::string speedCourse = dropped ? "," : num;
    bodies.push_back(talker + "RMC," + hms + "," + (dropped ? "V" : "A") + "," + lat + "," + lon + "," +
                     speedCourse + "," + dmy + ",,,A");
    std::snprintf(num, sizeof num, "%05.1f,T,,M,%05.1f,N,%05.1f,K,A", o_.courseDeg, o_.speedKnots,
                  o_.speedKnots * 1.852);
    bodies.push_back(talker + "VTG," + (dropped ? ",T,,M,,N,,K,N" : std::string(num)));
    if (o_.Fault("talker") && second_ % 10 == 3 && !dropped)  // a LORAN receiver on the same line
      bodies.push_back("LCGLL," + lat + "," + lon + "," + std::string(hms).substr(0, 6) + ",A");
    if (second_ % 5 == 0) Satellites(bodies);
    std::string out;
    for (const std::string& body : bodies) {
      std::string sum = Checksum(body);
      if (o_.Fault("badsum") && ++sentences_ % 4 == 0) sum = Checksum(body + "x");
      std::string sentence = "$" + body + "*" + sum + "\r\n";
      if (o_.Fault("cut") && ++cutCount_ % 6 == 0) sentence = sentence.substr(0, sentence.size() / 2);
      out += sentence;
    }
    Move(stepSeconds);
    ++second_;
    return out;
  }

  double Lat() const { return lat_; }
  double Lon() const { return lon_; }

 private:
  // «ddmm.mmmm» / «dddmm.mmmm».
  static std::string Angle(double degrees, int width) {
    const int whole = int(degrees);
    const double minutes = (degrees - whole) * 60;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*d%07.4f", width, whole, minutes);
    return buf;
  }

  void Move(double seconds) {
    const double nm = o_.speedKnots * seconds / 3600;
    const double rad = o_.courseDeg * M_PI / 180;
    lat_ += nm * std::cos(rad) / 60;
    lon_ += nm * std::sin(rad) / 60 / std::cos(lat_ * M_PI / 180);
  }

  // Eight satellites in two GSV sentences; they creep across the sky as the minutes pass.
  void Satellites(std::vector<std::string>& bodies) const {
    static const int prn[8] = {2, 5, 7, 12, 15, 19, 24, 29};
    static const int elevation[8] = {38, 71, 20, 9, 53, 48, 5, 64};
    static const int azimuth[8] = {303, 150, 245, 30, 115, 179, 10, 270};
    static const int signal[8] = {44, 47, 42, 30, 0, 43, 12, 45};
    for (int part = 0; part < 2; ++part) {
      std::string body = "GPGSV,2," + std::to_string(part + 1) + ",08";
      for (int k = part * 4; k < part * 4 + 4; ++k) {
        char sat[32];
        const int az = (azimuth[k] + int(second_ / 60)) % 360;
        if (signal[k] > 0)
          std::snprintf(sat, sizeof sat, ",%02d,%02d,%03d,%02d", prn[k], elevation[k], az, signal[k]);
        else
          std::snprintf(sat, sizeof sat, ",%02d,%02d,%03d,", prn[k], elevation[k], az);
        body += sat;
      }
      bodies.push_back(body);
    }
  }

  TrackOptions o_;
  double lat_, lon_;
  long second_ = 0;
  long sentences_ = 0, cutCount_ = 0;
};

}  // namespace gpssim
