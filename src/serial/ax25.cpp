// AX.25 UI frames and their monitor lines (see ax25.h). An address is seven bytes: six call
// characters shifted left by one (blank-padded), then the SSID byte: bit 7 the command or
// has-been-repeated bit, bits 6-5 reserved (sent as 1), bits 4-1 the SSID, bit 0 set on the
// last address of the field.
#include "serial/ax25.h"

#include <cstddef>

namespace kelm::serial {

namespace {

// Converts UI frames to bytes and back, and to one line of monitor text and back, with UiFrame as
// the form both pairs share. The byte side builds and reads each address through PutAddress and
// GetAddress; the text side uses AddressText and ParseAddress. Both decoders give nullopt on bad
// input, and the encoder gives an empty string. No state is kept between calls.
constexpr size_t AddressBytes = 7;
constexpr unsigned char EndOfAddresses = 0x01;
constexpr unsigned char HighBit = 0x80;  // command bit (destination), has-been-repeated (digipeater)
constexpr unsigned char ReservedBits = 0x60;
constexpr unsigned char PollFinal = 0x10;

bool IsCallChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// 1 to 6 capitals and digits, SSID 0..15.
bool ValidAddress(const Ax25Address& a) {
  if (a.call.empty() || a.call.size() > size_t(MaxCallLength) || a.ssid < 0 || a.ssid > 15) return false;
  for (char c : a.call)
    if (!IsCallChar(c)) return false;
  return true;
}

// Appends the seven bytes of one address.
void PutAddress(std::string& out, const Ax25Address& a, bool highBit, bool last) {
  for (size_t i = 0; i < size_t(MaxCallLength); ++i) {
    const char c = i < a.call.size() ? a.call[i] : ' ';
    // The shift leaves bit 0 clear, because a set bit 0 would mean the end of the address field:
    // 'A' 0x41 becomes 0x82, a blank 0x20 becomes 0x40.
    out.push_back(char(static_cast<unsigned char>(c) << 1));
  }
  // SSID 5 gives 0x60 | 0x0A = 0x6A, or 0x6B as the last address. The SSID must be 0..15 here, or
  // the shift would spill into the reserved bits.
  unsigned char ssid = ReservedBits | static_cast<unsigned char>(a.ssid << 1);
  if (highBit) ssid |= HighBit;
  if (last) ssid |= EndOfAddresses;
  out.push_back(char(ssid));
}

// Reads the address at `p` (seven bytes); false when its characters are not a valid call.
bool GetAddress(const unsigned char* p, Ax25Address& a, bool& highBit, bool& last) {
  a.call.clear();
  bool padding = false;
  for (size_t i = 0; i < size_t(MaxCallLength); ++i) {
    // A set bit 0 inside the call would end the address field in the middle of an address.
    if (p[i] & 0x01) return false;
    const char c = char(p[i] >> 1);
    if (c == ' ') {
      padding = true;
    } else {
      // Blanks may only trail: once one is seen, any further call character refuses the address.
      if (padding || !IsCallChar(c)) return false;
      a.call.push_back(c);
    }
  }
  if (a.call.empty()) return false;
  const unsigned char s = p[6];
  a.ssid = (s >> 1) & 0x0F;
  highBit = (s & HighBit) != 0;
  last = (s & EndOfAddresses) != 0;
  // The high bit goes to the caller instead, since its meaning depends on the address's position;
  // DecodeUiFrame stores it for digipeaters only.
  a.repeated = false;
  return true;
}

}  // namespace

std::optional<Ax25Address> ParseAddress(std::string_view text) {
  Ax25Address a;
  const size_t dash = text.find('-');
  std::string_view call = text.substr(0, dash);
  if (call.empty() || call.size() > size_t(MaxCallLength)) return std::nullopt;
  for (char c : call) a.call.push_back(c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c);
  if (dash != std::string_view::npos) {
    const std::string_view digits = text.substr(dash + 1);
    // Two digits at most keep n below 100, so it cannot overflow; ValidAddress then refuses 16 to
    // 99.
    if (digits.empty() || digits.size() > 2) return std::nullopt;
    int n = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return std::nullopt;
      n = n * 10 + (c - '0');
    }
    a.ssid = n;
  }
  if (!ValidAddress(a)) return std::nullopt;
  return a;
}

std::string AddressText(const Ax25Address& a) {
  if (a.ssid == 0) return a.call;
  return a.call + "-" + std::to_string(a.ssid);
}

std::string EncodeUiFrame(const UiFrame& frame) {
  // Checked before anything is written, because PutAddress would cut a call longer than six
  // characters without a sign.
  if (!ValidAddress(frame.dest) || !ValidAddress(frame.source)) return "";
  if (frame.digis.size() > size_t(MaxDigipeaters) || frame.info.size() > size_t(MaxInfoLength)) return "";
  for (const auto& d : frame.digis)
    if (!ValidAddress(d)) return "";
  std::string out;
  out.reserve(AddressBytes * (2 + frame.digis.size()) + 2 + frame.info.size());
  // A command frame in AX.25 2.x: command bit set in the destination, clear in the source.
  PutAddress(out, frame.dest, true, false);
  // Exactly one address carries the end mark: the source when there are no digipeaters, else the
  // last digipeater.
  PutAddress(out, frame.source, false, frame.digis.empty());
  for (size_t i = 0; i < frame.digis.size(); ++i)
    PutAddress(out, frame.digis[i], frame.digis[i].repeated, i + 1 == frame.digis.size());
  out.push_back(char(UiControl));
  out.push_back(char(NoLayer3Pid));
  out += frame.info;
  return out;
}

std::optional<UiFrame> DecodeUiFrame(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  UiFrame f;
  size_t pos = 0;
  int count = 0;
  bool last = false;
  while (!last) {
    // Tested before each address, so GetAddress has seven bytes to read. A field whose end mark
    // does not come stops here, at the end of the data or after ten addresses.
    if (count == MaxAddresses || pos + AddressBytes > n) return std::nullopt;
    Ax25Address a;
    bool highBit = false;
    if (!GetAddress(p + pos, a, highBit, last)) return std::nullopt;
    pos += AddressBytes;
    if (count == 0) {
      f.dest = std::move(a);
    } else if (count == 1) {
      f.source = std::move(a);
    } else {
      a.repeated = highBit;
      f.digis.push_back(std::move(a));
    }
    ++count;
  }
  if (count < 2 || pos + 2 > n) return std::nullopt;
  // The poll/final bit is masked out, so control 0x13 is accepted as well as 0x03.
  if ((p[pos] & ~PollFinal) != UiControl || p[pos + 1] != NoLayer3Pid) return std::nullopt;
  pos += 2;
  if (n - pos > size_t(MaxInfoLength)) return std::nullopt;
  f.info.assign(bytes.substr(pos));
  return f;
}

std::string MonitorLine(const UiFrame& frame) {
  // The list size serves as "none": no index in the loop below equals it, so no star is printed.
  size_t lastRepeated = frame.digis.size();
  for (size_t i = 0; i < frame.digis.size(); ++i)
    if (frame.digis[i].repeated) lastRepeated = i;
  std::string line = AddressText(frame.source);
  line += '>';
  line += AddressText(frame.dest);
  for (size_t i = 0; i < frame.digis.size(); ++i) {
    line += ',';
    line += AddressText(frame.digis[i]);
    if (i == lastRepeated) line += '*';
  }
  line += ':';
  const size_t end = frame.info.find_first_of("\r\n");
  // Without a CR or LF, end is npos and the whole field is appended.
  line.append(frame.info, 0, end);
  return line;
}

std::optional<UiFrame> ParseMonitorLine(std::string_view line) {
  const size_t gt = line.find('>');
  const size_t colon = line.find(':');
  // The first colon ends the path, so the information field may hold further colons and '>'
  // characters.
  if (gt == std::string_view::npos || colon == std::string_view::npos || colon < gt) return std::nullopt;
  UiFrame f;
  auto source = ParseAddress(line.substr(0, gt));
  if (!source) return std::nullopt;
  f.source = *source;
  std::string_view path = line.substr(gt + 1, colon - gt - 1);
  bool first = true;
  int lastRepeated = -1;
  while (true) {
    const size_t comma = path.find(',');
    std::string_view item = path.substr(0, comma);
    bool star = false;
    // A star on the destination is left in place, and ParseAddress then refuses the line.
    if (!first && !item.empty() && item.back() == '*') {
      star = true;
      item.remove_suffix(1);
    }
    auto a = ParseAddress(item);
    if (!a) return std::nullopt;
    if (first) {
      f.dest = *a;
      first = false;
    } else {
      if (f.digis.size() == size_t(MaxDigipeaters)) return std::nullopt;
      f.digis.push_back(*a);
      if (star) lastRepeated = int(f.digis.size()) - 1;
    }
    if (comma == std::string_view::npos) break;
    path.remove_prefix(comma + 1);
  }
  // For the path DEST,R1,R2*,R3 lastRepeated is 1, so R1 and R2 are marked and R3 is not. With
  // several stars the last one counts; with none, -1 skips the loop.
  for (int i = 0; i <= lastRepeated; ++i) f.digis[size_t(i)].repeated = true;
  f.info.assign(line.substr(colon + 1));
  if (f.info.size() > size_t(MaxInfoLength)) return std::nullopt;
  return f;
}

}  // namespace kelm::serial
