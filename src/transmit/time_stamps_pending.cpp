// The time stamps before the own-packet side keeps them: read from the clock when asked.
#include <cstdio>

#include "platform/platform.h"
#include "transmit/time_stamps.h"

namespace kelm {

namespace {

std::string Stamp(const platform::CivilTime& t, char last) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d%02d%02d%c", t.day % 100, t.hour % 100, t.minute % 100, last);
  return buf;
}

}  // namespace

std::string OwnTimeStamp() {
  return Stamp(platform::UtcNow(), 'z');
}
std::string TimeStampLocal() {
  return Stamp(platform::LocalNow(), ' ');
}

}  // namespace kelm
