// Lines read from a host file or from standard input, for the command-line tools that read logs.
// Called by: the batch decoder's front (station/batch_decode_cli.cpp).
#pragma once

#include <cstdio>
#include <string>

namespace kelm::platform {

class LineInput {
 public:
  LineInput() = default;
  LineInput(const LineInput&) = delete;
  LineInput& operator=(const LineInput&) = delete;
  ~LineInput();
  // Opens `path` ("-" standard input). False with `error` the system's reason when it cannot.
  bool Open(const std::string& path, std::string& error);
  // The next line without its line feed; false at the end or on a read error.
  bool Next(std::string& line);
  // After Next gave false: "" at a clean end, else the system's reason for the read error.
  std::string ReadError() const;

 private:
  std::FILE* file_ = nullptr;
  char* raw_ = nullptr;
  size_t cap_ = 0;
  int errno_ = 0;
};

}  // namespace kelm::platform
