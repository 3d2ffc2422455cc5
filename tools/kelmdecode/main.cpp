// kelmdecode: the batch decoder on its own (the same as `kelm --decode`), for decoding saved
// monitor logs. Usage: kelmdecode [--set NAME=VALUE] [--time YYYY-MM-DDTHH:MM:SSZ] [--step SECONDS]
// [--seed N] [FILE|-]
#include "station/batch_decode_cli.h"

int main(int argc, char** argv) {
  return kelm::RunBatchDecode(argc - 1, argv + 1, "kelmdecode");
}
