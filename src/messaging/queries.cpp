// Queries answered (see queries.h; AnswerQuery is declared in decode/handoffs.h, where the
// dispatcher and message reception reach it). A general query ("?KELM?", optionally limited to a circle)
// makes the position, status, own objects and pending messages due after a short delay with a random part; a
// directed query (a message "?KELM" + letter to this station) asks for one kind of report, or is answered at
// once with what this station hears (D, H) or the asker's own path (T). The reports themselves go out through
// the scheduler, whose due times are only ever brought forward here.
//
// Queries come from the air, so they are bounded, each kind of question on its own: a report a
// query brought forward (position, status, objects, messages) is not brought forward again for
// any asker within QueryHoldSecs (times the band factor), since every asker hears it; an
// information answer goes to the station that asked, at most once per question and asker in a
// hold, and all askers together draw on a bucket of QueryAnswerBurst answers that gains one back
// per hold. A query held back is counted and changes nothing. A flood of one question from one
// station therefore costs at most one answer per hold, and a flood of any questions from any
// stations at most one of each report and, once the bucket is empty, one information answer.
#include "messaging/queries.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/state.h"
#include "core/time_stamps.h"
#include "decode/decode_state.h"
#include "decode/positions.h"
#include "decode/station_table.h"
#include "map/view_state.h"
#include "messaging/message_state.h"
#include "platform/platform.h"
#include "serial/serial_state.h"
#include "serial/tnc_control.h"
#include "text/text.h"
#include "transmit/transmit_state.h"

namespace kelm {

using text::CharAt;
using text::InStr;
using text::Left;
using text::Mid;
using text::RTrim;

namespace {

constexpr float QueryHoldSecs = 120;     // each question answered at most once per this time (x band factor)
constexpr float OpenRadiusMiles = 8192;  // the circle of a query that names none
constexpr int MaxDirectText = 62;        // characters of the calls in a "Dir=" answer
constexpr int MaxHeardRows = 2;          // stations an "H" answer reports (a short call matches many)

struct Due {
  bool position = false, status = false, objects = false, messages = false;
};

// The call of a station's header memory: header characters 2 up to the ">".
std::string HeaderCall(std::string_view header) {
  const int gt = InStr(header, ">");
  // A 9-character call puts the ">" at column 11; the call never includes it.
  if (gt >= 3 && gt <= 11) return Mid(header, 2, gt - 2);
  return RTrim(Mid(header, 2, 9));
}

// "D": the calls of the stations heard direct.
void AnswerDirect(std::string_view asker9) {
  const auto& d = G.dec;
  std::string calls;
  for (int i = 1; i <= d.StationTop; ++i)
    if (d.StationHeader[size_t(i)].At(1) == '*') calls += HeaderCall(d.StationHeader[size_t(i)].View()) + " ";
  // A message payload starts with ":" (the asker reads the answer as a message to it).
  TransmitPacket(3, ":" + std::string(asker9) + ":Dir= " + Left(calls, MaxDirectText));
}

// The hourly counts of the last 12 hours, current hour first: two characters each (" ." none).
std::string LastHours(const ActivityText& a) {
  std::string s;
  for (int k = 1; k <= 12; ++k) {
    const int count = static_cast<unsigned char>(a.At(k)) - 32;
    s += (count <= 0 ? std::string(" .") : text::Right(text::NumText(count), 2)) + " ";
  }
  return s;
}

// The call an "H" query asks about ("" none).
std::string HeardCallAsked(std::string_view line, int headerEnd) {
  return text::UCase(RTrim(Mid(line, headerEnd + 18, 9)));
}

// "H": the named station's report and its hourly activity.
void AnswerHeard(const std::string& asked, std::string_view asker9) {
  const auto& d = G.dec;
  int answered = 0;
  for (int i = 1; i <= d.StationTop && answered < MaxHeardRows; ++i) {
    const std::string_view row = d.StationLine[size_t(i)].View();
    if (!text::StartsWith(row, asked)) continue;
    ++answered;
    // Sent as an object report of the station (name, "*", time stamp, position and comment),
    // so that the asker's station files it where it belongs.
    // A row without a time stamp of the air form («ddhhmm» + "z", "/" or "h") gets the current one.
    std::string stamp(text::MidView(row, ColTime, 7));
    if (stamp.size() != 7 || stamp.find_first_not_of("0123456789") != 6 ||
        text::InStr("z/h", stamp.substr(6)) == 0)
      stamp = OwnTimeStamp();
    TransmitPacket(3, ";" + std::string(text::LeftView(row, 9)) + "*" + stamp +
                          std::string(text::MidView(row, ColPosition)));
    TransmitPacket(
        3, ":" + std::string(asker9) + ":Hrd " + asked + " " + LastHours(d.StationActivity[size_t(i)]));
  }
}

// "T": the path of the asker's previous packet.
void AnswerPath(std::string_view asker9) {
  const int asker = FindStation(asker9);
  if (asker < 0) return;
  TransmitPacket(
      3, ":" + std::string(asker9) + ":PATH= " + std::string(G.dec.StationHeader[size_t(asker)].Trimmed()));
}

// Brings `due` forward to `when` (a due time already earlier stays).
void BringForward(float& due, float when) {
  if (due > when) due = when;
}

// An information answer for `question` from `asker9` may go out now: the same question from the
// same station was not answered within `hold`, and the bucket of all askers has an answer left.
// When it may, the answer is recorded and taken from the bucket.
bool MayAnswer(const std::string& asker9, const std::string& question, float hold) {
  auto& tx = G.tx;
  QueryAnswered* free = &tx.InfoAnswers[0];
  for (QueryAnswered& a : tx.InfoAnswers) {
    const float age = SecondsSince(a.at);
    if (age < hold && a.asker == asker9 && a.question == question) return false;
    if (age > SecondsSince(free->at)) free = &a;  // the oldest entry makes room
  }
  tx.AnswerTokens = std::min(float(QueryAnswerBurst), tx.AnswerTokens + SecondsSince(tx.AnswerTokensAt) / hold);
  tx.AnswerTokensAt = Now();
  if (tx.AnswerTokens < 1) return false;
  tx.AnswerTokens -= 1;
  *free = {asker9, question, Now()};
  return true;
}

}  // namespace

void AnswerQuery(std::string_view line, int headerEnd, std::string_view askerCall9, int spread) {
  auto& d = G.dec;
  auto& tx = G.tx;
  const float bandFactor = G.ser.BandFactor > 0 ? G.ser.BandFactor : 1;
  const float hold = QueryHoldSecs * bandFactor;
  const bool general = spread != 0;
  CountActivity(QueryActivityRow);

  const std::string asker9 = text::Pad(askerCall9, 9);
  Due due;
  const char letter =
      general ? '?' : char(text::UCase(std::string(1, char(CharAt(line, headerEnd + 16))))[0]);
  switch (letter) {
    case 'P':
      due.position = true, spread = 0;
      break;
    case 'M':
      due.messages = true, spread = 0;
      break;
    case 'O':
      due.objects = true, spread = 0;
      break;
    case 'S':
      due.status = true, spread = 0;
      break;
    case 'D':
    case 'H':
    case 'T': {
      // Information answers go out at once, and only while the station transmits at all.
      if (!G.set.TransmitOn) return;
      const std::string asked = letter == 'H' ? HeardCallAsked(line, headerEnd) : "";
      if (letter == 'H' && asked.empty()) return;  // an empty call would name every station
      if (!MayAnswer(asker9, letter == 'H' ? "H " + asked : std::string(1, letter), hold)) return;
      if (letter == 'D') AnswerDirect(asker9);
      if (letter == 'H') AnswerHeard(asked, asker9);
      if (letter == 'T') AnswerPath(asker9);
      return;
    }
    default:
      due = {true, true, true, true};
      break;
  }
  // A report a query brought forward within the hold is not brought forward again.
  bool* const wanted[] = {&due.position, &due.status, &due.objects, &due.messages};
  bool any = false;
  for (size_t k = 0; k < 4; ++k) {
    if (*wanted[k] && SecondsSince(tx.ReportQueriedAt[k]) < hold) *wanted[k] = false;
    any = any || *wanted[k];
  }
  if (!any) return;

  // The circle: around the own position, unless a general query names one.
  const RowPosition own = RowLatLon(d.StationLine[0].View());
  float centreLat = own.lat, centreLon = own.lon, radius = OpenRadiusMiles;
  // Only a general query carries a circle; a directed one is a message whose number would read
  // as one.
  if (general && int(line.size()) > headerEnd + 19) {
    // The three numbers are read between the commas rather than at fixed columns: a latitude
    // written with fewer digits (" 39.7") shifts the fields, and read by columns the longitude
    // would lose its sign and put the own station outside the circle.
    const std::string circle = Mid(line, headerEnd + 7);
    int pos = 1;
    auto next = [&] {
      const int comma = InStr(pos, circle, ",");
      const std::string field = comma > 0 ? Mid(circle, pos, comma - pos) : Mid(circle, pos);
      pos = comma > 0 ? comma + 1 : int(circle.size()) + 1;
      return float(text::Val(field));
    };
    centreLat = next();
    centreLon = -next();  // east positive on the air
    radius = next();
    if (std::pow(8.0f, bandFactor) > radius) spread = 0;
  }
  const float cosLat = std::max(std::fabs(G.view.CosCenterLat), 0.01f);
  const bool inside =
      std::fabs(own.lat - centreLat) < radius / 70 && std::fabs(own.lon - centreLon) < radius / (70 * cosLat);
  if (!inside) return;

  const float now = Now();
  for (size_t k = 0; k < 4; ++k)
    if (*wanted[k]) tx.ReportQueriedAt[k] = now;
  float delay = 5 * bandFactor + std::floor(float(platform::Rnd()) * 60 * bandFactor) * float(spread);
  if (due.position) BringForward(tx.NextPositionDue, now + delay);
  if (due.status) BringForward(tx.NextStatusDue, now + delay + 4);
  delay += 4;
  if (due.objects) {
    // Own objects go out 2 s apart.
    for (int i = 1; i <= d.StationTop && i < SendRowCount; ++i) {
      const char kind = d.StationLine[size_t(i)].At(ColKind);
      if (kind != '+' && kind != '_') continue;
      float& send = d.StationSendTime[size_t(i)];
      if (send > now + delay) {
        send = now + delay;
        delay += 2;
      }
    }
  }
  if (due.messages) {
    auto& m = G.msg;
    for (int i = 1; i <= m.OutgoingCount; ++i)
      if (m.OutgoingDue[size_t(i)] > now + delay) m.OutgoingDue[size_t(i)] = float(i) + now + delay;
  }
}

}  // namespace kelm
