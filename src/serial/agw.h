// The AGW interface of software TNCs: a TCP service (port 8000 by default) that carries frames and
// requests in messages of a 36-byte header and its data. Here: the header layout and the table of
// the message kinds (once, for the station and the kisshub tool), the message coder, the reader
// that cuts a byte stream into messages, and the port name "agw:HOST:PORT[:N]".
// Entry points: AgwMessageBytes, AgwReader, AgwKindName, ParseAgwPortName.
// Called by: the AGW link (serial/agw_link), the kisshub tool, tests and fuzz targets.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelm::serial {

// The header, all numbers little-endian:
//   offset  size  field
//        0     1  radio port (0 the first), then 3 bytes reserved (0)
//        4     1  kind (an ASCII letter, see AgwKind), then 1 byte reserved
//        6     1  PID (0xF0 for frames without a layer-3 protocol), then 1 byte reserved
//        8    10  call from, ASCII, NUL-padded
//       18    10  call to, ASCII, NUL-padded
//       28     4  data length, bytes after the header
//       32     4  user field (0)
constexpr int AgwHeaderSize = 36;
constexpr int AgwPortOffset = 0;
constexpr int AgwKindOffset = 4;
constexpr int AgwPidOffset = 6;
constexpr int AgwCallFromOffset = 8;
constexpr int AgwCallToOffset = 18;
constexpr int AgwCallSize = 10;
constexpr int AgwLengthOffset = 28;
constexpr int AgwUserOffset = 32;
// Longest data a message may carry. The largest real message (a port list, a raw frame of 8
// digipeaters and 256 bytes of text) is well under this; a longer length means the stream lost
// its framing, and reading on would take frame bytes for headers.
constexpr std::uint32_t AgwMaxData = 4096;
constexpr int AgwDefaultTcpPort = 8000;

// The kinds of message this system sends and takes.
enum class AgwKind : char {
  Version = 'R',     // client: version asked (no data); server: 8 bytes, major and minor (u32 each)
  PortInfo = 'G',    // client: port list asked; server: "N;first port;second port;..." text
  Register = 'X',    // client: register the call in "call from"; server: 1 byte, 1 done, 0 refused
  RawMonitor = 'k',  // client: raw frames asked for (sent once, toggles on)
  RawFrame = 'K',    // both ways: one frame; data = a KISS type byte (0) and the AX.25 frame
};
// A short description of a kind letter for logs and diagnostics ("raw frame"); "unknown" for
// letters not in the table.
const char* AgwKindName(char kind);

struct AgwHeader {
  int port = 0;  // 0..255
  char kind = 0;
  int pid = 0;  // 0..255
  std::string callFrom, callTo;  // up to 10 characters (longer ones are cut)
  std::uint32_t dataLength = 0;  // set by AgwMessageBytes from the data
  std::uint32_t user = 0;
};

// The header's 36 bytes followed by `data` (the header's dataLength is taken from `data`).
std::string AgwMessageBytes(const AgwHeader& header, std::string_view data = {});
// The header in the first 36 bytes of `bytes` (which must hold them).
AgwHeader ParseAgwHeader(std::string_view bytes);
// A raw frame message for `port`: the KISS type byte and the AX.25 frame; the calls are taken
// from the frame's addresses for the server's own display.
std::string AgwRawFrameBytes(int port, std::string_view ax25);
// The AX.25 frame of a raw frame message's data: after the type byte, "" when there is none or the
// type byte is not a data frame's.
std::string_view AgwRawFrameAx25(std::string_view data);

struct AgwMessage {
  AgwHeader header;
  std::string data;
};

// Cuts a byte stream into messages: fed arbitrary chunks, it returns every complete one and keeps
// a partial one for the next chunk. A header whose kind is no letter, or whose data length is
// beyond AgwMaxData, means the stream is garbled: the reader says why (Fault()) and takes nothing
// more until Reset() (the connection is made again, since no later byte can be trusted to start a
// header).
class AgwReader {
 public:
  // Appends each completed message to `out`; false once the stream is found garbled.
  bool Feed(std::string_view chunk, std::vector<AgwMessage>& out);
  // Forgets a partial message and a fault (a new connection).
  void Reset();
  const std::string& Fault() const { return fault_; }
  size_t PendingBytes() const { return buf_.size(); }

 private:
  std::string buf_;
  std::string fault_;
};

// An "agw:HOST:PORT" or "agw:HOST:PORT:N" port name (prefix in any case, an IPv6 host in
// brackets): N is the radio port of the software TNC as numbered in its messages, 0 the first.
struct AgwPortName {
  std::string host;
  int tcpPort = AgwDefaultTcpPort;
  int radioPort = 0;  // 0..255
};
// The parts of `name`; nullopt when it is not an AGW port name or is incomplete.
std::optional<AgwPortName> ParseAgwPortName(std::string_view name);

}  // namespace kelm::serial
