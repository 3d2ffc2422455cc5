// The map view: the flat projection of latitude and longitude onto the virtual screen (640 x 200
// units on 80 x 25 cells of 8 x 8 units; as many cells as the screen has, at the layout's cell
// height) and back, the perspective tilt, text cells, the zoom keys and the mouse zoom bar, the range
// limits, the region hint, the map cursor and the map status line.
// Entry points: Xval, Yval, ScreenToGeo, Perspective, CellOf (everything that places something on
// the map); Zoom, IsZoomKey, MoveMapCursor, CursorToCenter, TogglePerspective,
// ReturnToHomeView (the key dispatcher and the mouse step); ClampRange,
// ShowMapStatusLine, ShowCursor (the map redraw).
#pragma once

#include <string>
#include <string_view>

#include "platform/platform.h"

namespace kelm {

// x of a longitude (degrees west): G.scr.ScreenMidX (320) at the view centre, growing eastward; 20000 or -20000 for
// a point more than two ranges east or west, so later integer conversions stay in range.
float Xval(float lon);
// y of a latitude: G.scr.ScreenMidY (100) at the view centre, growing southward; +-20000 as for Xval.
float Yval(float lat);
// The latitude and longitude shown at virtual point (x, y) (no tilt undone).
void ScreenToGeo(float x, float y, float& lat, float& lon);
// Tilts (x, y) as seen from above and behind: the bottom edge stays, the top edge moves to three
// quarters down (y 150 of 200) at half width around the centre column.
void Perspective(float& x, float& y);
// A tilted y as on a screen 200 units high (the height the tilt's thresholds are given for).
float PerspectiveHeight(float y);
// The text cell of virtual point (x, y) (x / CellWidth and y / CellHeight, rounded half to even);
// true when it lies on the screen (0 < column <= ScreenCols, 0 < row <= ScreenRows: 80 and 25 on
// the screen of 80 x 25), and only then are row and column set.
bool CellOf(float x, float y, int& row, int& col);

// The zoom keys of the map page (PgUp, PgDn, Ctrl-PgUp, Ctrl-PgDn, Home, taken by the second byte
// of an extended key, upper-cased): multiplies ViewRange and ReferenceRange by the key's factor and
// computes the region hint. False for any other key. The caller re-centres and redraws.
bool Zoom(const std::string& key);
// True for a zoom key: PgUp, PgDn, Ctrl-PgUp, Ctrl-PgDn, Home (by the second byte of the extended key).
bool IsZoomKey(const std::string& key);
// The region code suggested for a cursor at (lat, lon west): "CEN", "WES", "NW", "SE", "NEA", "EAS", "MID".
std::string RegionHint(float lat, float lon);
// Keeps ViewRange within 1/32 .. 8192, and above 1/8 unless the last map drawn has 2400 units a
// degree or more.
void ClampRange();

// Moves the map cursor north and east by the given numbers of virtual units at the scale of the
// last redraw (the same numbers of degrees before the first), then redraws the cursor.
void MoveMapCursor(float northUnits, float eastUnits);
// Moves the map centre after a tracked station at (lat, lon) that nears the edge of the view, and
// then redraws (the station table's follow-up for a tracked station, the replay's auto-track).
void AutoTrack(float lat, float lon);
// Puts the map cursor back on the view centre (Esc).
void CursorToCenter();
// Toggles the perspective view and redraws the map (Y).
void TogglePerspective();
// Returns the view to the home view and redraws (End): the view saved with the configuration, or,
// when none was saved, the own position (the map list's default view without one).
void ReturnToHomeView();
// The range the own position is shown at when no view was saved, miles.
constexpr float OwnPositionRange = 128;
// True when the configuration holds no view of its own (its centre is 0, 0).
bool NoViewSaved();
// Centres the view on the own position at OwnPositionRange; false (the view as it was) when the
// station has no own position yet.
bool ViewOwnPosition();
// After the operator set the own position: with no saved view the map shows it (redrawn when on
// screen; a range wider than OwnPositionRange narrows to it), as End and the next start then do.
void OwnPositionEntered();

// The map cursor: erases the old "*", draws it at the cursor position and shows the position
// text at rows 2 and 3. Nothing while the screen dozes.
void ShowCursor();
// The map status line on row ScreenRows - 1: the range, the switched-off features (in the message
// field) and the track memory use.
void ShowMapStatusLine();
// The letters of the switched-off map features, each followed by a blank ("" when all are on).
std::string FeaturesOffText();

}  // namespace kelm
