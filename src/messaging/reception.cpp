// Message reception (see messages.h). A message payload is ":" + a 9-character addressee field +
// ":" + text, optionally ending in "{" + a number. ReceiveMessage sorts it: a message to this
// station (its call exactly, or another SSID of its call), a bulletin, a message to one of the
// station's groups, or traffic between other stations. Only an exact match is answered.
#include <algorithm>
#include <string>

#include "core/display_mode.h"
#include "core/state.h"
#include "core/time_stamps.h"
#include "decode/decode_state.h"
#include "decode/status_lines.h"
#include "messaging/bulletins.h"
#include "messaging/message_commands.h"
#include "messaging/message_state.h"
#include "messaging/messages.h"
#include "messaging/outgoing.h"
#include "messaging/radiograms.h"
#include "messaging/read_aloud.h"
#include "platform/platform.h"
#include "platform/screen.h"
#include "serial/tnc_control.h"
#include "transmit/queries.h"
#include "transmit/transmit_state.h"
#include "ui/morse.h"
#include "ui/prompts.h"

namespace kelm {

using text::InStr;
using text::Left;
using text::Mid;
using text::Right;
using text::RTrim;
using text::UCase;

namespace {

constexpr std::string_view TrafficClasses = "!WARN ?WATCH+ADVIS*DRILL-CANCL=TEST ";

bool MessagePageShown() {
  return OnMessagePage() && !G.scr.ScreenDozing;
}

// The call up to its first "-", or its first 6 characters when it has none.
std::string BaseCall(std::string_view call) {
  const int dash = InStr(call, "-");
  return dash > 0 ? Left(call, dash - 1) : Left(call, 6);
}

// The addressee: the field up to the first blank from its third character, upper-cased.
std::string Addressee(std::string_view line, int colonPos) {
  const int blank = InStr(colonPos + 3, line, " ");
  if (blank > 0 && blank <= colonPos + 9) return UCase(Mid(line, colonPos + 1, blank - colonPos - 1));
  return UCase(Mid(line, colonPos + 1, 9));
}

// The line without its "{" part, the "{" searched from 5 characters before the end.
std::string WithoutNumber(const std::string& line) {
  const int brace = InStr(int(line.size()) - 5, line, "{");
  return brace > 0 ? Left(line, brace - 1) : line;
}

// True when a repeatable answer may go out now (see AnswerBurst), taking one from the credit.
bool TakeAnswerCredit() {
  auto& m = G.msg;
  const double now = platform::EpochNow();
  if (m.AnswerCreditAt == 0 || now < m.AnswerCreditAt) m.AnswerCreditAt = now;  // first use, or the clock was set back
  m.AnswerCredit = std::min(AnswerBurst, m.AnswerCredit + float((now - m.AnswerCreditAt) / AnswerEverySeconds));
  m.AnswerCreditAt = now;
  if (m.AnswerCredit < 1) return false;
  m.AnswerCredit -= 1;
  return true;
}

// A message to this station: a query, an acknowledgement, a reject, or a message to store.
void MessageForUs(std::string& line, int colonPos, std::string_view sender, bool exact) {
  const std::string text = Mid(line, colonPos + 11);
  const std::string head = UCase(Left(text, 3));
  if (head == "?KE") {
    AnswerQuery(line, colonPos, sender, 0);
    return;
  }
  if (head == "ACK") {
    AckReceived(sender, Mid(text, 4));
    return;
  }
  if (head == "REJ") {
    PlayMorse("NAK");
    return;
  }
  auto& m = G.msg;
  if ((G.set.PrinterLogMask & 2) && m.IncomingCount + m.OutgoingCount > 20 && exact) RemoveOldestIncoming();
  // Only an exact match with a number is acknowledged, then or later: keep any delayed
  // acknowledgement of another message pending when this one may not be answered.
  const std::string heldAck = G.tx.DelayedAckText;
  const float heldCount = G.tx.DelayedAckCounter;
  std::string ack;
  StoreIncoming(line, Left(sender, 9) + Left(Mid(line, colonPos + 10), 68), ack, sender);
  const bool answer = exact && ack.size() >= 5;
  const bool rejected = text::StartsWith(ack, ":rej");
  if (!answer || rejected) {
    // A rejected message was not stored: the delayed acknowledgement still pending for an earlier
    // duplicate must not turn into an acknowledgement of this one, which the sender would take for
    // delivered.
    G.tx.DelayedAckText = heldAck;
    G.tx.DelayedAckCounter = heldCount;
    if (!answer) return;
  }
  if ((rejected || G.dec.rx.PacketTag.rfind("DUPE[", 0) == 0) && !TakeAnswerCredit()) return;
  const std::string prefix = text::CharAt(line, colonPos - 1) == ':' ? ":" : "";
  TransmitPacket(3, prefix + Left(sender, 9) + ack);
  if (m.OutgoingCount >= 1 && Mid(m.OutgoingLines[1], 4, 5) == "REPLY")
    TransmitPacket(3, ":" + Left(sender, 9) + ":AA:" + Mid(m.OutgoingLines[1], 14));
}

}  // namespace

std::string ReceivedMessageNumber(std::string_view line) {
  const int brace = InStr(int(line.size()) - 5, line, "{");
  return brace > 0 ? Mid(line, brace + 1) : "";
}

void ReceiveMessage(std::string& line, int colonPos, std::string_view sender) {
  G.dec.rx.PacketTag = "Msg:";
  const std::string addressee = Addressee(line, colonPos);
  const std::string myCall = RTrim(G.set.MyCall);
  const bool exact = addressee == myCall;
  // Another SSID of the own call: the same base call (a shorter prefix of the call is not enough).
  const bool forUs = exact || (!myCall.empty() && BaseCall(addressee) == BaseCall(myCall));
  if (forUs) {
    MessageForUs(line, colonPos, sender, exact);
  } else if (text::StartsWith(addressee, "BLN")) {
    FileBulletin(line, colonPos, sender, addressee);
  } else if (InStr(G.set.MsgGroups, addressee) > 0) {
    const std::string heldAck = G.tx.DelayedAckText;
    const float heldCount = G.tx.DelayedAckCounter;
    std::string ack;
    StoreIncoming(line, addressee + ":" + Left(sender, 9) + Left(Mid(line, colonPos + 10), 64), ack, sender);
    G.tx.DelayedAckText = heldAck;  // group messages are never acknowledged
    G.tx.DelayedAckCounter = heldCount;
  } else {
    TrafficHeard(line, colonPos, sender, addressee);
  }
}

void StoreIncoming(std::string_view monitorLine, const std::string& storeLine, std::string& ackOut,
                   std::string_view sender) {
  auto& m = G.msg;
  int match = 0;
  for (int i = 1; i <= m.IncomingCount; ++i)
    if (m.IncomingLines[size_t(i)] == storeLine) match = i;
  // The number is read from the monitor line: a long text may have lost it in the stored form.
  const std::string number = ReceivedMessageNumber(monitorLine);
  ackOut = ":ack" + number;
  G.tx.DelayedAckText = ":" + Left(sender, 9) + ":ack" + number;

  if (match > 0) {
    const int copies = ++m.IncomingDupes[size_t(match)];
    G.dec.rx.PacketTag = "DUPE[" + std::to_string(copies) + "] " + Left(monitorLine, 70);
    G.tx.DelayedAckCounter = 1;
    if (copies > 3 && !G.set.MscatterOn) {
      ShowWarning(" Your ACKS to " + RTrim(sender) +
                  " may not be routed correctly.  Check your digipeater path");
      PlayMorse("?");
    }
    return;
  }

  if (m.IncomingCount + 1 > MaxMessages - 1 - m.OutgoingCount || m.IncomingCount >= MaxMessages) {
    ackOut = ":rej" + number;
  } else {
    ++m.IncomingCount;
    m.IncomingLines[size_t(m.IncomingCount)] = storeLine;
    m.IncomingDupes[size_t(m.IncomingCount)] = 0;
    AppendChrono(Left(storeLine, 9) + " " + TimeStampLocal() + Mid(WithoutNumber(storeLine), 10));
    if (!G.scr.ScreenDozing) {
      if (Mid(storeLine, 11, 3) != "NS\\")
        ShowMessagePage();
      else
        AutoReceipt();
    }
    ReadNewestAloud();
  }
  PlayMorse("K");
}

void AckReceived(std::string_view sender, std::string_view number) {
  auto& m = G.msg;
  if (number.empty()) return;  // an "ack" without a number names no line
  const std::string to = Left(sender, 9);
  for (int i = 1; i <= m.OutgoingCount; ++i) {
    std::string& line = m.OutgoingLines[size_t(i)];
    if (Mid(line, 4, 9) != to || Mid(line, 13, 6) == "*ACK* " || Right(line, int(number.size())) != number)
      continue;
    text::SetMid(line, 13, "*ACK* ");
    if (MessagePageShown()) ShowMessagePage();
    PlayMorse("R");
    for (int j = i + 1; j <= m.OutgoingCount; ++j) {
      if (Mid(m.OutgoingLines[size_t(j)], 4, 9) != to) continue;
      m.OutgoingDue[size_t(j)] = Now() - 1;
      m.OutgoingPeriod[size_t(j)] = 8;
      break;
    }
    MessageStep("");
    return;
  }
}

void TrafficHeard(std::string_view line, int colonPos, std::string_view sender, std::string_view addressee) {
  auto& m = G.msg;
  const std::string_view ack = text::MidView(line, colonPos + 10, 4);
  auto upper = [](char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; };
  if (ack.size() == 4 && ack[0] == ':' && upper(ack[1]) == 'A' && upper(ack[2]) == 'C' && upper(ack[3]) == 'K')
    return;
  // A text already in the ring is not kept twice (compared in place, trailing blanks aside).
  const std::string_view said = text::RTrimView(text::MidView(line, colonPos + 11, 68));
  for (int i = 1; i <= MaxMessages; ++i)
    if (text::RTrimView(m.TrafficLines[size_t(i)].Mid(13, 68)) == said) return;

  m.TrafficNewest = m.TrafficNewest % MaxMessages + 1;
  const std::string from = RTrim(sender);
  const int n = std::min(int(from.size()), 9);
  const std::string fromTo = Left(from + ">" + Right(addressee, 10 - n) + "    ", 11);
  TrafficLine& stored = m.TrafficLines[size_t(m.TrafficNewest)];
  stored = fromTo + Mid(line, colonPos + 10, 71);
  const std::string kind = Mid(line, colonPos + 5, 5);
  const int at = kind.size() == 5 ? InStr(TrafficClasses, kind) : 0;
  if (at > 1) stored.Set(12, TrafficClasses[size_t(at - 2)]);

  if (OnTrafficPage() && !G.scr.ScreenDozing) ShowTrafficLines();
  if (G.set.PrinterLogMask & 16) platform::PrintLine(std::string(stored.Trimmed()));
}

void RemoveOldestIncoming() {
  auto& m = G.msg;
  if (m.IncomingCount < 1) return;
  const int oldTop = MessagePageTopRow();
  std::move(m.IncomingLines.begin() + 2, m.IncomingLines.begin() + m.IncomingCount + 1,
            m.IncomingLines.begin() + 1);
  std::move(m.IncomingDupes.begin() + 2, m.IncomingDupes.begin() + m.IncomingCount + 1,
            m.IncomingDupes.begin() + 1);
  m.IncomingLines[size_t(m.IncomingCount)].clear();
  m.IncomingDupes[size_t(m.IncomingCount)] = 0;
  --m.IncomingCount;
  if (OnMessagePage()) platform::Screen().PrintAt(oldTop, 1, text::Space(80));
}

void KillOldestIncoming() {
  if (!OnMessagePage() || G.set.LockOn) return;
  RemoveOldestIncoming();
  ShowMessagePage();
}

void ShowTrafficLines() {
  auto& m = G.msg;
  ClearScreen();
  G.scr.DisplayMode = "TRAF";
  // The ring from the oldest to the newest line; as on a scrolling screen, the newest lines stay
  // in view above the footer.
  const int rows = G.scr.ScreenRows - 3;
  int row = 1;
  for (int k = 1; k <= MaxMessages; ++k) {
    if (k <= MaxMessages - rows) continue;
    const int i = (m.TrafficNewest + k - 1) % MaxMessages + 1;
    const std::string_view shown = m.TrafficLines[size_t(i)].Trimmed();
    platform::Screen().PrintAt(row++, 1, shown.empty() ? text::NumText(k) : std::string(shown));
  }
  ShowMenuLine(false);
}

void ClearMessages() {
  auto& m = G.msg;
  m.IncomingLines.fill("");
  m.IncomingDupes.fill(0);
  m.IncomingCount = 0;
  m.OutgoingLines.fill("");
  m.OutgoingDue.fill(0);
  m.OutgoingPeriod.fill(0);
  m.OutgoingCount = 0;
  G.tx.OutgoingLines = 0;
  for (auto& t : m.TrafficLines) t = "";
  m.TrafficNewest = MaxMessages;
}

}  // namespace kelm
