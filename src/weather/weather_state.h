// State of the weather side: the own weather station's smoothing and rain history, the METAR
// import counters and the stations whose weather is in alarm. Reached as `G.wx`. Filled by the
// weather-station reader, the converter, the METAR import and the alarm test.
#pragma once

#include <array>
#include <set>
#include <string>

namespace kelm {

struct WeatherState {
  // ---- Own weather station
  float GustSmooth = 0;            // smoothed gust, mph (the own station's gust field)
  float SpeedSmooth = 0;           // smoothed sustained speed, mph
  std::string LastWxText;          // the own weather text last produced
  float LastRainCount = 0;         // rain counter of the last reading, hundredths of an inch
  bool RainHistoryOn = false;      // the rain snapshots below hold a history (false: start afresh)
  std::array<float, 6> RainTenMin{};  // counter at the end of each ten-minute slot of the hour
  int RainSlot = 0;                   // slot (tens digit of the minute) the snapshots were taken up to
  std::array<float, 24> RainHourly{};  // counter at the end of each hour of the day
  int RainHour = 0;                    // hour the hourly snapshots were taken up to

  // ---- METAR and TAF import
  int MetarCount = 0;  // METAR and SPECI reports applied by the last import
  int TafCount = 0;    // TAF reports applied by the last import

  // ---- Weather alarm
  std::set<std::string> AlarmCalls;  // Call9 of stations whose last weather report broke a limit
};

}  // namespace kelm
