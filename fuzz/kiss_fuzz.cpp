// Fuzz target for everything that takes bytes from a KISS TNC or a network: the KISS decoder fed
// in chunks, AX.25 frame decoding, monitor-line parsing, and the KISS adapter fed arbitrary
// bytes from both sides. Checks that decoded frames survive the round trip through their
// monitor line.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/channel.h"
#include "serial/ax25.h"
#include "serial/kiss.h"
#include "serial/kiss_adapter.h"

using namespace kelm::serial;

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// A decoded frame prints as a monitor line that parses back to a frame printing the same.
void CheckFrame(std::string_view bytes) {
  const auto ui = DecodeUiFrame(bytes);
  if (!ui) return;
  const std::string line = MonitorLine(*ui);
  const auto back = ParseMonitorLine(line);
  Check(back.has_value());
  Check(MonitorLine(*back) == line);
  Check(!EncodeUiFrame(*back).empty());
}

// A parsed monitor line encodes to a frame that decodes to the same.
void CheckLine(std::string_view line) {
  const auto f = ParseMonitorLine(line);
  if (!f) return;
  const std::string bytes = EncodeUiFrame(*f);
  Check(!bytes.empty());
  const auto back = DecodeUiFrame(bytes);
  Check(back.has_value() && *back == *f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const unsigned mode = data[0];
  std::string_view in(reinterpret_cast<const char*>(data) + 1, size - 1);

  CheckFrame(in);
  CheckLine(in);

  KissDecoder decoder;
  std::vector<KissFrame> frames;
  const size_t chunk = (mode & 0x0F) + 1;
  for (size_t i = 0; i < in.size(); i += chunk) decoder.Feed(in.substr(i, chunk), frames);
  for (const auto& f : frames) {
    Check(f.port >= 0 && f.port <= 15 && int(f.data.size()) < KissMaxFrame);
    CheckFrame(f.data);
  }

  // The adapter: each piece goes to the KISS side or the text side by its first byte.
  auto transport = std::make_unique<kelm::platform::FakeChannel>();
  auto* kiss = transport.get();
  KissOptions options;
  options.myCall = "N0CALL";
  options.echo = (mode & 0x10) != 0;
  options.autoLf = (mode & 0x20) != 0;
  options.heldLineLimit = 4;
  KissAdapter adapter(std::move(transport), options);
  size_t pos = 0;
  while (pos < in.size()) {
    const auto head = static_cast<unsigned char>(in[pos++]);
    const size_t n = std::min<size_t>((head & 0x3F) + 1, in.size() - pos);
    const std::string_view piece = in.substr(pos, n);
    pos += n;
    if (head & 0x80) {
      adapter.Write(piece);
    } else {
      kiss->Inject(std::string(piece));
    }
    if (head & 0x40) {
      adapter.Read(int(head & 0x0F));
    } else if (adapter.BytesWaiting() > 4096) {
      adapter.ReadAll();
    }
    if (kiss->Writes().size() > 64) kiss->ClearWrites();
  }
  adapter.ReadAll();
  // Whatever the adapter sent is well-formed KISS carrying valid UI frames or KISS settings.
  KissDecoder sent;
  frames.clear();
  sent.Feed(kiss->Written(), frames);
  Check(sent.framesDropped() == 0);
  for (const auto& f : frames)
    if (f.command == int(KissCommand::Data)) Check(DecodeUiFrame(f.data).has_value());
  return 0;
}
