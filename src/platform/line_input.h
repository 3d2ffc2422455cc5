// Lines read from a host file or from standard input, for the command-line tools that read logs:
// read in large blocks (what the file or pipe has, so a slow pipe's lines are not held back) and
// cut at their line feeds. Called by: the batch decoder's front (station/batch_decode_cli.cpp).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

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
  std::vector<char> buf_;     // bytes read and not yet handed out: buf_[pos_, end_)
  size_t pos_ = 0, end_ = 0;
  bool atEnd_ = false;        // the last read found the end (or an error)
  int errno_ = 0;
};

}  // namespace kelm::platform
