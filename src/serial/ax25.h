// AX.25 unnumbered-information (UI) frames: the bytes a KISS TNC sends and receives, and the
// monitor lines «FROM>TO,DIGI1,DIGI2*:info» a text TNC prints for them. Entry points: EncodeUiFrame,
// DecodeUiFrame, MonitorLine, ParseMonitorLine, ParseAddress. Called by: the KISS adapter, the
// kisshub tool, tests and fuzz targets.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelm::serial {

constexpr int MaxDigipeaters = 8;  // digipeater addresses after destination and source
constexpr int MaxAddresses = 2 + MaxDigipeaters;
constexpr int MaxInfoLength = 256;         // longest information field accepted or sent, bytes
constexpr int MaxCallLength = 6;           // characters of a call without its SSID
constexpr unsigned char UiControl = 0x03;  // control field of a UI frame (P/F bit clear)
constexpr unsigned char NoLayer3Pid = 0xF0;

// One address of the address field.
struct Ax25Address {
  std::string call;       // 1 to 6 characters, A-Z and 0-9
  int ssid = 0;           // 0..15
  bool repeated = false;  // has-been-repeated bit (digipeaters only)
  bool operator==(const Ax25Address&) const = default;
};

// A UI frame with no layer-3 protocol.
struct UiFrame {
  Ax25Address dest, source;
  std::vector<Ax25Address> digis;  // 0..8, in path order
  std::string info;                // information field, up to 256 bytes
  bool operator==(const UiFrame&) const = default;
};

// "CALL" or "CALL-n" (upper-cased); nullopt when it is not a valid address.
std::optional<Ax25Address> ParseAddress(std::string_view text);
// "CALL-n", or "CALL" for SSID 0.
std::string AddressText(const Ax25Address& a);

// The frame's bytes (address field, control 0x03, PID 0xF0, information field), without KISS
// framing or checksum; "" when an address is invalid, there are too many digipeaters, or the
// information field is too long.
std::string EncodeUiFrame(const UiFrame& frame);
// The UI frame in `bytes`; nullopt for anything else (other frame kinds, bad addresses, bad
// control or PID, an over-long information field).
std::optional<UiFrame> DecodeUiFrame(std::string_view bytes);

// The frame as a text TNC prints it: «FROM>TO,DIGI1,DIGI2*:info», "*" after the last digipeater
// that has repeated the frame. The information field ends at its first CR or LF, so one frame can
// never print as two lines.
std::string MonitorLine(const UiFrame& frame);
// The inverse of MonitorLine: a "*" marks its digipeater and every one before it as repeated.
std::optional<UiFrame> ParseMonitorLine(std::string_view line);

}  // namespace kelm::serial
