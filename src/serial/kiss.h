// KISS framing: frames between FEND bytes, FEND and FESC inside a frame escaped, the first byte
// of each frame the port (high nibble) and command (low nibble). Entry points: KissEscape,
// KissFrameBytes, KissDecoder. Called by: the KISS adapter, the kisshub tool, tests and fuzz targets.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kelm::serial {

constexpr unsigned char KissFend = 0xC0;   // frame end
constexpr unsigned char KissFesc = 0xDB;   // frame escape
constexpr unsigned char KissTfend = 0xDC;  // escaped FEND
constexpr unsigned char KissTfesc = 0xDD;  // escaped FESC
constexpr int KissMaxFrame = 1024;         // longest frame kept (type byte and data), bytes

// The KISS commands (low nibble of the type byte); 0xFF as a whole type byte leaves KISS mode.
enum class KissCommand : std::uint8_t {
  Data = 0,
  TxDelay = 1,     // keying delay, 10 ms units
  Persist = 2,     // p-persistence, 0..255
  SlotTime = 3,    // slot interval, 10 ms units
  TxTail = 4,      // 10 ms units
  FullDuplex = 5,  // 0 half, other full
  SetHardware = 6,
  Return = 0x0F,  // with port nibble 0xF: the type byte 0xFF
};

// `bytes` with FEND and FESC replaced by their two-byte escapes.
std::string KissEscape(std::string_view bytes);
// A whole frame: FEND, type byte, escaped payload, FEND.
std::string KissFrameBytes(int port, KissCommand command, std::string_view payload);
// A data frame carrying an AX.25 frame on `port` (0..15).
inline std::string KissDataFrame(int port, std::string_view ax25) {
  return KissFrameBytes(port, KissCommand::Data, ax25);
}

// One frame taken from the byte stream.
struct KissFrame {
  int port = 0;      // 0..15
  int command = 0;   // low nibble of the type byte (KissCommand)
  std::string data;  // unescaped payload after the type byte
};

// Incremental decoder: fed arbitrary chunks, it returns every complete frame. Bytes before the
// first FEND, frames with a broken escape and frames longer than KissMaxFrame are dropped.
class KissDecoder {
 public:
  // Decodes `chunk`, appending each completed frame to `out`.
  void Feed(std::string_view chunk, std::vector<KissFrame>& out);
  // Forgets a partial frame and waits for the next FEND (after a link was lost).
  void Reset();
  long long framesDropped() const { return dropped_; }  // broken or over-long frames seen

 private:
  void Finish(std::vector<KissFrame>& out);
  std::string buf_;
  bool synced_ = false;  // a FEND has been seen: bytes belong to a frame
  bool escape_ = false;  // the last byte was FESC
  bool broken_ = false;  // this frame will be dropped at its FEND
  long long dropped_ = 0;
};

}  // namespace kelm::serial
