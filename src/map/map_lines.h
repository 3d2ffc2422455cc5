// Map lines on a text screen: the polylines of the line pass drawn as braille dots in the screen
// model's dot layer, 2 x 4 dots a text cell (160 x 100 dots on 80 x 25). A dot stands where the
// cell that CellOf gives for its point would print, so labels and symbols sit on their lines.
// Entry point: LinePen. Called by: the line pass of map/redraw; tested directly.
#pragma once

#include "platform/screen.h"

namespace kelm::map {

// The braille bit of the dot at column `dx` (0 left, 1 right) and row `dy` (0 top .. 3) of a cell.
uint8_t DotBit(int dx, int dy);

// Draws polylines given in virtual units (x 0..640, y in rows of `cellHeight` units) into the dots
// of rows firstRow..lastRow; whatever falls outside is clipped, however far off it lies.
class LinePen {
 public:
  LinePen(platform::ScreenModel& screen, int firstRow, int lastRow, float cellHeight);
  // Starts a polyline at (x, y); a dotted one sets every other dot.
  void MoveTo(float x, float y, bool dotted);
  // Draws from the last point to (x, y).
  void LineTo(float x, float y);
  // The colour of the dots drawn from now on (a feature class's colour number; 0 the terminal's).
  void SetColour(int fg) { colour_ = fg; }

 private:
  void Plot(int u, int v);

  platform::ScreenModel& screen_;
  double uMin_, uMax_, vMin_, vMax_;  // the dot area, in dots (upper bounds exclusive)
  double unitsPerDotV_;               // virtual units per dot down
  double u_ = 0, v_ = 0;              // the last point, in dots
  bool dotted_ = false;
  bool startDrawn_ = false;  // the last point's dot is already set
  int phase_ = 0;            // dots stepped along a dotted polyline
  int colour_ = 0;           // colour number of the dots
};

}  // namespace kelm::map
