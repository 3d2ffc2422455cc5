// The fields of a message payload, ":" + a 9-character addressee field + ":" + text: the
// addressee, the text, its message number and the acknowledgement a reply may carry. Pure; used by
// the dispatcher (for the packet record) and by message reception.
#pragma once

#include <string>
#include <string_view>

namespace kelm {

// A message text split at its number. The number is the whole field after the last "{", 1 to 5
// letters or digits (blanks after it are left out); in the reply form "{MM}AA" the number is MM
// and AA (0 to 5 letters or digits) acknowledges the receiver's own message AA. Anything else
// after a "{" is text.
struct MessageText {
  std::string_view text;       // the text without its number part (trailing blanks kept)
  std::string_view number;     // "" without a number
  std::string_view repliesTo;  // AA of the reply form, "" none
};
MessageText SplitMessageText(std::string_view said);

// An acknowledgement ("ack" + the number it answers) or a reject ("rej" + number), either case.
// A text that goes on after "ack" or "rej" with anything but a number ("acknowledged") is a
// message, not an answer; "ack" alone is an answer that names no number.
enum class AnswerKind { None, Ack, Reject };
struct Answer {
  AnswerKind kind = AnswerKind::None;
  std::string_view number;  // "" when it names none
};
// Blanks after the number, and a "{" or "}" part a sender adds, are not part of it.
Answer ReadAnswer(std::string_view said);

// The old form of a message text as it is filed: the text, then "{" + its number when it has one
// (a reply form's acknowledgement is taken out, it is not part of what was said).
std::string FiledMessageText(const MessageText& m);

}  // namespace kelm
