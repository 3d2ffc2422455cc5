// The weather text of a station row (from the symbol code in column 37 on): the converter that
// turns a record of weather-station hardware into it (one converter for records heard on the air
// and for the own station), the display strings made from it, and the status-row weather line.
// Entry points: ConvertWeather, FormatWeather, ShowWeatherLine (declared in wx_station.h).
// Called by: the received-weather decoders, the own weather-station reader, the map labels, the N
// key and the dispatcher (the watched weather station).
#pragma once

#include <string>
#include <string_view>

namespace kelm {

// The converter's answer to a rain counter that jumped too far: no weather text is produced.
constexpr std::string_view BadRainText = "/Bad rain reading. WX ignored";

// Turns a hardware record into the weather text «_ddd/sssgXXXtXXX...» with its source tag.
// `data` begins one character before the record (the ":" of a received packet, the "L" of a
// "$ULT" packet; the own reader puts a ":" there too), except for a Davis record, which is the 15
// bytes after its header byte. `rainUnits` is the own gauge's counts per inch (RainGaugeUnits),
// `n` the packet's length class (14, 42 or 49) for received data. Own data is smoothed, its rain
// counted per hour and day, and a changed report makes the next own position due. Returns "" for
// a record of no known length, BadRainText when the own rain counter jumped.
std::string ConvertWeather(bool isReceived, std::string_view data, int rainUnits, int n);

// Display strings of a weather text (from the symbol code on); each "" when not carried.
struct WeatherTexts {
  std::string wind;         // «ddd:sss» + gust «gXXX» + "mph " (kph with metric units)
  std::string temperature;  // «XXX» + degree sign + "F " (whole degrees and "C  " with metric units)
  std::string rain;         // rain or dew point («R01.25"», «#12.34"», «p00.50"», «Dew046°»), 8 blanks when none
  std::string barometer;    // millibars «XXXX.X»
};
WeatherTexts FormatWeather(std::string_view fromSymbol);

// The weather line of station row `row`: its call (columns 1-9) and the wind, temperature, rain
// and barometer strings, or the call and "No WX reported" when the row carries no wind.
std::string WeatherLine(std::string_view row);

}  // namespace kelm
