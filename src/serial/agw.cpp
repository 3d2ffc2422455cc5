// The AGW messages (see agw.h).
#include "serial/agw.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "serial/ax25.h"

namespace kelm::serial {

namespace {

struct KindRow {
  char kind;
  const char* name;
};
// Every kind this system knows, with what it carries.
constexpr KindRow Kinds[] = {
    {char(AgwKind::Version), "version"},
    {char(AgwKind::PortInfo), "port list"},
    {char(AgwKind::Register), "call registration"},
    {char(AgwKind::RawMonitor), "raw frames on"},
    {char(AgwKind::RawFrame), "raw frame"},
};

// Lowest byte first: 300 (0x12C) becomes 2C 01 00 00. It overwrites in place, so `out` must
// already reach at + 4.
void PutU32(std::string& out, size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
}

std::uint32_t GetU32(std::string_view in, size_t at) {
  std::uint32_t v = 0;
  // Starts at the highest byte and shifts down to the lowest. The unsigned cast stops a byte of
  // 0x80 or more from sign-extending over the others.
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(in[at + size_t(i)]);
  return v;
}

// Writes no padding itself: the NULs come from the zero-filled header. A call of 10 characters
// fills the field and has no NUL after it.
void PutCall(std::string& out, size_t at, std::string_view call) {
  call = call.substr(0, size_t(AgwCallSize));
  std::copy(call.begin(), call.end(), out.begin() + long(at));
}

// The call in a NUL-padded field: up to the first NUL, only printable characters kept.
std::string GetCall(std::string_view in, size_t at) {
  std::string out;
  for (size_t i = 0; i < size_t(AgwCallSize); ++i) {
    const auto c = static_cast<unsigned char>(in[at + i]);
    if (c == 0) break;
    // The lower bound also drops spaces, so a space-padded call comes out bare.
    if (c > 0x20 && c < 0x7F) out.push_back(char(c));
  }
  return out;
}

bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Takes plain digits only, with no sign or blank. The five-digit limit keeps n at 99999 or less,
// so it can't overflow before the range check; leading zeros count towards it.
std::optional<int> Number(std::string_view digits, int lo, int hi) {
  if (digits.empty() || digits.size() > 5) return std::nullopt;
  int n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  if (n < lo || n > hi) return std::nullopt;
  return n;
}

}  // namespace

const char* AgwKindName(char kind) {
  for (const auto& row : Kinds)
    if (row.kind == kind) return row.name;
  return "unknown";
}

std::string AgwMessageBytes(const AgwHeader& header, std::string_view data) {
  // Zero filling sets the reserved bytes and pads the call fields, so it must come before the
  // writes below.
  std::string out(size_t(AgwHeaderSize), '\0');
  out[AgwPortOffset] = char(header.port & 0xFF);
  out[AgwKindOffset] = header.kind;
  out[AgwPidOffset] = char(header.pid & 0xFF);
  PutCall(out, AgwCallFromOffset, header.callFrom);
  PutCall(out, AgwCallToOffset, header.callTo);
  PutU32(out, AgwLengthOffset, std::uint32_t(data.size()));
  PutU32(out, AgwUserOffset, header.user);
  out += data;
  return out;
}

AgwHeader ParseAgwHeader(std::string_view bytes) {
  AgwHeader h;
  h.port = static_cast<unsigned char>(bytes[AgwPortOffset]);
  h.kind = bytes[AgwKindOffset];
  h.pid = static_cast<unsigned char>(bytes[AgwPidOffset]);
  h.callFrom = GetCall(bytes, AgwCallFromOffset);
  h.callTo = GetCall(bytes, AgwCallToOffset);
  h.dataLength = GetU32(bytes, AgwLengthOffset);
  h.user = GetU32(bytes, AgwUserOffset);
  return h;
}

std::string AgwRawFrameBytes(int port, std::string_view ax25) {
  AgwHeader h;
  h.port = port;
  h.kind = char(AgwKind::RawFrame);
  // A frame that doesn't decode as UI is still sent, just with both call fields empty.
  if (const auto ui = DecodeUiFrame(ax25)) {
    h.callFrom = AddressText(ui->source);
    h.callTo = AddressText(ui->dest);
  }
  std::string data(1, '\0');  // the KISS type byte of a data frame
  data += ax25;
  return AgwMessageBytes(h, data);
}

std::string_view AgwRawFrameAx25(std::string_view data) {
  // Only the low four bits, the KISS command, must be 0; the high four carry a KISS port and are
  // ignored. A type byte alone counts as no frame. The result is a view into `data` and lives no
  // longer than it.
  if (data.size() < 2 || (static_cast<unsigned char>(data[0]) & 0x0F) != 0) return {};
  return data.substr(1);
}

void AgwReader::Reset() {
  buf_.clear();
  fault_.clear();
}

// `at` marks the end of the last complete message. With 40 bytes buffered and a header announcing
// 10 data bytes, 46 are needed, so all 40 wait for the next chunk. Messages completed before a
// garbled header stay in `out` although the call returns false.
bool AgwReader::Feed(std::string_view chunk, std::vector<AgwMessage>& out) {
  if (!fault_.empty()) return false;
  buf_.append(chunk);
  size_t at = 0;
  while (buf_.size() - at >= size_t(AgwHeaderSize)) {
    const std::string_view head(buf_.data() + at, size_t(AgwHeaderSize));
    const char kind = head[AgwKindOffset];
    const std::uint32_t length = GetU32(head, AgwLengthOffset);
    // Kind and length are checked before waiting for the data; otherwise a garbled length could
    // hold the reader up for gigabytes that never come.
    if (!IsLetter(kind)) {
      char code[8];
      std::snprintf(code, sizeof code, "0x%02X", static_cast<unsigned char>(kind));
      fault_ = std::string("kind byte ") + code + " is no letter";
    } else if (length > AgwMaxData) {
      fault_ = "data length " + std::to_string(length) + " beyond " + std::to_string(AgwMaxData);
    }
    if (!fault_.empty()) {
      // The fault text outlives the buffer, and it is what makes later calls return false until
      // Reset().
      buf_.clear();
      return false;
    }
    if (buf_.size() - at < size_t(AgwHeaderSize) + length) break;
    AgwMessage m;
    m.header = ParseAgwHeader(head);
    m.data.assign(buf_, at + size_t(AgwHeaderSize), length);
    out.push_back(std::move(m));
    at += size_t(AgwHeaderSize) + length;
  }
  // Consumed bytes go in one erase after the loop, because `head` points into the buffer while
  // messages are being cut.
  buf_.erase(0, at);
  return true;
}

std::optional<AgwPortName> ParseAgwPortName(std::string_view name) {
  if (name.size() < 4) return std::nullopt;
  std::string prefix(name.substr(0, 4));
  // toupper is undefined for negative values other than EOF, hence the unsigned cast.
  for (char& c : prefix) c = char(std::toupper(static_cast<unsigned char>(c)));
  if (prefix != "AGW:") return std::nullopt;
  std::string_view rest = name.substr(4);
  AgwPortName p;
  if (!rest.empty() && rest.front() == '[') {
    const size_t close = rest.find(']');
    // Brackets keep the colons of an IPv6 host apart from the separators. For "[::1]:8000:2" close
    // is 4, the host is "::1" and "8000:2" remains. A close below 2 means empty brackets.
    if (close == std::string_view::npos || close < 2 || close + 1 >= rest.size() || rest[close + 1] != ':')
      return std::nullopt;
    p.host = std::string(rest.substr(1, close - 1));
    rest = rest.substr(close + 2);
  } else {
    const size_t colon = rest.find(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    p.host = std::string(rest.substr(0, colon));
    rest = rest.substr(colon + 1);
  }
  const size_t colon = rest.find(':');
  // Without a second colon, substr gets npos and takes the whole rest as the TCP port.
  const auto tcp = Number(rest.substr(0, colon), 1, 65535);
  if (!tcp) return std::nullopt;
  p.tcpPort = *tcp;
  if (colon != std::string_view::npos) {
    // Once that colon is there a number must follow: "8000:" is refused, and so is "8000:1:2",
    // since a colon is no digit.
    const auto radio = Number(rest.substr(colon + 1), 0, 255);
    if (!radio) return std::nullopt;
    p.radioPort = *radio;
  }
  return p;
}

}  // namespace kelm::serial
