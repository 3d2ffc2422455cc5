// State of the message store: the lines of the message page (incoming and outgoing, sharing one
// capacity), the outgoing lines' schedule, the message number counter, and the ring of traffic
// heard between other stations. Reached as G.msg; reset with the rest of the station. The delayed
// acknowledgement lives in G.tx (the housekeeping tick sends it), as do the scheduler's display
// values NextMessageDue and MessagesPending.
#pragma once

#include <array>
#include <string>

#include "core/settings.h"
#include "text/text.h"
#include "transmit/transmit_state.h"

namespace kelm {

using TrafficLine = text::FixedText<80>;  // one line of the traffic ring
constexpr int BulletinLineWidth = 86;     // characters of one bulletin line, blank-padded

// Answers the air can call for again and again (a reject of a message the full page cannot take,
// the immediate acknowledgement of a duplicate) go out at most AnswerBurst in a row and then one
// every AnswerEverySeconds, so a flood of messages cannot hold the channel: at most 3 + t / 20 of
// them in t seconds. The first acknowledgement of every stored message is never held back, and a
// duplicate held back here is still acknowledged by the delayed acknowledgement.
constexpr float AnswerBurst = 3;
constexpr double AnswerEverySeconds = 20;

// A message heard lately, for the repeat test: a message is a repeat only when the same sender
// sent the same text with the same number (or the same text without a number) to the same
// addressee within MessageRepeatSeconds of the last copy heard. A sender retries an unanswered
// message at growing periods of up to 10 minutes, so every retry falls within the window.
constexpr double MessageRepeatSeconds = 30 * 60;
constexpr int HeardMessageCount = 2 * MaxMessages;  // messages remembered of each kind
struct HeardMessage {
  std::string sender;     // Call9 of the sender
  std::string addressee;  // upper case, as sorted by ReceiveMessage
  std::string said;       // the text without its number, trailing blanks removed
  std::string number;     // its message number, "" none
  double at = 0;          // when its last copy was heard, epoch seconds; 0 for a free slot
  int copies = 0;         // copies heard again after the first
};

struct MessageState {
  // ---- Incoming lines, 1..IncomingCount in arrival order
  std::array<std::string, MaxMessages + 1>
      IncomingLines;  // sender Call9 + ":" text{number (group: GROUP:Call9:text)
  int IncomingCount = 0;                             // incoming lines in use

  // ---- Outgoing lines, 1..OutgoingCount: "To " or path name + " ", addressee (9), ":", text, "{" number
  std::array<std::string, MaxMessages + 1> OutgoingLines;  // columns 13-18 become "*ACK* " once acknowledged
  std::array<float, MaxMessages + 1>
      OutgoingDue{};  // clock time the line is next due, seconds since midnight
  std::array<float, MaxMessages + 1> OutgoingPeriod{};  // its current retry period, seconds
  int OutgoingCount = 0;                                // outgoing lines in use
  int MessageNumber = 0;                                // number of the next new line, 0..74

  // ---- Traffic heard between other stations: a ring 1..MaxMessages
  std::array<TrafficLine, MaxMessages + 1> TrafficLines;  // "FROM>TO" in 1-11, class mark in 12, text from 13
  int TrafficNewest = MaxMessages;  // index of the newest line (the next goes to 1 first)

  // ---- Messages heard lately, for the repeat test: those for the message page (to the station
  // and its groups) apart from the traffic between others, so a busy channel's traffic never
  // pushes a message the page holds out of the memory while its sender still retries it
  using HeardRing = std::array<HeardMessage, HeardMessageCount>;
  HeardRing HeardForPage;
  HeardRing HeardTraffic;

  // ---- The message page on the screen
  int PageTopRow = 0;  // first row of the message block as last drawn, 0 when not drawn

  // ---- The bound on repeatable answers (rejects, acknowledgements of duplicates)
  float AnswerCredit = AnswerBurst;  // answers that may go out now, refilled one per AnswerEverySeconds
  double AnswerCreditAt = 0;         // when the credit was last brought up to date, epoch seconds (0 never)

  // ---- Bulletins and announcements, 1..BulletinCount in ascending text order
  std::array<std::string, MaxMessages + 1>
      BulletinLines;          // 86 characters: 12-character header "FROM>ID", then ":" + the text
  int BulletinCount = 0;      // bulletin lines in use, at most MaxMessages
  bool NewBulletin = false;   // a bulletin not seen before was filed and the page not looked at since
  float LastBulletinAlert = -100;  // clock time of the last "QST" alert, seconds since midnight
  int SeparatorCount = 0;     // group-separating empty lines printed at the last bulletin page

  // ---- Radiograms
  int RadiogramNumber = 0;  // radiograms composed since start-up (two digits in each part's number)
};

}  // namespace kelm
