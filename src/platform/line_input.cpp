// Lines from a host file or standard input (see line_input.h).
#include "platform/line_input.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace kelm::platform {

LineInput::~LineInput() {
  if (file_ && file_ != stdin) std::fclose(file_);
  std::free(raw_);
}

bool LineInput::Open(const std::string& path, std::string& error) {
  file_ = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
  if (!file_) error = std::strerror(errno);
  return file_ != nullptr;
}

bool LineInput::Next(std::string& line) {
  if (!file_) return false;
  const ssize_t got = getline(&raw_, &cap_, file_);
  if (got < 0) {
    errno_ = std::ferror(file_) ? errno : 0;
    return false;
  }
  line.assign(raw_, size_t(got));
  if (!line.empty() && line.back() == '\n') line.pop_back();
  return true;
}

std::string LineInput::ReadError() const {
  return errno_ ? std::strerror(errno_) : (file_ && std::ferror(file_) ? "read error" : "");
}

}  // namespace kelm::platform
