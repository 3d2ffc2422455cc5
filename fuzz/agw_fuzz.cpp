// Fuzz target for the bytes a software TNC's AGW service sends: the message reader fed in chunks,
// and the AGW link under the KISS adapter fed arbitrary server bytes and station text, with the
// connection made again after each fault. Checks that every message taken is within its bounds,
// that a fault stops the reader, and that whatever the station sends is well-formed AGW carrying
// valid UI frames.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/channel.h"
#include "serial/agw.h"
#include "serial/agw_link.h"
#include "serial/ax25.h"
#include "serial/kiss_adapter.h"

using namespace kelm::serial;

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// A scripted connection that adds what the station writes to one log over all connections and
// forgets itself as the current one when the link drops it.
struct Connection : kelm::platform::FakeChannel {
  Connection(std::string& log, Connection*& current) : log_(log), current_(current) { current_ = this; }
  ~Connection() override {
    if (current_ == this) current_ = nullptr;
  }
  int Write(std::string_view bytes) override {
    log_ += bytes;
    return FakeChannel::Write(bytes);
  }
  std::string& log_;
  Connection*& current_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const unsigned mode = data[0];
  std::string_view in(reinterpret_cast<const char*>(data) + 1, size - 1);

  AgwReader reader;
  std::vector<AgwMessage> messages;
  const size_t chunk = (mode & 0x1F) + 1;
  bool sound = true;
  for (size_t i = 0; i < in.size(); i += chunk) {
    const bool ok = reader.Feed(in.substr(i, chunk), messages);
    Check(sound || !ok);  // once garbled, nothing more is taken
    sound = sound && ok;
  }
  Check(sound == reader.Fault().empty());
  for (const auto& m : messages) {
    Check(m.data.size() == m.header.dataLength && m.header.dataLength <= AgwMaxData);
    Check(m.header.callFrom.size() <= size_t(AgwCallSize) && m.header.callTo.size() <= size_t(AgwCallSize));
    Check(AgwMessageBytes(m.header, m.data).size() == size_t(AgwHeaderSize) + m.data.size());
  }

  // The link: each piece goes to the server side or the station's text side by its first byte.
  std::string sent;  // everything the station sent, over all connections
  Connection* current = nullptr;
  auto connect = [&](bool) { return std::make_unique<Connection>(sent, current); };
  KissOptions options;
  options.myCall = "N0CALL";
  auto link = std::make_unique<AgwLink>(connect, "agw:fuzz:8000", int(mode >> 6), "N0CALL");
  KissAdapter adapter(std::move(link), options);
  size_t pos = 0;
  while (pos < in.size()) {
    const auto head = static_cast<unsigned char>(in[pos++]);
    const size_t n = std::min<size_t>((head & 0x3F) + 1, in.size() - pos);
    const std::string_view piece = in.substr(pos, n);
    pos += n;
    if (head & 0x80)
      adapter.Write(piece);
    else if (current)
      current->Inject(std::string(piece));
    if (adapter.BytesWaiting() > 4096 || (head & 0x40)) adapter.ReadAll();
    if (!adapter.Healthy()) adapter.Reopen();
  }
  adapter.ReadAll();
  AgwReader check;
  messages.clear();
  Check(check.Feed(sent, messages));
  Check(check.PendingBytes() == 0);
  for (const auto& m : messages) {
    if (m.header.kind != 'K') continue;
    Check(DecodeUiFrame(AgwRawFrameAx25(m.data)).has_value());
  }
  return 0;
}
