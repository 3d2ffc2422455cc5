// A station for message tests: own call NOCALL-9 at 14:05:00 UTC on 2027-01-21, a fake TNC that
// records every frame sent, lines heard through the whole receive path, and the Morse heard.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/state.h"
#include "decode/decode_state.h"
#include "decode/receive_commit.h"
#include "decode/station_table.h"
#include "harness/harness.h"
#include "messaging/message_state.h"
#include "platform/channel.h"
#include "serial/ports.h"
#include "serial/tnc_job.h"
#include "text/text.h"

namespace kelm::testing {

class MessagingTest : public ::testing::Test {
 protected:
  MessagingTest() : station_(1800540300.0 /* 2027-01-21T14:05:00Z */) {
    G.set.MyCall = "NOCALL-9";
    G.set.StreetOutputOn = false;
    G.set.TncPortOn = true;  // transmission is held off without a TNC port
    G.dec.StationLine[0] = "NOCALL-9  @211400z0000.00N/00000.00W/";
    auto fake = std::make_unique<platform::FakeChannel>();
    tnc_ = fake.get();
    UseTncChannel(std::move(fake));
    // The stations the tests hear are known already, so no "N" for a new station is sounded.
    for (const char* call : {"NOCALL-3", "NOCALL-4"}) AddStation(text::Pad(call, 9));
    station_.vb().tones.clear();
    origin_ = station_.Epoch();
  }

  // Hears one monitor line; returns the PacketTag it left.
  std::string Hear(std::string line) {
    HandOnRxLine(line);
    return G.dec.rx.PacketTag;
  }
  // A message from `from` to the 9-character addressee field `to`.
  std::string HearMessage(const std::string& from, const std::string& to, const std::string& text) {
    return Hear(from + ">KELM,WIDE::" + text::Pad(to, 9) + ":" + text);
  }

  // The frames sent to the TNC since the last call (each line up to its CR).
  std::vector<std::string> Sent() {
    FinishTncJob();  // a frame that waits for the TNC's gap after the one before goes out first
    std::vector<std::string> frames;
    std::string cur;
    for (char c : tnc_->Written()) {
      if (c == '\r') {
        frames.push_back(cur);
        cur.clear();
      } else {
        cur += c;
      }
    }
    tnc_->ClearWrites();
    return frames;
  }
  // The last frame sent to the TNC since the last call to Sent, "" when none was.
  std::string LastSent() {
    const std::vector<std::string> frames = Sent();
    return frames.empty() ? "" : frames.back();
  }
  // The times (seconds from the end of the fixture's set-up) of the frames with text `frame` sent so far.
  std::vector<double> SentAt(const std::string& frame) {
    std::vector<double> at;
    std::string cur;
    for (const auto& w : tnc_->Writes()) {
      if (w.bytes == "\r") {
        if (cur == frame) at.push_back(w.at - origin_);
        cur.clear();
      } else {
        cur += w.bytes;
      }
    }
    return at;
  }

  // The Morse words sounded since the last call, as the number of tones of each.
  std::string Tones() {
    std::string out;
    for (const auto& t : station_.vb().tones) {
      if (t.frequency == 0) continue;
      out += t.ticks > 1 ? '-' : '.';
    }
    station_.vb().tones.clear();
    return out;
  }

  // Outgoing line `n` as stored.
  static const std::string& Out(int n) { return G.msg.OutgoingLines[size_t(n)]; }
  static const std::string& In(int n) { return G.msg.IncomingLines[size_t(n)]; }

  // Seconds since the end of the set-up.
  double Elapsed() const { return station_.Epoch() - origin_; }

  Station station_;
  platform::FakeChannel* tnc_;
  double origin_ = 0;
};

}  // namespace kelm::testing
