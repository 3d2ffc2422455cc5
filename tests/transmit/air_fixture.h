// Test helpers of the transmit side: the simulated TNC as the station's TNC port on the virtual
// clock (every frame it sends is logged as tncsim logs it, and may be heard back through a
// digipeater some seconds later), and a headless station started with that TNC and a known own
// station line.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "core/state.h"
#include "files/config.h"
#include "harness/harness.h"
#include "platform/channel.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "serial/ports.h"
#include "tncsim/sim_tnc.h"
#include "transmit/transmit_state.h"

namespace kelm::testing {

// The simulated TNC behind a channel: writes go to its command interpreter and converse mode,
// reads return what it printed.
class SimTncChannel : public platform::BufferedChannel {
 public:
  struct Logged {
    double at;         // epoch seconds the frame was sent
    float clock;       // the station's clock then, seconds since midnight
    std::string line;  // the frame as a monitor line FROM>TO,PATH:text (tncsim's frame log)
    tncsim::Frame frame;
  };

  tncsim::SimTnc tnc;
  std::vector<Logged> log;         // every frame sent, in order
  std::string echoDigi;            // when set, every frame comes back through this digipeater
  double echoDelay = 2;            // seconds until it does
  std::string written;             // every byte the station wrote
  std::vector<double> ctrlCTimes;  // epoch seconds of each Ctrl-C written (command mode entered)

  int Write(std::string_view bytes) override {
    if (!healthy) return platform::ErrDeviceFault;
    const double now = platform::EpochNow();
    written += bytes;
    for (char c : bytes)
      if (c == '\x03') ctrlCTimes.push_back(now);
    tnc.Input(bytes, now);
    for (tncsim::Frame& f : tnc.TakeFrames()) {
      log.push_back({now, float(platform::SecondsSinceMidnight()), f.MonitorLine(), f});
      if (!echoDigi.empty())
        echoes_.push_back({now + echoDelay, f.from + ">" + f.to + "," + echoDigi + "*:" + f.text});
    }
    Deliver();
    return 0;
  }
  std::string Describe() const override { return "simulated TNC"; }
  bool healthy = true;  // false: the TNC is unplugged (nothing reaches it)
  bool Healthy() const override { return healthy; }
  double NextEventTime() const override { return echoes_.empty() ? 1e300 : echoes_.front().at; }
  void Drain() override { Deliver(); }

  // The TNC hears `monitorLine` on the air when the clock reaches `atEpoch`.
  void HearAt(double atEpoch, std::string monitorLine) {
    auto it = echoes_.begin();
    while (it != echoes_.end() && it->at <= atEpoch) ++it;
    echoes_.insert(it, Echo{atEpoch, std::move(monitorLine)});
  }

  // Frames whose text starts with `prefix`.
  std::vector<Logged> Frames(std::string_view prefix = "") const {
    std::vector<Logged> out;
    for (const Logged& l : log)
      if (std::string_view(l.frame.text).starts_with(prefix)) out.push_back(l);
    return out;
  }

 private:
  void Deliver() {
    const double now = platform::EpochNow();
    while (!echoes_.empty() && echoes_.front().at <= now) {
      tnc.Heard(echoes_.front().line);
      echoes_.pop_front();
    }
    received_.Append(tnc.TakeOutput());
  }
  struct Echo {
    double at;
    std::string line;
  };
  std::deque<Echo> echoes_;
};

// A station on COM1: with the simulated TNC, its own line and status line as given.
struct AirStation {
  Station st;
  SimTncChannel* tnc = nullptr;
  float portOpenedAt = 0;

  explicit AirStation(double epoch = 1798797600.0) : st(epoch) {}

  // Writes the configuration, installs the TNC and runs the start-up sequence.
  void Start(const std::string& ownLine = "NOCALL    @011000z3859.11N/07629.11W- home",
             const std::string& statusText = "On the air") {
    std::vector<std::string> lines;
    ASSERT_EQ(platform::ReadLines("CFIG821.KEL", lines), 0);
    ASSERT_GT(lines.size(), 4u);
    lines[0] = ownLine;
    lines[1] = "NOCALL    000000 >011000z" + statusText;
    lines[3] = "\"COM1:\",\"TNC\"";
    lines[5] = "-1,\"9600\",\"ECHO\"";  // TNC port on
    std::string file;
    for (const auto& l : lines) file += l + "\r\n";
    st.WriteFile("CFIG821.KEL", file);
    auto channel = std::make_unique<SimTncChannel>();
    tnc = channel.get();
    UseTncChannel(std::move(channel));
    st.Start();
    portOpenedAt = G.tx.NextPositionDue - 2;
    tnc->log.clear();  // the start-up commands send no frame; keep the log to what follows
  }
};

}  // namespace kelm::testing
