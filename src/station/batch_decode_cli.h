// The front of the batch decoder for `kelm --decode [FILE]` and tools/kelmdecode: its options, the
// input file (standard input when FILE is missing or "-"), standard output and the start time.
// The decoding itself is DecodeLines (decode/batch_decode.h). Called by: main and tools/kelmdecode.
#pragma once

#include <cstdio>

namespace kelm {

// Runs the batch decoder; `argv` holds only the options after --decode:
//   --set NAME=VALUE   a setting, as for the station
//   --time YYYY-MM-DDTHH:MM:SSZ   the virtual clock's start (default now)
//   --step SECONDS     virtual time added before each line (default 0)
//   --seed N           the random source (default 1)
// Returns 0, 2 for a bad option or an unreadable file (one line on standard error), 1 when the
// output could not be written.
// Every message names `program` ("kelm --decode", "kelmdecode"), as the station names itself.
int RunBatchDecode(int argc, char** argv, const char* program = "kelm --decode");
int RunBatchDecode(int argc, char** argv, std::FILE* out, std::FILE* err, const char* program = "kelm --decode");

}  // namespace kelm
