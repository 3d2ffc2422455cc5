// Transmit-side routines the message queue calls, as weak stand-ins until the scheduler and the
// path unit are linked in: the real definitions replace them. The period decay and the countdown
// form follow the scheduler's rules so that the message schedule is right meanwhile; no named
// path is known, so the TNC's path stays as it is.
#include <cmath>
#include <string>
#include <string_view>

#include "core/state.h"
#include "platform/platform.h"
#include "text/text.h"
#include "transmit/paths.h"
#include "transmit/scheduler.h"

namespace kelm {

__attribute__((weak)) void DecayPeriod(float& period, float factor, float capMultiplier, bool capOn,
                                       float& nextDue) {
  const std::string& path = G.set.UnprotoPath;
  const int slash = text::InStr(path, "/");
  const int end = slash > 0 ? slash : int(path.size());
  int hops = 0;
  for (int pos = 1; pos != 0 && pos <= end + 1; pos = text::InStr(pos + 1, path, ",")) ++hops;
  if (G.set.LanMode == -1) hops = 3;
  float ceiling = hops <= 1 ? 600.0f : 450.0f * float(hops);
  if (ceiling > G.set.MaxBeaconSecs) ceiling = G.set.MaxBeaconSecs;
  period = (factor - 0.25f + float(platform::Rnd()) / 2) * period + 2;
  if (capOn && period > capMultiplier * ceiling) period = capMultiplier * ceiling;
  nextDue = float(platform::SecondsSinceMidnight()) + period;
}

__attribute__((weak)) std::string CountdownField(float seconds) {
  const int s = int(std::floor(seconds));
  const int m = s >= 0 ? s / 60 : 0;
  const std::string digit(1, char('0' + m % 10));
  if (s < 0) return "--";
  if (s < 60) return text::Mid(text::NumPrint(s), 2, 2);
  if (s < 600) return digit + "m";
  if (s < 1200) return "'" + digit;
  if (s < 1800) return "\"" + digit;
  if (s < 2400) return std::string(1, char(240)) + digit;
  if (s < 3000) return "f" + digit;
  return std::string(1, char(175)) + digit;
}

__attribute__((weak)) bool UseNamedPath(std::string_view) {
  return false;
}

}  // namespace kelm
