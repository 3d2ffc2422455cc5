// The operator's keys (see keyboard.h): one key a pass, the dispatch tables, the after-dispatch steps.
#include "core/keyboard.h"

#include "core/mainloop.h"
#include "core/prompts.h"
#include "core/state.h"
#include "files/persistence.h"
#include "map/redraw.h"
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
      G.rt.ReferenceRange = G.set.ViewRange;
      G.rt.ScreenDozing = false;
      RedrawMap();
      G.rt.AuxLastTime = 0;
      break;
    case '\t':
      if (!G.rt.ScreenDozing) DrawSetupStatus();
      break;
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
    default: break;
  }
}

}  // namespace

void MouseStep() {}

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
