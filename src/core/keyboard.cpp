// The operator's keys (see keyboard.h): one key a pass, the dispatch tables, the after-dispatch steps.
#include "core/keyboard.h"

#include "core/mainloop.h"
#include "core/prompts.h"
#include "core/setup_menu.h"
#include "core/state.h"
#include "decode/df.h"
#include "files/config.h"
#include "files/persistence.h"
#include "map/redraw.h"
#include "map/view.h"
#include "pages/lists.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/screen.h"
#include "text/text.h"

namespace kelm {

namespace {

// Single keys, in dispatch order.
void DispatchSingle(char key) {
  switch (key) {
    case 'Q': QuitDialog(); break;
    case ' ':
      ResetMapDisplays();
      G.rt.ReferenceRange = G.set.ViewRange;
      G.rt.ScreenDozing = false;
      RedrawMap();
      G.rt.AuxLastTime = 0;
      break;
    case '\t':
      if (!G.rt.ScreenDozing) DrawSetupStatus();
      break;
    case 'Y': TogglePerspective(); break;
    case '8': MoveMapCursor(20, 0); break;
    case '2': MoveMapCursor(-20, 0); break;
    case '6': MoveMapCursor(0, 20); break;
    case '4': MoveMapCursor(0, -20); break;
    case 27: CursorToCenter(); break;
    default: break;  // a key without an entry does nothing
  }
}

// Extended keys, by scan code.
void DispatchExtended(int scanCode) {
  switch (scanCode) {
    case platform::scan::F10:
      if (G.rt.ScreenDozing) {
        G.rt.ScreenDozing = false;
      } else {
        G.rt.ScreenDozing = true;
      }
      break;
    case platform::scan::Up: MoveMapCursor(5, 0); break;
    case platform::scan::Down: MoveMapCursor(-5, 0); break;
    case platform::scan::Right: MoveMapCursor(0, 5); break;
    case platform::scan::Left: MoveMapCursor(0, -5); break;
    case platform::scan::End: ReturnToHomeView(); break;
    case platform::scan::F5: FadePointKey(); break;
    case 31: {  // Alt-S: the SETUP menu, then save or show the positions as it answers
      std::string answer;
      SetupMenu(answer);
      G.diag.LastErrorCode = 0;
      if (answer == "SAVE") {
        SaveConfig();
      } else if (answer == "DoPos") {
        ShowPositionList();
        DrawOperStatus();
      }
      break;
    }
    default: break;
  }
}

// After a zoom or page step: the page it names again, or the map re-centred on the cursor.
void ShowAfterZoom() {
  const std::string& page = G.rt.LastCommandKey;
  if (page == "P") {
    ShowPositionList();
  } else if (page != "L" && page != "D" && page != "H" && page != "A" && page != "C") {
    G.set.CenterLat = G.view.CursorLat;
    G.set.CenterLon = G.view.CursorLon;
    RedrawMap();
  }
}

}  // namespace

void MouseStep() {
  G.rt.KeyText = MapMouseKey(platform::Platform().ReadMouse());
  if (G.rt.KeyText == "c") {
    G.rt.KeyText.clear();
    platform::Platform().SetMousePosition(320, int(G.view.ScreenMidY));
  }
}

void KeyboardStep() {
  if (G.rt.KeyText.empty()) G.rt.KeyText = InKey();
  if (!G.rt.PendingKey.empty()) {
    G.rt.KeyText = G.rt.PendingKey;
    G.rt.PendingKey.clear();
  }
  if (G.rt.KeyText.empty()) return;
  if (G.rt.KeyText.size() == 1) G.rt.KeyText = text::UCase(G.rt.KeyText);
  G.rt.LastCommandKey = G.rt.KeyText;
  if (G.rt.KeyText.size() == 1)
    DispatchSingle(G.rt.KeyText[0]);
  else if (ZoomAndPagingStep(G.rt.KeyText))
    ShowAfterZoom();
  else
    DispatchExtended(platform::ScanOf(G.rt.KeyText));

  G.rt.LastKeyTime = Now();
  if (G.rt.ScreenDozing) {
    platform::Screen().PrintAt(1, 1, " SCREEN is DOZing... Hit SPACE-BAR for map or 'L,P,H,D,R,T' to restore");
    G.rt.DisplayMode = "DOZ";
  }
  if (!text::StartsWith(G.rt.DisplayMode, " MP")) G.rt.HookedIndex = -1;
  G.rt.LastCommandKey.clear();
}

}  // namespace kelm
