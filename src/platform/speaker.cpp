// Tones as PCM: the WAV writer and the player pipe (see speaker.h).
#include "platform/speaker.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>

#include "platform/platform.h"

extern char** environ;

namespace kelm::platform {

namespace {

constexpr long HeaderBytes = 44;
constexpr long MaxDataBytes = 0x7FFFFFFFL - HeaderBytes;  // a RIFF size must fit in 32 bits
constexpr long ChunkSamples = SpeakerRate;                // samples made and written at a time
constexpr double Amplitude = 8000;

// Little-endian numbers into a header.
void Put16(unsigned char* p, unsigned v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
void Put32(unsigned char* p, unsigned long v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

// The 44-byte header of a WAV file in the speaker's format holding `dataBytes` of samples.
void MakeHeader(unsigned char* h, unsigned long dataBytes) {
  std::memcpy(h, "RIFF", 4);
  Put32(h + 4, 36 + dataBytes);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  Put32(h + 16, 16);               // fmt chunk size
  Put16(h + 20, 1);                // PCM
  Put16(h + 22, 1);                // mono
  Put32(h + 24, SpeakerRate);      // sample rate
  Put32(h + 28, SpeakerRate * 2);  // bytes per second
  Put16(h + 32, 2);                // bytes per sample frame
  Put16(h + 34, 16);               // bits per sample
  std::memcpy(h + 36, "data", 4);
  Put32(h + 40, dataBytes);
}

// True when `h` is a header this writer makes (any data size).
bool OurHeader(const unsigned char* h) {
  unsigned char want[HeaderBytes];
  MakeHeader(want, 0);
  return std::memcmp(h, want, 4) == 0 && std::memcmp(h + 8, want + 8, 28) == 0 &&
         std::memcmp(h + 36, "data", 4) == 0;
}

// Writes all of `len` bytes at `offset`; false on failure.
bool WriteAt(int fd, const void* data, size_t len, off_t offset) {
  const char* p = static_cast<const char*>(data);
  while (len > 0) {
    const ssize_t n = ::pwrite(fd, p, len, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    len -= size_t(n);
    offset += n;
  }
  return true;
}

// Samples as little-endian bytes.
std::string PcmBytes(const std::vector<int16_t>& samples) {
  std::string out(samples.size() * 2, '\0');
  for (size_t i = 0; i < samples.size(); ++i) {
    out[2 * i] = char(uint16_t(samples[i]) & 0xFF);
    out[2 * i + 1] = char(uint16_t(samples[i]) >> 8);
  }
  return out;
}

}  // namespace

ToneSink::~ToneSink() = default;

long SamplesForTicks(double ticks) {
  if (!(ticks > 0)) return 0;
  if (ticks > MaxToneTicks) ticks = MaxToneTicks;
  return std::lround(ticks / TicksPerSecond * SpeakerRate);
}

std::vector<int16_t> ToneSamples(double frequency, long count, long first) {
  std::vector<int16_t> out(size_t(count > 0 ? count : 0), 0);
  if (!(frequency >= 20) || frequency >= SpeakerRate / 2.0) return out;
  const double step = 2 * M_PI * frequency / SpeakerRate;
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = int16_t(std::lround(Amplitude * std::sin(step * double(first + long(i)))));
  return out;
}

// ---- WAV file -------------------------------------------------------------------------------

WavWriter::WavWriter(const std::string& path) {
  OwnedFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
  if (!fd) return;
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  if (st.st_size > 0) {
    unsigned char h[HeaderBytes];
    if (st.st_size < HeaderBytes || ::pread(fd.Get(), h, sizeof h, 0) != HeaderBytes || !OurHeader(h)) return;
    // Trust the file's length over the header: a stop between samples and header loses nothing.
    samples_ = long((st.st_size - HeaderBytes) / 2);
  }
  fd_ = std::move(fd);
  WriteHeader();
}

void WavWriter::WriteHeader() {
  unsigned char h[HeaderBytes];
  MakeHeader(h, (unsigned long)samples_ * 2);
  if (!WriteAt(fd_.Get(), h, sizeof h, 0)) fd_.Reset();
}

void WavWriter::Play(double frequency, double ticks) {
  if (!fd_) return;
  long left = SamplesForTicks(ticks);
  if ((samples_ + left) * 2 > MaxDataBytes) left = MaxDataBytes / 2 - samples_;
  long done = 0;
  while (left > 0) {
    const long n = left < ChunkSamples ? left : ChunkSamples;
    const std::string bytes = PcmBytes(ToneSamples(frequency, n, done));
    if (!WriteAt(fd_.Get(), bytes.data(), bytes.size(), off_t(HeaderBytes + samples_ * 2))) {
      fd_.Reset();
      return;
    }
    samples_ += n;
    done += n;
    left -= n;
  }
  WriteHeader();
}

// ---- Player program -------------------------------------------------------------------------

PlayerSink::PlayerSink(std::vector<std::string> argv) : argv_(std::move(argv)) {
  broken_ = argv_.empty();
}

PlayerSink::~PlayerSink() {
  Stop();
}

bool PlayerSink::Start() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  OwnedFd readEnd(fds[0]), writeEnd(fds[1]);
  std::vector<char*> argv;
  for (auto& a : argv_) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, readEnd.Get(), 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigfillset(&defaults);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setpgroup(&attr, 0);  // its own group: keyboard signals are not for it
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
  const int rc = posix_spawn(&pid_, argv_[0].c_str(), &actions, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    pid_ = -1;
    return false;
  }
  ::fcntl(writeEnd.Get(), F_SETFL, ::fcntl(writeEnd.Get(), F_GETFL) | O_NONBLOCK);
  pipe_ = std::move(writeEnd);
  return true;
}

void PlayerSink::Stop() {
  pipe_.Reset();
  if (pid_ <= 0) return;
  // The player ends when its input does; give it a moment to finish the last tone.
  int status = 0;
  for (int i = 0; i < 50; ++i) {
    if (::waitpid(pid_, &status, WNOHANG) != 0) {
      pid_ = -1;
      return;
    }
    SleepSeconds(0.02);
  }
  ::kill(pid_, SIGKILL);
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
}

void PlayerSink::Play(double frequency, double ticks) {
  if (broken_) return;
  if (!pipe_ && !Start()) {
    broken_ = true;
    return;
  }
  // Feed the player a little ahead of the clock, in short pieces, and return when the tone is over.
  constexpr long Piece = SpeakerRate / 10, Lead = SpeakerRate / 5;
  const double start = SteadyNow();
  const long total = SamplesForTicks(ticks);
  for (long sent = 0; sent < total && !broken_; sent += Piece) {
    SleepSeconds(start + double(sent - Lead) / SpeakerRate - SteadyNow());
    const long n = total - sent < Piece ? total - sent : Piece;
    Send(PcmBytes(ToneSamples(frequency, n, sent)));
  }
  SleepSeconds(start + double(total) / SpeakerRate - SteadyNow());
}

void PlayerSink::Send(const std::string& bytes) {
  // A dead player must not kill the station with SIGPIPE: hold the signal and take it back.
  sigset_t pipeSet, old;
  sigemptyset(&pipeSet);
  sigaddset(&pipeSet, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeSet, &old);
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(pipe_.Get(), bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += size_t(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      if (n < 0 && errno == EPIPE) {
        const timespec zero{};
        sigtimedwait(&pipeSet, nullptr, &zero);
        broken_ = true;
        Stop();
      }
      break;  // a full pipe drops the rest of the piece rather than hang the station
    }
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

std::vector<std::string> FindPlayerCommand() {
  const std::string rate = std::to_string(SpeakerRate);
  if (std::string p = FindOnPath("aplay"); !p.empty())
    return {p, "-q", "-t", "raw", "-f", "S16_LE", "-r", rate, "-c", "1"};
  if (std::string p = FindOnPath("paplay"); !p.empty())
    return {p, "--raw", "--format=s16le", "--rate=" + rate, "--channels=1"};
  return {};
}

std::unique_ptr<ToneSink> MakeSpeaker(const SpeakerOptions& options) {
  if (options.device) {
    std::vector<std::string> player = FindPlayerCommand();
    if (!player.empty()) return std::make_unique<PlayerSink>(std::move(player));
  }
  if (!options.wavFile.empty()) {
    auto wav = std::make_unique<WavWriter>(options.wavFile);
    if (wav->Ok()) return wav;
  }
  return nullptr;
}

}  // namespace kelm::platform
