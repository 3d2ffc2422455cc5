// The map view: the flat projection of latitude and longitude onto the virtual screen of 640 x 200
// units and back, the perspective tilt, text cells, the zoom keys and the mouse zoom bar, the range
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

// x of a longitude (degrees west): 320 at the view centre, growing eastward; 20000 or -20000 for
// a point more than two ranges east or west, so later integer conversions stay in range.
float Xval(float lon);
// y of a latitude: ScreenMidY at the view centre, growing southward; +-20000 as for Xval.
float Yval(float lat);
// The latitude and longitude shown at virtual point (x, y) (no tilt undone).
void ScreenToGeo(float x, float y, float& lat, float& lon);
// Tilts (x, y) as seen from above and behind: the bottom edge stays, the top edge moves to y 150 at
// half width around x 320.
void Perspective(float& x, float& y);
// The text cell of virtual point (x, y) (each coordinate / 8, rounded half to even); true when it
// lies on the screen (0 < column < 81, 0 < row < 26), and only then are row and column set.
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
