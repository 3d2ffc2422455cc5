// The texts beside the symbols (see station_labels.h).
#include "map/station_labels.h"

#include "core/state.h"
#include "decode/station_table.h"
#include "map/symbols.h"
#include "text/text.h"
#include "weather/weather_text.h"

namespace kelm {

// Builds the map label from fixed columns of the row, trying the weather form first, then speed
// and altitude, and falling back to the call, so a weather station without the wanted value still
// shows its call.
std::string StationLabel(const StationRow& row, int format) {
  const std::string_view r = row.View();
  const char code = row.At(ColSymbol);
  if ((code == '_' || code == 'W') && (format == LabelWinds || format == LabelTemps || format == LabelBaro)) {
    const WeatherTexts w = FormatWeather(text::MidView(r, ColSymbol));
    const std::string& value =
        format == LabelWinds ? w.wind : (format == LabelTemps ? w.temperature : w.barometer);
    if (!value.empty()) return std::string(text::MidView(r, 14, 5)) + value;
  }
  if (format == LabelSpdAlt) {
    std::string label(text::MidView(r, ColComment, 7));
    // The first three digits after "/A=" are the thousands when six are sent: "/A=012345" adds
    // "/012k'".
    if (const int a = text::InStr(r, "/A="); a > 0)
      label.append("/").append(text::MidView(r, a + 3, 3)).append("k'");
    return label;
  }
  return std::string(text::MidView(r, 1, 9));
}

}  // namespace kelm
