// Objects and items received (see objects.h). An object packet is rebuilt as if the object itself
// had sent it: its name becomes the source, the flag ("*" live, "-" killed) becomes the data type,
// and the owner's tag "<" + last 4 characters of the sender's call + ">" goes to row column 75, so
// the ordinary position step stores it in the object's own table entry.
#include "decode/objects.h"

#include "core/state.h"
#include "decode/decode_state.h"
#include "decode/station_table.h"
#include "text/text.h"

namespace kelm {

using text::CharAt;
using text::MidView;

namespace {

constexpr int OwnerTagChar = 65;  // payload character of the owner tag (row column 75)

std::string gScratch;  // the rebuilt line

}  // namespace

std::string OwnerTag(std::string_view senderCall9) {
  const std::string_view call = text::RTrimView(senderCall9);
  std::string tag = "<";
  tag += call.substr(call.size() > 4 ? call.size() - 4 : 0);
  tag += '>';
  return tag;
}

void ReceiveObject(std::string& line, int fromEnd, int& headerEnd, std::string& call9, bool& taken,
                   bool semicolonForm) {
  taken = false;
  const int h = headerEnd;
  if (h < 1 || h > int(line.size()) || fromEnd < 1 || fromEnd >= h) return;
  const int hemisphere = CharAt(line, h + 25);
  if (!semicolonForm && hemisphere != 'N' && hemisphere != 'S') return;
  const std::string name = text::Pad(MidView(line, h + 1, 9), 9);
  // An object may not take over the own station's row.
  int index = FindStation(name);
  if (index == 0) return;

  taken = true;
  const std::string sender = call9;
  call9 = name;
  auto& d = G.dec;
  if (index < 0) {
    AddStation(call9);
    index = d.CurStation;
  }
  d.CurStation = index;

  gScratch.assign(call9);
  gScratch += ' ';
  gScratch.append(MidView(line, fromEnd + 1, h - fromEnd));  // ">" .. ":"
  headerEnd = int(gScratch.size());
  gScratch.append(MidView(line, h + 10));  // flag, time stamp, position ...
  gScratch.append(80, ' ');
  line.swap(gScratch);
  text::SetMid(line, headerEnd + OwnerTagChar, OwnerTag(sender));
}

}  // namespace kelm
