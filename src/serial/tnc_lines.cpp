// The TNC line reader and the receive step (see tnc_lines.h).
#include "serial/tnc_lines.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "core/display_mode.h"
#include "core/state.h"
#include "platform/platform.h"
#include "serial/handoffs.h"
#include "serial/ports.h"
#include "serial/serial_state.h"
#include "serial/tnc_control.h"
#include "serial/tnc_job.h"
#include "text/text.h"

namespace kelm {

namespace {

constexpr int GulpBytes = 4096;  // most bytes the reader takes from the port at a time

// Drops leading characters below space, but stops at one of code 2.
void DropLeadingControls(std::string& line) {
  size_t i = 0;
  while (i < line.size() && static_cast<unsigned char>(line[i]) < ' ' && line[i] != '\x02') ++i;
  line.erase(0, i);
}

}  // namespace

namespace {

constexpr int TncLinesPerPass = 400;         // most heard lines handed on in one pass of the loop
constexpr double TncSecondsPerPass = 0.008;  // most time one pass spends on them
constexpr double PartialLineSeconds = 1;     // a line without its CR is taken as it is after this

// A monitor line «FROM>TO...:»: a ">" at columns 4 to 11 (a source of 3 to 10 characters) and a
// ":" after it; leading control characters aside. No reply of the TNC to a command looks so.
bool LooksLikeMonitorLine(std::string_view line) {
  size_t i = 0;
  while (i < line.size() && static_cast<unsigned char>(line[i]) < ' ') ++i;
  line.remove_prefix(i);
  const size_t gt = line.find('>');
  return gt != std::string_view::npos && gt >= 3 && gt <= 10 && line.find(':', gt) != std::string_view::npos;
}

// A line the receive path takes even while a TNC job reads its replies: a monitor line, or the
// TNC's report of a station connecting (which opens the terminal).
bool LooksLikeHeardLine(std::string_view line) {
  size_t i = 0;
  while (i < line.size() && static_cast<unsigned char>(line[i]) < ' ') ++i;
  return LooksLikeMonitorLine(line) || line.substr(i).starts_with("*** CON");
}

// The length of the TNC's prompt "cmd:" (and the control characters before it) at the start of
// `line` when a monitor line follows it on the same line (a frame heard while the TNC waited for a
// command is printed after its prompt); 0 otherwise.
size_t PromptBeforeHeardLine(std::string_view line) {
  size_t i = 0;
  while (i < line.size() && static_cast<unsigned char>(line[i]) < ' ') ++i;
  if (line.substr(i, 4) != "cmd:") return 0;
  return LooksLikeMonitorLine(line.substr(i + 4)) ? i + 4 : 0;
}

// The start of a monitor line whose end has not come yet: a ">" where a source call would end.
bool CouldBeMonitorLineStart(std::string_view line) {
  size_t i = 0;
  while (i < line.size() && static_cast<unsigned char>(line[i]) < ' ') ++i;
  const size_t gt = line.find('>', i);
  return gt != std::string_view::npos && gt - i >= 3 && gt - i <= 10;
}

// Only control characters (the LF after the last CR): no line has begun yet.
bool NothingBegun(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= ' ') return false;
  return true;
}

// Sets a whole heard line (with its CR) aside for the receive step.
void SetAside(std::string_view lineWithCr) { G.ser.TncHeard.append(lineWithCr); }

// One reply of the TNC from the port (up to a CR, or its prompt "cmd:", which no CR follows: the
// TNC says nothing more until it is given the next command), or, when `giveUp` (the reply's time is
// over), what came. Monitor lines that arrive among the replies are set aside for the receive step,
// never taken as a reply; so is the start of one still coming when the time is over.
bool TakeTncReplyLine(bool giveUp, std::string& line) {
  std::string& buf = G.ser.TncRxBuffer;
  line.clear();
  for (;;) {
    const size_t cr = buf.find('\r');
    if (cr != std::string::npos) {
      if (const size_t prompt = PromptBeforeHeardLine(std::string_view(buf).substr(0, cr))) {
        line.assign(buf, 0, prompt);  // the prompt is the reply; the heard line after it stays
        buf.erase(0, prompt);
        break;
      }
      if (LooksLikeHeardLine(std::string_view(buf).substr(0, cr))) {
        SetAside(std::string_view(buf).substr(0, cr + 1));
        buf.erase(0, cr + 1);
        continue;
      }
      line.assign(buf, 0, cr);
      buf.erase(0, cr + 1);
      break;
    }
    if (buf.ends_with("cmd:")) {
      line.swap(buf);
      buf.clear();
      break;
    }
    if (giveUp || !TncChannel()) {
      if (!CouldBeMonitorLineStart(buf)) {
        line.swap(buf);
        buf.clear();
      }
      break;
    }
    std::string gulp = TncReadGulp(GulpBytes);
    if (gulp.empty()) return false;
    buf += gulp;
  }
  DropLeadingControls(line);
  G.ser.RxLine = line;
  return true;
}

// What the TNC port received goes to the line reader: the whole lines to the heard lines (while a
// TNC job has the TNC in command mode, only those that look like heard ones: the rest are the
// job's replies and stay for it), a line that waited a second for its CR as it is (in converse
// mode: a pause of a job, such as the path switch's wait for the channel, is no dialogue).
void SortTncLines() {
  std::string& buf = G.ser.TncRxBuffer;
  buf += TncTakeReceived();
  const double now = platform::EpochNow();
  if (!TncJobRunning() || !G.ser.TncInCommandMode) {
    const size_t lastCr = buf.rfind('\r');
    if (lastCr != std::string::npos) {
      SetAside(std::string_view(buf).substr(0, lastCr + 1));
      buf.erase(0, lastCr + 1);
      G.ser.TncPartialSince = 0;
    }
    if (NothingBegun(buf)) {  // (the LF of a CR LF starts the next line, as the reader cleans it)
      G.ser.TncPartialSince = 0;
    } else if (G.ser.TncPartialSince == 0) {
      G.ser.TncPartialSince = now;
    } else if (std::fabs(now - G.ser.TncPartialSince) >= PartialLineSeconds) {
      SetAside(buf);
      SetAside("\r");
      buf.clear();
      G.ser.TncPartialSince = 0;
    }
    return;
  }
  std::string replies;
  size_t start = 0;
  for (size_t cr; (cr = buf.find('\r', start)) != std::string::npos; start = cr + 1) {
    std::string_view line = std::string_view(buf).substr(start, cr + 1 - start);
    if (const size_t prompt = PromptBeforeHeardLine(line.substr(0, line.size() - 1))) {
      replies.append(line.substr(0, prompt));  // the prompt stays for the dialogue, without its CR
      line.remove_prefix(prompt);
    }
    if (LooksLikeHeardLine(line.substr(0, line.size() - 1)))
      SetAside(line);
    else
      replies.append(line);
  }
  if (start == 0) return;  // no whole line: nothing moved
  replies.append(buf, start, std::string::npos);
  buf.swap(replies);
  G.ser.TncPartialSince = 0;
}

// The next heard line set aside, without its CR and with the leading control characters dropped.
bool NextHeardLine(std::string& line) {
  std::string& heard = G.ser.TncHeard;
  size_t& at = G.ser.TncHeardAt;
  const size_t cr = heard.find('\r', at);
  if (cr == std::string::npos) {
    heard.erase(0, at);
    at = 0;
    return false;
  }
  const size_t prompt = PromptBeforeHeardLine(std::string_view(heard).substr(at, cr - at));
  line.assign(heard, at + prompt, cr - at - prompt);  // (a prompt the dialogue left before it goes)
  at = cr + 1;
  if (at == heard.size()) {
    heard.clear();
    at = 0;
  } else if (at > (64u << 10)) {
    heard.erase(0, at);
    at = 0;
  }
  DropLeadingControls(line);
  return true;
}

std::string ReadTncLine(double timeoutSeconds) {
  const double start = platform::EpochNow();
  std::string line;
  for (;;) {
    const double left = timeoutSeconds - std::fabs(platform::EpochNow() - start);
    if (TakeTncReplyLine(left <= WaitResolution, line)) return line;
    platform::IdleChannels(left);
  }
}

}  // namespace

bool TakeTncReply(bool giveUp, std::string& reply) { return TakeTncReplyLine(giveUp, reply); }

std::string TncReadLine(double timeoutSeconds) {
  FinishTncJob();  // a job's replies are its own
  WaitForTncGap();  // a reply comes after the TNC has had its gap
  return ReadTncLine(timeoutSeconds);
}

void DropTncReplies() {
  if (!G.set.TncPortOn) return;
  const std::string all = TncReadAll();
  std::string coming;
  for (size_t start = 0; start < all.size();) {
    const size_t cr = all.find('\r', start);
    const size_t end = cr == std::string::npos ? all.size() : cr + 1;
    const std::string_view line(all.data() + start, end - start);
    // A line still coming is a heard one (a reply ends with its CR or the prompt): its start stays.
    if (cr == std::string::npos) {
      if (line.find("cmd:") == std::string_view::npos && !NothingBegun(line)) coming.assign(line);
    } else if (LooksLikeHeardLine(line.substr(0, line.size() - 1))) {
      SetAside(line);
    }
    start = end;
  }
  G.ser.TncRxBuffer = std::move(coming);
}

void FlushTncInput() {
  if (!G.set.TncPortOn) return;
  TncPace(0.02);
  // The echoes of the commands go; the monitor lines the TNC printed among them are decoded (a
  // flush that emptied the port lost every packet heard meanwhile).
  DropTncReplies();
}

void ReceiveFromTnc() {
  if (G.set.HspMode != 0 && !G.set.AuxOff) HspStep();
  if (G.set.WxStationKind != 0) AuxReadAll();
  SortTncLines();
  // Every whole line waiting is handed on in one pass, within a budget (the keys are read between
  // passes); the rest waits for the next pass.
  const double start = platform::EpochNow();
  std::string& line = G.ser.RxLine;
  for (int n = 0; n < TncLinesPerPass; ++n) {
    if ((n & 15) == 15 && platform::EpochNow() - start > TncSecondsPerPass) break;
    if (!NextHeardLine(line)) break;
    G.ser.LastTncLineTime = Now();
    HeardLine(line, HeardFrom::Radio);
  }
}

double TncSecondsToNextLine() {
  if (G.ser.TncHeardAt < G.ser.TncHeard.size()) return 0;
  if (!G.set.TncPortOn || !TncChannel()) return 86400;
  // (No heard line is set aside here, so what the port counts beyond the reader's buffer is the
  // device's.)
  if (TncBytesWaiting() > int(G.ser.TncRxBuffer.size())) return 0;
  if ((TncJobRunning() && G.ser.TncInCommandMode) || NothingBegun(G.ser.TncRxBuffer)) return 86400;
  if (G.ser.TncRxBuffer.find('\r') != std::string::npos) return 0;
  const double since = G.ser.TncPartialSince == 0 ? platform::EpochNow() : G.ser.TncPartialSince;
  return std::max(0.0, since + PartialLineSeconds - platform::EpochNow()) + 0.001;
}

void KeepInViewRing(const std::string& line) {
  if (line.size() <= 2) return;
  G.ser.ViewRing[size_t(G.ser.ViewRingNext)] = line;
  if (++G.ser.ViewRingNext >= ViewRingSize) G.ser.ViewRingNext = 0;
}


}  // namespace kelm
