// Message texts split at their numbers (see message_text.h).
#include "decode/message_text.h"

#include <algorithm>

namespace kelm {

namespace {

// 0 to `most` letters or digits.
bool NumberChars(std::string_view s, size_t most) {
  if (s.size() > most) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
  return true;
}

std::string_view WithoutTrailingBlanks(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

}  // namespace

// The result holds views into the caller's characters, so the storage behind `said` must outlive
// it.
MessageText SplitMessageText(std::string_view said) {
  MessageText m;
  m.text = said;
  // The last brace decides: "a{b{12" gives the text "a{b" and the number "12".
  const size_t brace = said.rfind('{');
  if (brace == std::string_view::npos) return m;
  std::string_view field = WithoutTrailingBlanks(said.substr(brace + 1));
  std::string_view replies;
  // Of "Hi{12}34" the reply "34" is taken first, while the field still holds "12}34".
  if (const size_t close = field.find('}'); close != std::string_view::npos) {
    replies = field.substr(close + 1);
    field = field.substr(0, close);
  }
  // m.text still holds all of `said` here, so a refused field such as "{123456" stays in the text.
  if (field.empty() || !NumberChars(field, 5) || !NumberChars(replies, 5)) return m;
  m.text = said.substr(0, brace);
  m.number = field;
  m.repliesTo = replies;
  return m;
}

Answer ReadAnswer(std::string_view said) {
  Answer a;
  if (said.size() < 3) return a;
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
  const std::string_view head = said.substr(0, 3);
  const char h[3] = {lower(head[0]), lower(head[1]), lower(head[2])};
  const AnswerKind kind = std::string_view(h, 3) == "ack"   ? AnswerKind::Ack
                          : std::string_view(h, 3) == "rej" ? AnswerKind::Reject
                                                            : AnswerKind::None;
  if (kind == AnswerKind::None) return a;
  std::string_view n = said.substr(3);
  // Without a brace find_first_of returns npos, which min turns into the full length; "12}34" is
  // cut to "12".
  n = n.substr(0, std::min(n.find_first_of("{}"), n.size()));
  n = WithoutTrailingBlanks(n);
  // An empty number passes, so a bare "ack" is an answer; the kind stays None when the test fails.
  if (!NumberChars(n, 5)) return a;
  a.kind = kind;
  a.number = n;
  return a;
}

std::string FiledMessageText(const MessageText& m) {
  std::string out(m.text);
  // The text "Hi" with number "12" is filed as "Hi{12", with no closing brace.
  if (!m.number.empty()) {
    out += '{';
    out.append(m.number);
  }
  return out;
}

}  // namespace kelm
