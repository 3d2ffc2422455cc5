// Bulletins and announcements (see bulletins.h): the sorted bulletin lines with their replacement
// rule, the bulletin groups the operator asked for, the "QST" alert, the bulletin page (B) with
// its group separators, erasing it (Alt-E), and the groups question of INPUT MY.
// A bulletin line is a 12-character header (sender + ">" + identifier, cut so that the
// identifier stays visible for long calls) followed by ":" and the text; a newer text under the
// same header replaces the older one.
#include "messaging/bulletins.h"

#include <string>

#include "core/state.h"
#include "decode/decode_state.h"
#include "decode/message_text.h"
#include "decode/status_lines.h"
#include "messaging/message_commands.h"
#include "messaging/message_state.h"
#include "platform/platform.h"
#include "platform/screen.h"
#include "text/text.h"
#include "ui/morse.h"
#include "ui/prompts.h"
#include "ui/while_asked.h"

namespace kelm {

using text::InStr;
using text::Left;
using text::Mid;
using text::RTrim;

namespace {

constexpr int HeaderWidth = 12;  // characters of a bulletin line's header

// The group test: a bulletin to "BLN" + id + group is kept only when the group is one of the
// wanted ones (each entry compared with the group cut to the entry's length); no groups set
// means every group.
bool GroupWanted(std::string_view addressee) {
  if (addressee.size() <= 4) return true;
  const std::string groups = G.set.BlnGroups;
  if (text::Trim(groups).empty()) return true;
  const std::string group(addressee.substr(4));
  size_t start = 0;
  while (start <= groups.size()) {
    size_t comma = groups.find(',', start);
    if (comma == std::string::npos) comma = groups.size();
    // Blanks around an entry and empty entries ("WX, SKY," as typed) are not part of a group
    // name: an empty entry would otherwise match every group.
    const std::string entry = text::Trim(std::string_view(groups).substr(start, comma - start));
    if (!entry.empty() && Left(group, int(entry.size())) == entry) return true;
    start = comma + 1;
  }
  return false;
}

// The 12-character header of a bulletin from `sender` to `addressee`.
std::string BulletinHeader(std::string_view sender, std::string_view addressee) {
  const std::string from = RTrim(sender);
  std::string id;
  if (addressee.size() > 4) {
    id = Mid(addressee, 4);  // the identifier and the group name
  } else {
    const int n = std::min(int(from.size()), 9);
    id = std::string(from.size() > 6 ? "B" : " ") + text::Right(addressee, 10 - n);
  }
  return Left(from + ">" + id + text::Space(7), HeaderWidth);
}

// The text of the payload: from the ":" after the addressee field up to its message number.
std::string BulletinText(std::string_view line, int colonPos) {
  const std::string_view said = text::MidView(line, colonPos + 10);
  if (said.empty()) return "";
  return std::string(said.substr(0, 1)) + std::string(SplitMessageText(said.substr(1)).text);
}

// The sender of a bulletin line: its header up to the ">".
std::string_view Sender(std::string_view line) {
  const std::string_view header = text::LeftView(line, HeaderWidth);
  return header.substr(0, std::min(header.find('>'), header.size()));
}

bool Dozing() {
  return G.scr.ScreenDozing;
}

}  // namespace

void FileBulletin(std::string_view line, int colonPos, std::string_view sender, std::string_view addressee) {
  auto& m = G.msg;
  // The station's own bulletins are on its page whatever groups it reads.
  const bool own = RTrim(sender) == RTrim(G.dec.StationLine[0].Mid(1, 10));
  if (!own && !GroupWanted(addressee)) return;
  const std::string header = BulletinHeader(sender, addressee);
  const std::string fresh = text::Pad(header + BulletinText(line, colonPos), BulletinLineWidth);

  int insertAt = 1, replaced = 0;
  for (int i = 1; i <= m.BulletinCount; ++i) {
    const std::string& held = m.BulletinLines[size_t(i)];
    if (held == fresh) return;  // heard again: nothing changes, no second alert or reminder
    if (fresh > held) insertAt = i + 1;
    if (Left(held, HeaderWidth) == header) {
      replaced = i;
      break;
    }
  }

  m.NewBulletin = true;
  AppendChrono(header + text::Space(5) + RTrim(Mid(fresh, HeaderWidth + 1)));
  int at = replaced;
  if (replaced == 0) {
    // With the page full the last line is lost (or the new one, when it sorts last).
    if (insertAt > MaxMessages) return;
    if (m.BulletinCount < MaxMessages) ++m.BulletinCount;
    for (int i = m.BulletinCount; i > insertAt; --i)
      m.BulletinLines[size_t(i)] = m.BulletinLines[size_t(i - 1)];
    at = insertAt;
    if (SecondsSince(m.LastBulletinAlert) > 10) {
      PlayMorse("QST");
      m.LastBulletinAlert = Now();
    }
  }
  m.BulletinLines[size_t(at)] = fresh;
  if (replaced == 0 && Mid(fresh, 14, 3) == "NS\\" && !Dozing())  // (after the question open, if any)
    WhenNotAsked("radiogram form", [] { ShowRadiogram(1, 0); });
  if (G.set.PrinterLogMask & 1) platform::PrintLine(RTrim(fresh));
}

void ShowBulletinPage() {
  auto& m = G.msg;
  auto& scr = platform::Screen();
  const int rows = G.scr.ScreenRows;
  bool separators = rows >= 43 || m.SeparatorCount + m.BulletinCount <= 22;
  if (separators) m.SeparatorCount = 0;
  ShowMessage("");
  ClearScreen();
  G.scr.DisplayMode = "BLTN";
  G.msg.PageTopRow = 0;
  if (!text::Trim(G.set.BlnGroups).empty())
    scr.PrintAt(2, 3, "BULLETINS ONLY TO " + G.set.BlnGroups);
  else
    scr.PrintAt(2, 3, " BULLETINS OF GENERAL INTEREST  ");
  scr.PrintAt(2, 47, " alt-E to ERASE, N for NTS ");
  int row = 4;
  std::string previous;
  for (int i = 1; i <= m.BulletinCount && row <= rows; ++i) {
    const std::string& line = m.BulletinLines[size_t(i)];
    // The lines of one sender stay together; the whole sender is compared (not only its first
    // four characters), so that NOCALL-3 and NOCALL-4 are told apart.
    if (separators && i > 1 && Sender(line) != Sender(previous)) {
      ++m.SeparatorCount;
      ++row;  // the empty line between the lines of two senders
      if (row > rows) break;
    }
    scr.PrintAt(row++, 1, Left(line, 80));
    previous = line;
  }
  m.NewBulletin = false;
  ShowMessage("Use INPUT-MY-BLNgrps to enter what Bulletin Groups you want to receive");
}

void EraseBulletins() {
  G.msg.BulletinCount = 0;
  ShowBulletinPage();
}

void EnterBulletinGroups() {
  std::string answer;
  float unused = 0;
  if (!AskLine(answer, unused, "Enter BULLETIN Group calls separated by commas")) return;  // Esc: kept
  G.set.BlnGroups = text::UCase(answer);
}

bool NewBulletinWaiting() {
  return G.msg.NewBulletin;
}

}  // namespace kelm
