// The monitor header «FROM>TO,PATH:payload»: the clean-up of a received line, Parsepak (source,
// destination, path, relay unwrapping, the own packet heard back, acceptance by destination) and
// the header memory kept per station. Called by: DoRcvPkt.
#pragma once

#include <string>

namespace kelm {

// Where a line goes after its clean-up.
enum class LineRoute {
  Parse,    // on to Parsepak
  Settled,  // handled or refused here (long line, GPS or DF line); only the final step follows
  Left,     // the line opened connected mode; the decoder is done with it
};

// The clean-up of DoRcvPkt: port prefix, leading junk, net relay, display echo, connected mode,
// length limit, raw GPS and DF lines.
LineRoute PrepareLine(std::string& line);
// Parses and filters the header into G.dec (Call9, FromEnd, HeaderEnd, PacketTo, AcceptCode,
// PacketTag, MicEStatusForm); may rewrite `line` when it unwraps relayed packets.
void Parsepak(std::string& line);
// Stores the packet's header in StationHeader of CurStation (a heard station other than the own),
// when the history is kept (DecodeState::KeepHistory).
void RememberHeader(const std::string& line);

// Longest line that is decoded.
constexpr int MaxDecodedLine = 165;

}  // namespace kelm
