// NTS radiograms (see radiograms.h and message_commands.h): the radiogram form screen ("NTS"),
// the compose dialogue that turns the form into a series of outgoing lines to one addressee (one
// line per part: header, address, phone, text lines, signature, and a receipt record kept on the
// page), the viewer that fills the form from the bulletins or the incoming messages, and the
// automatic receipt when the signature part of a radiogram to this station arrives.
// A part is an ordinary message whose text starts with its part code ("N#\", "NA\", "NP\", "NT\",
// "NS\", "NR\"); fields are separated by "\". Every part of one radiogram carries the message
// number "{" + the radiogram's two-digit number + the part's running number.
#include "messaging/radiograms.h"

#include <array>
#include <string>
#include <vector>

#include "core/state.h"
#include "core/time_stamps.h"
#include "messaging/message_commands.h"
#include "messaging/message_state.h"
#include "messaging/outgoing.h"
#include "platform/screen.h"
#include "text/text.h"
#include "ui/prompts.h"

namespace kelm {

using text::InStr;
using text::Left;
using text::Mid;
using text::RTrim;

namespace {

constexpr std::string_view FieldTemplate =
    "N#\\Number\\Precedence\\Hndlng\\Origin-Stn\\Check\\Place-of-Origin\\Time\\Date\\";
constexpr std::array<int, 9> HeaderColumns = {2, 9, 20, 27, 38, 44, 66, 72, 81};  // and the end
constexpr std::array<int, 5> ReceiptColumns = {10, 27, 50, 65, 81};
constexpr int CheckField = 5;    // the Check field's place among the header fields
constexpr int MaxTextParts = 7;  // "NT\" lines of one radiogram
constexpr int MaxPartText = 67;  // characters of a part after the addressee, as any message line

platform::ScreenModel& Scr() {
  return platform::Screen();
}

// The fields of a part text after its code, split at each "\".
std::vector<std::string> Fields(std::string_view partText) {
  std::vector<std::string> fields;
  std::string_view rest = text::MidView(partText, 4);
  while (!rest.empty()) {
    const size_t slash = rest.find('\\');
    fields.emplace_back(rest.substr(0, slash));
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  return fields;
}

// The names of the header fields, from the field template.
std::vector<std::string> HeaderFieldNames() {
  return Fields(FieldTemplate);
}

// Prints `fields` on `row` at `columns`, each cut to end before the next column.
template <size_t N>
void PrintFields(int row, const std::array<int, N>& columns, const std::vector<std::string>& fields) {
  for (size_t k = 0; k + 1 < N && k < fields.size(); ++k)
    Scr().PrintAt(row, columns[k], text::Pad(fields[k], columns[k + 1] - columns[k] - 1));
}

// The empty form.
void DrawForm() {
  ClearScreen();
  G.scr.DisplayMode = "NTS";
  G.msg.PageTopRow = 0;
  auto& scr = Scr();
  scr.PrintAt(2, 4, " ARRL/KELM ");
  scr.PrintAt(2, 66, " ARRL/KELM ");
  scr.PrintAt(2, 32, " R A D I O G R A M ");
  scr.PrintAt(4, 2, "Number Precedence Hndlng Origin-Stn Check Place-of-Origin       Time  Date");
  scr.PrintAt(7, 2, "Addr:");
  scr.PrintAt(7, 44, "Time:  " + OwnTimeStamp());
  // The owner block: fields after a two-character head, separated by "\".
  const std::vector<std::string> owner = Fields(G.set.OwnerText);
  for (size_t k = 0; k < 4 && k < owner.size(); ++k) scr.PrintAt(8 + int(k), 44, Left(owner[k], 37));
  scr.PrintAt(11, 2, "Phone:");
  scr.PrintAt(13, 2, "BT");
  scr.PrintAt(19, 2, "Signature:");
  scr.PrintAt(21, 2, "Recvd:");
  scr.PrintAt(21, 44, "Sent:");
}

void ShowAddress(const std::vector<std::string>& lines) {
  for (size_t k = 0; k < 4 && k < lines.size(); ++k) Scr().PrintAt(7 + int(k), 9, text::Pad(lines[k], 34));
}

// A question; the answer as typed (not upper-cased), "" for an empty answer, nothing when it was
// cancelled with Esc.
std::optional<std::string> Ask(std::string_view prompt) {
  std::string answer;
  std::string typed(prompt);
  float unused = 0;
  if (!AskLine(answer, unused, typed)) return std::nullopt;
  return answer.empty() ? std::string() : RTrim(typed);
}

// Words of a text line: one, plus one for every blank followed by a non-blank.
int WordCount(std::string_view line) {
  int words = 1;
  for (size_t i = 0; i + 1 < line.size(); ++i)
    if (line[i] == ' ' && line[i + 1] != ' ') ++words;
  return words;
}

// The two digits of the radiogram number in every part's message number.
std::string RadiogramDigits() {
  const int n = G.msg.RadiogramNumber % 100;
  return std::string(1, char('0' + n / 10)) + char('0' + n % 10);
}

// Stores one part as a new outgoing line; false when the page has no room left.
bool StorePart(const std::string& head, std::string_view partText) {
  auto& m = G.msg;
  if (m.OutgoingCount >= MaxMessages || m.IncomingCount + m.OutgoingCount >= MaxMessages) {
    ShowMessage(" *** SEND/RCV buffer full!   ");
    return false;
  }
  ++m.OutgoingCount;
  NumberAndStore(head + Left(partText, MaxPartText), RadiogramDigits());
  return true;
}

// The sender and the text (without its message number) of source line `i`, and that number.
struct SourceLine {
  std::string sender, text, number;
};
SourceLine ReadSource(int source, int i) {
  SourceLine s;
  if (source == 1) {
    const std::string& line = G.msg.BulletinLines[size_t(i)];
    const std::string header = Left(line, 12);
    s.sender = Left(header, std::max(0, InStr(header, ">") - 1));
    s.text = RTrim(Mid(line, 14));
  } else {
    const std::string& line = G.msg.IncomingLines[size_t(i)];
    s.sender = Left(line, 9);
    // The part's number is cut at its "{" (it may be longer than three digits).
    const int brace = InStr(std::max(1, int(line.size()) - 5), line, "{");
    s.text = RTrim(Mid(brace > 0 ? Left(line, brace - 1) : line, 11));
    if (brace > 0) s.number = Mid(line, brace + 1);
  }
  return s;
}

}  // namespace

void ShowRadiogram(int source, int lineCount) {
  const auto& m = G.msg;
  DrawForm();
  const int available = source == 1 ? m.BulletinCount : m.IncomingCount;
  const int count = lineCount > 0 && lineCount < available ? lineCount : available;
  std::string sender;
  bool haveHeader = false;
  int textRow = 13;
  for (int i = 1; i <= count; ++i) {
    const SourceLine s = ReadSource(source, i);
    const std::string code = Left(s.text, 3);
    if (!haveHeader) {
      if (code != "N#\\") continue;
      haveHeader = true;
      sender = s.sender;
      PrintFields(5, HeaderColumns, Fields(s.text));
      continue;
    }
    if (s.sender != sender) continue;  // another station's lines in between
    if (code == "N#\\") break;         // the next radiogram of the same station
    if (code == "NA\\") {
      ShowAddress(Fields(s.text));
    } else if (code == "NP\\") {
      Scr().PrintAt(11, 9, Left(Mid(s.text, 4), 34));
    } else if (code == "NT\\" && textRow <= 19) {
      Scr().PrintAt(textRow, 9, Left(Mid(s.text, 4), 66));
      if (!s.number.empty()) Scr().PrintAt(textRow, 76, Left(s.number, 5));
      ++textRow;
    } else if (code == "NS\\") {
      Scr().PrintAt(19, 14, Left(Mid(s.text, 4), 66));
    } else if (code == "NR\\") {
      PrintFields(21, ReceiptColumns, Fields(s.text));
    }
  }
}

void ComposeRadiogram() {
  auto& m = G.msg;
  if (G.set.LockOn) return;  // the keyboard lock refuses new lines, as for any message
  const int numberBefore = m.MessageNumber, radiogramBefore = m.RadiogramNumber;
  m.MessageNumber = 0;
  ++m.RadiogramNumber;
  EraseOutgoing(true);
  if (m.IncomingCount + m.OutgoingCount > G.scr.ScreenRows - 9) {
    ShowMessage(" *** SEND/RCV buffer full!   ");
    return;
  }
  // The parts are stored once every question was answered: Esc at any of them cancels the whole
  // radiogram, nothing stored and nothing sent.
  struct Part {
    std::string head, text;
  };
  std::vector<Part> parts;
  std::string answer;
  auto ask = [&](std::string_view prompt) {
    const std::optional<std::string> a = Ask(prompt);
    answer = a.value_or("");
    if (!a) {
      m.MessageNumber = numberBefore;
      m.RadiogramNumber = radiogramBefore;
    }
    return a.has_value();
  };
  if (!ask("Send NTS traffic to whom")) return;
  std::string to = text::UCase(answer);
  if (text::Trim(to).empty()) return;
  std::string prefix = "To ";
  if (to.size() >= 3 && to[to.size() - 3] == '/') {
    prefix = text::Right(to, 2) + " ";
    to = Left(to, int(to.size()) - 3);
  }
  const std::string head = prefix + text::Pad(text::Trim(to), 9) + ":";

  // The header: one question per field, the row redrawn after each answer.
  DrawForm();
  const std::vector<std::string> names = HeaderFieldNames();
  std::vector<std::string> fields;
  std::string headerPart = "N#\\";
  int checkAt = 0;  // column of the Check field in the stored header line
  for (size_t k = 0; k < names.size() && k < 8; ++k) {
    if (!ask(names[k])) return;
    if (int(k) == CheckField - 1) {
      answer = text::PadLeft(answer, 5);
      checkAt = int(head.size() + headerPart.size()) + 1;
    }
    headerPart += answer + "\\";
    fields.push_back(answer);
    PrintFields(5, HeaderColumns, fields);
  }
  parts.push_back({head, headerPart});

  // The address block.
  std::vector<std::string> address;
  std::string addressPart = "NA\\";
  for (int n = 1; n <= 4; ++n) {
    if (!ask("TO Address (line" + text::NumText(n) + ")")) return;
    addressPart += answer + "\\";
    address.push_back(answer);
    ShowAddress(address);
  }
  parts.push_back({head, addressPart});

  if (!ask("Phone")) return;
  const std::string phone = answer;
  Scr().PrintAt(11, 9, Left(phone, 34));
  if (!phone.empty()) parts.push_back({head, "NP\\" + phone});

  // The text, one part per line; an empty line ends it. The words give the check.
  int words = 0;
  for (int n = 1; n <= MaxTextParts; ++n) {
    if (!ask("Enter Text Lines")) return;
    const std::string line = answer;
    if (text::Trim(line).empty()) break;
    Scr().PrintAt(12 + n, 9, Left(line, 66));
    parts.push_back({head, "NT\\" + line});
    words += WordCount(text::Trim(line));
  }

  if (!ask("Signature block:")) return;
  const std::string signature = answer;
  Scr().PrintAt(19, 13, Left(signature, 67));
  parts.push_back({head, "NS\\" + signature});

  // The receipt record stays on the page (to LOG: never sent).
  if (!ask("Received From:")) return;
  const std::string from = answer;
  Scr().PrintAt(21, 13, Left(from, 14));
  if (!ask("Received Time and Date:")) return;
  const std::string when = answer;
  Scr().PrintAt(21, 27, Left(when, 16));
  parts.push_back({"To LOG      :", "NR\\" + from + "\\" + when + "\\" + head + "\\" + OwnTimeStamp()});

  // The check: the word count unless the operator types another value.
  std::string typed =
      "KELM counts CHECKsum as [" + text::NumText(words) + "].  Hit ENTER to accept, or re-enter";
  float unused = 0;
  if (!AskLine(answer, unused, typed)) {
    m.MessageNumber = numberBefore;
    m.RadiogramNumber = radiogramBefore;
    return;
  }
  const std::string check = text::PadLeft(answer.empty() ? text::NumBare(words) : text::Trim(answer), 5);

  int headerLine = 0;
  for (const Part& p : parts) {
    if (!StorePart(p.head, p.text)) return;
    if (headerLine == 0) headerLine = m.OutgoingCount;
  }
  // Long header fields can push the Check field past the part's text, where the line holds its
  // message number: the check is then left out rather than written over the number, which the
  // acknowledgement must match.
  if (checkAt > 0 && checkAt + 4 <= int(head.size()) + MaxPartText && headerLine >= 1 &&
      headerLine <= m.OutgoingCount)
    text::SetMid(m.OutgoingLines[size_t(headerLine)], checkAt, check);
  Scr().PrintAt(5, 38, check);
  MessageStep("");
}

void AutoReceipt() {
  auto& m = G.msg;
  if (G.scr.ScreenDozing || m.IncomingCount < 1) return;
  const std::string sender = Left(m.IncomingLines[size_t(m.IncomingCount)], 9);
  // The record takes a place on the page like any line; without room it is left out.
  if (m.IncomingCount < MaxMessages && m.IncomingCount + m.OutgoingCount < MaxMessages) {
    ++m.IncomingCount;
    m.IncomingLines[size_t(m.IncomingCount)] = sender + ":NR\\" + RTrim(sender) + "\\" + OwnTimeStamp();
  }
  ShowRadiogram(2, 0);
}

}  // namespace kelm
