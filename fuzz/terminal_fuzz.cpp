// Fuzz target for what a device or a file puts on the screen and what a heard row puts into the
// street export: the teletype printer fed arbitrary bytes in chunks into an arbitrary area, the
// viewer's line filter, and the export line of a station row holding arbitrary bytes. Checks that
// the rows outside the teletype's area are never touched, that no control byte survives the
// filter, and that an export line holds no control byte and no line end.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/state.h"
#include "decode/decode_state.h"
#include "decode/station_table.h"
#include "gps/streets.h"
#include "platform/screen.h"
#include "ui/teletype.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

bool IsControl(char ch) {
  const unsigned char c = static_cast<unsigned char>(ch);
  return c < 32 || c == 127;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const int top = 1 + data[0] % 30, bottom = top + data[1] % 20;
  const size_t chunk = 1 + data[2] % 64;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 3, size - 3);

  auto& scr = kelm::platform::Screen();
  scr.Clear();
  const std::string marker(80, '#');
  for (int r = 1; r <= kelm::platform::MaxScreenRows; ++r)
    if (r < top || r > bottom) scr.PrintAt(r, 1, marker);
  scr.Locate(1 + data[0] % 50, 1 + data[1] % 81);
  kelm::TeletypeReset();
  for (size_t i = 0; i < bytes.size(); i += chunk) kelm::TeletypePrint(bytes.substr(i, chunk), {top, bottom});
  for (int r = 1; r <= kelm::platform::MaxScreenRows; ++r)
    if (r < top || r > bottom) Check(scr.Row(r) == marker);

  std::string scratch;
  for (char ch : kelm::ViewableLine(bytes, scratch)) Check(!IsControl(ch) || ch == '\t');

  kelm::G.dec.StationTop = 0;
  kelm::G.dec.StationLine[0] = bytes;
  std::string line;
  if (kelm::StreetExportLine(0, line))
    for (char ch : line) Check(!IsControl(ch));
  return 0;
}
