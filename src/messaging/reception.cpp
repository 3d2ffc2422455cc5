// Message reception (see messages.h). A message payload is ":" + a 9-character addressee field +
// ":" + text, optionally ending in "{" + a number. ReceiveMessage sorts it: a message to this
// station (its call exactly, or another SSID of its call), a bulletin, a message to one of the
// station's groups, or traffic between other stations. Only an exact match is answered.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/display_mode.h"
#include "core/state.h"
#include "core/time_stamps.h"
#include "decode/decode_state.h"
#include "decode/message_text.h"
#include "decode/status_lines.h"
#include "decode/telemetry.h"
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
#include "messaging/queries.h"
#include "text/utf8.h"
#include "transmit/transmit_state.h"
#include "ui/morse.h"
#include "ui/prompts.h"
#include "ui/while_asked.h"

namespace kelm {

using text::InStr;
using text::Left;
using text::Mid;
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

// A stored line without its "{" number part.
std::string WithoutNumber(const std::string& line) {
  return std::string(SplitMessageText(line).text);
}

// The identity of a heard message for the repeat test.
struct HeardKey {
  std::string_view sender, addressee;
  MessageText said;
};

// `a` and `b` are the same text. (The first characters are compared before the rest: the ring is
// scanned whole for every message heard, and most of its entries differ at once.)
bool Same(std::string_view a, std::string_view b) {
  return a.size() == b.size() && (a.empty() || (a[0] == b[0] && a == b));
}

bool Matches(const HeardMessage& h, const HeardKey& k) {
  return h.at != 0 && Same(h.number, k.said.number) && Same(h.sender, k.sender) && Same(h.addressee, k.addressee) &&
         Same(h.said, text::RTrimView(k.said.text));
}

// The remembered message `k` repeats, when its last copy was heard within the repeat window;
// nullptr for a new message.
HeardMessage* FindRepeat(MessageState::HeardRing& ring, const HeardKey& k) {
  const double now = platform::EpochNow();
  for (HeardMessage& h : ring)
    if (Matches(h, k) && std::fabs(now - h.at) <= MessageRepeatSeconds) return &h;
  return nullptr;
}

// Counts one more copy of a repeat; returns the copies heard again so far.
int CountRepeat(HeardMessage& h) {
  h.at = platform::EpochNow();
  return ++h.copies;
}

// Remembers a new message in the slot heard least recently (a free one first).
void RememberHeard(MessageState::HeardRing& ring, const HeardKey& k) {
  HeardMessage& h = *std::min_element(ring.begin(), ring.end(),
                                      [](const HeardMessage& a, const HeardMessage& b) { return a.at < b.at; });
  h.sender = k.sender;
  h.addressee = k.addressee;
  h.said = text::RTrimView(k.said.text);
  h.number = k.said.number;
  h.at = platform::EpochNow();
  h.copies = 0;
}

// Stores a message on the message page, or counts it as a repeat of one heard before; `ackOut`
// gets ":ack" (":rej" when the page is full) + its number. The repeat test is the sender's, the
// addressee's, the text's and the number's (a different sender or number is a new message, even
// with the same text), so no message is lost to it; `storeLine` is only what the page shows.
void StoreIncoming(std::string_view monitorLine, const HeardKey& heard, const std::string& storeLine,
                   std::string& ackOut) {
  auto& m = G.msg;
  const std::string number(heard.said.number);
  ackOut = ":ack" + number;
  G.tx.DelayedAckText = ":" + Left(heard.sender, 9) + ":ack" + number;

  if (HeardMessage* repeat = FindRepeat(m.HeardForPage, heard)) {
    const int copies = CountRepeat(*repeat);
    G.dec.rx.PacketTag = "DUPE[" + std::to_string(copies) + "] " + Left(monitorLine, 70);
    G.tx.DelayedAckCounter = 1;
    if (copies > 3 && !G.set.MscatterOn) {
      ShowWarning(" Your ACKS to " + RTrim(heard.sender) +
                  " may not be routed correctly.  Check your digipeater path");
      PlayMorse("?");
    }
    return;
  }

  if (m.IncomingCount + 1 > MaxMessages - 1 - m.OutgoingCount || m.IncomingCount >= MaxMessages) {
    ackOut = ":rej" + number;
  } else {
    RememberHeard(m.HeardForPage, heard);
    ++m.IncomingCount;
    m.IncomingLines[size_t(m.IncomingCount)] = storeLine;
    AppendChrono(Left(storeLine, 9) + " " + TimeStampLocal() + Mid(WithoutNumber(storeLine), 10));
    // The page opens by itself (with a radiogram's receipt) once no question is open: under one
    // it would cover what the operator is answering.
    if (!G.scr.ScreenDozing) {
      if (Mid(storeLine, 11, 3) != "NS\\")
        WhenNotAsked("message page", [] { ShowMessagePage(); });
      else
        WhenNotAsked("radiogram receipt", [] { AutoReceipt(); });
    }
    ReadNewestAloud();
  }
  PlayMorse("K");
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
void MessageForUs(std::string& line, int colonPos, std::string_view sender, std::string_view addressee,
                  bool exact) {
  const std::string_view said = text::MidView(line, colonPos + 11);
  if (UCase(Left(said, 3)) == "?KE") {
    AnswerQuery(line, colonPos, sender, 0);
    return;
  }
  // Only "ack" or "rej" with a number (or with none) is an answer: a text that merely begins so
  // ("acknowledged") is a message like any other, stored and acknowledged.
  const Answer answer = ReadAnswer(said);
  if (answer.kind == AnswerKind::Ack) {
    AckReceived(sender, answer.number);
    return;
  }
  if (answer.kind == AnswerKind::Reject) {
    PlayMorse("NAK");
    return;
  }
  const MessageText parts = SplitMessageText(said);
  // The reply form "{MM}AA" acknowledges the own message AA as an ack would.
  if (!parts.repliesTo.empty()) AckReceived(sender, parts.repliesTo);
  auto& m = G.msg;
  if ((G.set.PrinterLogMask & 2) && m.IncomingCount + m.OutgoingCount > 20 && exact) RemoveOldestIncoming();
  // Only an exact match with a number is acknowledged, then or later: keep any delayed
  // acknowledgement of another message pending when this one may not be answered.
  const std::string heldAck = G.tx.DelayedAckText;
  const float heldCount = G.tx.DelayedAckCounter;
  std::string ack;
  StoreIncoming(line, HeardKey{sender, addressee, parts}, Left(sender, 9) + Left(":" + FiledMessageText(parts), 68),
                ack);
  const bool answerIt = exact && ack.size() >= 5;
  const bool rejected = text::StartsWith(ack, ":rej");
  if (!answerIt || rejected) {
    // A rejected message was not stored: the delayed acknowledgement still pending for an earlier
    // duplicate must not turn into an acknowledgement of this one, which the sender would take for
    // delivered.
    G.tx.DelayedAckText = heldAck;
    G.tx.DelayedAckCounter = heldCount;
    if (!answerIt) return;
  }
  if ((rejected || G.dec.rx.PacketTag.rfind("DUPE[", 0) == 0) && !TakeAnswerCredit()) return;
  const std::string prefix = text::CharAt(line, colonPos - 1) == ':' ? ":" : "";
  TransmitPacket(3, prefix + Left(sender, 9) + ack);
  if (m.OutgoingCount >= 1 && Mid(m.OutgoingLines[1], 4, 5) == "REPLY")
    TransmitPacket(3, ":" + Left(sender, 9) + ":AA:" + Mid(m.OutgoingLines[1], 14));
}

}  // namespace

void ReceiveMessage(std::string& line, int colonPos, std::string_view sender) {
  G.dec.rx.PacketTag = "Msg:";
  const std::string addressee = Addressee(line, colonPos);
  const std::string myCall = RTrim(G.set.MyCall);
  const bool exact = addressee == myCall;
  // Another SSID of the own call: the same base call (a shorter prefix of the call is not enough).
  const bool forUs = exact || (!myCall.empty() && BaseCall(addressee) == BaseCall(myCall));
  if (forUs) {
    MessageForUs(line, colonPos, sender, addressee, exact);
  } else if (text::StartsWith(addressee, "BLN")) {
    FileBulletin(line, colonPos, sender, addressee);
  } else if (InStr(G.set.MsgGroups, addressee) > 0) {
    const std::string heldAck = G.tx.DelayedAckText;
    const float heldCount = G.tx.DelayedAckCounter;
    std::string ack;
    const MessageText parts = SplitMessageText(text::MidView(line, colonPos + 11));
    StoreIncoming(line, HeardKey{sender, addressee, parts},
                  addressee + ":" + Left(sender, 9) + Left(":" + FiledMessageText(parts), 64), ack);
    G.tx.DelayedAckText = heldAck;  // group messages are never acknowledged
    G.tx.DelayedAckCounter = heldCount;
  } else {
    TrafficHeard(line, colonPos, sender, addressee);
  }
}

void AckReceived(std::string_view sender, std::string_view number) {
  auto& m = G.msg;
  if (number.empty()) return;  // an "ack" without a number names no line
  const std::string to = Left(sender, 9);
  for (int i = 1; i <= m.OutgoingCount; ++i) {
    std::string& line = m.OutgoingLines[size_t(i)];
    // The whole number must match: an "ack2" is not the acknowledgement of a line numbered 12,
    // which would then never be sent again although its addressee never had it.
    if (Mid(line, 4, 9) != to || Mid(line, 13, 6) == "*ACK* " || SplitMessageText(Mid(line, 14)).number != number)
      continue;
    // The mark covers the text's first bytes: what it leaves of a character of several bytes is
    // taken out, or the line would no longer show as UTF-8.
    const bool utf8 = text::ShowsAsUtf8(text::MidView(line, 14));
    text::SetMid(line, 13, "*ACK* ");
    if (utf8)
      while (line.size() > 18 && (static_cast<unsigned char>(line[18]) & 0xC0) == 0x80) line.erase(18, 1);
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

std::string LastNumberFrom(std::string_view call9) {
  const std::string myCall = RTrim(UCase(G.set.MyCall));
  const HeardMessage* newest = nullptr;
  for (const HeardMessage& h : G.msg.HeardForPage)
    if (h.at != 0 && !h.number.empty() && h.sender == call9 && h.addressee == myCall && (!newest || h.at > newest->at))
      newest = &h;
  return newest ? newest->number : std::string();
}

void TrafficHeard(std::string_view line, int colonPos, std::string_view sender, std::string_view addressee) {
  if (!G.dec.KeepHistory) return;
  auto& m = G.msg;
  const std::string_view said = text::MidView(line, colonPos + 11);
  if (ReadAnswer(said).kind == AnswerKind::Ack) return;
  const MessageText parts = SplitMessageText(said);
  // Telemetry definitions are kept for the station they describe, however many other stations
  // send the same text and however much traffic follows them through the ring.
  FileTelemetryDefinition(addressee, parts.text);
  // A repeat is the same sender's same text and number to the same addressee: the same text from
  // another station, or with another number, is filed (the ring once compared the text alone).
  const HeardKey heard{sender, addressee, parts};
  if (HeardMessage* repeat = FindRepeat(m.HeardTraffic, heard)) {
    CountRepeat(*repeat);
    return;
  }
  RememberHeard(m.HeardTraffic, heard);

  m.TrafficNewest = m.TrafficNewest % MaxMessages + 1;
  // «FROM>TO» in 11 columns, then ":" and the text with its number in at most 71 (built in a
  // reused buffer: traffic between other stations is a good part of a busy channel).
  static std::string built;
  const std::string_view from = text::RTrimView(sender);
  const int n = std::min(int(from.size()), 9);
  built.assign(from);
  built += '>';
  built.append(text::RightView(addressee, 10 - n));
  built.append("    ");
  if (built.size() > 11) built.resize(11);
  const size_t head = built.size();
  built += ':';
  built.append(parts.text);
  if (!parts.number.empty()) {
    built += '{';
    built.append(parts.number);
  }
  if (built.size() > head + 71) built.resize(head + 71);
  TrafficLine& stored = m.TrafficLines[size_t(m.TrafficNewest)];
  stored = built;
  const std::string_view kind = text::MidView(line, colonPos + 5, 5);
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
  m.IncomingLines[size_t(m.IncomingCount)].clear();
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
