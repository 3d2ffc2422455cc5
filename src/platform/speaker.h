// The speaker of the real backends: a tone becomes 8 kHz mono 16-bit PCM, played on the sound device
// through a player program found on PATH, or appended to a WAV file, or dropped. A speaker never
// reports an error: whatever goes wrong, the station goes on in silence.
// Entry points: MakeSpeaker, ToneSink::Play. Called by: the terminal and headless backends.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/posix.h"

namespace kelm::platform {

constexpr int SpeakerRate = 8000;       // samples per second
constexpr double MaxToneTicks = 65535;  // the longest tone the PC timer could time

// The number of samples in `ticks` PC clock ticks (rounded; 0 for nothing or nonsense).
long SamplesForTicks(double ticks);
// `count` samples of a tone, starting with sample number `first` of it; silence for frequencies that
// cannot be heard or rendered at this rate (below 20 Hz, or at or above half the sample rate).
std::vector<int16_t> ToneSamples(double frequency, long count, long first = 0);

// Where tones go.
class ToneSink {
 public:
  virtual ~ToneSink();
  // Plays or records a tone of `frequency` Hz (0: a pause) for `ticks` PC clock ticks. A sink that
  // plays in real time returns when the tone is over.
  virtual void Play(double frequency, double ticks) = 0;
  // True when Play takes the tone's length in real time.
  virtual bool RealTime() const { return false; }
};

// Appends tones to a WAV file (PCM, 8 kHz, mono, 16 bits). The header is brought up to date after
// every tone, so the file is valid whenever the station stops.
class WavWriter : public ToneSink {
 public:
  // Continues a WAV file in this format, or starts one when the file is missing or empty. Any other
  // file is left untouched and the writer stays silent.
  explicit WavWriter(const std::string& path);
  bool Ok() const { return bool(fd_); }
  long Samples() const { return samples_; }
  void Play(double frequency, double ticks) override;

 private:
  void WriteHeader();
  OwnedFd fd_;
  long samples_ = 0;  // samples in the data chunk
};

// Pipes raw PCM to a player program (started on the first tone, kept running), a little ahead of
// real time. When the player cannot run or dies, the sink goes silent and stops taking time.
class PlayerSink : public ToneSink {
 public:
  // `argv`: the program (a path) and its arguments; it reads signed 16-bit little-endian samples.
  explicit PlayerSink(std::vector<std::string> argv);
  ~PlayerSink() override;
  void Play(double frequency, double ticks) override;
  bool RealTime() const override { return !broken_; }
  bool Broken() const { return broken_; }

 private:
  bool Start();
  void Stop();
  void Send(const std::string& bytes);
  std::vector<std::string> argv_;
  OwnedFd pipe_;  // write end of the player's standard input
  pid_t pid_ = -1;
  bool broken_ = false;
};

// The command line of a player for this machine's sound device ("aplay" or "paplay" found on
// PATH), empty when there is none.
std::vector<std::string> FindPlayerCommand();

struct SpeakerOptions {
  bool device = true;   // use the sound device when the machine has a player for it
  std::string wavFile;  // else append tones to this WAV file ("" none)
};
// The speaker the options ask for; nullptr means silence.
std::unique_ptr<ToneSink> MakeSpeaker(const SpeakerOptions& options);

}  // namespace kelm::platform
