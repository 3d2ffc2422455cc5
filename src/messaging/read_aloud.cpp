// New traffic read aloud in Morse (see read_aloud.h): "de " + the sender's call + the text of the
// newest chronological entry. The entry's layout is Call9, a blank, the day, hour and minute of
// receipt and a blank, then the text from column 18.
#include "messaging/read_aloud.h"

#include <string>

#include "core/state.h"
#include "decode/status_lines.h"
#include "text/text.h"
#include "ui/morse.h"
#include "ui/prompts.h"

namespace kelm {

void ReadNewestAloud() {
  if (!G.set.CwReadOn) return;
  const std::string entry = text::Pad(NewestChrono(), 80);
  EchoPacketLine(entry, 6);
  // The text starts at column 18, right after the receive time (a column further on, such as 25,
  // would skip the first characters of every status and message text: all of a short one).
  PlayMorse("de " + text::Left(entry, 9) + text::RTrim(text::Mid(entry, 18)));
}

}  // namespace kelm
