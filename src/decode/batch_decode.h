// The batch decoder: `kelm --decode [FILE]` runs every line of a saved monitor log (standard input
// when FILE is missing or "-") through the station's own receive path, with no screen and a
// virtual clock, and prints one JSON object per input line. Also the tool an operator uses to look
// into a log. Called by: main (--decode) and tools/kelmdecode.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace kelm {

// Runs the batch decoder; `argv` holds only the options after --decode:
//   --set NAME=VALUE   a setting, as for the station
//   --time YYYY-MM-DDTHH:MM:SSZ   the virtual clock's start (default now)
//   --step SECONDS     virtual time added before each line (default 0)
//   --seed N           the random source (default 1)
// Returns 0, 2 for a bad option or an unreadable file (one line on standard error), 1 when the
// output could not be written.
int RunBatchDecode(int argc, char** argv);
int RunBatchDecode(int argc, char** argv, std::FILE* out, std::FILE* err);

// Appends `s` as a JSON string: control bytes and bytes that are not valid UTF-8 become \u00XX
// (a stray byte by its Latin-1 value), so the output is always valid JSON.
void AppendJsonString(std::string& out, std::string_view s);

}  // namespace kelm
