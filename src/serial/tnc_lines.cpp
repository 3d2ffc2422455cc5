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

// One line from the TNC port (up to a CR) or, after `timeoutSeconds`, what came; with no TNC port
// nothing can come, so there is no wait. With `promptEnds` (a reply in command mode), the TNC's
// prompt "cmd:", which no CR follows, also ends the reply: the TNC says nothing more until it is
// given the next command.
bool TakeTncLine(bool giveUp, bool promptEnds, std::string& line) {
  std::string& buf = G.ser.TncRxBuffer;
  line.clear();
  for (;;) {
    const size_t cr = buf.find('\r');
    if (cr != std::string::npos) {
      line.assign(buf, 0, cr);
      buf.erase(0, cr + 1);
      break;
    }
    if (promptEnds && buf.ends_with("cmd:")) {
      line.swap(buf);
      buf.clear();
      break;
    }
    if (giveUp || !TncChannel()) {
      line.swap(buf);
      buf.clear();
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

std::string ReadTncLine(double timeoutSeconds, bool promptEnds = false) {
  const double start = platform::EpochNow();
  std::string line;
  for (;;) {
    const double left = timeoutSeconds - std::fabs(platform::EpochNow() - start);
    if (TakeTncLine(left <= WaitResolution, promptEnds, line)) return line;
    platform::IdleChannels(left);
  }
}

}  // namespace

bool TakeTncReply(bool giveUp, std::string& reply) { return TakeTncLine(giveUp, true, reply); }

std::string TncReadLine(double timeoutSeconds) {
  FinishTncJob();  // a job's replies are its own
  WaitForTncGap();  // a reply comes after the TNC has had its gap
  return ReadTncLine(timeoutSeconds, true);
}

namespace {

// A monitor line «FROM>TO...:»: a ">" at columns 4 to 11 (a source of 3 to 10 characters) and a
// ":" after it; leading control characters aside. No reply of the TNC to a command looks so.
bool LooksLikeMonitorLine(std::string_view line) {
  size_t i = 0;
  while (i < line.size() && static_cast<unsigned char>(line[i]) < ' ') ++i;
  line.remove_prefix(i);
  const size_t gt = line.find('>');
  return gt != std::string_view::npos && gt >= 3 && gt <= 10 && line.find(':', gt) != std::string_view::npos;
}

}  // namespace

void DropTncReplies() {
  if (!G.set.TncPortOn) return;
  const std::string all = TncReadAll();
  std::string keep;
  for (size_t start = 0; start < all.size();) {
    const size_t cr = all.find('\r', start);
    const size_t end = cr == std::string::npos ? all.size() : cr + 1;
    const std::string_view line(all.data() + start, end - start);
    // A line still coming is a heard one (a reply ends with its CR or the prompt): its start stays.
    const bool coming = cr == std::string::npos && line.find("cmd:") == std::string_view::npos;
    if (coming || LooksLikeMonitorLine(line)) keep.append(line);
    start = end;
  }
  G.ser.TncRxBuffer = std::move(keep);
}

void FlushTncInput() {
  if (!G.set.TncPortOn) return;
  TncPace(0.02);
  TncReadAll();
}

void ReceiveFromTnc() {
  if (TncBytesWaiting() == 0) return;
  if (G.set.HspMode != 0 && !G.set.AuxOff) HspStep();
  if (G.set.WxStationKind != 0) AuxReadAll();

  std::string& line = G.ser.RxLine;
  line = ReadTncLine(1);  // (heard lines are read while a transmission's gap runs)
  G.ser.LastTncLineTime = Now();
  HeardLine(line, HeardFrom::Radio);
}

void KeepInViewRing(const std::string& line) {
  if (line.size() <= 2) return;
  G.ser.ViewRing[size_t(G.ser.ViewRingNext)] = line;
  if (++G.ser.ViewRingNext >= ViewRingSize) G.ser.ViewRingNext = 0;
}


}  // namespace kelm
