// Outgoing messages and the message page (see outgoing.h). An outgoing line is retried with a
// period that grows from 8 s until the addressee acknowledges it; lines to one addressee go out
// one after the other (only the oldest unacknowledged one is sent), lines to "NWS-" addressees in
// parallel, lines to MSG, LOG and REPLY never.
#include "messaging/outgoing.h"

#include <algorithm>
#include <array>
#include <string>

#include "core/display_mode.h"
#include "core/state.h"
#include "core/time_stamps.h"
#include "decode/decode_state.h"
#include "decode/message_text.h"
#include "decode/status_lines.h"
#include "messaging/bulletins.h"
#include "messaging/message_commands.h"
#include "messaging/message_state.h"
#include "messaging/messages.h"
#include "platform/platform.h"
#include "platform/screen.h"
#include "serial/tnc_control.h"
#include "text/text.h"
#include "text/utf8.h"
#include "transmit/paths.h"
#include "transmit/scheduler.h"
#include "transmit/transmit_state.h"
#include "ui/prompts.h"

namespace kelm {

using text::InStr;
using text::Left;
using text::Mid;
using text::Pad;
using text::UCase;

namespace {

// Sizes the list of addressees that MessageStep keeps during one pass; the count is checked
// against it before each entry is added.
constexpr int MaxServed = 20;  // addressees served in one message step

bool Acknowledged(const std::string& line) {
  return UCase(Mid(line, 13, 6)) == "*ACK* ";
}

// The line without its "{" number part.
std::string WithoutNumber(const std::string& line) {
  return std::string(SplitMessageText(line).text);
}

// Lines kept on the page but never sent.
bool NeverSent(const std::string& line) {
  // Three letters decide, so an addressee "REPLY" is held back through "REP".
  const std::string to = Mid(line, 4, 3);
  return to == "MSG" || to == "LOG" || to == "REP";
}

// The addressee the compose dialog proposes, and its path prefix.
void DefaultAddressee(std::string_view command, std::string& to, std::string& prefix) {
  auto& m = G.msg;
  prefix = "To ";
  to.clear();
  const int hooked = G.dec.HookedIndex;
  if (hooked >= 0 && hooked <= G.dec.StationTop) {
    to = Left(G.dec.StationLine[size_t(hooked)].View(), 9);
    G.dec.HookedIndex = -1;
  } else if (command == "S" && m.OutgoingCount >= 1 &&
             !text::Trim(Mid(m.OutgoingLines[size_t(m.OutgoingCount)], 4, 9)).empty()) {
    const std::string& previous = m.OutgoingLines[size_t(m.OutgoingCount)];
    to = Mid(previous, 4, 9);
    prefix = Left(previous, 3);
  } else if (m.IncomingCount >= 1) {
    const std::string from = Left(m.IncomingLines[size_t(m.IncomingCount)], 9);
    if (InStr(from, ":") == 0) to = from;  // a group line has no single sender to answer
  }
  if (text::StartsWith(to, "BLN") && to.size() >= 4) {
    // The next bulletin identifier: BLN1 proposes BLN2, after BLN9 comes BLNA, after BLNZ BLN0.
    char& id = to[3];
    id = id == '9' ? 'A' : char(id + 1);
    if (id > 'Z') id = '0';
  }
}

// Asks a line of text; returns it as typed (AskLine upper-cases its answer), or nothing when the
// question was cancelled with Esc.
std::optional<std::string> AskText(std::string_view prompt) {
  std::string answer;
  std::string typed(prompt);
  float unused = 0;
  if (!AskLine(answer, unused, typed)) return std::nullopt;
  return answer.empty() ? std::string() : typed;
}

}  // namespace

int MessagePageTopRow() {
  return std::max(1, G.scr.ScreenRows - 2 - G.msg.IncomingCount - G.msg.OutgoingCount);
}

void ComposeMessage(std::string_view command) {
  auto& m = G.msg;
  if (m.IncomingCount + m.OutgoingCount >= 22) {
    const bool removed = EraseOutgoing(true);
    if (!removed || m.IncomingCount + m.OutgoingCount > 21) {
      ShowMessage(" *** MESSAGE buffer full!   ");
      return;
    }
  }
  // The keyboard lock refuses new lines (a line typed under it would overwrite the last one).
  if (G.set.LockOn || m.OutgoingCount >= MaxMessages) return;
  std::string to, prefix;
  DefaultAddressee(command, to, prefix);
  ++m.OutgoingCount;
  m.OutgoingLines[size_t(m.OutgoingCount)].clear();
  ShowMessagePage();
  // Esc at To: or at the text cancels the message: its line goes again and nothing is sent.
  const int numberBefore = m.MessageNumber;
  auto cancel = [&] {
    m.MessageNumber = numberBefore;
    m.OutgoingLines[size_t(m.OutgoingCount)].clear();
    --m.OutgoingCount;
    ShowMessagePage();
  };

  const std::optional<std::string> addressee = AskText("To:" + text::RTrim(to));
  if (!addressee) return cancel();
  std::string answer = UCase(*addressee);
  if (!answer.empty() && answer[0] == ' ') answer.erase(0, 1);
  if (!answer.empty()) {
    const int slash = InStr(answer, "/");
    prefix = slash > 0 ? Pad(Mid(answer, slash + 1, 2), 2) + " " : "To ";
    G.msg.MessageNumber = 0;
    to = Left(Pad(slash > 0 ? Left(answer, slash - 1) : answer, 9), 9);
  }
  to = Left(Pad(to, 9), 9);
  const int row = MessagePageTopRow() + m.OutgoingCount - 1;

  const std::optional<std::string> typed = AskText("Entr MsgText:           ");
  if (!typed) return cancel();
  std::string said = *typed;
  if (said.size() == 1) {
    const int n = int(text::Val(said));
    if (n >= 1 && n < m.OutgoingCount && Mid(m.OutgoingLines[size_t(n)], 14, 3) != "ACK") {
      // The copy leaves out the number and the blanks added before it.
      said = text::RTrim(Mid(WithoutNumber(m.OutgoingLines[size_t(n)]), 14));
      platform::Screen().PrintAt(row, 14, said);
      const std::optional<std::string> more = AskText("Entr MsgText:           ");
      if (!more) return cancel();
      said += *more;
    }
  }
  if (said.empty() || text::Trim(to).empty()) return cancel();
  // (Typed text goes out as typed, a character beyond ASCII as its UTF-8 bytes: cut to 67 bytes
  // between characters.)
  const std::string line = prefix + to + ":" + std::string(text::CutAtCharacter(said, 67));
  NumberAndStore(line, "");
  if (line.size() > 6 && line[6] == '-') TrafficHeard(line, 3, "MY-WX", text::RTrim(to));
  MessageStep("");
  if (Mid(m.OutgoingLines[1], 4, 5) == "REPLY" && m.OutgoingCount > 1) DeleteOutgoing(1);
  ShowMessagePage();
}

void NumberAndStore(std::string line, std::string_view numberPrefix) {
  auto& m = G.msg;
  if (m.OutgoingCount < 1 || m.OutgoingCount > MaxMessages) return;
  // A short text gets four blanks before its number.
  if (int(line.size()) - 13 < 20) line += "    ";
  line += "{" + std::string(numberPrefix) + text::NumBare(m.MessageNumber);
  const size_t i = size_t(m.OutgoingCount);
  m.OutgoingDue[i] = Now() - 1;
  m.OutgoingPeriod[i] = 8;
  AppendChrono(">" + Mid(line, 4, 9) + TimeStampLocal() + Mid(line, 13));
  m.OutgoingLines[i] = line;
  m.MessageNumber = m.MessageNumber + 1 > 74 ? 0 : m.MessageNumber + 1;
}

void MessageStep(std::string_view selector) {
  auto& m = G.msg;
  auto& tx = G.tx;
  const bool forced = tx.XmtNow == "X";
  if (!forced && !G.set.TransmitOn) return;
  const float now = Now();
  tx.NextMessageDue = now + G.set.MaxBeaconSecs;
  tx.MessagesPending = false;
  tx.OutgoingLines = m.OutgoingCount;
  std::array<std::string, MaxServed> served;
  int servedCount = 0;
  for (int i = 1; i <= m.OutgoingCount; ++i) {
    const std::string& line = m.OutgoingLines[size_t(i)];
    if (Acknowledged(line) || NeverSent(line)) continue;
    const std::string to = Mid(line, 4, 9);
    if (std::find(served.begin(), served.begin() + servedCount, to) != served.begin() + servedCount) continue;
    tx.MessagesPending = true;
    float& due = m.OutgoingDue[size_t(i)];
    if (due > now && due < tx.NextMessageDue) tx.NextMessageDue = due;
    const bool bulletin = Mid(line, 4, 3) == "BLN";
    // Filed with the whole addressee: cut to "BLN" + id, a group bulletin (BLN1WX) and a plain one
    // (BLN1) would share a header and replace each other on the page in every pass, each time as
    // a new bulletin with its reminder.
    if (bulletin) FileBulletin(line, 3, Left(G.dec.StationLine[0].View(), 10), text::RTrim(Mid(line, 4, 9)));
    if ((now >= due || forced) && (bulletin || selector != "B")) {
      // A short-term bulletin (a digit for its identifier) keeps growing without a ceiling.
      const bool capOn = !(bulletin && text::CharAt(line, 7) < 'A');
      if (!text::StartsWith(line, "To "))
        UseNamedPath(line);
      else
        SelectPath(1);
      std::string frame = ":" + Mid(line, 4);
      // The reply form tells the addressee that the station understands it and acknowledges the
      // addressee's newest message with it (bulletins and NWS lines go to no one who answers).
      if (G.set.ReplyAckOn && !bulletin && !text::StartsWith(to, "NWS-")) frame += "}" + LastNumberFrom(to);
      TransmitPacket(2, frame);
      if (!forced) {
        DecayPeriod(m.OutgoingPeriod[size_t(i)], 1.6f, 1, capOn, due);
        tx.NextMessageDue = due;
      }
    }
    if (!text::StartsWith(to, "NWS-") && servedCount < MaxServed) served[size_t(servedCount++)] = to;
  }
}

bool EraseOutgoing(bool automatic) {
  auto& m = G.msg;
  if (G.set.LockOn || (!automatic && !OnMessagePage())) return false;
  bool removed = false;
  for (int i = 1; i <= m.OutgoingCount; ++i) {
    const std::string& line = m.OutgoingLines[size_t(i)];
    if (Acknowledged(line) || Mid(line, 4, 3) == "LOG") {
      DeleteOutgoing(i);
      removed = true;
      break;
    }
  }
  if (!removed && !automatic && m.OutgoingCount >= 1) {
    std::string answer;
    float n = 0;
    AskLine(answer, n, "Erase which OUTGOING line number");
    if (!answer.empty() && n >= 1 && n <= float(m.OutgoingCount)) {
      DeleteOutgoing(int(n));
      removed = true;
      MessageStep("");
    }
  }
  ShowMessagePage();
  return removed;
}

void EraseOutgoing() {
  EraseOutgoing(false);
}

void DeleteOutgoing(int n) {
  auto& m = G.msg;
  if (n < 1 || n > m.OutgoingCount) return;
  const int oldTop = MessagePageTopRow();
  for (int i = n; i < m.OutgoingCount; ++i) {
    m.OutgoingLines[size_t(i)] = std::move(m.OutgoingLines[size_t(i + 1)]);
    m.OutgoingDue[size_t(i)] = m.OutgoingDue[size_t(i + 1)];
    m.OutgoingPeriod[size_t(i)] = m.OutgoingPeriod[size_t(i + 1)];
  }
  m.OutgoingLines[size_t(m.OutgoingCount)].clear();
  --m.OutgoingCount;
  G.tx.OutgoingLines = m.OutgoingCount;
  if (OnMessagePage()) platform::Screen().PrintAt(oldTop, 1, text::Space(80));
}

void ShowMessagePage() {
  auto& m = G.msg;
  auto& scr = platform::Screen();
  const int top = MessagePageTopRow();
  // Rows the block covered when it was drawn higher up are blanked.
  if (OnMessagePage() && m.PageTopRow > 0)
    for (int r = m.PageTopRow; r < top; ++r) scr.PrintAt(r, 1, text::Space(80));
  int row = top;
  for (int i = 1; i <= m.OutgoingCount; ++i)
    scr.PrintAt(row++, 1, Pad(WithoutNumber(m.OutgoingLines[size_t(i)]), 80));
  for (int i = 1; i <= m.IncomingCount; ++i) {
    const std::string& line = m.IncomingLines[size_t(i)];
    // Padded and cut by characters, so the line's last character stays in column 77 whatever
    // characters of several bytes the text holds.
    const std::string_view last = std::string_view(line).substr(text::WithoutLastCharacter(line).size());
    scr.PrintAt(row++, 1, text::PadShown("Fm " + WithoutNumber(line), 76) + std::string(last));
  }
  m.PageTopRow = top;
  G.scr.DisplayMode = "READ";
}

void ShowMessageCountdowns() {
  auto& m = G.msg;
  const int top = MessagePageTopRow();
  const float now = Now();
  for (int i = 1; i <= m.OutgoingCount; ++i)
    platform::Screen().PrintAt(top + i - 1, 79, CountdownField(m.OutgoingDue[size_t(i)] - now));
}

void ShowMessageHelp() {
  auto& scr = platform::Screen();
  ClearScreen();
  G.msg.PageTopRow = 0;
  G.scr.DisplayMode = "MHLP";
  scr.PrintAt(2, 4, " MESSAGES TO/FROM YOU and MSGgroups " + G.set.MsgGroups);
  static const char* const kLines[] = {
      "You have one page for FROM/TO messages.  More msgs will be rejected.   Use S to",
      "send, E to erase your lines or K to kill old msgs.  Use F2 to REPLY to last msg",
      "Use  /XX after TO call to indicate which OPS-DIGI path to use.   To copy a msg,",
      "enter a single digit line#.  Send shorterm Bulletins to BLN# & longterm announ-",
      "ncements to BLNA, or to groups as BLN#GRP.   Msgs are saved on the ALL page and",
      "LOGS directory if LOG is on.  Msgs to LOG & MSG are saved but not sent.  If 1st",
      "msg is to REPLY, KELM AutoAnswers incoming msgs.  W shows WHEN is next xmission",
      "",
      "Lines to one station are delivered one after the other: the next line goes out",
      "only when the previous one is acknowledged.  Unacknowledged lines are retried.",
      "",
      "Lines to NWS- calls go out in parallel and may arrive in any order.  Retries go",
      "on until acknowledged, for delivery on HF or over poor paths.",
      "",
      "Hit N to see NTS traffic and ALT-N to send NTS traffic.",
  };
  int row = 4;
  for (const char* line : kLines) scr.PrintAt(row++, 1, line);
  ShowMenuLine(false);
}

void MessageLinesMidnight() {
  auto& m = G.msg;
  // A due time such as 86390 would lie almost a day ahead after midnight. Counting the period from
  // 0 instead makes a line with a period of 120 s due two minutes into the new day.
  for (int i = 1; i <= std::min(10, m.OutgoingCount); ++i)
    m.OutgoingDue[size_t(i)] = m.OutgoingPeriod[size_t(i)];
}

// Changes only the due time, so the retry period goes on growing from its present value; a line
// number out of range is ignored.
void SetMessageLineDue(int lineNumber, float when) {
  if (lineNumber >= 1 && lineNumber <= G.msg.OutgoingCount) G.msg.OutgoingDue[size_t(lineNumber)] = when;
}

}  // namespace kelm
