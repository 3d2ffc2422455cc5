// The installed backend and the platform services built on it: clock readings with the program's
// own offset, waiting, random numbers, speaker and printer.
#include "platform/platform.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>

#include <pthread.h>
#include <signal.h>
#include <sys/sysinfo.h>

#include "platform/files.h"
#include "platform/virtual_backend.h"

namespace kelm::platform {

// Holds the process-wide platform state, namely the waitable list, the installed backend, the
// clock offset, the random generator and the printer target, and routes the free functions through
// it. Clock readings take the backend's time, add the offset in one place and are split into
// calendar fields from there. Both waits go to the backend first and then drain the registered
// waitables.
Waitable::~Waitable() { UnregisterWaitable(this); }
Backend::~Backend() = default;

namespace {
// Never destroyed: channels held in the global state unregister themselves after static
// destruction has begun.
std::vector<Waitable*>& WaitList() {
  static auto* list = new std::vector<Waitable*>;
  return *list;
}
std::unique_ptr<Backend>& Installed() {
  static std::unique_ptr<Backend> backend = std::make_unique<VirtualBackend>();
  return backend;
}
double gClockOffset = 0;
std::mt19937_64& Generator() {
  static std::mt19937_64 gen(12345);
  return gen;
}
std::string gPrinter;
// Whether the printer failed: not, failed and not yet told, failed and told.
enum class PrinterFault { None, Pending, Reported };
PrinterFault gPrinterFault = PrinterFault::None;
std::string gPrinterFaultText;
}  // namespace

void RegisterWaitable(Waitable* w) {
  auto& l = WaitList();
  if (std::find(l.begin(), l.end(), w) == l.end()) l.push_back(w);
}
void UnregisterWaitable(Waitable* w) {
  auto& l = WaitList();
  l.erase(std::remove(l.begin(), l.end(), w), l.end());
}
const std::vector<Waitable*>& Waitables() { return WaitList(); }

Backend& Platform() { return *Installed(); }
std::unique_ptr<Backend> InstallPlatform(std::unique_ptr<Backend> backend) {
  // After the swap the parameter holds the old backend, and returning it passes ownership to the
  // caller.
  std::swap(Installed(), backend);
  return backend;
}

void SetClockOffset(double seconds) { gClockOffset = seconds; }
double ClockOffset() { return gClockOffset; }
double EpochNow() { return Platform().EpochNow() + gClockOffset; }

CivilTime CivilFromEpoch(double epoch) {
  // Floor, not truncation, keeps the fraction from going negative: -0.25 splits into -1 and 0.75.
  const double whole = std::floor(epoch);
  const time_t t = static_cast<time_t>(whole);
  struct tm tm {};
  gmtime_r(&t, &tm);
  return CivilTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, epoch - whole};
}

CivilTime UtcNow() { return CivilFromEpoch(EpochNow()); }
CivilTime LocalNow() {
  const double now = EpochNow();
  // Shifting the epoch by the zone offset makes the UTC conversion yield local fields.
  return CivilFromEpoch(now + Platform().LocalOffsetSeconds(now));
}

double SecondsSinceMidnight() {
  const CivilTime t = LocalNow();
  return t.hour * 3600.0 + t.minute * 60.0 + t.second + t.fraction;
}

std::string DateText() {
  const CivilTime t = LocalNow();
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", t.month % 100, t.day % 100, t.year % 10000);
  return buf;
}
std::string TimeText() {
  const CivilTime t = LocalNow();
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour % 100, t.minute % 100, t.second % 100);
  return buf;
}

void Idle(double maxSeconds) {
  Platform().Idle(maxSeconds);
  // Loops over a copy, since a Drain that registers or unregisters a waitable could invalidate
  // iterators of the live list.
  for (Waitable* w : std::vector<Waitable*>(Waitables())) w->Drain();
}

void IdleChannels(double maxSeconds) {
  Platform().IdleChannels(maxSeconds);
  for (Waitable* w : std::vector<Waitable*>(Waitables())) w->Drain();
}

double Rnd() { return std::uniform_real_distribution<double>(0.0, 1.0)(Generator()); }
namespace {
unsigned long long gRandomSalt = 0;  // mixed into every seed; 0 in tests (reproducible draws)
}  // namespace
void SetRandomSalt(unsigned long long salt) { gRandomSalt = salt; }
void SeedRandom(unsigned long long seed) {
  // Two stations started in the same millisecond seed from the same clock reading; the salt (the
  // process id in a real run) keeps their draws, and so their beacon times, apart.
  Generator().seed(seed ^ (gRandomSalt * 0x9E3779B97F4A7C15ull));
}

void Tone(double frequency, double ticks) { Platform().Tone(frequency, ticks); }

void SetPrinter(const std::string& target) {
  if (target != gPrinter) gPrinterFault = PrinterFault::None;
  gPrinter = target;
}

void PrintLine(const std::string& line) {
  if (gPrinter.empty()) return;
  // Printed lines carry text heard on the air: its control characters are shown, never obeyed by
  // whatever the file is later shown on.
  const std::string shown = VisibleControls(line);
  int err = 0;
  errno = 0;
  if (gPrinter[0] == '|') {
    // A command that ends before it has read the line must not kill the station with SIGPIPE:
    // the signal is held while the line goes to it, and one that came is taken back unseen.
    sigset_t pipeSet, old;
    sigemptyset(&pipeSet);
    sigaddset(&pipeSet, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSet, &old);
    FILE* p = popen(gPrinter.c_str() + 1, "w");
    if (!p) {
      err = errno;
    } else {
      const bool written = std::fprintf(p, "%s\n", shown.c_str()) >= 0 && std::fflush(p) == 0;
      if (!written) err = errno ? errno : EIO;
      const int status = pclose(p);
      if (status != 0) err = -1;  // the command failed (whether or not it read the line first)
    }
    const timespec zero{};
    while (sigtimedwait(&pipeSet, nullptr, &zero) == SIGPIPE) {
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
  } else if (FILE* f = std::fopen(gPrinter.c_str(), "a")) {
    const bool written = std::fprintf(f, "%s\r\n", shown.c_str()) >= 0;
    if (!written) err = errno ? errno : EIO;
    if (std::fclose(f) != 0 && !err) err = errno ? errno : EIO;
  } else {
    err = errno;
  }
  // The station runs on without its printer; the operator is told once, when it stops working
  // (a full disk, a missing directory, a command that fails), and again only after it worked.
  if (err == 0) {
    gPrinterFault = PrinterFault::None;
  } else if (gPrinterFault == PrinterFault::None) {
    gPrinterFault = PrinterFault::Pending;
    gPrinterFaultText = "Printer " + gPrinter + ": " +
                        (err == -1 ? std::string("the command failed") : std::string(std::strerror(err))) +
                        "; lines are not printed";
  }
}

std::string TakePrinterFault() {
  if (gPrinterFault != PrinterFault::Pending) return "";
  gPrinterFault = PrinterFault::Reported;
  return gPrinterFaultText;
}

FreeMemory FreeMemoryNow() {
  FreeMemory m;
  struct sysinfo info {};
  if (::sysinfo(&info) == 0) {
    const double unit = double(info.mem_unit ? info.mem_unit : 1) / 1024.0;
    m.ramKb = long(double(info.freeram) * unit);
    m.swapKb = long(double(info.freeswap) * unit);
  }
  return m;
}

}  // namespace kelm::platform
