// Lines from a host file or standard input (see line_input.h).
#include "platform/line_input.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace kelm::platform {

LineInput::~LineInput() {
  if (file_ && file_ != stdin) std::fclose(file_);
}

bool LineInput::Open(const std::string& path, std::string& error) {
  file_ = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
  if (!file_) error = std::strerror(errno);
  return file_ != nullptr;
}

bool LineInput::Next(std::string& line) {
  if (!file_) return false;
  for (;;) {
    const char* start = buf_.data() + pos_;
    if (const void* lf = end_ > pos_ ? std::memchr(start, '\n', end_ - pos_) : nullptr) {
      const size_t n = size_t(static_cast<const char*>(lf) - start);
      line.assign(start, n);
      pos_ += n + 1;
      return true;
    }
    if (atEnd_) {
      if (pos_ == end_) return false;
      line.assign(start, end_ - pos_);  // the last line, without a line feed
      pos_ = end_;
      return true;
    }
    // The rest to the front, room for more, and whatever the file has now.
    if (end_ > pos_) std::memmove(buf_.data(), start, end_ - pos_);
    end_ -= pos_;
    pos_ = 0;
    if (buf_.size() < 1 << 18) buf_.resize(1 << 18);
    if (end_ == buf_.size()) buf_.resize(buf_.size() * 2);  // a line longer than the buffer
    const ssize_t got = ::read(fileno(file_), buf_.data() + end_, buf_.size() - end_);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      atEnd_ = true;
      errno_ = got < 0 ? errno : 0;
      continue;
    }
    end_ += size_t(got);
  }
}

std::string LineInput::ReadError() const {
  return errno_ ? std::strerror(errno_) : "";
}

}  // namespace kelm::platform
