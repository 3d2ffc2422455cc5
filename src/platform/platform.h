// The platform seam: clock, keyboard, mouse, waiting, speaker, printer, shell and random numbers.
// One backend is installed at a time: the terminal backend for the real station, the virtual
// backend for tests and the batch decoder. Nothing above the platform layer calls the operating
// system directly. Called by: everything; installed by main() and the test harness.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kelm::platform {

constexpr double TicksPerSecond = 18.2;  // PC clock ticks

// Something the main loop may wait on: a file descriptor to poll, or (virtual time) the time of
// its next scripted event. Serial channels and the keyboard register themselves.
class Waitable {
 public:
  virtual ~Waitable();
  virtual int WaitFd() const { return -1; }                  // descriptor to poll for input, -1 none
  virtual double NextEventTime() const { return 1e300; }     // virtual time of next event, seconds
  // Pulls whatever the device has into the program's own buffer; called after every wait, so a
  // prompt that holds the loop never lets a kernel buffer overflow.
  virtual void Drain() {}
};
void RegisterWaitable(Waitable* w);
void UnregisterWaitable(Waitable* w);
const std::vector<Waitable*>& Waitables();

struct MouseState {
  int x = 0, y = 0;   // pointer position in virtual screen units (640 x 200 on 25 rows)
  int buttons = 0;    // bit 0 left, bit 1 right
  int col = 0, row = 0;  // the text cell pointed at, counted from 1 (0: not known, x and y hold)
};

// A broken-down calendar time.
struct CivilTime {
  int year, month, day, hour, minute, second;
  double fraction;  // part of a second
};

class Backend {
 public:
  virtual ~Backend();
  // Seconds since the Unix epoch, UTC, with fractions.
  virtual double EpochNow() = 0;
  // Local time minus UTC, seconds, at that moment.
  virtual int LocalOffsetSeconds(double epoch) = 0;
  // One key without waiting: "" none, one character, or NUL + scan code.
  virtual std::string ReadKeyNoWait() = 0;
  // Blocks until input may be waiting (keyboard, a registered waitable) or `maxSeconds` passed.
  virtual void Idle(double maxSeconds) = 0;
  // The same, but only the channels end the wait early: a key that waits stays for later (the
  // pacing waits of the TNC link, which must not spin while the operator types ahead).
  virtual void IdleChannels(double maxSeconds) { Idle(maxSeconds); }
  // Draws the screen model where it is shown (terminal backends only).
  virtual void Present() {}
  // A tone of `frequency` Hz for `ticks` PC clock ticks; frequency 0 is a silent pause.
  virtual void Tone(double frequency, double ticks) = 0;
  // The mouse, when one is there.
  virtual bool MouseAvailable() { return false; }
  virtual MouseState ReadMouse() { return {}; }
  virtual void SetMousePosition(int, int) {}
  // Runs `command` (or the operator's shell when empty) with the screen suspended; returns its status.
  virtual int RunShell(const std::string& command) = 0;
  // Colour on or off where the display can show it (the cells keep their colour bytes either way).
  virtual void SetColourOn(bool) {}
  // The rows and columns the display has room for (a terminal's size; 25 x 80 where there is none).
  virtual int TerminalRows() { return 25; }
  virtual int TerminalCols() { return 80; }
  // True for the virtual (test) backend: waiting advances the clock instead of sleeping.
  virtual bool IsVirtual() const { return false; }
  // The serial devices plugged in, by their stable names (see SerialDevicesPresent in
  // platform/devices.h), and whether something is at a device path; a test backend scripts both.
  virtual std::vector<std::string> SerialDevices();
  virtual bool DevicePresent(const std::string& path);
};

Backend& Platform();
// Installs a backend; returns the previous one.
std::unique_ptr<Backend> InstallPlatform(std::unique_ptr<Backend> backend);

// ---- Clock ----------------------------------------------------------------------------------
// A clock offset the program applies to its own readings (time taken from a GPS); never set the
// system clock.
void SetClockOffset(double seconds);
double ClockOffset();
// Seconds since the epoch, UTC, with the program's offset.
double EpochNow();
// Seconds since local midnight, with fractions (the system's clock reading).
double SecondsSinceMidnight();
// Local and UTC calendar times of now.
CivilTime LocalNow();
CivilTime UtcNow();
CivilTime CivilFromEpoch(double epoch);
// The DOS date text «mm-dd-yyyy» and time text «hh:mm:ss» of local time.
std::string DateText();
std::string TimeText();

// ---- Waiting --------------------------------------------------------------------------------
// Waits for input or `maxSeconds` (see Backend::Idle), then drains every waitable.
void Idle(double maxSeconds);
// Waits for channel input or `maxSeconds` whatever keys wait (see Backend::IdleChannels), then
// drains every waitable.
void IdleChannels(double maxSeconds);

// ---- Random ---------------------------------------------------------------------------------
// Uniform in [0, 1).
double Rnd();
void SeedRandom(unsigned long long seed);
// A value mixed into every later seed (a real run gives its process id; tests leave it 0).
void SetRandomSalt(unsigned long long salt);

// ---- Speaker and printer --------------------------------------------------------------------
void Tone(double frequency, double ticks);
// Sets the printer: a file to append lines to, or a command (starting "|") to pipe them to.
void SetPrinter(const std::string& target);
// Prints one line on the printer; silent when none is set. Control characters in it are printed as
// their visible stand-ins.
void PrintLine(const std::string& line);
// The first failure of the printer since it last printed a line, as a message for the operator,
// once; "" when there is none to tell.
std::string TakePrinterFault();

// ---- Memory ---------------------------------------------------------------------------------
// Free memory as the help page shows it: the machine's free RAM and free swap, kilobytes
// (0 where the system does not tell).
struct FreeMemory {
  long ramKb = 0, swapKb = 0;
};
FreeMemory FreeMemoryNow();

}  // namespace kelm::platform
