// The civil-air-patrol grid labels (see cap_grid.h). Grid lines are not drawn on the text screen;
// only the labels are printed, each through the map's label printer.
#include "map/cap_grid.h"

#include <cmath>
#include <string>
#include <vector>

#include "core/display_mode.h"
#include "core/errors.h"
#include "core/state.h"
#include "map/map_state.h"
#include "map/redraw.h"
#include "map/view.h"
#include "map/view_state.h"
#include "platform/files.h"
#include "text/text.h"

namespace kelm {

namespace {

constexpr const char* ChartFile = "SYSTEM\\CAPGRID.DAT";
constexpr int CellLabelColour = 5, ChartLabelColour = 14;

struct Chart {
  float north = 0, west = 0;  // degrees north, degrees west
  int columns = 0, rows = 0;  // quarter-degree cells west to east, north to south
  float South() const { return north - float(rows) * 0.25f; }
  float East() const { return west - float(columns) * 0.25f; }
};

Chart ChartOf(const text::FixedText<CapChartWidth>& rec) {
  Chart c;
  c.north = float(text::Val(rec.Mid(8, 5)));
  c.west = float(text::Val(rec.Mid(14, 5)));
  c.columns = int(text::Val(rec.Mid(20, 2)));
  c.rows = int(text::Val(rec.Mid(23, 2)));
  // A damaged record must not make the cell loops run away.
  if (c.columns < 0 || c.columns > 99) c.columns = 0;
  if (c.rows < 0 || c.rows > 99) c.rows = 0;
  return c;
}

// Reads the chart table once; a missing file goes to the error handler and is tried again later.
void LoadCharts() {
  MapState& m = G.map;
  std::vector<std::string> lines;
  G.diag.FileName = ChartFile;
  if (!Guarded([&] { return platform::ReadLines(ChartFile, lines); })) return;
  for (int i = 0; i < CapChartCount; ++i)
    m.CapCharts[size_t(i)] = size_t(i) < lines.size() ? std::string_view(lines[size_t(i)]) : std::string_view();
  m.CapChartsLoaded = m.CapCharts[0].Mid(1, 3) == "ALB";
}

// The cell numbers of `chart`, from 1 row by row from its north-west corner, each just above and
// left of its cell's south-east corner.
void CellNumbers(const Chart& chart) {
  int n = 0;
  for (int r = 1; r <= chart.rows; ++r) {
    const float y = Yval(chart.north - float(r) * 0.25f);
    for (int c = 1; c <= chart.columns; ++c) {
      const float x = Xval(chart.west - float(c) * 0.25f);
      ++n;
      dolabels(x, y, text::PadLeft(std::to_string(n), 3), 1, CellLabelColour);
    }
  }
}

// The letter-number squares around the view centre (printed below range 2).
void LetterSquares() {
  const float baseLat = std::floor(8 * G.set.CenterLat) / 8 + 0.15f;
  const float baseLon = std::floor(8 * G.set.CenterLon) / 8 + 0.15f;
  for (int j = 0; j <= 42; ++j) {
    const float y = Yval(baseLat - float(j) / 240 - 0.002083f);
    const std::string rowText = std::to_string((j + 24) % 30);
    for (int i = 0; i <= 35; ++i) {
      const float x = Xval(baseLon - float(i) / 200 - 0.0025f);
      dolabels(x, y, std::string(1, char(65 + (i + 20) % 25)) + rowText, 0, CellLabelColour);
    }
  }
}

}  // namespace

void CapGridOverlay(float listRange) {
  MapState& m = G.map;
  if (!m.CapChartsLoaded) LoadCharts();
  if (!OnMapPage()) return;
  const float range = G.set.ViewRange;
  const int mode = G.set.CapGridMode;
  const float lat = G.view.CursorLat, lon = G.view.CursorLon;

  int cursorChart = -1;
  for (int i = 0; i < CapChartCount; ++i) {
    const Chart c = ChartOf(m.CapCharts[size_t(i)]);
    if (c.South() < lat && lat < c.north && c.East() < lon && lon < c.west) cursorChart = i;
    if (range > 64 && mode == 1)
      dolabels(Xval(c.East()), Yval(c.South()), m.CapCharts[size_t(i)].Mid(1, 6), 1, ChartLabelColour);
  }

  const bool cells = (range <= 64 && mode == 1) || (range <= listRange / 8 && range <= 16);
  if (!cells) return;
  if (cursorChart >= 0) CellNumbers(ChartOf(m.CapCharts[size_t(cursorChart)]));
  if (range < 2) LetterSquares();
}

}  // namespace kelm
