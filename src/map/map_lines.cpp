// Map lines as braille dots (see map_lines.h). A text cell (row r, column c) covers the virtual
// points that CellOf rounds to it: x in [8c - 4, 8c + 4) and y in [h(r - 1/2), h(r + 1/2)) for a
// cell height h. Dot coordinates count 4 units across and h/4 down from there, so dot column u
// lies in cell column u / 2 and dot row v in text row v / 4.
#include "map/map_lines.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kelm::map {

uint8_t DotBit(int dx, int dy) {
  static constexpr uint8_t kBits[2][4] = {{0x01, 0x02, 0x04, 0x40}, {0x08, 0x10, 0x20, 0x80}};
  return kBits[dx & 1][dy & 3];
}

LinePen::LinePen(platform::ScreenModel& screen, int firstRow, int lastRow, float cellHeight)
    : screen_(screen) {
  firstRow = std::max(firstRow, 1);
  lastRow = std::min(lastRow, platform::MaxScreenRows);
  uMin_ = 2;
  uMax_ = 2.0 * (screen.VisibleCols() + 1);
  vMin_ = 4.0 * firstRow;
  vMax_ = 4.0 * (lastRow + 1);
  if (vMax_ < vMin_) vMax_ = vMin_;
  unitsPerDotV_ = cellHeight > 0 ? cellHeight / 4.0 : 2.0;
}

void LinePen::MoveTo(float x, float y, bool dotted) {
  u_ = (double(x) + 4) / 4;
  v_ = double(y) / unitsPerDotV_ + 2;
  dotted_ = dotted;
  startDrawn_ = false;
  phase_ = 0;
}

void LinePen::LineTo(float x, float y) {
  const double u1 = (double(x) + 4) / 4, v1 = double(y) / unitsPerDotV_ + 2;
  double u0 = u_, v0 = v_;
  bool startKept = startDrawn_;
  u_ = u1;
  v_ = v1;
  startDrawn_ = false;
  if (!std::isfinite(u0) || !std::isfinite(v0) || !std::isfinite(u1) || !std::isfinite(v1)) return;

  // Liang-Barsky: the part of the segment inside the dot area.
  const double du = u1 - u0, dv = v1 - v0;
  double t0 = 0, t1 = 1;
  const double eps = 1e-9;
  const double p[4] = {-du, du, -dv, dv};
  const double q[4] = {u0 - uMin_, uMax_ - eps - u0, v0 - vMin_, vMax_ - eps - v0};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
    if (t0 > t1) return;
  }
  if (t0 > 0) startKept = false;
  const bool endInside = t1 >= 1;
  const double cu0 = u0 + t0 * du, cv0 = v0 + t0 * dv;
  const double cu1 = u0 + t1 * du, cv1 = v0 + t1 * dv;
  int a = int(std::floor(cu0)), b = int(std::floor(cv0));
  const int a1 = int(std::floor(cu1)), b1 = int(std::floor(cv1));

  // Bresenham from the start dot to the end dot; the start dot was set by the segment before.
  const int sa = a < a1 ? 1 : -1, sb = b < b1 ? 1 : -1;
  const int da = std::abs(a1 - a), db = -std::abs(b1 - b);
  int err = da + db;
  bool first = true;
  for (;;) {
    if (!(first && startKept)) Plot(a, b);
    first = false;
    if (a == a1 && b == b1) break;
    const int e2 = 2 * err;
    if (e2 >= db) {
      err += db;
      a += sa;
    }
    if (e2 <= da) {
      err += da;
      b += sb;
    }
  }
  startDrawn_ = endInside;
}

// Sets one dot (every other one on a dotted line).
void LinePen::Plot(int u, int v) {
  if (dotted_ && (phase_++ & 1) != 0) return;
  if (u < uMin_ || u >= uMax_ || v < vMin_ || v >= vMax_) return;
  if (colour_ != 0)
    screen_.SetDots(v / 4, u / 2, DotBit(u & 1, v & 3), colour_);
  else
    screen_.SetDots(v / 4, u / 2, DotBit(u & 1, v & 3));
}

}  // namespace kelm::map
