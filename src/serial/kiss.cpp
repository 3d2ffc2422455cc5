// KISS framing both ways (see kiss.h).
#include "serial/kiss.h"

namespace kelm::serial {

// A FEND in the data goes out as 0xDB 0xDC and a FESC as 0xDB 0xDD, so a raw FEND only marks a
// frame boundary.
std::string KissEscape(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + 8);
  for (char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == KissFend) {
      out.push_back(char(KissFesc));
      out.push_back(char(KissTfend));
    } else if (c == KissFesc) {
      out.push_back(char(KissFesc));
      out.push_back(char(KissTfesc));
    } else {
      out.push_back(ch);
    }
  }
  return out;
}

std::string KissFrameBytes(int port, KissCommand command, std::string_view payload) {
  std::string out;
  out.reserve(payload.size() + 12);
  out.push_back(char(KissFend));
  // Both values are cut to four bits: port 1 with command 2 gives 0x12, and port 16 would wrap to
  // 0.
  const unsigned char type = static_cast<unsigned char>(((port & 0x0F) << 4) | (int(command) & 0x0F));
  // The type byte itself is escaped too: port 12 with command 0 would otherwise read as FEND.
  out += KissEscape(std::string_view(reinterpret_cast<const char*>(&type), 1));
  out += KissEscape(payload);
  out.push_back(char(KissFend));
  return out;
}

// The partial frame is not counted, and dropped_ keeps its running total.
void KissDecoder::Reset() {
  buf_.clear();
  synced_ = escape_ = broken_ = false;
}

// Ends the frame being collected at a FEND: kept, or counted as dropped when broken.
void KissDecoder::Finish(std::vector<KissFrame>& out) {
  // An escape still pending here means the FEND cut an escape pair in half.
  if (broken_ || escape_) {
    ++dropped_;
  } else if (!buf_.empty()) {
    // An empty buffer, as between two adjacent FENDs, is neither a frame nor a drop.
    const auto type = static_cast<unsigned char>(buf_[0]);
    KissFrame f;
    f.port = type >> 4;
    f.command = type & 0x0F;
    f.data.assign(buf_, 1, std::string::npos);
    out.push_back(std::move(f));
  }
  // synced_ stays set because the closing FEND may also open the next frame.
  buf_.clear();
  escape_ = broken_ = false;
}

void KissDecoder::Feed(std::string_view chunk, std::vector<KissFrame>& out) {
  for (char ch : chunk) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == KissFend) {
      if (synced_) Finish(out);
      synced_ = true;
      continue;
    }
    // After an error, bytes are skipped until the next FEND, where Finish counts the drop once.
    if (!synced_ || broken_) continue;
    if (escape_) {
      escape_ = false;
      if (c == KissTfend) {
        buf_.push_back(char(KissFend));
      } else if (c == KissTfesc) {
        buf_.push_back(char(KissFesc));
      } else {
        broken_ = true;
        continue;
      }
    } else if (c == KissFesc) {
      escape_ = true;
      continue;
    } else {
      buf_.push_back(ch);
    }
    // The size is counted after unescaping, type byte included: 1024 bytes pass, the 1025th breaks
    // the frame.
    if (buf_.size() > size_t(KissMaxFrame)) {
      broken_ = true;
      buf_.clear();
    }
  }
}

}  // namespace kelm::serial
