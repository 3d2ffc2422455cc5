// The ports' states on every page, the notices cleared when over and the notice of lost data held
// until seen (see notices.h).
#include "ui/notices.h"

#include <string>

#include "core/state.h"
#include "platform/platform.h"
#include "platform/screen.h"
#include "serial/ports.h"
#include "text/text.h"
#include "ui/prompts.h"
#include "ui/while_asked.h"

namespace kelm {

namespace {

struct Kept {
  std::string portField;     // the field last drawn at the end of row R - 1 ("|TNC OK"), "" none
  int portFieldRow = 0;      // the row it was drawn on
  std::string lostData;      // the notice of lost data kept, "" none
  double lostDataShownAt = 0;  // when a pass last ended with it on the screen, 0 not yet
};
Kept& K() {
  static Kept k;
  return k;
}

// True when the screen shows `text` at `row` from `col` on. (A text printed as UTF-8 covers as
// many cells as it has bytes, its characters first: those cells read back as its bytes, then
// blanks.)
bool Shows(int row, int col, std::string_view text) {
  if (col < 1) return false;
  return platform::Screen().Read(row, col, int(text.size())).compare(0, text.size(), text) == 0;
}

// The question line as ShowOnQuestionLine leaves it for `text`.
bool QuestionLineShows(std::string_view text) {
  return Shows(G.scr.ScreenRows - 2, 1, text::Left(" " + std::string(text), 80));
}

void ForgetLostDataNotice() {
  K().lostData.clear();
  K().lostDataShownAt = 0;
}

// Draws `field` at the end of row R - 1; the columns of the field drawn before that it leaves are
// blanked when that one is still there (`oldShown`).
void DrawPortStates(const std::string& field, bool oldShown) {
  Kept& k = K();
  const int row = G.scr.ScreenRows - 1;
  const int width = int(field.size()), oldWidth = int(k.portField.size());
  platform::ColourScope c(platform::colour::Cyan);  // the operating status line's colour
  if (oldShown && oldWidth > width)
    platform::Screen().PrintAt(row, 81 - oldWidth, text::Space(oldWidth - width) + field);
  else if (!field.empty())
    platform::Screen().PrintAt(row, 81 - width, field);
  k.portField = field;
  k.portFieldRow = row;
}

// The field for the states now: "|" + them, "" for none.
std::string PortStatesField() {
  const std::string states = PortStateText();
  return states.empty() ? std::string() : "|" + states;
}

// True when the field drawn last is still on the screen where it was drawn.
bool OldFieldShown() {
  const Kept& k = K();
  return !k.portField.empty() && k.portFieldRow == G.scr.ScreenRows - 1 &&
         Shows(k.portFieldRow, 81 - int(k.portField.size()), k.portField);
}

}  // namespace

void KeepPortStatesShown() {
  if (G.scr.ScreenDozing) return;
  const std::string field = PortStatesField();
  const int row = G.scr.ScreenRows - 1;
  const bool oldShown = OldFieldShown();
  if (field == K().portField) {
    // The same states: put back only where the page left the row empty. The row is the page's own
    // otherwise (a warning, the last line of the view page).
    if (!oldShown && !field.empty() && text::Trim(platform::Screen().Row(row)).empty()) DrawPortStates(field, false);
    return;
  }
  // A change is shown at once, over the end of whatever the row shows.
  DrawPortStates(field, oldShown);
}

void EndRowWithPortStates(int keepCols) {
  if (G.scr.ScreenDozing) return;
  const std::string field = PortStatesField();
  if (80 - int(field.size()) >= keepCols) DrawPortStates(field, false);
}

void ClearNoticeShown(std::string_view text) {
  if (!text.empty() && QuestionLineShows(text)) platform::Screen().PrintAt(G.scr.ScreenRows - 2, 1, text::Space(80));
}

void ShowLostDataNotice(std::string_view text) {
  K().lostData = std::string(text);
  K().lostDataShownAt = 0;
  ShowOnQuestionLine(text);
}

void KeepLostDataNoticeShown() {
  Kept& k = K();
  if (k.lostData.empty() || OperatorAsked()) return;
  const double now = platform::EpochNow();
  if (QuestionLineShows(k.lostData)) {
    if (k.lostDataShownAt == 0) k.lostDataShownAt = now;
    return;
  }
  // Drawn over: put back, unless it has stood long enough to be read.
  if (k.lostDataShownAt != 0 && now - k.lostDataShownAt >= LostDataNoticeSeconds) {
    ForgetLostDataNotice();
    return;
  }
  ShowOnQuestionLine(k.lostData);
  k.lostDataShownAt = now;
}

void OperatorKeyTaken() {
  if (K().lostDataShownAt != 0) ForgetLostDataNotice();
}

void ResetNotices() { K() = Kept{}; }

}  // namespace kelm
