// The gpsd source (see gpsd_source.h).
#include "serial/gpsd_source.h"

#include "text/text.h"

namespace kelm::serial {

namespace {
constexpr size_t MaxReadyBytes = 64 * 1024;  // sentences kept for a station that is not reading
}

std::optional<GpsdPortName> ParseGpsdPortName(std::string_view name) {
  const std::string trimmed = text::Trim(name);
  if (text::UCase(text::Left(trimmed, 5)) != "GPSD:") return std::nullopt;
  std::string rest = trimmed.substr(5);
  GpsdPortName out;
  std::string port;
  if (!rest.empty() && rest.front() == '[') {  // [v6 address]:port
    const size_t close = rest.find(']');
    if (close == std::string::npos) return std::nullopt;
    out.host = rest.substr(1, close - 1);
    rest = rest.substr(close + 1);
    if (!rest.empty() && rest.front() != ':') return std::nullopt;
    if (!rest.empty()) port = rest.substr(1);
  } else {
    const size_t colon = rest.rfind(':');
    out.host = colon == std::string::npos ? rest : rest.substr(0, colon);
    if (colon != std::string::npos) port = rest.substr(colon + 1);
  }
  if (out.host.empty()) out.host = "127.0.0.1";
  if (!port.empty()) {
    if (port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    out.port = int(text::Val(port));
    if (out.port < 1 || out.port > 65535) return std::nullopt;
  }
  return out;
}

GpsdSource::GpsdSource(std::unique_ptr<platform::Channel> link) : link_(std::move(link)) {
  Watch();
}

void GpsdSource::Watch() {
  if (watching_ || !link_->Healthy()) return;
  watching_ = link_->Write(GpsdWatchRequest) == 0;
}

bool GpsdSource::Reopen() {
  if (!link_->Healthy()) watching_ = false;
  const bool up = link_->Reopen();
  if (up) Watch();
  return up;
}

void GpsdSource::Drain() {
  link_->Drain();
  Watch();
  partial_ += link_->ReadAll();
  size_t start = 0;
  for (size_t i = 0; i < partial_.size(); ++i) {
    if (partial_[i] != '\n') continue;
    std::string_view line(partial_.data() + start, i - start);
    if (overlong_) {  // the end of a line already dropped as too long: not a line of its own
      overlong_ = false;
      start = i + 1;
      continue;
    }
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Only NMEA sentences go on; gpsd's JSON reports ("{...}") and anything else stay here.
    if (!line.empty() && line.front() == '$' && received_.Size() < MaxReadyBytes) {
      received_.Append(line);
      received_.Append("\r\n");
    }
    start = i + 1;
  }
  partial_.erase(0, start);
  // A line with no end in sight is noise. Its tail, when it comes, is dropped up to the line end
  // with it: cut at an arbitrary byte, it could otherwise start with "$" and pass for a sentence.
  if (partial_.size() > GpsdMaxLine) {
    partial_.clear();
    overlong_ = true;
  }
  if (!link_->Healthy()) {
    watching_ = false;  // a new connection must ask again
    partial_.clear();   // a line cut by the drop is not completed by the next connection
    overlong_ = false;
  }
}

}  // namespace kelm::serial
