// The batch decoder: every line of a saved monitor log goes through the station's own receive path,
// with no screen and a virtual clock, and comes out as one JSON object per input line. Pure: the
// lines come from a source and the records go to a sink; the command line, the files and the
// real clock are its front's (station/batch_decode_cli.h, for `kelm --decode` and tools/kelmdecode).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelm {

struct BatchSetup {
  std::vector<std::pair<std::string, std::string>> sets;  // settings by name, as for the station
  double startEpoch = 0;        // the virtual clock's start, seconds since the epoch (UTC)
  double step = 0;              // virtual seconds added before each line
  unsigned long long seed = 1;  // the random source
  bool keepHistory = false;     // keep what no record reads, as the station does (the same records)
};

// Gives the next input line (without its line feed); false at the end.
using LineSource = std::function<bool(std::string&)>;
// Takes a block of whole JSON records (each ends with a line feed); false when it could not.
using RecordSink = std::function<bool(std::string_view)>;

// Decodes every line `next` gives and hands the records to `sink`. Returns 0, 2 when a setting is
// refused (`error` says which; nothing is decoded), 1 when the sink failed (decoding stops).
// The station state is reset first; the platform in use before is back in place afterwards.
int DecodeLines(const BatchSetup& setup, const LineSource& next, const RecordSink& sink, std::string& error);

// Appends `s` as a JSON string: control bytes and bytes that are not valid UTF-8 become \u00XX
// (a stray byte by its Latin-1 value), so the output is always valid JSON.
void AppendJsonString(std::string& out, std::string_view s);

}  // namespace kelm
