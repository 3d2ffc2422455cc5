// The own time stamps (see time_stamps.h), kept in G.stamps between refreshes.
#include "core/time_stamps.h"

#include <cstdio>

#include "core/state.h"
#include "platform/platform.h"

namespace kelm {

namespace {

std::string Stamp(const platform::CivilTime& t, char last) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d%02d%02d%c", t.day % 100, t.hour % 100, t.minute % 100, last);
  return buf;
}

}  // namespace

// The UTC stamp is taken from the platform's own UTC, not from local time minus the TimeZone
// setting, so it stays right across daylight-saving changes and month and year ends.
void RefreshTimeStamps() {
  G.stamps.TimeStampLocal = Stamp(platform::LocalNow(), ' ');
  G.stamps.OwnTimeStamp = Stamp(platform::UtcNow(), 'z');
}

std::string OwnTimeStamp() {
  if (G.stamps.OwnTimeStamp.empty()) RefreshTimeStamps();
  return G.stamps.OwnTimeStamp;
}

std::string TimeStampLocal() {
  if (G.stamps.TimeStampLocal.empty()) RefreshTimeStamps();
  return G.stamps.TimeStampLocal;
}

}  // namespace kelm
