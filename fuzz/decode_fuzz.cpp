// Fuzz target: arbitrary bytes as a saved monitor log through the batch decoder (as `kelm --decode`
// reads one): the lines, cut at their line feeds, go through the station's receive path on a
// virtual clock and come out as JSON records. Checked beside the sanitizers and the record
// writer's room checks of this build: one record for each line, each a JSON object on a line of
// its own.
// Build: CXX=clang++ cmake -S . -B build-fuzz -DKELM_FUZZ=ON -DKELM_SANITIZE=ON -DKELM_TESTS=OFF
// Run:   build-fuzz/decode_fuzz -dict=fuzz/decode.dict fuzz/corpus/decode
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "decode/batch_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view log(reinterpret_cast<const char*>(data), size);
  size_t at = 0, lines = 0;
  const kelm::LineSource next = [&](std::string& line) {
    if (at >= log.size()) return false;
    size_t end = log.find('\n', at);
    if (end == std::string_view::npos) end = log.size();
    line.assign(log.substr(at, end - at));
    at = end + 1;
    ++lines;
    return true;
  };
  std::string out;
  const kelm::RecordSink sink = [&](std::string_view records) {
    out.append(records);
    return true;
  };
  kelm::BatchSetup setup;
  setup.startEpoch = 1800540300.0;  // 2027-01-21T14:05:00Z
  setup.step = 0.7;
  std::string error;
  if (kelm::DecodeLines(setup, next, sink, error) != 0) std::abort();
  size_t records = 0;
  for (size_t start = 0; start < out.size(); ++records) {
    const size_t end = out.find('\n', start);
    if (end == std::string::npos || end == start || out[start] != '{' || out[end - 1] != '}') std::abort();
    start = end + 1;
  }
  if (records != lines) std::abort();
  return 0;
}
